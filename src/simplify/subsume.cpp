// Subsumption between a new or newly kept clause and the kept clauses, and unit
// conflict.
#include "simplify/subsume.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/term.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "inference/resolve.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

inline bool answer_literal(const literal *l)
{
    return atom_type(l->atom) == ANSWER_LIT;
}

// The first literal of c that is not an answer literal, or null.
literal *first_real_literal(const clause *c)
{
    literal *l = c->literals;
    while (l && answer_literal(l))
        l = l->next;
    return l;
}

// Depth-first search: every real literal of s from ls on, except done (the entry
// literal, already matched), matched in ctx onto some literal of t with its sign.
// Bindings of a success stay on *tr; a failure leaves *tr as it was. Skipping one
// literal by identity plays the part of the per-position marks, so any number of
// answer literals in s is fine.
int match_rest(const literal *ls, const literal *done, const clause *t, context *ctx, trail **tr)
{
    while (ls && (ls == done || answer_literal(ls)))
        ls = ls->next;
    if (!ls)
        return 1;
    const term *atom = ls->atom;
    for (const literal *lt = t->literals; lt; lt = lt->next) {
        limit_tick();
        // Atoms are never variables, so the symbol decides at once; and an atom
        // that lacks a symbol of the pattern is no instance of it.
        if (lt->sign != ls->sign || lt->atom->sym_num != atom->sym_num)
            continue;
        unsigned tm = lt->atom->sub_mask;
        if (tm && !mask_within(atom->sub_mask, tm))
            continue;
        trail *mark = *tr;
        if (match(ls->atom, ctx, lt->atom, tr)) {
            if (match_rest(ls->next, done, t, ctx, tr))
                return 1;
            undo_trail_to(*tr, mark);
            *tr = mark;
        }
    }
    return 0;
}

// Whether s subsumes t, given that s's literal entry already matches onto a literal of
// t with the bindings in ctx. The search's own bindings are undone; the entry's stay.
int subsumes_from_entry(const clause *s, const literal *entry, const clause *t, context *ctx)
{
    trail *tr = nullptr;
    int ok = match_rest(s->literals, entry, t, ctx, &tr);
    undo_trail(tr);
    return ok;
}

// The literals of the clause that forward subsumption tests, grouped by sign and
// predicate symbol, each group in the clause's order: the search then reads only the
// literals a pattern can match, in the order a walk of the clause meets them.
struct target_groups
{
    std::vector<const literal *> lits;
    // Per group its key and where it starts in lits, by key; a last entry ends lits.
    std::vector<std::pair<unsigned, unsigned>> groups;
};

unsigned group_key(const literal *l)
{
    return static_cast<unsigned>(l->atom->sym_num) << 1 | (l->sign ? 1u : 0u);
}

void set_target_groups(target_groups *g, const clause *t)
{
    g->lits.clear();
    g->groups.clear();
    for (const literal *l = t->literals; l; l = l->next)
        g->lits.push_back(l);
    std::stable_sort(g->lits.begin(), g->lits.end(), [](const literal *a, const literal *b) {
        return group_key(a) < group_key(b);
    });
    for (unsigned i = 0; i < g->lits.size(); i++)
        if (i == 0 || group_key(g->lits[i]) != group_key(g->lits[i - 1]))
            g->groups.emplace_back(group_key(g->lits[i]), i);
    g->groups.emplace_back(~0u, static_cast<unsigned>(g->lits.size()));
}

