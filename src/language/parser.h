// The parser: a flat item sequence combined by operator precedence into one term.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

constexpr int MAX_ITEMS = 1000; // items of one term sequence
// The most a front end may raise that to: each item may cost a level of recursion.
constexpr int MAX_RAISED_ITEMS = 1 << 15;

// A term sequence holds at most MAX_ITEMS items, unless a front end that writes the
// text itself raises the limit (a TPTP clause may have any number of literals), up to
// MAX_RAISED_ITEMS.
void raise_item_count_limit(int n);

// A term from buf at *pos, or null after an error reported on fp_err; on success *pos
// stands after the term and the white space that follows it.
term *parse_term(const char *buf, int *pos, int in_list, std::FILE *fp_err);

// Back to start-up: no items left from an unfinished parse, the item limit MAX_ITEMS.
void reset_parser();

} // namespace tarlo
