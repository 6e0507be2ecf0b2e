// Clausification: the worked examples of a run, each step's rules, the optional
// propositional simplification, the limits, and formulas too big or too deep for a
// careless implementation.
#include <gtest/gtest.h>

#include <string>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "formula/clausify.h"
#include "formula/formula.h"
#include "unit/formula/formula_test_support.h"

namespace tarlo {
namespace {

using formula_test::clauses_of;
using formula_test::expect_in_fresh_run;
using formula_test::output_capture;
using formula_test::printed;
using formula_test::read_text;
using formula_test::repeat;
using formula_test::shapes_of;
using formula_test::take_clauses;

class Clausify : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        formula_test::init_language();
        option_defaults();
    }
    void TearDown() override { option_defaults(); }
};

// Clause text and shapes of one formula.
std::string clauses_and_shapes(const std::string &text)
{
    formula *f = read_text(text);
    if (!f)
        return "<read failed>\n";
    list *l = clausify(f);
    std::string shapes = shapes_of(l);
    return take_clauses(l) + shapes;
}

std::string constant_warning(const char *name, const char *formula_text)
{
    return std::string("\nWARNING, the following formula has constant '") + name +
           "', whose\nname may be misinterpreted by the user as a variable.\n" + formula_text +
           "\n";
}

TEST_F(Clausify, SkolemSymbolsOfARunInnerQuantifierFirst)
{
    expect_in_fresh_run(
        [] {
            std::string out;
            for (const char *text :
                 {"exists x p(x)", "all x exists y p(x,y)", "exists x exists y q(x,y)",
                  "all x all y exists z p(x,y,z)", "exists x (p(x) & (all x q(x)))"})
                out += clauses_of(text);
            for (const char *name : {"$c1", "$c2", "$c3", "$c4"})
                out += std::string(name) +
                       " skolem=" + std::to_string(is_skolem(find_or_add_symbol(name, 0))) + "\n";
            out += "$f1 skolem=" + std::to_string(is_skolem(find_or_add_symbol("$f1", 1))) + "\n";
            out += "$f2 skolem=" + std::to_string(is_skolem(find_or_add_symbol("$f2", 2))) + "\n";
            return out;
        },
        "0 [] p($c1).\n"
        "0 [] p(x,$f1(x)).\n"
        "0 [] q($c3,$c2).\n"
        "0 [] p(x,y,$f2(x,y)).\n"
        // The replacement of x stops below the quantifier that binds x again.
        "0 [] p($c4).\n"
        "0 [] q(x).\n"
        "$c1 skolem=1\n$c2 skolem=1\n$c3 skolem=1\n$c4 skolem=1\n$f1 skolem=1\n$f2 skolem=1\n");
}

TEST_F(Clausify, TightSkolemTermsTakeOnlyTheVariablesOfTheirBody)
{
    struct
    {
        bool tight;
        const char *text;
        const char *clauses;
    } cases[] = {
        // Off, the Skolem term takes every universal variable in scope.
        {false, "all x (p(x) | (exists y q(y)))", "0 [] p(x)|q($f1(x)).\n"},
        // On, a witness that depends on none of them is a constant ...
        {true, "all x (p(x) | (exists y q(y)))", "0 [] p(x)|q($c1).\n"},
        // ... and one that depends on some takes those, in the order of the scope.
        {true, "all x all y (r(x) -> (exists z s(x,z)))", "0 [] -r(x)|s(x,$f1(x)).\n"},
        {true, "all x all y all z exists w p(z,w,x)", "0 [] p(z,$f1(x,z),x).\n"},
        // An x bound again below the quantifier is not the outer one.
        {true, "all x (p(x) | (exists y (all x q(x,y))))", "0 [] p(x)|q(x1,$c1).\n"},
        // The inner witness is made first; the outer one depends on x through it.
        {true, "all x exists y exists z (p(x,z) & q(y,z))",
         "0 [] p(x,$f1(x)).\n0 [] q($f2(x),$f1(x)).\n"},
        // A witness over an enclosing existential's variable depends on what that
        // one may depend on: z on x through y, though made before y's term ...
        {true, "all x exists y (p(x,y) & (exists z -q(z,y)))",
         "0 [] p(x,$f2(x)).\n0 [] -q($f1(x),$f2(x)).\n"},
        // ... but not on universal variables bound inside that existential.
        {true, "exists y all x (p(x,y) | (exists z q(z,y)))", "0 [] p(x,$c2)|q($c1,$c2).\n"},
    };
    for (const auto &c : cases)
        expect_in_fresh_run(
            [&c] {
                tight_skolem = c.tight;
                std::string out = clauses_of(c.text);
                tight_skolem = false;
                return out;
            },
            c.clauses);
}

