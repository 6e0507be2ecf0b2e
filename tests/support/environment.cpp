// Every test starts from the state of a new process: reset_all brings back the start-up
// state (option tables at their defaults, so that limits such as max_mem read -1 and
// not 0) once before the tests, in death-test children too, and again before each test,
// whatever the tests before it left behind.
#include <gtest/gtest.h>

#include "front/reset.h"

namespace {

class reset_environment : public ::testing::Environment
{
  public:
    void SetUp() override { tarlo::reset_all(); }
};

class reset_listener : public ::testing::EmptyTestEventListener
{
  public:
    void OnTestStart(const ::testing::TestInfo &) override { tarlo::reset_all(); }
};

[[maybe_unused]] const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new reset_environment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new reset_listener);
    return true;
}();

} // namespace
