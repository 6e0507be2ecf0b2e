// Children live in process groups of their own (one per strategy), so stopping one
// stops whatever it started too; each child also dies with the parent. The parent polls
// for ended children and deadlines every few milliseconds.
#include "front/portfolio.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "clause/weight.h"
#include "front/cli.h"
#include "front/szs.h"
#include "front/tptp_reader.h"
#include "search/loop.h"

namespace tarlo {

namespace {

constexpr int MAX_CHILDREN = 256;
// The most strategies a run lines up: the schedule and every fallback.
constexpr int MAX_SCHEDULE = 128;
constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
// When strategies share cores in turn, the first of the schedule (its class's best)
// gets this many times the share of each other.
constexpr double FIRST_WEIGHT = 2.0;
// How long children told to stop may take to write their last report.
constexpr double STOP_GRACE_SECONDS = 2.0;

enum run_state { WAITING, RUNNING, ENDED, STOPPED };

// One strategy of the schedule, by its position.
struct run_record
{
    run_state state;
    pid_t pid;
    int out_fd; // captured standard output
    int err_fd; // captured standard error
    int code;   // exit code once ended
    double deadline;
};

run_record runs[MAX_CHILDREN];
// Pids of running children, for the signal handler.
volatile sig_atomic_t child_pids[MAX_CHILDREN];
volatile sig_atomic_t stop_signal = 0;
struct sigaction saved_actions[std::size(STOP_SIGNALS)];

double now_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The loop sees the flag within a few milliseconds and stops the children in order.
void on_stop_signal(int sig)
{
    if (!stop_signal)
        stop_signal = sig;
}

// Nested installs keep the outermost handlers and flag: a signal that comes while the
// problem is scanned still stops the run that follows.
int handler_depth = 0;

void install_handlers()
{
    if (handler_depth++ > 0)
        return;
    stop_signal = 0;
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); i++) {
        struct sigaction sa = {};
        sa.sa_handler = on_stop_signal;
        sigemptyset(&sa.sa_mask);
        sigaction(STOP_SIGNALS[i], &sa, &saved_actions[i]);
    }
}

// The handlers from before the outermost install (for children, whatever the depth).
void restore_saved_handlers()
{
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); i++)
        sigaction(STOP_SIGNALS[i], &saved_actions[i], nullptr);
}

void restore_handlers()
{
    if (--handler_depth == 0)
        restore_saved_handlers();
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

void close_fds(run_record &r)
{
    if (r.out_fd >= 0)
        close(r.out_fd);
    if (r.err_fd >= 0)
        close(r.err_fd);
    r.out_fd = r.err_fd = -1;
}

void reap(int i, int status)
{
    run_record &r = runs[i];
    child_pids[i] = 0;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    kill(-r.pid, SIGKILL); // anything it left behind
}

// Kills child i and its group at once and reaps it.
void stop_child(int i)
{
    run_record &r = runs[i];
    kill(-r.pid, SIGKILL);
    int status = 0;
    while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    reap(i, status);
    r.state = STOPPED;
}

void copy_fd(int fd, std::FILE *to)
{
    std::fflush(to);
    if (fd < 0 || lseek(fd, 0, SEEK_SET) < 0)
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
    restore_saved_handlers();
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    run(s, seconds, data);
    _exit(127); // a runner must not return
}

bool start_child(int i, const strategy *s, double seconds, double started_at, strategy_runner run,
                 void *data)
{
    run_record &r = runs[i];
    r.out_fd = capture_fd("tarlo-out");
    r.err_fd = capture_fd("tarlo-err");
    if (r.out_fd < 0 || r.err_fd < 0) {
        close_fds(r);
        return false;
    }
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close_fds(r);
        return false;
    }
    if (pid == 0)
        child_body(s, seconds, run, data, r.out_fd, r.err_fd, parent);
    setpgid(pid, pid); // also here, so that a kill right away finds the group
    r.pid = pid;
    r.state = RUNNING;
    r.deadline = started_at + seconds;
    child_pids[i] = pid;
    return true;
}

