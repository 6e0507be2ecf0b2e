// Clause integration and indexing.
#include "clause/integrate.h"

namespace tarlo {

void index_clash_literals(clause *)
{
    // The clash indexes join here with the path index.
}

} // namespace tarlo
