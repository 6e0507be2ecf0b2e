// Limits tested inside long operations, and the stop by an option's limit.
#include "base/limits.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stop.h"

namespace tarlo {

unsigned limit_ticks = 0;
volatile int limit_signal = 0;
const char *stack_floor = nullptr;

namespace {

// Command-line limits in milliseconds, -1 for none, and the start of the wall clock.
std::int64_t cli_cpu_ms = -1;
std::int64_t cli_wall_ms = -1;
std::int64_t cli_start_ms = 0;
// The limit that stopped the search, named in its notice.
const char *cli_stop_name = nullptr;
// Signals received so far (a repeated one ends the process at once).
volatile sig_atomic_t signals_seen = 0;
char emergency_line[512];
// The exit code of a limit's emergency end.
int emergency_limit_code = MAX_SECONDS_EXIT;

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

namespace {

// Writes the emergency line with %s replaced by word, then ends at once.
[[noreturn]] void emergency_end(const char *word, int code)
{
    char out[600];
    std::size_t n = 0;
    for (const char *p = emergency_line; *p && n < sizeof out - 32; p++) {
        if (p[0] == '%' && p[1] == 's') {
            for (const char *w = word; *w; w++)
                out[n++] = *w;
            p++;
        } else {
            out[n++] = *p;
        }
    }
    if (n > 0 && write(STDOUT_FILENO, out, n) < 0)
        n = 0;
    _exit(code);
}

void on_stop_signal(int sig)
{
    signals_seen = signals_seen + 1;
    if (signals_seen > 1) {
        bool limit = sig == SIGXCPU || sig == SIGALRM;
        emergency_end(limit ? "Timeout" : "GaveUp", limit ? emergency_limit_code : 128 + sig);
    }
    limit_signal = sig;
}

void install_handler(int sig)
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

const char *signal_name(int sig)
{
    return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "a signal";
}

// Stops for the pending signal or a command-line limit that holds, if any.
void stop_for_requests(bool inside_operation)
{
    int sig = limit_signal;
    if (sig == SIGINT || sig == SIGTERM) {
        stopping = true;
        std::fprintf(stderr, "\n%cSearch stopped by %s.\n\n", alert_char, signal_name(sig));
        std::printf("\nSearch stopped by %s.\n", signal_name(sig));
        if (inside_operation) {
            Flags[FREE_ALL_MEM].val = 0;
            Flags[PRINT_LISTS_AT_END].val = 0;
        }
        end_of_search_report();
        exit_with(sig == SIGINT ? SIGINT_EXIT : SIGTERM_EXIT);
    }
    const char *name = nullptr;
    if ((cli_cpu_ms >= 0 && (sig == SIGXCPU || process_cpu_ms() >= cli_cpu_ms)))
        name = "--cpu-limit";
    else if (cli_wall_ms >= 0 && (sig == SIGALRM || monotonic_ms() - cli_start_ms >= cli_wall_ms))
        name = "--wall-limit";
    if (!name)
        return;
    cli_stop_name = name;
    if (inside_operation)
        stop_inside_operation(MAX_SECONDS_EXIT);
    stop_by_option(MAX_SECONDS_EXIT);
}

} // namespace

void set_command_line_limits(long cpu_seconds, long wall_seconds)
{
    cli_start_ms = monotonic_ms();
    cli_cpu_ms = cpu_seconds > 0 ? cpu_seconds * 1000 : -1;
    cli_wall_ms = wall_seconds > 0 ? wall_seconds * 1000 : -1;
    if (cpu_seconds > 0) {
        install_handler(SIGXCPU);
        rlimit r;
        if (getrlimit(RLIMIT_CPU, &r) == 0) {
            rlim_t soft = static_cast<rlim_t>(cpu_seconds + 1);
            if (r.rlim_max == RLIM_INFINITY || soft < r.rlim_max) {
                r.rlim_cur = soft;
                setrlimit(RLIMIT_CPU, &r);
            }
        }
    }
    if (wall_seconds > 0) {
        install_handler(SIGALRM);
        itimerval t;
        std::memset(&t, 0, sizeof t);
        t.it_value.tv_sec = wall_seconds + 1;
        t.it_interval.tv_sec = 1;
        setitimer(ITIMER_REAL, &t, nullptr);
    }
}

void install_stop_signals()
{
    install_handler(SIGINT);
    install_handler(SIGTERM);
}

void set_emergency_line(const char *text, int limit_code)
{
    emergency_limit_code = limit_code;
    std::snprintf(emergency_line, sizeof emergency_line, "%s", text);
}

void check_stop_requests()
{
    if (!stopping)
        stop_for_requests(false);
}

namespace {

void check_inside_operation()
{
    stop_for_requests(true);
}

} // namespace

void limit_check()
{
    if (stopping)
        return;
    // Output that can no longer be written makes the rest of the run pointless.
    check_output_stream();
    if (limit_signal)
        check_inside_operation();
    if (parm(MAX_SECONDS) == -1 && cli_cpu_ms < 0 && cli_wall_ms < 0)
        return;
    // The process cannot use more CPU time than passes on the monotonic clock, so
    // reading it more often than this interval tells nothing new.
    std::int64_t now = monotonic_ms();
    if (now < next_clock_read_ms)
        return;
    next_clock_read_ms = now + LIMIT_CLOCK_INTERVAL_MS;
    if (cli_cpu_ms >= 0 || cli_wall_ms >= 0)
        check_inside_operation();
    if (parm(MAX_SECONDS) != -1 && limit_seconds_used() >= parm(MAX_SECONDS))
        stop_inside_operation(MAX_SECONDS_EXIT);
}

const char *stop_reason(int status)
{
    switch (status) {
    case MAX_GIVEN_EXIT:
        return "max_given";
    case MAX_SECONDS_EXIT:
        return cli_stop_name ? cli_stop_name : "max_seconds";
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

void reset_limits()
{
    if (cli_wall_ms >= 0) {
        itimerval t;
        std::memset(&t, 0, sizeof t);
        setitimer(ITIMER_REAL, &t, nullptr);
    }
    limit_ticks = 0;
    limit_signal = 0;
    stack_floor = nullptr;
    cli_cpu_ms = -1;
    cli_wall_ms = -1;
    cli_start_ms = 0;
    cli_stop_name = nullptr;
    signals_seen = 0;
    emergency_line[0] = '\0';
    emergency_limit_code = MAX_SECONDS_EXIT;
    next_clock_read_ms = 0;
    stopping = false;
}

} // namespace tarlo
