/*
 * Tests the operator table, the op command that extends it, and the rewrites applied to terms
 * after input and before output. Text becomes a term through read_term, which applies the input
 * rewrites, or parse_term, which does not, and prefix_form turns the result into a string that
 * shows exactly how the operators grouped. The symbol table is global and outlives each test, so
 * the fixture clears the operators the tests declare. Terms are owned by the test that reads them
 * and given back with zap_term, and the rewrite tests also compare pool counters to see which
 * nodes were freed.
 */
#include "language/ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pool.h"
#include "language_test_support.h"

namespace tarlo {
namespace {

using language_test::output_capture;
using language_test::prefix_form;
using language_test::read_all;
using language_test::read_result;

// The entry of (name, arity), or null; looked up without creating anything.
const sym_ent *find_entry(const char *name, int arity)
{
    const sym_ent *found = nullptr;
    for_each_symbol([&](const sym_ent *s) {
        if (s->arity == arity && std::string(s->name) == name)
            found = s;
    });
    return found;
}

// The term of one item, as read by read_term (without variables).
term *read_one(const std::string &text)
{
    // fmemopen wants a writable buffer, and the copy has to live until the stream is closed.
    std::string copy = text;
    std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
    output_capture err;
    int rc = -1;
    term *t = read_term(in, &rc, err.fp);
    std::fclose(in);
    // A message fails the test but does not stop it, and the term may still be null, so callers
    // check it before use.
    EXPECT_EQ(err.text(), "") << text;
    return t;
}

// The parse of text without the input rewrites.
term *parse_raw(const std::string &text)
{
    output_capture err;
    int pos = 0;
    term *t = parse_term(text.c_str(), &pos, 0, err.fp);
    EXPECT_EQ(err.text(), "") << text;
    return t;
}

class Ops : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        language_test::init_language();
        option_defaults();
    }
    void TearDown() override
    {
        // Every name that a test declares as an operator belongs in this list. One left out would
        // stay an operator and change how later tests parse it. Clearing goes by name alone, so
        // unary and binary entries are both covered.
        for (const char *name :
             {"opt_a", "opt_b", "zq", "wq", "foo", "**", "++", "opl1", "fact", "mm", "nn", "pp"})
            language_test::undeclare_operator(name);
    }
};

TEST_F(Ops, BuiltinTable)
{
    // The arity is part of each row because + and - have two entries each: binary - is XFX and
    // unary - is FX, both at 500.
    struct decl
    {
        const char *name;
        int arity;
        int type;
        int prec;
    } table[] = {
        {"#", 2, XFY, 800},   {"->", 2, XFX, 800}, {"<->", 2, XFX, 800}, {"|", 2, XFY, 790},
        {"&", 2, XFY, 780},   {"=", 2, XFX, 700},  {"!=", 2, XFX, 700},  {"<", 2, XFX, 700},
        {">", 2, XFX, 700},   {"<=", 2, XFX, 700}, {">=", 2, XFX, 700},  {"==", 2, XFX, 700},
        {"=/=", 2, XFX, 700}, {"@<", 2, XFX, 700}, {"@>", 2, XFX, 700},  {"@<=", 2, XFX, 700},
        {"@>=", 2, XFX, 700}, {"+", 2, XFY, 500},  {"-", 2, XFX, 500},   {"+", 1, FX, 500},
        {"-", 1, FX, 500},    {"*", 2, XFY, 400},  {"/", 2, XFX, 400},   {"mod", 2, XFX, 300},
    };
    for (const auto &d : table) {
        const sym_ent *s = find_entry(d.name, d.arity);
        ASSERT_NE(s, nullptr) << d.name;
        EXPECT_EQ(s->is_op, 1) << d.name;
        EXPECT_EQ(s->op_type, d.type) << d.name;
        EXPECT_EQ(s->op_prec, d.prec) << d.name;
    }
}

