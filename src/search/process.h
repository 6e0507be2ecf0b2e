// The processing of new clauses (simplification, deletion tests, keeping, proof
// detection and back reasoning), the running of the inference rules on a given
// clause, and the processing of the input lists. Owns the loop state of the adaptive
// weight limit.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Globals
// The given count at which control_weight_limit next checks; 0 until its first check.
extern long weight_limit_next_check;
// When positive, a clause without positive literals (in Horn problems, what the goal
// becomes) is picked by this percentage of its pick weight: the search then works on
// the goal sooner. 0: off, as by default.
extern int negative_weight_percent;
// When positive, each real literal of a clause beyond its first adds this much to its
// pick weight: units and short clauses are worked on before long derived rules. 0: off.
extern int literal_pick_weight;
// Back to start-up: the weight limit not yet checked.
void reset_process();

// New clauses.
// The one entry for a new clause: simplified and tested, then deleted or kept in l
// (numbered, indexed, weighed, printed, maybe a demodulator, tested for conflicts).
// input_flag is 1 while the input is processed. Exits with 103 at max_proofs.
void pre_process(clause *c, int input_flag, list *l);
// The simplifications and deletion tests of a new clause, in their fixed order:
// 1 keep, 0 delete (the caller frees it).
int simplify_and_filter(clause *c, int input_flag);
// post_process for each clause of l after start (from the first when start is null),
// clauses appended meanwhile included; then moves marked clauses to usable and, under
// really_delete_clauses, frees the hidden clauses.
void post_process_new(clause *start, int input_flag, list *l);
// The back reasoning of the kept clause c: both-ways copy, back demodulation, back
// subsumption, factoring, gL demodulation, hot-list inference, back unit deletion.
void post_process(clause *c, int input_flag, list *l);
// Proof detection for the kept clause c: the empty clause, or c's unit conflicts;
// each contradiction is numbered, printed, hidden and its proof printed.
void check_conflict(clause *c);
// A given clause that says no more than the empty clause (one that came in with the
// input, as only_false_literals tells):
// reported as check_conflict reports an empty clause, hidden, and the run ends when
// max_proofs is reached.
void empty_given_clause(clause *c);

// The search.
// Runs every enabled inference rule on the given clause, in the fixed order.
void apply_inference_rules(clause *given);
// The adaptive weight limit of control_memory: on the first given clause and every 20
// after, max_weight drops to the lowest pick weight w such that more than a twentieth
// of sos weighs at most w (weights counted in 0..499).
void control_weight_limit();

// Processes the lists read from the input, then prints the end-of-input line.
void process_input_lists();

} // namespace tarlo
