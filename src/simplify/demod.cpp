// Demodulation. A walk rewrites an unshared term in place: subterms found
// irreducible carry scratch_bit, and right sides share the subterms bound to their
// variables, each sharing counted in path_index_id, until finish_rewritten_term copies
// them apart. Walks recurse once per nesting level with small frames, and loop
// (rather than recurse) over successive rewrites at one position.
#include "simplify/demod.h"

#include <cstdio>
#include <vector>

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
#include "core/share.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "language/term_print.h"
#include "simplify/eval.h"
#include "simplify/imd_tree.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

int demod_limit_notice_given = 0;

namespace {

// Conditions being rewritten, one inside the other.
int condition_depth = 0;

// Conditions of conditional demodulators (and the evaluable literals of hyper) are
// brought to normal form by demodulation.
[[maybe_unused]] const bool condition_hook_installed =
    (imd_condition_normal_form = condition_normal_form, true);

term *list_step(term *t, void *source, context *c, int *id_out)
{
    return contract_by_list(t, static_cast<list *>(source), c, id_out);
}

term *tree_step(term *t, void *source, context *c, int *id_out)
{
    return contract_imd(t, static_cast<imd_tree *>(source), c, id_out);
}

int initial_budget()
{
    int d = parm(DEMOD_LIMIT);
    return d == -1 ? MAX_INT : d;
}

int_ptr *history_node(int value)
{
    int_ptr *p = new_int_ptr();
    p->i = value;
    return p;
}

void record_id(demod_walk *w, int id)
{
    if (!w->history_tail)
        return;
    int_ptr *p = history_node(id);
    *w->history_tail = p;
    w->history_tail = &p->next;
}

// The equality of a demodulator atom: the atom, or the second argument of a
// conditional demodulator.
term *equality_of(term *atom)
{
    return atom_type(atom) == COND_DEMOD ? term_arg(atom, 1) : atom;
}

term *lhs_of(term *eq)
{
    return eq->first_arg->arg;
}

term *rhs_of(term *eq)
{
    return eq->first_arg->next_arg->arg;
}

bool trace_on(const demod_walk *w)
{
    return flag(VERY_VERBOSE) &&
           static_cast<long long>(w->budget_start) - w->budget >= parm(VERBOSE_DEMOD_SKIP);
}

// One outside-in step: the new term for t's position, t itself when a position below
// was rewritten, or null when nothing in t rewrites (then t is marked by the caller).
term *outside_in_step(term *t, demod_walk *w)
{
    if (t->kind == VARIABLE || (t->flags & SCRATCH_BIT))
        return nullptr;
    int id = 0;
    if (term *u = w->contract(t, w->source, w->ctx, &id)) {
        record_id(w, id);
        return u;
    }
    if (evaluable_symbols_seen)
        if (term *u = dollar_contract(t))
            return u;
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        if (term *v = outside_in_step(r->arg, w)) {
            r->arg = v;
            return t;
        }
        r->arg->flags |= SCRATCH_BIT;
    }
    return nullptr;
}

// Whether every variable of t occurs in s.
bool variables_within(const term *t, const term *s)
{
    if (t->kind == VARIABLE)
        return term_occurs_in(t, s) != 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        if (!variables_within(r->arg, s))
            return false;
    return true;
}

// Exchanges the two sides of an equality atom, keeping the links of an integrated
// clause's sides to their argument positions.
void swap_sides(term *atom)
{
    rel *r1 = atom->first_arg;
    rel *r2 = r1->next_arg;
    term *a = r1->arg;
    r1->arg = r2->arg;
    r2->arg = a;
    if (r1->arg->contained_in)
        r1->arg->contained_in = r1;
    if (r2->arg->contained_in)
        r2->arg->contained_in = r2;
}

void set_history(clause *c, int code, int id)
{
    c->history = history_node(code);
    c->history->next = history_node(id);
}

void free_int_list(int_ptr *p)
{
    while (p) {
        int_ptr *next = p->next;
        free_int_ptr(p);
        p = next;
    }
}

void demod_limit_notice(const clause *c)
{
    if (!demod_limit_notice_given) {
        demod_limit_notice_given = 1;
        std::printf("WARNING, demod_limit (given clause %ld): ", stats[GIVEN_COUNT]);
        print_clause(stdout, c);
        std::fprintf(stderr,
                     "\n%cWARNING, demod_limit stopped the demodulation of a clause.\nThis "
                     "warning will not be repeated.\n\n",
                     alert_char);
    } else {
        std::printf("WARNING, demod_limit.\n");
    }
}

} // namespace

