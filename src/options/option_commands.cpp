// The set, clear and assign commands: a command term checked and applied to the
// option tables.
#include "options/option_commands.h"

#include <cstring>

#include "base/options.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

// The name a command argument is known by; variables keep their input name.
const char *print_name(const term *t)
{
    // The null check gives find_flag, find_parameter and strcmp a real string to compare; a term
    // without a name ends in the ordinary "not found" error.
    const char *s = symbol_name(t->sym_num);
    return s ? s : "";
}

// True when t has exactly n arguments, none of them complex.
bool has_simple_args(const term *t, int n)
{
    // Arguments of the command are looked at one level deep. A name given as set(f(x)) is refused
    // here, so the callers may read first_arg, and next_arg for n = 2, without further tests.
    if (t->kind != COMPLEX)
        return false;
    int count = 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        if (r->arg->kind == COMPLEX)
            return false;
        count++;
    }
    return count == n;
}
// The command is echoed between lead and tail, so a tail needs its own leading space and final
// newline.
void command_message(std::FILE *fp, const char *lead, const term *command, const char *tail)
{
    std::fprintf(fp, "%s", lead);
    print_term(fp, command);
    std::fprintf(fp, "%s", tail);
}

// Besides printing, this adds to input_error_count; warnings go through command_message directly
// and leave the count alone.
void command_error(std::FILE *fp, const term *command, const char *tail)
{
    command_message(fp, "ERROR: ", command, tail);
    input_error_count++;
}

} // namespace

// The result is a slot index even when the flag already had the value, so a caller tells failure
// by -1 and not by whether anything changed.
int flag_command(std::FILE *fp, term *command, int value)
{
    if (!has_simple_args(command, 1)) {
        command_error(fp, command, " must have one simple argument.\n");
        return -1;
    }
    const char *name = print_name(command->first_arg->arg);
    int i = find_flag(name);
    if (i < 0) {
        command_error(fp, command, " flag name not found.\n");
        if (std::strcmp(name, "lex_rpo") == 0)
            std::fprintf(stderr, "\nERROR, flag `lex_rpo' has been changed to `lrpo'.\n");
        else if (std::strcmp(name, "print_level") == 0)
            std::fprintf(stderr, "\nERROR, flag `print_level' no longer exists.\n");
        else if (std::strcmp(name, "new_functions") == 0)
            std::fprintf(stderr, "\nERROR, flag `new_functions' no longer exists.\n");
        return -1;
    }
    // A change goes through store_flag instead of a plain assignment to val, unlike the parameters
    // below.
    if (Flags[i].val == value)
        command_message(fp, "WARNING: ", command,
                        value ? " flag already set.\n" : " flag already clear.\n");
    else
        store_flag(i, value);
    return i;
}

int parameter_command(std::FILE *fp, term *command)
{
    if (!has_simple_args(command, 2)) {
        command_error(fp, command, " must have two simple arguments.\n");
        return -1;
    }
    const rel *first = command->first_arg;
    const char *name = print_name(first->arg);
    int i = find_parameter(name);
    if (i < 0) {
        command_error(fp, command, " parameter name not found.\n");
        if (std::strcmp(name, "reduce_weight_limit") == 0)
            std::fprintf(stderr, "\nERROR, parameter `reduce_weight_limit' has been changed to\n"
                                 "the pair `change_limit_after' and `new_max_weight'.\n");
        return -1;
    }
    int n = 0;
    // A number beyond 32 bits is out of every range; it must not wrap into one.
    int_text kind = parse_int_text(print_name(first->next_arg->arg), &n);
    if (kind == NOT_INTEGER) {
        command_error(fp, command, " second argument must be integer.\n");
        return -1;
    }
    // Both ends of the range are allowed: with min 0 and max 10, 10 is stored and 11 is refused.
    // The kind is tested first, so n is not consulted for a number that did not fit.
    if (kind == INTEGER_OUT_OF_RANGE || n < Parms[i].min || n > Parms[i].max) {
        // command_error takes a fixed tail, but this message needs the two limits, so the text is
        // printed in two parts and the error is counted by hand.
        command_message(fp, "ERROR: ", command, "");
        std::fprintf(fp, " integer must be in range [%d,%d].\n", Parms[i].min, Parms[i].max);
        input_error_count++;
        return -1;
    }
    if (Parms[i].val == n)
        command_message(fp, "WARNING: ", command, " already has that value.\n");
    else
        Parms[i].val = n;
    return i;
}

} // namespace tarlo
