// The input command reader.
#include "search/commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "base/clocks.h"
#include "base/limits.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/order.h"
#include "clause/weight.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "formula/clausify.h"
#include "formula/formula.h"
#include "inference/linked_ur.h"
#include "language/ops.h"
#include "language/reader.h"
#include "language/term_print.h"
#include "options/option_commands.h"
#include "search/loop.h"
#include "strategy/hints.h"
#include "strategy/split.h"

namespace tarlo {

namespace {

// Longest include path and float format text.
constexpr std::size_t MAX_COMMAND_TEXT = 255;

// Carries out one command term.
using command_handler = void (*)(std::FILE *output, term *t);

// Counts the error and lets reading go on with the next term. After a misspelt list command, the
// clauses that follow are therefore read as commands and come here one by one.
void command_not_found(std::FILE *output, const term *t)
{
    std::fprintf(output, "ERROR, command not found: ");
    echo_command(output, t);
    input_error_count++;
}

void do_set_clear(std::FILE *output, term *t, int value)
{
    // A negative index means that no flag was changed, so there is neither an echo nor dependents
    // to apply. The echo comes before the dependents, which puts anything they print below the
    // command that caused it.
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
    // Echoed before op_command runs, so the command is printed in the notation under which it was
    // read.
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

// Gives 0 for a term without arguments.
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
    // The count must be tested first: it proves that first_arg is not null before it is followed.
    // A variable passes as well as a name.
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
    // Each cons cell holds an element and the rest of the list, and anything else ends the walk.
    // For [a,b] f gets a, then b, and the loop stops at the empty list. f must not free or relink
    // the cells, since the step to the next one is taken after the call.
    for (term *l = list_term; l->kind == COMPLEX && l->sym_num == cons_sym_num;
         l = l->first_arg->next_arg->arg)
        f(l->first_arg->arg);
}

// The files being read through include, outermost first, by device and inode.
struct file_id
{
    // The pair identifies the file itself, so two spellings of a path, or a link and its target,
    // compare equal.
    dev_t dev;
    ino_t ino;
    bool operator==(const file_id &) const = default;
};
// Each level keeps a file open and a call of read_input_commands on the stack, so this bounds
// both.
constexpr std::size_t MAX_INCLUDE_DEPTH = 100;
std::vector<file_id> includes_open;

// Turns the argument into a path, checks the opened file, then reads it by calling
// read_input_commands again. Every refusal counts one input error and returns, so the commands
// after the include are still read.
void do_include(std::FILE *output, term *t)
{
    if (!has_name_argument(t)) {
        reject(output, "ERROR, bad argument to include: ", t);
        return;
    }
    const char *name = symbol_name(t->first_arg->arg->sym_num);
    std::size_t len = std::strlen(name);
    // Strips the quotes by moving the start and shortening the length: 'a.in' with its quotes has
    // length 6, and the 4 characters from the second on are copied. An unquoted name is used
    // whole.
    if (len >= 2 && (name[0] == '"' || name[0] == '\'')) {
        name++;
        len -= 2;
    }
    // Must come before the copy: path has room for 255 characters and the terminator.
    if (len > MAX_COMMAND_TEXT) {
        reject(output, "ERROR, include path has more than 255 characters: ", t);
        return;
    }
    char path[MAX_COMMAND_TEXT + 1];
    std::memcpy(path, name, len);
    path[len] = '\0';

    // Only a regular file is read: a folder reads as empty and a device may never end.
    std::FILE *fp = std::fopen(path, "r");
    // Asked of the open stream and not of the path, so the file tested is the very file that is
    // read. st is used again below for the identity, but only after the null test on fp, when
    // fstat has filled it.
    struct stat st;
    if (fp && (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(fp);
        fp = nullptr;
    }
    if (!fp) {
        std::fprintf(output, "ERROR, cannot open file %s.\n", path);
        input_error_count++;
        return;
    }
    // A file that includes itself, directly or through others, would be read forever.
    const file_id id{st.st_dev, st.st_ino};
    bool cycle = std::find(includes_open.begin(), includes_open.end(), id) != includes_open.end();
    // Both refusals happen before the push, so includes_open is left as it was and only the stream
    // has to be closed.
    if (cycle || includes_open.size() >= MAX_INCLUDE_DEPTH) {
        std::fclose(fp);
        if (cycle)
            std::fprintf(output, "ERROR, include cycle: file %s is already being read.\n", path);
        else
            std::fprintf(output, "ERROR, includes nested more than %zu deep at file %s.\n",
                         MAX_INCLUDE_DEPTH, path);
        input_error_count++;
        return;
    }
    // Pushed for just as long as the file is being read. Including one file twice in a row is
    // therefore no cycle; only an include met while that file is still open is.
    includes_open.push_back(id);
    echo_command(output, t);
    if (flag(ECHO_INCLUDED_FILES)) {
        std::fprintf(output, "------- start included file %s-------\n", path);
        read_input_commands(fp, output);
        std::fprintf(output, "------- end included file %s-------\n", path);
    } else {
        // Echoes and messages of the included commands vanish here, yet their errors still raise
        // input_error_count. Files included from there inherit the silent stream, whatever the
        // flag says.
        read_input_commands(fp, null_stream);
    }
    includes_open.pop_back();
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
    // Ranks are even and start at 2: lex([a,b,c]) gives a 2, b 4 and c 6. The position advances
    // even for an element without a symbol entry, so later ranks do not shift. A symbol listed
    // twice keeps the rank of its last place.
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
    // Status 0 is multiset status; symbols not named here keep the status they have.
    for_each_element(t->first_arg->arg, [](term *e) {
        if (sym_ent *s = symbol_entry(e->sym_num))
            s->lrpo_status = 0;
    });
}

// Keeps its own entry in the command table so that old input gets an explanation and not the
// general message for unknown commands. The term is ignored, and the use counts as an input error.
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
    // Marks the symbol at the head of each element, so for a complex element its arguments play no
    // part.
    for_each_element(t->first_arg->arg, [](term *e) { mark_as_skolem(e->sym_num); });
}

void do_split_atoms(std::FILE *output, term *t)
{
    if (!has_list_argument(t)) {
        reject(output, "ERROR, argument of split_atoms is not a list: ", t);
        return;
    }
    // The command term is freed by read_input_commands once the handler returns, so the list to be
    // kept has to be a copy.
    term *copy = term_copy(t->first_arg->arg);
    // Needed before the ground test: a variable is read as a plain name, and is_ground can see it
    // only after this step.
    assign_var_numbers(copy);
    // A second split_atoms command replaces the earlier list; the two are not joined.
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
    // Raised for the command itself, even when its list is empty, and lowered again by
    // reset_commands.
    special_unary_seen = 1;
}

// A format of one floating-point conversion %[flags][width][.precision]C and text with
// no other % than %%: anything else could make printf read or write memory.
bool safe_float_format(const char *f)
{
    // For "%-12.4f" the scan passes the flag -, the width 12, the point and the precision 4, then
    // accepts f and counts one conversion. "%*f" fails, because * is neither a flag, a digit nor a
    // conversion letter.
    int conversions = 0;
    for (const char *p = f; *p; p++) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            // Steps onto the second %, and the loop's own increment passes it, so the pair is not
            // taken for a conversion.
            p++;
            continue;
        }
        p++;
        // The test of *p is needed because strchr also finds the terminator of its string; without
        // it the scan would run past the end of f.
        while (*p && std::strchr("-+ #0", *p))
            p++;
        int digits = 0;
        // The bound lets a fourth digit be consumed, which is what the test below detects: 999
        // passes and 1000 is refused. This limits how long a printed number can become.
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
        // Length modifiers such as l or L stop here too, so the one argument is a plain double. p
        // stays on the conversion letter and the loop steps past it.
        if (!*p || !std::strchr("eEfFgG", *p))
            return false;
        conversions++;
    }
    // One number is supplied when the format is used: a second conversion would read an argument
    // that is not there, and none would lose the number.
    return conversions == 1;
}

