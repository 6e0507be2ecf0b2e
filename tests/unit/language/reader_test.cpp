/*
 * Tests the reader from the bottom up: character classes, single names, whole items in a buffer,
 * and terms and term lists read from a stream. Input is served from memory through fmemopen, and
 * messages are captured and compared as exact text. Reads on one stream continue where the last
 * one stopped, so the order of calls within a test matters. Ordinary errors give return code 0 and
 * let reading go on, whereas an item too long for the buffer, or a quote that never closes, ends
 * the process with code 102; those cases run as death tests.
 */
#include "language/reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "language/term_print.h"
#include "language_test_support.h"

namespace tarlo {
namespace {

using language_test::output_capture;
using language_test::read_all;
using language_test::read_result;

class Reader : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        language_test::init_language();
        option_defaults();
    }
};

TEST_F(Reader, CharacterClassesUseTheUnsignedValue)
{
    // The percent sign counts as white space because it opens a comment, which is skipped together
    // with the blanks around it.
    for (int ch : {' ', '\t', '\n', '\v', '\f', '\r', '%'})
        EXPECT_TRUE(is_white(ch)) << ch;
    for (int ch : {'0', '9', 'a', 'z', 'A', 'Z', '_', '$'})
        EXPECT_TRUE(is_name_char(ch)) << ch;
    for (const char *p = "+-*/\\^<>=`~:?@&!#;|"; *p; p++)
        EXPECT_TRUE(is_symbol_char(*p, 0)) << *p;
    // The second argument is the list flag. It takes only the bar out of the symbol characters, so
    // that the bar can separate the tail of a list; the plus sign is unaffected.
    EXPECT_FALSE(is_symbol_char('|', 1));
    EXPECT_TRUE(is_symbol_char('+', 1));
    EXPECT_TRUE(is_quote_char('\''));
    EXPECT_TRUE(is_quote_char('"'));
    // Punctuation, 0xFF and the end-of-input value belong to no class.
    const int no_class[] = {'(', ')', '[', ']', '{', '}', ',', '.', 0xFF, 0x80, EOF};
    // The values are ints on purpose. A byte 0xFF held in a signed char would turn into -1, the
    // usual value of EOF, and the two could not be told apart.
    for (int ch : no_class) {
        EXPECT_FALSE(is_white(ch)) << ch;
        EXPECT_FALSE(is_name_char(ch)) << ch;
        EXPECT_FALSE(is_symbol_char(ch, 0)) << ch;
        EXPECT_FALSE(is_quote_char(ch)) << ch;
    }
}

TEST_F(Reader, ItemsCommentsAndTheEndOfInput)
{
    // Text left over without a period counts as one failed item, but trailing blanks and comments
    // do not: "f(a).  \n\t% c.\n  " gives a single result.
    struct item_case
    {
        // A std::string, since some inputs contain a NUL. Those rows pass their length, as in 17
        // for "f(a).\0g(b). h(c).", because construction from a plain literal would stop at the
        // NUL.
        std::string input;
        std::vector<read_result> results;
        std::string messages;
    } cases[] = {
        // The comment is dropped before its period could end an item.
        {"f(a).\n% done. really\n", {{1, "f(a)"}}, ""},
        {"f(a).  \n\t% c.\n  ", {{1, "f(a)"}}, ""},
        {"% head. comment\nf(a). g(b).", {{1, "f(a)"}, {1, "g(b)"}}, ""},
        {"p('a.b').", {{1, "p('a.b')"}}, ""},
        {"p(\"x%y\").", {{1, "p(\"x%y\")"}}, ""},
        {"f(a).\nf(b)", {{1, "f(a)"}, {0, ""}}, "\nERROR, characters after last period: \nf(b)\n"},
        {"f(a)", {{0, ""}}, "\nERROR, characters after last period: f(a)\n"},
        {"f(a). 'x'", {{1, "f(a)"}, {0, ""}}, "\nERROR, characters after last period:  'x'\n"},
        // 0xFF is punctuation: the item fails, and reading goes on after it.
        {"p(a).\xffq.\np(b).",
         {{1, "p(a)"}, {0, ""}, {1, "p(b)"}},
         "\nERROR, name expected:\n ***HERE*** \xffq.\n"},
        {"'\xff'.", {{1, "'\xff'"}}, ""},
        // A NUL is an error in its item, shown as a space, never the end of the input.
        {std::string("f(a).\0g(b). h(c).", 17),
         {{1, "f(a)"}, {0, ""}, {1, "h(c)"}},
         "\nERROR, NUL character in input:\n ***HERE***  g(b).\n"},
        {std::string("p('a\0b').q.", 11),
         {{0, ""}, {1, "q"}},
         "\nERROR, NUL character in input:\np('a ***HERE***  b').\n"},
        {std::string("f(a). \0", 7),
         {{1, "f(a)"}, {0, ""}},
         "\nERROR, characters after last period:   \n"},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(read_all(c.input, &out), c.results) << c.input;
        EXPECT_EQ(out, c.messages) << c.input;
    }
}

