// Evaluation of the built-in $ functions through demodulation (integers with their
// wraparound, truth values, lexical tests, bit strings, floats, $IF, $RENAME,
// $UNIQUE_NUM, $NEXT_CL_NUM, $OUT), the foreign functions with their conversions and
// fatal errors, make_evaluable codes, and the removal of $T/$F literals.
#include "simplify/eval.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/sink.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "simplify/demod.h"
#include "simplify/imd_tree.h"
#include "support/parse_support.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"

namespace tarlo {
namespace {

using clause_io_test::printed;

// Options, lists and an empty demodulator tree of the test's own: only evaluation
// rewrites.
class EvalTest : public ::testing::Test
{
  protected:
    // Built before the constructor body runs and destroyed after the destructor body, so it
    // brackets all the changes the fixture makes.
    clause_test::saved_state saved;

    EvalTest()
    {
        option_defaults();
        clause_io_test::init_clause_io();
        declare_foreign_functions();
        // demod_tree is a global shared with other tests, so the previous tree is kept here and
        // put back by the destructor.
        old_tree_ = demod_tree;
        demod_tree = get_imd_tree();
        imd_condition_normal_form = condition_normal_form;
        // The old format is copied before the fixed one overwrites it. Twelve decimals is what the
        // expected float texts are written for: 3.75 must read 3.750000000000.
        std::snprintf(old_format_, sizeof old_format_, "%s", float_format_text);
        std::snprintf(float_format_text, sizeof float_format_text, "%s", "%.12f");
    }
    ~EvalTest() override
    {
        // The tree is freed while demod_tree still names the test's own one; after the next line
        // the pointer would be the outer tree.
        free_imd_tree(demod_tree);
        demod_tree = old_tree_;
        std::snprintf(float_format_text, sizeof float_format_text, "%s", old_format_);
    }

    // The normal form of the term of text, as text.
    static std::string eval(const std::string &text)
    {
        // A parse failure is recorded and gives an empty string, so the other rows of a table
        // still run.
        term *t = parse_test_term(text.c_str());
        EXPECT_NE(t, nullptr) << text;
        if (!t)
            return "";
        // Expected for each term given here, even plus(2,plus(3,4)), which holds no $ name itself,
        // so the flag cannot depend on the names in the current term alone.
        EXPECT_TRUE(evaluable_symbols_seen);
        // The result replaces t, because rewriting may return a different term; only the returned
        // one is printed and freed.
        t = demodulate_term(t);
        std::string s = term_text(t);
        zap_term(t);
        return s;
    }

    struct row
    {
        std::string term;
        std::string value;
    };
    // EXPECT, not ASSERT, keeps going after a wrong row, so one run shows each mismatch, labelled
    // with its term. Callers also rely on this to reach the lines that restore shared symbols.
    static void check(const std::vector<row> &rows)
    {
        for (const row &r : rows)
            EXPECT_EQ(eval(r.term), r.value) << r.term;
    }

