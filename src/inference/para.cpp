// Paramodulation. The into-position of a paramodulant is the one path of
// path_mark links from its atom down to the into-term: para_into sets the marks
// walking down the given clause, para_from sets them climbing up the containment
// chains from a candidate term. The walks recurse once per nesting level with small
// frames; the retrieval and building work sits in separate functions.
#include "inference/para.h"

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/order.h"
#include "core/share.h"
#include "core/term.h"
#include "index/fpa.h"
#include "inference/resolve.h"
#include "language/term_print.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

// Context numbers: the into clause reads in 0, the from clause in 1.
constexpr int INTO_MULT = 0;
constexpr int FROM_MULT = 1;

// What one run of a rule shares with its walks.
struct para_run
{
    clause *given;
    context *into_ctx;
    context *from_ctx;
    literal *into_lit; // para_into: the given clause's literal being walked
    rel *into_top;     // para_into: the argument of its atom being walked
    term *alpha;       // para_from: the from-term
    term *into_term;   // para_from: the candidate being climbed from
    para_positions positions;
};

inline literal *literal_of(const term *atom)
{
    return static_cast<literal *>(atom->contained_in);
}

// Under ordered_para, whether the instance of side is smaller than that of other,
// both read in c. A side greater than the other in LRPO stays greater in every
// instance, so no instance is built then.
bool instance_smaller(term *side, term *other, context *c)
{
    if (!ordered_para)
        return false;
    if (flag(LRPO) && lrpo_greater(side, other))
        return false;
    term *s = apply(side, c);
    term *o = apply(other, c);
    bool smaller = equality_order_greater(o, s);
    zap_term(s);
    zap_term(o);
    return smaller;
}

// Under ordered_para with a literal selection, paramodulation goes only from and
// into the literals binary resolution may resolve upon: a clause with a selected
// negative literal takes part through that literal alone.
bool para_literal_allowed(const literal *l)
{
    return !ordered_para || binary_selection == literal_selection::NONE || binary_resolvable(l);
}

// Under ordered_para, whether the from-term alpha (read in c) ends up smaller than
// the other side of its equality.
bool from_side_smaller(term *alpha, context *c)
{
    if (!ordered_para)
        return false;
    const rel *r = static_cast<const rel *>(alpha->contained_in);
    const term *eq = r->arg_of;
    term *other = r == eq->first_arg ? eq->first_arg->next_arg->arg : eq->first_arg->arg;
    return instance_smaller(alpha, other, c);
}

// Under ordered_para, whether the into-position under the top argument link top of
// an equality literal's atom ends up in the smaller side (read in c).
bool into_side_smaller(const literal *l, const rel *top, context *c)
{
    if (!ordered_para || (lit_type(l) != POS_EQUALITY && lit_type(l) != NEG_EQUALITY))
        return false;
    const rel *left = l->atom->first_arg;
    if (!left || !left->next_arg)
        return false;
    const rel *other = top == left ? left->next_arg : left;
    return instance_smaller(top->arg, other->arg, c);
}

// An atom is the one COMPLEX term whose var_num (its literal type) is nonzero.
inline bool is_atom_node(const term *t)
{
    return t->kind == COMPLEX && t->var_num != 0;
}

// Number of l among all literals of its clause, from 1.
int literal_number(const literal *l)
{
    int n = 1;
    for (const literal *m = l->clause->literals; m != l; m = m->next)
        n++;
    return n;
}

// The equality literal holding the from-term alpha, and alpha's side (1 left, 2 right).
literal *from_literal(const term *alpha, int *side)
{
    const rel *r = static_cast<const rel *>(alpha->contained_in);
    const term *eq = r->arg_of;
    *side = r == eq->first_arg ? 1 : 2;
    return literal_of(eq);
}

// Appends a literal with l's sign and literal type and the atom a.
literal **append_literal(clause *p, literal **tail, const literal *l, term *a)
{
    literal *n = get_literal();
    n->clause = p;
    n->sign = l->sign;
    n->atom = a;
    set_atom_type(a, atom_type(l->atom));
    a->contained_in = n;
    *tail = n;
    return &n->next;
}

void push_into_position(history_tail *h, const para_positions *pos)
{
    history_push(h, position_group(pos->count));
    for (int i = 0; i < pos->count; i++)
        history_push(h, pos->at(i));
}

void push_from_position(history_tail *h, const term *alpha)
{
    int side = 0;
    const literal *fl = from_literal(alpha, &side);
    history_push(h, position_group(2));
    history_push(h, real_literal_index(fl));
    history_push(h, side);
}

