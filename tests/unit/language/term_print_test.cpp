#include "language/term_print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/options.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/reader.h"

namespace tarlo {
namespace {

// Terms for these tests are written in a plain prefix notation, so that they do not
// depend on the parser: f(a,+(b,c)); a name is any run of characters other than
// '(' ')' ','; "#3" is the variable numbered 3 without an input name and "#3=x2" the
// variable numbered 3 read as x2.
term *build(const char *s, int *pos)
{
    std::string name;
    while (s[*pos] && s[*pos] != '(' && s[*pos] != ')' && s[*pos] != ',')
        name += s[(*pos)++];
    term *t = new_term();
    if (name[0] == '#') {
        t->kind = VARIABLE;
        std::size_t eq = name.find('=');
        t->var_num = static_cast<unsigned short>(std::atoi(name.c_str() + 1));
        if (eq != std::string::npos)
            t->sym_num = static_cast<unsigned short>(find_or_add_symbol(name.c_str() + eq + 1, 0));
        return t;
    }
    std::vector<term *> args;
    if (s[*pos] == '(') {
        do {
            (*pos)++;
            args.push_back(build(s, pos));
        } while (s[*pos] == ',');
        EXPECT_EQ(s[*pos], ')') << s;
        (*pos)++;
    }
    t->kind = args.empty() ? NAME : COMPLEX;
    t->sym_num = static_cast<unsigned short>(
        find_or_add_symbol(name.c_str(), static_cast<int>(args.size())));
    rel **link = &t->first_arg;
    for (term *a : args) {
        rel *r = new_rel();
        r->arg = a;
        *link = r;
        link = &r->next_arg;
    }
    return t;
}

term *T(const char *s)
{
    int pos = 0;
    term *t = build(s, &pos);
    EXPECT_EQ(s[pos], '\0') << s;
    return t;
}

term *T(const std::string &s)
{
    return T(s.c_str());
}

// Everything a printing function writes to a stream, as a string.
template <typename F> std::string capture(F f)
{
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&buf, &size);
    f(fp);
    std::fclose(fp);
    std::string out(buf, size);
    std::free(buf);
    return out;
}

std::string printed(const term *t)
{
    return capture([t](std::FILE *fp) { print_term(fp, t); });
}

std::string pretty(const term *t, int depth)
{
    return capture([t, depth](std::FILE *fp) { pretty_print_term(fp, t, depth); });
}

// Gives (name, arity) an operator declaration of its own, for fixities the built-in
// table lacks.
void test_op(const char *name, int arity, int type, int prec)
{
    sym_ent *e = symbol_entry(find_or_add_symbol(name, arity));
    e->is_op = 1;
    e->op_type = type;
    e->op_prec = prec;
}

class TermPrint : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        option_defaults();
        declare_builtin_symbols();
        declare_builtin_operators();
        test_op("!", 1, XF, 100);
        test_op("fact", 1, XF, 100);
        test_op("^^", 1, FY, 300);
        test_op("neg", 1, FY, 300);
        test_op("<<", 2, YFX, 400);
        test_op("and", 2, XFY, 600);
    }
    void TearDown() override { option_defaults(); }
};

struct print_case
{
    const char *prefix; // the term in prefix notation
    const char *expect; // what print_term writes
    bool reread = true; // reading the output back gives the same term
};

// The output read back with the real reader, variables numbered in order of
// appearance.
term *reread(const std::string &text)
{
    std::FILE *in = std::tmpfile();
    std::fprintf(in, "%s.\n", text.c_str());
    std::rewind(in);
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *err = open_memstream(&buf, &size);
    int rc = 0;
    term *t = read_term(in, &rc, err);
    std::fclose(err);
    std::fclose(in);
    EXPECT_TRUE(t != nullptr && rc == 1) << text << ": " << std::string(buf, size);
    std::free(buf);
    if (t) {
        EXPECT_TRUE(assign_var_numbers(t)) << text;
    }
    return t;
}

