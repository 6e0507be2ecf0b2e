/*
 * Feeds text to the parser and compares the term built, in prefix form, the return code and the
 * exact message text. Most tests go through read_all, which takes items ending in a period and
 * gives one pair of return code and term for each; others call parse_text or parse_term directly
 * to see where parsing stopped. Expected results stand in tables, walked by a loop that names the
 * failing text. The later tests probe limits: items per sequence, raised limits, lookup time and
 * nesting depth.
 */
#include "language/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "language/reader.h"
#include "language_test_support.h"

namespace tarlo {
namespace {

using language_test::output_capture;
using language_test::parse_text;
using language_test::read_all;
using language_test::read_result;

class Parser : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Runs before each test, so options changed by one test do not reach the next. Raised
        // parser and reader limits are undone separately, by the test that raises them.
        language_test::init_language();
        option_defaults();
    }
};

// One item read as a whole: its term, and no message.
struct parse_case
{
    const char *text;
    const char *term;
};

TEST_F(Parser, ItemsAndOperators)
{
    // Rows pin down grouping as well as syntax. "a | b | c" nests to the right, and "- a * b" puts
    // the sign outside the product. A sign before a number becomes part of the name, even in
    // "-(3)", while "-(x)" stays an application. "a != b" is rewritten to a negated equation.
    const parse_case cases[] = {
        {"f(a)", "f(a)"},
        {"f(a,)", "f(a)"},
        {"f( a , b )", "f(a,b)"},
        {"g(f(a), [b])", "g(f(a),$cons(b,$nil))"},
        {"[]", "$nil"},
        {"[a]", "$cons(a,$nil)"},
        {"[a,b|c]", "$cons(a,$cons(b,c))"},
        {"[a | b]", "$cons(a,b)"},
        {"[a|[b]]", "$cons(a,$cons(b,$nil))"},
        {"[[]]", "$cons($nil,$nil)"},
        {"[(a|b)]", "$cons(|(a,b),$nil)"},
        {"[f(a|b)]", "$cons(f(|(a,b)),$nil)"},
        {"[a = b, c]", "$cons(=(a,b),$cons(c,$nil))"},
        {"a|b", "|(a,b)"},
        {"a | b | c", "|(a,|(b,c))"},
        {"a * b + c", "+(*(a,b),c)"},
        {"a + b * c", "+(a,*(b,c))"},
        {"a+ -b", "+(a,-(b))"},
        {"-(a+b)", "-(+(a,b))"},
        {"(-a)+b", "+(-(a),b)"},
        {"- a * b", "-(*(a,b))"},
        {"a = (b = c)", "=(a,=(b,c))"},
        {"{a + b} * c", "*(+(a,b),c)"},
        {"a mod b", "mod(a,b)"},
        {"a (+) b", "+(a,b)"},
        {"f(+)", "f(+)"},
        {"p -> q | r & s", "->(p,|(q,&(r,s)))"},
        {"p <-> -q", "<->(p,-(q))"},
        {"a # b # c", "#(a,#(b,c))"},
        {"'a b' = \"c\"", "=('a b',\"c\")"},
        {"a@<=b", "@<=(a,b)"},
        {"-3", "-3"},
        {"- 3", "-3"},
        {"+3", "+3"},
        {"-(3)", "-3"},
        {"-(x)", "-(x)"},
        {"f(-3, - b)", "f(-3,-(b))"},
        {"a != b", "-(=(a,b))"},
        {"-(a != b)", "-(-(=(a,b)))"},
        {"all x exists y p(x,y)", "$Quantified(all,x,exists,y,p(x,y))"},
        {"all x (p(x) | q(x))", "$Quantified(all,x,|(p(x),q(x)))"},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(read_all(std::string(c.text) + ".", &out),
                  (std::vector<read_result>{{1, c.term}}))
            << c.text;
        // A correct term is not enough: a stray message on good input also fails the case.
        EXPECT_EQ(out, "") << c.text;
    }
}

// The message of a sequence of items that cannot be combined.
std::string combine_error(const std::vector<std::string> &items, const std::string &context)
{
    // For {"f", "a"} this gives the count 2, then "f", a line break with two spaces, "a", and the
    // same break again. The first item is therefore not indented, and a line of two spaces
    // precedes the context part.
    std::string s = "\nERROR, the " + std::to_string(items.size()) +
                    " terms/operators in the following sequence are OK, but they\ncould not be "
                    "combined into a single term with special operators.\n";
    for (const auto &i : items)
        s += i + "\n  ";
    return s + "\nThe context of the bad sequence is:\n" + context + "\n";
}

