// Clause lists, the lists of clause references ordered by id, and the stack of
// hidden clauses waiting to be freed. Owns the list and clause_ptr pools, the six
// global clause lists (null until the input reader makes them) and the hidden stack.
#pragma once

#include <cstdint>
#include <vector>

#include "core/forward.h"

namespace tarlo {

// A clause list; its clauses are chained through their prev_in_list/next_in_list.
struct list
{
    clause *first; // none for an empty list
    clause *last;
};

// A node of a singly linked list of clause references.
struct clause_ptr
{
    clause *c;
    clause_ptr *next;
};

// Globals
extern list *usable, *sos, *demodulators, *passive, *hot, *hints;
// Back to start-up: no lists, no hidden clauses, no sos stamps (the pools own the records).
void reset_lists();

// An empty list from the pool.
list *get_list();
// Returns the list record to its pool (its clauses are untouched).
void free_list(list *l);
// A clause reference node from the pool, all null.
clause_ptr *get_clause_ptr();
// Returns the node to its pool.
void free_clause_ptr(clause_ptr *p);
// Returns every node of a reference list to the pool (the clauses are untouched).
void free_clause_ptr_list(clause_ptr *p);

// Clause lists. Insertions into and removals from usable, sos and demodulators move
// their size counters by one; other lists count nothing.
// Links c (in no list) after the last clause of l.
void append_clause(list *l, clause *c);
// Links c (in no list) right after a, in a's list.
void insert_clause_after(clause *a, clause *c);
// Unlinks c from its list and clears its list fields; the list it was in, or null
// (and nothing changes) when it was in none.
list *remove_clause(clause *c);
// The clause at either end of l, or null.
clause *first_clause(const list *l);
clause *last_clause(const list *l);

// Order stamps of sos, for selection without a scan: each append to sos gives the
// clause the next stamp, so stamps increase in list order, and a clause leaving sos
// loses its stamp. An entry names a clause by id and stamp, so that it can be found
// stale without reading a clause that may have been freed.
struct sos_entry
{
    clause *c;
    int id;
    std::uint32_t stamp;
};
// The stamp of the clause with this id while it is in sos, otherwise 0.
std::uint32_t sos_stamp_of(int id);
// False once sos has had a clause placed other than at its end, or one without an
// id; its stamps then say nothing about the order.
bool sos_stamps_in_order();
// Moves the entries of the clauses appended to sos since the last call to *out, in
// the order of appending (some may have left sos since). False when they were not
// kept (nobody asked for a long time): the caller must read sos itself.
bool take_sos_appends(std::vector<sos_entry> *out);

// Older names of append_clause and remove_clause.
inline void append_cl(list *l, clause *c)
{
    append_clause(l, c);
}
inline void rem_from_list(clause *c)
{
    remove_clause(c);
}

// Reference lists in strictly decreasing id order.
// Inserts c at its place in *lp unless a clause with its id is already there.
void insert_by_id(clause *c, clause_ptr **lp);
// Adds to *lp every clause of usable, sos or demodulators in which the stored term
// t occurs, found by climbing the containment links up to the atoms.
void clauses_containing(term *t, clause_ptr **lp);

// Hidden clauses: deleted from the search but kept, numbered and in no list, so that
// proofs can still name them.
// Pushes c (already out of every list and index) onto the hidden stack.
void defer_clause_free(clause *c);
// Frees every hidden clause for good (cl_del_int), most recently hidden first.
void flush_deferred_frees();
// Top of the hidden stack, chained through next_in_list (read only).
clause *hidden_clauses();

} // namespace tarlo
