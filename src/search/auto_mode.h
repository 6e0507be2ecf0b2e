// The automatic modes: a scan of the input clauses, once after reading, that chooses
// the inference rules and a few options from the shape of the input, explains each
// choice on standard output and moves the positive clauses of usable to sos.
#pragma once

#include "core/forward.h"

namespace tarlo {

// The shape of a set of clauses (answer literals never count).
struct clause_properties
{
    int prop;     // every atom a bare name (1 for no clauses)
    int horn;     // at most one positive literal in every clause (1 for no clauses)
    int equality; // some equality literal, of either sign
    int symmetry; // some clause is a symmetry axiom of equality
    int max_lits; // the most literals in a clause (0 for no clauses)
};

// The properties of the clauses of a followed by those of b (either may be null).
clause_properties input_properties(const list *a, const list *b);

// Moves every clause of from that passes test, in order, to the end of to; the list
// size counters follow. Index entries are not touched.
void move_clauses(bool (*test)(const clause *), list *from, list *to);

// Mode 1: refuses passive, demodulators, sos and weight lists (abnormal end); chooses
// the strategy from the properties of usable, then moves its positive clauses to sos.
void auto1_scan();
// Mode 2: refuses passive, demodulators and weight lists; moves the positive usable
// clauses to sos unless sos has a nonground positive clause, then chooses the options
// from the properties of usable and sos together.
void auto2_scan();

} // namespace tarlo