// match_rest with t given by its groups: the same matches, tried in the same order.
int match_rest_grouped(const literal *ls, const literal *done, const target_groups &g, context *ctx,
                       trail **tr)
{
    while (ls && (ls == done || answer_literal(ls)))
        ls = ls->next;
    if (!ls)
        return 1;
    const term *atom = ls->atom;
    unsigned key = group_key(ls);
    auto k = std::lower_bound(
        g.groups.begin(), g.groups.end() - 1, key,
        [](const std::pair<unsigned, unsigned> &e, unsigned x) { return e.first < x; });
    if (k->first != key)
        return 0;
    const literal *const *lt = g.lits.data() + k->second;
    const literal *const *end = g.lits.data() + k[1].second;
    for (; lt < end; lt++) {
        limit_tick();
        // An atom that lacks a symbol of the pattern is no instance of it.
        unsigned tm = (*lt)->atom->sub_mask;
        if (tm && !mask_within(atom->sub_mask, tm))
            continue;
        trail *mark = *tr;
        if (match(ls->atom, ctx, (*lt)->atom, tr)) {
            if (match_rest_grouped(ls->next, done, g, ctx, tr))
                return 1;
            undo_trail_to(*tr, mark);
            *tr = mark;
        }
    }
    return 0;
}

int subsumes_grouped(const clause *s, const literal *entry, const target_groups &g, context *ctx)
{
    trail *tr = nullptr;
    int ok = match_rest_grouped(s->literals, entry, g, ctx, &tr);
    undo_trail(tr);
    return ok;
}

// Whether a forward candidate, retrieved through its literal dl, is to be tried: only
// from its first real literal (every subsumer is reached through that one) and, under
// factor, only with at most n real literals. The search keeps no table of literal
// positions, so clauses of any length are tried.
bool worth_trying(const literal *dl, int n)
{
    // An indexed clause marks its first real literal and has its literal count there.
    if (dl->sub_mask ? !dl->first_real : first_real_literal(dl->clause) != dl)
        return false;
    if (!flag(FACTOR))
        return true;
    int real =
        dl->sub_mask && dl->real_count < 255 ? dl->real_count : real_literal_total(dl->clause);
    return real <= n;
}

// After d has been found to subsume c: whether it stands under ancestor_subsume,
// counting a refusal.
bool ancestor_stands(clause *d, clause *c)
{
    if (!flag(ANCESTOR_SUBSUME))
        return true;
    number_variables(c);
    if (ancestor_allows(d, c))
        return true;
    stats[ANCESTOR_KEPT_COUNT]++;
    return false;
}

// A candidate subsumer whose symbols are not all in c cannot subsume it.
bool symbols_fit(const literal *dl, unsigned cmask)
{
    return mask_within(sub_mask_of(dl), cmask);
}

clause *forward_by_tree(clause *c, context *ctx, int n, unsigned cmask)
{
    static target_groups groups;
    bool grouped = false;
    for (literal *l = c->literals; l; l = l->next) {
        // No answer atom is in a tree, and no stored real atom can match one.
        if (is_answer(l))
            continue;
        is_tree *root = l->sign ? pos_is_tree : neg_is_tree;
        if (!root)
            continue;
        fsub_pos *pos = nullptr;
        // Only leading atoms are tried, so the search skips the parts of the tree
        // that hold none.
        for (term *a = is_next_candidate(l->atom, ctx, root, &pos, true); a;
             a = is_next_candidate(nullptr, ctx, root, &pos, true)) {
            // The atom tells first whether its literal is worth reading.
            if (a->lead_count == 0 || (flag(FACTOR) && a->lead_count < 255 && a->lead_count > n))
                continue;
            literal *dl = static_cast<literal *>(a->contained_in);
            if (!symbols_fit(dl, cmask) || !worth_trying(dl, n))
                continue;
            clause *d = dl->clause;
            if (!grouped) {
                set_target_groups(&groups, c);
                grouped = true;
            }
            if (!subsumes_grouped(d, dl, groups, ctx) || !ancestor_stands(d, c))
                continue;
            is_cancel_retrieval(pos, ctx);
            return d;
        }
    }
    return nullptr;
}

