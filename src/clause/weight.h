// Weighting: reading and indexing weight lists and the weight of a term. Owns the
// purge, pick and term weight lists with their indexes, and the quillet_terms list.
// An index is a one-level is_tree: one child per top symbol of the patterns (or one
// VARIABLE child), each holding its templates as a term_ptr list in list order.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Every weight stays within this range; -2147483648 is never produced.
constexpr int MAX_WEIGHT_VALUE = 2147483647;
constexpr int MIN_WEIGHT_VALUE = -2147483647;

// Which list a weight_list command gives.
enum weight_list_kind {
    WEIGHT_LIST_PURGE_GEN,
    WEIGHT_LIST_PICK_GIVEN,
    WEIGHT_LIST_PICK_AND_PURGE,
    WEIGHT_LIST_TERMS
};

// Globals
// Absent (null) until their weight_list command is read; pick and purge may be the
// same list and index.
extern term_ptr *purge_weight_list;
extern term_ptr *pick_weight_list;
extern term_ptr *term_weight_list;
extern is_tree *purge_weight_index;
extern is_tree *pick_weight_index;
extern is_tree *term_weight_index;
// The $cons/$nil list of quillet_terms, variables numbered; null when not given.
extern term *quillet_term_list;
// Back to start-up: no weight lists or indexes (the pools own their nodes).
void reset_weight();

// w clamped to [MIN_WEIGHT_VALUE, MAX_WEIGHT_VALUE]. Callers that sum weights (atoms,
// neg_weight) should add in 64 bits and clamp once at the end.
int clamp_weight(long long w);

// Reading and indexing.
// Templates up to end_of_list, with the multiple-arity check on and variables numbered;
// *errors gets the reader's failures plus one per template with too many variables.
// Messages go to fp_out.
term_ptr *read_weight_list(std::FILE *fp, int *errors, std::FILE *fp_out);
// Files the valid templates of list under root (a node from get_is_tree) in list
// order; *errors gets one per invalid template, reported on fp_out and left out.
void build_weight_index(term_ptr *list, is_tree *root, int *errors, std::FILE *fp_out);
// Frees root, its children and their term_ptr lists; the templates stay with the list.
void free_weight_index(is_tree *root);

// Weights.
// Weight of t under index (null: the default weight), n + s of the first matching
// template, else the symbol count with the max-args flags and the quillet_terms rule.
int term_weight(const term *t, const is_tree *index);

// The globals.
// Makes list the weight list(s) of the kind, with a new index built from it; what it
// replaces is freed once nothing refers to it. Returns the build's error count.
int install_weight_list(weight_list_kind kind, term_ptr *list, std::FILE *fp_out);
// A numbered copy of list_term becomes quillet_term_list, replacing an earlier one.
void set_quillet_term_list(const term *list_term);
// Frees every weight list and index (a shared one once) and the quillet_terms list.
void free_weight_lists();

} // namespace tarlo
