// Runs one fuzz input in a child process, so that every input meets the prover's
// global state fresh and a run may end the process as it always does.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tarlo_fuzz {

struct run_limits {
    int wall_seconds;      // the child is killed, and the input reported, past this
    bool accept_zero;      // the harness's own normal end (exit 0) is allowed
};

// Forks; the child gets limits, data, a newline and limits again on standard input, standard output on
// /dev/null and standard error captured, then calls body, which must end through
// exit_with. The child's coverage counters are copied back to this process. Any end
// other than an exit code of the table (101..111, or 0 when accepted) prints the
// child's standard error and aborts, so the fuzzer records the input.
// Whether the input names one of the limits the targets set before it (it could lift
// them, and a run that overran its limit could not be told from a long one).
bool names_a_limit(const std::uint8_t *data, std::size_t size);

void run_in_child(const std::uint8_t *data, std::size_t size, const char *limits_text,
                  const run_limits &limits, void (*body)());

} // namespace tarlo_fuzz
