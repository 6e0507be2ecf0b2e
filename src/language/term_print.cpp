#include "language/term_print.h"

#include <cstdio>
#include <cstring>

#include "base/options.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/reader.h"

namespace tarlo {

namespace {

// Classes of the last thing written (last_kind) and of the first thing to come.
constexpr int K_OPEN = 1;   // an opening parenthesis
constexpr int K_PUNCT = 2;  // punctuation, a space, or the start of a term
constexpr int K_ALNUM = 6;  // end of an alphanumeric name or a generated variable
constexpr int K_SYMBOL = 7; // end of a symbol name

// printed_length stops counting here and reports MAX_INT.
constexpr int LENGTH_LIMIT = 10000;

// Where the printing code writes: a stream, or (fp null) a character counter that
// stops the walk once LENGTH_LIMIT is reached, so that counting a huge (or shared,
// exponentially large) term costs at most LENGTH_LIMIT characters of work.
struct out_sink
{
    std::FILE *fp;
    int count;
    int full;
};

void put_str(out_sink *s, const char *str)
{
    if (s->fp) {
        std::fputs(str, s->fp);
        return;
    }
    std::size_t n = std::strlen(str);
    if (n >= static_cast<std::size_t>(LENGTH_LIMIT - s->count)) {
        s->count = LENGTH_LIMIT;
        s->full = 1;
    } else {
        s->count += static_cast<int>(n);
    }
}

void put_char(out_sink *s, char c)
{
    const char str[2] = {c, '\0'};
    put_str(s, str);
}

int name_kind(const char *name)
{
    return is_alphanumeric_name(name) ? K_ALNUM : K_SYMBOL;
}

int is_nil(const term *t)
{
    return t->kind == NAME && t->sym_num == nil_sym_num;
}

int is_cons(const term *t)
{
    return t->kind == COMPLEX && t->sym_num == cons_sym_num;
}

int is_quantified(const term *t)
{
    return t->kind == COMPLEX && std::strcmp(symbol_name(t->sym_num), "$Quantified") == 0;
}

// The two-argument application symbol of combinatory logic.
int is_bird_apply(const term *t)
{
    return t->kind == COMPLEX && symbol_arity(t->sym_num) == 2 &&
           std::strcmp(symbol_name(t->sym_num), "a") == 0;
}

// Class of the printed form of a variable: generated names are alphanumeric.
int variable_kind(const term *v)
{
    return v->sym_num != 0 ? name_kind(symbol_name(v->sym_num)) : K_ALNUM;
}

// Operator fixity of t, by the declaration of its own (name, arity) symbol.
enum fixity { NOT_OP, INFIX, PREFIX, POSTFIX };

fixity op_fixity(const term *t, const sym_ent **entry)
{
    if (t->kind != COMPLEX)
        return NOT_OP;
    const sym_ent *e = symbol_entry(t->sym_num);
    if (!e || !e->is_op)
        return NOT_OP;
    *entry = e;
    if (e->arity == 2 && (e->op_type == XFX || e->op_type == XFY || e->op_type == YFX))
        return INFIX;
    if (e->arity == 1 && (e->op_type == FX || e->op_type == FY))
        return PREFIX;
    if (e->arity == 1 && (e->op_type == XF || e->op_type == YF))
        return POSTFIX;
    return NOT_OP;
}

// Maximum precedence of the left (or only) argument and of the right argument.
int left_max(const sym_ent *e)
{
    int p = e->op_prec;
    switch (e->op_type) {
    case YFX:
    case FY:
    case YF:
        return p;
    default:
        return p - 1;
    }
}

int right_max(const sym_ent *e)
{
    return e->op_type == XFY ? e->op_prec : e->op_prec - 1;
}

// Class of the first character of t printed with maximum precedence m; walks down
// the leftmost path without recursion.
int first_kind(const term *t, int m)
{
    for (;;) {
        if (!t)
            return K_SYMBOL; // the null-pointer text begins with '<'
        if (t->kind == NAME)
            return is_nil(t) ? K_PUNCT : name_kind(symbol_name(t->sym_num));
        if (t->kind == VARIABLE)
            return variable_kind(t);
        if (is_cons(t))
            return K_PUNCT;
        if (is_quantified(t)) {
            if (m < 1000)
                return K_OPEN;
            t = t->first_arg->arg;
            m = 0;
            continue;
        }
        if (flag(BIRD_PRINT) && is_bird_apply(t)) {
            // The combinatory form begins with its leftmost operand.
            while (t && is_bird_apply(t))
                t = t->first_arg->arg;
            if (!t)
                return K_OPEN; // "(nil)"
            if (t->kind == COMPLEX)
                return name_kind(symbol_name(t->sym_num));
            m = 1000;
            continue;
        }
        const sym_ent *e = nullptr;
        switch (op_fixity(t, &e)) {
        case INFIX:
        case POSTFIX:
            if (m < e->op_prec)
                return K_OPEN;
            m = left_max(e);
            t = t->first_arg->arg;
            continue;
        case PREFIX:
            if (m < e->op_prec)
                return K_OPEN;
            return name_kind(e->name);
        case NOT_OP:
            break;
        }
        return name_kind(symbol_name(t->sym_num));
    }
}

// Keep this out of the recursive printers so their frames stay small.
[[gnu::noinline]] void put_variable(out_sink *s, const term *v)
{
    char buf[24];
    if (v->sym_num != 0) {
        put_str(s, symbol_name(v->sym_num));
        return;
    }
    int n = v->var_num;
    if (flag(PROLOG_STYLE_VARIABLES)) {
        if (n / 26 > 0)
            std::snprintf(buf, sizeof buf, "%c%d", 'A' + n % 26, n / 26);
        else
            std::snprintf(buf, sizeof buf, "%c", 'A' + n % 26);
    } else if (n <= 5) {
        std::snprintf(buf, sizeof buf, "%c", "xyzuvw"[n]);
    } else {
        std::snprintf(buf, sizeof buf, "v%d", n);
    }
    put_str(s, buf);
}

void display_t(out_sink *s, const term *t)
{
    if (s->full)
        return;
    if (!t) {
        put_str(s, "<display_term gets NULL pointer>");
        return;
    }
    if (t->kind == VARIABLE) {
        put_variable(s, t);
        return;
    }
    put_str(s, symbol_name(t->sym_num));
    if (t->kind != COMPLEX)
        return;
    put_char(s, '(');
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        display_t(s, r->arg);
        if (r->next_arg)
            put_char(s, ',');
    }
    put_char(s, ')');
}

void write_t(out_sink *s, const term *t, int m, int *last_kind);

// Combinatory form: application a(x, y) as juxtaposition, nested right operands in
// parentheses.
void bird_t(out_sink *s, const term *t, int *last_kind)
{
    if (s->full)
        return;
    if (!t) {
        put_str(s, "(nil)");
        *last_kind = K_PUNCT;
        return;
    }
    if (t->kind != COMPLEX) {
        write_t(s, t, 1000, last_kind);
        return;
    }
    if (is_bird_apply(t)) {
        const term *y = t->first_arg->next_arg->arg;
        bird_t(s, t->first_arg->arg, last_kind);
        if (y && is_bird_apply(y)) {
            put_str(s, " (");
            bird_t(s, y, last_kind);
            put_char(s, ')');
            *last_kind = K_PUNCT;
        } else {
            put_char(s, ' ');
            bird_t(s, y, last_kind);
        }
        return;
    }
    put_str(s, symbol_name(t->sym_num));
    put_char(s, '(');
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        bird_t(s, r->arg, last_kind);
        if (r->next_arg)
            put_char(s, ',');
    }
    put_char(s, ')');
    *last_kind = K_PUNCT;
}

