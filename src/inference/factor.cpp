// Factoring and factor simplification.
#include "inference/factor.h"

#include "base/clocks.h"
#include "base/limits.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/sink.h"
#include "core/pool.h"
#include "core/term.h"
#include "inference/resolve.h"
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

// Bindings of the pre-test below, read literally; cleared after each literal pair.
context pretest_ctx;

void clear_pretest()
{
    for (unsigned long long b = pretest_ctx.bound_vars; b; b &= b - 1)
        pretest_ctx.terms[__builtin_ctzll(b)] = nullptr;
    pretest_ctx.bound_vars = 0;
}

// Whether t, read under the unifier u (its instance as the factor has it), matches
// onto s, a term of the clause read literally; the matching bindings go to pretest_ctx.
bool instance_matches(const term *t, const context *u, const term *s)
{
    while (u && t->kind == VARIABLE && u->terms[t->var_num]) {
        const context *next = u->contexts[t->var_num];
        t = u->terms[t->var_num];
        u = next;
    }
    if (t->kind == VARIABLE) {
        int v = t->var_num;
        if (const term *b = pretest_ctx.terms[v])
            return terms_identical(b, s);
        note_binding(&pretest_ctx, v);
        pretest_ctx.terms[v] = const_cast<term *>(s);
        return true;
    }
    if (s->kind == VARIABLE || t->sym_num != s->sym_num || t->kind != s->kind)
        return false;
    for (const rel *r1 = t->first_arg, *r2 = s->first_arg; r1 && r2;
         r1 = r1->next_arg, r2 = r2->next_arg)
        if (!instance_matches(r1->arg, u, r2->arg))
            return false;
    return true;
}

// A factor that subsumes c maps each of its real literals onto some literal of c with
// the same sign. Checked literal by literal on c under the unifier u, without building
// the factor, this turns most pairs down at little cost; only a factor that passes
// needs building and the whole subsumption test.
bool factor_may_subsume(const clause *c, const literal *kept, const literal *dropped,
                        const context *u)
{
    // Two equal literals: the factor is c less one of them.
    if (terms_identical(kept->atom, dropped->atom))
        return true;
    for (const literal *l = c->literals; l; l = l->next) {
        if (l == dropped || is_answer(l))
            continue;
        bool found = false;
        for (const literal *m = c->literals; m && !found; m = m->next) {
            if (m->sign != l->sign)
                continue;
            found = instance_matches(l->atom, u, m->atom);
            clear_pretest();
        }
        if (!found)
            return false;
    }
    return true;
}

using factor_builder = clause *(*)(clause *c, const literal *kept, const literal *dropped,
                                   context *ctx);

clause *build_factor_of_pair(clause *c, const literal * /*kept*/, const literal *dropped,
                             context *ctx)
{
    return build_factor(c, dropped, ctx);
}

// The literal pairs of one clause (by position, below 64) that are known not to unify;
// kept while the clause keeps its literal records. dropped: the position of the second
// literal of the pair whose factor was returned last.
struct failed_pairs
{
    unsigned long long row[64] = {};
    int dropped = -1;

    bool known(int i, int j) const { return i < 64 && j < 64 && (row[i] >> j & 1); }
    void note(int i, int j)
    {
        if (i < 64 && j < 64)
            row[i] |= 1ull << j;
    }
    // Position d is gone: the positions after it move down by one.
    void remove(int d)
    {
        if (d >= 64) // rows and bits below 64 keep their positions
            return;
        auto without = [d](unsigned long long x) {
            unsigned long long low = x & ((1ull << d) - 1);
            unsigned long long high = d == 63 ? 0 : (x >> (d + 1)) << d;
            return low | high;
        };
        for (int r = 0; r < 64; r++)
            row[r] = without(r < d ? row[r] : r < 63 ? row[r + 1] : 0);
    }
};

