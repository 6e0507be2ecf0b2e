// Fuzz target: a whole run of the program on the input in our language, as a user
// starts it with limits on the command line (they win over the input's own): CPU time
// 2 s and memory 12 MB. max_given 30 and max_mem 12000 are written before and after
// the input as well, so that most runs are short and clausification while reading is
// bounded too. A child that uses 20 s of CPU time overran its limit.
#include <cstdint>

#include "fork_run.h"
#include "front/cli.h"

namespace {

constexpr const char *LIMITS = "assign(max_given, 30).\nassign(max_mem, 12000).\n";

void body()
{
    static char a0[] = "tarlo", a1[] = "--cpu-limit=2", a2[] = "--memory-limit=12";
    static char *argv[] = {a0, a1, a2, nullptr};
    tarlo::cli_main(3, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tarlo_fuzz::run_in_child(data, size, LIMITS, {20, 300, tarlo_fuzz::CLASSIC_CODES, true}, body);
    return 0;
}
