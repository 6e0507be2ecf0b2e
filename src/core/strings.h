// Conversions between names and numbers, and small string helpers.
#pragma once

namespace tarlo {

// Result of parsing an integer text.
enum int_text { NOT_INTEGER = 0, INTEGER_OK = 1, INTEGER_OUT_OF_RANGE = 2 };

// Classifies s as an optional sign and digits; the value goes to *out (may be null)
// only when it fits 32 bits. Never overflows, whatever the length.
int_text parse_int_text(const char *s, int *out);
// 1 with the value when s is an integer text that fits 32 bits; else 0.
int str_to_int(const char *s, int *out);
// Decimal form of n into buf (at least 12 characters).
char *int_to_str(int n, char *buf);
// 1 with the value when s is a double quote, a decimal number, then a double quote.
int str_to_double(const char *s, double *out);
// x with float_format_text, enclosed in double quotes, into buf of size n (cut to fit).
char *double_to_str(double x, char *buf, int n);
// a then b into buf (which may be a or b).
char *str_concat(const char *a, const char *b, char *buf);
int str_equal(const char *a, const char *b);
// 1 when a is a prefix of b, a = b included.
int str_is_prefix(const char *a, const char *b);
void str_reverse(char *s);

} // namespace tarlo

namespace tarlo {

// Globals
// Format of floating-point constants ("%.12f" at start-up; set by float_format).
extern char float_format_text[256];
// Back to start-up: the float format "%.12f".
void reset_strings();

} // namespace tarlo