TEST_F(Ops, DeclareOperatorRangesAndArity)
{
    // Precedence is tried on both sides of its limits: 0 and 1000 are refused, 1 and 999 accepted.
    // Types 0 and 8 are refused even with a good precedence of 500.
    struct decl_case
    {
        int prec;
        int type;
        int result;
    } cases[] = {
        {0, XFX, 0}, {1000, XFX, 0}, {-5, FX, 0},   {500, 0, 0},  {500, 8, 0},
        {1, XFX, 1}, {999, YF, 1},   {300, YFX, 1}, {300, FY, 1}, {300, XF, 1},
    };
    for (const auto &c : cases) {
        language_test::undeclare_operator("opt_a");
        EXPECT_EQ(declare_operator(c.prec, c.type, "opt_a"), c.result) << c.prec << " " << c.type;
        // This relies on the numeric order of the type codes, with the binary ones not above YFX:
        // YFX is looked up with arity 2, YF with arity 1.
        int arity = c.type <= YFX ? 2 : 1;
        const sym_ent *s = find_entry("opt_a", arity);
        if (c.result) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->is_op, 1);
            EXPECT_EQ(s->op_type, c.type);
            EXPECT_EQ(s->op_prec, c.prec);
        } else if (s) {
            // A refused declaration may or may not leave an entry for the name; it just must not
            // be marked as an operator.
            EXPECT_EQ(s->is_op, 0);
        }
    }

    // A new declaration of the same arity replaces the old; the unary one stays beside it.
    ASSERT_EQ(declare_operator(400, XFX, "opt_b"), 1);
    ASSERT_EQ(declare_operator(600, YFX, "opt_b"), 1);
    ASSERT_EQ(declare_operator(200, FY, "opt_b"), 1);
    EXPECT_EQ(find_entry("opt_b", 2)->op_type, YFX);
    EXPECT_EQ(find_entry("opt_b", 2)->op_prec, 600);
    EXPECT_EQ(find_entry("opt_b", 1)->op_type, FY);
    EXPECT_EQ(find_entry("opt_b", 1)->op_prec, 200);
}

TEST_F(Ops, DeclarationGivesNoMultipleArityWarning)
{
    // With checking on and wq already entered with arity 0, declaring it as a binary operator
    // gives the name a second arity, which is what a plain lookup warns about.
    Flags[CHECK_ARITY].val = 1;
    arity_check_active = 1;
    find_or_add_symbol("wq", 0);
    ::testing::internal::CaptureStderr();
    declare_operator(400, XFX, "wq");
    std::string during = ::testing::internal::GetCapturedStderr();
    // The same lookup outside a declaration does warn, so the check above can fail.
    find_or_add_symbol("wq_control", 0);
    ::testing::internal::CaptureStderr();
    find_or_add_symbol("wq_control", 2);
    std::string outside = ::testing::internal::GetCapturedStderr();
    arity_check_active = 0;
    EXPECT_EQ(during, "");
    EXPECT_NE(outside.find("WARNING, multiple arity"), std::string::npos);
    // The declaration must leave the option as it found it, so silencing the warning by switching
    // the option off for good would fail here.
    EXPECT_EQ(Flags[CHECK_ARITY].val, 1);
}

