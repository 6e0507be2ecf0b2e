// Clause input and output.
#include "clause/clause_io.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/parser.h"
#include "language/reader.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

// --- Reading ---

int has_symbol(const term *t, const char *name, int arity)
{
    return t->kind != VARIABLE && term_arity(t) == arity &&
           str_equal(symbol_name(t->sym_num), name);
}

// "$c" or "$f" followed by an integer: the names Skolemization makes.
int is_skolem_name(const char *name)
{
    int v;
    return name[0] == '$' && (name[1] == 'c' || name[1] == 'f') && str_to_int(name + 2, &v);
}

int has_skolem_symbol(const term *t)
{
    if (t->kind == VARIABLE)
        return 0;
    if (is_skolem_name(symbol_name(t->sym_num)))
        return 1;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        if (has_skolem_symbol(r->arg))
            return 1;
    return 0;
}

// The checks every input clause term passes: at most 64 variables, which get their
// numbers, and no Skolem symbol. 0 after the message.
int check_clause_term(term *t, std::FILE *fp_out)
{
    if (!assign_var_numbers(t)) {
        std::fprintf(fp_out, "\nERROR, input clause contains too many variables:\n");
        print_term(fp_out, t);
        std::fprintf(fp_out, ".\n\n");
        return 0;
    }
    if (has_skolem_symbol(t)) {
        std::fprintf(fp_out, "\nERROR, input clause contains Skolem symbol:\n");
        print_term(fp_out, t);
        std::fprintf(fp_out, ".\n\n");
        return 0;
    }
    return 1;
}

// Appends a literal with the sign and a copy of atom at *link.
void add_literal(clause *c, literal ***link, int sign, const term *atom)
{
    literal *l = get_literal();
    l->clause = c;
    l->sign = static_cast<unsigned char>(sign);
    l->atom = term_copy(atom);
    **link = l;
    *link = &l->next;
}

// The literals of a clause body, split at every "|", left side first.
void add_body_literals(clause *c, literal ***link, const term *body)
{
    // "|" nests to the right, so only left operands that are themselves
    // disjunctions cost a frame.
    while (has_symbol(body, "|", 2)) {
        add_body_literals(c, link, term_arg(body, 0));
        body = term_arg(body, 1);
    }
    if (has_symbol(body, "-", 1))
        add_literal(c, link, 0, term_arg(body, 0));
    else
        add_literal(c, link, 1, body);
}

// Rejects a clause with a variable as an atom; otherwise links and classifies its
// literals. input is the term shown in the message.
int finish_clause(clause *c, const term *input, std::FILE *fp_out)
{
    for (const literal *l = c->literals; l; l = l->next)
        if (l->atom->kind == VARIABLE) {
            std::fprintf(fp_out, "\nERROR, clause contains variable literal:\n");
            print_term(fp_out, input);
            std::fprintf(fp_out, ".\n\n");
            return 0;
        }
    for (literal *l = c->literals; l; l = l->next) {
        l->atom->contained_in = l;
        classify_literal(l);
    }
    set_literal_counts(c);
    return 1;
}

// Whether a variable's name reads like a word (four or more letters, as "zero" or
// "west"): such a name occurring once is likely meant as a constant.
bool word_like_variable_name(const char *name)
{
    int n = 0;
    for (const char *p = name; *p; p++, n++)
        if (*p < 'a' || *p > 'z')
            return false;
    return n >= 4;
}

// The symbols already warned of as word-like variables.
std::vector<int> warned;

