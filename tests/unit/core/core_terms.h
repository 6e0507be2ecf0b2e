// Small term builders for the core tests, independent of the reader.
#pragma once

#include <initializer_list>

#include "core/symbols.h"
#include "core/term.h"

namespace tarlo::core_test {

// The constant (or, before assign_var_numbers, the variable-like name) s.
inline term *nm(const char *s)
{
    term *t = new_term();
    t->kind = NAME;
    t->sym_num = static_cast<unsigned short>(find_or_add_symbol(s, 0));
    return t;
}

// A variable numbered n, optionally carrying the symbol of an input name.
inline term *var(int n, int sym = 0)
{
    term *t = new_term();
    t->kind = VARIABLE;
    t->var_num = static_cast<unsigned short>(n);
    t->sym_num = static_cast<unsigned short>(sym);
    return t;
}

// s applied to args, in order.
inline term *app(const char *s, std::initializer_list<term *> args)
{
    term *t = new_term();
    t->kind = COMPLEX;
    t->sym_num = static_cast<unsigned short>(find_or_add_symbol(s, static_cast<int>(args.size())));
    rel *last = nullptr;
    for (term *a : args) {
        rel *r = new_rel();
        r->arg = a;
        if (last)
            last->next_arg = r;
        else
            t->first_arg = r;
        last = r;
    }
    return t;
}

// The list [items | tail] in $cons/$nil form.
inline term *list_of(std::initializer_list<term *> items, term *tail)
{
    term *t = tail;
    for (auto it = items.end(); it != items.begin();) {
        --it;
        t = app("$cons", {*it, t});
    }
    return t;
}

} // namespace tarlo::core_test
