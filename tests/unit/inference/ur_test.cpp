// UR resolution: the given clause as satellite and as nucleus, targets in order,
// unit satellites only, histories (order_history, the target position of proof
// objects), answer literals, contexts kept apart, and the pools given back.
#include "inference/ur.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/sink.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "inference/resolve.h"
#include "simplify/imd_tree.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"
#include "unit/inference/rule_test_support.h"

namespace tarlo {
namespace {

using clause_io_test::parse_clause;
using clause_io_test::printed;
using clause_test::set_flag;
using rule_test::always_hot;
using rule_test::id;
using rule_test::test_eval;

class UrTest : public rule_test::rule_fixture
{
  protected:
    UrTest() : rule_fixture(UR_TIME) {}
};

TEST_F(UrTest, UnitGivenWithTwoLiteralNucleusNeedsNoNodes)
{
    struct row
    {
        int order_history;
        bool given_first;
    };
    const row rows[] = {{0, true}, {1, false}};
    for (const row &r : rows) {
        set_flag(ORDER_HISTORY, r.order_history);
        clause *n = usable_clause("-P(x) | Q(x).");
        clause *g = usable_clause("P(a).");
        snapshot();
        long gen = stats[GENERATED_COUNT];
        long ur = stats[UR_RES_GENERATED];
        resolve_ur(g);
        std::string h = r.given_first ? id(g) + "," + id(n) : id(n) + "," + id(g);
        EXPECT_EQ(texts(), std::vector<std::string>{"0 [ur," + h + "] Q(a).\n"});
        EXPECT_EQ(stats[GENERATED_COUNT], gen + 1);
        EXPECT_EQ(stats[UR_RES_GENERATED], ur + 1);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FALSE(out[0].clock_running);
        EXPECT_EQ(clocks[UR_TIME].start_sec, -1);
        expect_pools_balanced();
        clear_usable();
    }
}

TEST_F(UrTest, GivenNucleusTriesEveryTarget)
{
    // -P(x) and -Q(x) as targets need a negative unit for R(x): there is none.
    clause *s1 = usable_clause("P(a).");
    clause *s2 = usable_clause("Q(a).");
    usable_clause("P(b) | Q(b).");           // not a unit: never a satellite
    usable_clause("P(c) | $ANS(c) | Q(c)."); // two real literals: not a unit either
    clause *g = usable_clause("-P(x) | -Q(x) | R(x).");
    snapshot();
    resolve_ur(g);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [ur," + id(g) + "," + id(s1) + "," + id(s2) +
                                                "] R(a).\n"});
    expect_pools_balanced();

    // With a negative unit for R, every target gives its unit, in literal order.
    clause *s3 = usable_clause("-R(a).");
    resolve_ur(g);
    std::string G = id(g);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"0 [ur," + G + "," + id(s2) + "," + id(s3) + "] -P(a).\n",
                                        "0 [ur," + G + "," + id(s1) + "," + id(s3) + "] -Q(a).\n",
                                        "0 [ur," + G + "," + id(s1) + "," + id(s2) + "] R(a).\n"}));
}

TEST_F(UrTest, EveryCombinationOfUnitsLastNodeFastest)
{
    clause *p1 = usable_clause("P(a).");
    clause *p2 = usable_clause("P(b).");
    clause *q1 = usable_clause("Q(c).");
    clause *q2 = usable_clause("Q(d).");
    clause *g = usable_clause("-P(x) | -Q(y) | R(x,y).");
    resolve_ur(g);
    // Candidates come newest first.
    std::string G = id(g);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "0 [ur," + G + "," + id(p2) + "," + id(q2) + "] R(b,d).\n",
                           "0 [ur," + G + "," + id(p2) + "," + id(q1) + "] R(b,c).\n",
                           "0 [ur," + G + "," + id(p1) + "," + id(q2) + "] R(a,d).\n",
                           "0 [ur," + G + "," + id(p1) + "," + id(q1) + "] R(a,c).\n"}));
}

TEST_F(UrTest, UnitGivenGivesOneResolventPerUnifyingCandidate)
{
    clause *n1 = usable_clause("-P(x) | Q(x).");
    clause *n2 = usable_clause("R(b) | -P(a).");
    usable_clause("-P(b) | S(c)."); // does not unify with P(a)
    usable_clause("-P(a).");        // a unit is no nucleus
    clause *g = usable_clause("P(a).");
    snapshot();
    resolve_ur(g);
    std::string G = id(g);
    EXPECT_EQ(texts(), (std::vector<std::string>{"0 [ur," + G + "," + id(n2) + "] R(b).\n",
                                                 "0 [ur," + G + "," + id(n1) + "] Q(a).\n"}));
    expect_pools_balanced();
}

TEST_F(UrTest, UnitGivenAsSatelliteWithOtherNodes)
{
    // P(a) resolves -P(x); the target runs over the other literals; the given
    // clause's place under order_history follows the nucleus literals.
    struct row
    {
        int order_history;
        const char *history; // N nucleus, G given, Q and R the unit satellites
    };
    const row rows[] = {{0, "[ur,G,N,Q]"}, {1, "[ur,N,Q,G]"}};
    for (const row &r : rows) {
        set_flag(ORDER_HISTORY, r.order_history);
        clause *n = usable_clause("-Q(x) | -P(x) | R(x).");
        clause *q = usable_clause("Q(a).");
        clause *g = usable_clause("P(a).");
        snapshot();
        resolve_ur(g);
        std::string h = r.history;
        h.replace(h.find('G'), 1, id(g));
        h.replace(h.find('N'), 1, id(n));
        h.replace(h.find('Q'), 1, id(q));
        // -Q(x) as target would need a negative unit for R(x).
        EXPECT_EQ(texts(), std::vector<std::string>{"0 " + h + " R(a).\n"}) << r.order_history;
        expect_pools_balanced();
        clear_usable();
    }
}

