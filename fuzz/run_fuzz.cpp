// Fuzz target: a whole run of the prover on the input, under small limits set before
// it. Inputs that name one of the limits are skipped, since they could lift it; so a
// child that does not end within the wall-clock bound is a run that overran its limit.
#include <cstdint>
#include <initializer_list>

#include "fork_run.h"
#include "search/loop.h"

namespace {

constexpr const char *LIMITS = "assign(max_given, 30).\n"
                               "assign(max_seconds, 2).\n"
                               "assign(max_mem, 12000).\n";

void body()
{
    static char name[] = "tarlo";
    static char *argv[] = {name, nullptr};
    tarlo::run_on_big_stack(1, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (tarlo_fuzz::names_a_limit(data, size))
        return -1; // not added to the corpus
    // The wall-clock bound leaves room for the sanitizers' slowdown and a loaded machine.
    tarlo_fuzz::run_in_child(data, size, LIMITS, {30, false}, body);
    return 0;
}