// Passes the stop signal on to the running children (they write their last report),
// waits a little, then kills what is left. Returns the lowest position that was running.
int stop_running_gently(int n, int sig)
{
    int first = -1;
    for (int i = 0; i < n; i++)
        if (runs[i].state == RUNNING) {
            kill(-runs[i].pid, sig);
            if (first < 0)
                first = i;
        }
    double until = now_seconds() + STOP_GRACE_SECONDS;
    for (;;) {
        bool any = false;
        for (int i = 0; i < n; i++) {
            if (runs[i].state != RUNNING)
                continue;
            int status;
            pid_t p = waitpid(runs[i].pid, &status, WNOHANG);
            if (p == runs[i].pid) {
                reap(i, status);
                runs[i].state = STOPPED;
            } else {
                any = true;
            }
        }
        if (!any || now_seconds() >= until)
            break;
        timespec nap = {0, 2000000};
        nanosleep(&nap, nullptr);
    }
    for (int i = 0; i < n; i++)
        if (runs[i].state == RUNNING)
            stop_child(i);
    return first;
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

double time_share(double left, double weight, double weight_sum, int count, int cores)
{
    if (count <= cores || weight_sum <= 0)
        return left;
    double share = left * cores * weight / weight_sum;
    return share < left ? share : left;
}

namespace {

double schedule_weight(int position)
{
    return position == 0 ? FIRST_WEIGHT : 1.0;
}

} // namespace

portfolio_outcome run_portfolio(const strategy *const *schedule, int n,
                                const portfolio_settings &ps, strategy_runner run, void *data,
                                std::FILE *out, std::FILE *err)
{
    portfolio_outcome r;
    if (n > MAX_CHILDREN)
        n = MAX_CHILDREN;
    int cores = ps.cores < 1 ? 1 : ps.cores;
    const int scheduled = ps.scheduled < 0 || ps.scheduled > n ? n : ps.scheduled;
    for (int i = 0; i < n; i++) {
        runs[i] = run_record{WAITING, 0, -1, -1, 0, 0};
        child_pids[i] = 0;
    }
    install_handlers();
    const double start = now_seconds();
    const double end = start + ps.seconds;
    int next = 0;
    int running = 0;
    int winner = -1;
    bool limited = false; // some strategy was stopped by its share or the run's end
    while (winner < 0 && !stop_signal) {
        double t = now_seconds();
        while (running < cores && next < n && end - t > 0.01) {
            double share;
            if (next < scheduled) {
                double sum = 0;
                for (int i = 0; i < scheduled; i++)
                    if (i >= next || runs[i].state == RUNNING)
                        sum += schedule_weight(i);
                share = time_share(end - t, schedule_weight(next), sum, scheduled - next + running,
                                   cores);
            } else {
                // A fallback: what is left, shared with those running and the next few.
                double sum = 0;
                for (int i = 0; i < next; i++)
                    if (runs[i].state == RUNNING)
                        sum += schedule_weight(i);
                int waiting = n - next < FALLBACK_SLOTS ? n - next : FALLBACK_SLOTS;
                share = time_share(end - t, 1.0, sum + waiting, running + waiting, cores);
            }
            if (!start_child(next, schedule[next], share, t, run, data))
                break;
            next++;
            running++;
            r.started++;
        }
        if (running == 0)
            break;
        // Ended children: an answer wins, anything else frees its core.
        int status;
        pid_t pid;
        while (winner < 0 && (pid = waitpid(-1, &status, WNOHANG)) > 0) {
            for (int i = 0; i < n; i++) {
                if (runs[i].state != RUNNING || runs[i].pid != pid)
                    continue;
                reap(i, status);
                runs[i].state = ENDED;
                running--;
                if (runs[i].code == ps.proof_exit_code)
                    winner = i;
                else if (runs[i].code == ps.timeout_exit_code)
                    limited = true; // its own time limit stopped it
                break;
            }
        }
        if (winner >= 0 || stop_signal)
            break;
        t = now_seconds();
        if (t >= end) {
            r.timed_out = true;
            break;
        }
        for (int i = 0; i < n; i++)
            if (runs[i].state == RUNNING && t >= runs[i].deadline + 0.05) {
                stop_child(i);
                limited = true;
                running--;
            }
        timespec nap = {0, 2000000};
        nanosleep(&nap, nullptr);
    }
    // What to show: the winner; after a stop signal, the first strategy that was
    // running (stopped gently, so it wrote its report); when every strategy ended by
    // itself, the first one.
    int shown = winner;
    if (stop_signal) {
        r.stop_signal = stop_signal;
        shown = stop_running_gently(n, stop_signal);
    } else {
        for (int i = 0; i < n; i++)
            if (runs[i].state == RUNNING) {
                stop_child(i);
                limited = true;
            }
        if (r.timed_out)
            limited = true;
        if (winner < 0 && !limited && next == n && n > 0)
            shown = 0;
    }
    restore_handlers();
    if (winner >= 0) {
        r.winner = schedule[winner];
        std::fprintf(out, "%% Winning strategy: %s\n", r.winner->name);
    }
    r.timed_out = r.timed_out || (winner < 0 && limited);
    if (shown >= 0) {
        r.exit_code = runs[shown].code;
        r.shown = schedule[shown];
        copy_fd(runs[shown].out_fd, out);
        copy_fd(runs[shown].err_fd, err);
    }
    for (int i = 0; i < n; i++)
        close_fds(runs[i]);
    return r;
}

namespace {

// --- the command line's portfolio ---

// Where the feature scan writes its result.
int scout_fd = -1;

struct scout_report
{
    int ok;
    problem_features features;
};

// After the scan's input is read: the features of its clauses to the parent.
void report_features()
{
    scout_report rep{1, empty_features(false)};
    for (const tptp_item &item : tptp.items) {
        rep.features.fof = rep.features.fof || item.formula;
        rep.features.has_goal = rep.features.has_goal || item.goal;
    }
    add_clause_features(&rep.features, usable);
    add_clause_features(&rep.features, sos);
    write_all(scout_fd, reinterpret_cast<const char *>(&rep), sizeof rep);
    _exit(0);
}

// Reads the problem in a child of its own (our reading and clausification leave state
// behind) and returns its features; false when it cannot be read.
bool scan_features(const run_request &r, problem_features *f)
{
    int p[2];
    if (pipe(p) != 0)
        return false;
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(p[0]);
        close(p[1]);
        return false;
    }
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        restore_saved_handlers();
        close(p[0]);
        scout_fd = p[1];
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
        }
        run_request q = r;
        q.strategy_commands = "set(auto).";
        q.all_in_sos = false;
        q.proof_graph_path = nullptr;
        q.after_input = report_features;
        run_single(q);
    }
    close(p[1]);
    // A scout that neither answers nor ends within the run's limit is given up, so that
    // a stuck child cannot hold the run past its limit.
    double limit = -1;
    if (r.limits.cpu_seconds > 0)
        limit = static_cast<double>(r.limits.cpu_seconds);
    if (r.limits.wall_seconds > 0 &&
        (limit < 0 || static_cast<double>(r.limits.wall_seconds) < limit))
        limit = static_cast<double>(r.limits.wall_seconds);
    double deadline = limit < 0 ? -1 : now_seconds() + limit;
    scout_report rep{};
    std::size_t got = 0;
    while (got < sizeof rep) {
        if (deadline >= 0) {
            double left = deadline - now_seconds();
            pollfd pf = {p[0], POLLIN, 0};
            int ready = left > 0 ? poll(&pf, 1, static_cast<int>(left * 1000) + 1) : 0;
            if (ready < 0 && errno == EINTR && !stop_signal)
                continue;
            if (ready <= 0)
                break;
        }
        ssize_t k = read(p[0], reinterpret_cast<char *>(&rep) + got, sizeof rep - got);
        if (k < 0 && errno == EINTR && !stop_signal)
            continue;
        if (k <= 0)
            break;
        got += static_cast<std::size_t>(k);
    }
    close(p[0]);
    kill(-pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (got != sizeof rep || !rep.ok)
        return false;
    *f = rep.features;
    return true;
}