// f(a,a,...) padded with spaces to n characters before the period.
std::string padded_item(int n)
{
    std::string s = "f(a";
    // Stops at n - 20 characters or one past it, so that the bracket and at least 18 spaces still
    // fit. For n = 9999 the loop reaches 9979, the bracket makes 9980, and 19 spaces fill the
    // rest. Small n must be at least 4, or the unsigned subtraction below wraps around.
    while (static_cast<int>(s.size()) < n - 20)
        s += ",a";
    s += ")";
    s.append(static_cast<std::size_t>(n) - s.size(), ' ');
    return s + ".";
}

TEST_F(Reader, ItemOf9999CharactersFitsTheBuffer)
{
    std::string text = padded_item(9999);
    std::FILE *in = fmemopen(text.data(), text.size(), "r");
    // Exactly the documented size, so that a write past it is caught by the sanitizer.
    std::unique_ptr<char[]> buf(new char[MAX_BUF + 1]);
    output_capture err;
    EXPECT_EQ(read_buf(in, buf.get(), err.fp), 1);
    // The 9999 characters plus the period, which is stored too. The terminating NUL comes on top
    // of these.
    EXPECT_EQ(std::strlen(buf.get()), 10000u);
    EXPECT_EQ(buf[9999], '.');
    // At the end of the input read_buf still returns 1. The empty buffer is what tells the caller
    // that nothing is left.
    EXPECT_EQ(read_buf(in, buf.get(), err.fp), 1);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(err.text(), "");
    std::fclose(in);

    std::string out;
    auto results = read_all(text, &out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rc, 1);
    EXPECT_EQ(results[0].term.substr(0, 6), "f(a,a,");
    EXPECT_EQ(out, "");
}

TEST_F(Reader, QuotedItemUpToTheLimitIsAccepted)
{
    // One character fewer than a plain item may have: a closing quote that is itself the 9999th
    // character is refused, as the death tests below check.
    std::string text = "'" + std::string(9996, 'b') + "'."; // 9998 characters
    std::FILE *in = fmemopen(text.data(), text.size(), "r");
    std::unique_ptr<char[]> buf(new char[MAX_BUF + 1]);
    output_capture err;
    EXPECT_EQ(read_buf(in, buf.get(), err.fp), 1);
    EXPECT_EQ(std::string(buf.get()), text);
    std::fclose(in);
}

using ReaderDeathTest = Reader;

int read_one(const std::string &input)
{
    // fmemopen takes a pointer to non-const memory, hence the copy. The stream reads from it
    // directly, so it has to live until read_buf is done.
    std::string copy = input;
    std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
    static char buf[MAX_BUF + 1];
    return read_buf(in, buf, stdout);
}

TEST_F(ReaderDeathTest, OverlongItemsEndTheRun)
{
    // The statement runs in a child process, so the exit does not stop the other tests. The
    // pattern is matched against stderr, whereas read_one passes stdout for ordinary messages.
    // 10000 characters before the period is one more than fits.
    EXPECT_EXIT(read_one(padded_item(10000)), ::testing::ExitedWithCode(102),
                "read_buf, input string has more than 10000 characters, increase MAX_BUF");
    // The buffer fills up while the quote is still open, which has a message of its own. The
    // brackets in it are escaped because the text is a regular expression.
    EXPECT_EXIT(read_one("p('" + std::string(10000, 'b') + "')."), ::testing::ExitedWithCode(102),
                "read_buf, input string \\(which contains quote mark\\) has more than 10000 "
                "characters, increase MAX_BUF");
    // A quote closed as the 9999th character leaves no room by the quote rule.
    EXPECT_EXIT(read_one("'" + std::string(9997, 'b') + "'."), ::testing::ExitedWithCode(102),
                "contains quote mark");
    // The unterminated quote is shown with the first 100 characters of the buffer.
    EXPECT_EXIT(read_one("p('" + std::string(200, 'a')), ::testing::ExitedWithCode(102),
                "read_buf, quoted string has no end:p\\('a{97}\n");
}

// A raised limit lets read_term take a longer item whole, and still ends the run
// one character past the new limit.
TEST_F(ReaderDeathTest, RaisedItemLimitReadsLongItems)
{
    // The item of 25000 must come back whole before the one of 30001 is tried; otherwise the child
    // exits with 1 instead of 102 and the test fails. The number in the message is the limit plus
    // one, 30001 here as 10000 is for 9999. The limit is raised only in the child, so nothing
    // needs resetting.
    EXPECT_EXIT(
        {
            raise_item_limit(30000);
            std::string text = padded_item(25000);
            auto results = read_all(text, nullptr);
            bool whole = results.size() == 1 && results[0].rc == 1 &&
                         results[0].term.substr(0, 6) == "f(a,a,";
            std::string over = padded_item(30001);
            std::FILE *in = fmemopen(over.data(), over.size(), "r");
            if (whole)
                read_buf(in, item_buffer(), stdout);
            std::exit(whole ? 0 : 1);
        },
        ::testing::ExitedWithCode(102),
        "read_buf, input string has more than 30001 characters, increase MAX_BUF");
}