TEST_F(Parser, ErrorsAreMarkedWhereTheyArise)
{
    // Symbol characters run together into one token, so "a=-b" has three items, with "=-" in the
    // middle, and not four. In a list the bar ends the element instead, which is why the mark in
    // "[a||b]" falls between the two bars. "[ ]" is an error although "[]" is the empty list.
    struct error_case
    {
        const char *text;
        std::string messages;
    } cases[] = {
        {"f (a)", combine_error({"f", "a"}, " ***HERE*** f (a).")},
        {"f(a) g", combine_error({"f(a)", "g"}, " ***HERE*** f(a) g.")},
        {"a = b = c", combine_error({"a", "=", "b", "=", "c"}, " ***HERE*** a = b = c.")},
        {"a - b - c", combine_error({"a", "-", "b", "-", "c"}, " ***HERE*** a - b - c.")},
        {"-a+b", combine_error({"-", "a", "+", "b"}, " ***HERE*** -a+b.")},
        {"a||b", combine_error({"a", "||", "b"}, " ***HERE*** a||b.")},
        {"a=-b", combine_error({"a", "=-", "b"}, " ***HERE*** a=-b.")},
        {"exists x", combine_error({"exists", "x"}, " ***HERE*** exists x.")},
        // Reported once, at the innermost sequence, from its start.
        {"f(g(a b))", combine_error({"a", "b"}, "f(g( ***HERE*** a b)).")},
        {"[ ]", "\nERROR, name expected:\n[  ***HERE*** ].\n"},
        {"[a|b,c]", "\nERROR, ']' expected in list:\n[a|b ***HERE*** ,c].\n"},
        {"[a|b|c]", "\nERROR, ']' expected in list:\n[a|b ***HERE*** |c].\n"},
        {"[a)", "\nERROR, ], |, or comma expected in list:\n[a ***HERE*** ).\n"},
        {"[a||b]", "\nERROR, name expected:\n[a| ***HERE*** |b].\n"},
        {"[a|]", "\nERROR, name expected:\n[a| ***HERE*** ].\n"},
        {"f()", "\nERROR, functor has no arguments:\nf( ***HERE*** ).\n"},
        {"f(a, )", "\nERROR, name expected:\nf(a,  ***HERE*** ).\n"},
        {"f(a]", "\nERROR, comma or ) expected:\nf(a ***HERE*** ].\n"},
        {"(a]", "\nERROR, ')' expected:\n(a ***HERE*** ].\n"},
        {"{a)", "\nERROR, '}' expected:\n{a ***HERE*** ).\n"},
        {")", "\nERROR, name expected:\n ***HERE*** ).\n"},
        {"", "\nERROR, name expected:\n ***HERE*** .\n"},
        {"all x p(x) | q(x)",
         "\nERROR in quantifier prefix starting here:\n ***HERE*** all x p(x) | q(x).\n"},
        {"all - p", "\nERROR in quantifier prefix starting here:\n ***HERE*** all - p.\n"},
    };
    for (const auto &c : cases) {
        std::string out;
        // A failed item still yields exactly one result, with return code 0 and an empty term.
        EXPECT_EQ(read_all(std::string(c.text) + ".", &out), (std::vector<read_result>{{0, ""}}))
            << c.text;
        EXPECT_EQ(out, c.messages) << c.text;
    }
}

TEST_F(Parser, ListModeEndsAnElementAtTheBar)
{
    std::string out;
    int end = -1;
    // The last argument turns list mode on. The end position is that of the character that stopped
    // the parse: 2 is the bar in "a | b]". With the mode off the bar is an operator, and parsing
    // runs on to the bracket at 5.
    EXPECT_EQ(parse_text("a | b]", &out, &end, 1), "a");
    EXPECT_EQ(end, 2);
    EXPECT_EQ(parse_text("a | b]", &out, &end, 0), "|(a,b)");
    EXPECT_EQ(end, 5);
    EXPECT_EQ(out, "");
}

TEST_F(Parser, SignedQuantifierBodyIsAdjusted)
{
    // The sign and the formula after it are joined into one body under the quantifier. The item
    // succeeds with return code 1, yet a notice is written, so the expected message is not empty
    // here. The notice shows the body in infix form, the result in prefix form.
    struct adjust_case
    {
        const char *text;
        const char *term;
        const char *messages;
    } cases[] = {
        {"all x -p(x)", "$Quantified(all,x,-(p(x)))", "adjusted term: -p(x)\n"},
        {"exists y all x - (p(x) | q)", "$Quantified(exists,y,all,x,-(|(p(x),q)))",
         "adjusted term: -(p(x)|q)\n"},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(read_all(std::string(c.text) + ".", &out),
                  (std::vector<read_result>{{1, c.term}}))
            << c.text;
        EXPECT_EQ(out, c.messages) << c.text;
    }
}

