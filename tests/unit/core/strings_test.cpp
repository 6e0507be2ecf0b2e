/*
 * Checks the text and number conversions and the small string helpers, mostly from tables of
 * inputs and expected results. Output variables are preset to odd values so that a failed
 * conversion can be seen to leave them alone, and several cases turn a number into text and read
 * it back. The floating-point output format is a global buffer, so the tests that change it share
 * a fixture that puts the default back.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace tarlo {
namespace {

struct int_case
{
    const char *text;
    int_text kind;
    int value;
};

// The value column counts only for INTEGER_OK rows. Form is judged before range: a long run of
// digits ending in x is NOT_INTEGER, while the same kind of run without the x is
// INTEGER_OUT_OF_RANGE. Leading zeros do not count towards the range.
const int_case int_cases[] = {
    {"", NOT_INTEGER, 0},
    {"-", NOT_INTEGER, 0},
    {"+", NOT_INTEGER, 0},
    {"12a", NOT_INTEGER, 0},
    {"1.5", NOT_INTEGER, 0},
    {" 1", NOT_INTEGER, 0},
    {"1 ", NOT_INTEGER, 0},
    {"--1", NOT_INTEGER, 0},
    {"+-1", NOT_INTEGER, 0},
    {"a12", NOT_INTEGER, 0},
    {"99999999999999999999999999999x", NOT_INTEGER, 0},
    {"0", INTEGER_OK, 0},
    {"-0", INTEGER_OK, 0},
    {"+7", INTEGER_OK, 7},
    {"-12", INTEGER_OK, -12},
    {"0000000000000000000000042", INTEGER_OK, 42},
    {"2147483647", INTEGER_OK, INT_MAX},
    {"-2147483648", INTEGER_OK, INT_MIN},
    {"+2147483647", INTEGER_OK, INT_MAX},
    {"2147483648", INTEGER_OUT_OF_RANGE, 0},
    {"-2147483649", INTEGER_OUT_OF_RANGE, 0},
    {"4294967296", INTEGER_OUT_OF_RANGE, 0},
    {"123456789012345678901234567890", INTEGER_OUT_OF_RANGE, 0},
    {"-123456789012345678901234567890", INTEGER_OUT_OF_RANGE, 0},
};

TEST(StringsTest, IntegerTexts)
{
    for (const int_case &c : int_cases) {
        SCOPED_TRACE(c.text);
        // 12345 is no row's value, so finding it afterwards shows that a refused text wrote
        // nothing.
        int v = 12345;
        EXPECT_EQ(parse_int_text(c.text, &v), c.kind);
        EXPECT_EQ(v, c.kind == INTEGER_OK ? c.value : 12345);
        int w = 12345;
        EXPECT_EQ(str_to_int(c.text, &w), c.kind == INTEGER_OK ? 1 : 0);
        EXPECT_EQ(w, c.kind == INTEGER_OK ? c.value : 12345);
    }
    // A caller that wants only the classification may pass a null result pointer.
    EXPECT_EQ(parse_int_text("-5", nullptr), INTEGER_OK);
}

TEST(StringsTest, IntToStr)
{
    struct
    {
        int n;
        const char *text;
    } cases[] = {{0, "0"}, {7, "7"}, {-5, "-5"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto &c : cases) {
        // Twelve bytes is the exact need of the longest case: INT_MIN prints as 11 characters,
        // plus the terminator.
        char buf[12];
        EXPECT_STREQ(int_to_str(c.n, buf), c.text);
        int back = 0;
        EXPECT_EQ(str_to_int(buf, &back), 1);
        EXPECT_EQ(back, c.n);
    }
}

// The number must fill the space between two quotes, with no blanks; text after the closing quote
// is ignored. Spellings that strtod would take, such as inf, nan and 0x10, are refused.
TEST(StringsTest, StrToDouble)
{
    struct
    {
        const char *text;
        int ok;
        double value;
    } cases[] = {
        {"\"2.5\"", 1, 2.5},
        {"\"-1e3\"", 1, -1000.0},
        {"\"+.5\"", 1, 0.5},
        {"\"5.\"", 1, 5.0},
        {"\"12\"", 1, 12.0},
        {"\"1.5E-2\"", 1, 0.015},
        {"\"2.5\"tail", 1, 2.5},
        {"\"\"", 0, 0},
        {"\"\"2.5\"", 0, 0},
        {"2.5", 0, 0},
        {"\"2.5", 0, 0},
        {"\"2.5x\"", 0, 0},
        {"\"abc\"", 0, 0},
        {"\" 2.5\"", 0, 0},
        {"\".\"", 0, 0},
        {"\"-\"", 0, 0},
        {"\"inf\"", 0, 0},
        {"\"nan\"", 0, 0},
        {"\"0x10\"", 0, 0},
        {"\"1e\"", 0, 0},
        {"", 0, 0},
        {"\"", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        double v = -99.0;
        EXPECT_EQ(str_to_double(c.text, &v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -99.0);
    }
    // A floating-point constant's name is its quoted text, five characters for 2.5.
    EXPECT_EQ(std::strlen("\"2.5\""), 5u);
}

class DoubleToStrTest : public testing::Test
{
  protected:
    // Later tests expect the default format, and the first test of this fixture asserts it before
    // doing anything else.
    void TearDown() override { std::strcpy(float_format_text, "%.12f"); }
};

TEST_F(DoubleToStrTest, FormatsInQuotes)
{
    EXPECT_STREQ(float_format_text, "%.12f");
    char buf[64];
    EXPECT_STREQ(double_to_str(3.75, buf, sizeof buf), "\"3.750000000000\"");
    EXPECT_STREQ(double_to_str(-0.5, buf, sizeof buf), "\"-0.500000000000\"");
    std::strcpy(float_format_text, "%12.3e");
    // The width of 12 pads the nine characters of 1.234e+03 with three blanks, which stay inside
    // the quotes.
    EXPECT_STREQ(double_to_str(1234.0, buf, sizeof buf), "\"   1.234e+03\"");
    // What it writes reads back.
    std::strcpy(float_format_text, "%.3f");
    double v = 0;
    EXPECT_EQ(str_to_double(double_to_str(2.25, buf, sizeof buf), &v), 1);
    EXPECT_DOUBLE_EQ(v, 2.25);
}

TEST_F(DoubleToStrTest, CutToBuffer)
{
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // Eight bytes hold two quotes, the terminator and five characters of the number, so
    // 3.750000000000 is cut to 3.750.
    EXPECT_STREQ(double_to_str(3.75, buf, sizeof buf), "\"3.750\"");
    char big[40];
    // 1e300 in %.12f has over 300 characters.
    double_to_str(1e300, big, sizeof big);
    EXPECT_EQ(std::strlen(big), sizeof big - 1);
    EXPECT_EQ(big[0], '"');
    // The cut shortens the digits, never the closing quote.
    EXPECT_EQ(big[sizeof big - 2], '"');
    char tiny[3];
    // Three bytes leave no room for digits, only for the two quotes and the terminator.
    EXPECT_STREQ(double_to_str(1.0, tiny, sizeof tiny), "\"\"");
}

TEST(StringsTest, SmallHelpers)
{
    char buf[32];
    EXPECT_STREQ(str_concat("ab", "cd", buf), "abcd");
    EXPECT_STREQ(str_concat("", "", buf), "");
    std::strcpy(buf, "xy");
    // The destination may be the same buffer as the first argument or, in the next case, the
    // second. For the second, the tail has to be moved before the head is written over it.
    EXPECT_STREQ(str_concat(buf, "z", buf), "xyz");
    std::strcpy(buf, "tail");
    EXPECT_STREQ(str_concat("head", buf, buf), "headtail");

    EXPECT_EQ(str_equal("abc", "abc"), 1);
    EXPECT_EQ(str_equal("abc", "abd"), 0);
    EXPECT_EQ(str_equal("ab", "abc"), 0);

    struct
    {
        const char *a, *b;
        int result;
    } prefixes[] = {{"ab", "abc", 1},   {"abc", "abc", 1}, {"", "x", 1},     {"", "", 1},
                    {"abcd", "abc", 0}, {"b", "abc", 0},   {"abd", "abc", 0}};
    for (const auto &c : prefixes)
        EXPECT_EQ(str_is_prefix(c.a, c.b), c.result) << c.a << " " << c.b;

    struct
    {
        const char *in, *out;
    } reversals[] = {{"", ""}, {"a", "a"}, {"ab", "ba"}, {"abc", "cba"}, {"abcd", "dcba"}};
    for (const auto &c : reversals) {
        std::strcpy(buf, c.in);
        str_reverse(buf);
        EXPECT_STREQ(buf, c.out);
    }
}

} // namespace
} // namespace tarlo
