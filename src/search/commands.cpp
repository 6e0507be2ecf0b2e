// The input command reader.
#include "search/commands.h"

#include <cctype>
#include <cstring>

#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/reader.h"
#include "language/term_print.h"
#include "options/options.h"
#include "search/loop.h"
#include "strategy/split.h"

namespace tarlo {

int lex_command_given = 0;
int special_unary_seen = 0;

namespace {

// Longest include path and float format text.
constexpr std::size_t MAX_COMMAND_TEXT = 255;

// Carries out one command term.
using command_handler = void (*)(std::FILE *output, term *t);

void command_not_found(std::FILE *output, const term *t)
{
    std::fprintf(output, "ERROR, command not found: ");
    echo_command(output, t);
    input_error_count++;
}

void do_set_clear(std::FILE *output, term *t, int value)
{
    int i = flag_command(output, t, value);
    if (i >= 0) {
        echo_command(output, t);
        apply_flag_dependents(output, i);
    }
}

void do_set(std::FILE *output, term *t)
{
    do_set_clear(output, t, 1);
}

void do_clear(std::FILE *output, term *t)
{
    do_set_clear(output, t, 0);
}

void do_assign(std::FILE *output, term *t)
{
    // Parameters have no dependents of their own.
    if (parameter_command(output, t) >= 0)
        echo_command(output, t);
}

void do_op(std::FILE *output, term *t)
{
    echo_command(output, t);
    if (!op_command(output, t))
        input_error_count++;
}

// The message, then the echo; one input error.
void reject(std::FILE *output, const char *message, const term *t)
{
    std::fprintf(output, "%s", message);
    echo_command(output, t);
    input_error_count++;
}

int arg_count(const term *t)
{
    int n = 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        n++;
    return n;
}

// Exactly one argument, and it is not complex.
bool has_name_argument(const term *t)
{
    return arg_count(t) == 1 && t->first_arg->arg->kind != COMPLEX;
}

// Exactly one argument, and it is a proper list.
bool has_list_argument(const term *t)
{
    return arg_count(t) == 1 && is_proper_list(t->first_arg->arg);
}

// Calls f on each element of a proper list term.
template <typename F> void for_each_element(term *list_term, F f)
{
    for (term *l = list_term; l->kind == COMPLEX && l->sym_num == cons_sym_num;
         l = l->first_arg->next_arg->arg)
        f(l->first_arg->arg);
}

void do_include(std::FILE *output, term *t)
{
    if (!has_name_argument(t)) {
        reject(output, "ERROR, bad argument to include: ", t);
        return;
    }
    const char *name = symbol_name(t->first_arg->arg->sym_num);
    std::size_t len = std::strlen(name);
    if (len >= 2 && (name[0] == '"' || name[0] == '\'')) {
        name++;
        len -= 2;
    }
    if (len > MAX_COMMAND_TEXT) {
        reject(output, "ERROR, include path has more than 255 characters: ", t);
        return;
    }
    char path[MAX_COMMAND_TEXT + 1];
    std::memcpy(path, name, len);
    path[len] = '\0';

    std::FILE *fp = std::fopen(path, "r");
    if (!fp) {
        std::fprintf(output, "ERROR, cannot open file %s.\n", path);
        input_error_count++;
        return;
    }
    echo_command(output, t);
    if (flag(ECHO_INCLUDED_FILES)) {
        std::fprintf(output, "------- start included file %s-------\n", path);
        read_input_commands(fp, output);
        std::fprintf(output, "------- end included file %s-------\n", path);
    } else {
        read_input_commands(fp, null_stream);
    }
    std::fclose(fp);
}

void do_lex(std::FILE *output, term *t)
{
    if (!has_list_argument(t)) {
        reject(output, "ERROR, argument of lex term is not a list: ", t);
        return;
    }
    std::fprintf(output, "\n");
    echo_command(output, t);
    int i = 0;
    for_each_element(t->first_arg->arg, [&i](term *e) {
        if (sym_ent *s = symbol_entry(e->sym_num))
            s->lex_val = 2 * i + 2;
        i++;
    });
    lex_command_given = 1;
}

void do_lrpo_multiset_status(std::FILE *output, term *t)
{
    if (!has_list_argument(t)) {
        reject(output, "ERROR, argument of lrpo_status term is not a list: ", t);
        return;
    }
    std::fprintf(output, "\n");
    echo_command(output, t);
    for_each_element(t->first_arg->arg, [](term *e) {
        if (sym_ent *s = symbol_entry(e->sym_num))
            s->lrpo_status = 0;
    });
}

void do_lrpo_lr_status(std::FILE *output, term *)
{
    std::fprintf(output, "\nERROR, the command lrpo_lr_status no longer exists.\n");
    std::fprintf(stderr, "\nERROR, the command lrpo_lr_status no longer exists.\n");
    std::fprintf(stderr, "Symbols have lr status by default.  The command\n");
    std::fprintf(stderr, "lrpo_multiset_status gives symbols multiset status.\n");
    input_error_count++;
}

void do_skolem(std::FILE *output, term *t)
{
    if (!has_list_argument(t)) {
        reject(output, "ERROR, argument of skolem term is not a list: ", t);
        return;
    }
    std::fprintf(output, "\n");
    echo_command(output, t);
    for_each_element(t->first_arg->arg, [](term *e) { mark_as_skolem(e->sym_num); });
}

void do_split_atoms(std::FILE *output, term *t)
{
    if (!has_list_argument(t)) {
        reject(output, "ERROR, argument of split_atoms is not a list: ", t);
        return;
    }
    term *copy = term_copy(t->first_arg->arg);
    assign_var_numbers(copy);
    if (split_atom_list)
        zap_term(split_atom_list);
    split_atom_list = copy;
    if (is_ground(copy)) {
        std::fprintf(output, "\n");
        echo_command(output, t);
    } else {
        reject(output, "ERROR, split_atoms must be gound: ", t);
    }
}

void do_special_unary(std::FILE *output, term *t)
{
    if (!has_list_argument(t)) {
        reject(output, "ERROR, argument of special_unary term is not a list: ", t);
        return;
    }
    std::fprintf(output, "\n");
    echo_command(output, t);
    for_each_element(t->first_arg->arg, [](term *e) {
        if (sym_ent *s = symbol_entry(e->sym_num))
            s->special_unary = 1;
    });
    special_unary_seen = 1;
}

// A format of one floating-point conversion %[flags][width][.precision]C and text with
// no other % than %%: anything else could make printf read or write memory.
bool safe_float_format(const char *f)
{
    int conversions = 0;
    for (const char *p = f; *p; p++) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            p++;
            continue;
        }
        p++;
        while (*p && std::strchr("-+ #0", *p))
            p++;
        int digits = 0;
        while (std::isdigit(static_cast<unsigned char>(*p)) && digits <= 3)
            p++, digits++;
        if (digits > 3)
            return false;
        if (*p == '.') {
            p++;
            digits = 0;
            while (std::isdigit(static_cast<unsigned char>(*p)) && digits <= 3)
                p++, digits++;
            if (digits > 3)
                return false;
        }
        if (!*p || !std::strchr("eEfFgG", *p))
            return false;
        conversions++;
    }
    return conversions == 1;
}

