// Where the rules and the back reasoning hand their new clauses, and how conditions
// reach their normal form. Both are done by layers above, which install them when
// the program is loaded; the lower layers call through here. Owns the two hooks.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Globals
// The pipeline's entry for a new clause: simplified and tested, then deleted or kept
// in l (input_flag is 1 while the input is processed). The receiver owns the clause.
extern void (*new_clause_sink)(clause *c, int input_flag, list *l);
// Rewrites an instantiated condition (of a conditional demodulator or an evaluable
// literal) to its normal form, consuming it; set by the demodulation module. While
// null, the condition is tested as it is.
extern term *(*imd_condition_normal_form)(term *t);

// Hands the new clause c on to the pipeline through new_clause_sink.
void hand_new_clause(clause *c, int input_flag, list *l);

} // namespace tarlo