void check_cases(const std::vector<print_case> &cases)
{
    for (const print_case &c : cases) {
        term *t = T(c.prefix);
        std::string out = printed(t);
        EXPECT_EQ(out, c.expect) << "term " << c.prefix;
        EXPECT_EQ(printed_length(t), static_cast<int>(std::strlen(c.expect)))
            << "term " << c.prefix;
        if (c.reread) {
            term *back = reread(out);
            if (back) {
                EXPECT_TRUE(terms_identical(t, back)) << out << " reads back as " <<
                    [back] { return capture([back](std::FILE *fp) { display_term(fp, back); }); }();
                zap_term(back);
            }
        }
        zap_term(t);
    }
}

TEST_F(TermPrint, InfixPrecedenceAndAssociativity)
{
    check_cases({
        {"+(a,b)", "a+b"},
        {"mod(a,b)", "a mod b"},
        {"=(=(a,b),c)", "(a=b)=c"},
        {"=(a,=(b,c))", "a= (b=c)"}, // a parenthesis is not one of the kinds that skip the space
        {"+(a,+(b,c))", "a+b+c"},    // xfy: the right side may have the same precedence
        {"+(+(a,b),c)", "(a+b)+c"},
        {"-(-(a,b),c)", "(a-b)-c"}, // xfx on both sides
        {"-(a,-(b,c))", "a- (b-c)"},
        {"<<(<<(a,b),c)", "a<<b<<c"}, // yfx: the left side may have the same precedence
        {"<<(a,<<(b,c))", "a<< (b<<c)"},
        {"*(+(a,b),c)", "(a+b)*c"},
        {"+(a,*(b,c))", "a+b*c"},
        {"&(p,|(q,r))", "p& (q|r)"},
        {"|(&(p,q),r)", "p&q|r"},
        {"->(p,<->(q,r))", "p-> (q<->r)"},
        {"and(p,and(q,r))", "p and q and r"},
        {"and(+(a,b),c)", "a+b and c"},
        {"=(a,$cons(b,$nil))", "a=[b]"},
        {"=($nil,a)", "[]=a"},
        {"f(+(a,b),=(c,d))", "f(a+b,c=d)"},
        {"!=(#0,#1)", "x!=y", false}, // read back as -(x=y)
    });
}

TEST_F(TermPrint, PrefixAndPostfixSpacing)
{
    check_cases({
        {"+(a,-(b))", "a+ -b"},
        {"-(+(a,b))", "-(a+b)"},
        {"-(-(a))", "-(-a)"}, // fx: an argument of the same precedence is wrapped
        {"-(mod(a,b))", "-a mod b"},
        {"f(-(a),-(b))", "f(-a,-b)"},
        {"^^(^^(a))", "^^ ^^a"}, // fy chains, the two names kept apart
        {"^^($cons(a,$nil))", "^^[a]"},
        {"neg(a)", " neg a"}, // alphanumeric operators always get both spaces
        {"f(neg(a))", "f( neg a)"},
        {"!(a)", "a! "}, // postfix: always a space after
        {"!(++)", "++ ! "},
        {"!(+(a,b))", "(a+b)! "},
        {"+(a,!(b))", "a+b! "},
        {"fact(a)", "a fact "},
        {"=(!(a),b)", "a! =b"},
    });
}

TEST_F(TermPrint, SymbolOperatorNextToSymbolOrNumberOperand)
{
    // Signed numbers are names such as -3, made of symbol characters followed by
    // digits: a space keeps them apart from a preceding symbol operator.
    check_cases({
        {"=(a,-3)", "a= -3"},
        {"*(a,-3)", "a* -3", false}, // -3 is a name only after reading
        {"=(a,++)", "a= ++"},
        {"=(++,a)", "++ =a"},
        {"=(++,++)", "++ = ++"},
        {"mod(a,-3)", "a mod -3", false},
        {"-(-3)", "- -3", false},
        {"=(a,3)", "a=3"},
        {"=(a,#3=X1)", "a=X1", false},
    });
}

