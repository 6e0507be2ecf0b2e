// The parser: a flat item sequence combined by operator precedence into one term.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

constexpr int MAX_ITEMS = 1000; // items of one term sequence

// A term from buf at *pos, or null after an error reported on fp_err; on success *pos
// stands after the term and the white space that follows it.
term *parse_term(const char *buf, int *pos, int in_list, std::FILE *fp_err);

// Back to start-up: no items left from an unfinished parse.
void reset_parser();

} // namespace tarlo
