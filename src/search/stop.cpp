// The abnormal end and the one way out of the process.
#include "search/stop.h"

#include <cstdio>
#include <cstdlib>

#include "options/options.h"
#include "search/stats.h"

namespace tarlo {

int (*exit_hook)(int code) = nullptr;

void exit_with(int code)
{
    if (int (*hook)(int) = exit_hook) {
        exit_hook = nullptr; // a stop inside the hook ends plainly
        code = hook(code);
    }
    std::fflush(stdout);
    std::fflush(stderr);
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
