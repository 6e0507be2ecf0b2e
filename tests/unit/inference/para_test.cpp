// Paramodulation into and from the given clause: exact paramodulants and histories
// under each side, variable, unit, Skolem, first-argument and para_all option, the
// path marks and position records, the abnormal ends, and the candidates of the
// paramodulation indexes compared with a plain scan over usable.
#include "inference/para.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "inference/resolve.h"
#include "unify/context.h"
#include "unify/unify.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"
#include "unit/inference/rule_test_support.h"

namespace tarlo {
namespace {

using clause_io_test::init_clause_io;
using clause_io_test::parse_clause;
using clause_io_test::printed;
using clause_io_test::set_history;
using clause_test::set_flag;
using rule_test::always_hot;
using rule_test::caught;

// "{1}", "{2}", ... in text become the ids of the clauses, in order.
std::string fill(std::string text, const std::vector<const clause *> &cs)
{
    for (size_t i = 0; i < cs.size(); i++) {
        std::string key = "{" + std::to_string(i + 1) + "}";
        for (size_t p; (p = text.find(key)) != std::string::npos;)
            text.replace(p, key.size(), std::to_string(cs[i]->id));
    }
    return text;
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

class ParaTest : public rule_test::rule_fixture
{
  protected:
    ParaTest() : rule_fixture(PARA_INTO_TIME) {}
    void SetUp() override
    {
        rule_fixture::SetUp();
        set_flag(PARA_INTO, 1);
        set_flag(PARA_FROM, 1);
        set_flag(DETAILED_HISTORY, 1);
    }

  public:
    // Eighteen random clauses in usable; each given to para_into and para_from, the
    // conclusions compared with the plain scan's and counted in *into and *from.
    void scan_run(std::mt19937 &rng, int label, long *into, long *from);

  protected:
    // Every path mark is down again after a rule.
    void expect_no_path_marks()
    {
        for (const clause *c : in_usable)
            for (const literal *l = c->literals; l; l = l->next)
                expect_unmarked(l->atom);
    }
    void expect_unmarked(const term *t)
    {
        for (const rel *r = t->first_arg; r; r = r->next_arg) {
            EXPECT_EQ(r->path_mark, 0);
            expect_unmarked(r->arg);
        }
    }
};

// ---------------------------------------------------------------- basic cases

// The expected texts with the clause ids filled in.
std::vector<std::string> filled(const std::vector<std::string> &v,
                                const std::vector<const clause *> &cs)
{
    std::vector<std::string> r;
    for (const std::string &s : v)
        r.push_back(fill(s, cs));
    return r;
}

TEST_F(ParaTest, IntoAndFromOnTheSameEquality)
{
    struct row
    {
        int detailed;
        const char *into;              // given P(f(a)) = {1}, usable a = b = {2}
        std::vector<std::string> from; // given a = b = {1}, usable P(f(a)) = {2}
    };
    // para_from also paramodulates into the given's own sides, which are newer in
    // the into-index than the usable clause's a.
    const row rows[] = {
        {1,
         "0 [para_into,{1}.1.1.1,{2}.1.1] P(f(b)).\n",
         {"0 [para_from,{1}.1.1,{1}.1.1] b=b.\n", "0 [para_from,{1}.1.1,{2}.1.1.1] P(f(b)).\n",
          "0 [para_from,{1}.1.2,{1}.1.2] a=a.\n"}},
        {0,
         "0 [para_into,{1},{2}] P(f(b)).\n",
         {"0 [para_from,{1},{1}] b=b.\n", "0 [para_from,{1},{2}] P(f(b)).\n",
          "0 [para_from,{1},{1}] a=a.\n"}},
    };
    for (const row &r : rows) {
        set_flag(DETAILED_HISTORY, r.detailed);
        clause *u = usable_clause("a = b.");
        clause *g = usable_clause("P(f(a)).");
        snapshot();
        long gen = stats[GENERATED_COUNT];
        long into = stats[PARA_INTO_GENERATED];
        long from = stats[PARA_FROM_GENERATED];
        watched_clock = PARA_INTO_TIME;
        para_into_given(g);
        EXPECT_EQ(texts(), std::vector<std::string>{fill(r.into, {g, u})});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FALSE(out[0].clock_running);
        EXPECT_EQ(clocks[PARA_INTO_TIME].start_sec, -1);
        EXPECT_EQ(stats[GENERATED_COUNT], gen + 1);
        EXPECT_EQ(stats[PARA_INTO_GENERATED], into + 1);
        EXPECT_EQ(stats[PARA_FROM_GENERATED], from);
        expect_no_path_marks();
        expect_pools_balanced();
        clear_usable();

        clause *u2 = usable_clause("P(f(a)).");
        clause *g2 = usable_clause("a = b.");
        snapshot();
        watched_clock = PARA_FROM_TIME;
        para_from_given(g2);
        EXPECT_EQ(texts(), filled(r.from, {g2, u2}));
        ASSERT_EQ(out.size(), 3u);
        for (const caught &k : out)
            EXPECT_FALSE(k.clock_running);
        EXPECT_EQ(clocks[PARA_FROM_TIME].start_sec, -1);
        EXPECT_EQ(stats[GENERATED_COUNT], gen + 4);
        EXPECT_EQ(stats[PARA_INTO_GENERATED], into + 1);
        EXPECT_EQ(stats[PARA_FROM_GENERATED], from + 3);
        expect_no_path_marks();
        expect_pools_balanced();
        clear_usable();
    }
}

TEST_F(ParaTest, FromSideFlags)
{
    struct row
    {
        int left, right;
        std::vector<std::string> into; // given P(a) | Q(b) = {1}, usable a = b = {2}
        std::vector<std::string> from; // given a = b = {1}, usable P(a) | Q(b) = {2}
    };
    const std::string into_a = "0 [para_into,{1}.1.1,{2}.1.1] P(b)|Q(b).\n";
    const std::string into_b = "0 [para_into,{1}.2.1,{2}.1.2] P(a)|Q(a).\n";
    const std::vector<std::string> from_a = {"0 [para_from,{1}.1.1,{1}.1.1] b=b.\n",
                                             "0 [para_from,{1}.1.1,{2}.1.1] P(b)|Q(b).\n"};
    const std::vector<std::string> from_b = {"0 [para_from,{1}.1.2,{1}.1.2] a=a.\n",
                                             "0 [para_from,{1}.1.2,{2}.2.1] P(a)|Q(a).\n"};
    std::vector<std::string> from_both = from_a;
    from_both.insert(from_both.end(), from_b.begin(), from_b.end());
    const row rows[] = {
        {1, 1, {into_a, into_b}, from_both},
        {1, 0, {into_a}, from_a},
        {0, 1, {into_b}, from_b},
        {0, 0, {}, {}},
    };
    for (const row &r : rows) {
        set_flag(PARA_FROM_LEFT, r.left);
        set_flag(PARA_FROM_RIGHT, r.right);
        clause *u = usable_clause("a = b.");
        clause *g = usable_clause("P(a) | Q(b).");
        para_into_given(g);
        EXPECT_EQ(texts(), filled(r.into, {g, u})) << r.left << r.right;
        drop_conclusions();
        clear_usable();

        u = usable_clause("P(a) | Q(b).");
        g = usable_clause("a = b.");
        para_from_given(g);
        EXPECT_EQ(texts(), filled(r.from, {g, u})) << r.left << r.right;
        drop_conclusions();
        clear_usable();
    }
}

TEST_F(ParaTest, IntoSideFlagsOnEqualityLiterals)
{
    // Into the given's equality c = f(a): its left side c (the given's own c is
    // newer than d = c's), then inside the right side, then the right side itself.
    const std::string left1 = "0 [para_into,{1}.1.1,{1}.1.1] f(a)=f(a).\n";
    const std::string left2 = "0 [para_into,{1}.1.1,{2}.1.2] d=f(a).\n";
    const std::string right1 = "0 [para_into,{1}.1.2.1,{3}.1.1] c=f(b).\n";
    const std::string right2 = "0 [para_into,{1}.1.2,{1}.1.2] c=c.\n";
    struct row
    {
        int left, right;
        std::vector<std::string> want;
    };
    const row rows[] = {
        {1, 1, {left1, left2, right1, right2}},
        {0, 1, {right1, right2}},
        {1, 0, {left1, left2}},
        {0, 0, {}},
    };
    for (const row &r : rows) {
        set_flag(PARA_INTO_LEFT, r.left);
        set_flag(PARA_INTO_RIGHT, r.right);
        clause *u1 = usable_clause("d = c.");
        clause *u2 = usable_clause("a = b.");
        clause *g = usable_clause("c = f(a).");
        para_into_given(g);
        EXPECT_EQ(texts(), filled(r.want, {g, u1, u2})) << r.left << r.right;
        drop_conclusions();
        clear_usable();
    }
}

TEST_F(ParaTest, VariableFromTerms)
{
    // x = f(x): the variable side is a from-term only under para_from_vars.
    struct row
    {
        int vars;
        std::vector<std::string> into; // given P(f(a)) = {1}, usable x = f(x) = {2}
    };
    const row rows[] = {
        {0, {"0 [para_into,{1}.1.1,{2}.1.2] P(a).\n"}},
        // a (inner) first, then f(a). The side x entered the indexes after f(x)
        // (marked as an into-position first), so it is the newer from-term.
        {1,
         {"0 [para_into,{1}.1.1.1,{2}.1.1] P(f(f(a))).\n",
          "0 [para_into,{1}.1.1,{2}.1.1] P(f(f(a))).\n", "0 [para_into,{1}.1.1,{2}.1.2] P(a).\n"}},
    };
    for (const row &r : rows) {
        set_flag(PARA_FROM_VARS, r.vars);
        clause *u = usable_clause("x = f(x).");
        clause *g = usable_clause("P(f(a)).");
        para_into_given(g);
        EXPECT_EQ(texts(), filled(r.into, {g, u})) << r.vars;
        drop_conclusions();
        clear_usable();
    }

    // Given x = f(x), para_from_vars clear: only f(x) is a from-term. It meets the
    // given's own right side (newest) and the usable f(a).
    set_flag(PARA_FROM_VARS, 0);
    clause *u = usable_clause("P(f(a)).");
    clause *g = usable_clause("x = f(x).");
    para_from_given(g);
    EXPECT_EQ(texts(), filled({"0 [para_from,{1}.1.2,{1}.1.2] x=x.\n",
                               "0 [para_from,{1}.1.2,{2}.1.1] P(a).\n"},
                              {g, u}));
}

TEST_F(ParaTest, IdenticalSidesNeverParamodulateFrom)
{
    clause *u = usable_clause("f(x) = f(x).");
    clause *g = usable_clause("P(f(a)).");
    para_into_given(g);
    EXPECT_TRUE(out.empty());
    para_from_given(u);
    EXPECT_TRUE(out.empty());
    clear_usable();
    // Nor are the sides of f(a) = f(a) into-positions: a = b meets only its own sides.
    usable_clause("f(a) = f(a).");
    g = usable_clause("a = b.");
    para_from_given(g);
    EXPECT_EQ(texts(), filled({"0 [para_from,{1}.1.1,{1}.1.1] b=b.\n",
                               "0 [para_from,{1}.1.2,{1}.1.2] a=a.\n"},
                              {g}));
}

TEST_F(ParaTest, GivenParamodulatesIntoItself)
{
    clause *g = usable_clause("P(a) | a = b.");
    snapshot();
    para_into_given(g);
    // Into clause literals first (the into-literal rebuilt), then the from clause's
    // literals but its equality.
    EXPECT_EQ(texts(), filled({"0 [para_into,{1}.1.1,{1}.2.1] P(b)|a=b|P(a).\n",
                               "0 [para_into,{1}.2.1,{1}.2.1] P(a)|b=b|P(a).\n",
                               "0 [para_into,{1}.2.2,{1}.2.2] P(a)|a=a|P(a).\n"},
                              {g}));
    expect_pools_balanced();
    para_from_given(g);
    // From a: the side a (newer) and P's a; from b: the side b.
    EXPECT_EQ(texts(), filled({"0 [para_from,{1}.2.1,{1}.2.1] P(a)|b=b|P(a).\n",
                               "0 [para_from,{1}.2.1,{1}.1.1] P(b)|a=b|P(a).\n",
                               "0 [para_from,{1}.2.2,{1}.2.2] P(a)|a=a|P(a).\n"},
                              {g}));
    expect_no_path_marks();
    expect_pools_balanced();
}

TEST_F(ParaTest, ContextsKeepTheTwoClausesApart)
{
    clause *u = usable_clause("f(x, e) = x | Q(x, z).");
    clause *g = usable_clause("P(f(g(y), e), y).");
    para_into_given(g);
    ASSERT_EQ(out.size(), 1u);
    // The into clause reads in context 0 (y is 0, printed x), the from clause in
    // context 1 (64 + v).
    EXPECT_EQ(printed(out[0].c),
              fill("0 [para_into,{1}.1.1,{2}.1.1] P(g(x),x)|Q(g(x),v65).\n", {g, u}));
    drop_conclusions();
    clear_usable();

    set_flag(PARA_INTO_LEFT, 0); // keep the given's own sides out
    set_flag(PARA_INTO_RIGHT, 0);
    u = usable_clause("P(f(g(y), e), y).");
    g = usable_clause("f(x, e) = x | Q(x, z).");
    para_from_given(g);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(printed(out[0].c),
              fill("0 [para_from,{1}.1.1,{2}.1.1] P(g(x),x)|Q(g(x),v65).\n", {g, u}));
    drop_conclusions();
    clear_usable();
    set_flag(PARA_INTO_LEFT, 1);
    set_flag(PARA_INTO_RIGHT, 1);
}

TEST_F(ParaTest, AnswerLiterals)
{
    // The given's answer literal is no into-literal; the literal number of the
    // position counts every literal, the from literal's only the real ones.
    clause *u = usable_clause("$ANS(k) | a = b.");
    clause *g = usable_clause("$ANS(a) | P(a).");
    para_into_given(g);
    EXPECT_EQ(texts(), filled({"0 [para_into,{1}.2.1,{2}.1.1] $ANS(a)|P(b)|$ANS(k).\n"}, {g, u}));
    drop_conclusions();
    clear_usable();

    // para_from reaches a usable clause's answer literals like any other.
    set_flag(PARA_INTO_LEFT, 0);
    set_flag(PARA_INTO_RIGHT, 0);
    u = usable_clause("$ANS(a) | P(a).");
    g = usable_clause("$ANS(k) | a = b.");
    para_from_given(g);
    EXPECT_EQ(sorted(texts()),
              sorted(filled({"0 [para_from,{1}.1.1,{2}.1.1] $ANS(b)|P(a)|$ANS(k).\n",
                             "0 [para_from,{1}.1.1,{2}.2.1] $ANS(a)|P(b)|$ANS(k).\n"},
                            {g, u})));
    clear_usable();
    set_flag(PARA_INTO_LEFT, 1);
    set_flag(PARA_INTO_RIGHT, 1);
}

TEST_F(ParaTest, EverySharedPathGetsItsParamodulant)
{
    // f(a) and a are one node each, reached along two paths.
    set_flag(PARA_INTO_LEFT, 0);
    set_flag(PARA_INTO_RIGHT, 0);
    set_flag(PARA_FROM_RIGHT, 0);
    clause *u = usable_clause("P(f(a), g(f(a))).");
    clause *g = usable_clause("a = b.");
    para_from_given(g);
    EXPECT_EQ(sorted(texts()),
              sorted(filled({"0 [para_from,{1}.1.1,{2}.1.1.1] P(f(b),g(f(a))).\n",
                             "0 [para_from,{1}.1.1,{2}.1.2.1.1] P(f(a),g(f(b))).\n"},
                            {g, u})));
    expect_no_path_marks();
    drop_conclusions();
    clear_usable();

    // The same from the other side: the given's walk takes both paths.
    u = usable_clause("a = b.");
    g = usable_clause("P(f(a), g(f(a))).");
    para_into_given(g);
    EXPECT_EQ(texts(), filled({"0 [para_into,{1}.1.1.1,{2}.1.1] P(f(b),g(f(a))).\n",
                               "0 [para_into,{1}.1.2.1.1,{2}.1.1] P(f(a),g(f(b))).\n"},
                              {g, u}));
    expect_no_path_marks();
    drop_conclusions();
    clear_usable();
    set_flag(PARA_INTO_LEFT, 1);
    set_flag(PARA_INTO_RIGHT, 1);
}

TEST_F(ParaTest, UnitsOnly)
{
    // The given equalities' own sides stay out of the way.
    set_flag(PARA_INTO_LEFT, 0);
    set_flag(PARA_INTO_RIGHT, 0);
    set_flag(PARA_INTO_UNITS_ONLY, 1);
    usable_clause("a = b.");
    clause *g = usable_clause("P(a) | Q(c).");
    para_into_given(g);
    EXPECT_TRUE(out.empty());
    clear_usable();
    usable_clause("P(a) | Q(c).");
    g = usable_clause("a = b.");
    para_from_given(g);
    EXPECT_TRUE(out.empty());
    clear_usable();
    // An answer literal does not count: $ANS(k) | P(a) is a unit.
    clause *u = usable_clause("$ANS(k) | P(a).");
    g = usable_clause("a = b.");
    para_from_given(g);
    EXPECT_EQ(texts(), filled({"0 [para_from,{1}.1.1,{2}.2.1] $ANS(k)|P(b).\n"}, {g, u}));
    drop_conclusions();
    clear_usable();
    set_flag(PARA_INTO_UNITS_ONLY, 0);

    set_flag(PARA_FROM_UNITS_ONLY, 1);
    usable_clause("a = b | Q(c).");
    g = usable_clause("P(a).");
    para_into_given(g);
    EXPECT_TRUE(out.empty());
    clear_usable();
    usable_clause("P(a).");
    g = usable_clause("a = b | Q(c).");
    para_from_given(g);
    EXPECT_TRUE(out.empty());
    clear_usable();
    u = usable_clause("P(a).");
    g = usable_clause("a = b.");
    para_from_given(g);
    EXPECT_EQ(texts(), filled({"0 [para_from,{1}.1.1,{2}.1.1] P(b).\n"}, {g, u}));
    drop_conclusions();
    clear_usable();
    set_flag(PARA_INTO_LEFT, 1);
    set_flag(PARA_INTO_RIGHT, 1);
}

// [para_from,U.pos,G.pos] for [para_into,G.pos,U.pos], same body.
std::string as_para_from(const std::string &s)
{
    size_t a = s.find(',') + 1;
    size_t b = s.find(',', a);
    size_t e = s.find(']');
    return "0 [para_from," + s.substr(b + 1, e - b - 1) + "," + s.substr(a, b - a) + s.substr(e);
}

TEST_F(ParaTest, SkipSkolemAndOnesRule)
{
    mark_as_skolem(find_or_add_symbol("sk_para", 1));
    struct row
    {
        flag_index f;
        const char *given;
        std::vector<std::string> on;  // with the flag
        std::vector<std::string> off; // without
    };
    // Usable {2}..{6}: a = e, f(a) = c, sk_para(f(a)) = d, b = e, f(b) = c.
    const row rows[] = {
        // The Skolem term itself is a position, nothing strictly inside it.
        {PARA_SKIP_SKOLEM,
         "P(sk_para(f(a))).",
         {"0 [para_into,{1}.1.1,{4}.1.1] P(d).\n"},
         {"0 [para_into,{1}.1.1.1.1,{2}.1.1] P(sk_para(f(e))).\n",
          "0 [para_into,{1}.1.1.1,{3}.1.1] P(sk_para(c)).\n",
          "0 [para_into,{1}.1.1,{4}.1.1] P(d).\n"}},
        // The literal's own arguments are all positions; below them first ones only.
        {PARA_ONES_RULE,
         "Q(g(f(a), f(b)), b).",
         {"0 [para_into,{1}.1.1.1.1,{2}.1.1] Q(g(f(e),f(b)),b).\n",
          "0 [para_into,{1}.1.1.1,{3}.1.1] Q(g(c,f(b)),b).\n",
          "0 [para_into,{1}.1.2,{5}.1.1] Q(g(f(a),f(b)),e).\n"},
         {"0 [para_into,{1}.1.1.1.1,{2}.1.1] Q(g(f(e),f(b)),b).\n",
          "0 [para_into,{1}.1.1.1,{3}.1.1] Q(g(c,f(b)),b).\n",
          "0 [para_into,{1}.1.1.2.1,{5}.1.1] Q(g(f(a),f(e)),b).\n",
          "0 [para_into,{1}.1.1.2,{6}.1.1] Q(g(f(a),c),b).\n",
          "0 [para_into,{1}.1.2,{5}.1.1] Q(g(f(a),f(b)),e).\n"}},
    };
    // Only the given has into-positions, only left sides are from-terms.
    set_flag(PARA_INTO_LEFT, 0);
    set_flag(PARA_INTO_RIGHT, 0);
    set_flag(PARA_FROM_RIGHT, 0);
    for (const row &r : rows) {
        for (int on : {1, 0}) {
            set_flag(r.f, on);
            std::vector<const clause *> cs{nullptr};
            for (const char *t :
                 {"a = e.", "f(a) = c.", "sk_para(f(a)) = d.", "b = e.", "f(b) = c."})
                cs.push_back(usable_clause(t));
            clause *g = usable_clause(r.given);
            cs[0] = g;
            para_into_given(g);
            std::vector<std::string> want = filled(on ? r.on : r.off, cs);
            EXPECT_EQ(texts(), want) << r.given << " flag " << on;
            drop_conclusions();

            // para_from meets the same positions from the other side.
            for (size_t i = 1; i < cs.size(); i++)
                para_from_given(in_usable[i - 1]);
            std::vector<std::string> flipped;
            for (const std::string &s : want)
                flipped.push_back(as_para_from(s));
            EXPECT_EQ(sorted(texts()), sorted(flipped)) << r.given << " flag " << on;
            drop_conclusions();
            clear_usable();
            set_flag(r.f, 0);
        }
    }
    set_flag(PARA_INTO_LEFT, 1);
    set_flag(PARA_INTO_RIGHT, 1);
}

TEST_F(ParaTest, VariableIntoPositions)
{
    for (int vars : {0, 1}) {
        set_flag(PARA_INTO_VARS, vars);
        clause *u = usable_clause("a = b.");
        clause *g = usable_clause("P(x).");
        para_into_given(g);
        // A variable takes every from-term, newest first.
        std::vector<std::string> want;
        if (vars)
            want = filled(
                {"0 [para_into,{1}.1.1,{2}.1.2] P(a).\n", "0 [para_into,{1}.1.1,{2}.1.1] P(b).\n"},
                {g, u});
        EXPECT_EQ(texts(), want);
        drop_conclusions();
        clear_usable();

        set_flag(PARA_INTO_LEFT, 0);
        set_flag(PARA_INTO_RIGHT, 0);
        u = usable_clause("P(x).");
        g = usable_clause("a = b.");
        para_from_given(g);
        want.clear();
        if (vars)
            want = filled(
                {"0 [para_from,{1}.1.1,{2}.1.1] P(b).\n", "0 [para_from,{1}.1.2,{2}.1.1] P(a).\n"},
                {g, u});
        EXPECT_EQ(texts(), want);
        drop_conclusions();
        clear_usable();
        set_flag(PARA_INTO_LEFT, 1);
        set_flag(PARA_INTO_RIGHT, 1);
    }
}

TEST_F(ParaTest, ParaAllReplacesEveryOccurrence)
{
    set_flag(PARA_ALL, 1);
    set_flag(PARA_FROM_RIGHT, 0);
    clause *u = usable_clause("a = b.");
    clause *g = usable_clause("P(f(a), a) | r | Q(a).");
    snapshot();
    para_into_given(g);
    // Each of the three positions of a gives the same paramodulant; the record holds
    // the into-literal's number and then every argument visited, in every atom (the
    // NAME atom r has none).
    const std::string body = ",{2}.1.1] P(f(b),b)|r|Q(b).\n";
    EXPECT_EQ(texts(),
              filled({"0 [para_into,{1}.1.1.1.2.1" + body, "0 [para_into,{1}.1.1.1.2.1" + body,
                      "0 [para_into,{1}.3.1.1.2.1" + body},
                     {g, u}));
    expect_pools_balanced();
    set_flag(DETAILED_HISTORY, 0);
    para_into_given(g);
    EXPECT_EQ(texts(), std::vector<std::string>(
                           3, fill("0 [para_into,{1},{2}] P(f(b),b)|r|Q(b).\n", {g, u})));
    drop_conclusions();
    clear_usable();

    // para_from: one paramodulant for each path, each the whole replacement.
    set_flag(PARA_INTO_LEFT, 0);
    set_flag(PARA_INTO_RIGHT, 0);
    u = usable_clause("P(f(a), a) | r | Q(a).");
    g = usable_clause("a = b.");
    para_from_given(g);
    EXPECT_EQ(texts(), std::vector<std::string>(
                           3, fill("0 [para_from,{1},{2}] P(f(b),b)|r|Q(b).\n", {g, u})));
    set_flag(PARA_INTO_LEFT, 1);
    set_flag(PARA_INTO_RIGHT, 1);
}

TEST_F(ParaTest, HeatUnderHotInference)
{
    usable_clause("a = b.");
    clause *g = usable_clause("P(a).");
    g->heat = 2;
    para_into_given(g);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].c->heat, 0);
    drop_conclusions();
    hot_inference_test = always_hot;
    para_into_given(g);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].c->heat, 3);
    drop_conclusions();
    clear_usable();
    usable_clause("P(a).");
    g = usable_clause("a = b.");
    g->heat = 1;
    para_from_given(g);
    ASSERT_EQ(out.size(), 3u);
    for (const caught &k : out)
        EXPECT_EQ(k.c->heat, 2);
}

