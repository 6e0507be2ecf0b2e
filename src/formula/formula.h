// First-order formulas: the formula tree and the list nodes that hold formulas.
// Owns the formula, formula_ptr, formula_box and formula_ptr_2 pools; the last
// two have no users in the search, their report rows stay at zero counts.
#pragma once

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
struct formula {
    formula *first_child; // first subformula; a quantifier's body; null for an atom
    formula *next;        // next sibling
    term *atom;           // ATOM: the atom; QUANT: the bound variable as read
    unsigned char type;
    unsigned char quant_type; // QUANT: ALL or EXISTS
};

// A node of a list of formulas.
struct formula_ptr {
    struct formula *formula;
    formula_ptr *next;
};

// A node of a doubly linked list of formulas.
struct formula_ptr_2 {
    formula *f;
    formula_ptr_2 *prev;
    formula_ptr_2 *next;
};

// A formula held in a chain of boxes.
struct formula_box {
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

} // namespace tarlo
