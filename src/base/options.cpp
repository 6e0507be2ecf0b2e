// Option tables: names, defaults and ranges, one line per slot; dependent options,
// the options listing and the consistency warnings.
#include "base/options.h"

#include <cstring>

namespace tarlo {

// Keeps the program's flags and parameters in two slot-indexed arrays, filled from constant
// default tables and read directly by slot elsewhere. option_defaults must run before names can be
// found or listed, since until then the arrays are zero-filled and their names are null. Setting a
// flag can pull others with it: apply_flag_dependents and set_dependent_flag call each other until
// nothing changes, announcing each change on the given stream. Storing a value and applying its
// dependents are separate steps, so whoever stores a flag from outside must ask for the dependents
// too. The listing and the conflict warnings only read the tables.
flag_entry Flags[MAX_FLAGS];
parameter_entry Parms[MAX_PARMS];
// Printed with %c by the end-of-run messages on standard error. It starts as the bell character,
// so a stop before option_defaults still sounds; afterwards it follows the bell flag.
char alert_char = 7;
// Zeroed by reset_options but not by option_defaults, so reloading the defaults alone keeps the
// count.
long input_error_count = 0;

namespace {

// A default row names its slot explicitly, so the order of the rows has no effect on where a value
// lands.
struct flag_default
{
    flag_index slot;
    const char *name;
    int val;
};

// As flag_default, with the inclusive range that is copied into Parms. Nothing in this file tests
// a value against min and max.
struct parameter_default
{
    parameter_index slot;
    const char *name;
    int val;
    int min;
    int max;
};

// A slot without a row keeps the empty name, which hides it from find_flag and write_options. The
// flags that are on by default have no case in apply_flag_dependents; one that had would not get
// its dependents applied at start-up, as defaults are copied straight in.
constexpr flag_default flag_table[] = {
    {SOS_QUEUE, "sos_queue", 0},
    {SOS_STACK, "sos_stack", 0},
    {INPUT_SOS_FIRST, "input_sos_first", 0},
    {INTERACTIVE_GIVEN, "interactive_given", 0},
    {PRINT_GIVEN, "print_given", 1},
    {PRINT_LISTS_AT_END, "print_lists_at_end", 0},
    {BINARY_RES, "binary_res", 0},
    {HYPER_RES, "hyper_res", 0},
    {NEG_HYPER_RES, "neg_hyper_res", 0},
    {UR_RES, "ur_res", 0},
    {PARA_INTO, "para_into", 0},
    {PARA_FROM, "para_from", 0},
    {DEMOD_INF, "demod_inf", 0},
    {PARA_FROM_LEFT, "para_from_left", 1},
    {PARA_FROM_RIGHT, "para_from_right", 1},
    {PARA_INTO_LEFT, "para_into_left", 1},
    {PARA_INTO_RIGHT, "para_into_right", 1},
    {PARA_FROM_VARS, "para_from_vars", 0},
    {PARA_INTO_VARS, "para_into_vars", 0},
    {PARA_FROM_UNITS_ONLY, "para_from_units_only", 0},
    {PARA_INTO_UNITS_ONLY, "para_into_units_only", 0},
    {PARA_SKIP_SKOLEM, "para_skip_skolem", 0},
    {PARA_ONES_RULE, "para_ones_rule", 0},
    {PARA_ALL, "para_all", 0},
    {DETAILED_HISTORY, "detailed_history", 1},
    {ORDER_HISTORY, "order_history", 0},
    {VERY_VERBOSE, "very_verbose", 0},
    {UNIT_DELETION, "unit_deletion", 0},
    {DELETE_IDENTICAL_NESTED_SKOLEM, "delete_identical_nested_skolem", 0},
    {SORT_LITERALS, "sort_literals", 0},
    {FOR_SUB, "for_sub", 1},
    {PRINT_KEPT, "print_kept", 1},
    {PRINT_PROOFS, "print_proofs", 1},
    {PRINT_NEW_DEMOD, "print_new_demod", 1},
    {BACK_SUB, "back_sub", 1},
    {PRINT_BACK_SUB, "print_back_sub", 1},
    {PRINT_BACK_DEMOD, "print_back_demod", 1},
    {FACTOR, "factor", 0},
    {DEMOD_HISTORY, "demod_history", 1},
    {ORDER_EQ, "order_eq", 0},
    {EQ_UNITS_BOTH_WAYS, "eq_units_both_ways", 0},
    {DEMOD_LINEAR, "demod_linear", 0},
    {DEMOD_OUT_IN, "demod_out_in", 0},
    {DYNAMIC_DEMOD, "dynamic_demod", 0},
    {DYNAMIC_DEMOD_ALL, "dynamic_demod_all", 0},
    {DYNAMIC_DEMOD_LEX_DEP, "dynamic_demod_lex_dep", 0},
    {BACK_DEMOD, "back_demod", 0},
    {KNUTH_BENDIX, "knuth_bendix", 0},
    {LRPO, "lrpo", 0},
    {LEX_ORDER_VARS, "lex_order_vars", 0},
    {SYMBOL_ELIM, "symbol_elim", 0},
    {FOR_SUB_FPA, "for_sub_fpa", 0},
    {NO_FAPL, "no_fapl", 0},
    {NO_FANL, "no_fanl", 0},
    {CHECK_ARITY, "check_arity", 1},
    {DISPLAY_TERMS, "display_terms", 0},
    {PROLOG_STYLE_VARIABLES, "prolog_style_variables", 0},
    {PROCESS_INPUT, "process_input", 0},
    {SIMPLIFY_FOL, "simplify_fol", 1},
    {ECHO_INCLUDED_FILES, "echo_included_files", 1},
    {PRETTY_PRINT, "pretty_print", 0},
    {CONTROL_MEMORY, "control_memory", 0},
    {ORDER_HYPER, "order_hyper", 1},
    {PROPOSITIONAL, "propositional", 0},
    {REALLY_DELETE_CLAUSES, "really_delete_clauses", 0},
    {ATOM_WT_MAX_ARGS, "atom_wt_max_args", 0},
    {TERM_WT_MAX_ARGS, "term_wt_max_args", 0},
    {FREE_ALL_MEM, "free_all_mem", 0},
    {AUTO, "auto", 0},
    {ANCESTOR_SUBSUME, "ancestor_subsume", 0},
    {INPUT_SEQUENT, "input_sequent", 0},
    {OUTPUT_SEQUENT, "output_sequent", 0},
    {GEOMETRIC_RULE, "geometric_rule", 0},
    {LINKED_UR_RES, "linked_ur_res", 0},
    {LINKED_UR_TRACE, "linked_ur_trace", 0},
    {LINKED_SUB_UNIT_USABLE, "linked_sub_unit_usable", 0},
    {LINKED_SUB_UNIT_SOS, "linked_sub_unit_sos", 0},
    {INDEX_FOR_BACK_DEMOD, "index_for_back_demod", 1},
    {LINKED_UNIT_DEL, "linked_unit_del", 0},
    {LINKED_TARGET_ALL, "linked_target_all", 0},
    {LINKED_HYPER_RES, "linked_hyper_res", 0},
    {PROG_SYNTHESIS, "prog_synthesis", 0},
    {BIRD_PRINT, "bird_print", 0},
    {DP_TRANSFORM, "dp_transform", 0},
    {BUILD_PROOF_OBJECT, "build_proof_object", 0},
    {LOG_FOR_VIZOR, "log_for_vizor", 0},
    {GEOMETRIC_REWRITE_BEFORE, "geometric_rewrite_before", 0},
    {GEOMETRIC_REWRITE_AFTER, "geometric_rewrite_after", 0},
    {FORMULA_HISTORY, "formula_history", 0},
    {KEEP_HINT_SUBSUMERS, "keep_hint_subsumers", 0},
    {PROOF_WEIGHT, "proof_weight", 0},
    {HYPER_SYMMETRY_KLUDGE, "hyper_symmetry_kludge", 0},
    {GL_DEMOD, "gl_demod", 0},
    {DP_INT_DOMAIN, "dp_int_domain", 1},
    {DISCARD_NON_ORIENTABLE_EQ, "discard_non_orientable_eq", 0},
    {DISCARD_XX_RESOLVABLE, "discard_xx_resolvable", 0},
    {TPTP_EQ, "tptp_eq", 0},
    {AUTO1, "auto1", 0},
    {AUTO2, "auto2", 0},
    {BELL, "bell", 1},
    {BACK_UNIT_DELETION, "back_unit_deletion", 0},
    {SPLIT_CLAUSE, "split_clause", 0},
    {SPLIT_POS, "split_pos", 0},
    {SPLIT_NEG, "split_neg", 0},
    {SPLIT_MIN_MAX, "split_min_max", 0},
    {SPLIT_ATOM, "split_atom", 0},
    {SPLIT_POPULAR, "split_popular", 0},
    {SPLIT_WHEN_GIVEN, "split_when_given", 0},
    {SPLIT_NONHORN, "split_nonhorn", 0},
    {MATCH_FILTERS, "match_filters", 0},
};

// Where -1 is the lower bound, 0 is still a legal value and not the same as -1;
// warn_option_conflicts points this out for three of the limits. Signed ranges start at -MAX_INT,
// not at the lowest int, so negating a value in range cannot overflow.
constexpr parameter_default parameter_table[] = {
    {REPORT, "report", -1, -1, MAX_INT},
    {MAX_SECONDS, "max_seconds", -1, -1, MAX_INT},
    {MAX_GEN, "max_gen", -1, -1, MAX_INT},
    {MAX_KEPT, "max_kept", -1, -1, MAX_INT},
    {MAX_GIVEN, "max_given", -1, -1, MAX_INT},
    {MAX_MEM, "max_mem", -1, -1, MAX_INT},
    {MAX_LITERALS, "max_literals", -1, -1, MAX_INT},
    {MAX_WEIGHT, "max_weight", MAX_INT, -MAX_INT, MAX_INT},
    {MAX_DISTINCT_VARS, "max_distinct_vars", -1, -1, MAX_INT},
    {FPA_LITERALS, "fpa_literals", 8, 0, 100},
    {FPA_TERMS, "fpa_terms", 8, 0, 100},
    {PICK_GIVEN_RATIO, "pick_given_ratio", -1, -1, MAX_INT},
    {INTERRUPT_GIVEN, "interrupt_given", -1, -1, MAX_INT},
    {DEMOD_LIMIT, "demod_limit", 1000, -1, MAX_INT},
    {MAX_PROOFS, "max_proofs", 1, -1, MAX_INT},
    {MIN_BIT_WIDTH, "min_bit_width", 32, 1, 32},
    {NEG_WEIGHT, "neg_weight", 0, -MAX_INT, MAX_INT},
    {STATS_LEVEL, "stats_level", 2, 0, 4},
    {CHANGE_LIMIT_AFTER, "change_limit_after", 0, 0, MAX_INT},
    {NEW_MAX_WEIGHT, "new_max_weight", MAX_INT, -MAX_INT, MAX_INT},
    {GEO_GIVEN_RATIO, "geo_given_ratio", 1, -1, MAX_INT},
    {PRETTY_PRINT_INDENT, "pretty_print_indent", 4, 0, 16},
    {MAX_UR_DEPTH, "max_ur_depth", 5, 0, 100},
    {MAX_UR_DEDUCTION_SIZE, "max_ur_deduction_size", 20, 0, 100},
    {HEAT, "heat", 1, 0, 100},
    {DYNAMIC_HEAT_WEIGHT, "dynamic_heat_weight", -MAX_INT, -MAX_INT, MAX_INT},
    {MAX_ANSWERS, "max_answers", -1, -1, MAX_INT},
    {DEBUG_FIRST, "debug_first", 0, 0, MAX_INT},
    {DEBUG_LAST, "debug_last", -1, -1, MAX_INT},
    {FSUB_HINT_ADD_WT, "fsub_hint_add_wt", 0, -MAX_INT, MAX_INT},
    {BSUB_HINT_ADD_WT, "bsub_hint_add_wt", 0, -MAX_INT, MAX_INT},
    {EQUIV_HINT_ADD_WT, "equiv_hint_add_wt", 0, -MAX_INT, MAX_INT},
    {VERBOSE_DEMOD_SKIP, "verbose_demod_skip", 0, 0, MAX_INT},
    {FSUB_HINT_WT, "fsub_hint_wt", MAX_INT, -MAX_INT, MAX_INT},
    {BSUB_HINT_WT, "bsub_hint_wt", MAX_INT, -MAX_INT, MAX_INT},
    {EQUIV_HINT_WT, "equiv_hint_wt", MAX_INT, -MAX_INT, MAX_INT},
    {DYNAMIC_DEMOD_DEPTH, "dynamic_demod_depth", -1, -1, MAX_INT},
    {DYNAMIC_DEMOD_RHS, "dynamic_demod_rhs", 1, -MAX_INT, MAX_INT},
    {AGE_FACTOR, "age_factor", 0, -MAX_INT, MAX_INT},
    {DISTINCT_VARS_FACTOR, "distinct_vars_factor", 0, -MAX_INT, MAX_INT},
    {NEW_SYMBOL_LEX_POSITION, "new_symbol_lex_position", 1073741823, 1, 1073741823},
    {WARN_MEM, "warn_mem", -1, -1, MAX_INT},
    {WARN_MEM_MAX_WEIGHT, "warn_mem_max_weight", MAX_INT, -MAX_INT, MAX_INT},
    {SPLIT_SECONDS, "split_seconds", -1, -1, MAX_INT},
    {SPLIT_GIVEN, "split_given", 5, -1, MAX_INT},
    {SPLIT_DEPTH, "split_depth", 255, 1, 255},
};

constexpr char BEL = 7;

// The text goes through %s, so a percent sign in a warning is printed as it stands.
void warn(int condition, const char *text)
{
    if (condition)
        std::fprintf(stderr, "%s", text);
}

} // namespace

void option_defaults()
{
    // Blank everything first: slots that no table row fills then hold an empty name and zero
    // values, also when this runs again after options were changed.
    for (auto &f : Flags)
        f = {"", 0};
    for (auto &p : Parms)
        p = {"", 0, 0, 0};
    for (const auto &d : flag_table)
        Flags[d.slot] = {d.name, d.val};
    for (const auto &d : parameter_table)
        Parms[d.slot] = {d.name, d.val, d.min, d.max};
    // Keep the bell character in step with the bell flag's default.
    alert_char = Flags[BELL].val ? BEL : '\0';
}

// Linear search with an exact, case-sensitive comparison. The null test covers a table not yet
// filled, and the first-character test keeps an empty name from matching a free slot, so an empty
// argument gives -1.
int find_flag(const char *name)
{
    for (int i = 0; i < MAX_FLAGS; i++)
        if (Flags[i].name && Flags[i].name[0] && std::strcmp(Flags[i].name, name) == 0)
            return i;
    return -1;
}

// Searches as find_flag does, but in a separate index space: a parameter's slot number means
// nothing in Flags.
int find_parameter(const char *name)
{
    for (int i = 0; i < MAX_PARMS; i++)
        if (Parms[i].name && Parms[i].name[0] && std::strcmp(Parms[i].name, name) == 0)
            return i;
    return -1;
}

// Every change of a flag value goes through here, so that alert_char follows bell.
void store_flag(int i, int value)
{
    // No bounds test here: i must be a valid slot, so a -1 from find_flag has to be caught before
    // the call. Dependents are not applied either.
    Flags[i].val = value;
    if (i == BELL)
        alert_char = value ? BEL : '\0';
}

// One half of the recursion with apply_flag_dependents. The value should be 0 or 1, because the
// test for a change compares numbers, not truth: 2 against a stored 1 would count as a change.
void set_dependent_flag(std::FILE *fp, int i, int value)
{
    // This return ends the recursion and keeps the output free of repeats. It also means that a
    // flag already set does not have its dependents applied again: with dynamic_demod set and
    // order_eq cleared since, setting back_demod leaves order_eq clear.
    if (Flags[i].val == value)
        return;
    std::fprintf(fp, "   dependent: %s(%s).\n", value ? "set" : "clear", Flags[i].name);
    // Store before applying, since apply_flag_dependents reads the stored value and does nothing
    // for a clear flag. A dependent that is being cleared therefore stops the chain here.
    store_flag(i, value);
    apply_flag_dependents(fp, i);
}

// Parameters have no dependents, so the chain ends here. The value is stored without a range test;
// callers must pass one between the slot's min and max.
void set_dependent_parameter(std::FILE *fp, int i, int value)
{
    if (Parms[i].val == value)
        return;
    std::fprintf(fp, "   dependent: assign(%s, %d).\n", Parms[i].name, value);
    Parms[i].val = value;
}

void apply_flag_dependents(std::FILE *fp, int i)
{
    // An index outside the table, such as -1 for an unknown name, is ignored. Clearing a flag does
    // not undo what setting it did, as nothing records the earlier values.
    if (i < 0 || i >= MAX_FLAGS || Flags[i].val == 0)
        return;
    // Cases list only direct dependents; longer chains come from the recursion. The order of the
    // calls is the order of the announcements, and a later call wins if two touch the same option.
    switch (i) {
    case BINARY_RES:
        set_dependent_flag(fp, FACTOR, 1);
        set_dependent_flag(fp, UNIT_DELETION, 1);
        break;
    case PARA_ALL:
        // Conflicts with build_proof_object, which sets detailed_history: whichever of the two is
        // applied last decides.
        set_dependent_flag(fp, DETAILED_HISTORY, 0);
        break;
    case VERY_VERBOSE:
        set_dependent_flag(fp, PRINT_KEPT, 1);
        break;
    case DYNAMIC_DEMOD:
        set_dependent_flag(fp, ORDER_EQ, 1);
        break;
    case DYNAMIC_DEMOD_ALL:
    case BACK_DEMOD:
        // Reaches order_eq as well, through the dynamic_demod case.
        set_dependent_flag(fp, DYNAMIC_DEMOD, 1);
        break;
    // From the defaults this announces twelve changes. The two left-side flags are already set and
    // stay silent, while dynamic_demod_all brings in dynamic_demod and order_eq; back_demod then
    // finds dynamic_demod set and adds nothing.
    case KNUTH_BENDIX:
        set_dependent_flag(fp, PARA_FROM, 1);
        set_dependent_flag(fp, PARA_INTO, 1);
        set_dependent_flag(fp, PARA_FROM_LEFT, 1);
        set_dependent_flag(fp, PARA_FROM_RIGHT, 0);
        set_dependent_flag(fp, PARA_INTO_LEFT, 1);
        set_dependent_flag(fp, PARA_INTO_RIGHT, 0);
        set_dependent_flag(fp, PARA_FROM_VARS, 1);
        set_dependent_flag(fp, EQ_UNITS_BOTH_WAYS, 1);
        set_dependent_flag(fp, DYNAMIC_DEMOD_ALL, 1);
        set_dependent_flag(fp, BACK_DEMOD, 1);
        set_dependent_flag(fp, PROCESS_INPUT, 1);
        set_dependent_flag(fp, LRPO, 1);
        break;
    case PROPOSITIONAL:
        set_dependent_flag(fp, SORT_LITERALS, 1);
        set_dependent_flag(fp, PROCESS_INPUT, 1);
        break;
    case AUTO:
        // The real settings come from the auto1 case, reached through the recursion; if auto1 is
        // already set, nothing happens.
        set_dependent_flag(fp, AUTO1, 1);
        break;
    case BUILD_PROOF_OBJECT:
        set_dependent_flag(fp, ORDER_HISTORY, 1);
        set_dependent_flag(fp, DETAILED_HISTORY, 1);
        break;
    case AUTO1:
    case AUTO2:
        set_dependent_flag(fp, PROCESS_INPUT, 1);
        set_dependent_flag(fp, PRINT_KEPT, 0);
        set_dependent_flag(fp, PRINT_NEW_DEMOD, 0);
        set_dependent_flag(fp, PRINT_BACK_DEMOD, 0);
        set_dependent_flag(fp, PRINT_BACK_SUB, 0);
        set_dependent_flag(fp, CONTROL_MEMORY, 1);
        // The only difference between the two modes. With auto1 applied first and auto2 after it,
        // max_mem goes from 12000 to 20000 and the other shared settings, if untouched, stay
        // silent. Values assigned earlier are overwritten.
        set_dependent_parameter(fp, MAX_MEM, i == AUTO1 ? 12000 : 20000);
        set_dependent_parameter(fp, PICK_GIVEN_RATIO, 4);
        set_dependent_parameter(fp, STATS_LEVEL, 1);
        // Three hours, as 10800 / 3600 = 3. The clock it is measured on depends on whether
        // splitting is requested.
        set_dependent_parameter(fp, MAX_SECONDS, 10800);
        break;
    case BACK_UNIT_DELETION:
        set_dependent_flag(fp, UNIT_DELETION, 1);
        break;
    // The same three flags that splitting_requested tests. They reach unit_deletion through
    // back_unit_deletion, and put report back to its default of -1.
    case SPLIT_CLAUSE:
    case SPLIT_ATOM:
    case SPLIT_WHEN_GIVEN:
        set_dependent_flag(fp, BACK_UNIT_DELETION, 1);
        set_dependent_parameter(fp, REPORT, -1);
        break;
    default:
        break;
    }
}

void write_options(std::FILE *fp)
{
    std::fprintf(fp, "\n--------------- options ---------------\n");
    int printed = 0;
    // Iterate by reference: the test for match_filters below compares addresses, which a copy
    // would never satisfy.
    for (const auto &f : Flags) {
        if (!f.name || f.name[0] == '\0')
            continue;
        // The classic listing is kept as it was: this flag shows only when set.
        if (&f == &Flags[MATCH_FILTERS] && !f.val)
            continue;
        std::fprintf(fp, "%s%s). ", f.val ? "set(" : "clear(", f.name);
        // Counts only printed entries, so skipped slots leave no gaps: seven names give rows of 3,
        // 3 and 1.
        if (++printed % 3 == 0)
            std::fprintf(fp, "\n");
    }
    // The first newline ends a partly filled row, the second leaves a blank line. After a full
    // row, which has ended itself, both show as blank lines.
    std::fprintf(fp, "\n\n");
    printed = 0;
    for (const auto &p : Parms) {
        if (!p.name || p.name[0] == '\0')
            continue;
        std::fprintf(fp, "assign(%s, %d). ", p.name, p.val);
        if (++printed % 3 == 0)
            std::fprintf(fp, "\n");
    }
    std::fprintf(fp, "\n");
}

// Changes no option and stops nothing. The tests are independent, so one setting can draw several
// warnings; they are meaningful only once the options have their final values.
void warn_option_conflicts()
{
    // Any one of these nine flags silences the warning. All are clear by default, so untouched
    // options do trigger it.
    warn(!flag(BINARY_RES) && !flag(HYPER_RES) && !flag(NEG_HYPER_RES) && !flag(UR_RES) &&
             !flag(PARA_FROM) && !flag(PARA_INTO) && !flag(DEMOD_INF) && !flag(GEOMETRIC_RULE) &&
             !flag(LINKED_UR_RES),
         "\nWARNING: no inference rules are set.\n");
    warn(flag(PARA_FROM) && !flag(PARA_FROM_LEFT) && !flag(PARA_FROM_RIGHT),
         "\nWARNING: PARA_FROM is set, but PARA_FROM_LEFT and\nPARA_FROM_RIGHT are both clear.\n");
    // The from-sides govern paramodulation into the given clause as well.
    warn(flag(PARA_INTO) && !flag(PARA_FROM_LEFT) && !flag(PARA_FROM_RIGHT),
         "\nWARNING: PARA_INTO is set, but PARA_FROM_LEFT and\nPARA_FROM_RIGHT are both clear.\n");
    warn(!flag(PARA_FROM) && !flag(PARA_INTO) && flag(PARA_ONES_RULE),
         "\nWARNING: PARA_FROM, PARA_INTO rules are clear, but PARA_ONES_RULE is set.\n");
    // back_sub is set by default, so setting no_fapl alone draws two of these three warnings:
    // hyper_res is clear, and back_sub is set.
    warn(flag(NO_FAPL) && !flag(HYPER_RES), "\nWARNING: NO_FAPL is set, but HYPER_RES is clear.\n");
    warn(flag(NO_FAPL) && flag(FOR_SUB_FPA), "\nWARNING: NO_FAPL and FOR_SUB_FPA are both set.\n");
    warn(flag(NO_FAPL) && flag(BACK_SUB), "\nWARNING: NO_FAPL and BACK_SUB are both set.\n");
    // Setting knuth_bendix with its dependents also sets lrpo, so after that this fires only if
    // lrpo was cleared again.
    warn(flag(KNUTH_BENDIX) && !flag(LRPO), "\nWARNING: KNUTH_BENDIX is set and LRPO is clear.\n");
    warn(parm(DEMOD_LIMIT) == 0, "\nWARNING: demod_limit=0; set it to -1 for no limit.\n");
    warn(parm(MAX_LITERALS) == 0, "\nWARNING: max_literals=0; set it to -1 for no limit.\n");
    warn(parm(MAX_PROOFS) == 0, "\nWARNING: max_proofs=0; set it to -1 for no limit.\n");
    warn(flag(INTERACTIVE_GIVEN) &&
             (parm(PICK_GIVEN_RATIO) != -1 || flag(SOS_STACK) || flag(SOS_QUEUE)),
         "WARNING: INTERACTIVE_GIVEN has highest precedence\n         for picking given clause.\n");
    // With a ratio of 4 and both sos flags set, only the stack message is printed here; the
    // separate test below then adds that the queue goes before the stack.
    if (parm(PICK_GIVEN_RATIO) != -1) {
        if (flag(SOS_STACK))
            std::fprintf(stderr, "\nWARNING: SOS_STACK has priority over PICK_GIVEN_RATIO.\n");
        else if (flag(SOS_QUEUE))
            std::fprintf(stderr, "\nWARNING: SOS_QUEUE has priority over PICK_GIVEN_RATIO.\n");
    }
    warn(flag(SOS_STACK) && flag(SOS_QUEUE), "\nWARNING, SOS_QUEUE has priority over SOS_STACK.\n");
    warn(flag(SOS_STACK) && flag(INPUT_SOS_FIRST),
         "\nWARNING, INPUT_SOS_FIRST ignored, because SOS_STACK is set.\n");
    // para_all clears detailed_history when its dependents are applied, so this catches a history
    // flag set again later, for instance by build_proof_object.
    warn(flag(PARA_ALL) && flag(DETAILED_HISTORY),
         "\nWARNING, detailed paramod history is ignored when para_all is set.\n");
    // Splitting alone leaves max_seconds at -1 and stays quiet; together with auto, which assigns
    // 10800, it draws the warning.
    warn((flag(SPLIT_CLAUSE) || flag(SPLIT_ATOM) || flag(SPLIT_WHEN_GIVEN)) &&
             parm(MAX_SECONDS) != -1,
         "\nWARNING, with splitting, max_seconds is checked against the wall clock.\n");
}

void reset_options()
{
    option_defaults();
    input_error_count = 0;
}

} // namespace tarlo