// An operator application; e is the declaration of its symbol.
void write_op(out_sink *s, const term *t, int m, int *last_kind, fixity fx, const sym_ent *e)
{
    const char *name = e->name;
    int alnum = is_alphanumeric_name(name);
    int paren = m < e->op_prec;
    if (paren) {
        put_char(s, '(');
        *last_kind = K_OPEN;
    }
    if (fx == POSTFIX) {
        write_t(s, t->first_arg->arg, left_max(e), last_kind);
        if (alnum || !(*last_kind == K_PUNCT || *last_kind == K_ALNUM))
            put_char(s, ' ');
        put_str(s, name);
        put_char(s, ' ');
        *last_kind = K_PUNCT;
    } else {
        const term *arg;
        int arg_max;
        if (fx == INFIX) {
            write_t(s, t->first_arg->arg, left_max(e), last_kind);
            arg = t->first_arg->next_arg->arg;
            arg_max = right_max(e);
        } else {
            arg = t->first_arg->arg;
            arg_max = left_max(e);
        }
        int space_before, space_after;
        if (alnum) {
            space_before = space_after = 1;
        } else {
            int next = first_kind(arg, arg_max);
            if (fx == INFIX) {
                space_before = !(*last_kind == K_PUNCT || *last_kind == K_ALNUM);
                space_after = !(next == K_PUNCT || next == K_ALNUM);
            } else {
                space_before = !(*last_kind == K_OPEN || *last_kind == K_PUNCT);
                space_after = !(next == K_OPEN || next == K_PUNCT || next == K_ALNUM);
            }
        }
        if (space_before)
            put_char(s, ' ');
        put_str(s, name);
        if (space_after)
            put_char(s, ' ');
        *last_kind = space_after ? K_PUNCT : (alnum ? K_ALNUM : K_SYMBOL);
        write_t(s, arg, arg_max, last_kind);
    }
    if (paren) {
        put_char(s, ')');
        *last_kind = K_PUNCT;
    }
}

