// The subsumption discrimination tree.
#include "index/is_tree.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<is_tree, POOL_IS_TREE> is_tree_pool;
typed_pool<is_pos, POOL_IS_POS> is_pos_pool;

} // namespace

is_tree *get_is_tree()
{
    return is_tree_pool.get();
}

void free_is_tree(is_tree *p)
{
    is_tree_pool.put(p);
}

is_pos *get_is_pos()
{
    return is_pos_pool.get();
}

void free_is_pos(is_pos *p)
{
    is_pos_pool.put(p);
}

void free_is_pos_list(is_pos *p)
{
    while (p) {
        is_pos *next = p->next; // read before the free link overwrites it
        is_pos_pool.put(p);
        p = next;
    }
}

} // namespace tarlo
