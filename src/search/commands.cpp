// The input command reader.
#include "search/commands.h"

#include <cstring>

#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/reader.h"
#include "language/term_print.h"
#include "options/options.h"

namespace tarlo {

namespace {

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

struct command_entry {
    const char *name;
    command_handler handler;
};

// In dispatch order; the first name that matches handles the term.
constexpr command_entry command_table[] = {
    {"set", do_set},
    {"clear", do_clear},
    {"assign", do_assign},
    {"op", do_op},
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
