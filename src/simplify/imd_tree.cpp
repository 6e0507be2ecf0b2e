// The demodulator discrimination tree: a trie over left sides read in preorder (its
// walks and search are the shared ones of index/disc_tree.h), and the rewriting step
// that finds a matching demodulator and builds its instance.
#include "simplify/imd_tree.h"

#include <cstdio>
#include <cstring>

#include "base/limits.h"
#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/order.h"
#include "clause/sink.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/disc_tree.h"
#include "index/is_tree.h"
#include "language/term_print.h"
#include "unify/context.h"

namespace tarlo {

// Keeps demodulators in a trie over their left sides and rewrites a term with the first one that
// matches and applies. contract_imd takes matching leaves from the shared search, which binds
// variables in the context; demodulator_applies then tests the condition or the ordering and
// builds the right side with instantiate_shared. Instances share bound subterms by counting extra
// references in path_index_id, so they must be released with zap_term_special.
// init_discrimination_trees makes the root before demodulators are added.
imd_tree *demod_tree = nullptr;

namespace {

typed_pool<imd_tree, POOL_IMD_TREE> imd_tree_pool;
typed_pool<imd_pos, POOL_IMD_POS> imd_pos_pool;

// Largest variable number an instance can carry.
constexpr long long MAX_VAR_NUM = 65535;

// The equality of a demodulator atom: the atom, or the second argument of a
// conditional demodulator.
term *equality_of(term *atom)
{
    // A conditional demodulator holds its condition as argument 0 and the equality as argument 1.
    term *eq = atom_type(atom) == COND_DEMOD ? term_arg(atom, 1) : atom;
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
        if (atom_type(l->atom) != ANSWER_LIT)
            return l->atom;
    abnormal_end("imd_tree, demodulator without a literal.");
}

// Ties the shared trie templates to this tree: its nodes and positions, the rule that only COMPLEX
// terms have arguments to read, and limit_tick as the hook for each step.
struct imd_traits
{
    using node = imd_tree;
    using pos = imd_pos;
    static constexpr int ROOM = AL_STACK_ROOM;
    static constexpr const char *VARIABLE_LIMIT_MESSAGE =
        "imd_add_demodulator, variable number beyond the 64 slots of a context.";
    static bool reads_arguments(int kind, int /*sym_num*/) { return kind == COMPLEX; }
    static imd_tree *new_node() { return get_imd_tree(); }
    static void free_node(imd_tree *n) { free_imd_tree(n); }
    static imd_pos *new_pos_uninitialized() { return imd_pos_pool.get_uninitialized(); }
    static void free_pos(imd_pos *p) { free_imd_pos(p); }
    static void step() { limit_tick(); }
};

using prune_point = disc_prune_point<imd_tree>;

// The instance of an unbound variable v, or the bound subterm with one more reference.
term *variable_instance(const term *s, context *c, int *new_vars)
{
    unsigned v = s->var_num;
    TARLO_CHECK(v < static_cast<unsigned>(MAX_VARS),
                "instantiate_shared, variable number beyond the 64 slots of a context.");
    // A bound variable costs no copy: the subterm gains a holder, and zap_term_special later takes
    // that reference back.
    if (term *b = c->terms[v]) {
        b->path_index_id++;
        return b;
    }
    // With multiplier 3, variable 5 becomes 3 * 64 + 5 = 197. The last number that fits is 1023 *
    // 64 + 63 = 65535. The variable is not bound in c, so a second occurrence gets its own node
    // with the same number.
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

} // namespace

// Creates only the trees that are missing, so a repeated call keeps what is already indexed.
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
    // The stack copy goes first, while the fields of p can still be read.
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
    // Such a demodulator would rewrite a term to itself without end, so it is reported on both
    // streams and left out of the tree.
    if (terms_identical(lhs, rhs_of(eq))) {
        const char *text = "\nWARNING, instance of x=x cannot be inserted into demod_imd index: ";
        std::fprintf(stderr, "%s", text);
        print_clause(stderr, c);
        std::printf("%s", text);
        print_clause(stdout, c);
        return;
    }
    imd_tree *leaf = disc_insert_term<imd_traits>(lhs, root);
    // Demodulators with identical left sides share one leaf and are told apart only by their atoms
    // in this list.
    disc_push_atom(&leaf->atoms, atom);
    int m = max_var_num(lhs);
    // A left side without variables is stored as 0, the same as one whose only variable is number
    // 0; contract_imd then clears one slot that was empty anyway.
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
    prune_point pp;
    imd_tree *leaf = disc_locate_term<imd_traits>(lhs, root, &pp);
    // A demodulator that was added must be found, so a miss means that tree and clauses disagree,
    // and the run ends.
    if (!leaf) {
        print_term_period(stdout, lhs);
        abnormal_end("imd_delete, can't find alpha.");
    }
    if (!disc_unlink_atom(&leaf->atoms, atom)) {
        print_term_period(stdout, atom);
        abnormal_end("imd_delete, can't find atom.");
    }
    // The branch is cut back from the point noted in pp, but only when no other demodulator with
    // this left side remains.
    if (!leaf->atoms)
        disc_prune<imd_traits>(pp, leaf);
}

term *contract_imd(term *t, imd_tree *root, context *c, int *id_out)
{
    if (!root)
        return nullptr;
    imd_pos *cps = nullptr;
    // The first call passes t to start the search; later calls pass null and continue from cps.
    for (imd_tree *leaf = disc_next_leaf<imd_traits>(t, c, root, &cps); leaf;
         leaf = disc_next_leaf<imd_traits>(nullptr, c, root, &cps)) {
        for (term_ptr *p = leaf->atoms; p; p = p->next) {
            term *instance = demodulator_applies(p->t, t, c);
            if (!instance)
                continue;
            // The search is left early, so the bindings it made are cleared here. It binds only
            // variables of the left side, whose numbers go no higher than max_var_num.
            for (int v = 0; v <= leaf->max_var_num && v < MAX_VARS; v++)
                c->terms[v] = nullptr;
            free_imd_pos_list(cps);
            // Must follow the building of the instance: subterms of t used in it now carry an
            // extra reference and survive this release.
            zap_term_special(t);
            *id_out = static_cast<literal *>(p->t->contained_in)->clause->id;
            return instance;
        }
    }
    return nullptr;
}

// Arguments before the last are built by recursion and the last one by the loop, so a long
// right-nested list does not deepen the recursion. *new_vars is only ever set to 1, so the caller
// must start it at 0.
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
        // The node just placed has no arguments to fill, which completes the chain of last
        // arguments and so the whole term.
        if (s->kind == VARIABLE || !s->first_arg)
            return top;
        rel **link = &n->first_arg;
        rel *r = s->first_arg;
        for (;; r = r->next_arg) {
            rel *nr = new_rel();
            *link = nr;
            link = &nr->next_arg;
            if (!r->next_arg) {
                // The last link stays open, and the next turn of the outer loop fills it.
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
        // The count holds extra references only: at 2 there are three holders, the first two
        // releases lower it to 0, and the third frees the term.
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
        // Taken out before t and its link are freed; the loop then releases it without recursion.
        term *last = r->arg;
        free_rel(r);
        free_term(t);
        t = last;
    }
}

term *demodulator_applies(term *atom, term *t, context *c)
{
    term *eq = equality_of(atom);
    if (atom_type(atom) == COND_DEMOD) {
        // Kept apart from new_vars, because the condition is thrown away and its new variables
        // need no fresh numbers afterwards.
        int cond_vars = 0;
        term *cond = instantiate_shared(atom->first_arg->arg, c, &cond_vars);
        if (imd_condition_normal_form)
            cond = imd_condition_normal_form(cond);
        // Only the constant $T counts as holding; a condition that stays undecided blocks the
        // rewrite just as $F does.
        bool holds = is_true_constant(cond);
        zap_term_special(cond);
        if (!holds)
            return nullptr;
    }
    int new_vars = 0;
    term *r = instantiate_shared(rhs_of(eq), c, &new_vars);
    if (atom_type(atom) == LEX_DEP_DEMOD) {
        // The instance must be smaller than t, or the rewriting could go round: if a precedes b,
        // f(x,y) = f(y,x) may turn f(b,a) into f(a,b) but not back.
        bool smaller = flag(LRPO) ? lrpo_greater(t, r) : term_order(r, t) == LESS;
        if (!smaller) {
            zap_term_special(r);
            return nullptr;
        }
    }
    // Moves the next instance to fresh numbers: variable 5 was 197 under multiplier 3 and will be
    // 261 under 4. A rejected instance leaves the multiplier as it was.
    if (new_vars)
        c->multiplier++;
    return r;
}

// Reports each fault to fp and goes on where it can; the result is the number of faults, so 0
// means none was found.
int imd_tree_check(const imd_tree *root, std::FILE *fp)
{
    disc_faults f{fp, "imd_tree_check"};
    if (!root) {
        f.report("no root", root);
        return f.count;
    }
    if (root->atoms)
        f.report("root with atoms", root);
    auto on_leaf = [&](const imd_tree *n) {
        if (!n->atoms)
            f.report("leaf without atoms", n);
        if (n->kids)
            f.report("leaf with children", n);
        for (const term_ptr *p = n->atoms; p; p = p->next) {
            term *lhs = lhs_of(equality_of(p->t));
            prune_point pp;
            // Looks the left side up again from the root, which shows whether imd_delete would
            // reach this same leaf.
            if (disc_locate_term<imd_traits>(lhs, const_cast<imd_tree *>(root), &pp) != n)
                f.report("left side not found at its own leaf", n);
            int m = max_var_num(lhs);
            if (n->max_var_num != (m < 0 ? 0 : m))
                f.report("wrong max_var_num", n);
        }
    };
    auto on_inner = [&](const imd_tree *n) {
        if (n->atoms)
            f.report("inner node with atoms", n);
        if (n->max_var_num)
            f.report("inner node with max_var_num", n);
    };
    disc_walk<imd_traits>(root, &f, on_leaf, on_inner);
    return f.count;
}

void reset_imd_tree()
{
    // Only drops the root, so that init_discrimination_trees makes a new one when it is next
    // called.
    demod_tree = nullptr;
}

} // namespace tarlo
