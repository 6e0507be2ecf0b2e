// Heap blocks for deep argument stacks.
#include "index/arg_stack.h"

#include <cstdlib>

#include "base/stop.h"
#include "core/pool.h"

namespace tarlo {

rel **get_arg_block(int n)
{
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the block holds n pointers.
    void *p = std::malloc(static_cast<std::size_t>(n) * sizeof(rel *));
    if (!p)
        out_of_memory();
    return static_cast<rel **>(p);
}

void free_arg_block(rel **p)
{
    std::free(p);
}

} // namespace tarlo