std::string repeat(const std::string &s, int n)
{
    std::string r;
    // A count of zero or less gives the empty string.
    for (int k = 0; k < n; k++)
        r += s;
    return r;
}

TEST_F(Parser, ThousandItemsPerSequence)
{
    // "- a * a * ... * a": the sign, then 499 products of a; 1000 items in all.
    std::string text = "- a";
    for (int k = 0; k < 499; k++)
        text += " * a";
    std::string out;
    auto results = read_all(text + ".", &out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rc, 1);
    EXPECT_EQ(results[0].term.substr(0, 10), "-(*(a,*(a,");
    EXPECT_EQ(std::count(results[0].term.begin(), results[0].term.end(), '*'), 499);
    EXPECT_EQ(out, "");

    // The extra b is item 1001. It is the count that fails here, before anything is said about b
    // lacking an operator.
    results = read_all(text + " b.", &out);
    EXPECT_EQ(results, (std::vector<read_result>{{0, ""}}));
    EXPECT_EQ(out.substr(0, 22), "\nERROR, term too big:\n");
    // The mark comes after the item that was one too many, so the text before it shows how far
    // reading got.
    EXPECT_EQ(out.substr(out.size() - 15), "b ***HERE*** .\n");

    // The limit holds per sequence: the items of an argument do not count outside it.
    results = read_all("f(" + text + ")" + repeat(" * a", 499) + ".", &out);
    // Inside the brackets are 1000 items, outside them 1 + 2 x 499 = 999. Together they would be
    // far over the limit, but each sequence passes on its own.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rc, 1);
    EXPECT_EQ(out, "");
}

TEST_F(Parser, RaisedItemLimitHoldsUntilReset)
{
    // A front end raises the limit for a long clause; past the raised bound the error
    // comes back, and a reset restores the classic limit.
    struct restore
    {
        // A destructor does the reset because a failing ASSERT returns from the test at once.
        // Without it the raised limits would stay in force for later tests in the same process.
        ~restore()
        {
            reset_parser();
            reset_reader();
        }
    } guard;
    // This has to come before the long reads: an item over the character limit ends the whole run
    // in read_buf, so the error about the item count would never be seen.
    raise_item_limit(1 << 20); // room for the characters
    // 1 + 2 x 1000 = 2001 items, which is over the classic 1000 but under the 5000 set below.
    std::string text = "a" + repeat(" | a", 1000) + ".";
    std::string out;
    raise_item_count_limit(5000);
    auto results = read_all(text, &out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rc, 1);
    EXPECT_EQ(out, "");
    // The request is far above MAX_RAISED_ITEMS and is cut down to it. The next text has 1 + 2 x
    // (MAX_RAISED_ITEMS / 2) items, one more than an even cap, so it must fail.
    raise_item_count_limit(1 << 30);
    results = read_all("a" + repeat(" | a", MAX_RAISED_ITEMS / 2) + ".", &out);
    EXPECT_EQ(results, (std::vector<read_result>{{0, ""}}));
    EXPECT_EQ(out.substr(0, 22), "\nERROR, term too big:\n");
    // The same 2001 items that were read above are refused again, which shows that the classic
    // limit is back.
    reset_parser();
    results = read_all(text, &out);
    EXPECT_EQ(results, (std::vector<read_result>{{0, ""}}));
    EXPECT_EQ(out.substr(0, 22), "\nERROR, term too big:\n");
}

TEST_F(Parser, ManyDistinctNamesReadInLinearTime)
{
    // 60,000 new constants, each looked up for operator declarations as it is read.
    // A walk of the whole symbol table per name takes minutes here; the name index
    // takes well under a second (the bound leaves room for slow builds).
    std::string out;
    auto start = std::chrono::steady_clock::now();
    for (int chunk = 0; chunk < 60; chunk++) {
        std::string text;
        // The number chunk * 1000 + k never repeats, so each name is new to the symbol table.
        // Every tenth name closes an item: n0 to n9 form the first, and 1000 names make the 100
        // items expected below.
        for (int k = 0; k < 1000; k++)
            text += "n" + std::to_string(chunk * 1000 + k) + (k % 10 == 9 ? ".\n" : " | ");
        auto results = read_all(text, &out);
        ASSERT_EQ(results.size(), 100u);
        EXPECT_EQ(results.back().rc, 1);
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 10.0);
    // Operators are still recognised through the index.
    EXPECT_EQ(read_all("n5 = n6.", &out)[0].term, "=(n5,n6)");
}