TEST_F(Ops, OpCommandMessages)
{
    // Row order matters: the last two rows succeed, and the parses at the end of the test need
    // their operators. The value 99999999999 does not fit a 32-bit int and must get the range
    // message, not wrap into range.
    struct op_case
    {
        const char *command;
        int result;
        const char *message;
    } cases[] = {
        {"op(400, xfx)", 0, "op command must have arity 3.\n"},
        {"op", 0, "op command must have arity 3.\n"},
        {"op(1000, xfx, foo)", 0, "\nERROR: first argument of op command must be 1..999.\n"},
        {"op(0, xfx, foo)", 0, "\nERROR: first argument of op command must be 1..999.\n"},
        {"op(99999999999, xfx, foo)", 0, "\nERROR: first argument of op command must be 1..999.\n"},
        {"op(a, xfx, foo)", 0, "\nERROR: first argument of op command must be 1..999.\n"},
        {"op(f(4), xfx, foo)", 0, "\nERROR: first argument of op command must be 1..999.\n"},
        {"op(400, xyz, foo)", 0,
         "\nERROR: second argument of op command must be xfx, xfy, yfx, xf, yf, fx, or fy.\n"},
        {"op(400, f(xfx), foo)", 0,
         "\nERROR: second argument of op command must be xfx, xfy, yfx, xf, yf, fx, or fy.\n"},
        {"op(400, xfx, f(b))", 0,
         "\nERROR: third argument of op command must be a name or a list.\n"},
        {"op(400, xfx, [a|b])", 0,
         "\nERROR: third argument of op command must be a name or a list.\n"},
        {"op(400, xfx, [opl1, f(b)])", 0, "\nERROR: list in op command must be all names.\n"},
        {"op(400, xfx, [**, ++])", 1, ""},
        {"op(700, xfx, foo)", 1, ""},
    };
    for (const auto &c : cases) {
        term *t = read_one(std::string(c.command) + ".");
        ASSERT_NE(t, nullptr) << c.command;
        output_capture out;
        EXPECT_EQ(op_command(out.fp, t), c.result) << c.command;
        EXPECT_EQ(out.text(), c.message) << c.command;
        // op_command leaves the term to its caller, whether it accepts or refuses the command.
        zap_term(t);
    }
    // The names before the bad list element were declared.
    ASSERT_NE(find_entry("opl1", 2), nullptr);
    EXPECT_EQ(find_entry("opl1", 2)->is_op, 1);
    for (const char *name : {"**", "++"}) {
        ASSERT_NE(find_entry(name, 2), nullptr) << name;
        EXPECT_EQ(find_entry(name, 2)->op_type, XFX);
        EXPECT_EQ(find_entry(name, 2)->op_prec, 400);
    }

    std::string out;
    // Both ** and ++ are xfx at 400, so each needs arguments below 400 and neither can hold the
    // other: the second item fails. In the third, + at 500 can take both as arguments. Reading
    // goes on after the failure.
    EXPECT_EQ(read_all("a foo b. a ** b ++ c. a ** b + c ++ d.", &out),
              (std::vector<read_result>{{1, "foo(a,b)"}, {0, ""}, {1, "+(**(a,b),++(c,d))"}}));
    EXPECT_NE(out.find("could not be combined"), std::string::npos);
}

TEST_F(Ops, UserDeclaredPrefixPostfixAndLeftAssociative)
{
    // An x side needs an argument of lower precedence, a y side also takes an equal one. So "n
    // fact", itself at 200, can be the argument of a second fact under yf but not under xf. A name
    // followed directly by parentheses is an ordinary application, which is why nn(a, b) may have
    // two arguments. At 990, pp outranks | at 790 and takes the whole disjunction.
    struct op_case
    {
        const char *declarations;
        const char *text;
        read_result result;
    } cases[] = {
        {"op(200, xf, fact).", "n fact.", {1, "fact(n)"}},
        {"op(200, xf, fact).", "n fact fact.", {0, ""}},
        {"op(200, yf, fact).", "n fact fact.", {1, "fact(fact(n))"}},
        {"op(200, xf, fact).", "- n fact.", {1, "-(fact(n))"}},
        {"op(500, yfx, mm).", "a mm b mm c.", {1, "mm(mm(a,b),c)"}},
        {"op(500, xfy, mm).", "a mm b mm c.", {1, "mm(a,mm(b,c))"}},
        {"op(200, fy, nn).", "nn nn a.", {1, "nn(nn(a))"}},
        {"op(200, fx, nn).", "nn nn a.", {0, ""}},
        {"op(200, fx, nn).", "nn(a, b).", {1, "nn(a,b)"}},
        {"op(990, fx, pp).", "pp a | b.", {1, "pp(|(a,b))"}},
    };
    for (const auto &c : cases) {
        // Rows reuse these names with other types, so each must start without the declaration of
        // the row before.
        for (const char *name : {"fact", "mm", "nn", "pp"})
            language_test::undeclare_operator(name);
        term *d = read_one(c.declarations);
        ASSERT_NE(d, nullptr);
        output_capture msgs;
        ASSERT_EQ(op_command(msgs.fp, d), 1) << c.declarations;
        zap_term(d);
        std::string out;
        EXPECT_EQ(read_all(c.text, &out), (std::vector<read_result>{c.result}))
            << c.declarations << " " << c.text;
    }
}

