// Forward and back subsumption, the ancestor_subsume refinement and unit conflict.
// Bumps "cl not subsumed due to ancestor_subsume" and "empty clauses".
#pragma once

#include "core/forward.h"

namespace tarlo {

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
// Back to start-up: back subsumption's record of its path test cleared.
void reset_subsume();

} // namespace tarlo
