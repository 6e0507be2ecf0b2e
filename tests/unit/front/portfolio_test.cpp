// The portfolio engine: children forked over the cores, the first proof winning, every
// process (children and what they started) gone after a proof, a limit or a stop
// signal, and the time shares.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "front/portfolio.h"
#include "unit/language/language_test_support.h"

namespace tarlo {
namespace {

using language_test::output_capture;

// Test strategies: the name says what the child does (see fake_runner).
const strategy PROVE{"prove", PLACE_GOAL, "proof"};
const strategy PROVE_LATE{"prove_late", PLACE_GOAL, "proof after 300 ms"};
const strategy FAIL{"fail", PLACE_GOAL, "no proof"};
const strategy HANG{"hang", PLACE_GOAL, "sleeps, with a grandchild"};

// Pids of every process the fake children start, one per line.
std::string pid_file;

void note_pid(pid_t pid, char kind = 'c')
{
    FILE *f = std::fopen(pid_file.c_str(), "a");
    std::fprintf(f, "%c %d\n", kind, static_cast<int>(pid));
    std::fclose(f);
}

void nap_ms(long ms)
{
    timespec ts = {ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&ts, nullptr);
}

[[noreturn]] void fake_runner(const strategy *s, double, void *)
{
    note_pid(getpid());
    if (s == &PROVE || s == &PROVE_LATE) {
        if (s == &PROVE_LATE)
            nap_ms(300);
        std::printf("proof text of %s\n", s->name);
        std::fprintf(stderr, "notice of %s\n", s->name);
        std::fflush(nullptr);
        _exit(103);
    }
    if (s == &FAIL)
        _exit(104);
    pid_t g = fork(); // a grandchild that would outlive a careless parent
    if (g == 0) {
        note_pid(getpid(), 'g');
        for (;;)
            pause();
    }
    for (;;)
        pause();
}

// The noted pids, of children ('c') or grandchildren ('g') or both (0).
std::vector<pid_t> noted_pids(char kind = 0)
{
    std::vector<pid_t> pids;
    std::ifstream in(pid_file);
    char k;
    int p;
    while (in >> k >> p)
        if (!kind || k == kind)
            pids.push_back(p);
    return pids;
}

// Whether pid still names a running process a second from now; a zombie (waiting
// for init to reap it) counts as gone.
bool alive(pid_t pid)
{
    for (int i = 0; i < 100; i++) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return false;
        std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
            return false;
        nap_ms(10);
    }
    return true;
}

class Portfolio : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char path[] = "/tmp/tarlo-portfolio-test-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        pid_file = path;
    }
    void TearDown() override { std::remove(pid_file.c_str()); }

    portfolio_outcome run(std::vector<const strategy *> schedule, int cores, double seconds,
                          std::string *out_text = nullptr, std::string *err_text = nullptr,
                          int scheduled = -1)
    {
        portfolio_settings ps;
        ps.cores = cores;
        ps.seconds = seconds;
        ps.scheduled = scheduled;
        output_capture out, err;
        portfolio_outcome r = run_portfolio(schedule.data(), static_cast<int>(schedule.size()), ps,
                                            fake_runner, nullptr, out.fp, err.fp);
        if (out_text)
            *out_text = out.text();
        if (err_text)
            *err_text = err.text();
        return r;
    }

    void expect_nothing_left()
    {
        std::vector<pid_t> pids = noted_pids();
        EXPECT_FALSE(pids.empty());
        for (pid_t p : pids)
            EXPECT_FALSE(alive(p)) << "process " << p << " left behind";
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child not reaped";
    }
};

TEST_F(Portfolio, FirstProofWinsAndIsNamed)
{
    std::string out, err;
    portfolio_outcome r = run({&HANG, &FAIL, &PROVE_LATE, &HANG}, 4, 20, &out, &err);
    ASSERT_EQ(r.winner, &PROVE_LATE);
    EXPECT_EQ(r.exit_code, 103);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.started, 4);
    EXPECT_EQ(out, "% Winning strategy: prove_late\nproof text of prove_late\n");
    EXPECT_EQ(err, "notice of prove_late\n");
    expect_nothing_left();
}

