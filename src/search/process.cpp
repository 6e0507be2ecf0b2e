// The pipeline of new clauses, the order of the inference rules and the processing
// of the input lists.
#include "search/process.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "base/clocks.h"
#include "base/limits.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/order.h"
#include "clause/sink.h"
#include "clause/weight.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "inference/factor.h"
#include "inference/geometric.h"
#include "inference/linked_ur.h"
#include "inference/para.h"
#include "inference/resolve.h"
#include "inference/ur.h"
#include "proof/proof.h"
#include "proof/proof_object.h"
#include "search/auto_mode.h"
#include "search/commands.h"
#include "simplify/demod.h"
#include "simplify/eval.h"
#include "simplify/imd_tree.h"
#include "simplify/subsume.h"
#include "simplify/unit_del.h"
#include "strategy/dp_transform.h"
#include "strategy/hints.h"
#include "strategy/hot.h"

namespace tarlo {

long weight_limit_next_check = 0;
int negative_weight_percent = 0;
int literal_pick_weight = 0;

namespace {

// Buckets of the pick-weight histogram of control_weight_limit.
constexpr int WEIGHT_BUCKETS = 500;

// --- Histories ---

int_ptr *history_node(int value)
{
    int_ptr *p = new_int_ptr();
    p->i = value;
    return p;
}

// Appends the values to c's history, in order.
void append_history(clause *c, std::initializer_list<int> values)
{
    int_ptr **link = &c->history;
    while (*link)
        link = &(*link)->next;
    for (int v : values) {
        *link = history_node(v);
        link = &(*link)->next;
    }
}

// Puts a copy step naming id in front of c's history.
void prepend_copy_step(clause *c, int id)
{
    int_ptr *step = history_node(COPY_RULE);
    step->next = history_node(id);
    step->next->next = c->history;
    c->history = step;
}

// --- Shapes ---

literal *first_real_literal(const clause *c)
{
    literal *l = c->literals;
    while (l && is_answer(l))
        l = l->next;
    return l;
}

// A unit with no answer literal whose literal is a positive equality.
bool is_pos_eq_unit(const clause *c)
{
    return c->literals && !c->literals->next && is_pos_eq(c->literals);
}

bool has_nested_skolem_atom(const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next)
        if (has_nested_skolem(l->atom))
            return true;
    return false;
}

// --- Steps of simplify_and_filter ---

// Renumbers c's variables; counts and refuses a clause with more than 64.
bool renumber_or_count(clause *c)
{
    bool ok;
    {
        clock_guard timing(RENUMBER_TIME);
        ok = number_variables(c);
    }
    if (!ok)
        stats[TOO_MANY_VARS_COUNT]++;
    return ok;
}

// The limits on literals, answers, variables and xx-resolvable literals.
bool beyond_limits(const clause *c)
{
    if (parm(MAX_LITERALS) != -1 && real_literal_total(c) > parm(MAX_LITERALS))
        return true;
    if (parm(MAX_ANSWERS) != -1 && answer_literal_total(c) > parm(MAX_ANSWERS))
        return true;
    if (parm(MAX_DISTINCT_VARS) != -1 && count_distinct_variables(c) > parm(MAX_DISTINCT_VARS))
        return true;
    return flag(DISCARD_XX_RESOLVABLE) && is_xx_resolvable(c);
}

// The weight limit: whether c is too heavy to keep.
bool too_heavy(clause *c)
{
    int w;
    {
        clock_guard timing(WEIGH_CL_TIME);
        w = selection_weight_of(c, purge_weight_index);
    }
    if (w <= parm(MAX_WEIGHT))
        return false;
    if (flag(KEEP_HINT_SUBSUMERS)) {
        clock_guard timing(HINTS_KEEP_TIME);
        if (subsumes_a_hint(c))
            return false;
    }
    if (flag(VERY_VERBOSE))
        std::printf("  deleted because weight=%d.\n", w);
    return true;
}

// Each literal whose equality was turned around gets a flip step with its position.
void record_flips(clause *c)
{
    int position = 1;
    for (literal *l = c->literals; l; l = l->next, position++)
        if (l->atom->flags & SCRATCH_BIT) {
            l->atom->flags &= static_cast<unsigned char>(~SCRATCH_BIT);
            append_history(c, {FLIP_EQ_RULE, position_group(1), position});
        }
}

// Forward subsumption: whether a kept clause subsumes c (announced and counted).
bool forward_subsumed(clause *c, int input_flag)
{
    clause *d;
    {
        clock_guard timing(FOR_SUB_TIME);
        d = forward_subsume(c);
    }
    if (!d)
        return false;
    if (flag(VERY_VERBOSE)) {
        std::printf("  Subsumed by %d.\n", d->id);
    } else if (input_flag) {
        std::printf("  Following clause subsumed by %d during input processing: ", d->id);
        print_clause(stdout, c);
    }
    stats[FORWARD_SUBSUMED_COUNT]++;
    if (d->owner_list == sos)
        stats[SOS_SUBSUMER_COUNT]++;
    count_subsumer(d->id);
    return true;
}

// --- Steps of pre_process ---

// The pick weight of c, with literal_pick_weight for each literal beyond the first, then
// scaled by negative_weight_percent when c has no positive literal.
int pick_weight(const clause *c)
{
    int w = selection_weight_of(c, pick_weight_index);
    if (literal_pick_weight > 0) {
        int n = real_literal_total(c);
        if (n > 1)
            w = clamp_weight(static_cast<long long>(w) +
                             static_cast<long long>(literal_pick_weight) * (n - 1));
    }
    if (negative_weight_percent <= 0 || literal_counts_of(c).pos > 0)
        return w;
    return clamp_weight(static_cast<long long>(w) * negative_weight_percent / 100);
}

// Numbers, indexes and files c in l and gives it its pick weight.
void keep_clause(clause *c, list *l)
{
    clock_guard timing(KEEP_CL_TIME);
    cl_integrate(c);
    index_literals(c);
    if (l == usable)
        index_clash_literals(c);
    append_clause(l, c);
    c->selection_weight = pick_weight(c);
    adjust_weight_by_hints(c);
    // The adjustments are summed wide and clamped once: a large factor must not wrap.
    long long w = c->selection_weight;
    if (parm(AGE_FACTOR) != 0)
        w += stats[GIVEN_COUNT] / parm(AGE_FACTOR);
    if (parm(DISTINCT_VARS_FACTOR) != 0)
        w += static_cast<long long>(count_distinct_variables(c)) * parm(DISTINCT_VARS_FACTOR);
    c->selection_weight = clamp_weight(w);
    stats[KEPT_COUNT]++;
    if (c->heat > 0)
        stats[HOT_KEPT_COUNT]++;
}

// Dynamic demodulation: a kept positive equality unit may become a demodulator.
void offer_as_demodulator(clause *c, int input_flag)
{
    clock_guard timing(NEW_DEMOD_TIME);
    new_demod_kind kind = demodulator_kind_of(c);
    if (kind != NOT_A_DEMODULATOR) {
        clause *d = make_new_demodulator(c, kind);
        if (flag(PRINT_NEW_DEMOD) || input_flag) {
            std::printf("---> New Demodulator: ");
            if (kind == LEX_DEP_DEMODULATOR)
                std::printf("(lex-dependent) ");
            print_clause(stdout, d);
        }
    }
}

void stop_at_max_proofs()
{
    if (parm(MAX_PROOFS) == -1 || stats[EMPTY_CLAUSE_COUNT] < parm(MAX_PROOFS))
        return;
    std::fprintf(stderr, "\nSearch stopped by max_proofs option.%c\n\n", alert_char);
    std::printf("\nSearch stopped by max_proofs option.\n");
    end_of_search_report();
    exit_with(MAX_PROOFS_EXIT);
}

// --- Steps of post_process ---

// The copy of the equality unit c with its sides exchanged, as a new clause.
clause *flipped_copy(const clause *c)
{
    clause *f = duplicate_clause(c);
    append_history(f, {COPY_RULE, c->id, FLIP_EQ_RULE, position_group(1), 1});
    term *atom = first_real_literal(f)->atom;
    rel *left = atom->first_arg;
    std::swap(left->arg, left->next_arg->arg);
    return f;
}

void back_subsume_with(clause *c, int input_flag)
{
    clause_ptr *subsumed;
    {
        clock_guard timing(BACK_SUB_TIME);
        subsumed = back_subsume(c);
    }
    for (clause_ptr *p = subsumed; p; p = p->next) {
        clause *d = p->c;
        if (d->owner_list == passive)
            continue;
        stats[BACK_SUBSUMED_COUNT]++;
        if (flag(PRINT_BACK_SUB) || input_flag)
            std::printf("%d back subsumes %d.\n", c->id, d->id);
        {
            clock_guard timing(UN_INDEX_TIME);
            unindex_literals(d);
            if (d->owner_list == usable)
                unindex_clash_literals(d);
        }
        remove_clause(d);
        defer_clause_free(d);
    }
    free_clause_ptr_list(subsumed);
}

// --- Inference rules ---

// A copy of the given clause, named as its only parent, sent through the pipeline
// so that it is demodulated as a new clause.
void demod_inf(clause *given)
{
    clause *copy = duplicate_clause(given);
    append_history(copy, {given->id});
    stats[GENERATED_COUNT]++;
    stats[DEMOD_INF_GENERATED]++;
    pre_process(copy, 0, sos);
}

void linked_hyper_notice(clause *)
{
    std::printf("linked hyper not implemented yet.\n");
}

struct inference_rule
{
    flag_index flag;
    void (*run)(clause *given);
};

// The rules in the order they are applied to each given clause.
const inference_rule inference_rules[] = {
    {BINARY_RES, resolve_binary},
    {HYPER_RES, resolve_hyper},
    {NEG_HYPER_RES, resolve_neg_hyper},
    {UR_RES, resolve_ur},
    {PARA_INTO, para_into_given},
    {PARA_FROM, para_from_given},
    {LINKED_UR_RES, linked_ur_res},
    {LINKED_HYPER_RES, linked_hyper_notice},
    {DEMOD_INF, demod_inf},
    {GEOMETRIC_RULE, geometric_rule},
};

// The clause with this id if it is still in a list: back subsumption or back
// demodulation of an earlier rule's conclusions may have hidden or freed the given.
clause *still_listed(int id)
{
    clause *c = find_clause(id);
    return c && c->owner_list ? c : nullptr;
}

void warn_memory()
{
    if (parm(WARN_MEM) == -1 || total_kbytes() <= parm(WARN_MEM) ||
        parm(MAX_WEIGHT) == parm(WARN_MEM_MAX_WEIGHT))
        return;
    Parms[MAX_WEIGHT].val = parm(WARN_MEM_MAX_WEIGHT);
    std::fprintf(stderr, "\nMemory warning: resetting max_weight to %d.\n\n", parm(MAX_WEIGHT));
    std::printf("\nMemory warning: resetting max_weight to %d.\n\n", parm(MAX_WEIGHT));
    std::fflush(stdout);
}

// --- Input lists ---

// Takes every clause of *global away into a fresh list of the same name and sends it
// through the pipeline in order, then post-processes the new list.
void process_input_list(list **global, stat_index size_counter)
{
    list *input = *global;
    *global = get_list();
    stats[size_counter] = 0;
    while (clause *c = first_clause(input)) {
        remove_clause(c);
        if (c->id != 0) {
            // Kept already by the processing of an earlier list (back unit deletion
            // sends its clauses to sos): it has been through the pipeline once.
            append_clause(*global, c);
            continue;
        }
        drop_variable_names(c);
        pre_process(c, 1, *global);
    }
    free_list(input);
    post_process_new(nullptr, 1, *global);
}

// The rules and the back reasoning below hand their new clauses in here.
[[maybe_unused]] const bool sink_installed = (new_clause_sink = pre_process, true);

} // namespace

