// Forward and back subsumption, the ancestor_subsume refinement and unit conflict.
// Owns the fsub_pos pool, the state records of running subsumption-tree retrievals.
// Bumps "cl not subsumed due to ancestor_subsume" and "empty clauses".
#pragma once

#include "core/forward.h"

namespace tarlo {

// The state of a running retrieval from a subsumption tree.
struct fsub_pos
{
    term_ptr *terms; // current position in the current leaf's atom list
    is_pos *pos;     // stack of choice points
};

// A retrieval state from the pool, all null.
fsub_pos *get_fsub_pos();
// Returns the state record to its pool (its choice points are the caller's).
void free_fsub_pos(fsub_pos *p);

// Forward subsumption: the first kept clause found that subsumes the new (unindexed)
// clause c, or null. Under propositional, find_ordered_subsumer(c). Clauses of any
// length.
clause *forward_subsume(clause *c);
// Back subsumption: the kept clauses other than the kept clause c that c subsumes,
// each once, by decreasing id (the caller frees the nodes); a NOTE on standard output
// and null when c has no real literal.
clause_ptr *back_subsume(clause *c);
// Whether subsumer s may delete subsumed t under ancestor_subsume: always for a
// proper subsumption; between equivalent clauses only when t's derivation (leaf count
// under proof_weight) is not shorter than s's.
bool ancestor_allows(clause *s, clause *t);
// The empty clauses of the unit c (one real literal) with each complementary kept unit,
// in the order found, counted in "empty clauses"; stops at max_proofs.
clause_ptr *find_unit_conflicts(clause *c);

} // namespace tarlo