// A note on standard error, once per name, for each word-like variable that occurs
// once in the clause: names starting with u to z are variables, which trips users.
void warn_word_like_variables(const clause *c, const term *input)
{
    if (flag(PROLOG_STYLE_VARIABLES))
        return;
    std::vector<std::pair<int, int>> seen; // name, occurrences
    std::vector<const term *> stack;
    for (const literal *l = c->literals; l; l = l->next)
        stack.push_back(l->atom);
    while (!stack.empty()) {
        const term *t = stack.back();
        stack.pop_back();
        if (t->kind == VARIABLE) {
            bool found = false;
            for (auto &[sym, count] : seen)
                if (sym == t->sym_num) {
                    count++;
                    found = true;
                }
            if (!found)
                seen.emplace_back(t->sym_num, 1);
        }
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            stack.push_back(r->arg);
    }
    for (const auto &[sym, count] : seen) {
        const char *name = symbol_name(sym);
        if (count != 1 || !name || !word_like_variable_name(name) ||
            std::find(warned.begin(), warned.end(), sym) != warned.end())
            continue;
        warned.push_back(sym);
        std::fprintf(stderr,
                     "WARNING, %s is a variable (names starting with u to z are variables; "
                     "set(prolog_style_variables) or another name makes it a constant): ",
                     name);
        print_term(stderr, input);
        std::fprintf(stderr, ".\n");
    }
}

clause *read_ordinary_clause(std::FILE *fp, int *ok, std::FILE *fp_out)
{
    int rc;
    term *t = read_term(fp, &rc, fp_out);
    *ok = rc;
    if (!t)
        return nullptr;
    if (!check_clause_term(t, fp_out)) {
        zap_term(t);
        *ok = 0;
        return nullptr;
    }
    clause *c = get_clause();
    const term *body = t;
    if (t->kind == COMPLEX && has_symbol(t, "#", 2)) {
        c->attributes = parse_attributes(term_arg(t, 1), fp_out);
        if (!c->attributes) {
            free_unintegrated_clause(c);
            zap_term(t);
            *ok = 0;
            return nullptr;
        }
        body = term_arg(t, 0);
    }
    literal **link = &c->literals;
    add_body_literals(c, &link, body);
    if (!finish_clause(c, t, fp_out)) {
        free_unintegrated_clause(c);
        zap_term(t);
        *ok = 0;
        return nullptr;
    }
    warn_word_like_variables(c, t);
    zap_term(t);
    return c;
}

// Position of the quote that closes the quoted name opened at i, or of the end.
int skip_quoted(const char *buf, int i)
{
    int q = static_cast<unsigned char>(buf[i]);
    for (i++; buf[i] && static_cast<unsigned char>(buf[i]) != q; i++)
        ;
    return i;
}

// Position of the first "->" from pos (*found = 1), or of the period (or the end)
// when none comes first; quoted names are passed over whole.
int scan_to_arrow(const char *buf, int pos, int *found)
{
    *found = 0;
    int i = pos;
    for (; buf[i]; i++) {
        if (is_quote_char(static_cast<unsigned char>(buf[i]))) {
            i = skip_quoted(buf, i);
            if (!buf[i])
                break;
        } else if (buf[i] == '-' && buf[i + 1] == '>') {
            *found = 1;
            break;
        } else if (buf[i] == '.') {
            break;
        }
    }
    return i;
}

// Position of the final period from pos (or of the end), quoted names passed over.
int scan_to_period(const char *buf, int pos)
{
    int i = pos;
    for (; buf[i] && buf[i] != '.'; i++)
        if (is_quote_char(static_cast<unsigned char>(buf[i]))) {
            i = skip_quoted(buf, i);
            if (!buf[i])
                break;
        }
    return i;
}

void arrow_not_found(const char *buf, int pos, std::FILE *fp_out)
{
    std::fprintf(fp_out, "\nERROR, arrow not found in sequent:\n");
    print_error(fp_out, buf, pos);
}

// $Hyps or $Concs, as a constant for an empty side or applied to the atoms.
int is_sequent_side(const term *t, const char *name)
{
    return t->kind != VARIABLE && str_equal(symbol_name(t->sym_num), name);
}

