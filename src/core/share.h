// The shared term store: identical subterms of kept clauses are one node, found
// through a hash table, and each node lists the argument links that contain it.
// Owns the term table and the list of equality sides kept for back demodulation; the
// back-demodulation index is told of every change.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/forward.h"
#include "core/term.h"

namespace tarlo {

constexpr int TERM_TAB_SIZE = 2000;

// What the debug walker of the store saw.
struct share_check_result
{
    long terms;       // stored terms
    long links;       // entries of all containment lists of stored terms
    long uncontained; // stored terms with an empty containment list
    long errors;      // broken invariants (each one printed)
};

// Clashable containers. Each term lists its clashable links (the into-positions of
// paramodulation) in a list of their own, in the order of its containment list, so
// that the walks up from a term skip the links that are not clashable.
struct clash_node
{
    rel *r;
    std::uint32_t next; // 0 at the end
    std::uint32_t prev; // of the first node: the last one
};

// Globals
// Adds (true) or removes (false) t in the back-demodulation index; the index installs
// it when the program is loaded.
extern void (*back_demod_index_update)(term *t, bool add);
// The nodes of every clash list; slot 0 is the end mark (its rel is null).
extern clash_node *clash_nodes;

// Bucket of a term whose arguments (if any) are already stored.
int term_hash(const term *t);

// The stored term equal to the unshared t; t is consumed (stored or freed).
term *integrate_term(term *t);
// Removes a stored term that nothing contains, and the arguments that become uncontained.
void disintegrate_term(term *t);

// Pushes r on the front of the containment list of t (r->arg is t).
void link_container(term *t, rel *r);
// Takes r out of the containment list of t; 0 if it was not there.
int unlink_container(term *t, rel *r);
// 1 if r is in the containment list of t.
int has_container(const term *t, const rel *r);

// Marks r clashable and lists it with its argument, before the clashable links that
// follow it in the containment list.
void set_clashable(rel *r);
// Unmarks r and takes it out of its argument's list (nothing when not marked).
void clear_clashable(rel *r);

inline bool any_clashable(const term *t)
{
    return t->clash_head != 0;
}
// The clashable containers of t in containment-list order, null after the last.
inline rel *first_clashable(const term *t)
{
    return clash_nodes[t->clash_head].r;
}
inline rel *next_clashable(const rel *r)
{
    return clash_nodes[clash_nodes[r->clash_slot].next].r;
}

// Registers an equality side of a kept clause for back demodulation.
void bd_kludge_insert(term *t);
// Unregisters it again.
void bd_kludge_delete(term *t);

// Head of one bucket of the term table (read only).
term_ptr *term_tab_bucket(int b);
// Head of the equality-side list, most recent first (read only).
term_ptr *bd_kludge_list();

// Checks every invariant of the store (the clash lists among them) and the equality-side list; each
// broken one is described on fp.
share_check_result check_shared_store(std::FILE *fp);

// Back to start-up: an empty term table (the pools own the stored terms).
void reset_share();

} // namespace tarlo
