// Operator declarations: the built-in table, the op command, and the rewrites of
// negated equality and signed numbers.
#include "language/ops.h"

#include <cstdio>
#include <cstring>

#include "base/options.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"

namespace tarlo {

namespace {

struct op_decl
{
    const char *name;
    int type;
    int prec;
};

// The operators every run starts with, in declaration order.
constexpr op_decl builtin_ops[] = {
    {"#", XFY, 800},   {"->", XFX, 800},  {"<->", XFX, 800}, {"|", XFY, 790},   {"&", XFY, 780},
    {"=", XFX, 700},   {"!=", XFX, 700},  {"<", XFX, 700},   {">", XFX, 700},   {"<=", XFX, 700},
    {">=", XFX, 700},  {"==", XFX, 700},  {"=/=", XFX, 700}, {"@<", XFX, 700},  {"@>", XFX, 700},
    {"@<=", XFX, 700}, {"@>=", XFX, 700}, {"+", XFY, 500},   {"-", XFX, 500},   {"+", FX, 500},
    {"-", FX, 500},    {"*", XFY, 400},   {"/", XFX, 400},   {"mod", XFX, 300},
};

struct op_type_name
{
    const char *name;
    int type;
};

constexpr op_type_name op_type_names[] = {
    {"xfx", XFX}, {"xfy", XFY}, {"yfx", YFX}, {"fx", FX}, {"xf", XF}, {"fy", FY}, {"yf", YF},
};

int is_symbol(const term *t, const char *name, int arity)
{
    return t->kind != VARIABLE && symbol_arity(t->sym_num) == arity &&
           str_equal(symbol_name(t->sym_num), name);
}

// The name of a NAME term, or null for any other term.
const char *name_of(const term *t)
{
    return t->kind == NAME ? symbol_name(t->sym_num) : nullptr;
}

// Scratch for a sign and a name of up to MAX_NAME + 1 characters.
char signed_name[MAX_NAME + 3];

// -(n) or +(n) with an integer name n, folded into the name "-n" or "+n".
term *fold_signed_number(term *t)
{
    if (t->kind != COMPLEX || !t->first_arg || t->first_arg->next_arg)
        return t;
    term *arg = t->first_arg->arg;
    if (arg->kind != NAME || !(is_symbol(t, "-", 1) || is_symbol(t, "+", 1)))
        return t;
    const char *digits = symbol_name(arg->sym_num);
    // The spelling counts, not the range: any sign and digits make a number name.
    if (parse_int_text(digits, nullptr) == NOT_INTEGER)
        return t;
    std::snprintf(signed_name, sizeof signed_name, "%s%s", symbol_name(t->sym_num), digits);
    arg->sym_num = static_cast<unsigned short>(find_or_add_symbol(signed_name, 0));
    free_rel(t->first_arg);
    free_term(t);
    return arg;
}

} // namespace

int declare_operator(int prec, int type, const char *name)
{
    if (prec < 1 || prec > 999 || type < XFX || type > YF)
        return 0;
    int arity = type <= YFX ? 2 : 1;
    int saved = Flags[CHECK_ARITY].val;
    Flags[CHECK_ARITY].val = 0;
    int n = find_or_add_symbol(name, arity);
    Flags[CHECK_ARITY].val = saved;
    sym_ent *s = symbol_entry(n);
    s->is_op = 1;
    s->op_type = type;
    s->op_prec = prec;
    return 1;
}

void declare_builtin_operators()
{
    for (const op_decl &d : builtin_ops)
        declare_operator(d.prec, d.type, d.name);
}

int op_command(std::FILE *fp, term *t)
{
    if (term_arity(t) != 3) {
        std::fprintf(fp, "op command must have arity 3.\n");
        return 0;
    }
    const term *prec_arg = term_arg(t, 0);
    const term *type_arg = term_arg(t, 1);
    const term *names = term_arg(t, 2);

    int prec = 0;
    const char *prec_text = name_of(prec_arg);
    if (!prec_text || parse_int_text(prec_text, &prec) != INTEGER_OK || prec < 1 || prec > 999) {
        std::fprintf(fp, "\nERROR: first argument of op command must be 1..999.\n");
        return 0;
    }

    int type = 0;
    const char *type_text = name_of(type_arg);
    if (type_text)
        for (const op_type_name &n : op_type_names)
            if (str_equal(type_text, n.name))
                type = n.type;
    if (!type) {
        std::fprintf(fp, "\nERROR: second argument of op command must be xfx, xfy, yfx, xf, yf, "
                         "fx, or fy.\n");
        return 0;
    }

    if (is_proper_list(names)) {
        // [] is the empty list: nothing to declare.
        for (const term *l = names; l->kind == COMPLEX; l = term_arg(l, 1)) {
            const char *s = name_of(term_arg(l, 0));
            if (!s) {
                std::fprintf(fp, "\nERROR: list in op command must be all names.\n");
                return 0;
            }
            declare_operator(prec, type, s);
        }
        return 1;
    }
    if (names->kind == NAME) {
        declare_operator(prec, type, symbol_name(names->sym_num));
        return 1;
    }
    std::fprintf(fp, "\nERROR: third argument of op command must be a name or a list.\n");
    return 0;
}

term *input_rewrites(term *t)
{
    if (t->kind != COMPLEX)
        return t;
    if (is_symbol(t, "!=", 2)) {
        // a != b is read as -(a = b): a new - node above the same node.
        t->sym_num = static_cast<unsigned short>(find_or_add_symbol("=", 2));
        term *neg = new_term();
        neg->kind = COMPLEX;
        neg->sym_num = static_cast<unsigned short>(find_or_add_symbol("-", 1));
        neg->first_arg = new_rel();
        neg->first_arg->arg = t;
        t = neg;
    } else {
        term *folded = fold_signed_number(t);
        if (folded != t)
            return folded;
    }
    for (rel *r = t->first_arg; r; r = r->next_arg)
        r->arg = input_rewrites(r->arg);
    return t;
}

term *output_rewrite(term *t)
{
    if (t->kind != COMPLEX)
        return t;
    if (is_symbol(t, "-", 1) && t->first_arg->arg->kind == COMPLEX &&
        is_symbol(t->first_arg->arg, "=", 2)) {
        term *eq = t->first_arg->arg;
        eq->sym_num = static_cast<unsigned short>(find_or_add_symbol("!=", 2));
        free_rel(t->first_arg);
        free_term(t);
        t = eq;
    }
    for (rel *r = t->first_arg; r; r = r->next_arg)
        r->arg = output_rewrite(r->arg);
    return t;
}

} // namespace tarlo