// Levels of first (or last) arguments below t, walked without recursion.
int arg_depth(const term *t, bool last = false)
{
    int depth = 0;
    while (t->kind == COMPLEX) {
        const rel *r = t->first_arg;
        // When last is false the loop does not run and r stays at the first argument. For
        // f(a,g(b)) the walk gives 1 by first arguments and 2 by last ones. A COMPLEX term must
        // have at least one argument, since r is used unchecked.
        while (last && r->next_arg)
            r = r->next_arg;
        t = r->arg;
        depth++;
    }
    return depth;
}

TEST_F(Parser, DeepNestingDoesNotExhaustTheStack)
{
    // Each level copies the term below it (items are combined from copies), so the
    // shapes that only repeat frames already covered stay shallower to keep this fast.
    const int depth = 5000;
    const int less = 2000;
    struct deep_case
    {
        std::string text;
        bool last; // follow the last arguments instead of the first
        // Brackets that only group add no level, hence 0 for "(" and "{". Each "-(a+ " adds two,
        // one for the sign and one for the sum. The space after its plus matters: without it "+-"
        // would be read as a single symbol.
        int levels;
    } cases[] = {
        {repeat("f(", depth) + "a" + repeat(")", depth), false, depth},
        {repeat("(", depth) + "a" + repeat(")", depth), false, 0},
        {repeat("{", depth) + "a" + repeat("}", depth), false, 0},
        {repeat("[", depth) + "a" + repeat("]", depth), false, depth},
        {repeat("-(a+ ", less) + "b" + repeat(")", less), true, 2 * less},
        {repeat("[a|", less) + "[]" + repeat("]", less), true, less},
    };
    for (const auto &c : cases) {
        output_capture err;
        int pos = 0;
        // Calls the parser directly because the first text has 3 x 5000 + 1 = 15001 characters,
        // more than the reader takes by default. No closing period is needed, and the position
        // must end at the size of the text.
        term *t = parse_term(c.text.c_str(), &pos, 0, err.fp);
        ASSERT_NE(t, nullptr) << c.text.substr(0, 10);
        EXPECT_EQ(arg_depth(t, c.last), c.levels) << c.text.substr(0, 10);
        EXPECT_EQ(pos, static_cast<int>(c.text.size()));
        EXPECT_EQ(err.text(), "");
        zap_term(t);
    }
}

TEST_F(Parser, DeepestItemsTheBufferHolds)
{
    // 3 x 3332 + 1 characters and two spaces, and 2 x 4999 + 1: both 9999, the most an
    // item may have.
    struct deep_case
    {
        std::string text;
        const char *innermost;
    } cases[] = {
        {repeat("f(", 3332) + "a" + repeat(")", 3332) + "  ", "f(a)"},
        {repeat("(", 4999) + "a" + repeat(")", 4999), "a"},
        {repeat("-(", 3332) + "3" + repeat(")", 3332) + "  ", "-3"},
    };
    for (const auto &c : cases) {
        // Guards the arithmetic of the table: one character fewer would no longer test the limit,
        // and one more would end the run.
        ASSERT_EQ(c.text.size(), 9999u);
        std::string copy = c.text + ".";
        std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
        output_capture err;
        int rc = -1;
        term *t = read_term(in, &rc, err.fp);
        std::fclose(in);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(err.text(), "");
        const term *inner = t;
        // Stops at the innermost application, the one whose first argument is a plain name. For
        // the bracketed a the term is itself a name, so the loop ends before first_arg is touched.
        while (inner->kind == COMPLEX && inner->first_arg->arg->kind == COMPLEX)
            inner = inner->first_arg->arg;
        if (std::string(c.innermost) == "-3") {
            // The innermost -(3) became the name -3 under 3331 applications of -.
            EXPECT_EQ(arg_depth(t), 3331);
            EXPECT_EQ(language_test::prefix_form(inner->first_arg->arg), "-3");
        } else {
            EXPECT_EQ(language_test::prefix_form(inner), c.innermost);
        }
        zap_term(t);
    }
}

} // namespace
} // namespace tarlo
