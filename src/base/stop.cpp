// The abnormal end and the one way out of the process.
#include "base/stop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/options.h"
#include "base/stats.h"

namespace tarlo {

int (*exit_hook)(int code) = nullptr;
void (*end_of_search_writer)() = nullptr;

namespace {

// Where every end of the process comes out: the diagnostics are flushed last.
[[noreturn]] void leave_process(int code)
{
    std::fflush(stderr);
    std::exit(code);
}

[[noreturn]] void write_error_exit(int error)
{
    // The error of a write that failed earlier is no longer known.
    if (error)
        std::fprintf(stderr, "\nERROR, write error on standard output: %s.\n",
                     std::strerror(error));
    else
        std::fprintf(stderr, "\nERROR, write error on standard output.\n");
    leave_process(WRITE_ERROR_EXIT);
}

} // namespace

void check_output_stream()
{
    if (ferror_unlocked(stdout))
        write_error_exit(0);
}

void exit_with(int code)
{
    if (int (*hook)(int) = exit_hook) {
        exit_hook = nullptr; // a stop inside the hook ends plainly
        code = hook(code);
    }
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        write_error_exit(errno);
    leave_process(code);
}

void abnormal_end(const char *message)
{
    print_statistics(stdout, 3);
    std::fprintf(stderr, "\n%c********** ABNORMAL END **********\n\n", alert_char);
    std::fprintf(stderr, "********** %s\n", message);
    std::printf("\n********** ABNORMAL END **********\n\n");
    std::printf("********** %s\n", message);
    exit_with(ABNORMAL_END_EXIT);
}

void out_of_memory()
{
    // Give the reports below some room to work in.
    std::set_new_handler(nullptr);
    print_statistics(stdout, 3);
    std::printf("\nABEND, malloc returns NULL (out of memory).\n");
    std::fprintf(stderr, "%cABEND, malloc returns NULL (out of memory).\n", alert_char);
    exit_with(MALLOC_NULL_EXIT);
}

void end_of_search_report()
{
    if (end_of_search_writer)
        end_of_search_writer();
}

void reset_stop()
{
    exit_hook = nullptr;
}

} // namespace tarlo
