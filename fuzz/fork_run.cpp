// The child-process runner of the fuzz targets. The prover keeps all its state in
// globals of many modules and ends a run by exiting; a fork per input gives each
// input a fresh process image without a reset that would have to know every global.
// The child's coverage counters live in its own copy of memory, so the child copies
// them to a shared mapping when it exits and the parent merges them into its own,
// where the fuzzer reads them after the input.
#include "fork_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

// The inline 8-bit counters of the coverage instrumentation, bounded by the linker.
extern "C" std::uint8_t __start___sancov_cntrs[] __attribute__((weak, visibility("hidden")));
extern "C" std::uint8_t __stop___sancov_cntrs[] __attribute__((weak, visibility("hidden")));

namespace tarlo_fuzz {

namespace {

// Exit code of a child whose leak check failed; outside the table.
constexpr int LEAK_EXIT = 120;

struct shared_area
{
    int exited_through_hook;
    int code;
    std::uint8_t counters[1];
};

shared_area *shared = nullptr;
std::size_t counter_bytes = 0;
int stderr_fd = -1;
int done_pipe[2] = {-1, -1};
// The children's working folder: what a run writes there (the display-tool log) is
// removed after each input.
char scratch[] = "/tmp/tarlo-fuzz-XXXXXX";
bool leak_check = false;

// Children that have reported their end through the hook and are only tearing their
// process down; reaped later, so that the teardown overlaps the next run.
constexpr int MAX_PENDING = 8;
pid_t pending[MAX_PENDING];
int pending_count = 0;

void reap_pending(bool all)
{
    int kept = 0;
    for (int i = 0; i < pending_count; i++) {
        int status;
        pid_t r;
        do
            r = waitpid(pending[i], &status, all ? 0 : WNOHANG);
        while (r < 0 && errno == EINTR);
        if (r == 0)
            pending[kept++] = pending[i];
        else
            kill(-pending[i], SIGKILL); // whatever the run left in its process group
    }
    pending_count = kept;
}

void clear_scratch()
{
    if (DIR *d = opendir(scratch)) {
        while (struct dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlinkat(dirfd(d), e->d_name, 0);
        closedir(d);
    }
}

void at_exit()
{
    reap_pending(true);
    clear_scratch();
    rmdir(scratch);
}

void setup_once()
{
    if (shared)
        return;
    if (__start___sancov_cntrs && __stop___sancov_cntrs)
        counter_bytes = static_cast<std::size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
    std::size_t bytes = sizeof(shared_area) + counter_bytes;
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::perror("fuzz harness: mmap");
        std::abort();
    }
    shared = static_cast<shared_area *>(p);
    stderr_fd = static_cast<int>(syscall(SYS_memfd_create, "child-stderr", 0));
    if (stderr_fd < 0 || pipe2(done_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("fuzz harness: memfd_create or pipe");
        std::abort();
    }
    // A leak check per input costs about twice the run; asked for explicitly.
    const char *e = std::getenv("TARLO_FUZZ_LEAK_CHECK");
    leak_check = e && *e == '1';
    if (!mkdtemp(scratch)) {
        std::perror("fuzz harness: mkdtemp");
        std::abort();
    }
    std::atexit(at_exit);
}

pid_t run_pid = 0; // the child's own process id, in the child

// In the child: the end of every run. A process the run forked in turn (a strategy of
// the portfolio) ends with its code, as exit would, without the fuzzer's exit handlers
// that it inherited.
void merge_counters_into_shared()
{
    for (std::size_t i = 0; i < counter_bytes; i++)
        shared->counters[i] = std::max(shared->counters[i], __start___sancov_cntrs[i]);
}

void child_exit(int code)
{
    // A strategy process leaves its coverage too (concurrent updates may lose a count;
    // it is only guidance).
    if (getpid() != run_pid) {
        merge_counters_into_shared();
        _exit(code);
    }
    if (leak_check && __lsan_do_recoverable_leak_check() != 0)
        code = LEAK_EXIT;
    merge_counters_into_shared();
    shared->code = code;
    shared->exited_through_hook = 1;
    char byte = 1;
    if (write(done_pipe[1], &byte, 1) != 1)
        shared->exited_through_hook = 0;
    _exit(code);
}

void child_on_exit(int status, void *)
{
    child_exit(status);
}

int make_input_fd(const std::uint8_t *data, std::size_t size, const char *prefix)
{
    int fd = static_cast<int>(syscall(SYS_memfd_create, "child-stdin", 0));
    if (fd < 0)
        return -1;
    auto write_all = [fd](const void *buf, std::size_t n) {
        const char *q = static_cast<const char *>(buf);
        while (n > 0) {
            ssize_t w = write(fd, q, n);
            if (w <= 0)
                return false;
            q += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    };
    // The limits go before and after the input: set(auto) assigns its own max_seconds
    // and max_mem. (An input that leaves a list open reads the second copy as clauses;
    // then max_given and auto's max_mem still bound the run.)
    bool limits = *prefix != '\0';
    if (!write_all(prefix, std::strlen(prefix)) || !write_all(data, size) ||
        (limits && (!write_all("\n", 1) || !write_all(prefix, std::strlen(prefix))))) {
        close(fd);
        return -1;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

void dump_child_stderr()
{
    off_t n = lseek(stderr_fd, 0, SEEK_END);
    if (n <= 0)
        return;
    // The tail holds the sanitizer report, if there is one.
    off_t from = n > 65536 ? n - 65536 : 0;
    lseek(stderr_fd, from, SEEK_SET);
    char buf[4096];
    ssize_t r;
    std::fprintf(stderr, "----- child's standard error%s -----\n", from ? " (tail)" : "");
    while ((r = read(stderr_fd, buf, sizeof buf)) > 0)
        if (fwrite(buf, 1, static_cast<std::size_t>(r), stderr) != static_cast<std::size_t>(r))
            break;
    std::fprintf(stderr, "----- end of child's standard error -----\n");
}

// CPU time (user and system, all threads) the process has used, in seconds; -1 when
// it cannot be read.
double cpu_seconds_of(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE *fp = std::fopen(path, "r");
    if (!fp)
        return -1;
    char buf[1024];
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, fp);
    std::fclose(fp);
    buf[n] = '\0';
    // The fields after the command name in parentheses: utime and stime are 14 and 15.
    const char *q = std::strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (!q || std::sscanf(q + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                          &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits for the child until it has used limits.cpu_seconds of CPU time or
// limits.wall_seconds have passed (CPU time, so that a loaded machine does not make a
// slow run look like a hang). Returns 1 when it reported its end through the hook (its
// code is in the shared area; it is left to finish exiting), 0 when it ended otherwise
// (*status filled), -1 when it had to be killed.
int wait_for(pid_t pid, const run_limits &limits, int *status)
{
    int pfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    struct pollfd p[2] = {{done_pipe[0], POLLIN, 0}, {pfd, POLLIN, 0}};
    int r = 0;
    for (int waited = 0; waited < limits.wall_seconds * 10; waited++) {
        do
            r = poll(p, pfd >= 0 ? 2 : 1, 100);
        while (r < 0 && errno == EINTR);
        if (r != 0)
            break;
        if (waited % 10 == 9 && cpu_seconds_of(pid) > limits.cpu_seconds)
            break;
    }
    if (pfd >= 0)
        close(pfd);
    if (r > 0 && (p[0].revents & POLLIN)) {
        char byte;
        if (read(done_pipe[0], &byte, 1) == 1 && shared->exited_through_hook) {
            if (pending_count == MAX_PENDING)
                reap_pending(true);
            pending[pending_count++] = pid;
            *status = 0;
            return 1;
        }
    }
    if (r == 0)
        kill(-pid, SIGKILL); // the child leads its own process group (setsid)
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
    kill(-pid, SIGKILL);
    return r == 0 ? -1 : 0;
}

} // namespace

bool names_a_limit(const std::uint8_t *data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    for (const char *limit : {"max_given", "max_seconds", "max_mem"})
        if (text.find(limit) != std::string_view::npos)
            return true;
    return false;
}

void run_in_child(const std::uint8_t *data, std::size_t size, const char *limits_text,
                  const run_limits &limits, void (*body)())
{
    setup_once();
    reap_pending(false);
    int in_fd = make_input_fd(data, size, limits_text);
    if (in_fd < 0) {
        std::perror("fuzz harness: input");
        std::abort();
    }
    if (ftruncate(stderr_fd, 0) != 0 || lseek(stderr_fd, 0, SEEK_SET) != 0) {
        std::perror("fuzz harness: stderr");
        std::abort();
    }
    shared->exited_through_hook = 0;
    std::memset(shared->counters, 0, counter_bytes);
    char stale[64];
    while (read(done_pipe[0], stale, sizeof stale) > 0) {
    }
    std::fflush(stdout);
    std::fflush(stderr);

    pid_t pid = fork();
    if (pid < 0) {
        std::perror("fuzz harness: fork");
        std::abort();
    }
    if (pid == 0) {
        // No controlling terminal: the interactive features find none to open.
        run_pid = getpid();
        setsid();
        if (chdir(scratch) != 0)
            _exit(122);
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(in_fd, 0);
        dup2(null_fd, 1);
        dup2(stderr_fd, 2);
        close(in_fd);
        close(null_fd);
        // Every end of the run is an exit (exit_with, or exit itself): this handler,
        // registered last, runs first and ends the child before the fuzzer's own.
        on_exit(child_on_exit, nullptr);
        body();
        std::fprintf(stderr, "fuzz harness: the run returned instead of exiting\n");
        _exit(121);
    }
    close(in_fd);

    int status = 0;
    int how = wait_for(pid, limits, &status);
    bool in_time = how >= 0;
    if (how == 1)
        status = shared->code << 8; // as an exit with that code
    if (shared->exited_through_hook && counter_bytes) {
        for (std::size_t i = 0; i < counter_bytes; i++)
            __start___sancov_cntrs[i] = std::max(__start___sancov_cntrs[i], shared->counters[i]);
    }

    clear_scratch();
    const char *fault = nullptr;
    char what[160];
    if (!in_time) {
        std::snprintf(what, sizeof what,
                      "no end within %d s of CPU time or %d s of wall clock (killed)",
                      limits.cpu_seconds, limits.wall_seconds);
        fault = what;
    } else if (WIFSIGNALED(status)) {
        std::snprintf(what, sizeof what, "killed by signal %d (%s)", WTERMSIG(status),
                      strsignal(WTERMSIG(status)));
        fault = what;
    } else if (WIFEXITED(status)) {
        int code = WEXITSTATUS(status);
        bool allowed =
            std::find(limits.codes.begin(), limits.codes.end(), code) != limits.codes.end();
        if (limits.classic && code == 0 && !shared->exited_through_hook)
            allowed = false;
        if (!allowed) {
            std::snprintf(what, sizeof what, "exit code %d%s", code,
                          code == LEAK_EXIT ? " (leak check failed)" : "");
            fault = what;
        }
    }
    if (fault) {
        dump_child_stderr();
        std::fprintf(stderr, "fuzz harness: child %s\n", fault);
        std::abort();
    }
}

} // namespace tarlo_fuzz