// --- Rewriting ---

void init_demod_walk(demod_walk *w, context *c, int_ptr **history_tail)
{
    if (flag(DEMOD_LINEAR)) {
        w->contract = list_step;
        w->source = demodulators;
    } else {
        w->contract = tree_step;
        w->source = demod_tree;
    }
    w->ctx = c;
    w->budget = initial_budget();
    w->budget_start = w->budget;
    w->history_tail = history_tail;
}

term *rewrite_inside_out(term *t, demod_walk *w)
{
    stack_check();
    for (;;) {
        limit_tick();
        if (t->kind == VARIABLE || (t->flags & SCRATCH_BIT) || w->budget <= 0)
            return t;
        bool skip_arguments = false;
        if (t->kind == COMPLEX && evaluable_symbols_seen) {
            int code = symbol_eval_code(t->sym_num);
            if (code == IF_EVAL_CODE) {
                // The condition first, so that only the chosen branch is rewritten.
                rel *cond = t->first_arg;
                cond->arg = rewrite_inside_out(cond->arg, w);
                if (w->budget > 0) {
                    if (term *u = dollar_contract(t)) {
                        w->budget--;
                        t = u;
                        continue;
                    }
                }
            } else if (code == RENAME_EVAL_CODE) {
                skip_arguments = true;
            }
        }
        if (t->kind == COMPLEX && !skip_arguments) {
            for (rel *r = t->first_arg; r; r = r->next_arg) {
                r->arg = rewrite_inside_out(r->arg, w);
                if (w->budget <= 0)
                    return t;
            }
        }
        if (w->budget <= 0)
            return t;
        bool trace = trace_on(w);
        if (trace) {
            std::printf("   demod term: ");
            print_term(stdout, t);
            std::printf(".\n");
            std::fflush(stdout);
        }
        int id = 0;
        if (term *u = w->contract(t, w->source, w->ctx, &id)) {
            if (trace) {
                std::printf("   --> result: ");
                print_term(stdout, u);
                std::printf("   demod<%d>\n", id);
                std::fflush(stdout);
            }
            w->budget--;
            record_id(w, id);
            t = u; // and rewrite the result to normal form
            continue;
        }
        if (evaluable_symbols_seen) {
            if (term *u = dollar_contract(t)) {
                w->budget--;
                t = u;
            }
        }
        t->flags |= SCRATCH_BIT;
        return t;
    }
}

term *rewrite_outside_in(term *t, demod_walk *w)
{
    while (w->budget > 0) {
        limit_tick();
        term *u = outside_in_step(t, w);
        if (!u)
            break;
        w->budget--;
        t = u;
    }
    return t;
}

term *contract_by_list(term *t, list *demods, context *c, int *id_out)
{
    if (!demods)
        return nullptr;
    for (clause *d = demods->first; d; d = d->next_in_list) {
        if (!d->literals)
            continue;
        term *atom = d->literals->atom;
        term *eq = equality_of(atom);
        if (!eq || term_arity(eq) != 2)
            continue;
        trail *tr = nullptr;
        if (!match(lhs_of(eq), c, t, &tr))
            continue;
        term *u = demodulator_applies(atom, t, c);
        undo_trail(tr);
        if (u) {
            zap_term_special(t);
            *id_out = d->id;
            return u;
        }
    }
    return nullptr;
}

void finish_rewritten_term(term *t)
{
    for (;;) {
        t->flags &= static_cast<unsigned char>(~SCRATCH_BIT);
        term *last = nullptr;
        for (rel *r = t->first_arg; r; r = r->next_arg) {
            term *a = r->arg;
            if (a->path_index_id > 0) {
                a->path_index_id--;
                r->arg = term_copy(a);
            } else if (r->next_arg) {
                finish_rewritten_term(a);
            } else {
                last = a;
            }
        }
        if (!last)
            return;
        t = last;
    }
}

