// Integration of kept clauses and the entry points that put their literals and
// terms into the indexes.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Enters the literals of c into the clash indexes of the inference rules.
void index_clash_literals(clause *c);

} // namespace tarlo
