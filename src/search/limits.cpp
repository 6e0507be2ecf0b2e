// Limits tested inside long operations, and the stop by an option's limit.
#include "search/limits.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/pool.h"

#include "options/options.h"
#include "search/clocks.h"
#include "search/stop.h"
#include "strategy/split.h"

namespace tarlo {

unsigned limit_ticks = 0;
const char *stack_floor = nullptr;

namespace {

// The next monotonic time at which the process time is worth reading.
std::int64_t next_clock_read_ms = 0;
// Set once the run is ending, so that the closing report is not stopped again.
bool stopping = false;

std::int64_t timespec_ms(const timespec &t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void print_stop_notice(int status)
{
    std::fprintf(stderr, "\nSearch stopped by %s option.%c\n\n", stop_reason(status), alert_char);
    std::printf("\nSearch stopped by %s option.\n", stop_reason(status));
}

// A stop from inside an operation: as between given clauses, except that, as at the
// memory limit, the lists are neither printed nor freed in the state they were left in.
[[noreturn]] void stop_inside_operation(int status)
{
    stopping = true;
    print_stop_notice(status);
    if (flag(FREE_ALL_MEM)) {
        std::printf("    (free_all_mem cleared).\n");
        Flags[FREE_ALL_MEM].val = 0;
    }
    if (flag(PRINT_LISTS_AT_END)) {
        std::printf("    (print_lists_at_end cleared).\n");
        Flags[PRINT_LISTS_AT_END].val = 0;
    }
    end_of_search_report();
    exit_with(status);
}

} // namespace

void set_stack_floor()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void *low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0 && low) {
        // The statistics and the closing lines run after the stop; give them room.
        std::size_t room = std::clamp(size / 16, std::size_t{256} << 10, std::size_t{64} << 20);
        if (room < size)
            stack_floor = static_cast<const char *>(low) + room;
    }
    pthread_attr_destroy(&attr);
}

void stack_exhausted()
{
    stack_floor = nullptr;
    out_of_memory();
}

std::int64_t monotonic_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return timespec_ms(t);
}

std::int64_t process_cpu_ms()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return timespec_ms(t);
}

std::int64_t limit_seconds_used()
{
    if (splitting_requested())
        return wall_seconds() - start_wall_seconds;
    return process_cpu_ms() / 1000;
}

void limit_check()
{
    if (stopping)
        return;
    // Output that can no longer be written makes the rest of the run pointless.
    check_output_stream();
    if (parm(MAX_SECONDS) == -1)
        return;
    // The process cannot use more CPU time than passes on the monotonic clock, so
    // reading it more often than this interval tells nothing new.
    std::int64_t now = monotonic_ms();
    if (now < next_clock_read_ms)
        return;
    next_clock_read_ms = now + LIMIT_CLOCK_INTERVAL_MS;
    if (limit_seconds_used() >= parm(MAX_SECONDS))
        stop_inside_operation(MAX_SECONDS_EXIT);
}

const char *stop_reason(int status)
{
    switch (status) {
    case MAX_GIVEN_EXIT:
        return "max_given";
    case MAX_SECONDS_EXIT:
        return "max_seconds";
    case MAX_GEN_EXIT:
        return "max_gen";
    case MAX_KEPT_EXIT:
        return "max_kept";
    default:
        return "???";
    }
}

void stop_by_option(int status)
{
    stopping = true;
    print_stop_notice(status);
    end_of_search_report();
    exit_with(status);
}

} // namespace tarlo
