// Substitution contexts and the trail that undoes their bindings. Owns the
// context and trail pools and the counter that numbers context objects.
#pragma once

#include "core/forward.h"
#include "core/term.h"

namespace tarlo {

// The variable bindings of one clause taking part in an inference.
struct context
{
    term *terms[MAX_VARS];       // binding of variable v, or null
    context *contexts[MAX_VARS]; // where terms[v] is read; null: read literally
    // Bit v set once slot v has been bound since the context was taken; only these
    // slots need clearing when it is returned.
    unsigned long long bound_vars;
    int multiplier; // instance variables are multiplier * 64 + v
    int serial;     // given once, when the object is first allocated
};

// One binding made, newest first on the caller's list.
struct trail
{
    struct context *context;
    int var_num;
    trail *next;
};

// A context with multiplier -1 and all bindings null; keeps its serial on reuse.
context *get_context();
// Records that slot v of c is being bound (every binder calls it).
inline void note_binding(context *c, int v)
{
    c->bound_vars |= 1ull << v;
}
// Returns the context to its pool; a binding still set is reported on standard
// output ("ERROR, context %x, var %d not null.") and cleared first.
void free_context(context *c);
// A trail entry from the pool, all zero.
trail *get_trail();
// Returns the entry to its pool.
void free_trail(trail *t);

// Back to start-up: context serials from 0 (the pools own the objects).
void reset_context();

} // namespace tarlo
