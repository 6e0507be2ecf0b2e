// Integration of kept clauses (their terms enter the shared store and they get an
// id), their final freeing, and the entry points that put their literals and terms
// into the indexes.
#pragma once

#include <vector>

#include "core/forward.h"

namespace tarlo {

// Globals
// Ordered paramodulation: a side of an equality that is smaller than the other, in
// the ordering that orients equalities, is neither a from-term nor an into-position,
// and variables are never into-positions. With a literal selection for binary
// resolution, paramodulation also goes only from and into the literals resolution
// may resolve upon. Only removes inferences; default clear.
extern bool ordered_para;

// Integration and freeing.
// Numbers c and shares its terms (atoms and equality sides stay unshared); a clause
// that already has an id gets a warning and is left alone.
void cl_integrate(clause *c);
// Undoes cl_integrate, takes c out of the clause table and frees it.
void cl_del_int(clause *c);
// Frees a clause that was never integrated.
void free_unintegrated_clause(clause *c);

// Literal indexes (path indexes for subsumption, unit conflict and subsumption trees).
void index_literals(clause *c);
void unindex_literals(clause *c);

// Under ordered_para, whether the equality side is smaller than the other side (so
// no paramodulation goes from it or into it); always false with ordered_para clear.
bool para_side_excluded(const term *side, const term *other);
// Back to start-up: ordered_para clear.
void reset_integrate();

// Clash indexes of the inference rules and the paramodulation indexes.
void index_clash_literals(clause *c);
void unindex_clash_literals(clause *c);

// Marks the argument position under r as a paramodulation target and indexes the
// subterm there, unless another position of the same term is already marked.
void mark_into_position(rel *r);
// Clears the mark; the subterm leaves the into-index with its last marked position.
void unmark_into_position(rel *r);
// Marks c's into-positions by the same rules as index_clash_literals, entering
// nothing in the into-index; every link newly marked is pushed on *marked, so that
// clearing exactly those restores the marks as they were.
void mark_into_positions_unindexed(clause *c, std::vector<rel *> *marked);

} // namespace tarlo
