// The subsumption discrimination tree. A trie over atoms read in preorder; an
// argument of $IGNORE is never read. Term walks recurse only for arguments that are
// not the last one, so a chain of last arguments costs no stack.
#include "index/is_tree.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/limits.h"
#include "base/stop.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/arg_stack.h"
#include "language/term_print.h"
#include "simplify/subsume.h"
#include "unify/context.h"

namespace tarlo {

is_tree *pos_is_tree = nullptr;
is_tree *neg_is_tree = nullptr;

namespace {

typed_pool<is_tree, POOL_IS_TREE> is_tree_pool;
typed_pool<is_pos, POOL_IS_POS> is_pos_pool;

// Whether the arguments of t are read by the tree.
inline bool reads_arguments(const term *t)
{
    return t->kind == COMPLEX && t->sym_num != ignore_sym_num;
}

// The child of n where a term t (variable or symbol) belongs: the link that holds it,
// or the link in front of which a new one goes.
is_tree **child_link(is_tree *n, const term *t)
{
    is_tree **link = &n->kids;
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

// The child of n labelled for t, or null.
is_tree *find_child(is_tree *n, const term *t)
{
    is_tree *c = *child_link(n, t);
    if (!c)
        return nullptr;
    if (t->kind == VARIABLE)
        return c->kind == VARIABLE && c->label == t->var_num ? c : nullptr;
    return c->label == t->sym_num ? c : nullptr;
}

// Enters t below n; the node where t ends.
is_tree *insert_term(term *t, is_tree *n)
{
    for (;;) {
        is_tree **link = child_link(n, t);
        is_tree *c = *link;
        bool found = c && (t->kind == VARIABLE ? c->kind == VARIABLE && c->label == t->var_num
                                               : c->label == t->sym_num);
        if (!found) {
            // Beyond the 64 slots a retrieval would bind outside its context.
            if (t->kind == VARIABLE && t->var_num >= MAX_VARS)
                abnormal_end("is_add_atom, variable number beyond the 64 slots of a context.");
            c = get_is_tree();
            c->label = t->kind == VARIABLE ? t->var_num : t->sym_num;
            c->kind = t->kind;
            c->next = *link;
            *link = c;
        }
        if (!reads_arguments(t) || !t->first_arg)
            return c;
        rel *r = t->first_arg;
        for (; r->next_arg; r = r->next_arg)
            c = insert_term(r->arg, c);
        t = r->arg;
        n = c;
    }
}

// The deepest node a step was taken from that has another child (or the root), and
// the step taken from it: what goes when the leaf at the end of the path empties.
struct prune_point
{
    is_tree *node;
    is_tree *child;
};

// Follows t below n without creating nodes; the node where t ends, or null.
is_tree *locate_term(term *t, is_tree *n, prune_point *pp)
{
    for (;;) {
        is_tree *c = find_child(n, t);
        if (!c)
            return nullptr;
        if (!pp->node || n->kids->next) {
            pp->node = n;
            pp->child = c;
        }
        if (!reads_arguments(t) || !t->first_arg)
            return c;
        rel *r = t->first_arg;
        for (; r->next_arg; r = r->next_arg)
            if (!(c = locate_term(r->arg, c, pp)))
                return nullptr;
        t = r->arg;
        n = c;
    }
}

[[noreturn]] void delete_failure(const term *atom, const char *message)
{
    print_term_period(stdout, atom);
    abnormal_end(message);
}

void push_choice_point(is_pos **cps, is_tree *node, int made, rel *const *stack, int top)
{
    // Every field read later is set here; the room in place is not cleared first.
    is_pos *p = is_pos_pool.get_uninitialized();
    p->node = node;
    p->made_binding = made;
    p->stack_top = top;
    copy_arg_stack(&p->stack, p->in_place, FS_STACK_ROOM, stack, top);
    p->next = *cps;
    *cps = p;
}

// The depth-first search for stored atoms matching onto t: the atom list of the next
// leaf reached, or null when the search is over. A null t resumes the search held in
// *cps by backtracking. Only the choice points survive between calls.
term_ptr *is_retrieve(term *t, context *c, is_tree *root, is_pos **cps)
{
    arg_stack<FS_STACK_ROOM> stack; // rest of each argument list still to be read
    int top = -1;
    is_tree *n = t ? root->kids : nullptr;
    bool back = !t;
    for (;;) {
        if (back) {
            is_pos *p = *cps;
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
            free_is_pos(p);
            back = false;
        }

        // Variable children: bind, or check an existing binding.
        is_tree *hit = nullptr;
        for (; n && n->kind == VARIABLE; n = n->next) {
            int v = n->label;
            if (!c->terms[v]) {
                note_binding(c, v);
                c->terms[v] = t;
                c->contexts[v] = nullptr;
                push_choice_point(cps, n, 1, stack.data(), top);
                hit = n;
                break;
            }
            if (terms_identical(c->terms[v], t)) {
                push_choice_point(cps, n, 0, stack.data(), top);
                hit = n;
                break;
            }
        }

        // The symbol child; a query variable is matched by stored variables only.
        if (!hit) {
            if (t->kind == VARIABLE) {
                back = true;
                continue;
            }
            while (n && n->label < t->sym_num)
                n = n->next;
            if (!n || n->label != t->sym_num) {
                back = true;
                continue;
            }
            hit = n;
            if (reads_arguments(t)) {
                stack.make_room(top + 1);
                stack[++top] = t->first_arg;
            }
        }

        // The next subterm of the query, or the leaf when it has been read whole.
        while (top >= 0 && !stack[top])
            top--;
        if (top < 0)
            return hit->atoms;
        t = stack[top]->arg;
        stack[top] = stack[top]->next_arg;
        n = hit->kids;
    }
}

// Debug walk support: one node to visit and the number of subterms still to be read
// below it.
struct check_item
{
    const is_tree *node;
    long need;
};

void report(std::FILE *fp, int *faults, const char *what, const is_tree *n)
{
    (*faults)++;
    if (fp)
        std::fprintf(fp, "is_tree_check: %s (node %p, label %d, kind %d)\n", what,
                     static_cast<const void *>(n), n ? n->label : -1, n ? n->kind : -1);
}

} // namespace

is_tree *get_is_tree()
{
    return is_tree_pool.get();
}

void free_is_tree(is_tree *p)
{
    is_tree_pool.put(p);
}

is_pos *get_is_pos()
{
    return is_pos_pool.get();
}

void free_is_pos(is_pos *p)
{
    free_arg_copy(p->stack, p->in_place);
    is_pos_pool.put(p);
}

void free_is_pos_list(is_pos *p)
{
    while (p) {
        is_pos *next = p->next; // read before the free link overwrites it
        free_is_pos(p);
        p = next;
    }
}

void is_add_atom(term *atom, is_tree *root)
{
    if (!root) // trees not created at start-up: nothing is stored
        return;
    is_tree *leaf = insert_term(atom, root);
    term_ptr *tp = new_term_ptr();
    tp->t = atom;
    tp->next = leaf->atoms;
    leaf->atoms = tp;
}

void is_delete(term *atom, is_tree *root)
{
    if (!root)
        return;
    prune_point pp = {nullptr, nullptr};
    is_tree *leaf = locate_term(atom, root, &pp);
    if (!leaf)
        delete_failure(atom, "is_delete, can't find end.");
    term_ptr **link = &leaf->atoms;
    while (*link && (*link)->t != atom)
        link = &(*link)->next;
    if (!*link)
        delete_failure(atom, "is_delete, can't find term.");
    term_ptr *gone = *link;
    *link = gone->next;
    free_term_ptr(gone);
    if (leaf->atoms)
        return;

    // Below the prune point every node of the path has this one child only.
    is_tree **k = &pp.node->kids;
    while (*k != pp.child)
        k = &(*k)->next;
    *k = pp.child->next;
    is_tree *p = pp.child;
    while (p) {
        is_tree *below = p == leaf ? nullptr : p->kids;
        free_is_tree(p);
        p = below;
    }
}

term *is_next_candidate(term *query, context *c, is_tree *root, fsub_pos **pos)
{
    limit_tick();
    fsub_pos *f;
    if (query) {
        if (!root) {
            *pos = nullptr;
            return nullptr;
        }
        f = get_fsub_pos();
        *pos = f;
        f->terms = is_retrieve(query, c, root, &f->pos);
    } else {
        f = *pos;
        if (!f->terms)
            f->terms = is_retrieve(nullptr, c, root, &f->pos);
    }
    if (!f->terms) {
        free_fsub_pos(f);
        *pos = nullptr;
        return nullptr;
    }
    term *atom = f->terms->t;
    f->terms = f->terms->next;
    return atom;
}

void is_cancel_retrieval(fsub_pos *pos, context *c)
{
    if (!pos)
        return;
    if (pos->pos) {
        for (int v = 0; v < MAX_VARS; v++)
            c->terms[v] = nullptr;
        free_is_pos_list(pos->pos);
    }
    free_fsub_pos(pos);
}

int is_tree_check(const is_tree *root, std::FILE *fp)
{
    int faults = 0;
    if (!root) {
        report(fp, &faults, "no root", root);
        return faults;
    }
    std::vector<check_item> todo;
    todo.push_back({root, 1});
    while (!todo.empty()) {
        check_item item = todo.back();
        todo.pop_back();
        const is_tree *n = item.node;
        if (item.need == 0) {
            if (!n->atoms)
                report(fp, &faults, "leaf without atoms", n);
            for (const term_ptr *p = n->atoms; p; p = p->next) {
                prune_point pp = {nullptr, nullptr};
                if (locate_term(p->t, const_cast<is_tree *>(root), &pp) != n)
                    report(fp, &faults, "atom not found at its own leaf", n);
            }
            continue;
        }
        if (!n->kids && n != root)
            report(fp, &faults, "inner node without children", n);
        const is_tree *prev = nullptr;
        for (const is_tree *k = n->kids; k; prev = k, k = k->next) {
            long need = item.need - 1;
            if (k->kind == VARIABLE) {
                if (k->label >= MAX_VARS)
                    report(fp, &faults, "variable number beyond 63", k);
                if (prev && (prev->kind != VARIABLE || prev->label >= k->label))
                    report(fp, &faults, "variable child out of order", k);
            } else if (k->kind == NAME || k->kind == COMPLEX) {
                int arity = symbol_arity(k->label);
                if ((k->kind == NAME) != (arity == 0))
                    report(fp, &faults, "kind and arity disagree", k);
                if (prev && prev->kind != VARIABLE && prev->label >= k->label)
                    report(fp, &faults, "symbol child out of order", k);
                if (k->kind == COMPLEX && k->label != ignore_sym_num && arity > 0)
                    need += arity;
            } else {
                report(fp, &faults, "bad node kind", k);
                continue;
            }
            todo.push_back({k, need});
        }
    }
    return faults;
}

} // namespace tarlo