TEST_F(Reader, GetNameReadsOneToken)
{
    struct name_case
    {
        const char *text;
        int in_list;
        // A name is a run of one character class, so "a+-b" gives "a" and "+-b" gives "+-". Quoted
        // names keep their quotes. An empty name means that no token starts here, which is not an
        // error.
        const char *name;
        // The position just after the token, with skipped blanks and comments included: in "%
        // comment\n  name(" the comment line takes 10 characters, the spaces 2 and the name 4,
        // which makes 16.
        int pos;
    } cases[] = {
        {"  abc+d", 0, "abc", 5},
        {"a+-b", 0, "a", 1},
        {"+-b", 0, "+-", 2},
        {"a|b", 1, "a", 1},
        {"|b", 1, "", 0},
        {"|b", 0, "|", 1},
        {"||b", 0, "||", 2},
        {"'a b%c'x", 0, "'a b%c'", 7},
        {"\"it's\".", 0, "\"it's\"", 6},
        {"''", 0, "''", 2},
        {"(a", 0, "", 0},
        {"% comment\n  name(", 0, "name", 16},
        {"\xff", 0, "", 0},
        {"$ans_1", 0, "$ans_1", 6},
    };
    for (const auto &c : cases) {
        char name[MAX_NAME + 1] = "junk";
        int pos = 0;
        // Starting values that get_name must overwrite: "junk" would show a name left untouched,
        // and 7 an error flag that was not cleared.
        int error = 7;
        output_capture err;
        get_name(c.text, &pos, name, c.in_list, err.fp, &error);
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
        EXPECT_EQ(error, 0) << c.text;
        EXPECT_EQ(err.text(), "") << c.text;
    }
}

TEST_F(Reader, GetNameLimitsAndUnterminatedQuote)
{
    struct guarded
    {
        char name[MAX_NAME + 1];
        // Lies directly behind the name, so a write past the end of the name lands here and
        // changes the Z pattern. No input contains a Z.
        char guard[64];
    };
    struct limit_case
    {
        // The quotes count towards the limit of 255: 253 letters with their two quotes just fit,
        // and 254 do not.
        std::string text;
        std::string name;
        int error;
        std::string message;
    } cases[] = {
        {std::string(255, 'a'), std::string(255, 'a'), 0, ""},
        {std::string(256, 'a'), "", 1, "\nERROR, name too big, max is 255; "},
        {std::string(300, '+'), "", 1, "\nERROR, name too big, max is 255; "},
        {"'" + std::string(253, 'q') + "'", "'" + std::string(253, 'q') + "'", 0, ""},
        {"'" + std::string(254, 'q') + "'", "", 1, "\nERROR, name too big, max is 255; "},
        {"'abc", "", 1, "\nERROR, quoted name has no end; "},
    };
    for (const auto &c : cases) {
        guarded g;
        std::memset(g.guard, 'Z', sizeof g.guard);
        int pos = 0;
        int error = 0;
        output_capture err;
        get_name(c.text.c_str(), &pos, g.name, 0, err.fp, &error);
        // The name was not initialised, so this also checks that get_name leaves a terminated,
        // empty string when it reports an error.
        EXPECT_EQ(std::string(g.name), c.name);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(err.text(), c.message);
        // The whole bad name is passed over, and nothing was written past the buffer.
        EXPECT_EQ(pos, static_cast<int>(c.text.size()));
        EXPECT_EQ(std::string(g.guard, sizeof g.guard), std::string(sizeof g.guard, 'Z'));
    }
}

TEST_F(Reader, NameErrorsMakeTheItemFail)
{
    std::string long_name(300, 'a');
    std::string out;
    // Without the failure the bracket after the long name would make this p(b).
    EXPECT_EQ(read_all("p(" + long_name + "(b)).", &out), (std::vector<read_result>{{0, ""}}));
    // Two messages follow each other. The one from get_name ends in a semicolon without a line
    // break; then the missing name is reported, with the mark after the long name because get_name
    // had already passed it.
    EXPECT_EQ(out, "\nERROR, name too big, max is 255; \nERROR, name expected:\np(" + long_name +
                       " ***HERE*** (b)).\n");

    EXPECT_EQ(read_all("p(" + std::string(255, 'n') + ").", &out),
              (std::vector<read_result>{{1, "p(" + std::string(255, 'n') + ")"}}));
    EXPECT_EQ(out, "");
    // The failure stays within its item: q is read normally afterwards.
    EXPECT_EQ(read_all("p(" + std::string(256, 'n') + "). q.", &out),
              (std::vector<read_result>{{0, ""}, {1, "q"}}));
    EXPECT_NE(out.find("\nERROR, name too big, max is 255; \nERROR, name expected:\n"),
              std::string::npos);
}

