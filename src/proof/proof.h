// Proof extraction and printing: the ancestors of an empty clause collected by
// following the parent ids of the histories, printed in id order with length and
// level, and the notice on standard error. Owns the ans_lit_node pool, whose records
// no part of the search obtains yet; its report row stays at zero counts.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// A node of a list of answer literals.
struct ans_lit_node
{
    literal *lit;
    ans_lit_node *next;
};

// A node from the pool, all null.
ans_lit_node *get_ans_lit_node();
// Returns the node to its pool.
void free_ans_lit_node(ans_lit_node *p);

// Collection. The proof list holds clause references in strictly increasing id order,
// each clause once; the level list runs parallel to it with each clause's level.
// Adds c and all its ancestors to the two lists (empty for a new proof) and returns
// c's level: 0 for an input clause, else the highest parent level plus 1 (plus 0
// under a leading new_demod). A parent id that no clause has gets a warning on
// standard output and is left out. Plain values after a leading factor step's parent
// (literal numbers under detailed_history) are not taken for ids.
int collect_proof(clause *c, clause_ptr **proof_list, int_ptr **level_list);
// Globals
// The contradiction found last (an empty clause or a unit conflict), or null.
extern clause *last_contradiction;
// Back to start-up: no contradiction found, nothing being collected.
void reset_proof();

// Leaf occurrences of c's proof written out as a tree (shared sub-proofs counted at
// each use), at most 2147483647.
int proof_tree_weight(const clause *c);

// Printing.
// The notice on standard error and the whole proof of e on fp.
void print_proof(std::FILE *fp, clause *e);
// The proof notice on standard error.
void proof_notice(const clause *e);
// The proof notice on fp, as after user_ms milliseconds of user CPU time.
void proof_notice_to(std::FILE *fp, const clause *e, long long user_ms);

} // namespace tarlo