// next_factor, passing by the pairs whose unifier worth (when given) turns down; the
// factor of a pair is what build gives. With failed (when given), pairs known not to
// unify are passed by without unifying them again, and those found are noted.
clause *
next_factor_where(clause *c, literal **l1, literal **l2,
                  bool (*worth)(const clause *, const literal *, const literal *, const context *),
                  factor_builder build = build_factor_of_pair, failed_pairs *failed = nullptr)
{
    literal *a = *l1;
    literal *b;
    // Positions of a and b; only kept (and only right) when failed is given, which
    // always starts from the first pair.
    int i = 0, j = 1;
    if (!a) {
        a = c->literals;
        b = a ? a->next : nullptr;
    } else {
        b = (*l2)->next;
        failed = nullptr;
    }
    // One context for the whole clause; multiplier 0 keeps the variable numbers.
    context *ctx = get_context();
    ctx->multiplier = 0;
    for (; a; a = a->next, b = a ? a->next : nullptr, i++, j = i + 1) {
        for (; b; b = b->next, j++) {
            limit_tick();
            if (a->sign != b->sign)
                continue;
            if (failed && failed->known(i, j))
                continue;
            trail *tr = nullptr;
            if (unify(a->atom, ctx, b->atom, ctx, &tr)) {
                if (worth && !worth(c, a, b, ctx)) {
                    undo_trail(tr);
                    continue;
                }
                clause *f = build(c, a, b, ctx);
                undo_trail(tr);
                free_context(ctx);
                *l1 = a;
                *l2 = b;
                if (failed)
                    failed->dropped = j;
                return f;
            }
            if (failed)
                failed->note(i, j);
        }
    }
    free_context(ctx);
    return nullptr;
}

// The nodes of the atoms of c other than dropped.
struct copy_tally
{
    long literals = 0;
    long terms = 0;
    long rels = 0;
};

// Counts the nodes of t (an atom when top) into k; false when some node below t is
// not as a copy by apply with an empty unifier makes it (every field but the symbol
// or variable number and the links zero).
bool tally_plain(const term *t, bool top, copy_tally *k)
{
    for (;;) {
        k->terms++;
        if (!top && (t->contained_in || t->path_index_id || t->flags || t->lead_count ||
                     t->clash_head || (t->kind == VARIABLE ? t->sym_num : t->var_num)))
            return false;
        top = false;
        const rel *r = t->first_arg;
        if (!r)
            return true;
        for (;; r = r->next_arg) {
            k->rels++;
            if (r->arg_of || r->next_container || r->path_mark || r->clashable || r->clash_slot)
                return false;
            if (!r->next_arg)
                break;
            if (!tally_plain(r->arg, false, k))
                return false;
        }
        t = r->arg;
    }
}

// The gets of a copy of t one by one, in the copy's order: the node, then for each
// argument its link and the argument's nodes.
void count_copy_gets(const term *t)
{
    for (;;) {
        pool_count_get(POOL_TERM);
        const rel *r = t->first_arg;
        if (!r)
            return;
        for (;; r = r->next_arg) {
            pool_count_get(POOL_REL);
            if (!r->next_arg)
                break;
            count_copy_gets(r->arg);
        }
        t = r->arg;
    }
}

