// The FPA path index: tables of path entries listing the stored terms, and the
// retrieval trees that merge those lists. Owns the fpa_head and fpa_tree pools,
// the seven path indexes of the run and the two path_index_id counters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/forward.h"

namespace tarlo {

constexpr int FPA_SIZE = 500;       // buckets of one table
constexpr int MAX_FPA_DEPTH = 100;  // deepest path looked at (range of fpa_literals, fpa_terms)
constexpr int FPA_PATH_WORDS = 110; // working path buffer of one operation, in 32-bit words

// Kinds of retrieval tree nodes.
enum fpa_node_kind : int { INTERSECT_NODE = 1, UNION_NODE = 2, LEAF_NODE = 3 };

// Retrieval kinds.
enum query_kind : int {
    QUERY_UNIFY = 1,          // stored terms that may unify with the query
    QUERY_INSTANCES = 2,      // stored terms that may be instances of the query
    QUERY_GENERALIZATIONS = 3 // stored terms that may match onto the query
};

// One index: buckets of path entries, each bucket in ascending path order.
struct fpa_table
{
    fpa_head *buckets[FPA_SIZE];
};

// One path of one index with the terms listed under it.
struct fpa_head
{
    term_ptr *terms; // decreasing path_index_id, each term once
    fpa_head *next;  // next entry of the bucket
    int *path;       // own copy of the path words, up to and including the zero word
};

// One node of a retrieval tree.
struct fpa_tree
{
    term_ptr *terms; // leaves: next node of the entry's list still to be returned
    fpa_tree *left;
    fpa_tree *right;
    union {
        term *left_term; // unions: a term taken from one side, not yet returned
        fpa_head *head;  // leaves: the entry whose list is read
    };
    term *right_term;
    fpa_node_kind kind;
};

// Globals
// The seven path indexes of the run. Before init_fpa_indexes they point at empty
// static tables, so indexing code works in any order of start-up.
extern fpa_table *pos_lit_index, *neg_lit_index, *clash_pos_index, *clash_neg_index;
extern fpa_table *para_into_index, *para_from_index, *back_demod_index;
// The atoms of negative unit clauses only: filled by literal_indexes while
// fpa_unit_indexes is set, so that a new positive unit's conflict test reads units
// alone. An empty static table, outside the pools (its entries are not). Positive
// units get none: they are most of a condensed-detachment run, and a second index of
// them costs a third more memory for no time.
extern fpa_table *neg_unit_index;
// Whether literal_indexes keeps neg_unit_index (set for the run before any clause is
// indexed; off by default, clear).
extern bool fpa_unit_indexes;
// Last path_index_id given to an atom / to any other term (0: none yet).
extern int atom_id_counter, term_id_counter;
// Back to start-up: the seven indexes on their empty stand-ins, the unit index
// empty and off, ids from 0, lane and finder storage returned (the pools own the
// entries).
void reset_fpa();

// An empty table from the permanent allocator.
fpa_table *fpa_new_table();
// Start-up: the seven path indexes, each a new empty table.
void init_fpa_indexes();

// Numbers t if it has no path_index_id yet, then lists it under each of its paths
// down to depth (a repeated listing only counts "fpa argument overloads").
void fpa_add_term(term *t, int depth, fpa_table *table);
// Removes t from the same paths (same depth as on insertion); a path that does not
// list t only counts "fpa argument underloads".
void fpa_remove_term(term *t, int depth, fpa_table *table);

// The retrieval tree of the candidates of kind for t, or null when there are none.
// Abnormal end for a variable t unless kind is QUERY_GENERALIZATIONS.
fpa_tree *fpa_build_query(term *t, query_kind kind, int depth, fpa_table *table);
// A tree that yields every term of the table once; null for an empty table.
fpa_tree *fpa_query_all(fpa_table *table);
// The next candidate with path_index_id <= bound (bound 0: any), in decreasing
// path_index_id; null when exhausted, and then the whole tree has been released.
// A null tree has no candidates.
term *fpa_next_candidate(fpa_tree *tree, int bound);
// Before a tree is run: a bound on its candidates (a union adds its sides, an
// intersection takes the smaller), from the lengths of the leaves' lists; a list of
// more than 64 terms gets lanes, which keep its length. For choosing between queries.
long fpa_query_estimate(const fpa_tree *tree);
// An intersection of leaves narrowed to its leaf with the shortest list (other trees
// are returned as they are). The leaf yields a superset of the intersection's terms
// in the same decreasing path_index_id, so a caller that filters each candidate by an
// exact test sees the same terms in the same order; a long list is then read once
// instead of being merged step by step with the others.
fpa_tree *fpa_shortest_leaf(fpa_tree *tree);
// Whether stored is listed under every path that the instance query of query (a
// non-variable, to depth) reads: exactly the terms that the whole query yields.
// Used on the candidates of fpa_shortest_leaf, it keeps the later work (and what that
// work takes from the pools) that of the whole query.
bool fpa_instance_paths(const term *query, const term *stored, int depth);

// The same test compiled once for a query that many candidates face: the query's
// paths from the root to each of its leaves, deepest first (the rarest, so that most
// candidates fail at once). Kept in the process's own memory, outside the pools.
struct fpa_instance_probe
{
    int root_code = 0;
    int depth = 0;
    // One bit per node path of the query below its root (path_signature_bit).
    std::uint64_t signature = 0;
    // Per path: its length n, then n pairs (argument number, symbol code).
    std::vector<int> steps;
    std::vector<int> work, prefix; // room for building
    // The codes the query asks for at the top positions a list copy keeps, and
    // whether they are all that it asks.
    std::uint64_t code_want[4] = {};
    std::uint64_t code_mask[4] = {};
    bool codes_whole = false;
    // Whether the probe reads every non-variable node of the query and each code it
    // compares names a single symbol: then a stored term that passes holds each of
    // the query's symbols.
    bool reads_all = false;
};
// Compiles query (a non-variable) to depth into probe, reusing its room.
void fpa_probe_set(fpa_instance_probe *probe, const term *query, int depth);
// fpa_instance_paths(query, stored, depth) for the compiled query.
bool fpa_probe_passes(const fpa_instance_probe *probe, const term *stored);
// Runs tree (an instance query narrowed by fpa_shortest_leaf; null: none) to its
// end and puts into out the candidates that probe passes, in the order the tree
// yields them: the very terms of the whole query. A long leaf list is read from a
// compact copy of it, made on its first such reading and kept up to date after.
void fpa_instance_candidates(fpa_tree *tree, const fpa_instance_probe *probe,
                             std::vector<term *> *out);
// False only where fpa_probe_passes is false, and at constant cost: the root code and
// the query's path bits against those of every node path of stored, which an indexed
// term keeps (outside the pools) after its first test.
bool fpa_probe_may_pass(const fpa_instance_probe *probe, const term *stored);
// Releases a tree that is not run to its end (null: nothing to do).
void fpa_discard_query(fpa_tree *tree);

// Long term lists carry skip lanes, so that insertion, removal and a leaf's jump
// to a bound cost a logarithmic number of steps instead of a walk along the list.
// A list gets them once an operation has walked this many of its terms, or a leaf
// has had to skip far (a setting for tests, INT_MAX: never; lanes never change what
// any operation finds).
extern int fpa_lane_threshold;
// Entries of the index that carry lanes.
int fpa_laned_entries(const fpa_table *table);
// An instance query reads a list of at least this many terms from a compact copy
// (a setting for tests; the copies never change what a query finds).
extern int fpa_copy_threshold;
// Entries of the index whose lists have a compact copy for instance queries.
int fpa_copied_entries(const fpa_table *table);

// Debug walker: checks bucket order and hashing, path form and the order and
// uniqueness of every term list, and the lanes of long lists against their lists;
// prints one line per fault on fp, returns the count.
int fpa_check_table(const fpa_table *table, std::FILE *fp);

// A path entry from the pool, all null.
fpa_head *get_fpa_head();
// Returns the entry to its pool (its path copy is released separately).
void free_fpa_head(fpa_head *p);
// A tree node from the pool, all null.
fpa_tree *get_fpa_tree();
// Returns the node to its pool.
void free_fpa_tree(fpa_tree *p);

} // namespace tarlo
