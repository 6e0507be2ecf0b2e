// Proof extraction and printing.
#include "proof/proof.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<ans_lit_node, POOL_ANS_LIT_NODE> ans_lit_node_pool;

} // namespace

ans_lit_node *get_ans_lit_node()
{
    return ans_lit_node_pool.get();
}

void free_ans_lit_node(ans_lit_node *p)
{
    ans_lit_node_pool.put(p);
}

} // namespace tarlo
