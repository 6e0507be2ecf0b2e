// Term nodes, argument links, list nodes and the term utilities. The walks recurse
// once per nesting level with small frames, so terms thousands of levels deep fit.
#include "core/term.h"

#include <cstdio>

#include "base/options.h"
#include "core/pool.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace tarlo {

void (*core_term_writer)(std::FILE *fp, const term *t) = nullptr;

namespace {

typed_pool<term, POOL_TERM> term_pool;
typed_pool<rel, POOL_REL> rel_pool;
typed_pool<term_ptr, POOL_TERM_PTR> term_ptr_pool;
typed_pool<int_ptr, POOL_INT_PTR> int_ptr_pool;

// The names met by one assign_var_numbers walk; the slot is the var_num.
struct var_name_table
{
    // Only the first count slots hold anything, in the order the names were first met.
    int sym[MAX_VARS];
    int count;
};

// 0 when a name would be the 65th.
int assign_vars(term *t, var_name_table *tab)
{
    // Nodes that are already VARIABLE are passed over and not entered in the table, so mixing them
    // with fresh names could give two variables the same number.
    if (t->kind == NAME) {
        if (!is_variable_name(symbol_name(t->sym_num)))
            return 1;
        int i = 0;
        // In f(x,y,x) the first x takes slot 0, y takes slot 1, and the last x finds slot 0 again.
        while (i < tab->count && tab->sym[i] != t->sym_num)
            i++;
        if (i == tab->count) {
            // Nothing is undone on failure: names converted earlier in the walk stay variables, so
            // the caller is left with a partly converted term.
            if (tab->count == MAX_VARS)
                return 0;
            tab->sym[tab->count++] = t->sym_num;
        }
        t->kind = VARIABLE;
        t->var_num = static_cast<unsigned short>(i);
        return 1;
    }
    if (t->kind == COMPLEX)
        for (rel *r = t->first_arg; r; r = r->next_arg)
            if (!assign_vars(r->arg, tab))
                return 0;
    return 1;
}

} // namespace

term *new_term()
{
    return term_pool.get();
}

void free_term(term *t)
{
    term_pool.put(t);
}

rel *new_rel()
{
    return rel_pool.get();
}

void free_rel(rel *r)
{
    rel_pool.put(r);
}

term_ptr *new_term_ptr()
{
    return term_ptr_pool.get();
}

void free_term_ptr(term_ptr *p)
{
    term_ptr_pool.put(p);
}

int_ptr *new_int_ptr()
{
    return int_ptr_pool.get();
}

void free_int_ptr(int_ptr *p)
{
    int_ptr_pool.put(p);
}

void print_core_term(std::FILE *fp, const term *t)
{
    // Until a writer is installed the term is left out and the message around it still appears.
    if (core_term_writer)
        core_term_writer(fp, t);
}

void zap_term(term *t)
{
    // Tested again at every level of the recursion, so a contained subterm is reported and kept
    // while the links and nodes above it are freed. An atom still attached to its literal is
    // refused too.
    if (t->contained_in) {
        std::fprintf(stderr, "WARNING, zap_term, contained term.\n");
        std::printf("WARNING, zap_term, contained term: ");
        print_core_term(stdout, t);
        std::printf(".\n");
        std::printf("\n");
        return;
    }
    rel *r = t->first_arg;
    while (r) {
        // Saved first, because free_rel gives r back to its pool.
        rel *next = r->next_arg;
        zap_term(r->arg);
        free_rel(r);
        r = next;
    }
    free_term(t);
}

void free_term_list(term_ptr *p)
{
    while (p) {
        term_ptr *next = p->next;
        // A contained term survives this with a warning, but its list node is freed all the same.
        zap_term(p->t);
        free_term_ptr(p);
        p = next;
    }
}

term *term_copy(const term *t)
{
    term *c = new_term();
    // Only kind, symbol and variable number are carried over. Flags, index id and containment
    // belong to the original node, and arg_of is not set on the new links.
    c->kind = t->kind;
    c->sym_num = t->sym_num;
    c->var_num = t->var_num;
    rel *last = nullptr;
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        rel *nr = new_rel();
        nr->arg = term_copy(r->arg);
        if (last)
            last->next_arg = nr;
        else
            c->first_arg = nr;
        last = nr;
    }
    return c;
}