TEST_F(Clausify, DisequalitiesDefiningAVariableAreResolvedAway)
{
    struct
    {
        bool on;
        const char *text;
        const char *clauses;
    } cases[] = {
        {false, "all x all y (y != f(x) | p(x,y))", "0 [] y!=f(x)|p(x,y).\n"},
        {true, "all x all y (y != f(x) | p(x,y))", "0 [] p(x,f(x)).\n"},
        {true, "all x (x != a | p(x))", "0 [] p(a).\n"},
        // One after the other, with the substitution of the first in the second.
        {true, "all x all y all z (x = y & y = z -> p(x,z))", "0 [] p(z,z).\n"},
        // Literals made equal by it are merged.
        {true, "all x all y (x != y | p(x) | p(y))", "0 [] p(y).\n"},
        // Not when the variable occurs in the other side, nor positive, nor alone.
        {true, "all x (x != f(x) | p(x))", "0 [] x!=f(x)|p(x).\n"},
        {true, "all x all y (x = y | p(x))", "0 [] x=y|p(x).\n"},
        {true, "all x all y (x != y)", "0 [] x!=y.\n"},
    };
    for (const auto &c : cases)
        expect_in_fresh_run(
            [&c] {
                eliminate_disequalities = c.on;
                std::string out = clauses_of(c.text);
                eliminate_disequalities = false;
                return out;
            },
            c.clauses);
}

TEST_F(Clausify, QuantifiersRebindingANameGetFreshNames)
{
    expect_in_fresh_run(
        [] {
            std::string out = clauses_and_shapes("(all x p(x)) & (all x q(x))");
            // Inside its own scope (Skolemization renames it) ...
            out += clauses_and_shapes("all x (p(x) | (all x q(x)))");
            // ... and side by side (unique_universal_vars does); the counter goes on.
            out += clauses_and_shapes("(all x p(x)) | (all x q(x))");
            return out;
        },
        "0 [] p(x).\n0 [] q(x1).\np(#0)\nq(#0)\n"
        "0 [] p(x)|q(x2).\np(#0) | q(#1)\n"
        "0 [] p(x)|q(x3).\np(#0) | q(#1)\n");
}

TEST_F(Clausify, VariablesNamedLikeConstantsAreRenamed)
{
    expect_in_fresh_run([] { return clauses_and_shapes("all a p(a)"); }, "0 [] p(x1).\np(#0)\n");
    // A fresh name skips every name some symbol already has (here the constant x1,
    // which draws the warning of its own).
    expect_in_fresh_run([] { return clauses_and_shapes("all x (p(x) & (all x q(x,x1)))"); },
                        constant_warning("x1", "p(x)&q(x2,x1)") +
                            "0 [] p(x).\n0 [] q(x2,x1).\np(#0)\nq(#0,x1)\n");
    // With prolog_style_variables the fresh names are X1, X2, ... and x is a constant
    // like any other.
    expect_in_fresh_run(
        [] {
            Flags[PROLOG_STYLE_VARIABLES].val = 1;
            return clauses_and_shapes("all a p(a,x)");
        },
        "0 [] p(X1,x).\np(#0,x)\n");
}

