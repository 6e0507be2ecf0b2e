// Runs a program on a pseudo-terminal of its own, or with no terminal at all, for the
// tests of the terminal dialogues.
//
//   pty_run none PROG ARGV0
//   pty_run TTY_INPUT TTY_OUTPUT PROG ARGV0
//
// The program keeps the standard streams it was given; only its controlling terminal
// (what it opens as /dev/tty) is the pseudo-terminal, which reads TTY_INPUT as typed
// lines (a byte 4 at the start of a line is the end-of-file key) without echo, and
// whose output is written to TTY_OUTPUT. The exit status is the program's.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int TIME_LIMIT_SECONDS = 30;

[[noreturn]] void fail(const char *what)
{
    std::perror(what);
    std::exit(125);
}

std::string read_file(const char *path)
{
    std::string s;
    std::FILE *fp = std::fopen(path, "rb");
    if (!fp)
        fail(path);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    std::fclose(fp);
    return s;
}

[[noreturn]] void exec_program(const char *prog, const char *argv0)
{
    char *argv[] = {const_cast<char *>(argv0), nullptr};
    execv(prog, argv);
    fail(prog);
}

int exit_code(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "none") {
        pid_t pid = fork();
        if (pid < 0)
            fail("fork");
        if (pid == 0) {
            // A new session has no controlling terminal.
            if (setsid() < 0)
                fail("setsid");
            exec_program(argv[2], argv[3]);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return exit_code(status);
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: pty_run none|TTY_INPUT TTY_OUTPUT PROG ARGV0\n");
        return 125;
    }
    std::string input = read_file(argv[1]);
    std::FILE *tty_out = std::fopen(argv[2], "wb");
    if (!tty_out)
        fail(argv[2]);

    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) < 0)
        fail("openpty");
    termios t;
    if (tcgetattr(slave, &t) < 0)
        fail("tcgetattr");
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
    t.c_lflag |= ICANON;
    t.c_oflag &= ~OPOST;
    t.c_cc[VEOF] = 4;
    if (tcsetattr(slave, TCSANOW, &t) < 0)
        fail("tcsetattr");

    pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        close(master);
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0)
            fail("controlling terminal");
        // The program inherits the slave, so the terminal outlives its own streams.
        fcntl(slave, F_SETFD, 0);
        exec_program(argv[3], argv[4]);
    }
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    std::size_t written = 0;
    int status = 0;
    bool exited = false;
    std::time_t deadline = std::time(nullptr) + TIME_LIMIT_SECONDS;
    for (;;) {
        pollfd p{master, static_cast<short>(POLLIN | (written < input.size() ? POLLOUT : 0)), 0};
        int r = poll(&p, 1, exited ? 0 : 100);
        if (r < 0 && errno != EINTR)
            fail("poll");
        bool got = false;
        if (r > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                std::fwrite(buf, 1, static_cast<std::size_t>(n), tty_out);
                got = true;
            }
        }
        if (r > 0 && (p.revents & POLLOUT) && written < input.size()) {
            ssize_t n = write(master, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
        }
        if (exited && !got)
            break;
        if (!exited && waitpid(pid, &status, WNOHANG) == pid)
            exited = true;
        if (!exited && std::time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::fprintf(stderr, "pty_run: time limit reached\n");
            return 124;
        }
    }
    std::fclose(tty_out);
    close(master);
    return exit_code(status);
}
