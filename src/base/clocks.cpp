// The section clocks and the time utilities.
#include "base/clocks.h"

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "base/options.h"

namespace tarlo {

namespace {

constexpr clock_rec IDLE_CLOCK = {0, 0, -1, -1, 0, 0};
constexpr std::int64_t ON_TICKS = -2;

// The section clocks read the monotonic clock: it is answered without a system
// call, where the process CPU time costs one each time, and the clocks are started
// and stopped several times for every generated clause. The CPU totals of the
// report and of the limits still come from the system.
void clock_now(std::int64_t &sec, std::int64_t &usec)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    sec = t.tv_sec;
    usec = t.tv_nsec / 1000;
}

bool running(const clock_rec &c)
{
    return c.start_sec != -1;
}

std::int64_t monotonic_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The processor's cycle counter where there is one (it runs at a constant rate on
// the machines we run on), else nanoseconds of the monotonic clock. Reading it is a
// few nanoseconds, a fraction of a monotonic clock reading.
std::int64_t ticks_now()
{
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<std::int64_t>(__rdtsc());
#else
    return monotonic_ns();
#endif
}

// Nanoseconds per tick, measured once against the monotonic clock over a short
// stretch and then kept, so a stopped clock reads the same value every time.
double ns_per_tick = 0;

void calibrate_ticks()
{
    constexpr std::int64_t STRETCH_NS = 200000;
    std::int64_t t0 = ticks_now();
    std::int64_t n0 = monotonic_ns();
    std::int64_t t1 = t0, n1 = n0;
    while (n1 - n0 < STRETCH_NS) {
        n1 = monotonic_ns();
        t1 = ticks_now();
    }
    ns_per_tick = t1 > t0 ? static_cast<double>(n1 - n0) / static_cast<double>(t1 - t0) : 1.0;
}

std::int64_t ticks_to_ms(std::int64_t ticks)
{
    if (ticks <= 0 || ns_per_tick <= 0)
        return 0;
    return static_cast<std::int64_t>(static_cast<double>(ticks) * ns_per_tick / 1e6);
}

} // namespace

clock_rec clocks[MAX_CLOCKS];
std::int64_t start_wall_seconds = 0;

void clock_reset(int i)
{
    clocks[i] = IDLE_CLOCK;
}

void clock_reset_all()
{
    for (int i = 0; i < MAX_CLOCKS; i++)
        clock_reset(i);
}

namespace {
// All clocks idle from the start, so that a clock started before the explicit reset
// at start-up is not taken for one already running.
[[maybe_unused]] const bool clocks_idle_at_load = (clock_reset_all(), true);
} // namespace

void clock_start(clock_index i)
{
    clock_rec &c = clocks[i];
    if (running(c)) {
        std::fprintf(stderr, "WARNING, CLOCK_START: clock %d already on.\n", i);
        std::printf("WARNING, CLOCK_START: clock %d already on.\n", i);
        return;
    }
    if (flag(MATCH_FILTERS)) {
        if (ns_per_tick <= 0)
            calibrate_ticks();
        c.start_ticks = ticks_now();
        c.start_sec = ON_TICKS;
        return;
    }
    clock_now(c.start_sec, c.start_usec);
}

void clock_stop(clock_index i)
{
    clock_rec &c = clocks[i];
    if (!running(c)) {
        std::fprintf(stderr, "WARNING, CLOCK_STOP: clock %d already off.\n", i);
        std::printf("WARNING, CLOCK_STOP: clock %d already off.\n", i);
        return;
    }
    if (c.start_sec == ON_TICKS) {
        c.accum_ticks += ticks_now() - c.start_ticks;
        c.start_sec = -1;
        return;
    }
    std::int64_t sec, usec;
    clock_now(sec, usec);
    // The microseconds may go negative; only the sum with the seconds matters.
    c.accum_sec += sec - c.start_sec;
    c.accum_usec += usec - c.start_usec;
    c.start_sec = -1;
    c.start_usec = -1;
}

std::int64_t clock_value_ms(int i)
{
    const clock_rec &c = clocks[i];
    std::int64_t ms = c.accum_sec * 1000 + c.accum_usec / 1000;
    if (c.start_sec == ON_TICKS)
        return ms + ticks_to_ms(c.accum_ticks + ticks_now() - c.start_ticks);
    ms += ticks_to_ms(c.accum_ticks);
    if (running(c)) {
        std::int64_t sec, usec;
        clock_now(sec, usec);
        ms += (sec - c.start_sec) * 1000 + (usec - c.start_usec) / 1000;
    }
    return ms;
}

std::int64_t user_cpu_ms()
{
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return static_cast<std::int64_t>(r.ru_utime.tv_sec) * 1000 + r.ru_utime.tv_usec / 1000;
}

std::int64_t system_cpu_ms()
{
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return static_cast<std::int64_t>(r.ru_stime.tv_sec) * 1000 + r.ru_stime.tv_usec / 1000;
}

std::int64_t wall_seconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

const char *date_text()
{
    // asctime_r wants 26 bytes; a year past 9999 makes it refuse rather than overrun.
    static char buf[64];
    std::time_t now = std::time(nullptr);
    std::tm local;
    if (!localtime_r(&now, &local) || !asctime_r(&local, buf))
        std::snprintf(buf, sizeof buf, "%s", "??? ??? ?? ??:??:?? ????\n");
    return buf;
}

void reset_clocks()
{
    clock_reset_all();
    start_wall_seconds = 0;
}

} // namespace tarlo
