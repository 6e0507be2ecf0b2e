// Whole runs on valid input that once met fixed internal limits: each must end the
// way its rules say (a limit or an empty sos), never through an abnormal end.
#include <gtest/gtest.h>

#include <string>

#include "search/stop.h"
#include "support/whole_run.h"

namespace tarlo {
namespace {

std::string disjunction(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += (i ? " | p" : "p") + std::to_string(i);
    return s;
}

TEST(WholeRun, DeepTermsInTheSubsumptionTree)
{
    // p(f^k(a)) for k past 300 is stored in and looked up in the subsumption tree.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_whole("set(hyper_res). assign(max_given,320). list(usable). -p(x) | p(f(x)). "
                          "end_of_list. list(sos). p(a). end_of_list."),
                testing::ExitedWithCode(MAX_GIVEN_EXIT), "Search stopped by max_given option\\.");
}

TEST(WholeRun, LongClausesInTheInputAndInResolvents)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A 101-literal input clause is kept and back-subsumes.
    EXPECT_EXIT(run_whole("set(process_input). list(sos). " + disjunction(101) + ". end_of_list."),
                testing::ExitedWithCode(SOS_EMPTY_EXIT), "Search stopped because sos empty\\.");
    // Resolvents of 150 literals.
    EXPECT_EXIT(run_whole("set(binary_res). list(usable). -q | " + disjunction(150) +
                          ". end_of_list. list(sos). q. end_of_list."),
                testing::ExitedWithCode(SOS_EMPTY_EXIT), "Search stopped because sos empty\\.");
}

} // namespace
} // namespace tarlo
