// Whole runs on valid input that once met fixed internal limits: each must end the
// way its rules say (a limit or an empty sos), never through an abnormal end; and a
// run whose transcript cannot be written ends as a failure.
#include <gtest/gtest.h>

#include <string>

#include "base/stop.h"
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

TEST(WholeRun, ClausesReadBeforeProcessInputIsSetAreIndexed)
{
    // The usable clause is read (and integrated) while process_input is still clear;
    // it must take part in the search, and releasing memory at the end must find it in
    // the indexes it was put in.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string lists = "list(usable). p(x) | q(x). end_of_list. "
                              "list(sos). -p(a). -q(a). end_of_list. ";
    EXPECT_EXIT(run_whole("set(binary_res). " + lists + "set(process_input)."),
                testing::ExitedWithCode(MAX_PROOFS_EXIT), "");
    EXPECT_EXIT(run_whole("set(free_all_mem). list(usable). p(x) | q(f(x)). end_of_list. "
                          "list(sos). -p(a). end_of_list. set(propositional)."),
                testing::ExitedWithCode(SOS_EMPTY_EXIT), "Search stopped because sos empty\.");
}

TEST(WholeRun, MoreSymbolsThanNumbersAreInputErrors)
{
    // Symbol numbers have 16 bits: 70,000 distinct names cannot all be entered. The
    // names past the room are input errors, not an abnormal end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string input = "list(usable).\n";
    for (int i = 0; i < 70000; i += 10) {
        for (int k = 0; k < 10; k++)
            input += (k ? " | p" : "p") + std::to_string(i + k);
        input += ".\n";
    }
    input += "end_of_list.\n";
    EXPECT_EXIT(run_whole(input), testing::ExitedWithCode(INPUT_ERROR_EXIT),
                "input errors were found");
}

TEST(WholeRun, WriteErrorOnStandardOutputIsAFailure)
{
    // A proof found while the transcript cannot be written is not reported as one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string proof = "set(binary_res). list(sos). p. -p. end_of_list.";
    EXPECT_EXIT(run_whole(proof, "/dev/full"), testing::ExitedWithCode(WRITE_ERROR_EXIT),
                "ERROR, write error on standard output");
    EXPECT_EXIT(run_whole(proof), testing::ExitedWithCode(MAX_PROOFS_EXIT), "");
}

} // namespace
} // namespace tarlo
