// Writing terms in operator syntax, in prefix form, in combinator form, and pretty
// printed over several lines.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

void print_term(std::FILE *fp, const term *t);
void print_term_nl(const term *t);
void print_term_period(std::FILE *fp, const term *t);
// Operator form with maximum precedence m. *last_kind is the class of what was written
// last (1 "(", 2 punctuation or space, 6 alphanumeric name, 7 symbol name), updated.
void write_term(std::FILE *fp, const term *t, int m, int *last_kind);
void display_term(std::FILE *fp, const term *t);
void print_variable(std::FILE *fp, const term *v);
// Characters print_term writes, or 2147483647 from 10000 on; counts without writing
// and stops at 10000, so shared (DAG) terms of any printed size stay cheap.
int printed_length(const term *t);
void pretty_print_term(std::FILE *fp, const term *t, int depth);

} // namespace tarlo
