// Linked UR resolution.
#include "inference/linked_ur.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<link_node, POOL_LINK_NODE> link_node_pool;

} // namespace

link_node *get_link_node()
{
    link_node *p = link_node_pool.get();
    p->first = 1;
    p->near_poss_nuc = -1;
    p->back_up = -1;
    return p;
}

void free_link_node(link_node *p)
{
    link_node_pool.put(p);
}

} // namespace tarlo