std::string graph_part_path(const char *path, const strategy *s)
{
    return std::string(path) + "." + s->name + ".part";
}

int fitted_weight_margin = -1;

// After the input is read: max_weight becomes the heaviest input clause's weight plus
// the strategy's margin.
void fit_weight_limit()
{
    int heaviest = 0;
    for (const list *l : {usable, sos})
        for (const clause *c = l->first; c; c = c->next_in_list) {
            int w = selection_weight_of(c, purge_weight_index);
            if (w > heaviest)
                heaviest = w;
        }
    long limit = static_cast<long>(heaviest) + fitted_weight_margin;
    set_dependent_parameter(stdout, MAX_WEIGHT,
                            limit > INT_MAX ? INT_MAX : static_cast<int>(limit));
}

// One strategy on the request's problem, in this process.
[[noreturn]] void run_tptp_strategy(const strategy *s, double seconds, void *data)
{
    run_request q = *static_cast<const run_request *>(data);
    q.strategy_commands = s->commands;
    q.all_in_sos = s->placement == PLACE_ALL;
    q.relevance = s->relevance;
    if (s->selection && !q.selection)
        q.selection = s->selection;
    if (s->ordered_para)
        q.ordered_para = true;
    q.negative_weight = s->negative_weight;
    q.literal_weight = s->literal_weight;
    if (s->precedence && !q.precedence)
        q.precedence = s->precedence;
    if (s->weight_margin >= 0) {
        fitted_weight_margin = s->weight_margin;
        q.after_input = fit_weight_limit;
    }
    if (seconds < 1e8) {
        long whole = static_cast<long>(seconds);
        if (whole < 1)
            whole = 1;
        if (q.limits.cpu_seconds < 0 || whole < q.limits.cpu_seconds)
            q.limits.cpu_seconds = whole;
    }
    static std::string part;
    if (q.proof_graph_path) {
        part = graph_part_path(q.proof_graph_path, s);
        q.proof_graph_part = part.c_str();
    }
    run_single(q);
}

