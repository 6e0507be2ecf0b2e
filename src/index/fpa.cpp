// The FPA path index.
#include "index/fpa.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<fpa_head, POOL_FPA_HEAD> fpa_head_pool;
typed_pool<fpa_tree, POOL_FPA_TREE> fpa_tree_pool;

} // namespace

fpa_head *get_fpa_head()
{
    return fpa_head_pool.get();
}

void free_fpa_head(fpa_head *p)
{
    fpa_head_pool.put(p);
}

fpa_tree *get_fpa_tree()
{
    return fpa_tree_pool.get();
}

void free_fpa_tree(fpa_tree *p)
{
    fpa_tree_pool.put(p);
}

} // namespace tarlo