  private:
    imd_tree *old_tree_;
    char old_format_[256];
};

// Division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2 is -3,
// which leaves -7 - (-6) = -1, while 7 mod -2 leaves 1. Wraparound is modulo 2^32, so 65536 *
// 65536 = 2^32 gives 0. An operand that is no integer leaves the whole term as it was.
TEST_F(EvalTest, IntegerArithmeticWrapsAt32Bits)
{
    check({
        {"$SUM(2,$PROD(3,4))", "14"},
        {"$SUM(2,x)", "$SUM(2,x)"},
        {"$DIFF(3,10)", "-7"},
        {"$DIV(-7,2)", "-3"},
        {"$MOD(-7,2)", "-1"},
        {"$MOD(7,-2)", "1"},
        {"$SUM(+7,1)", "8"},
        {"$SUM(2147483647,1)", "-2147483648"},
        {"$DIFF(-2147483648,1)", "2147483647"},
        {"$PROD(65536,65536)", "0"},
        {"$PROD(-2147483648,-1)", "-2147483648"},
        // The one quotient without a 32-bit value wraps too; its remainder is 0.
        {"$DIV(-2147483648,-1)", "-2147483648"},
        {"$MOD(-2147483648,-1)", "0"},
        // A text beyond 32 bits is no integer.
        {"$SUM(2147483648,0)", "$SUM(2147483648,0)"},
        {"$SUM(a,1)", "$SUM(a,1)"},
    });
}

// Comparisons and connectives need all operands to be values: $AND($F,q) stays although $F alone
// would settle it. The tests on the form of a term instead answer for variables and compound terms
// too, as in $ATOMIC(x), which is $F.
TEST_F(EvalTest, ComparisonsTruthValuesAndTests)
{
    check({
        {"$LT(2,3)", "$T"},        {"$LE(3,3)", "$T"},
        {"$GT(-1,0)", "$F"},       {"$GE(2,3)", "$F"},
        {"$EQ(2,2)", "$T"},        {"$NE(2,2)", "$F"},
        {"$EQ(a,1)", "$EQ(a,1)"},  {"$AND($F,q)", "$AND($F,q)"},
        {"$AND($T,$F)", "$F"},     {"$AND($T,$T)", "$T"},
        {"$OR($F,$T)", "$T"},      {"$OR($F,$F)", "$F"},
        {"$NOT($T)", "$F"},        {"$NOT(a)", "$NOT(a)"},
        {"$TRUE($F)", "$F"},       {"$T", "$T"},
        {"$ATOMIC(a)", "$T"},      {"$ATOMIC(f(a))", "$F"},
        {"$ATOMIC(x)", "$F"},      {"$INT(-5)", "$T"},
        {"$INT(a)", "$F"},         {"$VAR(x)", "$T"},
        {"$VAR(a)", "$F"},         {"$GROUND(f(x))", "$F"},
        {"$GROUND(f(a))", "$T"},   {"$BITS(0101)", "$T"},
        {"$BITS(012)", "$F"},      {"$ID(f(a),f(a))", "$T"},
        {"$LNE(f(a),f(a))", "$F"},
    });
}

TEST_F(EvalTest, LexicalComparisons)
{
    sym_ent *a = symbol_entry(find_or_add_symbol("a", 0));
    sym_ent *b = symbol_entry(find_or_add_symbol("b", 0));
    // The order comes from lex_val, so the test sets its own values, 1 below 3, and saves the old
    // ones because the symbols outlive this test.
    int la = a->lex_val, lb = b->lex_val;
    a->lex_val = 1;
    b->lex_val = 3;
    check({
        {"$LLT(a,b)", "$T"},
        {"$LLT(b,a)", "$F"},
        {"$LLE(a,a)", "$T"},
        {"$LGT(a,b)", "$F"},
        {"$LGE(b,a)", "$T"},
        {"$LGE(a,b)", "$F"},
    });
    a->lex_val = la;
    b->lex_val = lb;
}

// An undecided condition such as x keeps the whole $IF. $RENAME matches a variable with any
// variable, without asking for a consistent mapping: f(x,x) and f(y,z) agree, whereas the
// constants in f(x,a) and f(y,b) must be equal and are not.
TEST_F(EvalTest, IfChoosesABranchAndRenameComparesShapes)
{
    check({
        {"$IF($T,a,b)", "a"},
        {"$IF($F,a,b)", "b"},
        {"$IF(x,a,b)", "$IF(x,a,b)"},
        // The condition is evaluated first, then the chosen branch.
        {"$IF($LT(1,2),$SUM(1,1),c)", "2"},
        {"f($IF($GT(1,2),a,$PROD(2,2)))", "f(4)"},
        {"$RENAME(f(x,x),f(y,z))", "$T"},
        {"$RENAME(f(x),g(x))", "$F"},
        {"$RENAME(f(x,a),f(y,b))", "$F"},
        {"$RENAME(x,y)", "$T"},
        {"$RENAME(x,a)", "$F"},
    });
}

TEST_F(EvalTest, BitStringsAtLeastMinBitWidthDigits)
{
    // The width is a minimum, not a fixed size: 5 is padded to 0101, yet -1 still prints all of
    // its 32 digits. A count of 33 becomes 1, so 1 shifts to 0010; -29 becomes 3, so 1000 shifts
    // right to 0001.
    Parms[MIN_BIT_WIDTH].val = 4;
    const std::string ones(32, '1');
    const std::string top = "1" + std::string(31, '0');
    check({
        {"$BIT_AND(1100,1010)", "1000"},
        {"$BIT_OR(1100,1010)", "1110"},
        {"$BIT_XOR(1100,1010)", "0110"},
        {"$BIT_OR(0,0)", "0000"},
        {"$INT_TO_BITS(5)", "0101"},
        {"$INT_TO_BITS(-1)", ones},
        {"$BITS_TO_INT(101)", "5"},
        {"$BITS_TO_INT(" + ones + ")", "-1"},
        {"$BIT_NOT(0)", ones},
        {"$BIT_NOT(" + std::string(31, '1') + ")", top},
        {"$SHIFT_RIGHT(1000,3)", "0001"},
        {"$SHIFT_RIGHT(" + top + ",31)", "0001"}, // logical, not arithmetic
        // Counts are taken mod 32 into 0..31, negative ones too.
        {"$SHIFT_LEFT(1,33)", "0010"},
        {"$SHIFT_LEFT(1,-1)", top},
        {"$SHIFT_RIGHT(1000,-29)", "0001"},
        {"$SHIFT_LEFT(1,32)", "0001"},
        // Leading digits beyond 32 bits drop out.
        {"$BIT_AND(1" + ones + ",1)", "0001"},
        {"$BIT_AND(1100,12)", "$BIT_AND(1100,12)"},
        {"$BIT_NOT(x)", "$BIT_NOT(x)"},
        {"$BITS_TO_INT(x)", "$BITS_TO_INT(x)"},
        {"$SHIFT_LEFT(1,a)", "$SHIFT_LEFT(1,a)"},
    });
    // The same operations as above, now padded to the full 32 digits; only the leading zeros
    // differ.
    Parms[MIN_BIT_WIDTH].val = 32;
    EXPECT_EQ(eval("$BIT_AND(1100,1010)"), std::string(28, '0') + "1000");
    EXPECT_EQ(eval("$SHIFT_RIGHT(1000,3)"), std::string(31, '0') + "1");
}

// Float operands are quoted numbers, so the bare 2 in $FSUM("1.5",2) blocks evaluation. Comparison
// is by value, not text: "1.5" equals "1.50". The product 1e300 fits a double, but with twelve
// decimals it takes 301 + 1 + 12 = 314 characters.
TEST_F(EvalTest, FloatsWithTheFloatFormat)
{
    check({
        {"$FSUM(\"1.5\",\"2.25\")", "\"3.750000000000\""},
        {"$FDIFF(\"1.5\",\"2.25\")", "\"-0.750000000000\""},
        {"$FPROD(\"1.5\",\"2\")", "\"3.000000000000\""},
        {"$FDIV(\"1\",\"4\")", "\"0.250000000000\""},
        {"$FLT(\"1.5\",\"2.25\")", "$T"},
        {"$FEQ(\"1.5\",\"1.50\")", "$T"},
        {"$FNE(\"1.5\",\"1.50\")", "$F"},
        {"$FGE(\"-1e3\",\"2\")", "$F"},
        {"$FLE(\"2\",\"2\")", "$T"},
        {"$FGT(\"2.5\",\"2\")", "$T"},
        {"$FSUM(\"1.5\",2)", "$FSUM(\"1.5\",2)"},
        // 1e300 in %.12f has more characters than a name can hold: left alone.
        {"$FPROD(\"1e150\",\"1e150\")", "$FPROD(\"1e150\",\"1e150\")"},
    });
    // The format is read at each evaluation, so a change applies to the next result at once.
    std::snprintf(float_format_text, sizeof float_format_text, "%s", "%.2f");
    EXPECT_EQ(eval("$FSUM(\"1.5\",\"2.25\")"), "\"3.75\"");
}

// The counter's start depends on what ran before, so only relations are checked: arguments are
// numbered left to right, and the count carries on from one evaluation to the next.
TEST_F(EvalTest, UniqueNumbersAndNextClauseNumber)
{
    std::string s = eval("p($UNIQUE_NUM,$UNIQUE_NUM)");
    int n1 = 0, n2 = 0;
    // ASSERT, because the checks below would compare meaningless numbers if the scan failed.
    ASSERT_EQ(std::sscanf(s.c_str(), "p(%d,%d)", &n1, &n2), 2) << s;
    EXPECT_GE(n1, 1);
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_EQ(eval("p($UNIQUE_NUM)"), "p(" + std::to_string(n2 + 1) + ")");
    // The two sides agree only if looking at the next clause number does not use it up.
    EXPECT_EQ(eval("q($NEXT_CL_NUM)"), "q(" + std::to_string(next_clause_id()) + ")");
}

// A list prints its elements separated by spaces, with line breaks around it and a full stop; any
// other term prints bare, without a newline. $CHR of an integer prints that character (65 gives
// A), while $CHR(c) prints as an ordinary term.
TEST_F(EvalTest, OutPrintsAndStays)
{
    struct out_row
    {
        const char *term;
        const char *printed;
    };
    const out_row rows[] = {
        {"$OUT([a,$CHR(65),f(b)])", "\na A f(b).\n\n"},
        {"$OUT(f(a))", "f(a)"},
        {"$OUT($CHR(66))", "B"},
        {"$OUT($CHR(c))", "$CHR(c)"},
    };
    for (const out_row &r : rows) {
        testing::internal::CaptureStdout();
        std::string value = eval(r.term);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.printed) << r.term;
        // The expected text comes from a fresh parse, so both sides pass through the same printer
        // and differences from the source spelling do not matter.
        term *as_read = parse_test_term(r.term);
        EXPECT_EQ(value, term_text(as_read)) << "stays as it was";
        zap_term(as_read);
    }
    // This symbol reaches dollar_contract but has no operation there: an error line is printed,
    // the term stays and the run goes on.
    testing::internal::CaptureStdout();
    EXPECT_EQ(eval("$COMMON_EXPRESSION(a,b,c)"), "$COMMON_EXPRESSION(a,b,c)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR, dollar_contract, bad op_code: 1047.\n");
}

TEST_F(EvalTest, DivisionByZeroEndsTheRunAfterPrintingTheTerm)
{
    struct death_row
    {
        const char *term;
        const char *pattern;
    };
    const death_row rows[] = {
        {"$DIV(1,0)", "\\$DIV\\(1,0\\)\\.\n.*integer divide by 0\\."},
        {"$MOD(5,0)", "\\$MOD\\(5,0\\)\\.\n.*integer divide by 0\\."},
        {"$FDIV(\"1\",\"0\")", "float divide by 0\\."},
        {"$FDIV(\"1\",\"-0.0\")", "float divide by 0\\."},
    };
    for (const death_row &r : rows) {
        term *t = parse_test_term(r.term);
        ASSERT_NE(t, nullptr);
        // The statement runs in a child process, so neither the redirected stdout nor the exit
        // reaches this one. The pattern is matched against stderr only, and the integer rows
        // demand the term before the message. A negative zero divisor counts as zero.
        EXPECT_EXIT(
            {
                std::fflush(stdout);
                dup2(STDERR_FILENO, STDOUT_FILENO); // the term and the message on one stream
                dollar_contract(t);
            },
            testing::ExitedWithCode(102), r.pattern)
            << r.term;
        zap_term(t);
    }
}

// Results are truncated toward zero: 2 + 1.5 gives 3 and -2 + 0.5 gives -1. Truth values arrive as
// 1 or 0, and a string result comes back quoted.
TEST_F(EvalTest, ForeignFunctionsConvertArgumentsAndResults)
{
    struct foreign_row
    {
        const char *term;
        std::string value;
        // Empty when an argument fails to convert, since the function is then not called. The
        // 1e400 row differs: the function runs and prints, but its result cannot be converted, so
        // the term stays all the same.
        const char *printed;
    };
    const foreign_row rows[] = {
        {"$FOO(2,\"1.5\",abc)", "3", "enter foo with args: 2 1.500000 abc.\n"},
        {"$FOO(-2,\"0.5\",abc)", "-1", "enter foo with args: -2 0.500000 abc.\n"},
        {"$FOO(x,\"1.5\",abc)", "$FOO(x,\"1.5\",abc)", ""},
        {"$FOO(1,2,abc)", "$FOO(1,2,abc)", ""},
        {"$FOO(1,\"1.5\",f(a))", "$FOO(1,\"1.5\",f(a))", ""},
        // A sum beyond the range of long has no value.
        {"$FOO(1,\"1e400\",abc)", "$FOO(1,\"1e400\",abc)", "enter foo with args: 1 inf abc.\n"},
        {"$TEST_LONG(1,\"2.5\",$T,s,f(x))", "4", "enter user_test_long: 1 2.500000 1 s f(x)\n"},
        {"$TEST_DOUBLE(1,\"2.5\",$F,s,a)", "\"5.500000000000\"",
         "enter user_test_double: 1 2.500000 0 s a\n"},
        {"$TEST_BOOL(1,\"2.5\",$T,s,a)", "$F", "enter user_test_bool: 1 2.500000 1 s a\n"},
        {"$TEST_BOOL(1,\"2.5\",q,s,a)", "$TEST_BOOL(1,\"2.5\",q,s,a)", ""},
        {"$TEST_STRING(1,\"2.5\",$T,s,a)", "\"Returned string\"",
         "enter user_test_string: 1 2.500000 1 s a\n"},
        {"$TEST_TERM(1,\"2.5\",$T,s,[a])", "new_term",
         "enter user_test_term: 1 2.500000 1 s [a]\n"},
    };
    for (const foreign_row &r : rows) {
        testing::internal::CaptureStdout();
        std::string value = eval(r.term);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.printed) << r.term;
        EXPECT_EQ(value, r.value) << r.term;
    }
}

