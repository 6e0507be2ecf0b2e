// Unification, matching and instantiation. Every walk recurses once per argument
// level with a small frame; binding chains and last arguments are followed in loops.
#include "unify/unify.h"

#include <cstdio>

#include "base/stop.h"
#include "core/term.h"
#include "unify/context.h"

namespace tarlo {

namespace {

// Largest variable number an instance can carry.
constexpr long long MAX_VAR_NUM = 65535;

// A variable numbered past the 64 slots of a context would read or write outside it.
[[noreturn]] [[gnu::noinline]] void beyond_context(const char *op, unsigned v)
{
    char message[120];
    std::snprintf(message, sizeof message,
                  "%s, variable number %u is beyond the %d slots of a context.", op, v, MAX_VARS);
    abnormal_end(message);
}

// Follows bindings while t is a variable bound in its context c.
inline void dereference(term *&t, context *&c, const char *op)
{
    while (c && t->kind == VARIABLE) {
        unsigned v = t->var_num;
        if (v >= static_cast<unsigned>(MAX_VARS))
            beyond_context(op, v);
        term *b = c->terms[v];
        if (!b)
            return;
        t = b;
        c = c->contexts[v];
    }
}

// Binds variable i of c to t read in tc and records it on the front of *tr.
inline void bind(int i, context *c, term *t, context *tc, trail **tr)
{
    note_binding(c, i);
    c->terms[i] = t;
    c->contexts[i] = tc;
    trail *e = get_trail();
    e->context = c;
    e->var_num = i;
    e->next = *tr;
    *tr = e;
}

// Removes the bindings pushed since saved and makes saved the head again.
inline void backtrack(trail **tr, trail *saved)
{
    undo_trail_to(*tr, saved);
    *tr = saved;
}

} // namespace

bool unify(term *t1, context *c1, term *t2, context *c2, trail **tr)
{
    dereference(t1, c1, "unify");
    dereference(t2, c2, "unify");
    // A variable with no context is read literally (a matching binding): a constant.
    if (t1->kind == VARIABLE && c1) {
        int i = t1->var_num;
        if (t2->kind == VARIABLE) {
            if (t2->var_num == i && c2 == c1)
                return true;
        } else if (!occurs_check(i, c1, t2, c2)) {
            return false;
        }
        bind(i, c1, t2, c2, tr);
        return true;
    }
    if (t2->kind == VARIABLE && c2) {
        int j = t2->var_num;
        if (!occurs_check(j, c2, t1, c1))
            return false;
        bind(j, c2, t1, c1, tr);
        return true;
    }
    if (t1->kind == VARIABLE || t2->kind == VARIABLE)
        return t1->kind == t2->kind && t1->var_num == t2->var_num;
    if (t1->sym_num != t2->sym_num || t1->kind != t2->kind)
        return false;
    if (t1->kind == NAME)
        return true;
    trail *saved = *tr;
    for (rel *r1 = t1->first_arg, *r2 = t2->first_arg; r1 && r2;
         r1 = r1->next_arg, r2 = r2->next_arg)
        if (!unify(r1->arg, c1, r2->arg, c2, tr)) {
            backtrack(tr, saved);
            return false;
        }
    return true;
}

bool match(term *t1, context *c1, term *t2, trail **tr)
{
    if (t1->kind == VARIABLE) {
        unsigned i = t1->var_num;
        if (i >= static_cast<unsigned>(MAX_VARS))
            beyond_context("match", i);
        // No further dereferencing: a matching binding is a subterm of t2 itself.
        if (term *b = c1->terms[i])
            return terms_identical(b, t2);
        bind(static_cast<int>(i), c1, t2, nullptr, tr);
        return true;
    }
    if (t2->kind == VARIABLE || t1->sym_num != t2->sym_num || t1->kind != t2->kind)
        return false;
    if (t1->kind == NAME)
        return true;
    trail *saved = *tr;
    for (rel *r1 = t1->first_arg, *r2 = t2->first_arg; r1 && r2;
         r1 = r1->next_arg, r2 = r2->next_arg)
        if (!match(r1->arg, c1, r2->arg, tr)) {
            backtrack(tr, saved);
            return false;
        }
    return true;
}

term *apply(term *t, context *c)
{
    dereference(t, c, "apply");
    term *n = new_term();
    n->kind = t->kind;
    if (t->kind == VARIABLE) {
        long long v = t->var_num;
        if (c) {
            v += static_cast<long long>(c->multiplier) * MAX_VARS;
            // Wrapping would silently merge variables of different clauses.
            if (v < 0 || v > MAX_VAR_NUM)
                abnormal_end("apply, instance variable number (multiplier * 64 + v) does not "
                             "fit 16 bits.");
        }
        n->var_num = static_cast<unsigned short>(v);
        return n;
    }
    n->sym_num = t->sym_num;
    rel **link = &n->first_arg;
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        rel *nr = new_rel();
        *link = nr;
        link = &nr->next_arg;
        nr->arg = apply(r->arg, c);
    }
    return n;
}

bool occurs_check(int v, const context *cv, const term *t, const context *ct)
{
    for (;;) {
        if (t->kind == VARIABLE) {
            unsigned u = t->var_num;
            if (ct == cv && u == static_cast<unsigned>(v))
                return false;
            if (!ct)
                return true;
            if (u >= static_cast<unsigned>(MAX_VARS))
                beyond_context("occurs_check", u);
            const term *b = ct->terms[u];
            if (!b)
                return true;
            t = b;
            ct = ct->contexts[u];
            continue;
        }
        const rel *r = t->kind == COMPLEX ? t->first_arg : nullptr;
        if (!r)
            return true;
        for (; r->next_arg; r = r->next_arg)
            if (!occurs_check(v, cv, r->arg, ct))
                return false;
        t = r->arg; // the last argument without a new frame
    }
}

void undo_trail(trail *tr)
{
    undo_trail_to(tr, nullptr);
}

void undo_trail_to(trail *tr, trail *stop)
{
    while (tr && tr != stop) {
        trail *next = tr->next; // read before the pool reuses the entry's storage
        tr->context->terms[tr->var_num] = nullptr;
        free_trail(tr);
        tr = next;
    }
}

} // namespace tarlo
