// Substitution contexts and trail entries.
#include "unify/context.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/pool.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

typed_pool<context, POOL_CONTEXT> context_pool;
typed_pool<trail, POOL_TRAIL> trail_pool;

// Serial of the next context object allocated from a block.
int next_context_serial = 0;

// The pool's free link lives at the front of the object, over terms[0]; everything
// else of a freed context is as free_context left it: every slot null, the serial kept.
static_assert(offsetof(context, serial) >= sizeof(void *), "serial overlaps the free link");

} // namespace

context *get_context()
{
    context *c;
    if (context_pool.free_list) {
        // Cleared when it was freed; only the free link is to be undone.
        c = context_pool.get_uninitialized();
        c->terms[0] = nullptr;
    } else {
        c = context_pool.get();
        c->serial = next_context_serial++;
    }
    c->bound_vars = 0;
    c->multiplier = -1;
    return c;
}

void free_context(context *c)
{
    // A caller that forgot to undo its bindings: say so and clear them, so the pool
    // never hands out a context with stale bindings. Only slots bound since the
    // context was taken can hold anything.
    for (unsigned long long m = c->bound_vars; m; m &= m - 1) {
        int v = std::countr_zero(m);
        if (c->terms[v]) {
            std::printf("ERROR, context %x, var %d not null.\n",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(c->contexts[v])), v);
            print_term(stdout, c->terms[v]);
            std::printf(".\n");
        }
        c->terms[v] = nullptr;
        c->contexts[v] = nullptr;
    }
#ifndef NDEBUG
    for (int v = 0; v < MAX_VARS; v++)
        if (c->terms[v] || c->contexts[v]) {
            std::fprintf(stderr, "free_context, slot %d bound without note_binding.\n", v);
            std::abort();
        }
#endif
    context_pool.put(c);
}

trail *get_trail()
{
    return trail_pool.get();
}

void free_trail(trail *t)
{
    trail_pool.put(t);
}

void reset_context()
{
    next_context_serial = 0;
}

} // namespace tarlo