// [para_into,into.positions,from.literal.side]: the into clause is the given one.
void para_into_history(clause *p, const literal *into_lit, const term *alpha,
                       const para_positions *pos)
{
    int side = 0;
    history_tail h{&p->history};
    history_push(&h, PARA_INTO_RULE);
    history_push(&h, into_lit->clause->id);
    if (flag(DETAILED_HISTORY))
        push_into_position(&h, pos);
    history_push(&h, from_literal(alpha, &side)->clause->id);
    if (flag(DETAILED_HISTORY))
        push_from_position(&h, alpha);
}

// [para_from,from.literal.side,into.positions]: the from clause is the given one.
void para_from_history(clause *p, const literal *into_lit, const term *alpha,
                       const para_positions *pos)
{
    int side = 0;
    history_tail h{&p->history};
    history_push(&h, PARA_FROM_RULE);
    history_push(&h, from_literal(alpha, &side)->clause->id);
    if (flag(DETAILED_HISTORY))
        push_from_position(&h, alpha);
    history_push(&h, into_lit->clause->id);
    if (flag(DETAILED_HISTORY))
        push_into_position(&h, pos);
}

// Counts the paramodulant and passes it on with the rule's clock stopped meanwhile.
void hand_over(clause *p, const clause *given, stat_index counter, clock_index clk)
{
    stats[GENERATED_COUNT]++;
    stats[counter]++;
    if (hot_inference_test && hot_inference_test())
        p->heat = static_cast<signed char>(given->heat + 1);
    clock_pause outside(clk);
    resolvent_sink(p);
}

// ---- para_into

// Every from-term unifying with t, the term under the marked path of the given
// clause's literal, gives a paramodulant.
[[gnu::noinline]] void into_candidates(term *t, para_run *run)
{
    fpa_tree *q = t->kind == VARIABLE
                      ? fpa_query_all(para_from_index)
                      : fpa_build_query(t, QUERY_UNIFY, parm(FPA_TERMS), para_from_index);
    for (term *alpha; (alpha = fpa_next_candidate(q, 0)) != nullptr;) {
        trail *tr = nullptr;
        int side = 0;
        if (!para_literal_allowed(from_literal(alpha, &side)))
            continue;
        if (!unify(t, run->into_ctx, alpha, run->from_ctx, &tr))
            continue;
        if (from_side_smaller(alpha, run->from_ctx) ||
            into_side_smaller(run->into_lit, run->into_top, run->into_ctx)) {
            undo_trail(tr);
            continue;
        }
        clause *p = build_paramodulant(alpha, run->from_ctx, t, run->into_lit, run->into_ctx,
                                       &run->positions);
        undo_trail(tr);
        para_into_history(p, run->into_lit, alpha, &run->positions);
        hand_over(p, run->given, PARA_INTO_GENERATED, PARA_INTO_TIME);
    }
}

// Inner positions first, then t itself.
void paramodulate_into_term(term *t, para_run *run)
{
    if (t->kind == COMPLEX) {
        for (rel *r = t->first_arg; r; r = r->next_arg) {
            if (!r->clashable)
                continue;
            r->path_mark = 1;
            paramodulate_into_term(r->arg, run);
            r->path_mark = 0;
        }
    }
    into_candidates(t, run);
}

// ---- para_from

[[gnu::noinline]] void from_paramodulant(term *atom, para_run *run)
{
    literal *into_lit = literal_of(atom);
    if (flag(PARA_INTO_UNITS_ONLY) && !is_unit(into_lit->clause))
        return;
    if (!para_literal_allowed(into_lit))
        return;
    if (ordered_para) {
        const rel *top = atom->first_arg;
        while (top && !top->path_mark)
            top = top->next_arg;
        if (top && into_side_smaller(into_lit, top, run->into_ctx))
            return;
    }
    clause *p = build_paramodulant(run->alpha, run->from_ctx, run->into_term, into_lit,
                                   run->into_ctx, &run->positions);
    para_from_history(p, into_lit, run->alpha, &run->positions);
    hand_over(p, run->given, PARA_FROM_GENERATED, PARA_FROM_TIME);
}

// Every marked path from an atom down to the candidate, through clashable links.
void climb(term *s, para_run *run)
{
    if (is_atom_node(s)) {
        from_paramodulant(s, run);
        return;
    }
    for (rel *r = first_clashable(s); r; r = next_clashable(r)) {
        r->path_mark = 1;
        climb(r->arg_of, run);
        r->path_mark = 0;
    }
}

