// The limits of a run tested inside long operations, and the stop they end with.
// limit_tick() is cheap enough for any inner loop: a counter, and every
// LIMIT_TICK_PERIOD calls a read of the monotonic clock; the process time itself is
// read at most every LIMIT_CLOCK_INTERVAL_MS. Owns the tick counter. A leaf header.
#pragma once

#include <cstdint>

namespace tarlo {

constexpr unsigned LIMIT_TICK_PERIOD = 256;
constexpr std::int64_t LIMIT_CLOCK_INTERVAL_MS = 10;

// Globals
extern unsigned limit_ticks;
// The lowest stack address deep recursions may reach; null until the run sets it.
extern const char *stack_floor;

// Tests the limits now (throttled by the monotonic clock); a limit that holds ends
// the run through stop_by_option.
void limit_check();
// One step of a long operation.
inline void limit_tick()
{
    if (++limit_ticks >= LIMIT_TICK_PERIOD) {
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
// The name of the option that stopped the search with status ("???" for others).
const char *stop_reason(int status);
// The stop-by-option notice on both streams, the end-of-search report, exit status.
[[noreturn]] void stop_by_option(int status);

} // namespace tarlo
