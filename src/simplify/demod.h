// Demodulation: rewriting new clauses with the demodulators (and evaluating the
// built-in $ functions on the way), the checks and orientation of input
// demodulators, dynamic demodulators made from kept equalities, and back
// demodulation. Owns the one-time demod_limit notice flag; installs
// condition_normal_form as the condition rewriter of the demodulator tree.
#pragma once

#include "core/forward.h"

namespace tarlo {

// One rewriting step at the root of t: the rewritten term, with t released
// (zap_term_special) and the demodulator's clause id in *id_out; or null, t untouched.
using contract_fn = term *(*)(term *t, void *source, context *c, int *id_out);

// The state of one demodulation walk.
struct demod_walk
{
    contract_fn contract;   // the rewriting step
    void *source;           // what it searches: a list or an imd_tree root
    context *ctx;           // bindings of the step; its multiplier numbers new variables
    int budget;             // rewrites and evaluations still allowed
    int budget_start;       // the budget this demodulation began with
    int_ptr **history_tail; // link where the next demodulator id goes; null: not recorded
};

// Nested rewriting of conditions stops here (a condition that needs its own
// demodulator would otherwise recurse without end).
constexpr int MAX_CONDITION_DEPTH = 100;

// Globals
// Set once the long demod_limit notice has been given (never reset by the run).
extern int demod_limit_notice_given;
// Back to start-up: no demodulation-limit notice given, no condition being rewritten,
// conditions rewritten by condition_normal_form again.
void reset_demod();

// Rewriting of clauses and terms.
// Demodulates every literal of the new clause c, records demod and the demodulator
// ids in its history, counts the rewrites, and handles the budget and its notices.
void demod_cl(clause *c);
// The normal form of the unshared t (consumed) under the demodulators; counts nothing.
term *demodulate_term(term *t);
// The normal form of an instantiated condition (consumed, extra references honoured),
// without touching the term it shares subterms with: the condition rewriter of
// demod_tree and of hyper's evaluable literals.
term *condition_normal_form(term *cond);
// A walk with the budget of demod_limit over the demodulators list (demod_linear) or
// demod_tree, bindings in c, ids appended at *history_tail (null: not recorded).
void init_demod_walk(demod_walk *w, context *c, int_ptr **history_tail);
// Inside-out rewriting of t (arguments first) to normal form within the budget; the
// result may share subterms (extra references) until finish_rewritten_term.
term *rewrite_inside_out(term *t, demod_walk *w);
// Outside-in rewriting: repeatedly the outermost, leftmost reducible position.
term *rewrite_outside_in(term *t, demod_walk *w);
// The rewriting step over the list of demodulators, in list order.
term *contract_by_list(term *t, list *demods, context *c, int *id_out);
// Clears the scratch marks of t and copies every subterm referenced more than once,
// so that t is an ordinary tree again.
void finish_rewritten_term(term *t);

// Demodulator shapes.
// Both variables, both the same NAME, or the same symbol with arguments pairwise of
// the same shape.
bool same_shape(const term *s, const term *t);
// Whether the input demodulator c is valid; orients it (flips it, or makes it
// lex-dependent) and announces what it did.
bool check_input_demodulator(clause *c);
// What a kept unit positive equality may become by dynamic demodulation.
enum new_demod_kind : int { NOT_A_DEMODULATOR = 0, PLAIN_DEMODULATOR = 1, LEX_DEP_DEMODULATOR = 2 };
// What the kept unit positive equality c may become.
new_demod_kind demodulator_kind_of(const clause *c);
// The new demodulator copied from c (integrated, in demodulators and demod_tree);
// marks c's atom for back demodulation when back_demod is set.
clause *make_new_demodulator(clause *c, new_demod_kind kind);
// Rewrites the kept clauses that the new demodulator d (made from c) applies to:
// each leaves the search and a rewritten copy goes through pre_process into l.
void back_demodulate(clause *d, clause *c, int print_flag, list *l);
// The stored terms and equality sides that the demodulator atom (its left side the
// pattern) rewrites, by the back-demodulation index or by a scan of the store, in
// reverse order of discovery; the caller frees the nodes.
term_ptr *back_demod_candidates(term *demod_atom);
// Whether lhs matches onto t, as match decides, without taking bindings or trail
// records (a variable of lhs beyond the 64 slots of a context matches nothing here).
bool lhs_matches(const term *lhs, const term *t);
// A copy of the kept clause c (history copy and c's id), demodulated, sent through
// pre_process(copy, 0, l).
void demodulated_copy(clause *c, list *l);

} // namespace tarlo