TEST_F(TermPrint, Lists)
{
    check_cases({
        {"$cons(a,$cons(b,#0))", "[a,b|x]"},
        {"$cons(a,$cons(b,#5=Tail))", "[a,b|Tail]", false},
        {"$nil", "[]"},
        {"$cons(a,$nil)", "[a]"},
        {"$cons(a,$cons(b,$nil))", "[a,b]"},
        {"$cons(a,b)", "[a|b]"},
        {"$cons($nil,$nil)", "[[]]"},
        {"$cons($cons(a,$nil),$cons(+(b,c),$nil))", "[[a],b+c]"},
        {"f($nil,$cons(a,$nil))", "f([],[a])"},
    });
}

TEST_F(TermPrint, Quantified)
{
    check_cases({
        {"$Quantified(all,#0,exists,#1,|(p(#0,#1),q))", "all x exists y (p(x,y)|q)"},
        {"&($Quantified(all,#0,p(#0)),q)", "(all x p(x))&q"},
        {"&(q,$Quantified(all,#0,p(#0)))", "q& (all x p(x))"},
        {"-($Quantified(all,#0,p(#0)))", "-(all x p(x))"},
        {"$Quantified(all,#0,-(p(#0)))", "all x (-p(x))"},
        {"$Quantified(all,#0,$Quantified(exists,#1,p(#0,#1)))", "all x (exists y p(x,y))"},
    });
}

TEST_F(TermPrint, DisplayTerms)
{
    Flags[DISPLAY_TERMS].val = 1;
    check_cases({
        {"+(a,b)", "+(a,b)"},
        {"$cons(a,$nil)", "$cons(a,$nil)"},
        {"$nil", "$nil"},
        {"-(=(#0,#1=y7))", "-(=(x,y7))"},
        {"$Quantified(all,#0,p(#0))", "$Quantified(all,x,p(x))"},
    });
    term *t = T("f(a)");
    EXPECT_EQ(capture([t](std::FILE *fp) { display_term(fp, t); }), "f(a)");
    zap_term(t);
    EXPECT_EQ(capture([](std::FILE *fp) { display_term(fp, nullptr); }),
              "<display_term gets NULL pointer>");
    EXPECT_EQ(printed(nullptr), "<display_term gets NULL pointer>");
}

TEST_F(TermPrint, NullTerm)
{
    EXPECT_EQ(printed(nullptr), "<write_term gets NULL pointer>");
    EXPECT_EQ(printed_length(nullptr),
              static_cast<int>(std::strlen("<write_term gets NULL pointer>")));
}

TEST_F(TermPrint, GeneratedVariableNames)
{
    struct var_case
    {
        int num;
        const char *plain;
        const char *prolog;
    };
    const var_case cases[] = {
        {0, "x", "A"},           {1, "y", "B"},     {2, "z", "C"},     {3, "u", "D"},
        {4, "v", "E"},           {5, "w", "F"},     {6, "v6", "G"},    {25, "v25", "Z"},
        {26, "v26", "A1"},       {27, "v27", "B1"}, {52, "v52", "A2"}, {63, "v63", "L2"},
        {4161, "v4161", "B160"},
    };
    for (const var_case &c : cases) {
        term *v = new_term();
        v->kind = VARIABLE;
        v->var_num = static_cast<unsigned short>(c.num);
        Flags[PROLOG_STYLE_VARIABLES].val = 0;
        EXPECT_EQ(capture([v](std::FILE *fp) { print_variable(fp, v); }), c.plain) << c.num;
        EXPECT_EQ(printed(v), c.plain) << c.num;
        Flags[PROLOG_STYLE_VARIABLES].val = 1;
        EXPECT_EQ(capture([v](std::FILE *fp) { print_variable(fp, v); }), c.prolog) << c.num;
        EXPECT_EQ(printed_length(v), static_cast<int>(std::strlen(c.prolog))) << c.num;
        free_term(v);
    }
}

