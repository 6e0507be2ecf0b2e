// First-order formulas: the formula tree, the list nodes that hold formulas, the
// conversions between formulas and terms, and formula reading and printing.
// Owns the formula, formula_ptr, formula_box and formula_ptr_2 pools; the last
// two have no users in the search, their report rows stay at zero counts.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Values of formula::type.
constexpr unsigned char ATOM = 1;
constexpr unsigned char NOT = 2;
constexpr unsigned char AND = 3;
constexpr unsigned char OR = 4;
constexpr unsigned char IMP = 5;
constexpr unsigned char IFF = 6;
constexpr unsigned char QUANT = 7;

// Values of formula::quant_type.
constexpr unsigned char ALL = 1;
constexpr unsigned char EXISTS = 2;

// One node of a formula tree; a tree owns its nodes and their terms.
struct formula
{
    formula *first_child; // first subformula; a quantifier's body; null for an atom
    formula *next;        // next sibling
    term *atom;           // ATOM: the atom; QUANT: the bound variable as read
    unsigned char type;
    unsigned char quant_type; // QUANT: ALL or EXISTS
};

// A node of a list of formulas.
struct formula_ptr
{
    struct formula *formula;
    formula_ptr *next;
};

// A node of a doubly linked list of formulas.
struct formula_ptr_2
{
    formula *f;
    formula_ptr_2 *prev;
    formula_ptr_2 *next;
};

// A formula held in a chain of boxes.
struct formula_box
{
    formula *f;
    formula_box *next;
};

// A formula node from the pool, all zero.
formula *get_formula();
// Returns the node to its pool (its children and atom are the caller's).
void free_formula(formula *p);
// A list node from the pool, all null.
formula_ptr *get_formula_ptr();
// Returns the list node to its pool.
void free_formula_ptr(formula_ptr *p);
// A doubly linked list node from the pool, all null.
formula_ptr_2 *get_formula_ptr_2();
// Returns the node to its pool.
void free_formula_ptr_2(formula_ptr_2 *p);
// A box from the pool, all null.
formula_box *get_formula_box();
// Returns the box to its pool.
void free_formula_box(formula_box *p);

// Conversions. Neither consumes its argument.
// The formula tree of a term read with the connectives - & | -> <-> and $Quantified
// prefixes; conjunctions and disjunctions come out flattened.
formula *term_to_formula(const term *t);
// The formula as a new term: right-nested connectives, TRUE / FALSE for an empty
// conjunction / disjunction, one $Quantified term per chain of quantifiers.
term *formula_to_term(const formula *f);

// Reading. Messages go to fp_err.
// One formula; *rc = 1 with a formula (none at the end of input), 0 after an error,
// including a formula that contains a Skolem-named symbol.
formula *read_formula(std::FILE *fp, int *rc, std::FILE *fp_err);
// Formulas up to end_of_list (discarded) or the end of input, in order; *errors is
// set to the number of items that failed. Multiple-arity checking is on meanwhile.
formula_ptr *read_formula_list(std::FILE *fp, std::FILE *fp_err, int *errors);

// Printing.
// The formula in operator syntax (a negated equality as !=), without a newline.
void print_formula(std::FILE *fp, const formula *f);
// Each formula followed by ".\n", then "end_of_list.\n".
void print_formula_list(std::FILE *fp, const formula_ptr *p);

// Tree operations.
// A copy of f and its subformulas (not of its siblings); the copy's next is null.
formula *copy_formula(const formula *f);
// Frees f, its subformulas and their terms (not its siblings).
void zap_formula(formula *f);
// Zaps every formula of the list and frees the nodes.
void zap_formula_list(formula_ptr *p);
// The negation of f: a NOT is removed, anything else gets a new NOT above it; the
// result takes over f's next link.
formula *negate_formula(formula *f);
// For an AND or OR: children of the same type are replaced in place by their own
// children, at any depth; the absorbed nodes are freed. Other nodes are left alone.
void flatten(formula *f);
// 1 if f and g have the same shape with identical atoms and variables.
bool formulas_identical(const formula *f, const formula *g);

} // namespace tarlo
