// The flag and parameter tables, their dependents and warnings. Owns the two option
// tables, alert_char and input_error_count. A leaf header: every layer reads options
// directly from here.
#pragma once

#include <cstdio>

namespace tarlo {

constexpr int MAX_FLAGS = 150;
constexpr int MAX_PARMS = 50;
constexpr int MAX_INT = 2147483647;

struct flag_entry
{
    const char *name; // "" for a free slot
    int val;
};

struct parameter_entry
{
    const char *name; // "" for a free slot
    int val;
    int min;
    int max;
};

// Flag slots, in printing order.
enum flag_index {
    SOS_QUEUE,
    SOS_STACK,
    INPUT_SOS_FIRST,
    INTERACTIVE_GIVEN,
    PRINT_GIVEN,
    PRINT_LISTS_AT_END,
    BINARY_RES,
    HYPER_RES,
    NEG_HYPER_RES,
    UR_RES,
    PARA_INTO,
    PARA_FROM,
    DEMOD_INF,
    PARA_FROM_LEFT,
    PARA_FROM_RIGHT,
    PARA_INTO_LEFT,
    PARA_INTO_RIGHT,
    PARA_FROM_VARS,
    PARA_INTO_VARS,
    PARA_FROM_UNITS_ONLY,
    PARA_INTO_UNITS_ONLY,
    PARA_SKIP_SKOLEM,
    PARA_ONES_RULE,
    PARA_ALL,
    DETAILED_HISTORY,
    ORDER_HISTORY,
    VERY_VERBOSE,
    UNIT_DELETION,
    DELETE_IDENTICAL_NESTED_SKOLEM,
    SORT_LITERALS,
    FOR_SUB,
    PRINT_KEPT,
    PRINT_PROOFS,
    PRINT_NEW_DEMOD,
    BACK_SUB,
    PRINT_BACK_SUB,
    PRINT_BACK_DEMOD,
    FACTOR,
    DEMOD_HISTORY,
    ORDER_EQ,
    EQ_UNITS_BOTH_WAYS,
    DEMOD_LINEAR,
    DEMOD_OUT_IN,
    DYNAMIC_DEMOD,
    DYNAMIC_DEMOD_ALL,
    DYNAMIC_DEMOD_LEX_DEP,
    BACK_DEMOD,
    KNUTH_BENDIX,
    LRPO,
    LEX_ORDER_VARS,
    SYMBOL_ELIM,
    FOR_SUB_FPA,
    NO_FAPL,
    NO_FANL,
    CHECK_ARITY,
    DISPLAY_TERMS,
    PROLOG_STYLE_VARIABLES,
    PROCESS_INPUT,
    SIMPLIFY_FOL,
    ECHO_INCLUDED_FILES,
    PRETTY_PRINT,
    CONTROL_MEMORY,
    ORDER_HYPER,
    PROPOSITIONAL,
    REALLY_DELETE_CLAUSES,
    ATOM_WT_MAX_ARGS,
    TERM_WT_MAX_ARGS,
    FREE_ALL_MEM,
    AUTO,
    ANCESTOR_SUBSUME,
    INPUT_SEQUENT,
    OUTPUT_SEQUENT,
    GEOMETRIC_RULE,
    LINKED_UR_RES,
    LINKED_UR_TRACE,
    LINKED_SUB_UNIT_USABLE,
    LINKED_SUB_UNIT_SOS,
    INDEX_FOR_BACK_DEMOD,
    LINKED_UNIT_DEL,
    LINKED_TARGET_ALL,
    LINKED_HYPER_RES,
    PROG_SYNTHESIS,
    BIRD_PRINT,
    DP_TRANSFORM,
    BUILD_PROOF_OBJECT,
    LOG_FOR_VIZOR,
    GEOMETRIC_REWRITE_BEFORE,
    GEOMETRIC_REWRITE_AFTER,
    FORMULA_HISTORY,
    KEEP_HINT_SUBSUMERS,
    PROOF_WEIGHT,
    HYPER_SYMMETRY_KLUDGE,
    GL_DEMOD,
    DP_INT_DOMAIN,
    DISCARD_NON_ORIENTABLE_EQ,
    DISCARD_XX_RESOLVABLE,
    TPTP_EQ,
    AUTO1,
    AUTO2,
    BELL,
    BACK_UNIT_DELETION,
    SPLIT_CLAUSE,
    SPLIT_POS,
    SPLIT_NEG,
    SPLIT_MIN_MAX,
    SPLIT_ATOM,
    SPLIT_POPULAR,
    SPLIT_WHEN_GIVEN,
    SPLIT_NONHORN,
    // Beyond the classic table: subsumption and demodulation refuse candidates that
    // cannot match before calling match. Only pool, trail and context counts and the
    // times change. Left out of the options listing while clear.
    MATCH_FILTERS,
    FLAG_SLOTS_USED
};

// Parameter slots, in printing order.
enum parameter_index {
    REPORT,
    MAX_SECONDS,
    MAX_GEN,
    MAX_KEPT,
    MAX_GIVEN,
    MAX_MEM,
    MAX_LITERALS,
    MAX_WEIGHT,
    MAX_DISTINCT_VARS,
    FPA_LITERALS,
    FPA_TERMS,
    PICK_GIVEN_RATIO,
    INTERRUPT_GIVEN,
    DEMOD_LIMIT,
    MAX_PROOFS,
    MIN_BIT_WIDTH,
    NEG_WEIGHT,
    STATS_LEVEL,
    CHANGE_LIMIT_AFTER,
    NEW_MAX_WEIGHT,
    GEO_GIVEN_RATIO,
    PRETTY_PRINT_INDENT,
    MAX_UR_DEPTH,
    MAX_UR_DEDUCTION_SIZE,
    HEAT,
    DYNAMIC_HEAT_WEIGHT,
    MAX_ANSWERS,
    DEBUG_FIRST,
    DEBUG_LAST,
    FSUB_HINT_ADD_WT,
    BSUB_HINT_ADD_WT,
    EQUIV_HINT_ADD_WT,
    VERBOSE_DEMOD_SKIP,
    FSUB_HINT_WT,
    BSUB_HINT_WT,
    EQUIV_HINT_WT,
    DYNAMIC_DEMOD_DEPTH,
    DYNAMIC_DEMOD_RHS,
    AGE_FACTOR,
    DISTINCT_VARS_FACTOR,
    NEW_SYMBOL_LEX_POSITION,
    WARN_MEM,
    WARN_MEM_MAX_WEIGHT,
    SPLIT_SECONDS,
    SPLIT_GIVEN,
    SPLIT_DEPTH,
    PARM_SLOTS_USED
};

// Globals
extern flag_entry Flags[MAX_FLAGS];
extern parameter_entry Parms[MAX_PARMS];
extern char alert_char;
extern long input_error_count;
// Back to start-up: every flag and parameter at its default, no input errors counted.
void reset_options();

// Current value of a flag or parameter.
inline int flag(flag_index i)
{
    return Flags[i].val;
}
inline int parm(parameter_index i)
{
    return Parms[i].val;
}

// Fills both tables with names, defaults and ranges; frees every other slot.
void option_defaults();
// Whether split_clause, split_atom or split_when_given is set.
inline bool splitting_requested()
{
    return flag(SPLIT_CLAUSE) || flag(SPLIT_ATOM) || flag(SPLIT_WHEN_GIVEN);
}

// Slot of the flag or parameter with this name, -1 for none.
int find_flag(const char *name);
int find_parameter(const char *name);
// Sets flag i to value; alert_char follows the bell flag.
void store_flag(int i, int value);
// Applies the dependents of flag i when it is now set.
void apply_flag_dependents(std::FILE *fp, int i);
// Changes flag i as a dependent (announced), then applies its own dependents.
void set_dependent_flag(std::FILE *fp, int i, int value);
// Changes parameter i as a dependent (announced).
void set_dependent_parameter(std::FILE *fp, int i, int value);
// All options as commands.
void write_options(std::FILE *fp);
// The consistency warnings, to standard error.
void warn_option_conflicts();

} // namespace tarlo
