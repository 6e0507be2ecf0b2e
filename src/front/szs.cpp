// SZS answers.
#include "front/szs.h"

#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "search/auto_mode.h"

namespace tarlo {

namespace {

// Turns the way a run ended into its SZS answer: the status, its word, its output line and its
// exit code. note_search_start must run before the loop changes usable and sos, because it saves
// the facts that saturation_is_complete reads later. szs_status_of_exit combines those facts with
// the statistics counters and the classic exit code, so it must run before either is reset.
// reset_szs clears the saved facts between runs.
struct search_start_facts
{
    bool noted = false;
    clause_properties props{};
    bool positive_usable = false; // some usable clause without a negative literal
};

search_start_facts start_facts;

} // namespace

bool input_left_out = false;

namespace {

bool has_positive_clause(const list *l)
{
    // An empty list gives false, so an empty usable list does not block the model claim.
    for (const clause *c = first_clause(l); c; c = c->next_in_list)
        if (is_positive(c))
            return true;
    return false;
}

} // namespace

const char *szs_name(szs_status s)
{
    switch (s) {
    case szs_status::THEOREM:
        return "Theorem";
    case szs_status::UNSATISFIABLE:
        return "Unsatisfiable";
    case szs_status::SATISFIABLE:
        return "Satisfiable";
    case szs_status::COUNTER_SATISFIABLE:
        return "CounterSatisfiable";
    case szs_status::TIMEOUT:
        return "Timeout";
    case szs_status::MEMORY_OUT:
        return "MemoryOut";
    case szs_status::GAVE_UP:
        return "GaveUp";
    case szs_status::SYNTAX_ERROR:
        return "SyntaxError";
    case szs_status::INPUT_ERROR:
        return "InputError";
    case szs_status::INAPPROPRIATE:
        return "Inappropriate";
    case szs_status::ERROR:
        return "Error";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new status has no case.
    return "Error";
}

bool szs_is_solution(szs_status s)
{
    return s == szs_status::THEOREM || s == szs_status::UNSATISFIABLE ||
           s == szs_status::SATISFIABLE || s == szs_status::COUNTER_SATISFIABLE;
}

int szs_exit_code(szs_status s)
{
    switch (s) {
    case szs_status::THEOREM:
    case szs_status::UNSATISFIABLE:
    case szs_status::SATISFIABLE:
    case szs_status::COUNTER_SATISFIABLE:
        return SZS_SOLUTION_EXIT;
    case szs_status::TIMEOUT:
        return SZS_TIMEOUT_EXIT;
    case szs_status::MEMORY_OUT:
        return SZS_MEMORY_OUT_EXIT;
    case szs_status::GAVE_UP:
        return SZS_GAVE_UP_EXIT;
    case szs_status::SYNTAX_ERROR:
    case szs_status::INPUT_ERROR:
        return SZS_INPUT_ERROR_EXIT;
    case szs_status::INAPPROPRIATE:
        return SZS_INAPPROPRIATE_EXIT;
    case szs_status::ERROR:
        return SZS_ERROR_EXIT;
    }
    return SZS_ERROR_EXIT;
}

void print_szs_status(std::FILE *fp, szs_status s, const char *problem)
{
    std::fprintf(fp, "%% SZS status %s for %s\n", szs_name(s), problem);
}

void note_search_start()
{
    start_facts.noted = true;
    start_facts.props = input_properties(usable, sos);
    start_facts.positive_usable = has_positive_clause(usable);
}

bool saturation_is_complete()
{
    const search_start_facts &f = start_facts;
    // Without a recorded start nothing is known about usable, so the answer is false and an empty
    // sos becomes GaveUp.
    if (!f.noted || f.props.equality || f.positive_usable || input_left_out)
        return false;
    // A clause dropped by a limit might have led to a contradiction, so a single one spoils the
    // claim.
    if (stats[LIMIT_DELETED_COUNT] != 0 || stats[TOO_MANY_VARS_COUNT] != 0)
        return false;
    // Factoring is not asked for on Horn clauses under hyperresolution, since a positive Horn
    // clause is a single literal with nothing to merge.
    bool binary = flag(BINARY_RES) && flag(FACTOR);
    // order_hyper resolves a satellite only on a literal whose predicate is maximal
    // in a fixed precedence (an ordering stable under substitution), which keeps
    // hyperresolution complete.
    bool hyper = flag(HYPER_RES) && (flag(FACTOR) || f.props.horn);
    return binary || hyper;
}

szs_status szs_status_of_exit(int code, bool conjecture)
{
    // A contradiction found is a proof, whatever stopped the search afterwards.
    if (stats[EMPTY_CLAUSE_COUNT] > 0 && code != INPUT_ERROR_EXIT)
        return conjecture ? szs_status::THEOREM : szs_status::UNSATISFIABLE;
    // No contradiction was found, or the code is an input error. SOS_EMPTY_EXIT without a
    // conjecture gives Satisfiable when the saturation is complete, else GaveUp.
    switch (code) {
    case SOS_EMPTY_EXIT:
        if (!saturation_is_complete())
            return szs_status::GAVE_UP;
        return conjecture ? szs_status::COUNTER_SATISFIABLE : szs_status::SATISFIABLE;
    case MAX_SECONDS_EXIT:
        return szs_status::TIMEOUT;
    case MAX_MEM_EXIT:
    case MALLOC_NULL_EXIT:
        return szs_status::MEMORY_OUT;
    case INPUT_ERROR_EXIT:
        return szs_status::INPUT_ERROR;
    case ABNORMAL_END_EXIT:
        return szs_status::ERROR;
    default:
        // max_given, max_gen, max_kept, an interaction's kill, a signal.
        return szs_status::GAVE_UP;
    }
}

void reset_szs()
{
    start_facts = search_start_facts{};
    input_left_out = false;
}

} // namespace tarlo
