// Unit deletion: literals of a new clause refuted by kept units are removed; back unit
// deletion: a new unit gives, for each kept clause of usable or sos with a literal it
// refutes, that clause less the literal. No globals of its own.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Removes from the new clause c every literal whose complement is an instance of a
// kept unit (found in pos_is_tree/neg_is_tree; units of passive never count), carrying
// the unit's answer literals over and recording unit_del with the units' ids.
// Counts "unit deletions" per literal. 1 if a literal went, else 0.
int unit_del(clause *c);
// For the kept unit c: each clause of usable or sos (found in pos_lit_index/
// neg_lit_index) with a literal that c refutes gives its resolvent with c, history
// back_unit_del, counted in "clauses generated" and "  back unit del. gen.", sent
// through pre_process(resolvent, input_flag, sos); one from usable is printed first
// and marked to move to usable. Called with "back unit del time" running.
void back_unit_deletion(clause *c, int input_flag);

} // namespace tarlo