// --- New clauses ---

int simplify_and_filter(clause *c, int input_flag)
{
    if (!renumber_or_count(c))
        return 0;

    if (flag(VERY_VERBOSE)) {
        std::printf("\n  ");
        print_clause(stdout, c);
    }

    if (flag(GEOMETRIC_REWRITE_BEFORE))
        geometric_rewrite(c);

    if ((first_clause(demodulators) || evaluable_symbols_seen) && !flag(GL_DEMOD)) {
        {
            clock_guard timing(DEMOD_TIME);
            demod_cl(c);
        }
        if (flag(VERY_VERBOSE)) {
            std::printf("  after demodulation: ");
            print_clause(stdout, c);
        }
    }

    if (flag(GEOMETRIC_REWRITE_AFTER))
        geometric_rewrite(c);

    if (evaluable_symbols_seen) {
        bool is_true = evaluate_truth_literals(c) != 0;
        if (is_true) {
            stats[TAUTOLOGY_COUNT]++;
            return 0;
        }
    }

    if (flag(ORDER_EQ)) {
        {
            clock_guard timing(ORDER_EQ_TIME);
            if (flag(LRPO))
                order_equalities_lrpo(c);
            else
                order_equalities(c);
        }
        if (!input_flag && flag(DISCARD_NON_ORIENTABLE_EQ) && is_pos_eq_unit(c) &&
            !(c->literals->atom->flags & ORIENTED_EQ_BIT))
            return 0;
    }

    if (flag(UNIT_DELETION) && real_literal_total(c) > 1) {
        clock_guard timing(UNIT_DEL_TIME);
        unit_del(c);
    }

    if (flag(FACTOR)) {
        clock_guard timing(FACTOR_SIMP_TIME);
        stats[FACTOR_SIMPLIFICATION_COUNT] += factor_simplify(c);
    }

    merge_duplicate_literals(c);

    if (!input_flag && beyond_limits(c)) {
        stats[LIMIT_DELETED_COUNT]++;
        return 0;
    }

    if (has_complementary_pair(c)) {
        stats[TAUTOLOGY_COUNT]++;
        return 0;
    }

    if (!input_flag) {
        if (parm(MAX_WEIGHT) != MAX_INT && too_heavy(c)) {
            stats[LIMIT_DELETED_COUNT]++;
            return 0;
        }
        if (flag(DELETE_IDENTICAL_NESTED_SKOLEM) && has_nested_skolem_atom(c)) {
            stats[LIMIT_DELETED_COUNT]++;
            return 0;
        }
    }

    if (flag(SORT_LITERALS)) {
        clock_guard timing(SORT_LITS_TIME);
        sort_literal_list(c);
    }

    if (flag(ORDER_EQ))
        record_flips(c);

    if (flag(FOR_SUB) && forward_subsumed(c, input_flag))
        return 0;

    return renumber_or_count(c) ? 1 : 0;
}