TEST_F(Ops, InputRewrites)
{
    // A sign is folded only into a single unquoted number, and as text, so 99999999999 keeps all
    // its digits. A letter, a quoted '3' or a second argument prevents it. In -(-(3)) the inner
    // sign folds to the name -3, which the outer one then leaves alone.
    struct rewrite_case
    {
        const char *text;
        const char *rewritten;
    } cases[] = {
        {"a != b", "-(=(a,b))"},
        {"-(3)", "-3"},
        {"+(3)", "+3"},
        {"- 12", "-12"},
        {"-(x)", "-(x)"},
        {"-(3, 4)", "-(3,4)"},
        {"-(-(3))", "-(-3)"},
        {"-(99999999999)", "-99999999999"},
        {"-('3')", "-('3')"},
        {"f(a != b, -(3), +(7), g(c != d))", "f(-(=(a,b)),-3,+7,g(-(=(c,d))))"},
        {"[x != y]", "$cons(-(=(x,y)),$nil)"},
    };
    for (const auto &c : cases) {
        term *t = parse_raw(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        // The root can change, as when a != b gets a new - node on top, so the returned pointer
        // must replace the old one.
        t = input_rewrites(t);
        EXPECT_EQ(prefix_form(t), c.rewritten) << c.text;
        zap_term(t);
    }

    // The = node is the old != node, under a new - node.
    term *t = parse_raw("a != b");
    term *r = input_rewrites(t);
    EXPECT_NE(r, t);
    EXPECT_EQ(r->first_arg->arg, t);

    // Folding a sign frees the operator node and its link.
    term *n = parse_raw("-(3)");
    // The counters are running totals, so they are read after parsing and just before the rewrite,
    // and only the difference is compared.
    long term_frees = pool_usage[POOL_TERM].frees;
    long rel_frees = pool_usage[POOL_REL].frees;
    n = input_rewrites(n);
    EXPECT_EQ(n->kind, NAME);
    EXPECT_EQ(pool_usage[POOL_TERM].frees - term_frees, 1);
    EXPECT_EQ(pool_usage[POOL_REL].frees - rel_frees, 1);
    zap_term(n);

    // The output rewrite undoes the first.
    r = output_rewrite(r);
    EXPECT_EQ(r, t);
    EXPECT_EQ(prefix_form(r), "!=(a,b)");
    // r and t are the same node again, so this one call frees the whole term.
    zap_term(r);
}

TEST_F(Ops, OutputRewriteEverywhere)
{
    // Only a - directly above an = is rewritten, at whatever depth it stands. In -(-(a = b)) the
    // inner pair becomes != and the outer - stays.
    struct rewrite_case
    {
        const char *text;
        const char *rewritten;
    } cases[] = {
        {"-(a = b)", "!=(a,b)"},
        {"-(a = b) | c = d | -(e = f)", "|(!=(a,b),|(=(c,d),!=(e,f)))"},
        {"-(-(a = b))", "-(!=(a,b))"},
        {"-(p(a))", "-(p(a))"},
        {"-(a < b)", "-(<(a,b))"},
        {"f(-(g(-(a=b)) = c))", "f(!=(g(!=(a,b)),c))"},
    };
    for (const auto &c : cases) {
        term *t = parse_raw(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        long term_frees = pool_usage[POOL_TERM].frees;
        long rel_frees = pool_usage[POOL_REL].frees;
        t = output_rewrite(t);
        EXPECT_EQ(prefix_form(t), c.rewritten) << c.text;
        // One - node and its link freed per rewrite.
        std::string s = c.rewritten;
        // Counting != in the expected text gives the number of rewrites only because no input row
        // contains != itself. For f(!=(g(!=(a,b)),c)) it gives 2, so two terms and two links must
        // be freed.
        long rewrites = 0;
        for (std::size_t p = s.find("!="); p != std::string::npos; p = s.find("!=", p + 1))
            rewrites++;
        EXPECT_EQ(pool_usage[POOL_TERM].frees - term_frees, rewrites) << c.text;
        EXPECT_EQ(pool_usage[POOL_REL].frees - rel_frees, rewrites) << c.text;
        zap_term(t);
    }
}

} // namespace
} // namespace tarlo