void paramodulate_from(term *alpha, para_run *run)
{
    fpa_tree *q;
    if (alpha->kind == VARIABLE) {
        if (!flag(PARA_FROM_VARS))
            return;
        q = fpa_query_all(para_into_index);
    } else {
        q = fpa_build_query(alpha, QUERY_UNIFY, parm(FPA_TERMS), para_into_index);
    }
    run->alpha = alpha;
    for (term *u; (u = fpa_next_candidate(q, 0)) != nullptr;) {
        trail *tr = nullptr;
        if (!unify(u, run->into_ctx, alpha, run->from_ctx, &tr))
            continue;
        if (from_side_smaller(alpha, run->from_ctx)) {
            undo_trail(tr);
            continue;
        }
        run->into_term = u;
        climb(u, run);
        undo_trail(tr);
    }
}

void start_run(para_run *run, clause *given)
{
    run->given = given;
    run->into_ctx = get_context();
    run->into_ctx->multiplier = INTO_MULT;
    run->from_ctx = get_context();
    run->from_ctx->multiplier = FROM_MULT;
    run->into_lit = nullptr;
    run->into_top = nullptr;
    run->alpha = nullptr;
    run->into_term = nullptr;
    run->positions.clear();
}

void end_run(para_run *run)
{
    free_context(run->from_ctx);
    free_context(run->into_ctx);
}

} // namespace

term *apply_substitute(term *t, term *into_term, context *into_context, term *beta,
                       context *from_context, para_positions *positions)
{
    if (t == into_term)
        return apply(beta, from_context);
    int all = flag(PARA_ALL);
    if (t->kind != COMPLEX) {
        if (all)
            return apply(t, into_context);
        print_term_nl(t);
        abnormal_end("apply_substitute, term not COMPLEX.");
    }
    term *n = new_term();
    n->kind = COMPLEX;
    n->sym_num = t->sym_num;
    rel **link = &n->first_arg;
    int i = 1;
    for (rel *r = t->first_arg; r; r = r->next_arg, i++) {
        rel *nr = new_rel();
        *link = nr;
        link = &nr->next_arg;
        if (r->path_mark || all) {
            positions->push(i);
            nr->arg =
                apply_substitute(r->arg, into_term, into_context, beta, from_context, positions);
        } else {
            nr->arg = apply(r->arg, into_context);
        }
    }
    return n;
}

clause *build_paramodulant(term *alpha, context *from_context, term *into_term,
                           literal *into_literal, context *into_context, para_positions *positions)
{
    int side = 0;
    const literal *fl = from_literal(alpha, &side);
    const term *eq = fl->atom;
    term *beta = side == 1 ? eq->first_arg->next_arg->arg : eq->first_arg->arg;

    clause *p = get_clause();
    positions->clear();
    positions->push(literal_number(into_literal));
    int all = flag(PARA_ALL);
    literal **tail = &p->literals;
    for (const literal *l = into_literal->clause->literals; l; l = l->next) {
        term *a = l == into_literal || all ? apply_substitute(l->atom, into_term, into_context,
                                                              beta, from_context, positions)
                                           : apply(l->atom, into_context);
        tail = append_literal(p, tail, l, a);
    }
    for (const literal *l = fl->clause->literals; l; l = l->next)
        if (l != fl)
            tail = append_literal(p, tail, l, apply(l->atom, from_context));
    set_literal_counts(p);
    return p;
}

void para_into_given(clause *given)
{
    if (flag(PARA_INTO_UNITS_ONLY) && !is_unit(given))
        return;
    clock_guard timing(PARA_INTO_TIME);
    para_run run;
    start_run(&run, given);
    for (literal *l = given->literals; l; l = l->next) {
        if (lit_type(l) == ANSWER_LIT || !para_literal_allowed(l))
            continue;
        run.into_lit = l;
        for (rel *r = l->atom->first_arg; r; r = r->next_arg) {
            if (!r->clashable)
                continue;
            run.into_top = r;
            r->path_mark = 1;
            paramodulate_into_term(r->arg, &run);
            r->path_mark = 0;
        }
    }
    end_run(&run);
}

void para_from_given(clause *given)
{
    if (flag(PARA_FROM_UNITS_ONLY) && !is_unit(given))
        return;
    clock_guard timing(PARA_FROM_TIME);
    para_run run;
    start_run(&run, given);
    for (literal *l = given->literals; l; l = l->next) {
        if (lit_type(l) != POS_EQUALITY || !para_literal_allowed(l))
            continue;
        rel *left = l->atom->first_arg;
        rel *right = left ? left->next_arg : nullptr;
        if (!right || terms_identical(left->arg, right->arg))
            continue;
        if (flag(PARA_FROM_LEFT) && !para_side_excluded(left->arg, right->arg))
            paramodulate_from(left->arg, &run);
        if (flag(PARA_FROM_RIGHT) && !para_side_excluded(right->arg, left->arg))
            paramodulate_from(right->arg, &run);
    }
    end_run(&run);
}

} // namespace tarlo
