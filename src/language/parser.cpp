// The parser: the text of one term is cut into a flat sequence of items (names,
// applications, bracketed terms, lists), which a search over operator positions
// combines into one term.
//
// Items of all nesting levels live on one growable stack off the machine stack, and
// names are kept as spans of the text, so that a frame of the recursive descent stays
// small even in the deepest item the read buffer allows.
#include "language/parser.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/reader.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

struct parse_item
{
    tarlo::term *term;
    int infix_type; // infix declaration of the item's name, or 0
    int infix_prec;
    int infix_sym;  // the (name, 2) symbol of that declaration
    int unary_type; // prefix or postfix declaration, or 0
    int unary_prec;
    int unary_sym; // the (name, 1) symbol of that declaration
};

// Items of the sequences being parsed; a level's items lie from its base upwards.
std::vector<parse_item> items;
// Items of one sequence at most.
int max_items = MAX_ITEMS;

// Scratch for one name; used only between reading a name and entering its symbol.
char name_buf[MAX_NAME + 1];

term *parse_term_at(const char *buf, int *pos, int in_list, std::FILE *fp_err);

term *new_name_term(int sym)
{
    term *t = new_term();
    t->kind = NAME;
    t->sym_num = static_cast<unsigned short>(sym);
    return t;
}

term *new_complex_term(int sym)
{
    term *t = new_term();
    t->kind = COMPLEX;
    t->sym_num = static_cast<unsigned short>(sym);
    return t;
}

// Appends arg as the next argument of t, after *last.
void append_arg(term *t, rel **last, term *arg)
{
    rel *r = new_rel();
    r->arg = arg;
    if (*last)
        (*last)->next_arg = r;
    else
        t->first_arg = r;
    *last = r;
}

term *unary_term(int sym, term *arg)
{
    term *t = new_complex_term(sym);
    rel *last = nullptr;
    append_arg(t, &last, arg);
    return t;
}

term *binary_term(int sym, term *left, term *right)
{
    term *t = new_complex_term(sym);
    rel *last = nullptr;
    append_arg(t, &last, left);
    append_arg(t, &last, right);
    return t;
}

// The symbol of the name buf[start..end) with the given arity.
int span_symbol(const char *buf, int start, int end, int arity)
{
    int n = end - start;
    std::memcpy(name_buf, buf + start, static_cast<std::size_t>(n));
    name_buf[n] = '\0';
    return find_or_add_symbol(name_buf, arity);
}

void parse_error(std::FILE *fp_err, const char *message, const char *buf, int pos)
{
    std::fprintf(fp_err, "%s", message);
    print_error(fp_err, buf, pos);
}

// Symbol numbers are 16 bits: a new name is refused while the table has less than
// this room left, so that what input processing adds (Skolem symbols, signed numbers)
// still fits.
constexpr int SYMBOL_RESERVE = 1000;

// Whether the name buf[start..end) with this arity may be entered; the error at pos
// when the symbol table is too full for a new symbol.
bool room_for_symbol(const char *buf, int start, int end, int arity, int pos, std::FILE *fp_err)
{
    if (symbols_left() >= SYMBOL_RESERVE)
        return true;
    std::string name(buf + start, static_cast<std::size_t>(end - start));
    if (symbol_known(name.c_str(), arity))
        return true;
    parse_error(fp_err, "\nERROR, too many distinct symbols in the input:\n", buf, pos);
    return false;
}

// Stores t as the next item, with the operator declarations of its name.
void push_item(term *t)
{
    parse_item it{t, 0, 0, 0, 0, 0, 0};
    if (t->kind == NAME) {
        const char *name = symbol_name(t->sym_num);
        // Only the entries of this name, through the name index: a walk of the whole
        // table for every name makes reading quadratic in the number of symbols.
        for_each_symbol_named(name, [&](const sym_ent *s) {
            if (!s->is_op)
                return;
            if (s->arity == 2) {
                it.infix_type = s->op_type;
                it.infix_prec = s->op_prec;
                it.infix_sym = s->sym_num;
            } else if (s->arity == 1) {
                it.unary_type = s->op_type;
                it.unary_prec = s->op_prec;
                it.unary_sym = s->sym_num;
            }
        });
    }
    items.push_back(it);
}

// Frees the item terms from base up and drops them from the stack.
void pop_items(std::size_t base)
{
    for (std::size_t k = base; k < items.size(); k++)
        zap_term(items[k].term);
    items.resize(base);
}