TEST_F(TermPrint, InputNamedVariables)
{
    // The input name wins over the number, whatever the variable style.
    for (int prolog = 0; prolog <= 1; prolog++) {
        Flags[PROLOG_STYLE_VARIABLES].val = prolog;
        check_cases({
            {"#0=x2", "x2", prolog == 0},
            {"f(#7=x2,#0)", prolog ? "f(x2,A)" : "f(x2,x)", false},
            {"+(#0=Abc,-(#1=_x))", "Abc+ -_x", prolog == 1},
        });
    }
}

TEST_F(TermPrint, BirdPrint)
{
    Flags[BIRD_PRINT].val = 1;
    check_cases({
        {"a(a(s,k),k)", "s k k", false},
        {"a(s,a(k,k))", "s (k k)", false},
        {"a(a(s,k),a(k,k))", "s k (k k)", false},
        {"a(#0,a(#1,#2))", "x (y z)", false},
        {"a(s,f(a(k,k)))", "s f(k k)", false},
        {"=(a(a(s,k),k),#0)", "s k k=x", false},
        {"f(a(s,k),b)", "f(s k,b)", false},
        {"a(a(a(b,c),d),a(e,a(f,g)))", "b c d (e (f g))", false},
        {"a(s,a)", "s a", false},
    });
    Flags[BIRD_PRINT].val = 0;
    check_cases({{"a(a(s,k),k)", "a(a(s,k),k)"}});
}

TEST_F(TermPrint, PrintVariantsAddNewlineOrPeriod)
{
    term *t = T("+(a,b)");
    EXPECT_EQ(capture([t](std::FILE *fp) { print_term_period(fp, t); }), "a+b.\n");
    ::testing::internal::CaptureStdout();
    print_term_nl(t);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a+b\n");
    int last_kind = 2;
    EXPECT_EQ(capture([t, &last_kind](std::FILE *fp) { write_term(fp, t, 499, &last_kind); }),
              "(a+b)");
    EXPECT_EQ(last_kind, 2);
    zap_term(t);
}

TEST_F(TermPrint, WriteTermReportsLastKind)
{
    struct kind_case
    {
        const char *prefix;
        int expect;
    };
    const kind_case cases[] = {
        {"abc", 6}, {"++", 7}, {"#3", 6}, {"$nil", 2}, {"f(a)", 2}, {"+(a,++)", 7}, {"!(a)", 2},
    };
    for (const kind_case &c : cases) {
        term *t = T(c.prefix);
        int last_kind = 2;
        capture([t, &last_kind](std::FILE *fp) { write_term(fp, t, 1000, &last_kind); });
        EXPECT_EQ(last_kind, c.expect) << c.prefix;
        zap_term(t);
    }
    // A prefix symbol operator keeps apart from whatever the caller wrote last,
    // except after an opening parenthesis or punctuation.
    const int before[] = {1, 2, 6, 7};
    const char *expect[] = {"-a", "-a", " -a", " -a"};
    term *t = T("-(a)");
    for (int i = 0; i < 4; i++) {
        int last_kind = before[i];
        EXPECT_EQ(capture([t, &last_kind](std::FILE *fp) { write_term(fp, t, 1000, &last_kind); }),
                  expect[i])
            << "last_kind " << before[i];
        EXPECT_EQ(last_kind, 6);
    }
    zap_term(t);
}

std::string repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