void demod_cl(clause *c)
{
    // Ids go to a list of their own; they follow the demod step at the end.
    int_ptr *ids = nullptr;
    context *ctx = get_context();
    ctx->multiplier = 1;
    demod_walk w;
    init_demod_walk(&w, ctx, flag(DEMOD_HISTORY) ? &ids : nullptr);

    for (literal *l = c->literals; l && w.budget > 0; l = l->next) {
        term *atom = l->atom;
        atom->contained_in = nullptr;
        term *r = flag(DEMOD_OUT_IN) ? rewrite_outside_in(atom, &w) : rewrite_inside_out(atom, &w);
        finish_rewritten_term(r);
        if (r != atom) {
            l->atom = r;
            classify_literal(l);
        }
        r->contained_in = l;
    }
    set_literal_counts(c);

    if (ctx->multiplier != 1 && !number_variables(c)) {
        print_clause(stdout, c);
        abnormal_end("demod_cl, demodulation introduced too many variables.");
    }

    if (w.budget <= 0) {
        stats[DEMOD_LIMIT_COUNT]++;
        demod_limit_notice(c);
    }

    long used = static_cast<long>(w.budget_start) - w.budget;
    if (used > 0) {
        int_ptr **link = &c->history;
        while (*link)
            link = &(*link)->next;
        *link = history_node(DEMOD_RULE);
        (*link)->next = ids;
    } else {
        free_int_list(ids);
    }
    stats[REWRITE_COUNT] += used;
    free_context(ctx);
}

// Rewritten as a copy: the instance shares subterms with the term being rewritten,
// and a walk inside those (outside-in leaves them unmarked) would change that term
// unrecorded and could free nodes the caller's bindings still point at.
term *condition_normal_form(term *cond)
{
    term *copy = term_copy(cond);
    zap_term_special(cond);
    return demodulate_term(copy);
}

term *demodulate_term(term *t)
{
    if (condition_depth >= MAX_CONDITION_DEPTH) {
        finish_rewritten_term(t);
        return t;
    }
    condition_depth++;
    context *ctx = get_context();
    // New variables of right sides are numbered past every variable of t.
    int m = max_var_num(t);
    ctx->multiplier = m < 0 ? 1 : m / MAX_VARS + 1;
    demod_walk w;
    init_demod_walk(&w, ctx, nullptr);
    t = rewrite_inside_out(t, &w);
    finish_rewritten_term(t);
    free_context(ctx);
    condition_depth--;
    return t;
}

// --- Demodulators ---

bool same_shape(const term *s, const term *t)
{
    for (;;) {
        if (s->kind == VARIABLE || t->kind == VARIABLE)
            return s->kind == t->kind;
        if (s->kind != t->kind || s->sym_num != t->sym_num)
            return false;
        const rel *a = s->first_arg;
        const rel *b = t->first_arg;
        if (!a || !b)
            return !a && !b;
        for (; a->next_arg && b->next_arg; a = a->next_arg, b = b->next_arg)
            if (!same_shape(a->arg, b->arg))
                return false;
        if (a->next_arg || b->next_arg)
            return false;
        s = a->arg;
        t = b->arg;
    }
}

bool check_input_demodulator(clause *c)
{
    if (literal_total(c) != 1 || is_answer(c->literals))
        return false;
    term *atom = c->literals->atom;
    if (atom_type(atom) == COND_DEMOD) {
        term *eq = equality_of(atom);
        return !terms_identical(lhs_of(eq), rhs_of(eq));
    }
    if (atom_type(atom) != POS_EQUALITY || terms_identical(lhs_of(atom), rhs_of(atom)))
        return false;
    term *lhs = lhs_of(atom);
    term *rhs = rhs_of(atom);
    if (flag(LRPO)) {
        if (lrpo_greater(lhs, rhs))
            return true;
        if (lrpo_greater(rhs, lhs)) {
            std::printf("Flipping following input demodulator due to lrpo ordering: ");
            print_clause(stdout, c);
            swap_sides(atom);
            return true;
        }
        std::printf("LRPO dependent demodulator: ");
        print_clause(stdout, c);
        set_atom_type(atom, LEX_DEP_DEMOD);
        return true;
    }
    if (same_shape(lhs, rhs)) {
        std::printf("lex dependent demodulator: ");
        print_clause(stdout, c);
        set_atom_type(atom, LEX_DEP_DEMOD);
    }
    return true;
}

