// Unification, one-sided matching and instantiation of terms under contexts, and
// the undoing of bindings through the trail. No globals of its own.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Unification with occurs check of t1 read in c1 and t2 read in c2. 1 with the
// bindings pushed on *tr, newest first; 0 with *tr and every binding as before.
bool unify(term *t1, context *c1, term *t2, context *c2, trail **tr);
// 1 if binding variables of t1 in c1 makes it identical to t2, whose variables are
// constants; the bindings are read literally (null binding context) and pushed on *tr.
// 0 with *tr and every binding as before.
bool match(term *t1, context *c1, term *t2, trail **tr);
// A new unshared term: the instance of t under c; unbound variable v becomes
// multiplier * 64 + v (v when c is null). Abnormal end when that does not fit 16 bits.
term *apply(term *t, context *c);
// 1 if variable v of cv does not occur in t read in ct (following bindings), else 0.
bool occurs_check(int v, const context *cv, const term *t, const context *ct);

// Clears the terms entry of every entry's variable and frees the entries.
void undo_trail(trail *tr);
// The same for the entries in front of stop; stop and older entries stay.
void undo_trail_to(trail *tr, trail *stop);

} // namespace tarlo
