// The demodulator discrimination tree.
#include "index/imd_tree.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<imd_tree, POOL_IMD_TREE> imd_tree_pool;
typed_pool<imd_pos, POOL_IMD_POS> imd_pos_pool;

} // namespace

imd_tree *get_imd_tree()
{
    return imd_tree_pool.get();
}

void free_imd_tree(imd_tree *p)
{
    imd_tree_pool.put(p);
}

imd_pos *get_imd_pos()
{
    return imd_pos_pool.get();
}

void free_imd_pos(imd_pos *p)
{
    imd_pos_pool.put(p);
}

void free_imd_pos_list(imd_pos *p)
{
    while (p) {
        imd_pos *next = p->next; // read before the free link overwrites it
        imd_pos_pool.put(p);
        p = next;
    }
}

} // namespace tarlo
