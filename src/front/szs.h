// SZS answers: the status a run ends with, its line, its exit code, and the test
// that lets a saturated search claim a model. Owns the facts about the search start
// that the test needs.
#pragma once

#include <cstdio>

namespace tarlo {

enum class szs_status {
    THEOREM,
    UNSATISFIABLE,
    SATISFIABLE,
    COUNTER_SATISFIABLE,
    TIMEOUT,
    MEMORY_OUT,
    GAVE_UP,
    SYNTAX_ERROR,
    INPUT_ERROR,
    INAPPROPRIATE,
    ERROR
};

// Exit codes of a run with SZS answers (and of a command-line error in any mode).
constexpr int SZS_SOLUTION_EXIT = 0;
constexpr int SZS_GAVE_UP_EXIT = 1;
constexpr int USAGE_EXIT = 2;
constexpr int SZS_TIMEOUT_EXIT = 3;
constexpr int SZS_MEMORY_OUT_EXIT = 4;
constexpr int SZS_INPUT_ERROR_EXIT = 5;
constexpr int SZS_INAPPROPRIATE_EXIT = 6;
constexpr int SZS_ERROR_EXIT = 7;

// The word of a status, as it follows "SZS status".
const char *szs_name(szs_status s);
// Whether s answers the problem (a proof or a model).
bool szs_is_solution(szs_status s);
// The exit code for s.
int szs_exit_code(szs_status s);
// "% SZS status NAME for PROBLEM" and a new line.
void print_szs_status(std::FILE *fp, szs_status s, const char *problem);

// Records, just before the given-clause loop, what the model claim depends on: the
// clauses in usable and sos (equality, Horn, propositional, a positive usable clause).
void note_search_start();
// Whether an empty sos means the clauses have a model: no equality, the usable
// clauses at the start all have a negative literal (so they have a model and the set
// of support loses nothing), the rules are complete (binary resolution with
// factoring; hyperresolution, ordered by predicate or not, with factoring or on Horn
// clauses), and no clause was deleted by a limit.
bool saturation_is_complete();
// Set when some input was left out (relevance filtering): then no saturation shows a model.
extern bool input_left_out;
// The status of a run that stopped with the classic exit code; conjecture: the
// problem had a conjecture (Theorem / CounterSatisfiable rather than Unsatisfiable /
// Satisfiable).
szs_status szs_status_of_exit(int code, bool conjecture);

// Back to start-up: the facts of the search start not yet noted.
void reset_szs();

} // namespace tarlo
