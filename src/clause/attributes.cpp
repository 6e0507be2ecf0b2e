// Clause attributes.
#include "clause/attributes.h"

#include <cstdio>

#include "base/stop.h"
#include "core/pool.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

// Turns the attribute terms written after "#" into a linked list of pooled nodes and prints such
// lists back. parse_attributes splits nested "#" terms and hands each single term to parse_one,
// which finds the slot by name, takes the value type from the slot and stores the value. The name
// table is filled on first use, before a lookup or a print reads it. A malformed term gives a
// message and null, while an unknown name ends the run.
typed_pool<cl_attribute, POOL_CL_ATTRIBUTE> cl_attribute_pool;

struct attribute_slot
{
    const char *name; // "" for a free slot
    attribute_kind type;
};

// The known attributes by slot; every other slot is free.
constexpr attribute_slot known_attributes[] = {
    {"", INT_ATTR},
    {"bsub_hint_wt", INT_ATTR},
    {"fsub_hint_wt", INT_ATTR},
    {"equiv_hint_wt", INT_ATTR},
    {"bsub_hint_add_wt", INT_ATTR},
    {"fsub_hint_add_wt", INT_ATTR},
    {"equiv_hint_add_wt", INT_ATTR},
    {"label", STRING_ATTR},
};
// A row's position is its slot number, so the rows must stay in step with the slot constants. The
// 8 rows are slots 0 to 7; init_attributes frees 8 to 49.
constexpr int KNOWN_SLOTS = sizeof known_attributes / sizeof known_attributes[0];

attribute_slot attribute_table[MAX_ATTRIBUTES];
bool table_filled = false;

void fill_table_once()
{
    if (!table_filled)
        init_attributes();
}

// The node of a one-argument attribute term, or null after its message.
cl_attribute *parse_one(const term *t, std::FILE *fp)
{
    if (term_arity(t) != 1) {
        std::fprintf(fp, "attributes must have arity 1: ");
        print_term(fp, t);
        std::fprintf(fp, "\n");
        return nullptr;
    }
    // An unknown name gives slot -1, for which attribute_type ends the run, so the caller sees
    // null only for a wrong arity or a non-integer value.
    int slot = attribute_index(symbol_name(t->sym_num));
    attribute_kind type = attribute_type(slot);
    const term *arg = term_arg(t, 0);
    cl_attribute *a = get_cl_attribute();
    a->slot = slot;
    if (type == INT_ATTR) {
        int v;
        if (arg->kind != NAME || !str_to_int(symbol_name(arg->sym_num), &v)) {
            std::fprintf(fp, "attribute value should be integer: ");
            print_term(fp, t);
            std::fprintf(fp, "\n");
            free_cl_attribute(a);
            return nullptr;
        }
        a->value.i = v;
    } else {
        a->value.s = symbol_name(arg->sym_num);
    }
    return a;
}

void free_attribute_list(cl_attribute *a)
{
    while (a) {
        cl_attribute *next = a->next;
        free_cl_attribute(a);
        a = next;
    }
}

} // namespace

cl_attribute *get_cl_attribute()
{
    return cl_attribute_pool.get();
}

void free_cl_attribute(cl_attribute *p)
{
    cl_attribute_pool.put(p);
}

void init_attributes()
{
    for (int i = 0; i < MAX_ATTRIBUTES; i++)
        attribute_table[i] = i < KNOWN_SLOTS ? known_attributes[i] : attribute_slot{"", INT_ATTR};
    table_filled = true;
}

int attribute_index(const char *name)
{
    fill_table_once();
    // Free slots carry the empty name, so without this test an empty name would match slot 0.
    if (name[0] == '\0')
        return -1;
    for (int i = 0; i < MAX_ATTRIBUTES; i++)
        if (str_equal(attribute_table[i].name, name))
            return i;
    return -1;
}

attribute_kind attribute_type(int slot)
{
    // The type comes from the slot constants, not from the table: a new attribute needs a branch
    // here as well as its row.
    if (slot >= BSUB_HINT_WT_ATTR && slot <= EQUIV_HINT_ADD_WT_ATTR)
        return INT_ATTR;
    if (slot == LABEL_ATTR)
        return STRING_ATTR;
    std::printf("%d ", slot);
    abnormal_end("attribute_type: unknown attribute name");
}

cl_attribute *parse_attributes(const term *t, std::FILE *fp)
{
    if (t->kind == COMPLEX && term_arity(t) == 2 && str_equal(symbol_name(t->sym_num), "#")) {
        cl_attribute *a = parse_attributes(term_arg(t, 0), fp);
        if (!a)
            return nullptr;
        cl_attribute *b = parse_attributes(term_arg(t, 1), fp);
        if (!b) {
            // The right side has already released its own nodes; only the finished left list
            // remains.
            free_attribute_list(a);
            return nullptr;
        }
        // Either side may itself be a list: (a # b) # c and a # (b # c) both give a, b, c.
        cl_attribute *last = a;
        while (last->next)
            last = last->next;
        last->next = b;
        return a;
    }
    return parse_one(t, fp);
}

void print_attributes(std::FILE *fp, const cl_attribute *list)
{
    fill_table_once();
    for (const cl_attribute *a = list; a; a = a->next) {
        const char *name =
            a->slot >= 0 && a->slot < MAX_ATTRIBUTES ? attribute_table[a->slot].name : "";
        std::fprintf(fp, "   # %s(", name);
        switch (attribute_type(a->slot)) {
        case INT_ATTR:
            std::fprintf(fp, "%d", a->value.i);
            break;
        case BOOL_ATTR:
            std::fprintf(fp, "%s", a->value.i ? "true" : "false");
            break;
        case DOUBLE_ATTR:
            std::fprintf(fp, "%f", a->value.d);
            break;
        case STRING_ATTR:
            std::fprintf(fp, "%s", a->value.s);
            break;
        case TERM_ATTR:
            print_term(fp, a->value.t);
            break;
        }
        std::fprintf(fp, ")");
    }
}

void reset_attributes()
{
    // This leaves null name pointers; clearing table_filled makes the next lookup refill the table
    // before it compares names.
    for (attribute_slot &s : attribute_table)
        s = attribute_slot{};
    table_filled = false;
}

} // namespace tarlo