// The arguments after '(' up to ')', where *pos is left; the application of the name
// buf[name_start..name_end), or null after a reported error.
term *parse_args(const char *buf, int *pos, int name_start, int name_end, std::FILE *fp_err)
{
    term *args = new_complex_term(0); // holds the arguments until the symbol is known
    rel *last = nullptr;
    int n = 0;
    for (;;) {
        if (buf[*pos] == ')') {
            if (n == 0) {
                parse_error(fp_err, "\nERROR, functor has no arguments:\n", buf, *pos);
                zap_term(args);
                return nullptr;
            }
            if (!room_for_symbol(buf, name_start, name_end, n, *pos, fp_err)) {
                zap_term(args);
                return nullptr;
            }
            args->sym_num = static_cast<unsigned short>(span_symbol(buf, name_start, name_end, n));
            return args;
        }
        term *t = parse_term_at(buf, pos, 0, fp_err);
        if (!t) {
            zap_term(args);
            return nullptr;
        }
        append_arg(args, &last, t);
        n++;
        if (buf[*pos] == ',') {
            (*pos)++;
        } else if (buf[*pos] != ')') {
            parse_error(fp_err, "\nERROR, comma or ) expected:\n", buf, *pos);
            zap_term(args);
            return nullptr;
        }
    }
}

// A list from '[' at *pos; *pos is left after its ']'.
term *parse_list(const char *buf, int *pos, std::FILE *fp_err)
{
    (*pos)++;
    if (buf[*pos] == ']') {
        (*pos)++;
        return new_name_term(nil_sym_num);
    }
    term *list = nullptr;
    term *cell = nullptr; // the last cell, which has no tail yet
    for (;;) {
        term *elem = parse_term_at(buf, pos, 1, fp_err);
        if (!elem) {
            if (list)
                zap_term(list);
            return nullptr;
        }
        term *next = unary_term(cons_sym_num, elem);
        if (cell) {
            rel *prev_head = cell->first_arg;
            append_arg(cell, &prev_head, next);
        } else {
            list = next;
        }
        cell = next;
        rel *head = cell->first_arg; // the new cell's tail goes after its element
        char ch = buf[*pos];
        if (ch == ',') {
            (*pos)++;
        } else if (ch == ']') {
            (*pos)++;
            append_arg(cell, &head, new_name_term(nil_sym_num));
            return list;
        } else if (ch == '|') {
            (*pos)++;
            term *tail = parse_term_at(buf, pos, 1, fp_err);
            if (!tail) {
                zap_term(list);
                return nullptr;
            }
            append_arg(cell, &head, tail);
            if (buf[*pos] != ']') {
                parse_error(fp_err, "\nERROR, ']' expected in list:\n", buf, *pos);
                zap_term(list);
                return nullptr;
            }
            (*pos)++;
            return list;
        } else {
            parse_error(fp_err, "\nERROR, ], |, or comma expected in list:\n", buf, *pos);
            zap_term(list);
            return nullptr;
        }
    }
}

// Pushes the items of one sequence; their number, or 0 after a reported error.
int parse_items(const char *buf, int *pos, int in_list, std::FILE *fp_err)
{
    int n = 0;
    for (;;) {
        skip_white(buf, pos);
        int name_start = *pos;
        int name_error;
        get_name(buf, pos, name_buf, in_list, fp_err, &name_error);
        int name_end = *pos;
        if (name_error) {
            // A name was there but could not be taken: the item is lost.
            parse_error(fp_err, "\nERROR, name expected:\n", buf, *pos);
            return 0;
        }
        int white_after = is_white(static_cast<unsigned char>(buf[*pos]));
        skip_white(buf, pos);
        char ch = buf[*pos];
        term *t;
        if (name_end == name_start) {
            if (ch == '(' || ch == '{') {
                char close = ch == '(' ? ')' : '}';
                (*pos)++;
                t = parse_term_at(buf, pos, 0, fp_err);
                if (!t)
                    return 0;
                if (buf[*pos] != close) {
                    parse_error(fp_err,
                                close == ')' ? "\nERROR, ')' expected:\n"
                                             : "\nERROR, '}' expected:\n",
                                buf, *pos);
                    zap_term(t);
                    return 0;
                }
                (*pos)++;
            } else if (ch == '[') {
                t = parse_list(buf, pos, fp_err);
                if (!t)
                    return 0;
            } else {
                parse_error(fp_err, "\nERROR, name expected:\n", buf, *pos);
                return 0;
            }
        } else if (ch == '(' && !white_after) {
            (*pos)++;
            t = parse_args(buf, pos, name_start, name_end, fp_err);
            if (!t)
                return 0;
            (*pos)++;
        } else {
            if (!room_for_symbol(buf, name_start, name_end, 0, *pos, fp_err))
                return 0;
            t = new_name_term(find_or_add_symbol(name_buf, 0));
        }
        if (n == max_items) {
            parse_error(fp_err, "\nERROR, term too big:\n", buf, *pos);
            zap_term(t);
            return 0;
        }
        push_item(t);
        n++;
        skip_white(buf, pos);
        ch = buf[*pos];
        if (ch == ',' || ch == ')' || ch == '}' || ch == ']' || ch == '.' || ch == '\0' ||
            (ch == '|' && in_list))
            return n;
    }
}

