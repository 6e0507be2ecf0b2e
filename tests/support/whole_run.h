// Runs the whole program on an input text, for death tests: the text becomes standard
// input, standard output goes to out_path (the null device by default), and the run
// ends the process with its exit code.
#pragma once

#include <cstdio>
#include <string>

#include "search/loop.h"

namespace tarlo {

[[noreturn]] inline void run_whole(const std::string &input, const char *out_path = "/dev/null")
{
    std::FILE *in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    stdin = in;
    if (!std::freopen(out_path, "w", stdout))
        std::_Exit(1);
    static char name[] = "tarlo";
    static char *argv[] = {name, nullptr};
    tarlo_main(1, argv);
}

} // namespace tarlo