void do_float_format(std::FILE *output, term *t)
{
    if (arg_count(t) != 1) {
        std::fprintf(output, "ERROR, float_format term must have one argument.\n");
        echo_command(output, t);
        input_error_count++;
        return;
    }
    const term *a = t->first_arg->arg;
    const char *name = a->kind == COMPLEX ? "" : symbol_name(a->sym_num);
    std::size_t len = std::strlen(name);
    if (len < 2 || (name[0] != '\'' && name[0] != '"')) {
        reject(output, "ERROR, float_format argument must be a quoted format: ", t);
        return;
    }
    if (len - 2 > MAX_COMMAND_TEXT) {
        reject(output, "ERROR, float_format text has more than 255 characters: ", t);
        return;
    }
    char text[MAX_COMMAND_TEXT + 1];
    std::memcpy(text, name + 1, len - 2);
    text[len - 2] = '\0';
    if (!safe_float_format(text)) {
        reject(output,
               "ERROR, float_format must hold one conversion %[flags][width][.precision] "
               "ending in e, E, f, F, g or G: ",
               t);
        return;
    }
    echo_command(output, t);
    std::memcpy(float_format_text, text, len - 1);
}

void do_make_evaluable(std::FILE *output, term *t)
{
    if (arg_count(t) != 2) {
        reject(output, "ERROR, make_evaluable term must have two arguments:\n", t);
        return;
    }
    const term *f = t->first_arg->arg;
    const term *g = t->first_arg->next_arg->arg;
    sym_ent *fs = f->kind == VARIABLE ? nullptr : symbol_entry(f->sym_num);
    sym_ent *gs = g->kind == VARIABLE ? nullptr : symbol_entry(g->sym_num);
    if (!gs || gs->eval_code <= 0) {
        reject(output, "ERROR, second arg is not evaluable:\n", t);
        return;
    }
    if (!fs || fs->arity != gs->arity) {
        reject(output, "ERROR, args have different arities:\n", t);
        return;
    }
    echo_command(output, t);
    fs->eval_code = gs->eval_code;
}

struct command_entry {
    const char *name;
    command_handler handler;
};

// In dispatch order; the first name that matches handles the term.
constexpr command_entry command_table[] = {
    {"include", do_include},
    {"set", do_set},
    {"clear", do_clear},
    {"assign", do_assign},
    {"lex", do_lex},
    {"lrpo_multiset_status", do_lrpo_multiset_status},
    {"lrpo_lr_status", do_lrpo_lr_status},
    {"skolem", do_skolem},
    {"split_atoms", do_split_atoms},
    {"special_unary", do_special_unary},
    {"op", do_op},
    {"float_format", do_float_format},
    {"make_evaluable", do_make_evaluable},
};

} // namespace

void echo_command(std::FILE *fp, const term *t)
{
    print_term(fp, t);
    std::fprintf(fp, ".\n");
}

void read_input_commands(std::FILE *input, std::FILE *output)
{
    for (;;) {
        int rc = 0;
        term *t = read_term(input, &rc, output);
        if (!t) {
            if (rc == 1)
                return;
            input_error_count++;
            continue;
        }
        if (t->kind != COMPLEX) {
            command_not_found(output, t);
        } else {
            const char *name = symbol_name(t->sym_num);
            command_handler handler = nullptr;
            for (const auto &c : command_table)
                if (std::strcmp(c.name, name) == 0) {
                    handler = c.handler;
                    break;
                }
            if (handler)
                handler(output, t);
            else
                command_not_found(output, t);
        }
        zap_term(t);
    }
}

} // namespace tarlo
