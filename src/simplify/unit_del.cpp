// Unit deletion of new clauses through the subsumption trees, and back unit deletion
// with a new unit through the literal path indexes.
#include "simplify/unit_del.h"

#include <cstdio>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "clause/sink.h"
#include "core/term.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "inference/resolve.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

// The highest multiplier answer instances are read with: 1022 * 64 + 63 still fits a
// variable number. Reaching it takes over 64 new variables, so the renumbering that
// follows fails anyway and the run ends with its message.
constexpr int LAST_ANSWER_MULTIPLIER = 1022;

inline literal *literal_of(const term *atom)
{
    return static_cast<literal *>(atom->contained_in);
}

int_ptr *history_item(int value)
{
    int_ptr *p = new_int_ptr();
    p->i = value;
    return p;
}

// The unit d has deleted a literal of c: d's id ends c's history, and the instances
// of d's answer literals under the retrieval's bindings in ctx go in front of
// *answers (*made set when there is one). All answers of one unit are read with one
// multiplier, so a variable they share stays shared; the multiplier moves on only
// when they brought new variables, which keeps them apart from the next unit's.
void take_unit(clause *c, const clause *d, context *ctx, int_ptr ***history_end, literal **answers,
               int *made)
{
    **history_end = history_item(d->id);
    *history_end = &(**history_end)->next;
    int fresh = 0;
    for (const literal *l = d->literals; l; l = l->next) {
        if (!is_answer(l))
            continue;
        literal *n = get_literal();
        n->clause = c;
        n->sign = l->sign;
        n->atom = apply(l->atom, ctx);
        set_atom_type(n->atom, ANSWER_LIT);
        n->atom->contained_in = n;
        n->next = *answers;
        *answers = n;
        *made = 1;
        // c's own variables are below 64 (renumbered); new ones are multiplier * 64 + v.
        if (max_var_num(n->atom) >= ctx->multiplier * MAX_VARS)
            fresh = 1;
    }
    if (fresh && ctx->multiplier < LAST_ANSWER_MULTIPLIER)
        ctx->multiplier++;
}

} // namespace

int unit_del(clause *c)
{
    context *ctx = get_context();
    ctx->multiplier = 1;
    int_ptr *last_item = nullptr;
    int_ptr **history_end = &c->history;
    for (int_ptr *p = c->history; p; p = p->next) {
        last_item = p;
        history_end = &p->next;
    }
    literal *answers = nullptr;
    int deleted = 0;
    int answers_made = 0;

    literal **link = &c->literals;
    for (literal *l = c->literals; l;) {
        literal *next = l->next;
        is_tree *root = l->sign ? neg_is_tree : pos_is_tree;
        fsub_pos *pos = nullptr;
        int gone = 0;
        // A unit's atom is the leading one of its clause.
        for (term *a = is_next_candidate(l->atom, ctx, root, &pos, true); a;
             a = is_next_candidate(nullptr, ctx, root, &pos, true)) {
            const clause *d = literal_of(a)->clause;
            if (d->owner_list == passive || real_literal_total(d) != 1)
                continue;
            *link = next;
            take_unit(c, d, ctx, &history_end, &answers, &answers_made);
            l->atom->contained_in = nullptr;
            zap_term(l->atom);
            free_literal(l);
            is_cancel_retrieval(pos, ctx);
            stats[UNIT_DELETION_COUNT]++;
            gone = 1;
            break;
        }
        if (gone)
            deleted = 1;
        else
            link = &l->next;
        l = next;
    }
    // link is now the end of what is left of c.
    *link = answers;
    set_literal_counts(c);

    if (deleted) {
        if (answers_made && !number_variables(c)) {
            print_clause(stdout, c);
            abnormal_end("unit_del, too many variables introduced.");
        }
        int_ptr *item = history_item(UNIT_DEL_RULE);
        if (last_item) {
            item->next = last_item->next;
            last_item->next = item;
        } else {
            item->next = c->history;
            c->history = item;
        }
    }
    free_context(ctx);
    return deleted;
}

void back_unit_deletion(clause *c, int input_flag)
{
    literal *unit = c->literals;
    while (unit && is_answer(unit))
        unit = unit->next;
    if (!unit)
        return;
    fpa_table *index = unit->sign ? neg_lit_index : pos_lit_index;
    fpa_tree *q = fpa_build_query(unit->atom, QUERY_INSTANCES, parm(FPA_LITERALS), index);
    // The unit's variables are bound by matching to subterms of the other clause read
    // literally, so that clause is instantiated with multiplier 0 to keep its variables
    // the same wherever they arrive; the unit's own unbound variables (in its answer
    // literals only) are read with 1, apart from them.
    context *unit_ctx = get_context();
    unit_ctx->multiplier = 1;
    context *other_ctx = get_context();
    other_ctx->multiplier = 0;
    for (term *b; (b = fpa_next_candidate(q, 0)) != nullptr;) {
        clause *d = literal_of(b)->clause;
        trail *tr = nullptr;
        if (!match(unit->atom, unit_ctx, b, &tr))
            continue;
        if (d->owner_list != usable && d->owner_list != sos) {
            undo_trail(tr);
            continue;
        }
        clause *r = build_binary_resolvent(unit->atom, unit_ctx, b, other_ctx);
        r->history->i = BACK_UNIT_DEL_RULE;
        undo_trail(tr);
        stats[GENERATED_COUNT]++;
        stats[BACK_UNIT_DEL_GENERATED]++;
        if (d->owner_list == usable) {
            r->marks |= MOVE_TO_USABLE_MARK;
            print_clause(stdout, r);
        }
        clock_pause outside(BACK_UNIT_DEL_TIME);
        hand_new_clause(r, input_flag, sos);
    }
    free_context(other_ctx);
    free_context(unit_ctx);
}

} // namespace tarlo
