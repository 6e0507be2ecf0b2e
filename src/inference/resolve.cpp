// Binary, hyper and negative hyper resolution.
#include "inference/resolve.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<clash_nd, POOL_CLASH_ND> clash_nd_pool;

} // namespace

clash_nd *get_clash_nd()
{
    return clash_nd_pool.get();
}

void free_clash_nd(clash_nd *p)
{
    clash_nd_pool.put(p);
}

} // namespace tarlo