TEST_F(Clausify, ConstantsNamedLikeVariablesAreWarnedAbout)
{
    struct
    {
        const char *in;
        std::string warnings;
        std::string out;
    } cases[] = {
        {"p(x) & q(x)", constant_warning("x", "p(x)&q(x)") + constant_warning("x", "p(x)&q(x)"),
         "0 [] p(x).\n0 [] q(x).\np(x)\nq(x)\n"},
        // Only the x outside the quantifier's scope stays a constant.
        {"p(x) & (all x q(x))", constant_warning("x", "p(x)&q(x)"),
         "0 [] p(x).\n0 [] q(x).\np(x)\nq(#0)\n"},
        // A propositional atom is looked at itself; a predicate symbol is not.
        {"x | y(a) | p(f(z))",
         constant_warning("x", "x|y(a)|p(f(z))") + constant_warning("z", "x|y(a)|p(f(z))"),
         "0 [] x|y(a)|p(f(z)).\nx | y(a) | p(f(z))\n"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        std::string out = clauses_and_shapes(c.in);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.warnings) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST_F(Clausify, NegationNormalForm)
{
    struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"p -> q", "-p|q"},
        {"-(p -> q)", "p& -q"},
        {"-(-(-(p)))", "-p"},
        {"-(all x p(x))", "exists x (-p(x))"},
        {"-(exists x (p(x) & q))", "all x (-p(x)| -q)"},
        {"-(p & (q | -r))", "-p| -q&r"},
        {"p <-> q", "(-p|q)& (p| -q)"},
        {"-(p <-> q)", "(p|q)& (-p| -q)"},
        {"(p -> q) -> r", "p& -q|r"},
    };
    for (const auto &c : cases) {
        formula *f = nnf(read_text(c.in));
        EXPECT_EQ(printed(f), c.out) << c.in;
        zap_formula(f);
    }
}

TEST_F(Clausify, BiconditionalsAndDistributionOrder)
{
    struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"-(p <-> q)", "0 [] p|q.\n0 [] -p| -q.\n"},
        {"p <-> q", "0 [] -p|q.\n0 [] p| -q.\n"},
        {"(p & q) | r", "0 [] p|r.\n0 [] q|r.\n"},
        {"r | (p & q)", "0 [] r|p.\n0 [] r|q.\n"},
        {"(a & b) | (c & d)", "0 [] a|c.\n0 [] a|d.\n0 [] b|c.\n0 [] b|d.\n"},
        {"(a & b) | c | (d & e)", "0 [] a|c|d.\n0 [] a|c|e.\n0 [] b|c|d.\n0 [] b|c|e.\n"},
        {"(p -> q) -> r", "0 [] p|r.\n0 [] -q|r.\n"},
        {"p | q | p", "0 [] p|q.\n"}, // the later duplicate literal is merged away
        {"a = b -> c != d", "0 [] a!=b|c!=d.\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clauses_of(c.in), c.out) << c.in;
}

