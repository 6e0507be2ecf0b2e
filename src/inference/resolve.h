// Binary, hyper and negative hyper resolution and the clash engine they share
// with UR resolution. Owns the clash_nd pool and the resolvent sink.
#pragma once

#include "core/forward.h"

namespace tarlo {

struct fpa_table;

// One nucleus literal to be resolved away, in a doubly linked chain.
struct clash_nd
{
    term *nuc_atom;
    fpa_table *search_index; // clash index of the opposite sign
    fpa_tree *retrieval;     // current retrieval over search_index
    context *sat_context;    // context of the satellite chosen here
    trail *bindings;         // made when the satellite was accepted
    term *sat_atom;          // satellite atom accepted at the moment
    int is_evaluable;        // resolved by evaluation, not by a satellite
    int eval_true;
    int eval_done;
    clash_nd *prev;
    clash_nd *next;
};

// Globals
// Where every resolvent goes: pre_process(c, 0, sos) unless replaced (tests catch
// the conclusions here). The receiver owns the clause.
extern void (*resolvent_sink)(clause *c);
// Whether hot-list inference is running now (the hot list's hot_indexes_installed;
// null: never). Resolvents made while it is get the given clause's heat + 1.
extern int (*hot_inference_test)();
// Back to start-up: resolvents go to the sos pipeline, the hot-list test is the installed one.
void reset_resolve();

// The rules, run on the given clause (already in usable and in the clash indexes).
void resolve_binary(clause *given);
void resolve_hyper(clause *given);
void resolve_neg_hyper(clause *given);

// The binary resolvent of the clauses of atoms a1 (read in c1) and a2 (read in c2),
// unified on them: history binary with both ids, answer literals merged under
// prog_synthesis.
clause *build_binary_resolvent(term *a1, context *c1, term *a2, context *c2);

// order_hyper: no other real literal of lit's clause is positive while lit is
// negative, nor has lit's sign and a predicate with a greater lex_val.
int satellite_literal_maximal(const literal *lit);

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

// The clash: every combination of acceptable satellites for the chain from first
// (none: at once) gives one resolvent, handed to the sink, last node varying fastest.
// given_literal is the given clause's clashed literal when the given clause is a
// satellite (its clause is the given clause), else null and the nucleus is the given
// clause. rule is HYPER_RES_RULE, NEG_HYPER_RES_RULE or UR_RES_RULE; given_position
// places the given clause among the satellites under order_history (0: in front);
// target_position is UR's target literal number (from 1, all literals). Each
// resolvent counts in "clauses generated" and the rule's counter and goes to the sink
// with the rule's clock, which the caller keeps running, stopped meanwhile.
void run_clash(clash_nd *first, context *nucleus_context, literal *nucleus_rest, clause *nucleus,
               context *given_context, literal *given_rest, literal *given_literal,
               int (*satellite_filter)(const clause *), int rule, int given_position,
               int target_position);
// The resolvent of the clash in its current state (every node has its choice):
// given_rest, nucleus_rest, then each node's satellite less the accepted literal;
// history as run_clash places it.
clause *build_clash_resolvent(clash_nd *first, context *nucleus_context, literal *nucleus_rest,
                              clause *nucleus, context *given_context, literal *given_rest,
                              literal *given_literal, int rule, int given_position,
                              int target_position);

// A clash node from the pool, all zero.
clash_nd *get_clash_nd();
// Returns the node to its pool.
void free_clash_nd(clash_nd *p);

} // namespace tarlo
