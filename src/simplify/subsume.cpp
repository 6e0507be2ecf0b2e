// Subsumption.
#include "simplify/subsume.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<fsub_pos, POOL_FSUB_POS> fsub_pos_pool;

} // namespace

fsub_pos *get_fsub_pos()
{
    return fsub_pos_pool.get();
}

void free_fsub_pos(fsub_pos *p)
{
    fsub_pos_pool.put(p);
}

} // namespace tarlo
