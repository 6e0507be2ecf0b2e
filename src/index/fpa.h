// The FPA path index: tables of path entries listing the stored terms, and the
// retrieval trees that merge those lists. Owns the fpa_head and fpa_tree pools.
#pragma once

#include "core/forward.h"

namespace tarlo {

constexpr int FPA_SIZE = 500; // buckets of one table

// Kinds of retrieval tree nodes.
constexpr int INTERSECT_NODE = 1;
constexpr int UNION_NODE = 2;
constexpr int LEAF_NODE = 3;

// One index: buckets of path entries, each bucket in ascending path order.
struct fpa_table {
    fpa_head *buckets[FPA_SIZE];
};

// One path of one index with the terms listed under it.
struct fpa_head {
    term_ptr *terms; // decreasing path_index_id, each term once
    fpa_head *next;  // next entry of the bucket
    int *path;       // own copy of the path words, up to and including the zero word
};

// One node of a retrieval tree.
struct fpa_tree {
    term_ptr *terms;  // leaves: next node of the entry's list still to be returned
    fpa_tree *left;
    fpa_tree *right;
    term *left_term;  // unions: a term taken from one side, not yet returned
    term *right_term;
    int kind;         // INTERSECT_NODE, UNION_NODE or LEAF_NODE
};

// A path entry from the pool, all null.
fpa_head *get_fpa_head();
// Returns the entry to its pool (its path copy is permanent memory).
void free_fpa_head(fpa_head *p);
// A tree node from the pool, all null.
fpa_tree *get_fpa_tree();
// Returns the node to its pool.
void free_fpa_tree(fpa_tree *p);

} // namespace tarlo
