// The limits of a run tested inside long operations, and the stop they end with.
// limit_tick() is cheap enough for any inner loop: a counter, and every
// LIMIT_TICK_PERIOD calls a read of the monotonic clock; the process time itself is
// read at most every LIMIT_CLOCK_INTERVAL_MS. Owns the tick counter. A leaf header.
#pragma once

#include <cstdint>

namespace tarlo {

constexpr unsigned LIMIT_TICK_PERIOD = 256;
constexpr std::int64_t LIMIT_CLOCK_INTERVAL_MS = 10;

// Exit codes of a stop by a signal: 128 plus the signal's number, as shells report.
constexpr int SIGINT_EXIT = 130;
constexpr int SIGTERM_EXIT = 143;

// Globals
extern unsigned limit_ticks;
// The last signal that asks the run to stop (SIGINT, SIGTERM, or SIGXCPU/SIGALRM from
// the back-stops of the limits below), 0 for none; set by the signal handler.
extern volatile int limit_signal;
// The lowest stack address deep recursions may reach; null until the run sets it.
extern const char *stack_floor;
// Back to start-up: no command-line limits (their wall-clock timer cancelled), no signal seen, no
// emergency line.
void reset_limits();

// Tests the limits now (throttled by the monotonic clock); a limit that holds ends
// the run through stop_by_option.
void limit_check();
// One step of a long operation.
inline void limit_tick()
{
    if (++limit_ticks >= LIMIT_TICK_PERIOD || limit_signal) {
        limit_ticks = 0;
        limit_check();
    }
}

// Sets stack_floor for the calling thread, leaving room for the closing reports.
void set_stack_floor();
// Ends the run through the out-of-memory exit: the stack is used up.
[[noreturn]] void stack_exhausted();
// One level of a recursion whose depth the input decides.
inline void stack_check()
{
    if (static_cast<const char *>(__builtin_frame_address(0)) < stack_floor)
        stack_exhausted();
}

// The seconds max_seconds is compared with: wall-clock seconds since the start when
// case splitting is requested, otherwise the process CPU time (user and system).
std::int64_t limit_seconds_used();
// Milliseconds of CPU time (user and system) used by the process.
std::int64_t process_cpu_ms();
// Milliseconds of the monotonic clock.
std::int64_t monotonic_ms();
// Limits from the command line, over max_seconds: CPU time (user and system) and wall
// time since the start, in seconds, -1 for none. Each has a back-stop signal a second
// later, in case no check is reached; a second signal ends the process at once with
// the emergency line (set_emergency_line) on standard output.
void set_command_line_limits(long cpu_seconds, long wall_seconds);
// Handlers for SIGINT and SIGTERM: the run stops at the next check with its notice,
// the statistics and the end-of-run output; a second signal ends it at once.
void install_stop_signals();
// What an emergency end prints first on standard output; %s in it is replaced by
// "Timeout" after a limit's back-stop and by "GaveUp" after a repeated signal. A
// limit's back-stop then exits with limit_code.
void set_emergency_line(const char *text, int limit_code);
// Between given clauses: a pending signal or a command-line limit ends the run;
// returns when none holds.
void check_stop_requests();

// The name of the option that stopped the search with status ("???" for others).
const char *stop_reason(int status);
// The stop-by-option notice on both streams, the end-of-search report, exit status.
[[noreturn]] void stop_by_option(int status);

} // namespace tarlo
