// Puts the option tables at their defaults before any test runs, as start-up does,
// so that limits such as max_mem read -1 and not 0.
#include <gtest/gtest.h>

#include "base/options.h"

namespace {

class option_environment : public ::testing::Environment
{
  public:
    void SetUp() override { tarlo::option_defaults(); }
};

[[maybe_unused]] ::testing::Environment *const env =
    ::testing::AddGlobalTestEnvironment(new option_environment);

} // namespace
