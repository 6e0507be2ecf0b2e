// The geometric rule. The walks recurse once per position level, as deep as the
// clause's terms go.
#include "inference/geometric.h"

#include <vector>

#include "base/limits.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "core/term.h"
#include "inference/resolve.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

// The path of the position being tried: argument numbers, outermost first.
struct geo_walk
{
    clause *given;
    std::vector<int> path;
};

term *new_variable(int v)
{
    term *t = new_term();
    t->kind = VARIABLE;
    t->var_num = static_cast<unsigned short>(v);
    return t;
}

// Replaces the subterm of one side at the path by variable 65.
void replace_at_path(rel *side, const int *path, int depth)
{
    rel *r = side;
    for (int k = 0; k < depth; k++) {
        r = r->arg->first_arg;
        for (int i = 1; i < path[k]; i++)
            r = r->next_arg;
    }
    zap_term(r->arg);
    r->arg = new_variable(GEO_NEW_VAR);
}

// The conclusion for the path of this depth, under the bindings of ctx.
void generate(const geo_walk *w, int depth, context *ctx)
{
    const literal *gl = w->given->literals;
    clause *c = get_clause();
    c->linked_role = w->given->linked_role;
    literal *l = get_literal();
    l->clause = c;
    l->sign = gl->sign;
    l->atom = apply(gl->atom, ctx);
    set_atom_type(l->atom, atom_type(gl->atom));
    l->atom->contained_in = l;
    c->literals = l;
    set_literal_counts(c);
    rel *left = l->atom->first_arg;
    // Both sides take the same variable number, so the new variable is shared between them. Being
    // beyond the 64 slots of a context, it has to be renumbered before the conclusion is unified
    // or indexed.
    replace_at_path(left, w->path.data(), depth);
    replace_at_path(left->next_arg, w->path.data(), depth);
    append_history(c, GL_RULE);
    append_history(c, w->given->id);
    stats[GENERATED_COUNT]++;
    stats[GL_RULE_GENERATED]++;
    resolvent_sink(c);
}

// Tries the pair s, t itself, then its argument pairs, whether or not the pair unified. Each
// position starts from empty bindings, so conclusions do not depend on each other.
void geo_recurse(term *s, term *t, int depth, geo_walk *w)
{
    stack_check();
    limit_tick();
    context *ctx = get_context();
    ctx->multiplier = 0;
    trail *tr = nullptr;
    if (unify(s, ctx, t, ctx, &tr)) {
        generate(w, depth, ctx);
        // The bindings must go before the context returns to its pool and before the arguments are
        // tried.
        undo_trail(tr);
    }
    free_context(ctx);

    if (s->kind != COMPLEX || t->kind != COMPLEX || s->sym_num != t->sym_num)
        return;
    // The path only grows; entries from depth on may be stale, so generate is told how many count.
    if (w->path.size() <= static_cast<std::size_t>(depth))
        w->path.resize(static_cast<std::size_t>(depth) + 1);
    int i = 1;
    for (rel *a = s->first_arg, *b = t->first_arg; a && b; a = a->next_arg, b = b->next_arg) {
        w->path[depth] = i++;
        geo_recurse(a->arg, b->arg, depth + 1, w);
    }
    w->path[depth] = 0;
}

bool is_pos_eq_one_literal(const clause *c)
{
    return c->literals && !c->literals->next && is_pos_eq(c->literals);
}

struct geo_rewrite
{
    clause *c;
    term *atom;
    int next_var;
};

int rewrite_pair(rel *a, rel *b, geo_rewrite *g)
{
    if (terms_identical(a->arg, b->arg)) {
        // Replacing such a variable would merely rename it and report a change. The count sees
        // earlier replacements: in f(x,x) = f(x,x) the first pair counts 4 and becomes v, the
        // second then counts 2 and stays.
        if (a->arg->kind == VARIABLE && count_occurrences(a->arg, g->atom) == 2)
            return 0;
        zap_term(a->arg);
        zap_term(b->arg);
        a->arg = new_variable(g->next_var);
        b->arg = new_variable(g->next_var);
        g->next_var++;
        append_history(g->c, GL_ID_RULE);
        return 1;
    }
    if (a->arg->kind != COMPLEX || b->arg->kind != COMPLEX || a->arg->sym_num != b->arg->sym_num)
        return 0;
    int n = 0;
    for (rel *x = a->arg->first_arg, *y = b->arg->first_arg; x && y;
         x = x->next_arg, y = y->next_arg)
        n += rewrite_pair(x, y, g);
    return n;
}

} // namespace

void geometric_rule(clause *given)
{
    if (!is_pos_eq_one_literal(given))
        return;
    geo_walk w;
    w.given = given;
    rel *left = given->literals->atom->first_arg;
    geo_recurse(left->arg, left->next_arg->arg, 0, &w);
}

int geometric_rewrite(clause *c)
{
    if (!is_pos_eq_one_literal(c))
        return 0;
    geo_rewrite g;
    g.c = c;
    g.atom = c->literals->atom;
    // Starting above the largest number in the atom keeps each replacement distinct from the
    // variables already there.
    g.next_var = max_var_num(g.atom) + 1;
    rel *left = g.atom->first_arg;
    return rewrite_pair(left, left->next_arg, &g) > 0 ? 1 : 0;
}

bool has_geometric_history(const clause *c)
{
    for (const int_ptr *h = c->history; h; h = h->next)
        if (h->i == GL_RULE || h->i == GL_ID_RULE)
            return true;
    return false;
}

} // namespace tarlo