bool terms_identical(const term *t1, const term *t2)
{
    // Stored terms that are equal are one node, so comparing two of them ends here without a walk.
    if (t1 == t2)
        return 1;
    if (t1->kind != t2->kind)
        return false;
    if (t1->kind == VARIABLE)
        return t1->var_num == t2->var_num;
    if (t1->sym_num != t2->sym_num)
        return false;
    if (t1->kind == NAME)
        return true;
    const rel *r1 = t1->first_arg;
    const rel *r2 = t2->first_arg;
    for (; r1 && r2; r1 = r1->next_arg, r2 = r2->next_arg)
        if (!terms_identical(r1->arg, r2->arg))
            return false;
    // True only if both lists ran out together; terms with the same symbol but different argument
    // counts differ.
    return !r1 && !r2;
}

bool term_occurs_in(const term *s, const term *t)
{
    if (terms_identical(s, t))
        return true;
    if (t->kind == COMPLEX)
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            if (term_occurs_in(s, r->arg))
                return true;
    return false;
}

int count_occurrences(const term *s, const term *t)
{
    // A match is not searched further, since a term cannot occur inside itself. Counting a in
    // f(a,g(a)) gives 2.
    if (terms_identical(s, t))
        return 1;
    if (t->kind != COMPLEX)
        return 0;
    int n = 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        n += count_occurrences(s, r->arg);
    return n;
}

bool symbol_occurs_in(int sym_num, const term *t)
{
    if (t->sym_num == sym_num)
        return true;
    if (t->kind == COMPLEX)
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            if (symbol_occurs_in(sym_num, r->arg))
                return true;
    return false;
}

int max_var_num(const term *t)
{
    if (t->kind == VARIABLE)
        return t->var_num;
    // Stays -1 for a ground term, so the result plus one is always a variable number not used in
    // t.
    int m = -1;
    if (t->kind == COMPLEX)
        for (const rel *r = t->first_arg; r; r = r->next_arg) {
            int v = max_var_num(r->arg);
            if (v > m)
                m = v;
        }
    return m;
}

bool is_ground(const term *t)
{
    if (t->kind == VARIABLE)
        return false;
    if (t->kind == COMPLEX)
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            if (!is_ground(r->arg))
                return false;
    return true;
}

bool is_variable_name(const char *s)
{
    char c = s[0];
    // Only the first character decides: x1 is a variable in the default style and X1 in the Prolog
    // one. An empty name is never a variable.
    if (flag(PROLOG_STYLE_VARIABLES))
        return (c >= 'A' && c <= 'Z') || c == '_';
    return c >= 'u' && c <= 'z';
}

int assign_var_numbers(term *t)
{
    var_name_table tab;
    // A new table for each call, so every term is numbered from 0.
    tab.count = 0;
    return assign_vars(t, &tab);
}

bool term_has_symbol(const term *t, const char *name, int arity)
{
    if (t->kind == VARIABLE)
        return false;
    // The arity comes from the symbol table, not from counting the arguments of t.
    return symbol_arity(t->sym_num) == arity && str_equal(symbol_name(t->sym_num), name);
}

bool term_is_atom(const term *t)
{
    // The kind test must come first, because in a variable var_num is its number: variable 3 is
    // not an atom.
    return t->kind != VARIABLE && t->var_num != 0;
}

bool is_proper_list(const term *t)
{
    // Follows the second argument of each $cons, which must therefore have two.
    // $cons(a,$cons(b,$nil)) passes, while $cons(a,x) with a variable tail does not.
    while (t->kind == COMPLEX && t->sym_num == cons_sym_num)
        t = t->first_arg->next_arg->arg;
    return t->kind == NAME && t->sym_num == nil_sym_num;
}

bool has_nested_skolem(const term *t)
{
    if (t->kind != COMPLEX)
        return false;
    // Looks for the same Skolem symbol below itself: with f and g both Skolem, f(g(f(x)))
    // qualifies and f(g(x)) does not. is_skolem ends the run if the symbol has no entry.
    if (is_skolem(t->sym_num))
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            if (symbol_occurs_in(t->sym_num, r->arg))
                return true;
    // Needed even when this symbol is no Skolem function, since the nesting may lie deeper, as in
    // p(f(f(x))).
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        if (has_nested_skolem(r->arg))
            return true;
    return false;
}

int term_arity(const term *t)
{
    if (t->kind != COMPLEX)
        return 0;
    int n = 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        n++;
    return n;
}

term *term_arg(const term *t, int i)
{
    if (t->kind != COMPLEX || i < 0)
        return nullptr;
    const rel *r = t->first_arg;
    for (; r && i > 0; i--)
        r = r->next_arg;
    // r is null when i is past the last argument, as with i = 2 on a term of two arguments.
    return r ? r->arg : nullptr;
}

} // namespace tarlo
