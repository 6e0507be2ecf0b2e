// Clause lists and the lists of clause references. Owns the list and clause_ptr
// pools and the six global clause lists (null until the input reader makes them).
#pragma once

#include "core/forward.h"

namespace tarlo {

// A clause list; its clauses are chained through their prev_in_list/next_in_list.
struct list {
    clause *first; // none for an empty list
    clause *last;
};

// A node of a singly linked list of clause references.
struct clause_ptr {
    clause *c;
    clause_ptr *next;
};

// Globals
extern list *usable, *sos, *demodulators, *passive, *hot, *hints;

// An empty list from the pool.
list *get_list();
// Returns the list record to its pool (its clauses are untouched).
void free_list(list *l);
// A clause reference node from the pool, all null.
clause_ptr *get_clause_ptr();
// Returns the node to its pool.
void free_clause_ptr(clause_ptr *p);

// Appends c at the end of l (c is in no list); the list's size counter grows.
void append_cl(list *l, clause *c);
// Takes c out of its list; the list's size counter shrinks.
void rem_from_list(clause *c);

} // namespace tarlo
