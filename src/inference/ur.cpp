// UR resolution: the clash nodes of each target, filled and run through the clash
// engine with unit satellites.
#include "inference/ur.h"

#include "base/clocks.h"
#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "index/fpa.h"
#include "inference/resolve.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

// Context multipliers. The given clause as satellite: given 0, nucleus 1, node
// satellites 2, 3, ...; the given clause as nucleus: 0, node satellites 1, 2, ....
constexpr int GIVEN_MULT = 0;
constexpr int NUCLEUS_MULT = 1;

inline literal *literal_of(const term *atom)
{
    return static_cast<literal *>(atom->contained_in);
}

// A chain of count nodes, not yet given a literal, whose satellite contexts have the
// multipliers first_mult, first_mult + 1, ....
clash_nd *make_nodes(int count, int first_mult)
{
    clash_nd *first = nullptr;
    clash_nd *last = nullptr;
    for (int i = 0; i < count; i++) {
        clash_nd *n = get_clash_nd();
        n->sat_context = get_context();
        n->sat_context->multiplier = first_mult + i;
        n->prev = last;
        if (last)
            last->next = n;
        else
            first = n;
        last = n;
    }
    return first;
}

// Gives the nodes, in order, the real literals of nucleus other than target and
// other than skip (the literal the given clause resolves, or null). *given_position
// gets 1 + the number of them before skip. 0 when the count does not fit the chain.
int fill_nodes(clash_nd *first, const clause *nucleus, const literal *target, const literal *skip,
               int *given_position)
{
    clash_nd *n = first;
    int placed = 0;
    *given_position = 0;
    for (const literal *l = nucleus->literals; l; l = l->next) {
        if (l == skip) {
            *given_position = placed + 1;
            continue;
        }
        if (l == target || is_answer(l))
            continue;
        if (!n)
            return 0;
        n->nuc_atom = l->atom;
        n->search_index = l->sign ? clash_neg_index : clash_pos_index;
        // An evaluable literal needs a unit satellite here like any other.
        n->is_evaluable = false;
        n = n->next;
        placed++;
    }
    return n == nullptr;
}

// The target followed by the nucleus's answer literals, as a rest list.
literal *target_rest(const clause *nucleus, const literal *target)
{
    literal *rest = nullptr;
    literal **tail = add_rest_literal(&rest, target);
    for (const literal *l = nucleus->literals; l; l = l->next)
        if (is_answer(l))
            tail = add_rest_literal(tail, l);
    return rest;
}

// The given unit clause as a satellite of every usable nucleus it resolves with.
void ur_given_satellite(clause *given)
{
    literal *sat = nullptr;
    literal *given_rest = nullptr;
    literal **rest_tail = &given_rest;
    for (literal *l = given->literals; l; l = l->next) {
        if (is_answer(l))
            rest_tail = add_rest_literal(rest_tail, l);
        else
            sat = l;
    }
    context *given_ctx = get_context();
    given_ctx->multiplier = GIVEN_MULT;
    context *nuc_ctx = get_context();
    nuc_ctx->multiplier = NUCLEUS_MULT;

    fpa_table *index = sat->sign ? clash_neg_index : clash_pos_index;
    fpa_tree *q = fpa_build_query(sat->atom, QUERY_UNIFY, parm(FPA_LITERALS), index);
    for (term *a; (a = fpa_next_candidate(q, 0)) != nullptr;) {
        const literal *al = literal_of(a);
        clause *nucleus = al->clause;
        int real = real_literal_total(nucleus);
        if (real < 2)
            continue;
        trail *tr = nullptr;
        if (!unify(sat->atom, given_ctx, a, nuc_ctx, &tr))
            continue;
        clash_nd *nodes = make_nodes(real - 2, NUCLEUS_MULT + 1);
        int target_position = 0;
        for (const literal *t = nucleus->literals; t; t = t->next) {
            target_position++;
            if (t == al || is_answer(t))
                continue;
            int given_position = 0;
            if (!fill_nodes(nodes, nucleus, t, al, &given_position))
                abnormal_end("ur_res: too many clash nodes (sat).");
            literal *rest = target_rest(nucleus, t);
            given_satellite gs{sat, given_rest, given_ctx};
            run_clash({nodes, nuc_ctx, rest, nucleus, &gs, is_unit, resolution_rule::UR,
                       given_position, target_position});
            free_rest_literals(rest);
        }
        free_clash_nodes(nodes);
        undo_trail(tr);
    }
    free_context(nuc_ctx);
    free_context(given_ctx);
    free_rest_literals(given_rest);
}

// The given clause, with real real literals, as the nucleus, once per target.
void ur_given_nucleus(clause *given, int real)
{
    context *nuc_ctx = get_context();
    nuc_ctx->multiplier = GIVEN_MULT;
    clash_nd *nodes = make_nodes(real - 1, GIVEN_MULT + 1);
    int target_position = 0;
    for (const literal *t = given->literals; t; t = t->next) {
        target_position++;
        if (is_answer(t))
            continue;
        int unused = 0;
        if (!fill_nodes(nodes, given, t, nullptr, &unused))
            abnormal_end("ur_res: too many clash nodes (nuc).");
        literal *rest = target_rest(given, t);
        run_clash({nodes, nuc_ctx, rest, given, nullptr, is_unit, resolution_rule::UR, 0,
                   target_position});
        free_rest_literals(rest);
    }
    free_clash_nodes(nodes);
    free_context(nuc_ctx);
}

} // namespace

void resolve_ur(clause *given)
{
    int real = real_literal_total(given);
    if (real == 0)
        return;
    clock_guard timing(UR_TIME);
    if (real == 1)
        ur_given_satellite(given);
    else
        ur_given_nucleus(given, real);
}

} // namespace tarlo
