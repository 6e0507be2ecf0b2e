// Clause attributes.
#include "strategy/attributes.h"

#include "core/pool.h"

namespace tarlo {

namespace {

// Hands out and takes back clause attribute nodes through one file-local pool shared by both
// functions.
typed_pool<cl_attribute, POOL_CL_ATTRIBUTE> cl_attribute_pool;

} // namespace

cl_attribute *get_cl_attribute()
{
    return cl_attribute_pool.get();
}

void free_cl_attribute(cl_attribute *p)
{
    cl_attribute_pool.put(p);
}

} // namespace tarlo