// The stored format changes only after every check has passed, so a rejected command leaves the
// earlier one in force.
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
    // The limit applies to the text between the quotes, which has to fit in the local buffer with
    // its terminator.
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
    // Copies the text and its terminator: a quoted %.3f has length 6, so 5 bytes are copied.
    // float_format_text must have room for 256 bytes.
    std::memcpy(float_format_text, text, len - 1);
}

// Gives the first symbol the evaluation code of the second, whose arity it must share, since the
// code is applied to the arguments of either symbol alike.
void do_make_evaluable(std::FILE *output, term *t)
{
    if (arg_count(t) != 2) {
        reject(output, "ERROR, make_evaluable term must have two arguments:\n", t);
        return;
    }
    const term *f = t->first_arg->arg;
    const term *g = t->first_arg->next_arg->arg;
    // A variable has no symbol to look up, so it is turned into a null entry and refused by the
    // tests below.
    sym_ent *fs = f->kind == VARIABLE ? nullptr : symbol_entry(f->sym_num);
    sym_ent *gs = g->kind == VARIABLE ? nullptr : symbol_entry(g->sym_num);
    // Only a positive code means that the symbol can be evaluated. This is tested first, so gs is
    // known to be non-null when the arities are compared.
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

// The global list a list(...) or formula_list(...) name stands for, or null.
list *global_list_named(const char *name, bool formula_names)
{
    if (std::strcmp(name, "usable") == 0 || std::strcmp(name, "axioms") == 0)
        return usable;
    if (std::strcmp(name, "sos") == 0)
        return sos;
    if (std::strcmp(name, "passive") == 0)
        return passive;
    if (std::strcmp(name, "hot") == 0)
        return hot;
    if (std::strcmp(name, "hints") == 0)
        return hints;
    // Formulas cannot be read into demodulators, so formula_list(demodulators) is answered as an
    // unknown list.
    if (!formula_names && std::strcmp(name, "demodulators") == 0)
        return demodulators;
    return nullptr;
}

// The old name still works, so this warns on the error stream and counts no error.
void axioms_notice(const char *name)
{
    if (std::strcmp(name, "axioms") == 0)
        std::fprintf(stderr, "NOTICE: Please change 'axioms' to 'usable'.\n");
}

// Moves every clause of l, in order, to the end of the global list g, and frees l.
void move_to_global(list *l, list *g)
{
    // Takes the head each time, which keeps the order and needs no saved next pointer. It empties
    // l, so whatever has to walk or print the new clauses must come before this call.
    while (clause *c = first_clause(l)) {
        remove_clause(c);
        append_clause(g, c);
        // Input passive clauses count in "passive size"; input hot clauses do not
        // count in "hot size", which follows the search's additions only.
        if (g == passive)
            stats[PASSIVE_SIZE]++;
    }
    free_list(l);
}

// For clauses that were read but never integrated or registered; those that were belong in a
// global list.
void free_clause_list(list *l)
{
    while (clause *c = first_clause(l)) {
        remove_clause(c);
        free_unintegrated_clause(c);
    }
    free_list(l);
}

// Reads the clauses into a private list, prepares them as their target requires, prints them and
// only then moves them. Printing before the move shows just the new clauses, even when the global
// list already holds some from an earlier command.
void do_list(std::FILE *input, std::FILE *output, term *t)
{
    if (!has_name_argument(t)) {
        reject(output, "ERROR, bad argument to list: ", t);
        return;
    }
    const char *name = symbol_name(t->first_arg->arg->sym_num);
    list *g = global_list_named(name, false);
    if (!g) {
        std::fprintf(output, "ERROR, unknown list: ");
        echo_command(output, t);
        int errors = 0;
        // The clauses of an unknown list are read all the same, or they would be taken for
        // commands. They are printed and freed, and the whole list counts as one error, whatever
        // errors it had inside.
        list *l = read_clause_list(input, &errors, output);
        print_clause_list(output, l);
        free_clause_list(l);
        input_error_count++;
        return;
    }
    axioms_notice(name);
    std::fprintf(output, "\n");
    echo_command(output, t);
    int errors = 0;
    list *l = read_clause_list(input, &errors, output);
    input_error_count += errors;
    if (g == usable) {
        // With PROCESS_INPUT set, or after a read error, the clauses are moved without being
        // integrated. sos follows the same rule, while demodulators, passive and hints are
        // integrated in either case.
        if (errors == 0 && !flag(PROCESS_INPUT))
            for (clause *c = first_clause(l); c; c = c->next_in_list) {
                // The link tag is handled before the clause is integrated, and the errors it
                // reports are added to the count. Only usable clauses go through this step.
                input_error_count += process_link_tag(c, output);
                cl_integrate(c);
            }
        print_clause_list(output, l);
    } else if (g == sos) {
        if (errors == 0 && !flag(PROCESS_INPUT))
            for (clause *c = first_clause(l); c; c = c->next_in_list)
                cl_integrate(c);
        print_clause_list(output, l);
    } else if (g == demodulators || g == passive) {
        for (clause *c = first_clause(l); c; c = c->next_in_list)
            cl_integrate(c);
        print_clause_list(output, l);
    } else if (g == hot) {
        // Hot clauses only get an id here; they are not integrated.
        for (clause *c = first_clause(l); c; c = c->next_in_list)
            register_clause_id(c);
        print_clause_list(output, l);
    } else {
        // Only hints is left among the names that global_list_named accepts. It has a printer of
        // its own.
        for (clause *c = first_clause(l); c; c = c->next_in_list)
            cl_integrate(c);
        print_hint_list(output, l);
    }
    move_to_global(l, g);
}

// Falls through to the hot list, the one remaining target: do_formula_list has already turned away
// unknown names and demodulators.
const char *clausify_header(const list *g)
{
    if (g == usable)
        return "\n-------> usable clausifies to:\n\nlist(usable).\n";
    if (g == sos)
        return "\n-------> sos clausifies to:\n\nlist(sos).\n";
    if (g == passive)
        return "\n-------> passive clausifies to:\n\nlist(passive).\n";
    if (g == hints)
        return "\n-------> hints clausifies to:\n\nlist(hints).\n";
    return "\n-------> hot list clausifies to:\n\nlist(hot).\n";
}

void do_formula_list(std::FILE *input, std::FILE *output, term *t)
{
    if (!has_name_argument(t)) {
        reject(output, "ERROR, bad argument to list: ", t);
        return;
    }
    const char *name = symbol_name(t->first_arg->arg->sym_num);
    list *g = global_list_named(name, true);
    int errors = 0;
    if (!g) {
        std::fprintf(output, "ERROR, unknown formula_list: ");
        echo_command(output, t);
        // Read to its end and thrown away, as do_list does with an unknown list, so that its
        // formulas are not taken for commands.
        formula_ptr *p = read_formula_list(input, output, &errors);
        print_formula_list(output, p);
        zap_formula_list(p);
        input_error_count++;
        return;
    }
    axioms_notice(name);
    std::fprintf(output, "\n");
    echo_command(output, t);
    formula_ptr *p = read_formula_list(input, output, &errors);
    print_formula_list(output, p);
    // One bad formula drops the whole list before anything is clausified. do_list differs: it
    // keeps the clauses that could be read.
    if (errors) {
        input_error_count += errors;
        zap_formula_list(p);
        return;
    }
    list *l;
    {
        // The braces end the timing with clausification, so integrating and printing are not
        // charged to CLAUSIFY_TIME.
        clock_guard timing(CLAUSIFY_TIME);
        l = clausify_formula_list(p);
    }
    for (clause *c = first_clause(l); c; c = c->next_in_list) {
        // The same treatment as in do_list: usable and sos wait when PROCESS_INPUT is set, hot
        // clauses only get an id, and passive and hints are integrated at once.
        if (g == usable || g == sos) {
            if (!flag(PROCESS_INPUT))
                cl_integrate(c);
        } else if (g == hot) {
            register_clause_id(c);
        } else {
            cl_integrate(c);
        }
    }
    std::fprintf(output, "%s", clausify_header(g));
    print_clause_list(output, l);
    move_to_global(l, g);
}

void do_weight_list(std::FILE *input, std::FILE *output, term *t)
{
    // Stricter than has_name_argument: the argument must be a name that would not be read as a
    // variable. a is null unless there is exactly one argument, and the test below relies on that.
    const term *a = arg_count(t) == 1 ? t->first_arg->arg : nullptr;
    if (!a || a->kind != NAME || is_variable_name(symbol_name(a->sym_num))) {
        reject(output, "ERROR, bad argument to Weight_list: ", t);
        return;
    }
    const char *name = symbol_name(a->sym_num);
    weight_list_kind kind;
    // A duplicate is noted and not acted on at once, because the weight terms that follow still
    // have to be read from the input. The message appears after the echo.
    const char *duplicate = nullptr;
    if (std::strcmp(name, "purge_gen") == 0) {
        kind = WEIGHT_LIST_PURGE_GEN;
        if (purge_weight_list)
            duplicate = "----> ERROR, already have purge weight list.\n";
    } else if (std::strcmp(name, "pick_given") == 0) {
        kind = WEIGHT_LIST_PICK_GIVEN;
        if (pick_weight_list)
            duplicate = "----> ERROR, already have pick weight list.\n";
    } else if (std::strcmp(name, "pick_and_purge") == 0) {
        kind = WEIGHT_LIST_PICK_AND_PURGE;
        // This kind covers both roles, so either list being present is already a clash.
        if (pick_weight_list || purge_weight_list)
            duplicate = "----> ERROR, already have pick weight list or purge weight list.\n";
    } else if (std::strcmp(name, "terms") == 0) {
        kind = WEIGHT_LIST_TERMS;
        if (term_weight_list)
            duplicate = "----> ERROR, already have term weight list.\n";
    } else {
        std::fprintf(output, "ERROR, unknown Weight_list: ");
        echo_command(output, t);
        int errors = 0;
        term_ptr *l = read_weight_list(input, &errors, output);
        print_term_list(output, l);
        free_term_list(l);
        input_error_count++;
        return;
    }
    std::fprintf(output, "\n");
    echo_command(output, t);
    if (duplicate) {
        std::fprintf(output, "%s", duplicate);
        input_error_count++;
    }
    int errors = 0;
    term_ptr *l = read_weight_list(input, &errors, output);
    input_error_count += errors;
    // l is handed over together with its kind, and the result is added to the error count, so
    // errors can come from the reading, the installing and the duplicate test alike.
    input_error_count += install_weight_list(kind, l, output);
    print_term_list(output, l);
}

void do_quillet_terms(std::FILE *output, term *t)
{
    if (!has_list_argument(t)) {
        reject(output, "ERROR, argument of quillet_terms is not a list: ", t);
        return;
    }
    std::fprintf(output, "\n");
    echo_command(output, t);
    set_quillet_term_list(t->first_arg->arg);
}

// An entry for a command that is complete in its own term, so its handler is given no input
// stream.
struct command_entry
{
    const char *name;
    command_handler handler;
};

// Commands followed by a list they read from the same input.
using list_command_handler = void (*)(std::FILE *input, std::FILE *output, term *t);

struct list_command_entry
{
    const char *name;
    list_command_handler handler;
};

// Kept apart from the other table because these handlers go on reading where the command term
// ended. read_input_commands looks here first.
constexpr list_command_entry list_command_table[] = {
    {"list", do_list},
    {"formula_list", do_formula_list},
    {"weight_list", do_weight_list},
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
    {"quillet_terms", do_quillet_terms},
    {"split_atoms", do_split_atoms},
    {"special_unary", do_special_unary},
    {"op", do_op},
    {"float_format", do_float_format},
    {"make_evaluable", do_make_evaluable},
};

} // namespace

