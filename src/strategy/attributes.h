// Clause attributes: the records of the attributes written after "#" in input.
// Owns the cl_attribute pool.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Attribute value types.
constexpr int INT_ATTR = 0;
constexpr int BOOL_ATTR = 1;
constexpr int DOUBLE_ATTR = 2;
constexpr int STRING_ATTR = 3;
constexpr int TERM_ATTR = 4;

// One attribute of a clause, in the order written.
struct cl_attribute {
    int slot; // number of the attribute's slot in the attribute table
    union {
        int i;
        double d;
        const char *s; // a symbol's name text, owned by the symbol table
        term *t;
    } value;
    cl_attribute *next;
};

// An attribute node from the pool, all zero.
cl_attribute *get_cl_attribute();
// Returns the node to its pool.
void free_cl_attribute(cl_attribute *p);

} // namespace tarlo
