// The subsumption discrimination tree over literal atoms and the choice points
// of its retrievals. Owns the is_tree and is_pos pools.
#pragma once

#include "core/forward.h"

namespace tarlo {

constexpr int MAX_FS_TERM_DEPTH = 300; // pending argument lists of one retrieval

// One node. Children: variable nodes (ascending var_num), then symbol nodes
// (ascending sym_num).
struct is_tree {
    is_tree *next; // next sibling
    union {
        is_tree *kids;   // inner node: first child
        term_ptr *atoms; // leaf: stored atoms, most recently added first
    };
    unsigned short label; // sym_num of a symbol node, var_num of a variable node
    unsigned char kind;   // VARIABLE, or the kind (NAME, COMPLEX) of the entering term
};

// One choice point of a retrieval.
struct is_pos {
    is_pos *next;  // the choice point below
    is_tree *node; // variable node where a binding was tried
    rel *stack[MAX_FS_TERM_DEPTH]; // copy of the pending argument lists
    int made_binding; // set when this choice point made the binding
    int stack_top;    // index of the top entry, -1 when empty
};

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

} // namespace tarlo
