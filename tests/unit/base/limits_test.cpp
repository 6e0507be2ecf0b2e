// Limits that hold inside long operations: the time limit in clausification, in one
// given clause and in factoring, each ending with the max_seconds notice and exit code
// soon after its limit; and the stack, whose end is taken as the end of memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "base/limits.h"
#include "base/stop.h"
#include "support/whole_run.h"

namespace tarlo {
namespace {

struct limit_case
{
    const char *name;
    int seconds;
    std::string input;
};

const limit_case LIMIT_CASES[] = {
    {"distribution", 1,
     "assign(max_seconds,1). assign(max_mem,100000). formula_list(sos). (p0 & q0 & r0) | "
     "(p1 & q1 & r1) | (p2 & q2 & r2) | (p3 & q3 & r3) | (p4 & q4 & r4) | (p5 & q5 & r5) | "
     "(p6 & q6 & r6) | (p7 & q7 & r7) | (p8 & q8 & r8) | (p9 & q9 & r9). end_of_list."},
    {"one given clause", 2,
     "assign(max_seconds,2). set(sos_queue). set(binary_res). set(prolog_style_variables). "
     "list(usable). -quotient(X,Y,V1) | -quotient(Y,Z,V2) | -quotient(X,Z,V3) | "
     "-quotient(V3,V2,V4) | -quotient(V1,Z,V5) | less_equal(V4,V5). "
     "-less_equal(X,Y) | -less_equal(Y,X) | X = Y. end_of_list. "
     "list(sos). idQa_Q__idQ_idQb != idQb_Q__idQ_idQa. end_of_list."},
    {"factoring", 1,
     "assign(max_seconds,1). set(binary_res). set(prolog_style_variables). list(usable). "
     "id(X6,skf17(X6))|r2(skf19(X6),skf18(X6)). r1(skf17(X6))|id(X6,skf18(X6)). "
     "r1(skf17(X6))|r2(skf19(X6),skf18(X6)). -id(Y20,Y10)| -r1(Y20)| -r2(X7,Y10). end_of_list. "
     "list(sos). -id(Y1,Y2)| -r2(Y3,Y2)| -r2(Y5,Y3)| -r1(Y8)| -r2(Y8,Y5)| -r3(Y6,Y4,Y1)| "
     "-r1(Y9)| -r2(Y9,Y6)| -r2(Y7,Y4)| -r1(Y10)| -r2(Y10,Y7). end_of_list."},
};

// User and system time of the ended children so far: the limit counts CPU time, so the
// check holds on a loaded machine too, where wall time runs ahead of it.
double children_cpu_seconds()
{
    rusage ru;
    getrusage(RUSAGE_CHILDREN, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

TEST(TimeLimit, HoldsInsideLongOperations)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const limit_case &k : LIMIT_CASES) {
        double start = children_cpu_seconds();
        EXPECT_EXIT(run_whole(k.input), testing::ExitedWithCode(MAX_SECONDS_EXIT),
                    "Search stopped by max_seconds option\\.")
            << k.name;
        double took = children_cpu_seconds() - start;
        EXPECT_LT(took, k.seconds + 1.5) << k.name;
        EXPECT_GE(took, k.seconds - 0.05) << k.name;
    }
}

TEST(TimeLimit, StopInsideAnOperationLeavesTheListsAlone)
{
    // As at the memory limit, lists caught in the middle of an operation are neither
    // printed nor freed; the notes say so after the stop notice.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Named by the test binary (the death test's child runs the same binary), so that
    // the test runs of other checkouts, which may share the folder, keep apart.
    char exe[4096] = {};
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = testing::TempDir() + "limits_test_inside_" +
                       std::to_string(std::hash<std::string>{}(n > 0 ? exe : "")) + ".out";
    EXPECT_EXIT(run_whole("set(print_lists_at_end). set(free_all_mem). " + LIMIT_CASES[0].input,
                          path.c_str()),
                testing::ExitedWithCode(MAX_SECONDS_EXIT), "Search stopped by max_seconds option");
    std::ifstream in(path);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    EXPECT_NE(out.find("\nSearch stopped by max_seconds option.\n    (free_all_mem cleared).\n"
                       "    (print_lists_at_end cleared).\n\n============ end of search"),
              std::string::npos)
        << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(out.find("\nlist(usable).\n"), std::string::npos);
}

TEST(StackLimit, UnlimitedRewritingEndsThroughTheOutOfMemoryExit)
{
    // Each step rewrites f(a) to a deeper term; the recursion must stop before the
    // stack is gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_whole("assign(demod_limit,-1). set(process_input). list(demodulators). "
                          "f(x) = f(f(x)). end_of_list. list(sos). p(f(a)). end_of_list."),
                testing::ExitedWithCode(MALLOC_NULL_EXIT),
                "ABEND, malloc returns NULL \\(out of memory\\)\\.");
}

} // namespace
} // namespace tarlo
