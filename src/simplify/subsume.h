// Forward and back subsumption and unit conflict. Owns the fsub_pos pool, the
// state records of running subsumption-tree retrievals.
#pragma once

#include "core/forward.h"

namespace tarlo {

// The state of a running retrieval from a subsumption tree.
struct fsub_pos {
    term_ptr *terms; // current position in the current leaf's atom list
    is_pos *pos;     // stack of choice points
};

// A retrieval state from the pool, all null.
fsub_pos *get_fsub_pos();
// Returns the state record to its pool (its choice points are the caller's).
void free_fsub_pos(fsub_pos *p);

} // namespace tarlo