void print_schedule(const problem_features &f, bool scanned, const strategy *const *schedule,
                    int scheduled, int n, int cores, double limit)
{
    if (scanned)
        std::printf("%% Problem class %s: %s, %s equality, %sHorn, %sunit, %sground, %d "
                    "clauses, at most %d literals, %s goal\n",
                    problem_class(f), f.fof ? "fof" : "cnf", f.equality ? "with" : "no",
                    f.horn ? "" : "not ", f.unit ? "" : "not ", f.ground ? "" : "not ", f.clauses,
                    f.max_literals, f.has_goal ? "a" : "no");
    std::printf("%% Schedule on %d core%s", cores, cores == 1 ? "" : "s");
    if (limit < 1e8)
        std::printf(" within %g s", limit);
    std::printf(":\n");
    for (int i = 0; i < n; i++) {
        std::printf("%% %d. %s", i + 1, schedule[i]->name);
        if (i >= scheduled) {
            std::printf(" (in time left over)");
        } else if (i < cores && limit < 1e8) {
            double sum = 0;
            for (int k = 0; k < scheduled; k++)
                sum += schedule_weight(k);
            std::printf(" (%.2f s)", time_share(limit, schedule_weight(i), sum, scheduled, cores));
        } else if (i >= cores)
            std::printf(" (when a core is free)");
        std::printf(": %s", schedule[i]->commands);
        if (schedule[i]->weight_margin >= 0)
            std::printf(" [max_weight: the heaviest input clause + %d]",
                        schedule[i]->weight_margin);
        if (schedule[i]->relevance > 0)
            std::printf(" [only the input relevant to the goal, tolerance %g]",
                        schedule[i]->relevance);
        if (schedule[i]->selection)
            std::printf(" [literal selection %s]", schedule[i]->selection);
        if (schedule[i]->ordered_para)
            std::printf(" [ordered paramodulation]");
        if (schedule[i]->negative_weight > 0)
            std::printf(" [clauses without positive literals at %d%% of their weight]",
                        schedule[i]->negative_weight);
        if (schedule[i]->literal_weight > 0)
            std::printf(" [each literal beyond the first adds %d to the pick weight]",
                        schedule[i]->literal_weight);
        if (schedule[i]->precedence)
            std::printf(" [symbol precedence %s]", schedule[i]->precedence);
        std::printf("\n");
    }
}

} // namespace

