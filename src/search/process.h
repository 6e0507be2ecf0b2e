// The processing of new clauses and of the input lists, and the running of the
// inference rules on a given clause.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Runs every enabled inference rule on the given clause, in the fixed order.
void apply_inference_rules(clause *given);
// Processes the lists read from the input, then prints the end-of-input line.
void process_input_lists();

} // namespace tarlo