TEST_F(EvalTest, ForeignSymbolsAreDeclaredOnceWithTheirCodes)
{
    // The fixture has already declared them; this second call must neither add symbols nor change
    // codes.
    declare_foreign_functions();
    const std::pair<const char *, int> symbols[] = {
        {"$FOO", 3},       {"$TEST_LONG", 5},   {"$TEST_DOUBLE", 5},
        {"$TEST_BOOL", 5}, {"$TEST_STRING", 5}, {"$TEST_TERM", 5},
    };
    // The array follows code order, starting at 1, and the code also indexes
    // foreign_function_table; reordering the rows would break both checks.
    int code = 1;
    for (const auto &[name, arity] : symbols) {
        int found = 0;
        for_each_symbol([&](sym_ent *p) {
            // Name and arity together identify a symbol, so a $FOO with another arity is not
            // counted.
            if (p->arity == arity && std::strcmp(p->name, name) == 0) {
                found++;
                EXPECT_EQ(p->eval_code, code) << name;
            }
        });
        EXPECT_EQ(found, 1) << name;
        EXPECT_EQ(foreign_function_table[code].arity, arity);
        code++;
    }
}

TEST_F(EvalTest, ForeignTableFaultsEndTheRun)
{
    // $FOO/2 is another symbol (with the unknown-$ warning); as code 1 its arity is wrong.
    testing::internal::CaptureStderr();
    term *t = parse_test_term("$FOO(1,2)");
    testing::internal::GetCapturedStderr();
    // Code 1 expects three arguments and this term has two. The child discards its stdout, leaving
    // the message on stderr for the pattern.
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "w", stdout);
            foreign_args args;
            get_args(t, 1, &args);
        },
        testing::ExitedWithCode(102), "get_args, bad arity\\.");
    zap_term(t);
    t = parse_test_term("a");
    // The declared functions use codes 1 to 6, so 7 is the first one past them.
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "w", stdout);
            evaluate_user_function(t, 7);
        },
        testing::ExitedWithCode(102), "evaluate_user_function, bad code\\.");
    zap_term(t);
}

