// Name and number conversions and small string helpers.
#include "core/strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarlo {

char float_format_text[256] = "%.12f";

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The end of the decimal floating-point number at the start of s (an optional sign,
// digits with at most one point, at least one digit, an optional exponent), or null.
const char *scan_decimal_number(const char *s)
{
    const char *p = s;
    if (*p == '+' || *p == '-')
        p++;
    int digits = 0;
    while (is_digit(*p)) {
        p++;
        digits++;
    }
    if (*p == '.') {
        p++;
        while (is_digit(*p)) {
            p++;
            digits++;
        }
    }
    if (digits == 0)
        return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            q++;
        if (is_digit(*q)) {
            while (is_digit(*q))
                q++;
            p = q;
        }
    }
    return p;
}

} // namespace

int_text parse_int_text(const char *s, int *out)
{
    const char *p = s;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    if (!is_digit(*p))
        return NOT_INTEGER;
    // The magnitude stops growing once it is past every 32-bit value.
    constexpr long long LIMIT = 2147483648LL;
    long long magnitude = 0;
    bool too_big = false;
    for (; *p; p++) {
        if (!is_digit(*p))
            return NOT_INTEGER;
        if (!too_big) {
            magnitude = magnitude * 10 + (*p - '0');
            if (magnitude > LIMIT)
                too_big = true;
        }
    }
    if (too_big || (!negative && magnitude == LIMIT))
        return INTEGER_OUT_OF_RANGE;
    if (out)
        *out = static_cast<int>(negative ? -magnitude : magnitude);
    return INTEGER_OK;
}

int str_to_int(const char *s, int *out)
{
    return parse_int_text(s, out) == INTEGER_OK ? 1 : 0;
}

char *int_to_str(int n, char *buf)
{
    std::snprintf(buf, 12, "%d", n);
    return buf;
}

int str_to_double(const char *s, double *out)
{
    if (s[0] != '"' || s[1] == '"')
        return 0;
    const char *end = scan_decimal_number(s + 1);
    if (!end || *end != '"')
        return 0;
    *out = std::strtod(s + 1, nullptr);
    return 1;
}

char *double_to_str(double x, char *buf, int n)
{
    if (n < 3) {
        if (n > 0)
            buf[0] = '\0';
        return buf;
    }
    buf[0] = '"';
    // Room for the closing quote and the terminator stays free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int len = std::snprintf(buf + 1, static_cast<std::size_t>(n - 2), float_format_text, x);
#pragma GCC diagnostic pop
    if (len < 0)
        len = 0;
    if (len > n - 3)
        len = n - 3;
    buf[len + 1] = '"';
    buf[len + 2] = '\0';
    return buf;
}

char *str_concat(const char *a, const char *b, char *buf)
{
    std::size_t la = std::strlen(a);
    std::size_t lb = std::strlen(b);
    // b first, since buf may be a.
    std::memmove(buf + la, b, lb + 1);
    // a goes in front of b, whose end is already in place.
    std::memmove(buf, a, la); // NOLINT(bugprone-not-null-terminated-result)
    return buf;
}

int str_equal(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

int str_is_prefix(const char *a, const char *b)
{
    for (; *a; a++, b++)
        if (*a != *b)
            return 0;
    return 1;
}

void str_reverse(char *s)
{
    std::size_t n = std::strlen(s);
    for (std::size_t i = 0, j = n; i + 1 < j; i++, j--) {
        char c = s[i];
        s[i] = s[j - 1];
        s[j - 1] = c;
    }
}

void reset_strings()
{
    std::snprintf(float_format_text, sizeof float_format_text, "%s", "%.12f");
}

} // namespace tarlo
