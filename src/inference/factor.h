// Factoring: the factors of a clause (two literals of one sign unified, the second
// dropped), as an inference on kept clauses and as a simplification of new ones.
// No globals of its own.
#pragma once

#include "core/forward.h"

namespace tarlo {

// The factor for the next pair of literals after the cursor (*l1, *l2), both null at
// the start: pairs run l1 over all literals, answer literals included, and l2 over
// the literals after l1. A pair counts when the two have one sign and their atoms
// unify in a single context. The factor is a new clause (id 0, no history, in no
// list) with every literal of c but l2, instantiated, keeping literal types and
// oriented_eq_bit; the cursor is set to its pair. Null when no pair is left (the
// cursor then stays as it was).
clause *next_factor(clause *c, literal **l1, literal **l2);
// The factoring inference on the kept clause c: every factor, with history factor and
// c's id (and both literals' real_literal_index under detailed_history), counted and
// handed to pre_process(f, 0, lst).
void factor_clause(clause *c, list *lst);
// Replaces the new clause c by each factor of it that subsumes it, until none does;
// the number of replacements. Appends factor_simp to c's history for each under
// detailed_history.
int factor_simplify(clause *c);

} // namespace tarlo