void pre_process(clause *c, int input_flag, list *l)
{
    limit_tick();
    clock_guard timing(PRE_PROC_TIME);

    if (hot_indexes_installed())
        stats[HOT_GENERATED_COUNT]++;

    // An input clause that the simplification changes keeps its form as read
    // under an id of its own, for proofs.
    clause *as_read = c->history ? nullptr : duplicate_clause(c);

    if (!simplify_and_filter(c, input_flag)) {
        clock_guard deleting(DEL_CL_TIME);
        free_unintegrated_clause(c);
        if (as_read)
            free_unintegrated_clause(as_read);
        return;
    }

    if (as_read) {
        if (c->history) {
            cl_integrate(as_read);
            defer_clause_free(as_read);
            prepend_copy_step(c, as_read->id);
        } else {
            free_unintegrated_clause(as_read);
        }
    }

    keep_clause(c, l);

    if (input_flag || flag(PRINT_KEPT)) {
        clock_guard printing(PRINT_CL_TIME);
        std::printf("** KEPT (pick-wt=%d): ", c->selection_weight);
        print_clause(stdout, c);
    }

    if (flag(DYNAMIC_DEMOD) && is_pos_eq_unit(c))
        offer_as_demodulator(c, input_flag);

    {
        clock_guard conflict_timing(CONFLICT_TIME);
        check_conflict(c);
    }

    stop_at_max_proofs();

    if (!input_flag && c->selection_weight <= parm(DYNAMIC_HEAT_WEIGHT))
        hot_list_add(c);
}

