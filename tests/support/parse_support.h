// Test terms from text, through the reader: tarlo::parse_test_term("f(x, g(a))").
#pragma once

#include <string>

#include "core/forward.h"

namespace tarlo {

// The term of text (a final period is added when missing), with its variables numbered
// by assign_var_numbers; null when the reader rejects it or it has over 64 variables.
// Enters the built-in symbols and operators first, so it works in any test.
term *parse_test_term(const char *text);
// The term in the ordinary output notation (print_term).
std::string term_text(const term *t);

} // namespace tarlo
