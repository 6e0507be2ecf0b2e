// Clause attributes: the table of attribute names and types, the records of the
// attributes written after "#" in input, their parsing and printing. Owns the
// attribute table and the cl_attribute pool.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Attribute value types.
enum attribute_kind : int {
    INT_ATTR = 0,
    BOOL_ATTR = 1,
    DOUBLE_ATTR = 2,
    STRING_ATTR = 3,
    TERM_ATTR = 4
};

// Slots of the attribute table.
constexpr int MAX_ATTRIBUTES = 50;
constexpr int BSUB_HINT_WT_ATTR = 1;
constexpr int FSUB_HINT_WT_ATTR = 2;
constexpr int EQUIV_HINT_WT_ATTR = 3;
constexpr int BSUB_HINT_ADD_WT_ATTR = 4;
constexpr int FSUB_HINT_ADD_WT_ATTR = 5;
constexpr int EQUIV_HINT_ADD_WT_ATTR = 6;
constexpr int LABEL_ATTR = 7;

// One attribute of a clause, in the order written.
struct cl_attribute
{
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

// The table.
// Fills slots 1..7 with the known attributes and frees the others (start-up).
void init_attributes();
// Slot of the name, or -1 for "" or a name not in the table.
int attribute_index(const char *name);
// Type code of a slot; abnormal end for a slot that has no attribute.
attribute_kind attribute_type(int slot);

// Parsing and printing.
// The attributes of t (nested by "#") in the order written, or null after a message
// on fp. The string values refer to symbol names.
cl_attribute *parse_attributes(const term *t, std::FILE *fp);
// "   # name(value)" for each node.
void print_attributes(std::FILE *fp, const cl_attribute *list);

// Back to start-up: the attribute table not yet filled (the pool owns the attributes).
void reset_attributes();

} // namespace tarlo
