// Substitution contexts and trail entries.
#include "unify/context.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/pool.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

typed_pool<context, POOL_CONTEXT> context_pool;
typed_pool<trail, POOL_TRAIL> trail_pool;

// Serial of the next context object allocated from a block.
int next_context_serial = 0;

// The pool's free link lives at the front of the object, so the serial at the back
// survives a free; the pool clears it on get, so read it off the free list first.
static_assert(offsetof(context, serial) >= sizeof(void *), "serial overlaps the free link");

} // namespace

context *get_context()
{
    int serial;
    if (void *reused = context_pool.free_list) {
        char *field = static_cast<char *>(reused) + offsetof(context, serial);
        TARLO_UNPOISON(field, sizeof serial);
        std::memcpy(&serial, field, sizeof serial);
    } else {
        serial = next_context_serial++;
    }
    context *c = context_pool.get();
    c->multiplier = -1;
    c->serial = serial;
    return c;
}

void free_context(context *c)
{
    // A caller that forgot to undo its bindings: say so and clear them, so the pool
    // never hands out a context with stale bindings.
    for (int v = 0; v < MAX_VARS; v++) {
        if (!c->terms[v])
            continue;
        std::printf("ERROR, context %x, var %d not null.\n",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(c->contexts[v])), v);
        print_term(stdout, c->terms[v]);
        std::printf(".\n");
        c->terms[v] = nullptr;
        c->contexts[v] = nullptr;
    }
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

} // namespace tarlo
