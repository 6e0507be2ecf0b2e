// The abnormal end and the one way out of the process.
#include "search/stop.h"

#include <cstdio>
#include <cstdlib>

#include "options/options.h"
#include "search/stats.h"

namespace tarlo {

void (*exit_hook)(int code) = nullptr;

void exit_with(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (exit_hook)
        exit_hook(code);
    std::exit(code);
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

} // namespace tarlo
