// The section clocks: reset, start, stop, misuse warnings and the running value.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "base/clocks.h"
#include "base/options.h"

namespace tarlo {
namespace {

class Clocks : public ::testing::Test
{
  protected:
    void SetUp() override { std::memcpy(saved, clocks, sizeof saved); }
    void TearDown() override { std::memcpy(clocks, saved, sizeof saved); }

  private:
    clock_rec saved[MAX_CLOCKS];
};

// Spins until the process has used at least ms more user CPU time.
void burn_cpu_ms(std::int64_t ms)
{
    std::int64_t until = user_cpu_ms() + ms;
    volatile unsigned long sink = 0;
    while (user_cpu_ms() < until)
        for (int i = 0; i < 10000; i++)
            sink = sink + static_cast<unsigned long>(i);
}

TEST_F(Clocks, ResetLeavesClockIdleAtZero)
{
    clocks[HOT_TIME] = {5, 7, 9, 11, 13, 15};
    clock_reset(HOT_TIME);
    EXPECT_EQ(clocks[HOT_TIME].accum_sec, 0);
    EXPECT_EQ(clocks[HOT_TIME].accum_usec, 0);
    EXPECT_EQ(clocks[HOT_TIME].start_sec, -1);
    EXPECT_EQ(clocks[HOT_TIME].start_usec, -1);

    for (int i = 0; i < MAX_CLOCKS; i++)
        clocks[i] = {i, i, i, i, i, i};
    clock_reset_all();
    for (int i = 0; i < MAX_CLOCKS; i++) {
        EXPECT_EQ(clock_value_ms(i), 0) << i;
        EXPECT_EQ(clocks[i].start_sec, -1) << i;
    }
}

TEST_F(Clocks, ValueOfStoppedClock)
{
    struct value_case
    {
        std::int64_t sec, usec, ms;
    };
    // Microseconds may be negative after stops; integer division truncates toward 0.
    const value_case cases[] = {
        {0, 0, 0},
        {2, 345678, 2345},
        {3, -250000, 2750},
        {1, -999, 1000},
        {4000000000LL, 0, 4000000000000LL}, // past 32 bits of seconds and of milliseconds
    };
    for (const value_case &c : cases) {
        clocks[PRE_PROC_TIME] = {c.sec, c.usec, -1, -1, 0, 0};
        EXPECT_EQ(clock_value_ms(PRE_PROC_TIME), c.ms) << c.sec << " s " << c.usec << " us";
    }
}

// Both ways: from the monotonic clock, and (under match_filters) from the cycle
// counter, whose running state is marked apart.
TEST_F(Clocks, RunningClockCountsUntilStopped)
{
    for (int cycles : {0, 1}) {
        Flags[MATCH_FILTERS].val = cycles;
        clock_reset(DEMOD_TIME);
        clocks[DEMOD_TIME].accum_sec = 1; // earlier stretches count too
        // The clocks measure elapsed time, which is never less than the CPU time burnt.
        auto before = std::chrono::steady_clock::now();
        clock_start(DEMOD_TIME);
        burn_cpu_ms(30);
        std::int64_t running = clock_value_ms(DEMOD_TIME);
        burn_cpu_ms(30);
        clock_stop(DEMOD_TIME);
        auto after = std::chrono::steady_clock::now();
        std::int64_t stopped = clock_value_ms(DEMOD_TIME);
        std::int64_t elapsed_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(after - before).count();

        EXPECT_GE(running, 1000 + 30 - 1);
        EXPECT_GE(stopped, running + 30 - 1);
        EXPECT_LE(stopped, 1000 + elapsed_ms + 1);
        EXPECT_EQ(clocks[DEMOD_TIME].start_sec, -1);
        burn_cpu_ms(20);
        EXPECT_EQ(clock_value_ms(DEMOD_TIME), stopped);
        if (cycles) {
            clock_start(DEMOD_TIME);
            EXPECT_EQ(clocks[DEMOD_TIME].start_sec, -2);
            clock_stop(DEMOD_TIME);
            EXPECT_GT(clocks[DEMOD_TIME].accum_ticks, 0);
        }
    }
    Flags[MATCH_FILTERS].val = 0;
}

TEST_F(Clocks, MisuseWarnsOnBothStreamsAndChangesNothing)
{
    clock_reset(FOR_SUB_TIME);
    clock_start(FOR_SUB_TIME);
    clock_rec started = clocks[FOR_SUB_TIME];
    burn_cpu_ms(15);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    clock_start(FOR_SUB_TIME);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING, CLOCK_START: clock 16 already on.\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING, CLOCK_START: clock 16 already on.\n");
    EXPECT_EQ(clocks[FOR_SUB_TIME].start_sec, started.start_sec);
    EXPECT_EQ(clocks[FOR_SUB_TIME].start_usec, started.start_usec);

    clock_stop(FOR_SUB_TIME);
    clock_rec stopped = clocks[FOR_SUB_TIME];
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    clock_stop(FOR_SUB_TIME);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING, CLOCK_STOP: clock 16 already off.\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING, CLOCK_STOP: clock 16 already off.\n");
    EXPECT_EQ(clocks[FOR_SUB_TIME].accum_sec, stopped.accum_sec);
    EXPECT_EQ(clocks[FOR_SUB_TIME].accum_usec, stopped.accum_usec);
    EXPECT_EQ(clocks[FOR_SUB_TIME].start_sec, -1);
}

// Times clock i until the first of n steps that reaches stop_at, returning there.
int timed_steps(clock_index i, int n, int stop_at)
{
    clock_guard timing(i);
    for (int k = 0; k < n; k++)
        if (k == stop_at)
            return k;
    return n;
}

TEST_F(Clocks, GuardStopsOnEveryWayOutAndPauseRestarts)
{
    // Running out the end and returning early both leave the clock stopped, with no
    // warning about a clock left on or stopped twice.
    for (int stop_at : {-1, 0, 2}) {
        clock_reset(HINTS_TIME);
        testing::internal::CaptureStdout();
        timed_steps(HINTS_TIME, 3, stop_at);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << stop_at;
        EXPECT_EQ(clocks[HINTS_TIME].start_sec, -1) << stop_at;
    }

    clock_reset(BACK_SUB_TIME);
    {
        clock_guard outer(BACK_SUB_TIME);
        EXPECT_NE(clocks[BACK_SUB_TIME].start_sec, -1);
        {
            clock_pause inner(BACK_SUB_TIME);
            EXPECT_EQ(clocks[BACK_SUB_TIME].start_sec, -1);
            std::int64_t paused_at = clock_value_ms(BACK_SUB_TIME);
            burn_cpu_ms(20);
            EXPECT_EQ(clock_value_ms(BACK_SUB_TIME), paused_at);
        }
        EXPECT_NE(clocks[BACK_SUB_TIME].start_sec, -1);
    }
    EXPECT_EQ(clocks[BACK_SUB_TIME].start_sec, -1);
}

TEST(ClockUtilities, DateTextIsAsctimeShaped)
{
    std::string d = date_text();
    ASSERT_EQ(d.size(), 25u) << d;
    EXPECT_EQ(d.back(), '\n');
    EXPECT_EQ(d[3], ' ');
    EXPECT_EQ(d[13], ':');
    EXPECT_EQ(d[16], ':');
}

TEST(ClockUtilities, CpuTimesAdvanceAndWallClockIsCalendarTime)
{
    std::int64_t u = user_cpu_ms();
    burn_cpu_ms(10);
    EXPECT_GE(user_cpu_ms(), u + 10);
    EXPECT_GE(system_cpu_ms(), 0);
    EXPECT_GT(wall_seconds(), 1700000000); // after 2023
}

} // namespace
} // namespace tarlo