clause *read_sequent_clause(std::FILE *fp, int *ok, std::FILE *fp_out)
{
    // The input buffer; only one item is read at a time.
    char *buf = item_buffer();
    *ok = read_buf(fp, buf, fp_out);
    if (!*ok || buf[0] == '\0')
        return nullptr;

    int pos = 0;
    skip_white(buf, &pos);
    if (str_is_prefix("end_of_list", buf + pos)) {
        int p = pos + 11;
        skip_white(buf, &p);
        if (buf[p] == '.') {
            clause *c = get_clause();
            literal *l = get_literal();
            l->clause = c;
            l->sign = 1;
            l->atom = new_term();
            l->atom->kind = NAME;
            l->atom->sym_num = static_cast<unsigned short>(find_or_add_symbol("end_of_list", 0));
            l->atom->contained_in = l;
            c->literals = l;
            classify_literal(l);
            set_literal_counts(c);
            return c;
        }
    }

    // Rewritten as $Hyps(hypotheses)->$Concs(conclusions). to be parsed as one term;
    // the white space that begins every item after the first is skipped first, so
    // a leading arrow is seen.
    std::string text = "$Hyps";
    int found;
    int arrow = scan_to_arrow(buf, pos, &found);
    if (!found) {
        arrow_not_found(buf, arrow, fp_out);
        *ok = 0;
        return nullptr;
    }
    if (arrow != pos)
        text.append("(").append(buf + pos, static_cast<std::size_t>(arrow - pos)).append(")");
    text += "->$Concs";
    int p = arrow + 2;
    skip_white(buf, &p);
    int period = scan_to_period(buf, p);
    if (period != p)
        text.append("(").append(buf + p, static_cast<std::size_t>(period - p)).append(")");
    text += ".";

    int tpos = 0;
    term *t = parse_term(text.c_str(), &tpos, 0, fp_out);
    if (!t) {
        *ok = 0;
        return nullptr;
    }
    skip_white(text.c_str(), &tpos);
    if (text[tpos] != '.') {
        std::fprintf(fp_out, "\nERROR, text after term:\n");
        print_error(fp_out, text.c_str(), tpos);
        zap_term(t);
        *ok = 0;
        return nullptr;
    }
    t = input_rewrites(t);
    // Brackets or arrows inside the sides can make the text parse as another shape.
    if (!has_symbol(t, "->", 2) || !is_sequent_side(term_arg(t, 0), "$Hyps") ||
        !is_sequent_side(term_arg(t, 1), "$Concs")) {
        arrow_not_found(buf, arrow, fp_out);
        zap_term(t);
        *ok = 0;
        return nullptr;
    }
    if (!check_clause_term(t, fp_out)) {
        zap_term(t);
        *ok = 0;
        return nullptr;
    }
    clause *c = get_clause();
    literal **link = &c->literals;
    for (const rel *r = term_arg(t, 0)->first_arg; r; r = r->next_arg)
        add_literal(c, &link, 0, r->arg);
    for (const rel *r = term_arg(t, 1)->first_arg; r; r = r->next_arg)
        add_literal(c, &link, 1, r->arg);
    if (!finish_clause(c, t, fp_out)) {
        free_unintegrated_clause(c);
        zap_term(t);
        *ok = 0;
        return nullptr;
    }
    zap_term(t);
    return c;
}

int is_end_of_list_clause(const clause *c)
{
    return c->literals && c->literals->atom->kind == NAME &&
           str_equal(symbol_name(c->literals->atom->sym_num), "end_of_list");
}

// --- Printing ---

// A new COMPLEX term sym(a) or sym(a, b) over the given unshared arguments.
term *build_complex(int sym, term *a, term *b)
{
    term *t = new_term();
    t->kind = COMPLEX;
    t->sym_num = static_cast<unsigned short>(sym);
    rel *r1 = new_rel();
    r1->arg = a;
    t->first_arg = r1;
    if (b) {
        rel *r2 = new_rel();
        r2->arg = b;
        r1->next_arg = r2;
    }
    return t;
}

void print_history(std::FILE *fp, const int_ptr *h)
{
    std::fprintf(fp, "[");
    bool first = true;
    while (h) {
        int v = h->i;
        if (is_position_group(v)) {
            int n = position_group_items(v);
            h = h->next;
            for (int k = 0; k < n && h; k++, h = h->next)
                std::fprintf(fp, ".%d", h->i);
            continue;
        }
        if (!first)
            std::fprintf(fp, ",");
        first = false;
        if (const char *name = v < 0 ? history_code_name(v) : nullptr)
            std::fprintf(fp, "%s", name);
        else
            std::fprintf(fp, "%d", v);
        h = h->next;
    }
    std::fprintf(fp, "] ");
}