clause *forward_by_fpa(clause *c, context *ctx, int n, unsigned cmask)
{
    for (literal *l = c->literals; l; l = l->next) {
        if (is_answer(l))
            continue;
        fpa_table *index = l->sign ? pos_lit_index : neg_lit_index;
        fpa_tree *q = fpa_build_query(l->atom, QUERY_GENERALIZATIONS, parm(FPA_LITERALS), index);
        for (term *a; (a = fpa_next_candidate(q, 0)) != nullptr;) {
            literal *dl = static_cast<literal *>(a->contained_in);
            if (!worth_trying(dl, n) || !symbols_fit(dl, cmask))
                continue;
            trail *tr = nullptr;
            if (!match(a, ctx, l->atom, &tr))
                continue;
            clause *d = dl->clause;
            int ok = subsumes_from_entry(d, dl, c, ctx);
            undo_trail(tr);
            if (!ok || !ancestor_stands(d, c))
                continue;
            fpa_discard_query(q);
            return d;
        }
    }
    return nullptr;
}

// Every clause that c subsumes holds an instance of each real literal of c, and
// what back subsumption returns is a set ordered by id: so the query may be that of
// any real literal. From *entry (c's first real literal) on, the one with the fewest
// candidates is taken (the first of equals) and *entry set to it; one query tree
// lives at a time. Null when no clause can qualify.
fpa_tree *fewest_instances(literal **entry)
{
    auto query = [](const literal *l) {
        fpa_table *index = l->sign ? pos_lit_index : neg_lit_index;
        return fpa_build_query(l->atom, QUERY_INSTANCES, parm(FPA_LITERALS), index);
    };
    fpa_tree *q = query(*entry);
    // With no other real literal there is nothing to compare the estimate with.
    bool others = false;
    for (const literal *l = (*entry)->next; l && !others; l = l->next)
        others = !is_answer(l);
    // The shortest list alone, with the other lists' paths checked on each candidate.
    if (!others)
        return fpa_shortest_leaf(q);
    literal *built = *entry; // the literal of q
    literal *best = *entry;
    long best_size = fpa_query_estimate(q);
    for (literal *l = (*entry)->next; l && best_size > 0; l = l->next) {
        if (is_answer(l))
            continue;
        fpa_discard_query(q);
        q = query(l);
        built = l;
        long size = fpa_query_estimate(q);
        if (size < best_size) {
            best_size = size;
            best = l;
        }
    }
    *entry = best;
    if (built != best) {
        fpa_discard_query(q);
        q = query(best);
    }
    return fpa_shortest_leaf(q);
}

void add_places(const term *t, unsigned char *path, unsigned depth, repeat_places *r)
{
    if (t->kind == VARIABLE) {
        r->work_steps.insert(r->work_steps.end(), path, path + depth);
        r->work_end.push_back(static_cast<unsigned>(r->work_steps.size()));
        r->work_var.push_back(t->var_num);
        return;
    }
    if (depth >= 64)
        return;
    unsigned i = 0;
    for (const rel *a = t->first_arg; a && i < 256; a = a->next_arg, i++) {
        path[depth] = static_cast<unsigned char>(i);
        add_places(a->arg, path, depth + 1, r);
    }
}

// The subterm of t at the place steps[from, to), or null when t has none there.
const term *term_at(const term *t, const unsigned char *step, const unsigned char *end)
{
    for (; step < end; step++) {
        if (t->kind != COMPLEX)
            return nullptr;
        const rel *a = t->first_arg;
        for (unsigned k = *step; a && k > 0; k--)
            a = a->next_arg;
        if (!a)
            return nullptr;
        t = a->arg;
    }
    return t;
}

// Back subsumption's candidates that reached the path test, and those it refused.
// The path bits of the index (memory kept for each indexed atom) are read only once
// the test has been seen to refuse most candidates, after a trial of this many.
constexpr long PATH_BITS_TRIAL = 16384;
long path_tests = 0;
long path_refusals = 0;
bool path_bits_used = false;
// The repeated-variable test is dropped for the rest of the run when, over a window
// of this many candidates, it refuses fewer than an eighth of them.
constexpr long REPEAT_WINDOW = 16384;
long repeat_tests = 0;
long repeat_refusals = 0;
bool repeats_dropped = false;

} // namespace

