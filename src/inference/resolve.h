// Binary, hyper and negative hyper resolution and the clash engine they share
// with UR resolution. Owns the clash_nd pool and the resolvent sink.
#pragma once

#include "core/forward.h"

namespace tarlo {

struct fpa_table;

// The rules whose conclusions are counted and timed here. Each has exactly one
// history code, "generated" counter and clock, so none can be taken for another.
enum class resolution_rule : unsigned char { BINARY, HYPER, NEG_HYPER, UR };

// One nucleus literal to be resolved away, in a doubly linked chain.
struct clash_nd
{
    term *nuc_atom;
    fpa_table *search_index; // clash index of the opposite sign
    fpa_tree *retrieval;     // current retrieval over search_index
    context *sat_context;    // context of the satellite chosen here
    trail *bindings;         // made when the satellite was accepted
    term *sat_atom;          // satellite atom accepted at the moment
    // Yes/no flags, int wide: the usage report counts the record at this size.
    int is_evaluable; // resolved by evaluation, not by a satellite
    int eval_true;
    int eval_done;
    int chosen; // a choice was found since the node was entered
    clash_nd *prev;
    clash_nd *next;
};

// The given clause's side of a clash in which it is a satellite: its clashed
// literal, its other literals (a rest list) and the context they are read in.
struct given_satellite
{
    literal *lit;
    literal *rest;
    context *ctx;
};

// One clash to run: the nucleus with its context, the chain of its literals to
// resolve away and the rest list it keeps; the given clause's side when it is a
// satellite; and how satellites are filtered and the resolvents named.
struct clash_request
{
    clash_nd *first; // null: nothing to resolve away, one resolvent at once
    context *nucleus_context;
    literal *nucleus_rest;
    clause *nucleus;
    const given_satellite *given; // null: the nucleus is the given clause
    bool (*satellite_filter)(const clause *);
    resolution_rule rule; // HYPER, NEG_HYPER or UR
    // The given satellite's place among the satellites under order_history (0: in
    // front); UR's target literal number (from 1, all literals).
    int given_position;
    int target_position;
};

// Globals
// Where every resolvent goes: pre_process(c, 0, sos) unless replaced (tests catch
// the conclusions here). The receiver owns the clause.
extern void (*resolvent_sink)(clause *c);
// Whether hot-list inference is running now (the hot list's hot_indexes_installed;
// null: never). Resolvents made while it is get the given clause's heat + 1.
extern bool (*hot_inference_test)();
// Which literals binary resolution resolves upon (both in the given clause and in
// its partner). NONE: every literal. Otherwise, in a clause with a negative literal
// only one negative literal is selected, by the rule's measure; a clause without one
// resolves on any literal, or with binary_positive_maximal only on those whose
// predicate has the greatest lex_val. With binary_ordered, a clause with a negative
// literal and a positive one greater than each of its other literals in every instance
// (a predicate of greater lex_val, or the same one with more symbols and each variable
// at least as often) selects nothing and resolves only
// on that positive literal, as ordered resolution does. MAXIMAL selects nothing: a
// literal is resolved upon unless another real literal of its clause is greater in
// every instance (in the order above), which is ordered resolution. Default NONE, clear.
enum class literal_selection : unsigned char {
    NONE,
    HEAVIEST, // the negative literal with the most symbols (the first of equals)
    LIGHTEST, // the one with the fewest symbols
    DEEPEST,  // the one whose atom is deepest, then the heaviest of those
    MAXIMAL,  // no selection: the literals no other literal of the clause outweighs
};
extern literal_selection binary_selection;
extern bool binary_positive_maximal;
extern bool binary_ordered;
// Back to start-up: resolvents go to the sos pipeline (the hot list puts its test back),
// no literal selection.
void reset_resolve();

// The rules, run on the given clause (already in usable and in the clash indexes).
void resolve_binary(clause *given);
void resolve_hyper(clause *given);
void resolve_neg_hyper(clause *given);

// The binary resolvent of the clauses of atoms a1 (read in c1) and a2 (read in c2),
// unified on them: history binary with both ids, answer literals merged under
// prog_synthesis.
clause *build_binary_resolvent(term *a1, context *c1, term *a2, context *c2);

// Whether binary resolution may resolve upon l under binary_selection.
bool binary_resolvable(const literal *l);
// Reads a selection setting: a rule ("none", "heaviest", "lightest", "deepest",
// "maximal"), the three in the middle with
// "_max" after it for binary_positive_maximal ("heaviest_max") and "_ord" for
// binary_ordered ("heaviest_ord_max"); whether it is one.
bool parse_literal_selection(const char *text, literal_selection *rule, bool *positive_maximal,
                             bool *ordered);

// order_hyper: no other real literal of lit's clause is positive while lit is
// negative, nor has lit's sign and a predicate with a greater lex_val.
bool satellite_literal_maximal(const literal *lit);

// Rest lists of a clash: chains of pooled literal records that only refer to a
// literal of some clause (same sign and clause, the same atom, not owned).
// Appends a reference to l at *tail and returns the new tail link.
literal **add_rest_literal(literal **tail, const literal *l);
// Returns the records of a rest list to the literal pool.
void free_rest_literals(literal *rest);

// A clash node for the nucleus literal of atom, looking for satellites in index,
// with a fresh satellite context of this multiplier; evaluable when the literal is.
clash_nd *new_clash_node(term *atom, fpa_table *index, int multiplier);
// Frees the chain from first on, with the contexts of its nodes.
void free_clash_nodes(clash_nd *first);

// The clash: every combination of acceptable satellites for the chain of q (none: at
// once) gives one resolvent, handed to the sink, last node varying fastest. Each
// resolvent counts in "clauses generated" and the rule's counter and goes to the sink
// with the rule's clock, which the caller keeps running, stopped meanwhile.
void run_clash(const clash_request &q);
// The resolvent of the clash in its current state (every node has its choice): the
// given satellite's rest, the nucleus rest, then each node's satellite less the
// accepted literal; history as run_clash places it.
clause *build_clash_resolvent(const clash_request &q);

// A clash node from the pool, all zero.
clash_nd *get_clash_nd();
// Returns the node to its pool.
void free_clash_nd(clash_nd *p);

} // namespace tarlo
