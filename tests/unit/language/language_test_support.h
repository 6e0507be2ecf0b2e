// Shared pieces of the reader, parser and operator tests: start-up, capture of an
// output stream, and a plain prefix rendering of terms that does not depend on the
// term printer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "base/options.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/parser.h"
#include "language/reader.h"

namespace tarlo::language_test {

// Options at their defaults, built-in symbols and operators entered (both idempotent:
// a second call enters nothing twice).
inline void init_language()
{
    option_defaults();
    declare_builtin_symbols();
    declare_builtin_operators();
}

// A stream whose text can be read back.
struct output_capture
{
    char *data = nullptr;
    std::size_t size = 0;
    std::FILE *fp;
    output_capture() : fp(open_memstream(&data, &size)) {}
    ~output_capture()
    {
        std::fclose(fp);
        std::free(data);
    }
    output_capture(const output_capture &) = delete;
    output_capture &operator=(const output_capture &) = delete;
    std::string text()
    {
        std::fflush(fp);
        return std::string(data, size);
    }
};

// name(arg,...) with every symbol by its raw name; VARIABLE nodes as #n.
inline std::string prefix_form(const term *t)
{
    if (!t)
        return "<null>";
    if (t->kind == VARIABLE)
        return "#" + std::to_string(t->var_num);
    std::string s = symbol_name(t->sym_num);
    if (t->kind == COMPLEX) {
        s += "(";
        for (const rel *r = t->first_arg; r; r = r->next_arg) {
            s += prefix_form(r->arg);
            if (r->next_arg)
                s += ",";
        }
        s += ")";
    }
    return s;
}

// One outcome of read_term: rc and the term in prefix form ("" for none).
struct read_result
{
    int rc;
    std::string term;
    bool operator==(const read_result &o) const { return rc == o.rc && term == o.term; }
};

inline std::ostream &operator<<(std::ostream &os, const read_result &r)
{
    return os << "{" << r.rc << ", \"" << r.term << "\"}";
}

// read_term over the whole input until it reports the end; messages go to *out.
inline std::vector<read_result> read_all(const std::string &input, std::string *out)
{
    std::vector<read_result> results;
    std::string copy = input;
    std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
    output_capture err;
    for (int guard = 0; guard < 1000; guard++) {
        int rc = -1;
        term *t = read_term(in, &rc, err.fp);
        if (rc == 1 && !t)
            break;
        results.push_back({rc, t ? prefix_form(t) : ""});
        if (t)
            zap_term(t);
    }
    std::fclose(in);
    if (out)
        *out = err.text();
    return results;
}

// parse_term over text from position 0; *end gets the position after the term.
inline std::string parse_text(const std::string &text, std::string *out, int *end = nullptr,
                              int in_list = 0)
{
    output_capture err;
    int pos = 0;
    term *t = parse_term(text.c_str(), &pos, in_list, err.fp);
    std::string s = t ? prefix_form(t) : "<null>";
    if (t)
        zap_term(t);
    if (out)
        *out = err.text();
    if (end)
        *end = pos;
    return s;
}

// Clears every operator declaration of name, so that tests leave the table as found.
inline void undeclare_operator(const char *name)
{
    for_each_symbol([&](sym_ent *s) {
        if (std::string(s->name) == name) {
            s->is_op = 0;
            s->op_type = 0;
            s->op_prec = 0;
        }
    });
}

} // namespace tarlo::language_test