void repeat_places_set(repeat_places *r, const term *pattern)
{
    r->steps.clear();
    r->place_end.clear();
    r->group_end.clear();
    r->work_steps.clear();
    r->work_end.clear();
    r->work_var.clear();
    unsigned char path[64];
    add_places(pattern, path, 0, r);
    // Group the places by variable, keeping only variables placed more than once.
    const std::size_t n = r->work_var.size();
    r->work_done.assign(n, 0);
    for (std::size_t i = 0; i < n; i++) {
        if (r->work_done[i])
            continue;
        std::size_t count = 0;
        for (std::size_t j = i; j < n; j++)
            count += r->work_var[j] == r->work_var[i];
        if (count < 2)
            continue;
        for (std::size_t j = i; j < n; j++) {
            if (r->work_var[j] != r->work_var[i])
                continue;
            r->work_done[j] = 1;
            unsigned from = j ? r->work_end[j - 1] : 0;
            r->steps.insert(r->steps.end(), r->work_steps.begin() + from,
                            r->work_steps.begin() + r->work_end[j]);
            r->place_end.push_back(static_cast<unsigned>(r->steps.size()));
        }
        r->group_end.push_back(static_cast<unsigned>(r->place_end.size()));
    }
}

bool repeat_places_agree(const repeat_places &r, const term *t)
{
    const unsigned char *base = r.steps.data();
    unsigned place = 0, from = 0;
    for (unsigned group_end : r.group_end) {
        const term *first = nullptr;
        for (; place < group_end; place++) {
            const term *u = term_at(t, base + from, base + r.place_end[place]);
            from = r.place_end[place];
            if (!u)
                return false;
            if (!first)
                first = u;
            else if (u != first && !terms_identical(first, u))
                return false;
        }
    }
    return true;
}

void reset_subsume()
{
    path_tests = 0;
    path_refusals = 0;
    path_bits_used = false;
    repeat_tests = 0;
    repeat_refusals = 0;
    repeats_dropped = false;
}

clause *forward_subsume(clause *c)
{
    if (flag(PROPOSITIONAL))
        return find_ordered_subsumer(c);
    context *ctx = get_context();
    int n = flag(FACTOR) ? real_literal_total(c) : 0;
    unsigned cmask = symbol_mask(c, false);
    store_atom_masks(c);
    clause *d =
        flag(FOR_SUB_FPA) ? forward_by_fpa(c, ctx, n, cmask) : forward_by_tree(c, ctx, n, cmask);
    free_context(ctx);
    return d;
}