TEST_F(Clausify, SimplifyFolSetAndClear)
{
    struct
    {
        const char *in;
        const char *set;
        const char *clear;
    } cases[] = {
        {"p | -p", "", "0 [] p| -p.\n"},
        {"p & -p", "0 [] $F.\n", "0 [] p.\n0 [] -p.\n"},
        {"(p | q) & p", "0 [] p.\n", "0 [] p|q.\n0 [] p.\n"},
        {"p & q & p", "0 [] p.\n0 [] q.\n", "0 [] p.\n0 [] q.\n0 [] p.\n"},
        {"(p | q) & (p | q | r)", "0 [] p|q.\n", "0 [] p|q.\n0 [] p|q|r.\n"},
        {"p | (p & q)", "0 [] p.\n", "0 [] p.\n0 [] p|q.\n"},
        {"(p & q) | -p", "0 [] q| -p.\n", "0 [] p| -p.\n0 [] q| -p.\n"},
        {"all x (p(x) | -p(x))", "", "0 [] p(x)| -p(x).\n"},
        // Different variables are different terms: no tautology here.
        {"all x all y (p(x) | -p(y))", "0 [] p(x)| -p(y).\n", "0 [] p(x)| -p(y).\n"},
        {"all x all y (p(x) & p(y))", "0 [] p(x).\n0 [] p(y).\n", "0 [] p(x).\n0 [] p(y).\n"},
    };
    for (const auto &c : cases) {
        Flags[SIMPLIFY_FOL].val = 1;
        EXPECT_EQ(clauses_of(c.in), c.set) << "set: " << c.in;
        Flags[SIMPLIFY_FOL].val = 0;
        EXPECT_EQ(clauses_of(c.in), c.clear) << "clear: " << c.in;
    }
}

TEST_F(Clausify, Entailment)
{
    struct
    {
        const char *a;
        const char *b;
        int result;
    } cases[] = {
        {"p", "p | q", 1},
        {"p | q", "p", 0},
        {"p & q", "p", 1},
        {"p", "p & q", 0},
        {"p | q", "p | q | r", 1},
        {"p & q & r", "q & p", 1},
        {"p", "q", 0},
        {"-p", "-p | q", 1},
        {"-p", "p | q", 0},
        {"(p | q) & r", "p | q", 1},
    };
    for (const auto &c : cases) {
        formula *a = read_text(c.a);
        formula *b = read_text(c.b);
        EXPECT_EQ(entails(a, b), c.result) << c.a << " |= " << c.b;
        zap_formula(a);
        zap_formula(b);
    }
    // The empty disjunction (false) entails anything; anything entails the empty
    // conjunction (true).
    formula *p = read_text("p");
    formula *empty_or = get_formula();
    empty_or->type = OR;
    formula *empty_and = get_formula();
    empty_and->type = AND;
    EXPECT_EQ(entails(empty_or, p), 1);
    EXPECT_EQ(entails(p, empty_and), 1);
    EXPECT_EQ(entails(p, empty_or), 0);
    for (formula *f : {p, empty_or, empty_and})
        zap_formula(f);
}

TEST_F(Clausify, SkolemizationErrorsLeaveTheNodeAlone)
{
    struct
    {
        const char *in;
        const char *message;
    } cases[] = {
        {"p -> q", "ERROR, skolem gets: p->q\n"},
        {"r & (p <-> q)", "ERROR, skolem gets: p<->q\n"},
        {"-(p & q)", "ERROR, skolem gets negated non-atom: -(p&q)\n"},
    };
    for (const auto &c : cases) {
        formula *f = read_text(c.in);
        formula *before = copy_formula(f);
        testing::internal::CaptureStdout();
        f = skolemize(f);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.in;
        EXPECT_TRUE(formulas_identical(f, before)) << c.in;
        zap_formula(f);
        zap_formula(before);
    }
}

std::string quantified_over(int n)
{
    std::string prefix = "all";
    std::string args;
    for (int i = 1; i <= n; i++) {
        prefix += " x" + std::to_string(i);
        args += (i > 1 ? "," : "") + std::string("x") + std::to_string(i);
    }
    return prefix + " p(" + args + ")";
}

TEST_F(Clausify, AtMostSixtyFourVariablesInAClause)
{
    formula *f = read_text(quantified_over(64));
    list *l = clausify(f);
    const term *atom = l->first->literals->atom;
    int expected = 0;
    for (const rel *r = atom->first_arg; r; r = r->next_arg, expected++) {
        EXPECT_EQ(r->arg->kind, VARIABLE);
        EXPECT_EQ(r->arg->var_num, expected);
    }
    EXPECT_EQ(expected, 64);
    take_clauses(l);
    EXPECT_EXIT(clausify(read_text(quantified_over(65))),
                testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "\\*\\*\\*\\*\\*\\*\\*\\*\\*\\* disj_to_clause, too many variables in clause, "
                "max is 64\\.\n");
}