// Adds the period that ends an input term, so the echo has the form of a command.
void echo_command(std::FILE *fp, const term *t)
{
    print_term(fp, t);
    std::fprintf(fp, ".\n");
}

// Reads and carries out terms until the input ends. It is entered again through do_include for
// each included file, so its state lives in locals and in the shared error count and include
// stack. An error is counted and the loop goes on, so one run can report many.
void read_input_commands(std::FILE *input, std::FILE *output)
{
    for (;;) {
        limit_tick();
        int rc = 0;
        term *t = read_term(input, &rc, output);
        if (!t) {
            // A null term has two meanings: with rc 1 the input is finished, otherwise the term
            // could not be read, which counts as one error and is skipped.
            if (rc == 1)
                return;
            input_error_count++;
            continue;
        }
        // A bare name or a variable is never a command, even if it is spelt like one: every
        // handler expects a term with arguments.
        if (t->kind != COMPLEX) {
            command_not_found(output, t);
        } else {
            const char *name = symbol_name(t->sym_num);
            command_handler handler = nullptr;
            list_command_handler list_handler = nullptr;
            for (const auto &c : list_command_table)
                if (std::strcmp(c.name, name) == 0) {
                    list_handler = c.handler;
                    break;
                }
            for (const auto &c : command_table)
                if (std::strcmp(c.name, name) == 0) {
                    handler = c.handler;
                    break;
                }
            if (list_handler)
                list_handler(input, output, t);
            else if (handler)
                handler(output, t);
            else
                command_not_found(output, t);
        }
        // The term belongs to this loop and is freed after each command, found or not. A handler
        // that keeps any part of it beyond its return must copy that part, as do_split_atoms does.
        zap_term(t);
    }
}

// Emptying the include stack matters when a run stopped inside an included file: an identity left
// behind would make the next include of that file look like a cycle.
void reset_commands()
{
    includes_open.clear();
    lex_command_given = 0;
    symbol_precedence = precedence_rule::AUTO;
    special_unary_seen = 0;
}

} // namespace tarlo