TEST_F(Portfolio, MoreStrategiesThanCoresRunInTurn)
{
    // One core: the failing strategies end, the next ones start, the proof wins; the
    // last strategy is never started.
    std::string out;
    portfolio_outcome r = run({&FAIL, &FAIL, &PROVE, &HANG}, 1, 20, &out);
    ASSERT_EQ(r.winner, &PROVE);
    EXPECT_EQ(r.started, 3);
    EXPECT_EQ(out, "% Winning strategy: prove\nproof text of prove\n");
    expect_nothing_left();
    // The same again on one core: the same answer.
    for (int i = 0; i < 3; i++) {
        std::string again;
        EXPECT_EQ(run({&FAIL, &FAIL, &PROVE, &HANG}, 1, 20, &again).winner, &PROVE);
        EXPECT_EQ(again, out);
    }
}

TEST_F(Portfolio, FallbacksUseTheTimeLeftOver)
{
    // The schedule's own strategy ends early: the fallbacks after it get the time.
    std::string out;
    portfolio_outcome r = run({&FAIL, &FAIL, &PROVE, &HANG}, 1, 20, &out, nullptr, 1);
    ASSERT_EQ(r.winner, &PROVE);
    EXPECT_EQ(r.started, 3);
    EXPECT_EQ(out, "% Winning strategy: prove\nproof text of prove\n");
    // One that runs to the limit leaves none: the fallback never starts.
    r = run({&HANG, &PROVE}, 1, 0.5, &out, nullptr, 1);
    EXPECT_EQ(r.winner, nullptr);
    EXPECT_EQ(r.started, 1);
    EXPECT_TRUE(r.timed_out);
    // A free core takes a fallback at once.
    r = run({&HANG, &PROVE_LATE}, 2, 20, &out, nullptr, 1);
    EXPECT_EQ(r.winner, &PROVE_LATE);
    EXPECT_EQ(r.started, 2);
    // Fallbacks that all end by themselves: the first strategy's answer is shown.
    r = run({&FAIL, &FAIL, &FAIL}, 1, 20, &out, nullptr, 1);
    EXPECT_EQ(r.winner, nullptr);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.started, 3);
    EXPECT_EQ(r.exit_code, 104);
    expect_nothing_left();
}

TEST_F(Portfolio, TimeLimitStopsEverything)
{
    // Two hanging strategies on one core: each gets half of the time, then both are gone.
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    std::string out;
    portfolio_outcome r = run({&HANG, &HANG, &HANG}, 2, 0.6, &out);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double took = static_cast<double>(t1.tv_sec - t0.tv_sec) +
                  static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    EXPECT_EQ(r.winner, nullptr);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(out, "");
    EXPECT_GE(took, 0.55);
    EXPECT_LT(took, 2.0);
    expect_nothing_left();
    // Nothing proves: the last exit code is reported, nothing printed, nothing left.
    pid_file += ".2";
    r = run({&FAIL, &FAIL}, 2, 5, &out);
    EXPECT_EQ(r.winner, nullptr);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 104);
    EXPECT_EQ(out, "");
    expect_nothing_left();
}