std::string pairs(int n)
{
    std::string s;
    for (int i = 1; i <= n; i++)
        s += (i > 1 ? " | " : "") + std::string("(a") + std::to_string(i) + " & b" +
             std::to_string(i) + ")";
    return s;
}

TEST_F(Clausify, DistributionKeepsItsOrderWhereItFits)
{
    formula *f = read_text(pairs(10));
    list *l = clausify(f);
    int count = 0;
    std::string first, second, last;
    for (const clause *c = l->first; c; c = c->next_in_list, count++) {
        output_capture out;
        print_clause(out.fp, c);
        if (count == 0)
            first = out.text();
        if (count == 1)
            second = out.text();
        last = out.text();
    }
    EXPECT_EQ(count, 1024);
    EXPECT_EQ(first, "0 [] a1|a2|a3|a4|a5|a6|a7|a8|a9|a10.\n");
    EXPECT_EQ(second, "0 [] a1|a2|a3|a4|a5|a6|a7|a8|a9|b10.\n");
    EXPECT_EQ(last, "0 [] b1|b2|b3|b4|b5|b6|b7|b8|b9|b10.\n");
    take_clauses(l);
}

TEST_F(Clausify, ExponentialDistributionStopsAtMaxMem)
{
    // 2^30 clauses do not fit: the run must stop through the allocator's max_mem end.
    EXPECT_EXIT(
        {
            Parms[MAX_MEM].val = static_cast<int>(total_kbytes()) + 2000;
            Flags[SIMPLIFY_FOL].val = 0;
            formula *f = read_text(pairs(30));
            clausify(f);
            std::_Exit(0);
        },
        testing::ExitedWithCode(MAX_MEM_EXIT), "Search stopped in tp_alloc by max_mem option");
    // The same with simplification on, which compares children at every step (so a
    // smaller margin keeps this quick).
    EXPECT_EXIT(
        {
            Parms[MAX_MEM].val = static_cast<int>(total_kbytes()) + 300;
            Flags[SIMPLIFY_FOL].val = 1;
            formula *f = read_text(pairs(30));
            clausify(f);
            std::_Exit(0);
        },
        testing::ExitedWithCode(MAX_MEM_EXIT), "Search stopped in tp_alloc by max_mem option");
}

int clause_count(const list *l)
{
    int n = 0;
    for (const clause *c = l->first; c; c = c->next_in_list)
        n++;
    return n;
}

TEST_F(Clausify, DefinitionalNamingIsOffByDefault)
{
    EXPECT_FALSE(definitional_cnf);
    // Off, the three pairs distribute to all eight clauses in the usual order.
    EXPECT_EQ(clauses_of(pairs(3)), "0 [] a1|a2|a3.\n0 [] a1|a2|b3.\n0 [] a1|b2|a3.\n"
                                    "0 [] a1|b2|b3.\n0 [] b1|a2|a3.\n0 [] b1|a2|b3.\n"
                                    "0 [] b1|b2|a3.\n0 [] b1|b2|b3.\n");
}

