// The demodulator discrimination tree over left sides and the choice points of
// its searches, with the rewriting step contract_imd and the instantiation helpers
// it shares with demodulation. Owns the imd_tree and imd_pos pools, demod_tree and
// the condition rewriter hook.
#pragma once

#include <cstdio>

#include "core/forward.h"
#include "core/term.h"

namespace tarlo {

constexpr int AL_STACK_ROOM = 500; // pending argument lists kept in place

// One node. Children: variable nodes (ascending var_num), then symbol nodes
// (ascending sym_num).
struct imd_tree
{
    imd_tree *next;             // next sibling
    imd_tree *kids;             // first child
    term_ptr *atoms;            // leaf: demodulator atoms, most recently added first
    unsigned short label;       // sym_num of a symbol node, var_num of a variable node
    term_kind kind;             // VARIABLE, NAME or COMPLEX; 0 for the root
    unsigned short max_var_num; // leaf: largest var_num in its left sides, else 0
};

// One choice point of a search.
struct imd_pos
{
    imd_pos *next;  // the choice point below
    imd_tree *node; // variable node where a binding was tried
    rel **stack;    // copy of the pending argument lists (0..stack_top): in_place or heap
    rel *in_place[AL_STACK_ROOM];
    bool made_binding; // set when this choice point made the binding
    int stack_top;     // index of the top entry, -1 when empty
};

// Globals
// The demodulator tree (null until start-up or the first new demodulator).
extern imd_tree *demod_tree;
// Back to start-up: no demodulator tree (the pools own the nodes). The condition
// rewriter belongs to demodulation, which puts it back.
void reset_imd_tree();

// Start-up: the empty roots pos_is_tree, neg_is_tree (index/is_tree.h) and demod_tree.
void init_discrimination_trees();

// Enters the demodulator atom of c (its first real literal's) under its left side;
// an equality with identical sides is refused with a warning on both streams.
void imd_add_demodulator(clause *c, imd_tree *root);
// Removes the demodulator atom of c again (one with identical sides was never
// entered: nothing to do); prints and ends the run when it is not in the tree.
void imd_delete(clause *c, imd_tree *root);
// One rewriting step of t at its root: the instance of the right side of the first
// demodulator (depth first, variable children first, newest first in a leaf) whose
// left side matches t and which applies. Then t has been released (zap_term_special),
// *id_out is the demodulator's clause id and the bindings are cleared. Null when none
// applies (no bindings left).
term *contract_imd(term *t, imd_tree *root, context *c, int *id_out);

// Instantiation with sharing under the bindings of a tree search or a match.
// The instance of s: a bound variable gives its bound subterm with one more extra
// reference (path_index_id); an unbound one a new variable multiplier * 64 + v, and
// sets *new_vars; other nodes are copied.
term *instantiate_shared(term *s, context *c, int *new_vars);
// Releases t honouring extra references; warns and leaves t alone if it is contained.
void zap_term_special(term *t);
// After the left side of demodulator atom matched t with the bindings in c: the
// instance of the right side if the demodulator applies (lex-dependent: only when it
// is smaller than t; conditional: only when the condition rewrites to $T), else null.
// The multiplier of c grows by one when the instance brings new variables.
term *demodulator_applies(term *atom, term *t, context *c);

// Debug consistency walk: as is_tree_check, and each leaf's max_var_num is the
// largest variable of its left sides. Prints each fault on fp (when not null) and
// returns their number.
int imd_tree_check(const imd_tree *root, std::FILE *fp);

// A tree node from the pool, all zero.
imd_tree *get_imd_tree();
// Returns the node to its pool.
void free_imd_tree(imd_tree *p);
// A choice point from the pool, all zero.
imd_pos *get_imd_pos();
// Returns the choice point to its pool.
void free_imd_pos(imd_pos *p);
// Returns a whole chain of choice points, linked through next, to the pool.
void free_imd_pos_list(imd_pos *p);

} // namespace tarlo