new_demod_kind demodulator_kind_of(const clause *c)
{
    term *atom = c->literals->atom;
    term *lhs = lhs_of(atom);
    term *rhs = rhs_of(atom);
    if (atom->flags & ORIENTED_EQ_BIT) {
        if (flag(LRPO))
            return PLAIN_DEMODULATOR;
        if (variables_within(rhs, lhs)) {
            if (flag(DYNAMIC_DEMOD_ALL))
                return PLAIN_DEMODULATOR;
            // Weights are 32-bit: their difference is taken wide.
            long long wl = term_weight(lhs, term_weight_index);
            long long wr = term_weight(rhs, term_weight_index);
            if (wr <= parm(DYNAMIC_DEMOD_RHS) && wl - wr >= parm(DYNAMIC_DEMOD_DEPTH))
                return PLAIN_DEMODULATOR;
        }
    }
    if (flag(DYNAMIC_DEMOD_LEX_DEP)) {
        if (flag(LRPO)) {
            if (variables_within(rhs, lhs) && !terms_identical(lhs, rhs))
                return LEX_DEP_DEMODULATOR;
        } else if (flag(DYNAMIC_DEMOD_ALL) && same_shape(lhs, rhs) && !terms_identical(lhs, rhs)) {
            return LEX_DEP_DEMODULATOR;
        }
    }
    return NOT_A_DEMODULATOR;
}

clause *make_new_demodulator(clause *c, new_demod_kind kind)
{
    stats[NEW_DEMODULATOR_COUNT]++;
    clause *d = duplicate_clause(c);
    cl_integrate(d);
    if (kind == LEX_DEP_DEMODULATOR)
        set_atom_type(d->literals->atom, LEX_DEP_DEMOD);
    if (flag(BACK_DEMOD))
        c->literals->atom->flags |= SCRATCH_BIT;
    set_history(d, NEW_DEMOD_RULE, c->id);
    if (!flag(DEMOD_LINEAR)) {
        if (!demod_tree)
            demod_tree = get_imd_tree();
        imd_add_demodulator(d, demod_tree);
    }
    append_clause(demodulators, d);
    return d;
}

void back_demodulate(clause *d, clause *c, int print_flag, list *l)
{
    // The demodulator may be gone already (rewritten itself by an earlier one).
    if (!d || !d->literals)
        return;
    term_ptr *candidates = back_demod_candidates(d->literals->atom);
    clause_ptr *found = nullptr;
    while (term_ptr *p = candidates) {
        clauses_containing(p->t, &found);
        candidates = p->next;
        free_term_ptr(p);
    }

    for (clause_ptr *p = found; p; p = p->next) {
        clause *r = p->c;
        if (r == d || r == c)
            continue;
        list *owner = r->owner_list;
        if (owner == usable) {
            clock_guard timing(UN_INDEX_TIME);
            unindex_literals(r);
            unindex_clash_literals(r);
        } else if (owner == sos) {
            clock_guard timing(UN_INDEX_TIME);
            unindex_literals(r);
        } else if (owner == demodulators) {
            term *atom = r->literals->atom;
            if (atom_type(atom) == COND_DEMOD)
                continue;
            if (!flag(DEMOD_LINEAR)) {
                clock_guard timing(UN_INDEX_TIME);
                imd_delete(r, demod_tree);
            }
            if (r->history && r->history->i == NEW_DEMOD_RULE) {
                // A dynamic copy goes; the clause it was made from is handled on its own.
                remove_clause(r);
                defer_clause_free(r);
                continue;
            }
            set_atom_type(atom, POS_EQUALITY);
        } else {
            continue; // left the searched lists meanwhile
        }
        stats[BACK_DEMODULATED_COUNT]++;
        if (flag(PRINT_BACK_DEMOD) || print_flag)
            std::printf("    >> back demodulating %d with %d.\n", r->id, d->id);
        remove_clause(r);
        clause *n = duplicate_clause(r);
        set_history(n, BACK_DEMOD_RULE, r->id);
        defer_clause_free(r);
        clock_pause outside_back_demod(BACK_DEMOD_TIME);
        clock_pause outside_post_proc(POST_PROC_TIME);
        hand_new_clause(n, 0, l);
    }
    free_clause_ptr_list(found);
}

