// What the two discrimination trees (is_tree, imd_tree) do the same way: sorted
// child lists, entering and locating a term, the atom list of a leaf, pruning an
// emptied path, the depth-first matching search with its choice points, and the
// shape checks of the debug walk. A tree hands in a traits struct T with
//   node, pos            its node and choice-point types;
//   ROOM                 the argument lists a choice point keeps in place;
//   reads_arguments(kind, sym_num)   whether the arguments of such a term are read;
//   VARIABLE_LIMIT_MESSAGE           the abnormal end for a variable beyond a context;
//   new_node(), free_node(n), new_pos_uninitialized(), free_pos(p);
//   step()               called at the start of a search and at each backtrack (a
//                        limit tick or nothing).
// Term walks recurse only for arguments that are not the last one, so a chain of
// last arguments costs no stack.
#pragma once

#include <cstdio>
#include <vector>

#include "base/stop.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/arg_stack.h"
#include "unify/context.h"

namespace tarlo {

// The link that holds the child of n where t (variable or symbol) belongs, or the link
// in front of which a new one goes. Children: variable nodes (ascending var_num), then
// symbol nodes (ascending sym_num).
template <class Node> Node **disc_child_link(Node *n, const term *t)
{
    Node **link = &n->kids;
    if (t->kind == VARIABLE) {
        while (*link && (*link)->kind == VARIABLE && (*link)->label < t->var_num)
            link = &(*link)->next;
    } else {
        while (*link && (*link)->kind == VARIABLE)
            link = &(*link)->next;
        while (*link && (*link)->label < t->sym_num)
            link = &(*link)->next;
    }
    return link;
}

// The default hooks: nothing to do on a path, no node passed by.
struct disc_no_op
{
    template <class Node> void operator()(Node *) const {}
};
struct disc_pass_none
{
    template <class Node> bool operator()(const Node *) const { return false; }
};

// Whether node c (may be null) is the child labelled for t.
template <class Node> bool disc_labelled_for(const Node *c, const term *t)
{
    if (!c)
        return false;
    if (t->kind == VARIABLE)
        return c->kind == VARIABLE && c->label == t->var_num;
    return c->kind != VARIABLE && c->label == t->sym_num;
}

template <class T> bool disc_reads_arguments(const term *t)
{
    return T::reads_arguments(t->kind, t->sym_num);
}

// Enters t below n; the node where t ends. on_path(c) sees every node of the path
// below n, new or not.
template <class T, class OnPath = disc_no_op>
typename T::node *disc_insert_term(term *t, typename T::node *n, OnPath on_path = {})
{
    using node = typename T::node;
    for (;;) {
        node **link = disc_child_link(n, t);
        node *c = *link;
        if (!disc_labelled_for(c, t)) {
            // Beyond the 64 slots a search would bind outside its context.
            if (t->kind == VARIABLE && t->var_num >= MAX_VARS)
                abnormal_end(T::VARIABLE_LIMIT_MESSAGE);
            c = T::new_node();
            c->label = t->kind == VARIABLE ? t->var_num : t->sym_num;
            c->kind = t->kind;
            c->next = *link;
            *link = c;
        }
        on_path(c);
        if (!disc_reads_arguments<T>(t) || !t->first_arg)
            return c;
        rel *r = t->first_arg;
        for (; r->next_arg; r = r->next_arg)
            c = disc_insert_term<T>(r->arg, c, on_path);
        t = r->arg;
        n = c;
    }
}

// The deepest node a step was taken from that has another child (or the root), and
// the step taken from it: what goes when the leaf at the end of the path empties.
template <class Node> struct disc_prune_point
{
    Node *node = nullptr;
    Node *child = nullptr;
};

// Follows t below n without creating nodes; the node where t ends, or null.
// on_path(c) sees every node of the path found so far.
template <class T, class OnPath = disc_no_op>
typename T::node *disc_locate_term(term *t, typename T::node *n,
                                   disc_prune_point<typename T::node> *pp, OnPath on_path = {})
{
    using node = typename T::node;
    for (;;) {
        node *c = *disc_child_link(n, t);
        if (!disc_labelled_for(c, t))
            return nullptr;
        if (!pp->node || n->kids->next) {
            pp->node = n;
            pp->child = c;
        }
        on_path(c);
        if (!disc_reads_arguments<T>(t) || !t->first_arg)
            return c;
        rel *r = t->first_arg;
        for (; r->next_arg; r = r->next_arg)
            if (!(c = disc_locate_term<T>(r->arg, c, pp, on_path)))
                return nullptr;
        t = r->arg;
        n = c;
    }
}

// Puts atom at the front of the list of stored atoms *atoms.
void disc_push_atom(term_ptr **atoms, term *atom);
// Takes that very atom out of the list *atoms; false when it is not there.
bool disc_unlink_atom(term_ptr **atoms, const term *atom);

// Cuts the path below pp.node that leads to the emptied leaf, freeing its nodes
// (every node of it has one child only).
template <class T>
void disc_prune(const disc_prune_point<typename T::node> &pp, typename T::node *leaf)
{
    using node = typename T::node;
    node **k = &pp.node->kids;
    while (*k != pp.child)
        k = &(*k)->next;
    *k = pp.child->next;
    node *p = pp.child;
    while (p) {
        node *below = p == leaf ? nullptr : p->kids;
        T::free_node(p);
        p = below;
    }
}

// Inlined into the search loop: a call there costs more than the push.
template <class T>
[[gnu::always_inline]] inline void disc_push_choice_point(typename T::pos **cps,
                                                          typename T::node *node, bool made,
                                                          rel *const *stack, int top)
{
    // Every field read later is set here; the room in place is not cleared first.
    typename T::pos *p = T::new_pos_uninitialized();
    p->node = node;
    p->made_binding = made;
    p->stack_top = top;
    copy_arg_stack(&p->stack, p->in_place, T::ROOM, stack, top);
    p->next = *cps;
    *cps = p;
}

// The depth-first search below root for stored terms that match onto t, their
// variables bound in c (variable children first): the next leaf reached, or null when
// the search is over (then every choice point is gone). A null t resumes the search
// held in *cps by backtracking. Only the choice points survive between calls. The
// search passes by every node n with pass_by(n) (the same in every call of one search).
template <class T, class PassBy = disc_pass_none>
typename T::node *disc_next_leaf(term *t, context *c, typename T::node *root, typename T::pos **cps,
                                 PassBy pass_by = {})
{
    using node = typename T::node;
    using pos = typename T::pos;
    arg_stack<T::ROOM> stack; // rest of each argument list still to be read
    int top = -1;
    node *n = t ? root->kids : nullptr;
    bool back = !t;
    // A step per descent would add a tick to every node read; a search without
    // backtracking reads at most its query, so a tick per call and per backtrack bounds
    // the time between limit checks as well.
    T::step();
    for (;;) {
        if (back) {
            T::step();
            pos *p = *cps;
            if (!p)
                return nullptr;
            *cps = p->next;
            top = p->stack_top;
            stack.restore(p->stack, top);
            int v = p->node->label;
            t = c->terms[v];
            if (p->made_binding)
                c->terms[v] = nullptr;
            n = p->node->next;
            T::free_pos(p);
            back = false;
        }

        // Variable children: bind, or check an existing binding.
        node *hit = nullptr;
        for (; n && n->kind == VARIABLE; n = n->next) {
            if (pass_by(n))
                continue;
            int v = n->label;
            if (!c->terms[v]) {
                note_binding(c, v);
                c->terms[v] = t;
                c->contexts[v] = nullptr;
                disc_push_choice_point<T>(cps, n, true, stack.data(), top);
                hit = n;
                break;
            }
            if (terms_identical(c->terms[v], t)) {
                disc_push_choice_point<T>(cps, n, false, stack.data(), top);
                hit = n;
                break;
            }
        }

        // The symbol child; a variable of the query is matched by stored variables only.
        if (!hit) {
            if (t->kind == VARIABLE) {
                back = true;
                continue;
            }
            while (n && n->label < t->sym_num)
                n = n->next;
            if (!n || n->label != t->sym_num || pass_by(n)) {
                back = true;
                continue;
            }
            hit = n;
            if (disc_reads_arguments<T>(t)) {
                stack.make_room(top + 1);
                stack[++top] = t->first_arg;
            }
        }

        // The next subterm of the query, or the leaf when it has been read whole.
        while (top >= 0 && !stack[top])
            top--;
        if (top < 0)
            return hit;
        t = stack[top]->arg;
        stack[top] = stack[top]->next_arg;
        n = hit->kids;
    }
}

// The faults a debug walk finds: counted, and printed on fp (when not null) as
// "<check>: <what> (node ..., label ..., kind ...)".
struct disc_faults
{
    std::FILE *fp;
    const char *check;
    int count = 0;
    void report(const char *what, const void *n, int label, int kind);
    template <class Node> void report(const char *what, const Node *n)
    {
        report(what, n, n ? n->label : -1, n ? n->kind : -1);
    }
};

// The debug walk of the tree below root: every node with the number of subterms still
// to be read below it, leaves (none left) to on_leaf(n), inner nodes to on_inner(n),
// and every child list checked for order, kinds and arities.
template <class T, class Leaf, class Inner>
void disc_walk(const typename T::node *root, disc_faults *f, Leaf on_leaf, Inner on_inner)
{
    using node = typename T::node;
    struct item
    {
        const node *n;
        long need;
    };
    std::vector<item> todo;
    todo.push_back({root, 1});
    while (!todo.empty()) {
        item it = todo.back();
        todo.pop_back();
        const node *n = it.n;
        if (it.need == 0) {
            on_leaf(n);
            continue;
        }
        on_inner(n);
        if (!n->kids && n != root)
            f->report("inner node without children", n);
        const node *prev = nullptr;
        for (const node *k = n->kids; k; prev = k, k = k->next) {
            long need = it.need - 1;
            if (k->kind == VARIABLE) {
                if (k->label >= MAX_VARS)
                    f->report("variable number beyond 63", k);
                if (prev && (prev->kind != VARIABLE || prev->label >= k->label))
                    f->report("variable child out of order", k);
            } else if (k->kind == NAME || k->kind == COMPLEX) {
                int arity = symbol_arity(k->label);
                if ((k->kind == NAME) != (arity == 0))
                    f->report("kind and arity disagree", k);
                if (prev && prev->kind != VARIABLE && prev->label >= k->label)
                    f->report("symbol child out of order", k);
                if (T::reads_arguments(k->kind, k->label) && arity > 0)
                    need += arity;
            } else {
                f->report("bad node kind", k);
                continue;
            }
            todo.push_back({k, need});
        }
    }
}

} // namespace tarlo