TEST_F(Portfolio, StopSignalLeavesNoProcessBehind)
{
    for (int sig : {SIGTERM, SIGINT}) {
        std::remove(pid_file.c_str());
        pid_t runner = fork();
        ASSERT_GE(runner, 0);
        if (runner == 0) {
            const strategy *schedule[] = {&HANG, &HANG, &HANG};
            portfolio_settings ps;
            ps.cores = 3;
            ps.seconds = 60;
            portfolio_outcome o =
                run_portfolio(schedule, 3, ps, fake_runner, nullptr, stdout, stderr);
            // The caller ends with the signal, as the command line does.
            if (o.stop_signal != sig || o.winner || o.started != 3)
                _exit(1);
            signal(o.stop_signal, SIG_DFL);
            raise(o.stop_signal);
            _exit(2);
        }
        // Wait for the three children and their grandchildren to be there.
        for (int i = 0; i < 500 && noted_pids().size() < 6; i++)
            nap_ms(10);
        ASSERT_EQ(noted_pids().size(), 6u);
        kill(runner, sig);
        int status = 0;
        ASSERT_EQ(waitpid(runner, &status, 0), runner);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        for (pid_t p : noted_pids())
            EXPECT_FALSE(alive(p)) << "process " << p << " left behind after signal " << sig;
    }
}

TEST_F(Portfolio, ChildrenDieWithTheirParent)
{
    // Even a parent killed outright (no handler runs) leaves no child running.
    pid_t runner = fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        const strategy *schedule[] = {&HANG, &HANG};
        portfolio_settings ps;
        ps.cores = 2;
        ps.seconds = 60;
        run_portfolio(schedule, 2, ps, fake_runner, nullptr, stdout, stderr);
        _exit(0);
    }
    for (int i = 0; i < 500 && noted_pids().size() < 4; i++)
        nap_ms(10);
    ASSERT_EQ(noted_pids().size(), 4u);
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    // The children die with the parent. The grandchildren are in the children's groups,
    // which nobody is left to stop: that is done here, so the test leaves nothing.
    for (pid_t p : noted_pids('g'))
        kill(p, SIGKILL);
    for (pid_t p : noted_pids('c'))
        EXPECT_FALSE(alive(p)) << "child " << p << " outlived its parent";
}

TEST_F(Portfolio, TimeShares)
{
    struct
    {
        double left, weight, weight_sum;
        int count, cores;
        double share;
    } cases[] = {
        {10, 2, 6, 5, 15, 10}, // enough cores: everything gets all the time
        {10, 1, 6, 5, 5, 10},
        {10, 2, 5, 4, 1, 4}, // one core: the first of four takes twice a share,
        {6, 1, 3, 3, 1, 2},  // the others share what it left
        {6, 1, 1, 1, 1, 6},  // the last one takes all that is left
        {10, 1, 8, 8, 4, 5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(time_share(c.left, c.weight, c.weight_sum, c.count, c.cores), c.share)
            << c.left << " " << c.weight << " " << c.weight_sum << " " << c.count << " " << c.cores;
    EXPECT_GE(available_cores(), 1);
}

TEST(PortfolioClassic, TheProverRunsEachStrategyInItsOwnProcess)
{
    // Without an inference rule the search ends with sos empty; the second strategy
    // proves. The winner's transcript follows the line naming it.
    const strategy none{"none", PLACE_GOAL, "clear(print_kept)."};
    const strategy binary{"binary", PLACE_GOAL, "set(binary_res)."};
    const strategy *schedule[] = {&none, &binary};
    static char problem[] = "list(usable).\npf_p(x) | pf_q(x).\n-pf_p(x) | pf_q(x).\n"
                            "end_of_list.\nlist(sos).\n-pf_q(pf_a).\nend_of_list.\n";
    for (int cores : {1, 2}) {
        portfolio_settings ps;
        ps.cores = cores;
        ps.seconds = 20;
        output_capture out, err;
        portfolio_outcome r =
            run_portfolio(schedule, 2, ps, run_classic_input, problem, out.fp, err.fp);
        ASSERT_EQ(r.winner, &binary) << cores;
        std::string text = out.text();
        EXPECT_EQ(text.rfind("% Winning strategy: binary\n----- Tarlo ", 0), 0u) << text;
        EXPECT_NE(text.find("assign(max_seconds,"), std::string::npos); // its time share
        EXPECT_NE(text.find("---------------- PROOF ----------------"), std::string::npos);
        EXPECT_NE(err.text().find("PROOF"), std::string::npos);
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    }
}

} // namespace
} // namespace tarlo
