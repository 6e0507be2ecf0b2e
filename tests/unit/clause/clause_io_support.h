// Shared pieces of the clause model, clause reader and attribute tests: start-up,
// reading clauses from text with the clause reader, printing them to a string.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"

namespace tarlo::clause_io_test {

// Built-in symbols, operators and attribute names (each idempotent).
inline void init_clause_io()
{
    declare_builtin_symbols();
    declare_builtin_operators();
    init_attributes();
}

// A stream whose text can be read back.
struct capture
{
    char *data = nullptr;
    std::size_t size = 0;
    std::FILE *fp;
    capture() : fp(open_memstream(&data, &size)) {}
    ~capture()
    {
        std::fclose(fp);
        std::free(data);
    }
    capture(const capture &) = delete;
    capture &operator=(const capture &) = delete;
    std::string text()
    {
        std::fflush(fp);
        return std::string(data, size);
    }
};

// A readable stream over a copy of text.
struct input
{
    std::string text;
    std::FILE *fp;
    explicit input(const std::string &s) : text(s), fp(fmemopen(text.data(), text.size(), "r")) {}
    ~input() { std::fclose(fp); }
    input(const input &) = delete;
    input &operator=(const input &) = delete;
};

// The first clause of text through read_clause; *ok and the messages as reported.
inline clause *read_one(const std::string &text, int *ok, std::string *messages = nullptr)
{
    init_clause_io();
    input in(text);
    capture out;
    clause *c = read_clause(in.fp, ok, out.fp);
    if (messages)
        *messages = out.text();
    return c;
}

// A clause that must read without error.
inline clause *parse_clause(const std::string &text)
{
    int ok = 0;
    std::string messages;
    clause *c = read_one(text, &ok, &messages);
    if (!ok || !c) {
        std::fprintf(stderr, "clause %s did not read: %s\n", text.c_str(), messages.c_str());
        std::abort();
    }
    return c;
}

// What print_clause writes for c.
inline std::string printed(const clause *c)
{
    capture out;
    print_clause(out.fp, c);
    return out.text();
}

// The history of the values, in order, for a clause.
inline void set_history(clause *c, const std::vector<int> &values)
{
    int_ptr **link = &c->history;
    for (int v : values) {
        int_ptr *p = new_int_ptr();
        p->i = v;
        *link = p;
        link = &p->next;
    }
}

inline void free_clause_fully(clause *c)
{
    free_unintegrated_clause(c);
}

} // namespace tarlo::clause_io_test
