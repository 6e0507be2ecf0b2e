// Binary, hyper and negative hyper resolution and the clash engine they share
// with UR resolution. Owns the clash_nd pool.
#pragma once

#include "core/forward.h"

namespace tarlo {

struct fpa_table;

// One nucleus literal to be resolved away, in a doubly linked chain.
struct clash_nd {
    term *nuc_atom;
    fpa_table *search_index; // clash index of the opposite sign
    fpa_tree *retrieval;     // current retrieval over search_index
    context *sat_context;    // context of the satellite chosen here
    trail *bindings;         // made when the satellite was accepted
    term *sat_atom;          // satellite atom accepted at the moment
    int is_evaluable;        // resolved by evaluation, not by a satellite
    int eval_true;
    int eval_done;
    clash_nd *prev;
    clash_nd *next;
};

// A clash node from the pool, all zero.
clash_nd *get_clash_nd();
// Returns the node to its pool.
void free_clash_nd(clash_nd *p);

} // namespace tarlo