namespace {

// The EMPTY CLAUSE line for c; c leaves its list (if any) and is hidden; the count
// and the proof. kept: c was counted as kept just now.
void report_empty_clause(clause *c, bool kept)
{
    std::printf("\n-----> EMPTY CLAUSE at %6.2f sec ----> ",
                static_cast<double>(user_cpu_ms()) / 1000.0);
    print_clause(stdout, c);
    std::printf("\n");
    if (kept)
        stats[KEPT_COUNT]--;
    // An answer literal of a usable clause may hold paramodulation terms.
    if (c->owner_list == usable)
        unindex_clash_literals(c);
    if (c->owner_list)
        remove_clause(c);
    defer_clause_free(c);
    stats[EMPTY_CLAUSE_COUNT]++;
    last_contradiction = c;
    if (flag(PRINT_PROOFS))
        print_proof(stdout, c);
    if (flag(BUILD_PROOF_OBJECT))
        build_proof_object(c);
}

} // namespace

void check_conflict(clause *c)
{
    if (real_literal_total(c) == 0) {
        report_empty_clause(c, true);
        return;
    }
    if (!is_unit(c))
        return;
    clause_ptr *conflicts = find_unit_conflicts(c);
    for (clause_ptr *p = conflicts; p; p = p->next) {
        clause *e = p->c;
        cl_integrate(e);
        std::printf("\n----> UNIT CONFLICT at %6.2f sec ----> ",
                    static_cast<double>(user_cpu_ms()) / 1000.0);
        print_clause(stdout, e);
        std::printf("\n");
        defer_clause_free(e);
        last_contradiction = e;
        if (flag(PRINT_PROOFS))
            print_proof(stdout, e);
        if (flag(BUILD_PROOF_OBJECT))
            build_proof_object(e);
    }
    free_clause_ptr_list(conflicts);
}

