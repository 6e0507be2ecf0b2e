// Turning clauses into text: the clause printer, the list printer and the clause
// as an operator term.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Id, heat, history and body of c, then ".\n".
void print_clause(std::FILE *fp, const clause *c);
void print_clause_out(const clause *c);
// Every clause, then "end_of_list.\n"; "(list nil)\n" for no list.
void print_clause_list(std::FILE *fp, const list *l);
// The negative atoms, " -> ", the positive atoms.
void print_sequent_body(std::FILE *fp, const clause *c);
// The clause as a new unshared term: literals joined right-nested by "|"; $F if empty.
term *clause_to_term(const clause *c);

} // namespace tarlo
