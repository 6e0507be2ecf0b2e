// Proof extraction and printing. Owns the ans_lit_node pool, whose records no
// part of the search obtains yet; its report row stays at zero counts.
#pragma once

#include "core/forward.h"

namespace tarlo {

// A node of a list of answer literals.
struct ans_lit_node {
    literal *lit;
    ans_lit_node *next;
};

// A node from the pool, all null.
ans_lit_node *get_ans_lit_node();
// Returns the node to its pool.
void free_ans_lit_node(ans_lit_node *p);

} // namespace tarlo