// The factor of two identical literals is c less the dropped one with the others
// copied. When the other literals' nodes are as their copies would be, it is made here
// instead: the dropped literal is taken out of c, and the pool figures of the copy
// and of freeing c's old literals are counted as if; c itself is returned. Otherwise
// the factor is built.
clause *drop_identical_in_place(clause *c, const literal *kept, const literal *dropped,
                                context *ctx)
{
    if (!terms_identical(kept->atom, dropped->atom))
        return build_factor(c, dropped, ctx);
    copy_tally k;
    for (const literal *l = c->literals; l; l = l->next) {
        if (l == dropped)
            continue;
        k.literals++;
        if (!tally_plain(l->atom, true, &k))
            return build_factor(c, dropped, ctx);
    }
    // The copy's gets: all at once when the free lists serve them, else in its order
    // (then a list that runs out carves where the copy would).
    if (pool_usage[POOL_CLAUSE].avail < 1 || pool_usage[POOL_LITERAL].avail < k.literals ||
        pool_usage[POOL_TERM].avail < k.terms || pool_usage[POOL_REL].avail < k.rels) {
        pool_count_get(POOL_CLAUSE);
        for (const literal *l = c->literals; l; l = l->next) {
            if (l == dropped)
                continue;
            pool_count_get(POOL_LITERAL);
            count_copy_gets(l->atom);
        }
    } else {
        pool_count_gets_served(POOL_CLAUSE, 1);
        pool_count_gets_served(POOL_LITERAL, k.literals);
        pool_count_gets_served(POOL_TERM, k.terms);
        pool_count_gets_served(POOL_REL, k.rels);
    }
    literal **link = &c->literals;
    for (literal *l = c->literals; l; l = l->next) {
        if (l == dropped)
            continue;
        *link = l;
        link = &l->next;
        // The fields a new literal and a copied atom start with.
        l->is_target = 0;
        l->first_real = 0;
        l->real_count = 0;
        l->sub_mask = 0;
        term *a = l->atom;
        a->flags = static_cast<unsigned char>(a->flags & ORIENTED_EQ_BIT);
        a->path_index_id = 0;
        a->lead_count = 0;
        a->sub_mask = 0;
    }
    *link = nullptr;
    literal *d = const_cast<literal *>(dropped);
    d->atom->contained_in = nullptr;
    zap_term(d->atom);
    free_literal(d);
    pool_count_puts(POOL_TERM, k.terms);
    pool_count_puts(POOL_REL, k.rels);
    pool_count_puts(POOL_LITERAL, k.literals);
    pool_count_puts(POOL_CLAUSE, 1);
    set_literal_counts(c);
    return c;
}

// Ordered resolution (literal selection maximal) needs only the factors of positive
// literals; negative ones would only add copies for subsumption to weed out.
bool positive_pair(const clause *, const literal *a, const literal *, const context *)
{
    return a->sign;
}

} // namespace

clause *next_factor(clause *c, literal **l1, literal **l2)
{
    return next_factor_where(c, l1, l2, nullptr);
}

void factor_clause(clause *c, list *lst)
{
    literal *l1 = nullptr;
    literal *l2 = nullptr;
    auto *worth = binary_selection == literal_selection::MAXIMAL ? positive_pair : nullptr;
    for (clause *f; (f = next_factor_where(c, &l1, &l2, worth)) != nullptr;) {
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
        hand_new_clause(f, 0, lst);
    }
}

int factor_simplify(clause *c)
{
    int count = 0;
    literal *l1 = nullptr;
    literal *l2 = nullptr;
    // Under match_filters, pairs that did not unify are not unified again after a
    // literal is dropped in place (each search starts from the first pair).
    failed_pairs failed;
    failed_pairs *memo = flag(MATCH_FILTERS) ? &failed : nullptr;
    for (clause *f; (f = next_factor_where(c, &l1, &l2, factor_may_subsume, drop_identical_in_place,
                                           l1 ? nullptr : memo)) != nullptr;) {
        if (f == c) {
            // Two identical literals, one dropped in place.
            if (memo)
                memo->remove(memo->dropped);
            count++;
            if (flag(DETAILED_HISTORY))
                append_history(c, FACTOR_SIMP_RULE);
            l1 = nullptr;
            l2 = nullptr;
            continue;
        }
        // A factor of two equal literals is c less one of them: it subsumes c.
        if (!terms_identical(l1->atom, l2->atom) && !clause_subsumes(f, c)) {
            free_unintegrated_clause(f);
            continue;
        }
        if (memo)
            *memo = failed_pairs{}; // other literal records from here on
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