void print_pretty_body(std::FILE *fp, const clause *c)
{
    std::fprintf(fp, "\n");
    for (const literal *l = c->literals; l; l = l->next) {
        bool paren = false;
        if (!l->sign) {
            std::fprintf(fp, "-");
            const sym_ent *e = symbol_entry(l->atom->sym_num);
            paren = e && e->is_op;
        }
        if (paren)
            std::fprintf(fp, "(");
        pretty_print_term(fp, l->atom, 0);
        if (paren)
            std::fprintf(fp, ")");
        if (l->next)
            std::fprintf(fp, " |\n");
    }
}

} // namespace

clause *read_clause(std::FILE *fp, int *ok, std::FILE *fp_out)
{
    if (flag(INPUT_SEQUENT))
        return read_sequent_clause(fp, ok, fp_out);
    return read_ordinary_clause(fp, ok, fp_out);
}

list *read_clause_list(std::FILE *fp, int *errors, std::FILE *fp_out)
{
    list *l = get_list();
    *errors = 0;
    arity_check_active = 1;
    for (;;) {
        int ok;
        clause *c = read_clause(fp, &ok, fp_out);
        if (!ok) {
            (*errors)++;
            continue;
        }
        if (!c) {
            missing_end_of_list_warning();
            break;
        }
        if (is_end_of_list_clause(c)) {
            free_unintegrated_clause(c);
            break;
        }
        append_clause(l, c);
    }
    arity_check_active = 0;
    return l;
}

term *clause_to_term(const clause *c)
{
    if (!c->literals) {
        term *t = new_term();
        t->kind = NAME;
        t->sym_num = static_cast<unsigned short>(find_or_add_symbol("$F", 0));
        return t;
    }
    int or_sym = find_or_add_symbol("|", 2);
    int not_sym = find_or_add_symbol("-", 1);
    term *result = nullptr;
    term **hole = &result; // where the rest of the disjunction goes
    for (const literal *l = c->literals; l; l = l->next) {
        term *lit = term_copy(l->atom);
        if (!l->sign)
            lit = build_complex(not_sym, lit, nullptr);
        if (l->next) {
            term *t = build_complex(or_sym, lit, nullptr);
            t->first_arg->next_arg = new_rel();
            *hole = t;
            hole = &t->first_arg->next_arg->arg;
        } else {
            *hole = lit;
        }
    }
    return result;
}

void print_sequent_body(std::FILE *fp, const clause *c)
{
    bool first = true;
    for (const literal *l = c->literals; l; l = l->next)
        if (!l->sign) {
            std::fprintf(fp, "%s", first ? "" : ", ");
            print_term(fp, l->atom);
            first = false;
        }
    std::fprintf(fp, " -> ");
    first = true;
    for (const literal *l = c->literals; l; l = l->next)
        if (l->sign) {
            std::fprintf(fp, "%s", first ? "" : ", ");
            print_term(fp, l->atom);
            first = false;
        }
}

void print_clause(std::FILE *fp, const clause *c)
{
    std::fprintf(fp, "%d ", c->id);
    if (c->heat > 0)
        std::fprintf(fp, "(heat=%d) ", c->heat);
    print_history(fp, c->history);
    if (flag(PRETTY_PRINT)) {
        print_pretty_body(fp, c);
    } else if (flag(OUTPUT_SEQUENT)) {
        print_sequent_body(fp, c);
    } else {
        term *t = output_rewrite(clause_to_term(c));
        print_term(fp, t);
        zap_term(t);
    }
    if (c->attributes)
        print_attributes(fp, c->attributes);
    std::fprintf(fp, ".\n");
}

void print_clause_out(const clause *c)
{
    print_clause(stdout, c);
}

void print_clause_list(std::FILE *fp, const list *l)
{
    if (!l) {
        std::fprintf(fp, "(list nil)\n");
        return;
    }
    for (const clause *c = l->first; c; c = c->next_in_list)
        print_clause(fp, c);
    std::fprintf(fp, "end_of_list.\n");
}

void reset_clause_io()
{
    warned.clear();
}

} // namespace tarlo