TEST_F(Reader, PrintErrorMarksThePosition)
{
    struct mark_case
    {
        const char *buf;
        // An index into the raw text, comments included. In "a % note. here\nb." the b is at 15,
        // although the comment is left out of what is shown. One line break at the very start is
        // also dropped, but a percent sign inside quotes is kept.
        int pos;
        const char *shown;
    } cases[] = {
        {"f(a) g.", 5, "f(a)  ***HERE*** g.\n"},
        {"f(a) g.", 0, " ***HERE*** f(a) g.\n"},
        {"\nf(a).", 1, " ***HERE*** f(a).\n"},
        {"\n\nf(a).", 2, "\n ***HERE*** f(a).\n"},
        {"a % note. here\nb.", 15, "a \n ***HERE*** b.\n"},
        {"a % note", 2, "a  ***HERE*** \n"},
        {"p('%x') q.", 8, "p('%x')  ***HERE*** q.\n"},
        {"ab", 2, "ab ***HERE*** \n"},
    };
    for (const auto &c : cases) {
        output_capture out;
        print_error(out.fp, c.buf, c.pos);
        EXPECT_EQ(out.text(), c.shown) << c.buf;
    }
}

TEST_F(Reader, TextAfterTerm)
{
    struct after_case
    {
        const char *input;
        const char *messages;
    } cases[] = {
        {"p(a)) q.", "\nERROR, text after term:\np(a) ***HERE*** ) q.\n"},
        {"f(a), g.", "\nERROR, text after term:\nf(a) ***HERE*** , g.\n"},
        {"x. f(a)] .", "\nERROR, text after term:\n f(a) ***HERE*** ] .\n"},
    };
    for (const auto &c : cases) {
        std::string out;
        auto results = read_all(c.input, &out);
        // Must stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(results.empty()) << c.input;
        // Only the last result is compared because the third input has a good item, x, before the
        // bad one.
        EXPECT_EQ(results.back(), (read_result{0, ""})) << c.input;
        EXPECT_EQ(out, c.messages) << c.input;
    }
}

TEST_F(Reader, TermListUpToEndOfList)
{
    // The item "f(" is broken on purpose. It is counted in errors and left out of the list, and
    // the items after it are still read.
    std::string text = "a. b(x). f(. c.\nend_of_list.\nd.";
    std::FILE *in = fmemopen(text.data(), text.size(), "r");
    output_capture err;
    int errors = -1;
    term_ptr *list = read_term_list(in, &errors, err.fp);
    std::vector<std::string> got;
    for (term_ptr *p = list; p; p = p->next)
        got.push_back(language_test::prefix_form(p->t));
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b(x)", "c"}));
    EXPECT_EQ(errors, 1);
    EXPECT_NE(err.text().find("ERROR, name expected"), std::string::npos);

    output_capture printed;
    print_term_list(printed.fp, list);
    // The closing end_of_list is written by print_term_list itself, so the output has the form
    // that read_term_list accepts.
    EXPECT_EQ(printed.text(), "a.\nb(x).\nc.\nend_of_list.\n");
    free_term_list(list);

    // end_of_list was taken; the next item is the one after it.
    int rc = -1;
    term *t = read_term(in, &rc, err.fp);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(language_test::prefix_form(t), "d");
    zap_term(t);

    // The end of the input also ends a list, without a message.
    list = read_term_list(in, &errors, err.fp);
    EXPECT_EQ(list, nullptr);
    // The count starts afresh with each call: the 1 from the first list is not carried over.
    EXPECT_EQ(errors, 0);
    std::fclose(in);
}

TEST_F(Reader, AlphanumericNames)
{
    // The empty name passes because it has no character that would disqualify it. Quoted names
    // pass whatever they contain, while a single symbol character is enough to fail an unquoted
    // one, as in "a+" and "-3".
    EXPECT_TRUE(is_alphanumeric_name(""));
    EXPECT_TRUE(is_alphanumeric_name("abc_1$"));
    EXPECT_TRUE(is_alphanumeric_name("'a+b'"));
    EXPECT_TRUE(is_alphanumeric_name("\"2.5\""));
    EXPECT_FALSE(is_alphanumeric_name("+"));
    EXPECT_FALSE(is_alphanumeric_name("a+"));
    EXPECT_FALSE(is_alphanumeric_name("-3"));
}

} // namespace
} // namespace tarlo
