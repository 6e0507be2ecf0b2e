// The stop test of the given-clause loop.
#include <gtest/gtest.h>

#include <cstring>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "search/loop.h"

namespace tarlo {
namespace {

class StopStatus : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::memcpy(saved_flags, Flags, sizeof Flags);
        std::memcpy(saved_parms, Parms, sizeof Parms);
        std::memcpy(saved_stats, stats, sizeof stats);
        saved_start = start_wall_seconds;
        option_defaults();
        std::memset(stats, 0, sizeof stats);
    }
    void TearDown() override
    {
        std::memcpy(Flags, saved_flags, sizeof Flags);
        std::memcpy(Parms, saved_parms, sizeof Parms);
        std::memcpy(stats, saved_stats, sizeof stats);
        start_wall_seconds = saved_start;
    }
    flag_entry saved_flags[MAX_FLAGS];
    parameter_entry saved_parms[MAX_PARMS];
    long saved_stats[STAT_COUNT];
    std::int64_t saved_start = 0;
};

// A run started 100 wall-clock seconds ago with a 50-second limit: only a splitting
// request makes the wall clock count; CPU time is far below the limit.
TEST_F(StopStatus, MaxSecondsUsesWallClockOnlyWhenSplittingIsRequested)
{
    start_wall_seconds = wall_seconds() - 100;
    Parms[MAX_SECONDS].val = 50;
    EXPECT_EQ(stop_status(), CONTINUE_SEARCH);
    for (flag_index f : {SPLIT_CLAUSE, SPLIT_ATOM, SPLIT_WHEN_GIVEN}) {
        Flags[f].val = 1;
        EXPECT_EQ(stop_status(), MAX_SECONDS_EXIT) << Flags[f].name;
        Flags[f].val = 0;
    }
    // The other splitting flags are no request.
    for (flag_index f : {SPLIT_POS, SPLIT_NEG, SPLIT_MIN_MAX, SPLIT_POPULAR, SPLIT_NONHORN}) {
        Flags[f].val = 1;
        EXPECT_EQ(stop_status(), CONTINUE_SEARCH) << Flags[f].name;
        Flags[f].val = 0;
    }
}

// The limits in their order: given before seconds before generated before kept.
TEST_F(StopStatus, FirstLimitReachedWins)
{
    Flags[SPLIT_CLAUSE].val = 1;
    start_wall_seconds = wall_seconds() - 10;
    Parms[MAX_SECONDS].val = 5;
    Parms[MAX_GEN].val = 0;
    EXPECT_EQ(stop_status(), MAX_SECONDS_EXIT);
    Parms[MAX_GIVEN].val = 0;
    EXPECT_EQ(stop_status(), MAX_GIVEN_EXIT);
    Parms[MAX_GIVEN].val = -1;
    Parms[MAX_SECONDS].val = -1;
    EXPECT_EQ(stop_status(), MAX_GEN_EXIT);
}

} // namespace
} // namespace tarlo
