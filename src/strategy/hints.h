// Hints: the weights a hint clause carries, their use on the pick weight of kept
// clauses and the printing of the hints list. Owns the hint_weights records, kept in
// the order they are attached; reads the global hints list.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// The value of a hint weight that means "no weight".
constexpr int NO_HINT_WEIGHT = 2147483647;

// The weights of one hint clause.
struct hint_weights
{
    int fsub_used;
    int bsub_used;
    int equiv_used;
    int fsub_wt;
    int bsub_wt;
    int equiv_wt;
    int fsub_add_wt;
    int bsub_add_wt;
    int equiv_add_wt;
};

// A record for hint h with every weight unset and no kind used, attached to h (or h's
// record if it has one already).
hint_weights *attach_hint_weights(clause *h);
// The record attached to h, or null (a hint not yet prepared). Cheap when hints are
// looked up in the order they were attached.
hint_weights *hint_weights_of(const clause *h);
// Detaches every record; their memory is kept for later records.
void clear_hint_weights();

// Preparing and using hints.
// Fills h's record from the six hint parameters, then from h's weight attributes (a
// later one of a name wins), and marks the kinds used; a hint with no kind used is
// announced with a warning on standard output and never applies.
void prepare_hint(clause *h);
// The first hint (in list order) that subsumes c, is subsumed by it, or both, with
// that kind used, sets and shifts c's pick weight by its weights and passes on its
// label attribute. Runs under the "    hints time" clock.
void adjust_weight_by_hints(clause *c);
// 1 when c subsumes some hint, else 0. The caller runs it under "  hints keep time".
bool subsumes_a_hint(const clause *c);

// Printing.
// "%d [", the weights of the kinds used, "] ", the clause as a term, its attributes,
// ".\n". A hint without a record shows no weights.
void print_hint(std::FILE *fp, const clause *h);
// Every hint, then "end_of_list.\n"; "(hints list nil)\n" for no list.
void print_hint_list(std::FILE *fp, const list *l);

// Back to start-up: no hint weights attached (the records are in pool blocks).
void reset_hints();

} // namespace tarlo
