// Reading period-terminated items into a buffer, character classes, name tokens,
// error marking, and the term and term-list readers.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

constexpr int MAX_BUF = 10000; // item characters + period + NUL fit in MAX_BUF + 1

// Character classes on the unsigned character value.
bool is_white(int ch);
bool is_name_char(int ch);
bool is_symbol_char(int ch, int in_list);
bool is_quote_char(int ch);

// An item holds at most MAX_BUF - 1 characters before its period, unless a front end
// that writes the items itself raises the limit (a TPTP formula may be of any size).
void raise_item_limit(int chars);
// The buffer read_term and the sequent reader read into: room for the item limit.
char *item_buffer();
// Back to start-up: the item limit MAX_BUF - 1, the large buffer returned.
void reset_reader();

// One item into buf (room for the item limit, period and NUL: MAX_BUF + 1 bytes unless
// raised): 1 with an item, 1 with an empty buf at the end of input, 0 after the
// trailing-text error (reported on fp_err).
int read_buf(std::FILE *fp, char *buf, std::FILE *fp_err);
// Advances *pos over white space and comments.
void skip_white(const char *buf, int *pos);
// Skips white space, then one name into name (MAX_NAME + 1 bytes) and *pos past it.
// name is empty when no name starts there (*error = 0, *pos on that character) or
// after a name error, reported on fp_err (*error = 1, *pos past the bad name).
void get_name(const char *buf, int *pos, char *name, int in_list, std::FILE *fp_err, int *error);
// 1 if s begins with a quote or has name characters only (also when empty).
bool is_alphanumeric_name(const char *s);
// buf with " ***HERE*** " inserted before pos, then a newline.
void print_error(std::FILE *fp, const char *buf, int pos);

// One term from fp, after the input rewrites; *rc = 1 with a term (or none at the
// end), 0 after a reported error. Messages go to fp_err.
term *read_term(std::FILE *fp, int *rc, std::FILE *fp_err);
// The warning on standard error when the input ends inside a list, which the end
// closes as end_of_list. would.
void missing_end_of_list_warning();
// Terms up to end_of_list (discarded) or the end of input (with the warning above);
// *errors is set to the number of items that failed.
term_ptr *read_term_list(std::FILE *fp, int *errors, std::FILE *fp_err);
void print_term_list(std::FILE *fp, term_ptr *p);

} // namespace tarlo