void empty_given_clause(clause *c)
{
    report_empty_clause(c, false);
    stop_at_max_proofs();
}

void post_process_new(clause *start, int input_flag, list *l)
{
    clock_guard timing(POST_PROC_TIME);
    clause *c = start ? start->next_in_list : first_clause(l);
    while (c) {
        post_process(c, input_flag, l);
        // Read after the back reasoning, which appends to l and may remove others.
        clause *next = c->next_in_list;
        if (c->marks & MOVE_TO_USABLE_MARK) {
            c->marks &= static_cast<unsigned char>(~MOVE_TO_USABLE_MARK);
            remove_clause(c);
            index_clash_literals(c);
            append_clause(usable, c);
        }
        if (flag(REALLY_DELETE_CLAUSES))
            flush_deferred_frees();
        c = next;
    }
}

void post_process(clause *c, int input_flag, list *l)
{
    if (flag(EQ_UNITS_BOTH_WAYS) && is_unit(c)) {
        const literal *e = first_real_literal(c);
        if (is_eq_literal(e) && !(flag(ORDER_EQ) && (e->atom->flags & ORIENTED_EQ_BIT))) {
            clause *f = flipped_copy(c);
            clock_pause outside(POST_PROC_TIME);
            pre_process(f, input_flag, l);
        }
    }

    if (flag(BACK_DEMOD) && is_unit(c)) {
        term *atom = first_real_literal(c)->atom;
        if (atom->flags & SCRATCH_BIT) {
            atom->flags &= static_cast<unsigned char>(~SCRATCH_BIT);
            // The demodulator copy was numbered right after its unit.
            int demod_id = c->id + 1;
            if (flag(PRINT_BACK_DEMOD) || input_flag)
                std::printf(">>>> Starting back demodulation with %d.\n", demod_id);
            clock_guard timing(BACK_DEMOD_TIME);
            back_demodulate(find_clause(demod_id), c, input_flag, l);
        }
    }

    if (flag(BACK_SUB))
        back_subsume_with(c, input_flag);

    if (flag(FACTOR)) {
        clock_guard timing(FACTOR_TIME);
        factor_clause(c, l);
    }

    if (flag(GL_DEMOD))
        demodulated_copy(c, l);

    if (first_clause(hot) && !input_flag) {
        clock_pause outside(POST_PROC_TIME);
        hot_inference(c);
    }

    if (flag(BACK_UNIT_DELETION) && is_unit(c)) {
        if (flag(PRINT_BACK_DEMOD) || input_flag)
            std::printf(">>>> Starting back unit deletion with %d.\n", c->id);
        clock_guard timing(BACK_UNIT_DEL_TIME);
        back_unit_deletion(c, input_flag);
    }
}

// --- The search ---

