// Clause output.
#include "clause/clause_io.h"

#include "clause/clause.h"
#include "clause/lists.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/term_print.h"
#include "options/options.h"

namespace tarlo {

namespace {

// A new COMPLEX term sym(args...) over the given unshared arguments.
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
        if (v < -999) {
            int n = -(v + 1000);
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

term *clause_to_term(const clause *c)
{
    if (!c->literals) {
        term *t = new_term();
        t->kind = NAME;
        t->sym_num = static_cast<unsigned short>(find_or_add_symbol("$F", 0));
        return t;
    }
    // Built from the last literal backwards, so that the nesting is to the right.
    int n = 0;
    for (const literal *l = c->literals; l; l = l->next)
        n++;
    int or_sym = find_or_add_symbol("|", 2);
    int not_sym = find_or_add_symbol("-", 1);
    term *result = nullptr;
    for (int k = n - 1; k >= 0; k--) {
        const literal *l = c->literals;
        for (int j = 0; j < k; j++)
            l = l->next;
        term *lit = term_copy(l->atom);
        if (!l->sign)
            lit = build_complex(not_sym, lit, nullptr);
        result = result ? build_complex(or_sym, lit, result) : lit;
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

} // namespace tarlo
