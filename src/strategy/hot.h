// The hot list: clauses that every newly kept clause is resolved and paramodulated
// with at once. Owns the four hot indexes, the inference indexes saved while the
// hot ones are current, and the marks made on a clause for paramodulation into it.
#pragma once

#include "core/forward.h"

namespace tarlo {

struct fpa_table;

// Globals
// The clash and paramodulation indexes of the hot list (null until created).
extern fpa_table *hot_clash_pos_index, *hot_clash_neg_index;
extern fpa_table *hot_para_into_index, *hot_para_from_index;
// Back to start-up: no hot-list indexes, none installed.
void reset_hot();

// Remembers the four inference indexes and creates the four empty hot indexes.
void hot_indexes_create();
// Makes the hot indexes the current clash and paramodulation indexes.
void hot_indexes_install();
// Puts the remembered inference indexes back.
void hot_indexes_restore();
// Whether the hot indexes are the current ones (hot-list inference is running).
bool hot_indexes_installed();

// Enters c's literals and paramodulation terms in the hot indexes, as a usable
// clause is entered in the inference indexes.
void hot_index_clause(clause *c);
// A numbered copy of c (history and heat kept) joins the hot list: indexed,
// counted in "hot size" and printed after "HOT NEW CLAUSE!: ".
void hot_list_add(clause *c);
// Below heat level `heat`: the enabled resolution and paramodulation rules with c in
// the role of the given clause and the hot list as the only partners; conclusions
// get c's heat + 1. Under the clock "  hot list time".
void hot_inference(clause *c);

} // namespace tarlo