TEST_F(EvalTest, MadeEvaluableSymbolsComputeAsTheirModel)
{
    sym_ent *plus = symbol_entry(find_or_add_symbol("plus", 2));
    sym_ent *cond = symbol_entry(find_or_add_symbol("cond", 3));
    int old_plus = plus->eval_code, old_cond = cond->eval_code;
    // Evaluation goes by eval_code, not by name, so copying the code is enough: plus(3,4) becomes
    // 7, then plus(2,7) becomes 9.
    plus->eval_code = symbol_eval_code(find_or_add_symbol("$SUM", 2));
    cond->eval_code = symbol_eval_code(find_or_add_symbol("$IF", 3));
    check({
        {"plus(2,plus(3,4))", "9"},
        {"cond($T,plus(1,1),b)", "2"},
        {"cond(x,a,b)", "cond(x,a,b)"},
    });
    // The symbols stay in the table, so their old codes return; otherwise later uses of plus and
    // cond would still compute.
    plus->eval_code = old_plus;
    cond->eval_code = old_cond;
}

TEST_F(EvalTest, TruthLiteralsMakeTautologiesOrGo)
{
    struct truth_row
    {
        const char *clause;
        int is_true;
        const char *left; // the literals that remain (printed body)
    };
    const truth_row rows[] = {
        {"$LT(2,3)", 1, ""},
        {"-$LT(2,3) | p", 0, "p"},
        {"$LT(3,2) | p", 0, "p"},
        {"-$LT(3,2) | p", 1, ""},
        {"p | -$LT(2,3) | q | $GT(1,2)", 0, "p|q"},
        {"-$LT(2,3)", 0, "$F"}, // the empty clause prints as $F
        {"p | $LT(x,3)", 0, "p|$LT(x,3)"},
        {"p | q(a)", 0, "p|q(a)"},
    };
    for (const truth_row &r : rows) {
        clause *c = clause_io_test::parse_clause(std::string(r.clause) + ".");
        // Demodulation must come first: it turns $LT(2,3) into $T, and only then can the literal
        // be judged. A true literal makes the clause true; false ones are dropped, so p |
        // -$LT(2,3) | q | $GT(1,2) shrinks to p|q.
        demod_cl(c);
        int result = evaluate_truth_literals(c);
        EXPECT_EQ(result, r.is_true) << r.clause;
        // The printed $F stands for no literals at all, so the list itself is checked as well.
        if (std::string(r.left) == "$F") {
            EXPECT_EQ(c->literals, nullptr) << r.clause;
        }
        // What is left of a true clause is not checked, which is why those rows have an empty
        // left.
        if (!result) {
            std::string body = printed(c);
            // Cuts away the clause's heading up to the first "] ", then the last two characters,
            // leaving just the literals.
            body = body.substr(body.find("] ") + 2);
            body = body.substr(0, body.size() - 2);
            EXPECT_EQ(body, std::string(r.left)) << r.clause;
        }
        free_unintegrated_clause(c);
    }
}

} // namespace
} // namespace tarlo
