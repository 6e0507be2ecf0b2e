// Section clocks and the time utilities of the banner, the stop test and the
// reports. Owns the 50 clocks and the start time. A leaf header.
#pragma once

#include <cstdint>

namespace tarlo {

constexpr int MAX_CLOCKS = 50;

// The clocks in use; the others stay at zero.
enum clock_index {
    INPUT_TIME = 0,
    CLAUSIFY_TIME = 1,
    PROCESS_INPUT_TIME = 2,
    BINARY_TIME = 3,
    HYPER_TIME = 4,
    NEG_HYPER_TIME = 5,
    UR_TIME = 6,
    PARA_INTO_TIME = 7,
    PARA_FROM_TIME = 8,
    LINKED_UR_TIME = 9,
    PRE_PROC_TIME = 10,
    RENUMBER_TIME = 11,
    DEMOD_TIME = 12,
    ORDER_EQ_TIME = 13,
    UNIT_DEL_TIME = 14,
    WEIGH_CL_TIME = 15,
    FOR_SUB_TIME = 16,
    DEL_CL_TIME = 17,
    KEEP_CL_TIME = 18,
    PRINT_CL_TIME = 19,
    CONFLICT_TIME = 20,
    NEW_DEMOD_TIME = 21,
    POST_PROC_TIME = 22,
    BACK_DEMOD_TIME = 23,
    BACK_SUB_TIME = 24,
    FACTOR_TIME = 25,
    UN_INDEX_TIME = 26,
    SORT_LITS_TIME = 27,
    HOT_TIME = 28,
    FACTOR_SIMP_TIME = 29,
    HINTS_TIME = 30,
    HINTS_KEEP_TIME = 31,
    BACK_UNIT_DEL_TIME = 33
};

// One clock: accumulated and start time, 64-bit so that sums cannot overflow.
struct clock_rec
{
    std::int64_t accum_sec;
    std::int64_t accum_usec;
    std::int64_t start_sec; // -1 when not running, -2 when running on the cycle counter
    std::int64_t start_usec;
    // Under match_filters a clock counts processor cycles instead, turned into time
    // when read, at a rate measured once when the first clock starts.
    std::int64_t accum_ticks;
    std::int64_t start_ticks;
};

// Globals
extern clock_rec clocks[MAX_CLOCKS];
extern std::int64_t start_wall_seconds;
// Back to start-up: every clock idle, no start time.
void reset_clocks();

void clock_reset(int i);
void clock_reset_all();
void clock_start(clock_index i);
void clock_stop(clock_index i);
// Accumulated milliseconds, including the running stretch.
std::int64_t clock_value_ms(int i);

// Runs clock i for the guard's lifetime: started on construction, stopped on every
// way out of the scope.
class clock_guard
{
  public:
    explicit clock_guard(clock_index i) : i_(i) { clock_start(i_); }
    ~clock_guard() { clock_stop(i_); }
    clock_guard(const clock_guard &) = delete;
    clock_guard &operator=(const clock_guard &) = delete;

  private:
    clock_index i_;
};

// Holds the running clock i for the guard's lifetime, while work timed by clocks of
// its own runs: stopped on construction, started again on every way out.
class clock_pause
{
  public:
    explicit clock_pause(clock_index i) : i_(i) { clock_stop(i_); }
    ~clock_pause() { clock_start(i_); }
    clock_pause(const clock_pause &) = delete;
    clock_pause &operator=(const clock_pause &) = delete;

  private:
    clock_index i_;
};

// User and system CPU time of the process in milliseconds.
std::int64_t user_cpu_ms();
std::int64_t system_cpu_ms();
// Calendar time in whole seconds.
std::int64_t wall_seconds();
// The local date and time, 24 characters and a newline (static buffer).
const char *date_text();

} // namespace tarlo
