// Test terms from text, read by the prover's own reader.
#include "support/parse_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/reader.h"
#include "language/term_print.h"

namespace tarlo {

term *parse_test_term(const char *text)
{
    // Both are idempotent; a test may have emptied the symbol table before.
    declare_builtin_symbols();
    declare_builtin_operators();
    std::string input = text;
    std::size_t end = input.find_last_not_of(" \t\n");
    if (end == std::string::npos || input[end] != '.')
        input += ".";
    input += "\n";
    std::FILE *in = fmemopen(input.data(), input.size(), "r");
    std::FILE *err = std::tmpfile();
    int rc = 0;
    term *t = read_term(in, &rc, err);
    std::fclose(in);
    std::fclose(err);
    if (!t || rc != 1)
        return nullptr;
    if (!assign_var_numbers(t)) {
        zap_term(t);
        return nullptr;
    }
    return t;
}

std::string term_text(const term *t)
{
    char *data = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&data, &size);
    print_term(fp, t);
    std::fclose(fp);
    std::string s(data, size);
    std::free(data);
    return s;
}

} // namespace tarlo
