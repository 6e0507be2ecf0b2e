// Turning text into clauses and clauses into text: the clause reader (ordinary and
// sequent form), the clause and list printers, and the clause as an operator term.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Reading. Messages go to fp_out, the reader's output stream.
// One clause from fp: *ok = 1 with a clause (none at the end of input), *ok = 0 after
// a reported error. The clause is fresh: id 0, in no list, not integrated.
clause *read_clause(std::FILE *fp, int *ok, std::FILE *fp_out);
// Clauses up to end_of_list (freed) or the end of input, in a new list, in input
// order; *errors gets the number of clauses that failed.
list *read_clause_list(std::FILE *fp, int *errors, std::FILE *fp_out);

// Printing.
// Id, heat, history, body and attributes of c, then ".\n".
void print_clause(std::FILE *fp, const clause *c);
void print_clause_out(const clause *c);
// Every clause, then "end_of_list.\n"; "(list nil)\n" for no list.
void print_clause_list(std::FILE *fp, const list *l);
// The negative atoms, " -> ", the positive atoms.
void print_sequent_body(std::FILE *fp, const clause *c);
// The clause as a new unshared term: literals joined right-nested by "|"; $F if empty.
term *clause_to_term(const clause *c);

// Back to start-up: no word-like variable warned of yet.
void reset_clause_io();

} // namespace tarlo