TEST_F(TermPrint, PrettyPrintOneLineOrBroken)
{
    Parms[PRETTY_PRINT_INDENT].val = 4;
    const std::string a40(40, 'a'), b40(40, 'b');

    term *short_term = T("f(g(a),+(b,c))");
    EXPECT_EQ(pretty(short_term, 0), "f(g(a),b+c)");
    EXPECT_EQ(pretty(short_term, 2), "        f(g(a),b+c)");
    zap_term(short_term);

    term *name = T("abc");
    EXPECT_EQ(pretty(name, 1), "    abc");
    zap_term(name);

    // 84 characters on one line: one argument per line.
    term *t = T("p(" + a40 + "," + b40 + ")");
    EXPECT_EQ(pretty(t, 0), "p(\n    " + a40 + ",\n    " + b40 + "\n)");
    zap_term(t);

    term *nested = T("q(p(" + a40 + "," + b40 + "),c)");
    EXPECT_EQ(pretty(nested, 0),
              "q(\n    p(\n        " + a40 + ",\n        " + b40 + "\n    ),\n    c\n)");
    zap_term(nested);

    // A too long operator term is written in prefix form.
    term *op = T("+(" + a40 + "," + b40 + ")");
    EXPECT_EQ(pretty(op, 0), "+(\n    " + a40 + ",\n    " + b40 + "\n)");
    zap_term(op);
}

TEST_F(TermPrint, PrettyPrintLineLimitIsEighty)
{
    Parms[PRETTY_PRINT_INDENT].val = 4;
    const std::string n76(76, 'n'), n77(77, 'n');
    term *fits = T("f(" + n76 + ")"); // 79 characters
    term *over = T("f(" + n77 + ")"); // 80 characters
    EXPECT_EQ(pretty(fits, 0), "f(" + n76 + ")");
    EXPECT_EQ(pretty(over, 0), "f(\n    " + n77 + "\n)");
    // At depth 1 the indentation counts: 4 + 79 is too long.
    EXPECT_EQ(pretty(fits, 1), "    f(\n        " + n76 + "\n    )");
    zap_term(fits);
    zap_term(over);
}

// A term of 100 arguments of 120-character names: more than 10000 characters.
std::string long_term_text()
{
    std::string s = "f(";
    for (int i = 0; i < 100; i++) {
        std::string name(120, 'c');
        name += std::to_string(i);
        s += (i ? "," : "") + name;
    }
    return s + ")";
}

TEST_F(TermPrint, PrettyPrintOfHugeTermDoesNotOverflowIndentation)
{
    // printed_length is MAX_INT here; adding the indentation must not wrap around
    // to a small number that would put the term on one line.
    Parms[PRETTY_PRINT_INDENT].val = 16;
    term *t = T(long_term_text());
    ASSERT_EQ(printed_length(t), MAX_INT);
    std::string out = pretty(t, 3);
    const std::string ind(48, ' ');
    EXPECT_EQ(out.substr(0, 51), ind + "f(\n");
    EXPECT_EQ(out.substr(out.size() - 50), "\n" + ind + ")");
    EXPECT_EQ(out.substr(51, 64 + 120), std::string(64, ' ') + std::string(120, 'c'));
    zap_term(t);
}

TEST_F(TermPrint, PrintedLengthLimit)
{
    // f( + 39 names of 250 + one of r + 39 commas + ) = 9792 + r characters.
    auto make = [](int r) {
        std::string s = "f(";
        for (int i = 0; i < 39; i++) {
            std::string name(247, 'd');
            char num[4];
            std::snprintf(num, sizeof num, "%03d", i);
            s += name + num + ",";
        }
        return T(s + std::string(r, 'e') + ")");
    };
    term *t9999 = make(207);
    term *t10000 = make(208);
    EXPECT_EQ(printed(t9999).size(), 9999u);
    EXPECT_EQ(printed_length(t9999), 9999);
    EXPECT_EQ(printed(t10000).size(), 10000u);
    EXPECT_EQ(printed_length(t10000), MAX_INT);
    zap_term(t9999);
    zap_term(t10000);
}