TEST_F(UrTest, GivenUnitAlsoSatisfiesItsOtherNodes)
{
    // The given clause is in usable, so it is a satellite of the nucleus's other
    // negative literal too; each literal it resolves first gives its resolvent.
    clause *n = usable_clause("-P(x) | -P(y) | R(x,y).");
    clause *g = usable_clause("P(a).");
    snapshot();
    resolve_ur(g);
    std::string h = id(g) + "," + id(n) + "," + id(g);
    EXPECT_EQ(texts(), (std::vector<std::string>{"0 [ur," + h + "] R(a,a).\n",
                                                 "0 [ur," + h + "] R(a,a).\n"}));
    expect_pools_balanced();
}

TEST_F(UrTest, TargetPositionForProofObjects)
{
    // The target's number counts answer literals; the group follows the history's
    // second item.
    struct row
    {
        int order_history;
        const char *history;
    };
    const row rows[] = {{0, "[ur,G.3,N,Q]"}, {1, "[ur,N.3,Q,G]"}};
    for (const row &r : rows) {
        set_flag(BUILD_PROOF_OBJECT, 1);
        set_flag(ORDER_HISTORY, r.order_history);
        clause *n = usable_clause("$ANS(x) | -Q(x) | R(x) | -P(x).");
        clause *q = usable_clause("Q(a).");
        clause *g = usable_clause("P(a).");
        resolve_ur(g);
        std::string h = r.history;
        h.replace(h.find('G'), 1, id(g));
        h.replace(h.find('N'), 1, id(n));
        h.replace(h.find('Q'), 1, id(q));
        EXPECT_EQ(texts(), std::vector<std::string>{"0 " + h + " R(a)|$ANS(a).\n"});
        drop_conclusions();
        clear_usable();
    }
    // The given clause as nucleus: the group follows the nucleus id.
    clause *p = usable_clause("P(a).");
    clause *g = usable_clause("-P(x) | $ANS(x) | R(x).");
    resolve_ur(g);
    EXPECT_EQ(texts(),
              std::vector<std::string>{"0 [ur," + id(g) + ".3," + id(p) + "] R(a)|$ANS(a).\n"});
}

TEST_F(UrTest, AnswerLiteralsOfEveryClauseAreCarried)
{
    // Given satellite: its answer literals first, then the target and the nucleus's
    // answers, then the satellites' answers.
    clause *n = usable_clause("-P(x) | -Q(y) | R(x,y) | $ANS2(x,y).");
    clause *q = usable_clause("Q(b) | $ANS(q).");
    clause *g = usable_clause("$ANS(g) | P(a).");
    resolve_ur(g);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [ur," + id(g) + "," + id(n) + "," + id(q) +
                                                "] $ANS(g)|R(a,b)|$ANS2(a,b)|$ANS(q).\n"});
    drop_conclusions();
    // The same nucleus given: the satellites' answer literals close the resolvent.
    resolve_ur(n);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [ur," + id(n) + "," + id(g) + "," + id(q) +
                                                "] R(a,b)|$ANS2(a,b)|$ANS(g)|$ANS(q).\n"});
}

TEST_F(UrTest, ContextsKeepTheClausesApart)
{
    // Before renumbering: given satellite 0, nucleus 1 (64 + v), node satellite 2
    // (128 + v).
    usable_clause("-P(x) | -Q(y) | R(x,y,z).");
    usable_clause("Q(f(x)).");
    clause *g = usable_clause("P(g(x)).");
    resolve_ur(g);
    ASSERT_EQ(out.size(), 1u);
    clause *r = out[0].c;
    std::string body = printed(r).substr(printed(r).find("] ") + 2);
    EXPECT_EQ(body, "R(g(x),f(v128),v66).\n");
    drop_conclusions();
    // Given nucleus 0, node satellites 1, 2, ....
    clause *n = usable_clause("-S(x) | -T(y) | U(x,y,z).");
    usable_clause("S(h(x)).");
    usable_clause("T(k(x)).");
    resolve_ur(n);
    ASSERT_EQ(out.size(), 1u);
    r = out[0].c;
    body = printed(r).substr(printed(r).find("] ") + 2);
    EXPECT_EQ(body, "U(h(v64),k(v128),z).\n");
}

TEST_F(UrTest, EvaluableLiteralNeedsAUnitLikeAnyOther)
{
    // Hyperresolution would evaluate $LT(2,3) away; UR nodes never evaluate.
    imd_condition_normal_form = test_eval;
    usable_clause("P(2).");
    clause *g = usable_clause("-P(x) | -$LT(x,3) | R(x).");
    snapshot();
    resolve_ur(g);
    EXPECT_TRUE(texts().empty());
    expect_pools_balanced();
}

TEST_F(UrTest, NothingWithoutRealLiterals)
{
    clause *g = usable_clause("$ANS(a).");
    resolve_ur(g);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(clocks[UR_TIME].start_sec, -1);
}

TEST_F(UrTest, HeatUnderHotInference)
{
    hot_inference_test = always_hot;
    usable_clause("-P(x) | Q(x).");
    clause *g = usable_clause("P(a).");
    g->heat = 2;
    resolve_ur(g);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].c->heat, 3);
}

} // namespace
} // namespace tarlo
