// TSTP derivations and proof graphs: the proof of a contradiction written as TSTP
// records (input clauses with their TPTP names, roles and files; each step with its
// rule and parents) and as a Graphviz graph. Owns the map from input clauses to the
// TPTP items they came from.
#pragma once

#include <cstdio>
#include <string>

#include "core/forward.h"

namespace tarlo {

// Records that the (not yet numbered) clause c was read from item of the problem.
void note_input_clause(const clause *c, int item);
// Turns the recorded clauses into clause ids: once the input has been processed, and
// again (for what was numbered since) when a proof is printed.
void number_input_clauses();
// The clause in TSTP syntax: literals joined by |, variables X0, X1, ..., our names
// mapped back to TPTP names; $false for the empty clause.
std::string tstp_clause_text(const clause *c);
// The derivation of e: "% SZS output start CNFRefutation for PROBLEM", one record a
// line, "% SZS output end CNFRefutation for PROBLEM".
void print_tstp_proof(std::FILE *fp, clause *e, const char *problem);
// The proof of e as a Graphviz digraph in path: a node per clause with its text, an
// edge from each parent labelled with the rule. False when the file cannot be written.
bool write_proof_graph(const char *path, clause *e);

// Back to start-up: no input items noted for clauses.
void reset_tstp();

} // namespace tarlo