TEST_F(TermPrint, PrintedLengthOfExponentiallySharedTermIsCheap)
{
    // t(i+1) = f(t(i), t(i)) with both links to one node: 2^60 leaves when printed.
    constexpr int LEVELS = 60;
    std::vector<term *> nodes;
    term *t = T("a");
    nodes.push_back(t);
    int f = find_or_add_symbol("f", 2);
    for (int i = 0; i < LEVELS; i++) {
        term *n = new_term();
        n->kind = COMPLEX;
        n->sym_num = static_cast<unsigned short>(f);
        n->first_arg = new_rel();
        n->first_arg->arg = t;
        n->first_arg->next_arg = new_rel();
        n->first_arg->next_arg->arg = t;
        nodes.push_back(n);
        t = n;
    }
    EXPECT_EQ(printed_length(t), MAX_INT);
    Flags[DISPLAY_TERMS].val = 1;
    EXPECT_EQ(printed_length(t), MAX_INT);
    for (term *n : nodes) {
        if (n->first_arg) {
            free_rel(n->first_arg->next_arg);
            free_rel(n->first_arg);
        }
        free_term(n);
    }
}

TEST_F(TermPrint, DeeplyNestedTerms)
{
    constexpr int DEPTH = 5000;
    struct deep_case
    {
        std::string open, leaf, close, expect_open, expect_close;
    };
    const deep_case cases[] = {
        {"f(", "a", ")", "f(", ")"},
        {"-(", "a", ")", "-(", ")"},  // each level wrapped: fx
        {"+(a,", "b", ")", "a+", ""}, // xfy chain, no parentheses
        {"$cons(", "$nil", ",$nil)", "[", "]"},
        {"$Quantified(all,#0,", "p", ")", "all x (", ")"},
    };
    for (const deep_case &c : cases) {
        term *t = T(repeat(c.open, DEPTH) + c.leaf + repeat(c.close, DEPTH));
        std::string leaf = c.leaf == "$nil" ? "[]" : c.leaf;
        std::string expect = repeat(c.expect_open, DEPTH) + leaf + repeat(c.expect_close, DEPTH);
        if (c.open == "-(") // the outermost prefix term needs no parentheses of its own
            expect = "-" + repeat("(-", DEPTH - 1) + "a" + repeat(")", DEPTH - 1);
        if (c.open[1] == 'Q') // nor the outermost quantified formula
            expect = "all x " + repeat("(all x ", DEPTH - 1) + "p" + repeat(")", DEPTH - 1);
        EXPECT_EQ(printed(t), expect) << c.open;
        EXPECT_EQ(printed_length(t), MAX_INT) << c.open;
        Flags[DISPLAY_TERMS].val = 1;
        EXPECT_GT(printed(t).size(), static_cast<std::size_t>(2 * DEPTH)) << c.open;
        Flags[DISPLAY_TERMS].val = 0;
        zap_term(t);
    }

    Flags[BIRD_PRINT].val = 1;
    term *bird = T(repeat("a(s,", DEPTH) + "k" + repeat(")", DEPTH));
    EXPECT_EQ(printed(bird), repeat("s (", DEPTH - 1) + "s k" + repeat(")", DEPTH - 1));
    zap_term(bird);
    Flags[BIRD_PRINT].val = 0;

    // Pretty printing breaks every level whose subterm is 80 characters or more:
    // f^n(a) is 3n + 1 characters, so the levels with n >= 27 are broken.
    Parms[PRETTY_PRINT_INDENT].val = 0;
    term *f = T(repeat("f(", DEPTH) + "a" + repeat(")", DEPTH));
    const int broken = DEPTH - 26;
    EXPECT_EQ(pretty(f, 0), repeat("f(\n", broken) + repeat("f(", 26) + "a" + repeat(")", 26) +
                                repeat("\n)", broken));
    zap_term(f);
}

} // namespace
} // namespace tarlo