namespace {

// plain_match below: bound[v] set when the variable v has a value in value[v].
struct plain_bindings
{
    const term *value[MAX_VARS];
    unsigned long long bound = 0;
};

bool plain_match(const term *p, const term *t, plain_bindings *b)
{
    if (p->kind == VARIABLE) {
        if (p->var_num >= MAX_VARS)
            return false;
        unsigned long long bit = 1ull << p->var_num;
        if (b->bound & bit)
            return terms_identical(b->value[p->var_num], t);
        b->bound |= bit;
        b->value[p->var_num] = t;
        return true;
    }
    if (t->kind == VARIABLE || p->sym_num != t->sym_num || p->kind != t->kind)
        return false;
    for (const rel *r1 = p->first_arg, *r2 = t->first_arg; r1 && r2;
         r1 = r1->next_arg, r2 = r2->next_arg)
        if (!plain_match(r1->arg, r2->arg, b))
            return false;
    return true;
}

// Whether the demodulator lhs = rhs rewrites the candidate (a lex-dependent one only
// to a smaller instance). No bindings remain. With prefilter, a candidate that lhs
// does not match is refused without taking bindings.
[[gnu::always_inline]] inline bool demodulator_rewrites(term *lhs, term *rhs, bool lex_dependent,
                                                        term *cand, context *c, bool prefilter)
{
    if (prefilter && !lhs_matches(lhs, cand))
        return false;
    trail *tr = nullptr;
    if (!match(lhs, c, cand, &tr))
        return false;
    bool ok = true;
    if (lex_dependent) {
        term *inst = apply(rhs, c);
        ok = flag(LRPO) ? lrpo_greater(cand, inst) != 0 : term_order(inst, cand) == LESS;
        zap_term(inst);
    }
    undo_trail(tr);
    return ok;
}

void push_term(term_ptr **lp, term *t)
{
    term_ptr *n = new_term_ptr();
    n->t = t;
    n->next = *lp;
    *lp = n;
}

} // namespace

bool lhs_matches(const term *lhs, const term *t)
{
    plain_bindings b;
    return plain_match(lhs, t, &b);
}

term_ptr *back_demod_candidates(term *demod_atom)
{
    term *eq = atom_type(demod_atom) == COND_DEMOD ? term_arg(demod_atom, 1) : demod_atom;
    term *lhs = eq->first_arg->arg;
    term *rhs = eq->first_arg->next_arg->arg;
    bool lex_dependent = atom_type(demod_atom) == LEX_DEP_DEMOD;
    // Under match_filters most candidates, which the left side does not match, take no
    // bindings (a variable beyond a context is left to match, which ends the run).
    bool prefilter = flag(MATCH_FILTERS) && max_var_num(lhs) < MAX_VARS;
    context *c = get_context();
    c->multiplier = 1;
    term_ptr *result = nullptr;
    if (flag(INDEX_FOR_BACK_DEMOD)) {
        if (lhs->kind == VARIABLE) {
            // Every term is an instance of a variable; the index takes no variable query.
            fpa_tree *q = fpa_query_all(back_demod_index);
            while (term *cand = fpa_next_candidate(q, 0))
                if (demodulator_rewrites(lhs, rhs, lex_dependent, cand, c, prefilter))
                    push_term(&result, cand);
        } else {
            // Candidates of one list of the query: those on all its paths are matched.
            fpa_tree *q = fpa_shortest_leaf(
                fpa_build_query(lhs, QUERY_INSTANCES, parm(FPA_TERMS), back_demod_index));
            static fpa_instance_probe probe;
            static std::vector<term *> passed;
            fpa_probe_set(&probe, lhs, parm(FPA_TERMS));
            fpa_instance_candidates(q, &probe, &passed);
            for (term *cand : passed)
                if (demodulator_rewrites(lhs, rhs, lex_dependent, cand, c, prefilter))
                    push_term(&result, cand);
        }
    } else {
        for (int b = 0; b < TERM_TAB_SIZE; b++)
            for (term_ptr *p = term_tab_bucket(b); p; p = p->next)
                if (demodulator_rewrites(lhs, rhs, lex_dependent, p->t, c, prefilter))
                    push_term(&result, p->t);
        for (term_ptr *p = bd_kludge_list(); p; p = p->next)
            if (demodulator_rewrites(lhs, rhs, lex_dependent, p->t, c, prefilter))
                push_term(&result, p->t);
    }
    free_context(c);
    return result;
}

void demodulated_copy(clause *c, list *l)
{
    clause *copy = duplicate_clause(c);
    append_history(copy, COPY_RULE);
    append_history(copy, c->id);
    demod_cl(copy);
    hand_new_clause(copy, 0, l);
}

void reset_demod()
{
    demod_limit_notice_given = 0;
    condition_depth = 0;
    imd_condition_normal_form = condition_normal_form;
}

} // namespace tarlo
