// Children live in process groups of their own (one per strategy), so stopping one
// stops whatever it started too; each child also dies with the parent. The parent polls
// for ended children and deadlines every few milliseconds.
#include "front/portfolio.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "search/loop.h"

namespace tarlo {

namespace {

constexpr int MAX_CHILDREN = 256;
constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

struct child_slot
{
    pid_t pid; // 0 when free
    const strategy *s;
    int out_fd; // captured standard output
    int err_fd; // captured standard error
    double deadline;
};

child_slot children[MAX_CHILDREN];
volatile sig_atomic_t child_pids[MAX_CHILDREN]; // read by the signal handler
struct sigaction saved_actions[std::size(STOP_SIGNALS)];

double now_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Stops every running child and its group; only async-signal-safe calls.
void stop_all_children()
{
    for (int i = 0; i < MAX_CHILDREN; i++) {
        pid_t pid = child_pids[i];
        if (pid > 0)
            kill(-pid, SIGKILL);
    }
    for (int i = 0; i < MAX_CHILDREN; i++) {
        pid_t pid = child_pids[i];
        if (pid > 0) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            child_pids[i] = 0;
        }
    }
}

void on_stop_signal(int sig)
{
    stop_all_children();
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_handlers()
{
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); i++) {
        struct sigaction sa = {};
        sa.sa_handler = on_stop_signal;
        sigemptyset(&sa.sa_mask);
        for (int s : STOP_SIGNALS)
            sigaddset(&sa.sa_mask, s);
        sigaction(STOP_SIGNALS[i], &sa, &saved_actions[i]);
    }
}

void restore_handlers()
{
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); i++)
        sigaction(STOP_SIGNALS[i], &saved_actions[i], nullptr);
}

int capture_fd(const char *name)
{
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        char path[] = "/tmp/tarlo-portfolio-XXXXXX";
        fd = mkstemp(path);
        if (fd >= 0)
            unlink(path);
    }
    return fd;
}

void close_slot(child_slot &c)
{
    if (c.out_fd >= 0)
        close(c.out_fd);
    if (c.err_fd >= 0)
        close(c.err_fd);
    c = child_slot{0, nullptr, -1, -1, 0};
}

void stop_child(int i)
{
    child_slot &c = children[i];
    kill(-c.pid, SIGKILL);
    while (waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_pids[i] = 0;
    close_slot(c);
}

void copy_fd(int fd, std::FILE *to)
{
    std::fflush(to);
    if (lseek(fd, 0, SEEK_SET) < 0)
        return;
    char buf[1 << 16];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        std::fwrite(buf, 1, static_cast<std::size_t>(n), to);
    std::fflush(to);
}

[[noreturn]] void child_body(const strategy *s, double seconds, strategy_runner run, void *data,
                             int out_fd, int err_fd, pid_t parent)
{
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127); // the parent is already gone
    restore_handlers();
    std::fflush(nullptr);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    run(s, seconds, data);
    _exit(127); // a runner must not return
}

int start_child(const strategy *s, double seconds, double started_at, strategy_runner run,
                void *data)
{
    int i = 0;
    while (i < MAX_CHILDREN && children[i].pid)
        i++;
    if (i == MAX_CHILDREN)
        return -1;
    int out_fd = capture_fd("tarlo-out");
    int err_fd = capture_fd("tarlo-err");
    if (out_fd < 0 || err_fd < 0) {
        if (out_fd >= 0)
            close(out_fd);
        if (err_fd >= 0)
            close(err_fd);
        return -1;
    }
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(out_fd);
        close(err_fd);
        return -1;
    }
    if (pid == 0)
        child_body(s, seconds, run, data, out_fd, err_fd, parent);
    setpgid(pid, pid); // also here, so a kill right away finds the group
    children[i] = child_slot{pid, s, out_fd, err_fd, started_at + seconds};
    child_pids[i] = pid;
    return i;
}

// Writes all of text to fd.
bool write_all(int fd, const char *text, std::size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

void run_classic_input(const strategy *s, double seconds, void *data)
{
    const char *text = static_cast<const char *>(data);
    char head[64];
    int whole = static_cast<int>(seconds);
    std::snprintf(head, sizeof head, "\nassign(max_seconds, %d).\n", whole < 1 ? 1 : whole);
    int fd = capture_fd("tarlo-in");
    if (fd < 0 || !write_all(fd, s->commands, std::strlen(s->commands)) ||
        !write_all(fd, head, std::strlen(head)) || !write_all(fd, text, std::strlen(text)) ||
        lseek(fd, 0, SEEK_SET) < 0 || dup2(fd, STDIN_FILENO) < 0)
        _exit(127);
    close(fd);
    static char name[] = "tarlo";
    static char *argv[] = {name, nullptr};
    tarlo_main(1, argv);
}

int available_cores()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

double time_share(double left, int waiting, int running, int cores)
{
    if (waiting + running <= cores)
        return left;
    double share = left * cores / (waiting + running);
    return share < left ? share : left;
}

portfolio_outcome run_portfolio(const strategy *const *schedule, int n,
                                const portfolio_settings &ps, strategy_runner run, void *data,
                                std::FILE *out, std::FILE *err)
{
    portfolio_outcome r;
    int cores = ps.cores < 1 ? 1 : (ps.cores > MAX_CHILDREN ? MAX_CHILDREN : ps.cores);
    for (auto &c : children)
        c = child_slot{0, nullptr, -1, -1, 0};
    install_handlers();
    const double start = now_seconds();
    const double end = start + ps.seconds;
    int next = 0;
    int running = 0;
    int winner = -1;
    while (winner < 0) {
        double t = now_seconds();
        while (running < cores && next < n && end - t > 0.01) {
            double share = time_share(end - t, n - next, running, cores);
            if (start_child(schedule[next], share, t, run, data) < 0)
                break;
            next++;
            running++;
            r.started++;
        }
        if (running == 0)
            break;
        // Ended children: a proof wins, anything else frees its core.
        int status;
        pid_t pid;
        while (winner < 0 && (pid = waitpid(-1, &status, WNOHANG)) > 0) {
            for (int i = 0; i < MAX_CHILDREN; i++) {
                if (children[i].pid != pid)
                    continue;
                child_pids[i] = 0;
                int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                r.exit_code = code;
                running--;
                if (code == ps.proof_exit_code) {
                    winner = i;
                } else {
                    kill(-pid, SIGKILL); // anything it left behind
                    close_slot(children[i]);
                }
                break;
            }
        }
        if (winner >= 0)
            break;
        t = now_seconds();
        if (t >= end) {
            r.timed_out = true;
            break;
        }
        for (int i = 0; i < MAX_CHILDREN; i++)
            if (children[i].pid && t >= children[i].deadline + 0.05) {
                stop_child(i);
                running--;
            }
        timespec nap = {0, 2000000};
        nanosleep(&nap, nullptr);
    }
    // Stop the others at once, then show the winner.
    for (int i = 0; i < MAX_CHILDREN; i++)
        if (children[i].pid && i != winner)
            stop_child(i);
    restore_handlers();
    if (winner >= 0) {
        child_slot &w = children[winner];
        kill(-w.pid, SIGKILL); // the winner's group is done too
        r.winner = w.s;
        std::fprintf(out, "%% Proof found by strategy %s\n", w.s->name);
        copy_fd(w.out_fd, out);
        copy_fd(w.err_fd, err);
        close_slot(w);
    }
    return r;
}

} // namespace tarlo
