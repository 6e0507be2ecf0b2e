// The subsumption discrimination tree: a trie over atoms read in preorder, where an
// argument of $IGNORE is never read. Its walks and search are the shared ones of
// index/disc_tree.h.
#include "index/is_tree.h"

#include <cstdio>

#include "base/limits.h"
#include "base/stop.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/disc_tree.h"
#include "language/term_print.h"
#include "unify/context.h"

namespace tarlo {

is_tree *pos_is_tree = nullptr;
is_tree *neg_is_tree = nullptr;

namespace {

typed_pool<is_tree, POOL_IS_TREE> is_tree_pool;
typed_pool<is_pos, POOL_IS_POS> is_pos_pool;
typed_pool<fsub_pos, POOL_FSUB_POS> fsub_pos_pool;

struct is_traits
{
    using node = is_tree;
    using pos = is_pos;
    static constexpr int ROOM = FS_STACK_ROOM;
    static constexpr const char *VARIABLE_LIMIT_MESSAGE =
        "is_add_atom, variable number beyond the 64 slots of a context.";
    // An argument of $IGNORE is never read.
    static bool reads_arguments(int kind, int sym_num)
    {
        return kind == COMPLEX && sym_num != ignore_sym_num;
    }
    static is_tree *new_node() { return get_is_tree(); }
    static void free_node(is_tree *n) { free_is_tree(n); }
    static is_pos *new_pos_uninitialized() { return is_pos_pool.get_uninitialized(); }
    static void free_pos(is_pos *p) { free_is_pos(p); }
    static void step() {}
};

using prune_point = disc_prune_point<is_tree>;

// Adds delta to the leading count of each node it sees.
struct count_leading
{
    unsigned delta;
    void operator()(is_tree *n) const { n->leading += delta; }
};

// A search for leading atoms only passes by the nodes without any below them.
struct without_leading
{
    bool operator()(const is_tree *n) const { return n->leading == 0; }
};

[[noreturn]] void delete_failure(const term *atom, const char *message)
{
    print_term_period(stdout, atom);
    abnormal_end(message);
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

void is_add_atom(term *atom, is_tree *root, bool leading)
{
    if (!root) // trees not created at start-up: nothing is stored
        return;
    root->leading += leading;
    if (leading)
        atom->flags |= LEADING_BIT;
    else
        atom->flags &= static_cast<unsigned char>(~LEADING_BIT);
    count_leading add{leading ? 1u : 0u};
    is_tree *leaf = disc_insert_term<is_traits>(atom, root, add);
    // A leaf lists its leading atoms first, so that a leading-only retrieval reads no
    // other; each part has the latest added first.
    term_ptr **at = &leaf->atoms;
    if (!leading)
        for (unsigned k = leaf->leading; k > 0 && *at; k--)
            at = &(*at)->next;
    disc_push_atom(at, atom);
}

void is_delete(term *atom, is_tree *root, bool leading)
{
    if (!root)
        return;
    prune_point pp;
    // A failure below ends the run, so the counts may be lowered on the way.
    root->leading -= leading;
    count_leading take{leading ? ~0u : 0u};
    is_tree *leaf = disc_locate_term<is_traits>(atom, root, &pp, take);
    if (!leaf)
        delete_failure(atom, "is_delete, can't find end.");
    if (!disc_unlink_atom(&leaf->atoms, atom))
        delete_failure(atom, "is_delete, can't find term.");
    atom->flags &= static_cast<unsigned char>(~LEADING_BIT);
    if (!leaf->atoms)
        disc_prune<is_traits>(pp, leaf);
}

namespace {

// Per running leading-only retrieval (a few at a time at most): the leading atoms of
// its current leaf not yet returned. Kept outside the pools; a retrieval with no free
// slot walks its leaves to their ends.
struct leading_slot
{
    const fsub_pos *f;
    unsigned left;
};
leading_slot leading_slots[8];

unsigned *leading_left(const fsub_pos *f, bool make)
{
    for (leading_slot &s : leading_slots)
        if (s.f == f)
            return &s.left;
    if (make)
        for (leading_slot &s : leading_slots)
            if (!s.f) {
                s.f = f;
                return &s.left;
            }
    return nullptr;
}

void drop_leading_left(const fsub_pos *f)
{
    for (leading_slot &s : leading_slots)
        if (s.f == f)
            s.f = nullptr;
}

} // namespace

term *is_next_candidate(term *query, context *c, is_tree *root, fsub_pos **pos, bool leading_only)
{
    limit_tick();
    auto next_leaf = [&](term *t, is_pos **cps) {
        return leading_only ? disc_next_leaf<is_traits>(t, c, root, cps, without_leading{})
                            : disc_next_leaf<is_traits>(t, c, root, cps);
    };
    // A leading-only retrieval reads the leading atoms at the front of each leaf: it
    // leaves the leaf once it has returned as many as the leaf holds. Without a slot
    // to count in, it passes by the others one by one.
    auto skip = [&](term_ptr *p) {
        if (leading_only)
            while (p && !(p->t->flags & LEADING_BIT))
                p = p->next;
        return p;
    };
    unsigned *left = nullptr;
    auto enter = [&](is_tree *leaf) -> term_ptr * {
        // A leaf without leading atoms has nothing to give such a retrieval.
        if (!leaf || (leading_only && leaf->leading == 0))
            return nullptr;
        if (!left)
            return skip(leaf->atoms);
        *left = leaf->leading;
        return leaf->atoms;
    };
    fsub_pos *f;
    if (query) {
        if (!root) {
            *pos = nullptr;
            return nullptr;
        }
        f = get_fsub_pos();
        *pos = f;
        if (leading_only)
            left = leading_left(f, true);
        f->terms = enter(next_leaf(query, &f->pos));
    } else {
        f = *pos;
        if (leading_only)
            left = leading_left(f, false);
        // While counting, the rest of the leading part follows at once.
        if (!left)
            f->terms = skip(f->terms);
    }
    while (!f->terms && f->pos)
        f->terms = enter(next_leaf(nullptr, &f->pos));
    if (!f->terms) {
        drop_leading_left(f);
        free_fsub_pos(f);
        *pos = nullptr;
        return nullptr;
    }
    term *atom = f->terms->t;
    f->terms = f->terms->next;
    // The caller reads the atom's literal now and the next atom soon.
    __builtin_prefetch(atom->contained_in);
    if (f->terms)
        __builtin_prefetch(f->terms->t);
    if (left && --*left == 0)
        f->terms = nullptr;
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
    drop_leading_left(pos);
    free_fsub_pos(pos);
}

int is_tree_check(const is_tree *root, std::FILE *fp)
{
    disc_faults f{fp, "is_tree_check"};
    if (!root) {
        f.report("no root", root);
        return f.count;
    }
    auto on_leaf = [&](const is_tree *n) {
        if (!n->atoms)
            f.report("leaf without atoms", n);
        unsigned atoms = 0, marked = 0;
        for (const term_ptr *p = n->atoms; p; p = p->next) {
            atoms++;
            marked += (p->t->flags & LEADING_BIT) != 0;
            prune_point pp;
            if (disc_locate_term<is_traits>(p->t, const_cast<is_tree *>(root), &pp) != n)
                f.report("atom not found at its own leaf", n);
        }
        if (n->leading > atoms)
            f.report("more leading atoms than atoms", n);
        if (n->leading != marked)
            f.report("leading count differs from the marked atoms", n);
        unsigned k = 0;
        for (const term_ptr *p = n->atoms; p && k < n->leading; p = p->next, k++)
            if (!(p->t->flags & LEADING_BIT))
                f.report("an atom that is not leading before a leading one", n);
    };
    auto on_inner = [&](const is_tree *n) {
        unsigned below = 0;
        for (const is_tree *k = n->kids; k; k = k->next)
            below += k->leading;
        if (below != n->leading)
            f.report("leading count differs from its children's", n);
    };
    disc_walk<is_traits>(root, &f, on_leaf, on_inner);
    return f.count;
}

fsub_pos *get_fsub_pos()
{
    return fsub_pos_pool.get();
}

void free_fsub_pos(fsub_pos *p)
{
    fsub_pos_pool.put(p);
}

void reset_is_tree()
{
    pos_is_tree = nullptr;
    neg_is_tree = nullptr;
    for (leading_slot &s : leading_slots)
        s = {nullptr, 0};
}

} // namespace tarlo
