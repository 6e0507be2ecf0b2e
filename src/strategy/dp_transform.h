// The input clauses written out, flattened and split, in the relational input
// language of the companion finite-model searcher, instead of a search. Owns the
// transform's symbol table.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/forward.h"

namespace tarlo {

// One symbol of the transform's table.
struct dp_symbol
{
    bool is_relation; // a relation, else a function
    std::string name;
    int arity;
    std::string property;
};

// Globals
// Symbols in order of first occurrence; grows as needed.
extern std::vector<dp_symbol> dp_symbols;
// Back to start-up: no symbols of the transformation noted.
void reset_dp_transform();

// The whole transform to standard output; ends the process with 0 (or an abnormal end).
[[noreturn]] void dp_transform();

// The steps, for tests.
// Enters the symbols of t (a relation when is_relation) into the table.
void collect_symbols(const term *t, bool is_relation);
// The relational clauses of input clause c, in order, before their final renumbering.
std::vector<clause *> dp_relational_clauses(const clause *c);
// Prints c in the transform's literal format (literals, then " .\n").
void print_dp_clause(std::FILE *fp, const clause *c);
// The self-check of relational clause r against input clause c: a warning on
// standard output when r, read back as equalities, does not subsume c.
void check_transformed_clause(const clause *r, const clause *c);
// Enters the three symbols the transform uses.
void dp_declare_symbols();

} // namespace tarlo
