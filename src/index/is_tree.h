// The subsumption discrimination tree over literal atoms and the choice points
// of its retrievals. Owns the is_tree, is_pos and fsub_pos pools and the two trees
// pos_is_tree and neg_is_tree.
#pragma once

#include <cstdio>

#include "core/forward.h"
#include "core/term.h"

namespace tarlo {

// The state of a running retrieval from a subsumption tree.
struct fsub_pos
{
    term_ptr *terms; // current position in the current leaf's atom list
    is_pos *pos;     // stack of choice points
};

constexpr int FS_STACK_ROOM = 300; // pending argument lists kept in place

// One node. Children: variable nodes (ascending var_num), then symbol nodes
// (ascending sym_num).
struct is_tree
{
    is_tree *next; // next sibling
    union {
        is_tree *kids;   // inner node: first child
        term_ptr *atoms; // leaf: stored atoms, leading ones first (is_add_atom)
    };
    unsigned short label; // sym_num of a symbol node, var_num of a variable node
    term_kind kind;       // VARIABLE, or the kind (NAME, COMPLEX) of the entering term
    // Atoms stored at or below this node that were entered as leading ones (the first
    // real literal of their clause); a retrieval of leading atoms only skips nodes
    // where it is 0. It fills the record's padding.
    unsigned int leading;
};

// One choice point of a retrieval.
struct is_pos
{
    is_pos *next;  // the choice point below
    is_tree *node; // variable node where a binding was tried
    rel **stack;   // copy of the pending argument lists (0..stack_top): in_place or heap
    rel *in_place[FS_STACK_ROOM];
    bool made_binding; // set when this choice point made the binding
    int stack_top;     // index of the top entry, -1 when empty
};

// Globals
// Roots of the trees of positive and negative literal atoms (null until start-up,
// init_discrimination_trees in simplify/imd_tree.h).
extern is_tree *pos_is_tree, *neg_is_tree;
// Back to start-up: no subsumption trees (the pools own the nodes).
void reset_is_tree();

// Enters atom below root; leading: the atom is the first real literal of its clause.
// A leaf lists its leading atoms first, then the others, each part with the latest
// added first; the atom's LEADING_BIT tells which part it is in. Abnormal end for a variable
// numbered 64 or more (a context has 64 slots). A null root (trees not created) stores nothing, and
// a retrieval from it finds nothing.
void is_add_atom(term *atom, is_tree *root, bool leading = false);
// Removes that very atom, entered with the same leading, from its leaf and prunes
// emptied nodes; prints the atom and ends the run when it is not in the tree.
void is_delete(term *atom, is_tree *root, bool leading = false);

// With a query atom: starts a retrieval and returns the first stored atom that
// matches onto it, its variables bound in c (read literally), and sets *pos. With a
// null query: the next atom of the retrieval in *pos. Null when there are no more;
// then *pos has been released and set to null. With leading_only (the same in every
// call of one retrieval) the search passes by the nodes without leading atoms and
// returns the leading atoms only.
term *is_next_candidate(term *query, context *c, is_tree *root, fsub_pos **pos,
                        bool leading_only = false);
// Abandons a retrieval that has not returned null yet: if it still holds choice
// points, clears all 64 bindings of c; releases the choice points and pos.
void is_cancel_retrieval(fsub_pos *pos, context *c);

// Debug consistency walk: children order, kinds, leaves exactly where a stored atom
// ends, each stored atom found again at its own leaf. Prints each fault on fp (when
// not null) and returns their number.
int is_tree_check(const is_tree *root, std::FILE *fp);

// A tree node from the pool, all zero.
is_tree *get_is_tree();
// Returns the node to its pool.
void free_is_tree(is_tree *p);
// A choice point from the pool, all zero.
is_pos *get_is_pos();
// Returns the choice point to its pool.
void free_is_pos(is_pos *p);
// Returns a whole chain of choice points, linked through next, to the pool.
void free_is_pos_list(is_pos *p);
// A retrieval state from the pool, all null.
fsub_pos *get_fsub_pos();
// Returns the state record to its pool (its choice points are the caller's).
void free_fsub_pos(fsub_pos *p);

} // namespace tarlo