void run_portfolio_request(const run_request &given)
{
    static run_request r;
    r = given;
    static std::string text;
    text.clear();
    bool from_stdin = !r.problem_path || std::strcmp(r.problem_path, "-") == 0;
    if (from_stdin && !r.problem_text) {
        // Every process reads the problem: read standard input once, here.
        char buf[1 << 16];
        std::size_t k;
        while ((k = std::fread(buf, 1, sizeof buf, stdin)) > 0)
            text.append(buf, k);
        r.problem_text = text.c_str();
    }
    double limit = 1e9;
    if (r.limits.cpu_seconds > 0)
        limit = static_cast<double>(r.limits.cpu_seconds);
    if (r.limits.wall_seconds > 0 && static_cast<double>(r.limits.wall_seconds) < limit)
        limit = static_cast<double>(r.limits.wall_seconds);
    int cores = r.cores > 0 ? r.cores : available_cores();
    const strategy *schedule[MAX_SCHEDULE];
    int n = 0;
    problem_features f = empty_features(false);
    bool scanned = false;
    int scheduled = -1;
    if (r.strategy_name) {
        schedule[n++] = find_strategy(r.strategy_name);
    } else {
        install_handlers(); // a stop signal during the scan stops the run
        scanned = scan_features(r, &f);
        if (stop_signal) {
            int sig = stop_signal;
            restore_handlers();
            signal(sig, SIG_DFL);
            raise(sig);
        }
        if (!scanned && !r.print_schedule) {
            restore_handlers();
            run_single(r); // reports why the problem cannot be read
        }
        n = scanned ? choose_schedule(f, cores, schedule, MAX_SCHEDULE) : 0;
        if (!scanned)
            schedule[n++] = find_strategy("auto");
        scheduled = n;
        n = add_fallbacks(f, schedule, n, MAX_SCHEDULE);
    }
    if (r.print_schedule) {
        print_schedule(f, scanned, schedule, scheduled < 0 ? n : scheduled, n, cores, limit);
        exit_with(0);
    }
    if (r.strategy_name)
        run_tptp_strategy(schedule[0], limit, &r);
    portfolio_settings ps;
    ps.cores = cores;
    ps.seconds = limit;
    ps.proof_exit_code = SZS_SOLUTION_EXIT;
    ps.timeout_exit_code = SZS_TIMEOUT_EXIT;
    ps.scheduled = scheduled;
    portfolio_outcome o = run_portfolio(schedule, n, ps, run_tptp_strategy, &r, stdout, stderr);
    if (!r.strategy_name)
        restore_handlers();
    if (r.proof_graph_path) {
        for (int i = 0; i < n; i++) {
            std::string part = graph_part_path(r.proof_graph_path, schedule[i]);
            if (schedule[i] == o.winner)
                std::rename(part.c_str(), r.proof_graph_path);
            else
                std::remove(part.c_str());
        }
    }
    std::fflush(nullptr);
    if (o.stop_signal) {
        signal(o.stop_signal, SIG_DFL);
        raise(o.stop_signal);
    }
    if (o.shown)
        exit_with(o.exit_code);
    szs_status s = o.timed_out ? szs_status::TIMEOUT : szs_status::GAVE_UP;
    print_szs_status(stdout, s, problem_base_name(r.problem_path).c_str());
    exit_with(szs_exit_code(s));
}

void reset_portfolio()
{
    if (handler_depth > 0)
        restore_saved_handlers();
    handler_depth = 0;
    stop_signal = 0;
    for (run_record &r : runs)
        r = run_record{};
    for (volatile sig_atomic_t &p : child_pids)
        p = 0;
    scout_fd = -1;
    fitted_weight_margin = -1;
}

} // namespace tarlo
