// The demodulator discrimination tree over left sides and the choice points of
// its searches. Owns the imd_tree and imd_pos pools.
#pragma once

#include "core/forward.h"

namespace tarlo {

constexpr int MAX_AL_TERM_DEPTH = 500; // pending argument lists of one search

// One node. Children: variable nodes (ascending var_num), then symbol nodes
// (ascending sym_num).
struct imd_tree {
    imd_tree *next;  // next sibling
    imd_tree *kids;  // first child
    term_ptr *atoms; // leaf: demodulator atoms, most recently added first
    unsigned short label;       // sym_num of a symbol node, var_num of a variable node
    unsigned char kind;         // VARIABLE, NAME or COMPLEX; 0 for the root
    unsigned short max_var_num; // leaf: largest var_num in its left sides, else 0
};

// One choice point of a search.
struct imd_pos {
    imd_pos *next;  // the choice point below
    imd_tree *node; // variable node where a binding was tried
    rel *stack[MAX_AL_TERM_DEPTH]; // copy of the pending argument lists
    int made_binding; // set when this choice point made the binding
    int stack_top;    // index of the top entry, -1 when empty
};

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
