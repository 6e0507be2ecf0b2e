// The geometric rule on positive unit equalities: the gL inference on the given
// clause, the gL-id rewriting of new clauses and the demodulated copies of kept
// clauses under gl_demod. No globals of its own.
#pragma once

#include "core/forward.h"

namespace tarlo {

// The variable that takes the place of the unified subterms (renumbered later).
constexpr int GEO_NEW_VAR = 65;

// For a given clause that is one positive equality s = t: at every position (top
// first, pre-order) where the subterms of s and t unify, the instance of s = t with
// that position replaced on both sides by variable 65; history gL and the given id,
// counted and handed to the resolvent sink. Positions of any depth.
void geometric_rule(clause *given);
// For a new clause that is one positive equality: identical subterms at the same
// position of both sides become one fresh variable (not a variable that occurs just
// these two times), each replacement appending gL-id to the history. Whether any.
int geometric_rewrite(clause *c);
// Whether c's history has a gL or gL-id step.
bool has_geometric_history(const clause *c);

} // namespace tarlo