// A term of precedence at most m from items i..j (absolute indexes), or null.
term *combine_items(std::size_t i, std::size_t j, int m)
{
    if (i == j)
        return term_copy(items[i].term);

    const parse_item &first = items[i];
    if (first.term->kind == NAME && (first.unary_type == FX || first.unary_type == FY) &&
        m >= first.unary_prec) {
        int p = first.unary_type == FX ? first.unary_prec - 1 : first.unary_prec;
        if (term *arg = combine_items(i + 1, j, p))
            return unary_term(first.unary_sym, arg);
    }

    const parse_item &last = items[j];
    if (last.term->kind == NAME && (last.unary_type == XF || last.unary_type == YF) &&
        m >= last.unary_prec) {
        int p = last.unary_type == XF ? last.unary_prec - 1 : last.unary_prec;
        if (term *arg = combine_items(i, j - 1, p))
            return unary_term(last.unary_sym, arg);
    }

    for (std::size_t k = i + 1; k < j; k++) {
        const parse_item &op = items[k];
        if (op.term->kind != NAME || !op.infix_type || op.infix_prec > m)
            continue;
        int p = op.infix_prec;
        term *left = nullptr;
        term *right = nullptr;
        if (op.infix_type == XFY) {
            left = combine_items(i, k - 1, p - 1);
            if (left)
                right = combine_items(k + 1, j, p);
        } else if (op.infix_type == YFX) {
            right = combine_items(k + 1, j, p - 1);
            if (right)
                left = combine_items(i, k - 1, p);
        } else if (op.infix_type == XFX) {
            left = combine_items(i, k - 1, p - 1);
            if (left)
                right = combine_items(k + 1, j, p - 1);
        }
        if (left && right)
            return binary_term(op.infix_sym, left, right);
        if (left)
            zap_term(left);
        if (right)
            zap_term(right);
    }
    return nullptr;
}

// $Quantified(quantifiers, variables, body) from the n items at base, or null.
term *parse_quantifier_prefix(std::size_t base, int n, std::FILE *fp_err)
{
    for (int k = 1; k <= n - 2; k++)
        if (items[base + k].term->kind != NAME)
            return nullptr;
    term *body = nullptr;
    const term *sign = items[base + n - 2].term;
    if (str_equal(symbol_name(sign->sym_num), "-")) {
        // A separated negation sign belongs to the body.
        if (n <= 3)
            return nullptr;
        body = combine_items(base + n - 2, base + n - 1, 1000);
        if (!body)
            return nullptr;
        std::fprintf(fp_err, "adjusted term: ");
        print_term(fp_err, body);
        std::fprintf(fp_err, "\n");
        n--;
    } else {
        body = term_copy(items[base + n - 1].term);
    }
    term *t = new_complex_term(find_or_add_symbol("$Quantified", n));
    rel *last = nullptr;
    for (int k = 0; k < n - 1; k++)
        append_arg(t, &last, term_copy(items[base + k].term));
    append_arg(t, &last, body);
    return t;
}

term *parse_term_at(const char *buf, int *pos, int in_list, std::FILE *fp_err)
{
    int start = *pos;
    std::size_t base = items.size();
    int n = parse_items(buf, pos, in_list, fp_err);
    if (n == 0) {
        pop_items(base);
        return nullptr;
    }
    term *t;
    const term *first = items[base].term;
    const char *first_name = first->kind == NAME ? symbol_name(first->sym_num) : "";
    if ((str_equal(first_name, "all") || str_equal(first_name, "exists")) && n > 2) {
        t = parse_quantifier_prefix(base, n, fp_err);
        if (!t) {
            std::fprintf(fp_err, "\nERROR in quantifier prefix starting here:\n");
            print_error(fp_err, buf, start);
        }
    } else {
        t = combine_items(base, base + static_cast<std::size_t>(n) - 1, 1000);
        if (!t) {
            std::fprintf(fp_err,
                         "\nERROR, the %d terms/operators in the following sequence are OK, but "
                         "they\ncould not be combined into a single term with special "
                         "operators.\n",
                         n);
            for (std::size_t k = base; k < items.size(); k++) {
                print_term(fp_err, items[k].term);
                std::fprintf(fp_err, "\n  ");
            }
            std::fprintf(fp_err, "\n");
            std::fprintf(fp_err, "The context of the bad sequence is:\n");
            print_error(fp_err, buf, start);
        }
    }
    pop_items(base);
    return t;
}

} // namespace

term *parse_term(const char *buf, int *pos, int in_list, std::FILE *fp_err)
{
    return parse_term_at(buf, pos, in_list, fp_err);
}

void raise_item_count_limit(int n)
{
    if (n > MAX_RAISED_ITEMS)
        n = MAX_RAISED_ITEMS;
    if (n > max_items)
        max_items = n;
}

void reset_parser()
{
    items.clear();
    max_items = MAX_ITEMS;
}

} // namespace tarlo