void write_t(out_sink *s, const term *t, int m, int *last_kind)
{
    if (s->full)
        return;
    if (!t) {
        put_str(s, "<write_term gets NULL pointer>");
        *last_kind = K_SYMBOL;
        return;
    }
    if (t->kind == NAME) {
        if (t->sym_num == nil_sym_num) {
            put_str(s, "[]");
            *last_kind = K_PUNCT;
        } else {
            put_str(s, symbol_name(t->sym_num));
            *last_kind = name_kind(symbol_name(t->sym_num));
        }
        return;
    }
    if (t->kind == VARIABLE) {
        put_variable(s, t);
        *last_kind = variable_kind(t);
        return;
    }
    if (is_quantified(t)) {
        if (m < 1000) {
            put_char(s, '(');
            *last_kind = K_OPEN;
        }
        for (const rel *r = t->first_arg; r; r = r->next_arg) {
            write_t(s, r->arg, 0, last_kind);
            if (r->next_arg) {
                put_char(s, ' ');
                *last_kind = K_PUNCT;
            }
        }
        if (m < 1000) {
            put_char(s, ')');
            *last_kind = K_PUNCT;
        }
        return;
    }
    if (is_cons(t)) {
        // The spine of the list is walked here, so long lists do not nest calls.
        put_char(s, '[');
        *last_kind = K_PUNCT;
        write_t(s, t->first_arg->arg, 1000, last_kind);
        const term *tail = t->first_arg->next_arg->arg;
        while (tail && is_cons(tail) && !s->full) {
            put_char(s, ',');
            *last_kind = K_PUNCT;
            write_t(s, tail->first_arg->arg, 1000, last_kind);
            tail = tail->first_arg->next_arg->arg;
        }
        if (!tail || !is_nil(tail)) {
            put_char(s, '|');
            *last_kind = K_PUNCT;
            write_t(s, tail, 1000, last_kind);
        }
        put_char(s, ']');
        *last_kind = K_PUNCT;
        return;
    }
    if (flag(BIRD_PRINT) && is_bird_apply(t)) {
        bird_t(s, t, last_kind);
        return;
    }
    const sym_ent *e = nullptr;
    fixity fx = op_fixity(t, &e);
    if (fx != NOT_OP) {
        write_op(s, t, m, last_kind, fx, e);
        return;
    }
    put_str(s, symbol_name(t->sym_num));
    put_char(s, '(');
    *last_kind = K_OPEN;
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        write_t(s, r->arg, 1000, last_kind);
        if (r->next_arg) {
            put_char(s, ',');
            *last_kind = K_PUNCT;
        }
    }
    put_char(s, ')');
    *last_kind = K_PUNCT;
}

void print_t(out_sink *s, const term *t)
{
    if (flag(DISPLAY_TERMS)) {
        display_t(s, t);
    } else {
        int last_kind = K_PUNCT;
        write_t(s, t, 1000, &last_kind);
    }
}

void put_spaces(std::FILE *fp, long long n)
{
    for (long long i = 0; i < n; i++)
        std::fputc(' ', fp);
}

// The core's warnings write their terms as every other output does.
[[maybe_unused]] const bool core_writer_installed = (core_term_writer = print_term, true);

} // namespace

void print_term(std::FILE *fp, const term *t)
{
    out_sink s = {fp, 0, 0};
    print_t(&s, t);
}

void print_term_nl(const term *t)
{
    print_term(stdout, t);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void print_term_period(std::FILE *fp, const term *t)
{
    print_term(fp, t);
    std::fputs(".\n", fp);
}

void write_term(std::FILE *fp, const term *t, int m, int *last_kind)
{
    out_sink s = {fp, 0, 0};
    write_t(&s, t, m, last_kind);
}

void display_term(std::FILE *fp, const term *t)
{
    out_sink s = {fp, 0, 0};
    display_t(&s, t);
}

void print_variable(std::FILE *fp, const term *v)
{
    out_sink s = {fp, 0, 0};
    put_variable(&s, v);
}

int printed_length(const term *t)
{
    out_sink s = {nullptr, 0, 0};
    print_t(&s, t);
    return s.full ? MAX_INT : s.count;
}

void pretty_print_term(std::FILE *fp, const term *t, int depth)
{
    // 64-bit: printed_length may be MAX_INT and the indentation grows with the depth.
    long long indentation = static_cast<long long>(depth) * parm(PRETTY_PRINT_INDENT);
    put_spaces(fp, indentation);
    if (!t || t->kind != COMPLEX || indentation + printed_length(t) < 80) {
        print_term(fp, t);
        return;
    }
    std::fprintf(fp, "%s(\n", symbol_name(t->sym_num));
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        pretty_print_term(fp, r->arg, depth + 1);
        if (r->next_arg)
            std::fputs(",", fp);
        std::fputs("\n", fp);
    }
    put_spaces(fp, indentation);
    std::fputs(")", fp);
}

} // namespace tarlo
