// Forward and back subsumption, the ancestor_subsume refinement and unit conflict.
// Bumps "cl not subsumed due to ancestor_subsume" and "empty clauses".
#pragma once

#include <vector>

#include "core/forward.h"

namespace tarlo {

// The places of the variables that occur more than once in a pattern atom, each as
// the argument numbers leading to it. An instance holds the same term at every place
// of one variable, so a target that does not is refused before match is tried.
struct repeat_places
{
    std::vector<unsigned char> steps; // the argument numbers of all places, one run each
    std::vector<unsigned> place_end;  // per place: where its run in steps ends
    std::vector<unsigned> group_end;  // per repeated variable: where its places end
    // Room for building: every variable place, its variable, and whether it is taken.
    std::vector<unsigned char> work_steps;
    std::vector<unsigned> work_end, work_var;
    std::vector<unsigned char> work_done;
};
// Compiles pattern (places of a variable past argument 255 or depth 64 are left out).
void repeat_places_set(repeat_places *r, const term *pattern);
// False only when match of the compiled pattern onto t fails: t lacks a place, or
// holds different terms at two places of one variable.
bool repeat_places_agree(const repeat_places &r, const term *t);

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
