// The demodulator discrimination tree: a trie over left sides read in preorder, and
// the search that finds a matching demodulator and builds its instance. Term walks
// recurse only for arguments that are not the last one.
#include "index/imd_tree.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/limits.h"
#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/arg_stack.h"
#include "index/is_tree.h"
#include "language/term_print.h"
#include "unify/context.h"
#include "unify/order.h"

namespace tarlo {

imd_tree *demod_tree = nullptr;
term *(*imd_condition_normal_form)(term *t) = nullptr;

namespace {

typed_pool<imd_tree, POOL_IMD_TREE> imd_tree_pool;
typed_pool<imd_pos, POOL_IMD_POS> imd_pos_pool;

// Largest variable number an instance can carry.
constexpr long long MAX_VAR_NUM = 65535;

// The equality of a demodulator atom: the atom, or the second argument of a
// conditional demodulator.
term *equality_of(term *atom)
{
    term *eq = atom->var_num == COND_DEMOD ? term_arg(atom, 1) : atom;
    TARLO_CHECK(eq && term_arity(eq) == 2, "imd_tree, demodulator atom is not an equality.");
    return eq;
}

term *lhs_of(term *eq)
{
    return eq->first_arg->arg;
}

term *rhs_of(term *eq)
{
    return eq->first_arg->next_arg->arg;
}

// The atom of the first real literal of c.
term *demodulator_atom(const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next)
        if (l->atom->var_num != ANSWER_LIT)
            return l->atom;
    abnormal_end("imd_tree, demodulator without a literal.");
}

// The link that holds the child of n where t (variable or symbol) belongs, or the
// link in front of which a new one goes.
imd_tree **child_link(imd_tree *n, const term *t)
{
    imd_tree **link = &n->kids;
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

bool labelled_for(const imd_tree *c, const term *t)
{
    if (!c)
        return false;
    if (t->kind == VARIABLE)
        return c->kind == VARIABLE && c->label == t->var_num;
    return c->kind != VARIABLE && c->label == t->sym_num;
}

// Enters t below n; the node where t ends.
imd_tree *insert_term(term *t, imd_tree *n)
{
    for (;;) {
        imd_tree **link = child_link(n, t);
        imd_tree *c = *link;
        if (!labelled_for(c, t)) {
            // Beyond the 64 slots a search would bind outside its context.
            if (t->kind == VARIABLE && t->var_num >= MAX_VARS)
                abnormal_end(
                    "imd_add_demodulator, variable number beyond the 64 slots of a context.");
            c = get_imd_tree();
            c->label = t->kind == VARIABLE ? t->var_num : t->sym_num;
            c->kind = t->kind;
            c->next = *link;
            *link = c;
        }
        if (t->kind != COMPLEX || !t->first_arg)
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
    imd_tree *node;
    imd_tree *child;
};

// Follows t below n without creating nodes; the node where t ends, or null.
imd_tree *locate_term(term *t, imd_tree *n, prune_point *pp)
{
    for (;;) {
        imd_tree *c = *child_link(n, t);
        if (!labelled_for(c, t))
            return nullptr;
        if (!pp->node || n->kids->next) {
            pp->node = n;
            pp->child = c;
        }
        if (t->kind != COMPLEX || !t->first_arg)
            return c;
        rel *r = t->first_arg;
        for (; r->next_arg; r = r->next_arg)
            if (!(c = locate_term(r->arg, c, pp)))
                return nullptr;
        t = r->arg;
        n = c;
    }
}

void push_choice_point(imd_pos **cps, imd_tree *node, int made, rel *const *stack, int top)
{
    // Every field read later is set here; the room in place is not cleared first.
    imd_pos *p = imd_pos_pool.get_uninitialized();
    p->node = node;
    p->made_binding = made;
    p->stack_top = top;
    copy_arg_stack(&p->stack, p->in_place, AL_STACK_ROOM, stack, top);
    p->next = *cps;
    *cps = p;
}

// The instance of an unbound variable v, or the bound subterm with one more reference.
term *variable_instance(const term *s, context *c, int *new_vars)
{
    unsigned v = s->var_num;
    TARLO_CHECK(v < static_cast<unsigned>(MAX_VARS),
                "instantiate_shared, variable number beyond the 64 slots of a context.");
    if (term *b = c->terms[v]) {
        b->path_index_id++;
        return b;
    }
    long long num = static_cast<long long>(c->multiplier) * MAX_VARS + v;
    // Wrapping would silently merge distinct new variables.
    if (num < 0 || num > MAX_VAR_NUM)
        abnormal_end("instantiate_shared, instance variable number (multiplier * 64 + v) does "
                     "not fit 16 bits.");
    term *n = new_term();
    n->kind = VARIABLE;
    n->var_num = static_cast<unsigned short>(num);
    *new_vars = 1;
    return n;
}

bool is_true_constant(const term *t)
{
    return t->kind == NAME && std::strcmp(symbol_name(t->sym_num), "$T") == 0;
}

// Debug walk support: one node to visit and the number of subterms still to be read
// below it.
struct check_item
{
    const imd_tree *node;
    long need;
};

void report(std::FILE *fp, int *faults, const char *what, const imd_tree *n)
{
    (*faults)++;
    if (fp)
        std::fprintf(fp, "imd_tree_check: %s (node %p, label %d, kind %d)\n", what,
                     static_cast<const void *>(n), n ? n->label : -1, n ? n->kind : -1);
}

} // namespace

void init_discrimination_trees()
{
    if (!pos_is_tree)
        pos_is_tree = get_is_tree();
    if (!neg_is_tree)
        neg_is_tree = get_is_tree();
    if (!demod_tree)
        demod_tree = get_imd_tree();
}

imd_tree *get_imd_tree()
{
    return imd_tree_pool.get();
}

void free_imd_tree(imd_tree *p)
{
    imd_tree_pool.put(p);
}

imd_pos *get_imd_pos()
{
    return imd_pos_pool.get();
}

void free_imd_pos(imd_pos *p)
{
    free_arg_copy(p->stack, p->in_place);
    imd_pos_pool.put(p);
}

void free_imd_pos_list(imd_pos *p)
{
    while (p) {
        imd_pos *next = p->next; // read before the free link overwrites it
        free_imd_pos(p);
        p = next;
    }
}

void imd_add_demodulator(clause *c, imd_tree *root)
{
    TARLO_CHECK(root, "imd_add_demodulator, no tree.");
    term *atom = demodulator_atom(c);
    term *eq = equality_of(atom);
    term *lhs = lhs_of(eq);
    if (terms_identical(lhs, rhs_of(eq))) {
        const char *text = "\nWARNING, instance of x=x cannot be inserted into demod_imd index: ";
        std::fprintf(stderr, "%s", text);
        print_clause(stderr, c);
        std::printf("%s", text);
        print_clause(stdout, c);
        return;
    }
    imd_tree *leaf = insert_term(lhs, root);
    term_ptr *tp = new_term_ptr();
    tp->t = atom;
    tp->next = leaf->atoms;
    leaf->atoms = tp;
    int m = max_var_num(lhs);
    leaf->max_var_num = static_cast<unsigned short>(m < 0 ? 0 : m);
}

void imd_delete(clause *c, imd_tree *root)
{
    TARLO_CHECK(root, "imd_delete, no tree.");
    term *atom = demodulator_atom(c);
    term *eq = equality_of(atom);
    term *lhs = lhs_of(eq);
    // Refused when it was added, so it is not there to remove.
    if (terms_identical(lhs, rhs_of(eq)))
        return;
    prune_point pp = {nullptr, nullptr};
    imd_tree *leaf = locate_term(lhs, root, &pp);
    if (!leaf) {
        print_term_period(stdout, lhs);
        abnormal_end("imd_delete, can't find alpha.");
    }
    term_ptr **link = &leaf->atoms;
    while (*link && (*link)->t != atom)
        link = &(*link)->next;
    if (!*link) {
        print_term_period(stdout, atom);
        abnormal_end("imd_delete, can't find atom.");
    }
    term_ptr *gone = *link;
    *link = gone->next;
    free_term_ptr(gone);
    if (leaf->atoms)
        return;

    // Below the prune point every node of the path has this one child only.
    imd_tree **k = &pp.node->kids;
    while (*k != pp.child)
        k = &(*k)->next;
    *k = pp.child->next;
    imd_tree *p = pp.child;
    while (p) {
        imd_tree *below = p->kids;
        free_imd_tree(p);
        p = below;
    }
}

term *contract_imd(term *t, imd_tree *root, context *c, int *id_out)
{
    if (!root)
        return nullptr;
    term *const whole = t;
    arg_stack<AL_STACK_ROOM> stack; // rest of each argument list still to be read
    int top = -1;
    imd_pos *cps = nullptr;
    imd_tree *n = root->kids;
    bool back = false;
    for (;;) {
        limit_tick();
        if (back) {
            imd_pos *p = cps;
            if (!p)
                return nullptr;
            cps = p->next;
            top = p->stack_top;
            stack.restore(p->stack, top);
            int v = p->node->label;
            t = c->terms[v];
            if (p->made_binding)
                c->terms[v] = nullptr;
            n = p->node->next;
            free_imd_pos(p);
            back = false;
        }

        // Variable children: bind, or check an existing binding.
        imd_tree *hit = nullptr;
        for (; n && n->kind == VARIABLE; n = n->next) {
            int v = n->label;
            if (!c->terms[v]) {
                note_binding(c, v);
                c->terms[v] = t;
                c->contexts[v] = nullptr;
                push_choice_point(&cps, n, 1, stack.data(), top);
                hit = n;
                break;
            }
            if (terms_identical(c->terms[v], t)) {
                push_choice_point(&cps, n, 0, stack.data(), top);
                hit = n;
                break;
            }
        }

        // The symbol child; a variable of t is matched by variables only.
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
            if (t->kind == COMPLEX) {
                stack.make_room(top + 1);
                stack[++top] = t->first_arg;
            }
        }

        // The next subterm, or the leaf when the whole term has been read.
        while (top >= 0 && !stack[top])
            top--;
        if (top >= 0) {
            t = stack[top]->arg;
            stack[top] = stack[top]->next_arg;
            n = hit->kids;
            continue;
        }
        for (term_ptr *p = hit->atoms; p; p = p->next) {
            term *instance = demodulator_applies(p->t, whole, c);
            if (!instance)
                continue;
            for (int v = 0; v <= hit->max_var_num && v < MAX_VARS; v++)
                c->terms[v] = nullptr;
            free_imd_pos_list(cps);
            zap_term_special(whole);
            *id_out = static_cast<literal *>(p->t->contained_in)->clause->id;
            return instance;
        }
        back = true;
    }
}

term *instantiate_shared(term *s, context *c, int *new_vars)
{
    term *top = nullptr;
    rel *hole = nullptr; // the link the next node fills, null for the top
    for (;;) {
        term *n;
        if (s->kind == VARIABLE) {
            n = variable_instance(s, c, new_vars);
        } else {
            n = new_term();
            n->kind = s->kind;
            n->sym_num = s->sym_num;
        }
        if (hole)
            hole->arg = n;
        else
            top = n;
        if (s->kind == VARIABLE || !s->first_arg)
            return top;
        rel **link = &n->first_arg;
        rel *r = s->first_arg;
        for (;; r = r->next_arg) {
            rel *nr = new_rel();
            *link = nr;
            link = &nr->next_arg;
            if (!r->next_arg) {
                hole = nr;
                break;
            }
            nr->arg = instantiate_shared(r->arg, c, new_vars);
        }
        s = r->arg;
    }
}

void zap_term_special(term *t)
{
    for (;;) {
        if (t->contained_in) {
            std::printf("WARNING, zap_term_special called with contained term: ");
            print_term(stdout, t);
            std::printf("\n");
            return;
        }
        if (t->path_index_id > 0) {
            t->path_index_id--;
            return;
        }
        rel *r = t->first_arg;
        if (!r) {
            free_term(t);
            return;
        }
        while (r->next_arg) {
            rel *next = r->next_arg;
            zap_term_special(r->arg);
            free_rel(r);
            r = next;
        }
        term *last = r->arg;
        free_rel(r);
        free_term(t);
        t = last;
    }
}

term *demodulator_applies(term *atom, term *t, context *c)
{
    term *eq = equality_of(atom);
    if (atom->var_num == COND_DEMOD) {
        int cond_vars = 0;
        term *cond = instantiate_shared(atom->first_arg->arg, c, &cond_vars);
        if (imd_condition_normal_form)
            cond = imd_condition_normal_form(cond);
        bool holds = is_true_constant(cond);
        zap_term_special(cond);
        if (!holds)
            return nullptr;
    }
    int new_vars = 0;
    term *r = instantiate_shared(rhs_of(eq), c, &new_vars);
    if (atom->var_num == LEX_DEP_DEMOD) {
        bool smaller = flag(LRPO) ? lrpo_greater(t, r) : term_order(r, t) == LESS;
        if (!smaller) {
            zap_term_special(r);
            return nullptr;
        }
    }
    if (new_vars)
        c->multiplier++;
    return r;
}

int imd_tree_check(const imd_tree *root, std::FILE *fp)
{
    int faults = 0;
    if (!root) {
        report(fp, &faults, "no root", root);
        return faults;
    }
    if (root->atoms)
        report(fp, &faults, "root with atoms", root);
    std::vector<check_item> todo;
    todo.push_back({root, 1});
    while (!todo.empty()) {
        check_item item = todo.back();
        todo.pop_back();
        const imd_tree *n = item.node;
        if (item.need == 0) {
            if (!n->atoms)
                report(fp, &faults, "leaf without atoms", n);
            if (n->kids)
                report(fp, &faults, "leaf with children", n);
            for (const term_ptr *p = n->atoms; p; p = p->next) {
                term *lhs = lhs_of(equality_of(p->t));
                prune_point pp = {nullptr, nullptr};
                if (locate_term(lhs, const_cast<imd_tree *>(root), &pp) != n)
                    report(fp, &faults, "left side not found at its own leaf", n);
                int m = max_var_num(lhs);
                if (n->max_var_num != (m < 0 ? 0 : m))
                    report(fp, &faults, "wrong max_var_num", n);
            }
            continue;
        }
        if (n->atoms)
            report(fp, &faults, "inner node with atoms", n);
        if (n->max_var_num)
            report(fp, &faults, "inner node with max_var_num", n);
        if (!n->kids && n != root)
            report(fp, &faults, "inner node without children", n);
        const imd_tree *prev = nullptr;
        for (const imd_tree *k = n->kids; k; prev = k, k = k->next) {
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
                if (k->kind == COMPLEX && arity > 0)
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
