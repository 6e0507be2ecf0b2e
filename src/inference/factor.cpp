// Factoring and factor simplification.
#include "inference/factor.h"

#include "base/clocks.h"
#include "base/limits.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "core/term.h"
#include "search/process.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

// The factor of c for the pair whose second literal is dropped, under ctx.
clause *build_factor(const clause *c, const literal *dropped, context *ctx)
{
    clause *f = get_clause();
    literal **tail = &f->literals;
    for (const literal *l = c->literals; l; l = l->next) {
        if (l == dropped)
            continue;
        literal *n = get_literal();
        n->clause = f;
        n->sign = l->sign;
        n->atom = apply(l->atom, ctx);
        set_atom_type(n->atom, atom_type(l->atom));
        n->atom->flags = static_cast<unsigned char>(l->atom->flags & ORIENTED_EQ_BIT);
        n->atom->contained_in = n;
        *tail = n;
        tail = &n->next;
    }
    set_literal_counts(f);
    return f;
}

} // namespace

clause *next_factor(clause *c, literal **l1, literal **l2)
{
    literal *a = *l1;
    literal *b;
    if (!a) {
        a = c->literals;
        b = a ? a->next : nullptr;
    } else {
        b = (*l2)->next;
    }
    // One context for the whole clause; multiplier 0 keeps the variable numbers.
    context *ctx = get_context();
    ctx->multiplier = 0;
    for (; a; a = a->next, b = a ? a->next : nullptr) {
        for (; b; b = b->next) {
            limit_tick();
            if (a->sign != b->sign)
                continue;
            trail *tr = nullptr;
            if (unify(a->atom, ctx, b->atom, ctx, &tr)) {
                clause *f = build_factor(c, b, ctx);
                undo_trail(tr);
                free_context(ctx);
                *l1 = a;
                *l2 = b;
                return f;
            }
        }
    }
    free_context(ctx);
    return nullptr;
}

void factor_clause(clause *c, list *lst)
{
    literal *l1 = nullptr;
    literal *l2 = nullptr;
    for (clause *f; (f = next_factor(c, &l1, &l2)) != nullptr;) {
        append_history(f, FACTOR_RULE);
        append_history(f, c->id);
        if (flag(DETAILED_HISTORY)) {
            append_history(f, real_literal_index(l1));
            append_history(f, real_literal_index(l2));
        }
        stats[GENERATED_COUNT]++;
        stats[FACTORS_GENERATED]++;
        clock_pause outside_factor(FACTOR_TIME);
        clock_pause outside_post_proc(POST_PROC_TIME);
        pre_process(f, 0, lst);
    }
}

int factor_simplify(clause *c)
{
    int count = 0;
    literal *l1 = nullptr;
    literal *l2 = nullptr;
    for (clause *f; (f = next_factor(c, &l1, &l2)) != nullptr;) {
        if (!clause_subsumes(f, c)) {
            free_unintegrated_clause(f);
            continue;
        }
        literal *old = c->literals;
        c->literals = f->literals;
        f->literals = old;
        for (literal *l = c->literals; l; l = l->next)
            l->clause = c;
        for (literal *l = f->literals; l; l = l->next)
            l->clause = f;
        set_literal_counts(c);
        set_literal_counts(f);
        free_unintegrated_clause(f);
        count++;
        if (flag(DETAILED_HISTORY))
            append_history(c, FACTOR_SIMP_RULE);
        l1 = nullptr;
        l2 = nullptr;
    }
    return count;
}

} // namespace tarlo