// ---------------------------------------------------------------- limits

std::string nest(const char *f, int depth, const std::string &inner)
{
    std::string t = inner;
    for (int i = 0; i < depth; i++)
        t = std::string(f) + "(" + t + ")";
    return t;
}

int history_length(const clause *c)
{
    int n = 0;
    for (const int_ptr *p = c->history; p; p = p->next)
        n++;
    return n;
}

TEST_F(ParaTest, DeepTermsAreWalked)
{
    // 3,000 levels of into-positions walked, nothing deep unifying.
    set_flag(PARA_INTO_LEFT, 0);
    set_flag(PARA_INTO_RIGHT, 0);
    clause *u = usable_clause("g(c) = d.");
    clause *g = usable_clause("P(" + nest("f", 3000, "a") + ") | Q(g(c)).");
    para_into_given(g);
    ASSERT_EQ(out.size(), 1u);
    std::vector<int> h;
    for (const int_ptr *p = out[0].c->history; p; p = p->next)
        h.push_back(p->i);
    EXPECT_EQ(h, (std::vector<int>{PARA_INTO_RULE, g->id, POSITION_GROUP - 2, 2, 1, u->id,
                                   POSITION_GROUP - 2, 1, 1}));
    drop_conclusions();
    para_from_given(u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(history_length(out[0].c), 9);
    drop_conclusions();
    clear_usable();

    // Climbing 3,000 levels from a to the atom: the position record grows to fit.
    usable_clause("P(" + nest("f", 3000, "a") + ").");
    clause *from = usable_clause("a = b.");
    para_from_given(from);
    ASSERT_EQ(out.size(), 1u);
    // para_from, id, group marker, 2 positions, id, group marker, 3,002 positions.
    EXPECT_EQ(history_length(out[0].c), 1 + 1 + 1 + 2 + 1 + 1 + 3002);
    drop_conclusions();
    clear_usable();
    set_flag(PARA_INTO_LEFT, 1);
    set_flag(PARA_INTO_RIGHT, 1);
}

TEST_F(ParaTest, PositionRecordsOfAnyLength)
{
    // The literal number and 299, 300 or 1,000 argument numbers: P's argument and the
    // levels of f above a; the record leaves its room in place past 300 entries.
    for (int levels : {298, 299, 999}) {
        usable_clause("a = b.");
        clause *g = usable_clause("P(" + nest("f", levels, "a") + ").");
        para_into_given(g);
        ASSERT_EQ(out.size(), 1u) << levels;
        int n = levels + 2;
        // para_into, id, group marker, n positions, id, group marker, 2 positions.
        EXPECT_EQ(history_length(out[0].c), 1 + 1 + 1 + n + 1 + 1 + 2) << levels;
        const int_ptr *h = out[0].c->history->next->next;
        EXPECT_EQ(h->i, POSITION_GROUP - n) << levels;
        for (int k = 0; k < n; k++, h = h->next)
            ; // walk to the last position entry
        EXPECT_EQ(h->i, 1) << levels;
        drop_conclusions();
        clear_usable();
    }
}

TEST_F(ParaTest, MarkedPathMissingTheIntoTerm)
{
    // A path mark that ends at a constant other than the into-term.
    clause *g = usable_clause("P(a, c).");
    term *atom = g->literals->atom;
    term *a = atom->first_arg->arg;
    term *c = atom->first_arg->next_arg->arg;
    context *ctx = get_context();
    ctx->multiplier = 0;
    para_positions pos{};
    pos.count = 1;
    pos.items[0] = 1;
    atom->first_arg->path_mark = 1;
    EXPECT_EXIT(apply_substitute(atom, c, ctx, a, ctx, &pos), testing::ExitedWithCode(102),
                "apply_substitute, term not COMPLEX\\.");
    // Under para_all every argument is visited: a is copied, c replaced by a.
    set_flag(PARA_ALL, 1);
    term *t = apply_substitute(atom, c, ctx, a, ctx, &pos);
    atom->first_arg->path_mark = 0;
    EXPECT_EQ(pos.count, 3);
    EXPECT_EQ(pos.items[1], 1);
    EXPECT_EQ(pos.items[2], 2);
    clause *want = parse_clause("P(a, a).");
    EXPECT_TRUE(terms_identical(t, want->literals->atom));
    free_unintegrated_clause(want);
    zap_term(t);
    free_context(ctx);
}

// ---------------------------------------------------------------- plain scan

// The scan below filters by ordered paramodulation's rules when this is set.
bool scan_ordered = false;

// Whether side is smaller than other, both instantiated in c.
bool instance_below(term *side, term *other, context *c)
{
    term *s = apply(side, c);
    term *o = apply(other, c);
    bool below = equality_order_greater(o, s);
    zap_term(s);
    zap_term(o);
    return below;
}

// One into-position: its clause, literal, literal number, argument path and term.
struct position
{
    const clause *c;
    const literal *l;
    int lit_number;
    std::vector<int> path;
    term *t;
};

// Positions below t (t itself last), by the option rules.
void collect_below(term *t, std::vector<int> &path, const clause *c, const literal *l, int n,
                   std::vector<position> &out)
{
    if (t->kind == COMPLEX && !(flag(PARA_SKIP_SKOLEM) && is_skolem(t->sym_num))) {
        int i = 1;
        for (rel *r = t->first_arg; r; r = r->next_arg, i++) {
            if (r->arg->kind != VARIABLE || (flag(PARA_INTO_VARS) && !scan_ordered)) {
                path.push_back(i);
                collect_below(r->arg, path, c, l, n, out);
                path.pop_back();
            }
            if (flag(PARA_ONES_RULE))
                break;
        }
    }
    out.push_back({c, l, n, path, t});
}

std::vector<position> literal_positions(const clause *c, const literal *l, int n)
{
    std::vector<position> out;
    if (flag(PARA_INTO_UNITS_ONLY) && !is_unit(c))
        return out;
    term *a = l->atom;
    int type = a->var_num;
    bool eq = (type == POS_EQUALITY || type == NEG_EQUALITY) && term_arity(a) == 2;
    if (eq && terms_identical(term_arg(a, 0), term_arg(a, 1)))
        return out;
    int i = 1;
    for (rel *r = a->first_arg; r; r = r->next_arg, i++) {
        if (eq && !flag(i == 1 ? PARA_INTO_LEFT : PARA_INTO_RIGHT))
            continue;
        if (eq && scan_ordered && equality_order_greater(term_arg(a, 2 - i), r->arg))
            continue;
        if (r->arg->kind == VARIABLE && (!flag(PARA_INTO_VARS) || scan_ordered))
            continue;
        std::vector<int> path{i};
        collect_below(r->arg, path, c, l, n, out);
    }
    return out;
}

// From-terms of usable, newest first, with their literal and side.
struct from_term
{
    term *alpha;
    term *beta;
    const literal *l;
    int side;
};

std::vector<from_term> scan_from_terms(const clause *only)
{
    std::vector<from_term> v;
    for (const clause *c = first_clause(usable); c; c = c->next_in_list) {
        if (only && c != only)
            continue;
        if (flag(PARA_FROM_UNITS_ONLY) && !is_unit(c))
            continue;
        for (const literal *l = c->literals; l; l = l->next) {
            if (l->atom->var_num != POS_EQUALITY)
                continue;
            term *left = term_arg(l->atom, 0);
            term *right = term_arg(l->atom, 1);
            if (terms_identical(left, right))
                continue;
            bool left_below = scan_ordered && equality_order_greater(right, left);
            bool right_below = scan_ordered && equality_order_greater(left, right);
            if (flag(PARA_FROM_LEFT) && !left_below &&
                (left->kind != VARIABLE || flag(PARA_FROM_VARS)))
                v.push_back({left, right, l, 1});
            if (flag(PARA_FROM_RIGHT) && !right_below &&
                (right->kind != VARIABLE || flag(PARA_FROM_VARS)))
                v.push_back({right, left, l, 2});
        }
    }
    return v;
}

term *rebuild(term *t, const std::vector<int> &path, size_t k, term *beta, context *ic, context *fc)
{
    if (k == path.size())
        return apply(beta, fc);
    term *n = new_term();
    n->kind = COMPLEX;
    n->sym_num = t->sym_num;
    rel **link = &n->first_arg;
    int i = 1;
    for (rel *r = t->first_arg; r; r = r->next_arg, i++) {
        rel *nr = new_rel();
        nr->arg = i == path[k] ? rebuild(r->arg, path, k + 1, beta, ic, fc) : apply(r->arg, ic);
        *link = nr;
        link = &nr->next_arg;
    }
    return n;
}

void add_literal(clause *p, literal ***tail, const literal *l, term *a)
{
    literal *n = get_literal();
    n->clause = p;
    n->sign = l->sign;
    n->atom = a;
    a->var_num = l->atom->var_num;
    a->contained_in = n;
    **tail = n;
    *tail = &n->next;
}

std::string scan_paramodulant(const position &pos, const from_term &f, context *ic, context *fc,
                              int rule)
{
    clause *p = get_clause();
    literal **tail = &p->literals;
    for (const literal *l = pos.c->literals; l; l = l->next)
        add_literal(p, &tail, l,
                    l == pos.l ? rebuild(l->atom, pos.path, 1, f.beta, ic, fc)
                               : apply(l->atom, ic));
    for (const literal *l = f.l->clause->literals; l; l = l->next)
        if (l != f.l)
            add_literal(p, &tail, l, apply(l->atom, fc));
    std::vector<int> into{pos.c->id, POSITION_GROUP - static_cast<int>(pos.path.size())};
    into.insert(into.end(), pos.path.begin(), pos.path.end());
    std::vector<int> from{f.l->clause->id, POSITION_GROUP - 2, real_literal_index(f.l), f.side};
    std::vector<int> h{rule};
    const std::vector<int> &first = rule == PARA_INTO_RULE ? into : from;
    const std::vector<int> &second = rule == PARA_INTO_RULE ? from : into;
    h.insert(h.end(), first.begin(), first.end());
    h.insert(h.end(), second.begin(), second.end());
    set_history(p, h);
    number_variables(p);
    std::string s = printed(p);
    free_unintegrated_clause(p);
    return s;
}

// Under scan_ordered, whether the unifier makes the from-term smaller than its
// other side, or the into-position's side of an equality literal smaller than the
// other side (the path's first entry is the literal number, the second the side).
bool ordered_out(const position &pos, const from_term &f, context *ic, context *fc)
{
    if (!scan_ordered)
        return false;
    if (instance_below(f.alpha, f.beta, fc))
        return true;
    term *a = pos.l->atom;
    int type = a->var_num;
    if ((type != POS_EQUALITY && type != NEG_EQUALITY) || term_arity(a) != 2)
        return false;
    int side = pos.path[1];
    return instance_below(term_arg(a, side - 1), term_arg(a, 2 - side), ic);
}

std::vector<std::string> scan_para_into(const clause *g)
{
    std::vector<std::string> want;
    context *ic = get_context();
    ic->multiplier = 0;
    context *fc = get_context();
    fc->multiplier = 1;
    std::vector<from_term> froms = scan_from_terms(nullptr);
    std::sort(froms.begin(), froms.end(), [](const from_term &a, const from_term &b) {
        return a.alpha->path_index_id > b.alpha->path_index_id;
    });
    if (!(flag(PARA_INTO_UNITS_ONLY) && !is_unit(g))) {
        int n = 1;
        for (const literal *l = g->literals; l; l = l->next, n++) {
            if (l->atom->var_num == ANSWER_LIT)
                continue;
            for (position &pos : literal_positions(g, l, n)) {
                pos.path.insert(pos.path.begin(), n);
                for (const from_term &f : froms) {
                    trail *tr = nullptr;
                    if (!unify(pos.t, ic, f.alpha, fc, &tr))
                        continue;
                    if (!ordered_out(pos, f, ic, fc))
                        want.push_back(scan_paramodulant(pos, f, ic, fc, PARA_INTO_RULE));
                    undo_trail(tr);
                }
            }
        }
    }
    free_context(ic);
    free_context(fc);
    return want;
}

std::vector<std::string> scan_para_from(const clause *g)
{
    std::vector<std::string> want;
    if (flag(PARA_FROM_UNITS_ONLY) && !is_unit(g))
        return want;
    context *ic = get_context();
    ic->multiplier = 0;
    context *fc = get_context();
    fc->multiplier = 1;
    std::vector<position> all;
    for (const clause *c = first_clause(usable); c; c = c->next_in_list) {
        int n = 1;
        for (const literal *l = c->literals; l; l = l->next, n++)
            for (position &pos : literal_positions(c, l, n)) {
                pos.path.insert(pos.path.begin(), n);
                all.push_back(pos);
            }
    }
    for (const from_term &f : scan_from_terms(g)) {
        for (const position &pos : all) {
            trail *tr = nullptr;
            if (!unify(pos.t, ic, f.alpha, fc, &tr))
                continue;
            if (!ordered_out(pos, f, ic, fc))
                want.push_back(scan_paramodulant(pos, f, ic, fc, PARA_FROM_RULE));
            undo_trail(tr);
        }
    }
    free_context(ic);
    free_context(fc);
    return want;
}

std::string random_term(std::mt19937 &rng, int depth)
{
    static const char *vars[] = {"x", "y", "z"};
    static const char *consts[] = {"a", "b"};
    int k = static_cast<int>(rng() % (depth > 0 ? 6 : 3));
    switch (k) {
    case 0:
        return vars[rng() % 3];
    case 1:
    case 2:
        return consts[rng() % 2];
    case 3:
        return "f(" + random_term(rng, depth - 1) + ")";
    case 4:
        return "sk_scan(" + random_term(rng, depth - 1) + ")";
    default:
        return "g(" + random_term(rng, depth - 1) + "," + random_term(rng, depth - 1) + ")";
    }
}

std::string random_clause(std::mt19937 &rng, int max_lits)
{
    int n = 1 + static_cast<int>(rng() % max_lits);
    std::string s;
    for (int i = 0; i < n; i++) {
        if (i)
            s += " | ";
        switch (rng() % 6) {
        case 0:
            s += "-p(" + random_term(rng, 2) + ")";
            break;
        case 1:
            s += "q(" + random_term(rng, 2) + "," + random_term(rng, 1) + ")";
            break;
        case 2:
            s += random_term(rng, 2) + " != " + random_term(rng, 2);
            break;
        case 3:
            s += "$ANS(" + random_term(rng, 1) + ")";
            break;
        default:
            s += random_term(rng, 2) + " = " + random_term(rng, 2);
        }
    }
    return s + ".";
}

struct scan_setting
{
    flag_index f;
    int v;
    int depth;
};

void ParaTest::scan_run(std::mt19937 &rng, int label, long *into, long *from)
{
    for (int i = 0; i < 18; i++)
        usable_clause(random_clause(rng, i % 3 == 0 ? 3 : 1));
    snapshot();
    for (clause *g : in_usable) {
        std::vector<std::string> want = scan_para_into(g);
        para_into_given(g);
        *into += static_cast<long>(want.size());
        EXPECT_EQ(texts(), want) << "into, setting " << label << " given " << printed(g);
        drop_conclusions();
        want = scan_para_from(g);
        para_from_given(g);
        *from += static_cast<long>(want.size());
        // The climb follows containment chains: the order among the paths to one
        // candidate term is not the scan's.
        EXPECT_EQ(sorted(texts()), sorted(want))
            << "from, setting " << label << " given " << printed(g);
        drop_conclusions();
    }
    expect_no_path_marks();
    expect_pools_balanced();
    clear_usable();
}

// The defaults with the paramodulation rules on, one option changed.
void scan_defaults(const scan_setting &s)
{
    option_defaults();
    set_flag(PARA_INTO, 1);
    set_flag(PARA_FROM, 1);
    set_flag(s.f, s.v);
    Parms[FPA_TERMS].val = s.depth;
}

TEST_F(ParaTest, MatchesPlainScan)
{
    mark_as_skolem(find_or_add_symbol("sk_scan", 1));
    // Each run changes one option from the defaults (PARA_ALL aside: covered above).
    const scan_setting settings[] = {
        {DETAILED_HISTORY, 1, 8}, {DETAILED_HISTORY, 1, 0},     {PARA_FROM_RIGHT, 0, 2},
        {PARA_FROM_LEFT, 0, 8},   {PARA_INTO_LEFT, 0, 8},       {PARA_INTO_RIGHT, 0, 1},
        {PARA_FROM_VARS, 1, 8},   {PARA_INTO_VARS, 1, 3},       {PARA_SKIP_SKOLEM, 1, 8},
        {PARA_ONES_RULE, 1, 8},   {PARA_INTO_UNITS_ONLY, 1, 8}, {PARA_FROM_UNITS_ONLY, 1, 8},
    };
    std::mt19937 rng(7312026);
    long into_total = 0;
    long from_total = 0;
    for (const scan_setting &s : settings) {
        scan_defaults(s);
        scan_run(rng, s.f, &into_total, &from_total);
    }
    // The sets are rich enough to exercise both rules.
    EXPECT_GT(into_total, 100);
    EXPECT_GT(from_total, 100);
}

// ---------------------------------------------------------------- ordered

// Ordered paramodulation, with a precedence set on the symbols it names (what the
// lex command does: 2, 4, 6, ...); the old values and the setting come back after.
class OrderedParaTest : public ParaTest
{
  protected:
    std::vector<std::pair<sym_ent *, int>> saved_lex;

    void precedence(std::initializer_list<std::pair<const char *, int>> symbols)
    {
        int v = 2;
        for (const auto &s : symbols) {
            sym_ent *p = symbol_entry(find_or_add_symbol(s.first, s.second));
            saved_lex.push_back({p, p->lex_val});
            p->lex_val = v;
            v += 2;
        }
    }
    void TearDown() override
    {
        ParaTest::TearDown();
        for (auto it = saved_lex.rbegin(); it != saved_lex.rend(); ++it)
            it->first->lex_val = it->second;
        ordered_para = false;
        scan_ordered = false;
        binary_selection = literal_selection::NONE;
    }
};

TEST_F(OrderedParaTest, SmallerSidesAndInstances)
{
    precedence({{"a", 0}, {"b", 0}, {"c", 0}, {"h", 1}, {"f", 1}, {"g", 2}});
    struct row
    {
        int lrpo;
        bool into;          // para_into_given on the last clause, else para_from_given
        const char *usable; // {2}
        const char *given;  // {1}
        std::vector<std::string> plain;
        std::vector<std::string> ordered;
    };
    const row rows[] = {
        // f(x) > a in both orderings: a is no from-term.
        {1, true, "f(x) = a.", "P(a).", {"0 [para_into,{1}.1.1,{2}.1.2] P(f(x)).\n"}, {}},
        {0, true, "f(x) = a.", "P(a).", {"0 [para_into,{1}.1.1,{2}.1.2] P(f(x)).\n"}, {}},
        {1,
         true,
         "f(x) = a.",
         "P(f(b)).",
         {"0 [para_into,{1}.1.1,{2}.1.1] P(a).\n"},
         {"0 [para_into,{1}.1.1,{2}.1.1] P(a).\n"}},
        // g(x,y) = g(y,x) is not oriented, but each instance is: g(b,a) > g(a,b).
        {1,
         true,
         "g(x,y) = g(y,x).",
         "P(g(a,b)).",
         {"0 [para_into,{1}.1.1,{2}.1.1] P(g(b,a)).\n",
          "0 [para_into,{1}.1.1,{2}.1.2] P(g(b,a)).\n"},
         {}},
        {1,
         true,
         "g(x,y) = g(y,x).",
         "P(g(b,a)).",
         {"0 [para_into,{1}.1.1,{2}.1.1] P(g(a,b)).\n",
          "0 [para_into,{1}.1.1,{2}.1.2] P(g(a,b)).\n"},
         {"0 [para_into,{1}.1.1,{2}.1.1] P(g(a,b)).\n",
          "0 [para_into,{1}.1.1,{2}.1.2] P(g(a,b)).\n"}},
        // Into h(x) = h(b), not oriented: under x := a the side h(a) is below h(b),
        // under x := c above it. The given also meets its own greater side.
        {1,
         false,
         "h(x) = h(b).",
         "h(a) = c.",
         {"0 [para_from,{1}.1.1,{1}.1.1] c=c.\n", "0 [para_from,{1}.1.1,{2}.1.1] c=h(b).\n",
          "0 [para_from,{1}.1.2,{1}.1.2] h(a)=h(a).\n"},
         {"0 [para_from,{1}.1.1,{1}.1.1] c=c.\n"}},
        {1,
         false,
         "h(x) = h(b).",
         "h(c) = a.",
         {"0 [para_from,{1}.1.1,{1}.1.1] a=a.\n", "0 [para_from,{1}.1.1,{2}.1.1] a=h(b).\n",
          "0 [para_from,{1}.1.2,{1}.1.2] h(c)=h(c).\n"},
         {"0 [para_from,{1}.1.1,{1}.1.1] a=a.\n", "0 [para_from,{1}.1.1,{2}.1.1] a=h(b).\n"}},
        // The same through para_into: the given h(x) = h(b) is the into clause (and
        // meets its own sides, which no instance orders).
        {1,
         true,
         "h(a) = c.",
         "h(x) = h(b).",
         {"0 [para_into,{1}.1.1,{2}.1.1] c=h(b).\n", "0 [para_into,{1}.1.1,{1}.1.1] h(b)=h(b).\n",
          "0 [para_into,{1}.1.1,{1}.1.2] h(x)=h(b).\n",
          "0 [para_into,{1}.1.2,{1}.1.1] h(x)=h(b).\n",
          "0 [para_into,{1}.1.2,{1}.1.2] h(x)=h(y).\n"},
         {"0 [para_into,{1}.1.1,{1}.1.1] h(b)=h(b).\n",
          "0 [para_into,{1}.1.1,{1}.1.2] h(x)=h(b).\n",
          "0 [para_into,{1}.1.2,{1}.1.1] h(x)=h(b).\n",
          "0 [para_into,{1}.1.2,{1}.1.2] h(x)=h(y).\n"}},
        // Never into a variable, whatever para_into_vars says (set in these rows).
        {1,
         true,
         "b = a.",
         "P(x).",
         {"0 [para_into,{1}.1.1,{2}.1.1] P(a).\n", "0 [para_into,{1}.1.1,{2}.1.2] P(b).\n"},
         {}},
    };
    int k = 0;
    for (const row &r : rows) {
        set_flag(LRPO, r.lrpo);
        set_flag(PARA_INTO_VARS, std::string(r.given) == "P(x).");
        for (bool ordered : {false, true}) {
            ordered_para = ordered;
            clause *u = usable_clause(r.usable);
            clause *g = usable_clause(r.given);
            snapshot();
            if (r.into)
                para_into_given(g);
            else
                para_from_given(g);
            const std::vector<std::string> &want = ordered ? r.ordered : r.plain;
            EXPECT_EQ(sorted(texts()), sorted(filled(want, {g, u})))
                << "row " << k << (ordered ? " ordered" : " plain");
            expect_no_path_marks();
            expect_pools_balanced();
            clear_usable();
        }
        k++;
    }
}

TEST_F(OrderedParaTest, LiteralSelectionLimitsTheLiterals)
{
    precedence({{"a", 0}, {"b", 0}, {"c", 0}});
    set_flag(LRPO, 1);
    struct row
    {
        bool into;
        const char *usable;                // {2}
        const char *given;                 // {1}
        std::vector<std::string> plain;    // ordered, no selection
        std::vector<std::string> selected; // ordered, the heaviest negative literal
    };
    const row rows[] = {
        // The from clause's negative literal is selected: b = a takes no part.
        {true, "b = a | -Q(c).", "P(b).", {"0 [para_into,{1}.1.1,{2}.1.1] P(a)| -Q(c).\n"}, {}},
        // Into the selected -Q(b) only.
        {true,
         "b = a.",
         "P(b) | -Q(b).",
         {"0 [para_into,{1}.1.1,{2}.1.1] P(a)| -Q(b).\n",
          "0 [para_into,{1}.2.1,{2}.1.1] P(b)| -Q(a).\n"},
         {"0 [para_into,{1}.2.1,{2}.1.1] P(b)| -Q(a).\n"}},
        {false,
         "P(b) | -Q(b).",
         "b = a | -R(c).",
         {"0 [para_from,{1}.1.1,{1}.1.1] a=a| -R(c)| -R(c).\n",
          "0 [para_from,{1}.1.1,{2}.1.1] P(a)| -Q(b)| -R(c).\n",
          "0 [para_from,{1}.1.1,{2}.2.1] P(b)| -Q(a)| -R(c).\n"},
         {}},
        {false,
         "P(b) | -Q(b).",
         "b = a.",
         {"0 [para_from,{1}.1.1,{1}.1.1] a=a.\n", "0 [para_from,{1}.1.1,{2}.1.1] P(a)| -Q(b).\n",
          "0 [para_from,{1}.1.1,{2}.2.1] P(b)| -Q(a).\n"},
         {"0 [para_from,{1}.1.1,{1}.1.1] a=a.\n", "0 [para_from,{1}.1.1,{2}.2.1] P(b)| -Q(a).\n"}},
    };
    ordered_para = true;
    int k = 0;
    for (const row &r : rows) {
        for (bool selection : {false, true}) {
            binary_selection = selection ? literal_selection::HEAVIEST : literal_selection::NONE;
            clause *u = usable_clause(r.usable);
            clause *g = usable_clause(r.given);
            if (r.into)
                para_into_given(g);
            else
                para_from_given(g);
            const std::vector<std::string> &want = selection ? r.selected : r.plain;
            EXPECT_EQ(sorted(texts()), sorted(filled(want, {g, u})))
                << "row " << k << (selection ? " selection" : " none");
            drop_conclusions();
            clear_usable();
        }
        k++;
    }
}

TEST_F(OrderedParaTest, MatchesPlainScan)
{
    mark_as_skolem(find_or_add_symbol("sk_scan", 1));
    const scan_setting settings[] = {
        {LRPO, 1, 8},
        {LRPO, 0, 8},
        {PARA_FROM_VARS, 1, 8},
        {PARA_INTO_VARS, 1, 3},
        {DETAILED_HISTORY, 1, 2},
    };
    std::mt19937 rng(2612026);
    long into_total = 0;
    long from_total = 0;
    for (int with_precedence : {0, 1}) {
        if (with_precedence)
            precedence({{"a", 0}, {"b", 0}, {"f", 1}, {"sk_scan", 1}, {"g", 2}});
        for (const scan_setting &s : settings) {
            scan_defaults(s);
            ordered_para = true;
            scan_ordered = true;
            scan_run(rng, s.f, &into_total, &from_total);
        }
    }
    EXPECT_GT(into_total, 100);
    EXPECT_GT(from_total, 100);
}

} // namespace
} // namespace tarlo
