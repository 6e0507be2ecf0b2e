// UR resolution: all real literals of a nucleus but one (the target) are resolved
// against unit satellites at once, through the clash engine of resolve.h, so every
// resolvent is a unit (answer literals aside). No globals of its own.
#pragma once

#include "core/forward.h"

namespace tarlo {

// The rule on the given clause (already in usable and in the clash indexes): as a
// satellite when it has one real literal, as the nucleus when it has more. Each
// resolvent counts in "clauses generated" and "ur_res generated" and goes to
// resolvent_sink; runs under "ur_res time".
void resolve_ur(clause *given);

} // namespace tarlo