TEST_F(Clausify, DefinitionalNamingOfConjunctionsInDisjunctions)
{
    struct
    {
        std::string text;
        int limit;
        std::string clauses;
    } cases[] = {
        // Within the limit nothing is named: the clauses are the classic ones.
        {pairs(3), 8,
         "0 [] a1|a2|a3.\n0 [] a1|a2|b3.\n0 [] a1|b2|a3.\n0 [] a1|b2|b3.\n"
         "0 [] b1|a2|a3.\n0 [] b1|a2|b3.\n0 [] b1|b2|a3.\n0 [] b1|b2|b3.\n"},
        // Over it, the first largest conjunction is named; its definition follows.
        {pairs(3), 4,
         "0 [] $def1|a2|a3.\n0 [] $def1|a2|b3.\n0 [] $def1|b2|a3.\n0 [] $def1|b2|b3.\n"
         "0 [] -$def1|a1.\n0 [] -$def1|b1.\n"},
        // The new atom takes the variables of what it names, in order of occurrence.
        {"all x all y ((p(x) & q(y) & r(y)) | (s(x) & t(x)))", 2,
         "0 [] $def1(x,y)|s(x).\n0 [] $def1(x,y)|t(x).\n"
         "0 [] -$def1(x,y)|p(x).\n0 [] -$def1(x,y)|q(y).\n0 [] -$def1(x,y)|r(y).\n"},
        // Inner disjunctions are named first, bottom-up, and named atoms count as one.
        {"(a & (b | (c & d & e))) | f", 2,
         "0 [] a|f.\n0 [] b|$def1|f.\n0 [] -$def1|c.\n0 [] -$def1|d.\n0 [] -$def1|e.\n"},
    };
    for (const auto &c : cases) {
        expect_in_fresh_run(
            [&c] {
                definitional_cnf = true;
                definitional_limit = c.limit;
                definition_count = 0;
                return clauses_of(c.text);
            },
            c.clauses);
    }
}

TEST_F(Clausify, DefinitionalNamingKeepsExponentialDistributionLinear)
{
    // 2^30 and more clauses by distribution; with naming a few per pair, all freed again.
    const pool_type pools[] = {POOL_FORMULA,  POOL_TERM,    POOL_REL,
                               POOL_TERM_PTR, POOL_LITERAL, POOL_CLAUSE};
    long in_use[std::size(pools)];
    for (std::size_t i = 0; i < std::size(pools); i++)
        in_use[i] = pool_usage[pools[i]].gets - pool_usage[pools[i]].frees;
    definitional_cnf = true;
    for (int pairs_count : {30, 60, 120}) {
        for (int simplify = 0; simplify <= 1; simplify++) {
            Flags[SIMPLIFY_FOL].val = simplify;
            list *l = clausify(read_text(pairs(pairs_count)));
            // 32 distributed clauses over the 5 unnamed pairs, two definitions per named one.
            EXPECT_EQ(clause_count(l), 32 + 2 * (pairs_count - 5)) << pairs_count;
            take_clauses(l);
        }
    }
    definitional_cnf = false;
    for (std::size_t i = 0; i < std::size(pools); i++)
        EXPECT_EQ(pool_usage[pools[i]].gets - pool_usage[pools[i]].frees, in_use[i]) << i;
}

TEST_F(Clausify, DeepestFormulasOnAnOrdinaryStack)
{
    // Items of up to 9999 characters; unit tests run on the normal 8 MB stack.
    struct
    {
        std::string text;
        int simplify;
        std::string shapes;
    } cases[] = {
        {repeat("-(", 3332) + "p" + repeat(")", 3332), 0, "p\n"},
        {repeat("-(", 3331) + "p" + repeat(")", 3331), 0, "-p\n"},
        {repeat("p -> (", 1428) + "p" + repeat(")", 1428), 0, "-p | p\n"},
        {"all x p(" + repeat("f(", 3320) + "x" + repeat(")", 3321), 0,
         "p(" + repeat("f(", 3320) + "#0" + repeat(")", 3321) + "\n"},
        {repeat("all x (", 1249) + "p(x)" + repeat(")", 1249), 0, "p(#0)\n"},
        // p | (q & (p | (q & ... (p | (q & r))))): alternating connectives, each level
        // distributed; simplification keeps the conjunction at two clauses throughout.
        {repeat("p | (q & (", 833) + "r" + repeat("))", 833), 1, "p | q\np | r\n"},
    };
    for (const auto &c : cases) {
        ASSERT_LE(c.text.size(), 9999u);
        Flags[SIMPLIFY_FOL].val = c.simplify;
        formula *f = read_text(c.text);
        ASSERT_NE(f, nullptr);
        list *l = clausify(f);
        EXPECT_EQ(shapes_of(l), c.shapes) << c.text.substr(0, 20);
        take_clauses(l);
    }
    // An existential chain: the innermost quantifier gets the first new constant.
    int before = skolem_constant_count;
    formula *f = read_text(repeat("exists x (", 908) + "p(x)" + repeat(")", 908));
    list *l = clausify(f);
    EXPECT_EQ(shapes_of(l), "p($c" + std::to_string(before + 1) + ")\n");
    EXPECT_EQ(skolem_constant_count, before + 908);
    take_clauses(l);
}

