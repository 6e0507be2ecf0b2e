// What remains of case splitting: the request test and the notice that it is not
// available. Owns the split-atom list.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Globals
// Copy of the list term given to split_atoms; nothing else reads it.
extern term *split_atom_list;
// Back to start-up: no split atoms.
void reset_split();

// The notice on both streams.
void case_splitting_notice();

} // namespace tarlo