clause_ptr *back_subsume(clause *c)
{
    int m = real_literal_total(c);
    context *ctx = get_context();
    literal *l = first_real_literal(c);
    if (!l) {
        std::printf("\nNOTE: back_subsume called with empty clause.\n");
        free_context(ctx);
        return nullptr;
    }
    clause_ptr *found = nullptr;
    unsigned cmask = symbol_mask(c, true);
    store_atom_masks(c);
    fpa_tree *q = fewest_instances(&l);
    static fpa_instance_probe probe;
    fpa_probe_set(&probe, l->atom, parm(FPA_LITERALS));
    const term *atom = l->atom;
    // Under match_filters, candidates with different terms where the query repeats a
    // variable are refused before the path test reads them.
    static repeat_places repeats;
    const bool filters = flag(MATCH_FILTERS) != 0;
    if (filters && !repeats_dropped)
        repeat_places_set(&repeats, atom);
    const bool by_repeats = filters && !repeats_dropped && !repeats.group_end.empty();
    // Where the path test reads the whole atom, an atom without one of its symbols
    // fails that test: the atom's own mask tells so before anything else is read.
    // Under match_filters any mask refusal is taken: match would refuse the atom too.
    const bool by_mask = (probe.reads_all || filters) && atom->sub_mask != 0;
    if (!path_bits_used && path_tests >= PATH_BITS_TRIAL && 2 * path_refusals > path_tests)
        path_bits_used = true;
    for (term *a; (a = fpa_next_candidate(q, 0)) != nullptr;) {
        // Another predicate fails the match at once, before any binding.
        if (a->sym_num != atom->sym_num)
            continue;
        if (by_mask && a->sub_mask && !mask_within(atom->sub_mask, a->sub_mask))
            continue;
        if (by_repeats) {
            repeat_tests++;
            if (!repeat_places_agree(repeats, a)) {
                repeat_refusals++;
                continue;
            }
        }
        if (path_bits_used && !fpa_probe_may_pass(&probe, a))
            continue;
        const literal *al = static_cast<literal *>(a->contained_in);
        clause *d = al->clause;
        if (d == c)
            continue;
        // What the literal holds decides before the clause record is read.
        if (!mask_within(cmask, sub_mask_of(al)))
            continue;
        if (flag(FACTOR) &&
            m > (al->sub_mask && al->real_count < 255 ? al->real_count : real_literal_total(d)))
            continue;
        path_tests++;
        if (!fpa_probe_passes(&probe, a)) {
            path_refusals++;
            continue;
        }
        trail *tr = nullptr;
        if (!match(l->atom, ctx, a, &tr))
            continue;
        int ok = subsumes_from_entry(c, l, d, ctx);
        undo_trail(tr);
        if (!ok)
            continue;
        if (flag(ANCESTOR_SUBSUME) && !ancestor_allows(c, d))
            continue;
        insert_by_id(d, &found);
    }
    if (repeat_tests >= REPEAT_WINDOW) {
        repeats_dropped = 8 * repeat_refusals < repeat_tests;
        repeat_tests = 0;
        repeat_refusals = 0;
    }
    free_context(ctx);
    return found;
}

bool ancestor_allows(clause *s, clause *t)
{
    if (!clause_subsumes(t, s))
        return true;
    if (flag(PROOF_WEIGHT))
        return leaf_count(t) >= leaf_count(s);
    return derivation_length(t) >= derivation_length(s);
}

clause_ptr *find_unit_conflicts(clause *c)
{
    context *c1 = get_context();
    c1->multiplier = 0;
    context *c2 = get_context();
    c2->multiplier = 1;
    clause_ptr *result = nullptr;
    clause_ptr **tail = &result;
    literal *l = first_real_literal(c);
    if (l) {
        // The unit index lists just the negative unit atoms of the literal index, so it
        // gives the same units in the same order without the longer clauses.
        fpa_table *index = !l->sign           ? pos_lit_index
                           : fpa_unit_indexes ? neg_unit_index
                                              : neg_lit_index;
        fpa_tree *q = fpa_build_query(l->atom, QUERY_UNIFY, parm(FPA_LITERALS), index);
        for (term *a; (a = fpa_next_candidate(q, 0)) != nullptr;) {
            literal *dl = static_cast<literal *>(a->contained_in);
            if (real_literal_total(dl->clause) != 1)
                continue;
            trail *tr = nullptr;
            if (!unify(l->atom, c1, a, c2, &tr))
                continue;
            clause *e = build_binary_resolvent(l->atom, c1, a, c2);
            undo_trail(tr);
            merge_duplicate_literals(e);
            clause_ptr *p = get_clause_ptr();
            p->c = e;
            *tail = p;
            tail = &p->next;
            stats[EMPTY_CLAUSE_COUNT]++;
            if (parm(MAX_PROOFS) != -1 && stats[EMPTY_CLAUSE_COUNT] >= parm(MAX_PROOFS)) {
                fpa_discard_query(q);
                break;
            }
        }
    }
    free_context(c1);
    free_context(c2);
    return result;
}

} // namespace tarlo