TEST_F(Clausify, FormulaHistoryKeepsTheFormulaAsAHiddenClause)
{
    // The child starts with this process's clause id counter.
    const std::string id1 = std::to_string(next_clause_id());
    const std::string id2 = std::to_string(next_clause_id() + 1);
    expect_in_fresh_run(
        [] {
            Flags[FORMULA_HISTORY].val = 1;
            std::string input = "p & q.\nall x r(x).\nend_of_list.\n";
            std::FILE *in = fmemopen(input.data(), input.size(), "r");
            int errors = -1;
            formula_ptr *fl = read_formula_list(in, stdout, &errors);
            std::fclose(in);
            list *l = clausify_formula_list(fl);
            std::string out = take_clauses(l);
            // The most recently hidden first.
            output_capture hidden;
            const clause *c = hidden_clauses();
            for (int i = 0; i < 2 && c; i++, c = c->next_in_list)
                print_clause(hidden.fp, c);
            out += hidden.text();
            // Hidden clauses are freed for good like any other.
            flush_deferred_frees();
            out += hidden_clauses() ? "left\n" : "flushed\n";
            return out;
        },
        "0 [clausify," + id1 +
            "] p.\n"
            "0 [clausify," +
            id1 +
            "] q.\n"
            "0 [clausify," +
            id2 + "] r(x).\n" + id2 + " [] all x r(x).\n" + id1 +
            " [] p&q.\n"
            "flushed\n");
}

TEST_F(Clausify, EverythingConsumedIsFreed)
{
    const pool_type pools[] = {POOL_FORMULA, POOL_FORMULA_PTR, POOL_TERM,   POOL_REL, POOL_TERM_PTR,
                               POOL_INT_PTR, POOL_LITERAL,     POOL_CLAUSE, POOL_LIST};
    long in_use[std::size(pools)];
    for (std::size_t i = 0; i < std::size(pools); i++)
        in_use[i] = pool_usage[pools[i]].gets - pool_usage[pools[i]].frees;
    std::string input = "all x exists y (lk_p(x,y) <-> -(lk_q(y) & (all y lk_r(x,y)))).\n"
                        "(a & b) | (c & -(d -> e)).\n"
                        "all x all x (lk_s(x) | (exists z lk_t(z,x))).\n"
                        "all a (lk_s(a) | x).\n"
                        "end_of_list.\n";
    for (int simplify = 0; simplify <= 1; simplify++) {
        Flags[SIMPLIFY_FOL].val = simplify;
        std::FILE *in = fmemopen(input.data(), input.size(), "r");
        int errors = -1;
        formula_ptr *fl = read_formula_list(in, stdout, &errors);
        std::fclose(in);
        ASSERT_EQ(errors, 0);
        testing::internal::CaptureStderr();
        list *l = clausify_formula_list(fl);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(l->first, nullptr);
        take_clauses(l);
        for (std::size_t i = 0; i < std::size(pools); i++)
            EXPECT_EQ(pool_usage[pools[i]].gets - pool_usage[pools[i]].frees, in_use[i])
                << "pool " << pools[i] << ", simplify_fol " << simplify;
    }
}

} // namespace
} // namespace tarlo
