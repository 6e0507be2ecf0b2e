// Substitution contexts and trail entries.
#include "unify/context.h"

#include <cstddef>
#include <cstring>

#include "core/pool.h"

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
