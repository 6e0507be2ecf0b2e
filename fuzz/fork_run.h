// Runs one fuzz input in a child process, so that every input meets the prover's
// global state fresh and a run may end the process as it always does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace tarlo_fuzz {

struct run_limits
{
    int cpu_seconds;  // the child is killed, and the input reported, past this much
    int wall_seconds; // CPU time or this much wall-clock time
    // The exit codes a run may end with; 0 stands for the harness's own normal end
    // when classic is set, and must then come through exit.
    std::initializer_list<int> codes;
    bool classic;
};

// The documented exit codes: the classic program's table (and 0 after the transform
// for the model searcher), and the command line's SZS codes (2, a bad command line,
// is the harness's own fault).
constexpr std::initializer_list<int> CLASSIC_CODES = {0,   101, 102, 103, 104, 105, 106,
                                                      107, 108, 109, 110, 111, 112};
constexpr std::initializer_list<int> SZS_CODES = {0, 1, 3, 4, 5, 6, 7};

// Whether the input names one of the limits the targets set before it (it could lift
// them, and a run that overran its limit could not be told from a long one).
bool names_a_limit(const std::uint8_t *data, std::size_t size);

// Forks; the child gets limits_text (may be empty), data, a newline and limits_text
// again on standard input, standard output on /dev/null and standard error captured,
// then calls body, which must end by exit. The child's coverage counters are copied
// back to this process. Any end other than one of the exit codes of limits prints the
// child's standard error and aborts, so the fuzzer records the input.
void run_in_child(const std::uint8_t *data, std::size_t size, const char *limits_text,
                  const run_limits &limits, void (*body)());

} // namespace tarlo_fuzz
