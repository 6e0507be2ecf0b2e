// Shared pieces of the formula and clausification tests: reading formulas from text,
// printing formulas and clause lists back, and running a body in a fresh child
// process whose symbol table and name counters start empty, as in a new run.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/symbols.h"
#include "formula/clausify.h"
#include "formula/formula.h"
#include "language/ops.h"
#include "unit/language/language_test_support.h"

namespace tarlo::formula_test {

using language_test::output_capture;

// One formula read from text (a period is added); null if it failed.
inline formula *read_text(const std::string &text, std::string *messages = nullptr)
{
    std::string copy = text + ".\n";
    std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
    output_capture err;
    int rc = -1;
    formula *f = read_formula(in, &rc, err.fp);
    std::fclose(in);
    if (messages)
        *messages = err.text();
    return f;
}

inline std::string printed(const formula *f)
{
    output_capture out;
    print_formula(out.fp, f);
    return out.text();
}

// Each clause of l on a line, literals joined by " | ", atoms in prefix form with
// VARIABLE nodes as #n (so constants and variables of the same name differ).
inline std::string shapes_of(const list *l)
{
    std::string s;
    for (const clause *c = l->first; c; c = c->next_in_list) {
        for (const literal *lit = c->literals; lit; lit = lit->next) {
            s += lit->sign ? "" : "-";
            s += language_test::prefix_form(lit->atom);
            if (lit->next)
                s += " | ";
        }
        s += "\n";
    }
    return s;
}

// Every clause of l as print_clause writes it; the clauses are freed with the list.
inline std::string take_clauses(list *l)
{
    output_capture out;
    while (clause *c = first_clause(l)) {
        remove_clause(c);
        print_clause(out.fp, c);
        free_unintegrated_clause(c);
    }
    free_list(l);
    return out.text();
}

// The clauses of one formula read from text.
inline std::string clauses_of(const std::string &text)
{
    formula *f = read_text(text);
    if (!f)
        return "<read failed>";
    return take_clauses(clausify(f));
}

// s as a POSIX extended regular expression matching exactly s.
inline std::string literal_regex(const std::string &s)
{
    std::string r = "^";
    for (char ch : s) {
        if (std::string(".[]()*+?{}|^$\\").find(ch) != std::string::npos)
            r += '\\';
        r += ch;
    }
    return r + "$";
}

// Runs body in a child process with an empty symbol table (built-ins entered again)
// and the Skolem and variable counters at 0, and expects it to return expected.
inline void expect_in_fresh_run(const std::function<std::string()> &body,
                                const std::string &expected)
{
    EXPECT_EXIT(
        {
            free_symbol_table();
            declare_builtin_symbols();
            declare_builtin_operators();
            skolem_constant_count = 0;
            skolem_function_count = 0;
            variable_name_count = 0;
            std::string got = body();
            std::fprintf(stderr, "%s", got.c_str());
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), literal_regex(expected));
}

inline std::string repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

inline void init_language()
{
    language_test::init_language();
}

} // namespace tarlo::formula_test