void control_weight_limit()
{
    long long m = total_kbytes();
    int max_mem = parm(MAX_MEM);
    if (max_mem == 0 || max_mem >= 3 * m)
        return;
    if (weight_limit_next_check != 0 && stats[GIVEN_COUNT] != weight_limit_next_check)
        return;
    weight_limit_next_check = stats[GIVEN_COUNT] + 20;

    static long buckets[WEIGHT_BUCKETS];
    std::memset(buckets, 0, sizeof buckets);
    long n = 0;
    for (const clause *c = first_clause(sos); c; c = c->next_in_list) {
        int w = c->selection_weight;
        buckets[w < 0 ? 0 : w >= WEIGHT_BUCKETS ? WEIGHT_BUCKETS - 1 : w]++;
        n++;
    }
    long below = 0;
    int i = 0;
    while (i < WEIGHT_BUCKETS && 20 * below <= n)
        below += buckets[i++];
    int limit = i - 1; // 499 also when the walk ran through

    if (parm(MAX_WEIGHT) > limit || parm(MAX_WEIGHT) == 0) {
        Parms[MAX_WEIGHT].val = limit;
        std::fprintf(stderr, "%c\n\nResetting weight limit to %d.\n\n", alert_char, limit);
        std::printf("\nResetting weight limit to %d.\n\n", limit);
        std::printf("sos_size=%ld\n", n);
        std::fflush(stdout);
    }
}

void apply_inference_rules(clause *given)
{
    if (flag(CONTROL_MEMORY))
        control_weight_limit();
    warn_memory();

    int id = given->id;
    for (const inference_rule &r : inference_rules) {
        if (!flag(r.flag))
            continue;
        clause *g = still_listed(id);
        if (!g)
            break;
        clause *start = last_clause(sos);
        r.run(g);
        post_process_new(start, 0, sos);
    }
}

// --- Input ---

void process_input_lists()
{
    if (input_error_count == 0) {
        if (flag(DP_TRANSFORM))
            dp_transform();
        if (!lex_command_given) {
            auto_lex_order();
            const list *const inputs[] = {usable, sos, nullptr};
            precedence_lex_order(inputs);
        }
        if (flag(AUTO2)) {
            auto2_scan();
        } else if (flag(AUTO1)) {
            auto1_scan();
        }
        warn_option_conflicts();

        // Each input demodulator is checked; a valid one enters demod_tree unless
        // demod_linear is set, an invalid one is an input error.
        for (clause *c = first_clause(demodulators); c; c = c->next_in_list) {
            if (check_input_demodulator(c)) {
                if (!flag(DEMOD_LINEAR))
                    imd_add_demodulator(c, demod_tree);
            } else {
                input_error_count++;
                std::printf("ERROR, bad demodulator: ");
                print_clause(stdout, c);
            }
        }

        for (clause *c = first_clause(passive); c; c = c->next_in_list)
            index_literals(c);

        if (first_clause(hot)) {
            hot_indexes_create();
            for (clause *c = first_clause(hot); c; c = c->next_in_list)
                hot_index_clause(c);
        }

        for (clause *c = first_clause(hints); c; c = c->next_in_list)
            prepare_hint(c);

        if (flag(PROCESS_INPUT)) {
            // Clauses read before process_input was set were integrated by the reader
            // and pass through the lists untouched below; they still need the indexes
            // every input clause gets, or inference never sees them and removing
            // them later finds nothing to remove.
            for (clause *c = first_clause(usable); c; c = c->next_in_list)
                if (c->id != 0) {
                    index_clash_literals(c);
                    index_literals(c);
                }
            for (clause *c = first_clause(sos); c; c = c->next_in_list)
                if (c->id != 0)
                    index_literals(c);
            clock_guard timing(PROCESS_INPUT_TIME);
            std::printf("\n------------> process usable:\n");
            process_input_list(&usable, USABLE_SIZE);
            std::printf("\n------------> process sos:\n");
            process_input_list(&sos, SOS_SIZE);
        } else {
            for (clause *c = first_clause(usable); c; c = c->next_in_list) {
                index_clash_literals(c);
                index_literals(c);
            }
            for (clause *c = first_clause(sos); c; c = c->next_in_list)
                index_literals(c);
        }

        for (clause *c = first_clause(sos); c; c = c->next_in_list) {
            if (flag(INPUT_SOS_FIRST)) {
                c->selection_weight = -MAX_INT;
            } else {
                c->selection_weight = pick_weight(c);
                adjust_weight_by_hints(c);
            }
        }
    }
    std::printf("\n======= end of input processing =======\n");
    std::fflush(stdout);
}

void reset_process()
{
    weight_limit_next_check = 0;
    negative_weight_percent = 0;
    literal_pick_weight = 0;
}

} // namespace tarlo
