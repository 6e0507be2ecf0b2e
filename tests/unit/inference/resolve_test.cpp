// Binary, hyper and negative hyper resolution: exact conclusions, their order and
// histories on small clause sets, the clash engine's backtracking, and the
// candidates of the clash indexes compared with a plain scan over usable.
#include "inference/resolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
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
#include "simplify/imd_tree.h"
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
using rule_test::id;
using rule_test::test_eval;

class ResolveTest : public rule_test::rule_fixture
{
  protected:
    ResolveTest() : rule_fixture(BINARY_TIME) {}
    void SetUp() override
    {
        rule_fixture::SetUp();
        // Both are on by default; the tests that need them set them.
        set_flag(DETAILED_HISTORY, 0);
        set_flag(ORDER_HYPER, 0);
    }
    void TearDown() override
    {
        binary_selection = literal_selection::NONE;
        binary_positive_maximal = false;
        binary_ordered = false;
        rule_fixture::TearDown();
    }
};

// ---------------------------------------------------------------- binary

TEST_F(ResolveTest, BinaryResolventAndHistories)
{
    struct row
    {
        int detailed;
        const char *history; // with G and U for the ids
    };
    const row rows[] = {{0, "[binary,G,U]"}, {1, "[binary,G.1,U.1]"}};
    for (const row &r : rows) {
        set_flag(DETAILED_HISTORY, r.detailed);
        clause *u = usable_clause("-P(a).");
        clause *g = usable_clause("P(x) | Q(x).");
        long gen = stats[GENERATED_COUNT];
        long bin = stats[BINARY_RES_GENERATED];
        resolve_binary(g);
        std::string h = r.history;
        h.replace(h.find('G'), 1, id(g));
        h.replace(h.find('U'), 1, id(u));
        EXPECT_EQ(texts(), std::vector<std::string>{"0 " + h + " Q(a).\n"});
        EXPECT_EQ(stats[GENERATED_COUNT], gen + 1);
        EXPECT_EQ(stats[BINARY_RES_GENERATED], bin + 1);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FALSE(out[0].clock_running);
        EXPECT_EQ(clocks[BINARY_TIME].start_sec, -1);
        drop_conclusions();
        clear_usable();
    }
}

TEST_F(ResolveTest, BinaryDetailedHistoryCountsRealLiteralsOnly)
{
    // The answer literal in front does not count in the real literal index.
    set_flag(DETAILED_HISTORY, 1);
    clause *u = usable_clause("R(b) | $ANS(u) | -P(a,y).");
    clause *g = usable_clause("$ANS(k) | Q(x) | P(x,b).");
    resolve_binary(g);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [binary," + id(g) + ".2," + id(u) +
                                                ".2] $ANS(k)|Q(a)|R(b)|$ANS(x).\n"});
}

TEST_F(ResolveTest, BinarySelfResolutionKeepsCopiesApart)
{
    clause *g = usable_clause("-P(x) | P(f(x)).");
    snapshot();
    resolve_binary(g);
    ASSERT_EQ(out.size(), 2u);
    // Before renumbering: the partner copy's variable is 64 (multiplier 1).
    EXPECT_EQ(printed(out[0].c), "0 [binary," + id(g) + "," + id(g) + "] P(f(f(v64)))| -P(v64).\n");
    std::string gg = id(g) + "," + id(g);
    EXPECT_EQ(texts(), (std::vector<std::string>{"0 [binary," + gg + "] P(f(f(x)))| -P(x).\n",
                                                 "0 [binary," + gg + "] -P(x)|P(f(f(x))).\n"}));
    expect_pools_balanced();
}

TEST_F(ResolveTest, BinaryPartnersInRetrievalOrderNewestFirst)
{
    clause *u1 = usable_clause("-P(a) | R(a).");
    clause *u2 = usable_clause("-P(b).");
    clause *u3 = usable_clause("-P(f(z)) | R(z).");
    clause *u4 = usable_clause("-P(c).");
    usable_clause("-Q(f(a))."); // other predicate
    clause *g = usable_clause("P(x) | -R(b).");
    snapshot();
    resolve_binary(g);
    std::string G = id(g);
    // P(x): the partners newest first; then -R(b) finds R(z) of u3 (u1's R(a)
    // does not unify).
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "0 [binary," + G + "," + id(u4) + "] -R(b).\n",
                           "0 [binary," + G + "," + id(u3) + "] -R(b)|R(x).\n",
                           "0 [binary," + G + "," + id(u2) + "] -R(b).\n",
                           "0 [binary," + G + "," + id(u1) + "] -R(b)|R(a).\n",
                           "0 [binary," + G + "," + id(u3) + "] P(x)| -P(f(b)).\n",
                       }));
    expect_pools_balanced();
}

TEST_F(ResolveTest, BinaryAnswerLiteralsNeverResolve)
{
    usable_clause("-$ANS(x) | -Q(x).");
    clause *g = usable_clause("$ANS(a) | R(a).");
    resolve_binary(g);
    EXPECT_TRUE(out.empty());
}

TEST_F(ResolveTest, BinaryHeatUnderHotInference)
{
    usable_clause("-P(a).");
    clause *g = usable_clause("P(x).");
    g->heat = 1;
    resolve_binary(g);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].c->heat, 0);
    drop_conclusions();
    hot_inference_test = always_hot;
    resolve_binary(g);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].c->heat, 2);
}

TEST_F(ResolveTest, ProgramSynthesisMergesAnswers)
{
    struct row
    {
        const char *partner;
        const char *given;
        const char *body; // expected resolvent body, or with merging off
        int synthesis;
    };
    const row rows[] = {
        // The negative parent's answer goes in the then-branch either way round.
        {"-P(y) | $ANS(b).", "P(x) | $ANS(a).", "$ANS(if(P(x),b,a))", 1},
        {"P(x) | $ANS(a).", "-P(y) | $ANS(b).", "$ANS(if(P(x),b,a))", 1},
        {"-P(f(y)) | $ANS(y).", "P(x) | $ANS(x).", "$ANS(if(P(f(x)),x,f(x)))", 1},
        {"-P(y) | $ANS(b).", "P(x) | $ANS(a).", "$ANS(a)|$ANS(b)", 0},
        // Two answer arguments, or two answer literals: no merging.
        {"-P(y) | $ANS(b,c).", "P(x) | $ANS(a).", "$ANS(a)|$ANS(b,c)", 1},
        {"-P(y) | $ANS(b) | $ANS(c).", "P(x) | $ANS(a).", "$ANS(a)|$ANS(b)|$ANS(c)", 1},
    };
    for (const row &r : rows) {
        set_flag(PROG_SYNTHESIS, r.synthesis);
        clause *u = usable_clause(r.partner);
        clause *g = usable_clause(r.given);
        resolve_binary(g);
        EXPECT_EQ(texts(), std::vector<std::string>{"0 [binary," + id(g) + "," + id(u) + "] " +
                                                    r.body + ".\n"})
            << r.given << " with " << r.partner;
        drop_conclusions();
        clear_usable();
    }
}

// ---------------------------------------------------------------- literal selection

TEST_F(ResolveTest, SelectionSettingsRead)
{
    struct row
    {
        const char *text;
        bool ok;
        literal_selection rule;
        bool maximal;
        bool ordered;
    };
    const literal_selection N = literal_selection::NONE;
    const row rows[] = {
        {"none", true, N, false, false},
        {"heaviest", true, literal_selection::HEAVIEST, false, false},
        {"lightest_max", true, literal_selection::LIGHTEST, true, false},
        {"deepest_max", true, literal_selection::DEEPEST, true, false},
        {"heaviest_ord", true, literal_selection::HEAVIEST, false, true},
        {"heaviest_ord_max", true, literal_selection::HEAVIEST, true, true},
        {"lightest_max_ord", true, literal_selection::LIGHTEST, true, true},
        {"maximal", true, literal_selection::MAXIMAL, false, false},
        {"maximal_max", false, N, false, false},
        {"maximal_ord", false, N, false, false},
        {"heaviest_max_max", false, N, false, false},
        {"heaviest_ord_ord", false, N, false, false},
        {"none_max", false, N, false, false},
        {"none_ord", false, N, false, false},
        {"heavy", false, N, false, false},
        {"_max", false, N, false, false},
        {"_ord", false, N, false, false},
        {"", false, N, false, false},
    };
    for (const row &r : rows) {
        literal_selection rule = literal_selection::DEEPEST;
        bool maximal = true, ordered = true;
        ASSERT_EQ(parse_literal_selection(r.text, &rule, &maximal, &ordered), r.ok) << r.text;
        if (!r.ok)
            continue;
        EXPECT_EQ(rule, r.rule) << r.text;
        EXPECT_EQ(maximal, r.maximal) << r.text;
        EXPECT_EQ(ordered, r.ordered) << r.text;
    }
    binary_selection = literal_selection::HEAVIEST;
    binary_positive_maximal = true;
    binary_ordered = true;
    reset_resolve();
    EXPECT_EQ(binary_selection, literal_selection::NONE);
    EXPECT_FALSE(binary_positive_maximal);
    EXPECT_FALSE(binary_ordered);
}

TEST_F(ResolveTest, SelectedLiterals)
{
    imd_condition_normal_form = test_eval;
    int sp = find_or_add_symbol("Psl", 1);
    int sq = find_or_add_symbol("Qsl", 1);
    int old_p = symbol_entry(sp)->lex_val;
    int old_q = symbol_entry(sq)->lex_val;
    symbol_entry(sp)->lex_val = 10;
    symbol_entry(sq)->lex_val = 20;
    const literal_selection H = literal_selection::HEAVIEST, L = literal_selection::LIGHTEST,
                            D = literal_selection::DEEPEST, N = literal_selection::NONE,
                            M = literal_selection::MAXIMAL;
    struct row
    {
        literal_selection rule;
        bool maximal;
        const char *text;
        const char *want; // per literal: 1 resolvable, 0 not
        bool ordered = false;
    };
    const row rows[] = {
        {N, false, "-Psl(f(x,y)) | -Psl(x) | Psl(y).", "111"},
        {H, false, "-Psl(f(x,y)) | -Psl(x) | Psl(y).", "100"},
        {L, false, "-Psl(f(x,y)) | -Psl(x) | Psl(y).", "010"},
        // The heaviest has the most symbols, the deepest the deepest atom.
        {H, false, "-Psl(f(x,x,x,x)) | -Psl(g(g(x))) | Qsl(x).", "100"},
        {D, false, "-Psl(f(x,x,x,x)) | -Psl(g(g(x))) | Qsl(x).", "010"},
        // Of equals the first; the position among positive literals does not matter.
        {H, false, "Qsl(a) | -Psl(a) | -Qsl(b).", "010"},
        {D, false, "-Psl(g(a)) | -Psl(f(b,c)).", "01"},
        // Without a negative literal every literal, or only those of the greatest
        // predicate (equals included).
        {H, false, "Psl(a) | Qsl(b) | Psl(c).", "111"},
        {H, true, "Psl(a) | Qsl(b) | Psl(c).", "010"},
        {H, true, "Psl(a) | Psl(b).", "11"},
        {H, true, "-Psl(a) | Qsl(b).", "10"},
        // Answer and evaluable literals are never selected, nor do they count as
        // greater; the clause then resolves on its positive literals.
        {H, false, "-$ANS(f(f(x))) | -Psl(x) | Qsl(x).", "010"},
        {H, false, "-$LT(x,3) | Psl(x) | Qsl(x).", "011"},
        {H, true, "-$LT(x,3) | Psl(x) | Qsl(x).", "001"},
        {H, false, "-$LT(x,3) | -Psl(x) | Qsl(x).", "010"},
        // Ordered: a positive literal with more symbols than each other literal and
        // each of their variables at least as often is the only one resolved upon.
        {H, false, "Psl(f(f(x,y),z)) | -Psl(f(y,z)) | -Psl(x).", "100", true},
        {H, false, "-Psl(x) | Psl(g(x)).", "01", true},
        // Too few symbols, or a variable the positive literal lacks or has less often:
        // the negative literal is selected as without the ordering.
        {H, false, "-Psl(f(x,y)) | -Psl(x) | Psl(y).", "100", true},
        {H, false, "-Psl(g(g(x))) | Psl(f(x,a)).", "10", true},
        {H, false, "-Psl(y) | Psl(g(g(x))).", "10", true},
        {H, false, "-Psl(f(x,x)) | Psl(g(g(g(x)))).", "10", true},
        // The greater positive literal must beat the other positive ones too, and a
        // greater predicate comes before weight; answer and evaluable literals do not
        // count.
        {H, false, "-Psl(x) | Psl(g(x)) | Psl(g(y)).", "100", true},
        {H, false, "-Psl(x) | Psl(g(g(x))) | Psl(g(x)).", "010", true},
        {H, false, "-Psl(x) | Psl(g(g(x))) | Qsl(g(x)).", "001", true},
        {H, false, "-Qsl(x) | Psl(g(g(x))).", "10", true},
        {H, false, "-Psl(f(x,y,z)) | Qsl(x).", "01", true},
        {H, false, "-$ANS(f(f(f(x)))) | -Psl(x) | Psl(g(x)).", "001", true},
        {H, false, "-$LT(x,3) | -Psl(x) | Qsl(g(x)).", "001", true},
        // A clause without negative literals is not affected.
        {H, true, "Psl(a) | Qsl(f(b)).", "01", true},
        // Maximal: no selection; every literal that no other literal of its clause
        // outweighs in every instance, of either sign.
        {M, false, "-Psl(f(x,y)) | -Psl(x) | Psl(y).", "100"},
        {M, false, "Psl(f(f(x,y),z)) | -Psl(f(y,z)) | -Psl(x).", "100"},
        {M, false, "-Psl(x) | Psl(g(x)) | Psl(g(y)).", "011"},
        {M, false, "-Psl(f(x,x)) | Psl(g(g(g(x)))).", "11"},
        {M, false, "-Psl(f(x,y)) | -Psl(f(y,x)) | Psl(z).", "111"},
        {M, false, "Psl(a) | Psl(b).", "11"},
        {M, false, "-Psl(f(a)) | Psl(a).", "10"},
        // A greater predicate before weight; answer and evaluable literals are never
        // resolved upon and outweigh nothing.
        {M, false, "-Psl(x) | Psl(g(g(x))) | Qsl(g(x)).", "001"},
        {M, false, "-Qsl(x) | Psl(g(g(x))).", "10"},
        {M, false, "-$ANS(f(f(f(x)))) | -Psl(x) | Psl(g(x)).", "001"},
        {M, false, "-$LT(x,3) | -Psl(x) | Qsl(x).", "001"},
    };
    for (const row &r : rows) {
        binary_selection = r.rule;
        binary_positive_maximal = r.maximal;
        binary_ordered = r.ordered;
        clause *c = parse_clause(r.text);
        std::string got;
        for (const literal *l = c->literals; l; l = l->next)
            got += binary_resolvable(l) ? '1' : '0';
        EXPECT_EQ(got, r.want) << r.text;
        free_unintegrated_clause(c);
    }
    symbol_entry(sp)->lex_val = old_p;
    symbol_entry(sq)->lex_val = old_q;
}

// Kept clauses (ids above 0) have their choices remembered: random clauses under
// random settings resolve on the same literals as their copies without an id, however
// the calls interleave, with ids that share a slot and after an id's clause changes.
TEST_F(ResolveTest, RememberedChoicesAgreeWithTheWalk)
{
    const char *atoms[] = {"P(x)",       "P(f(x,y))", "Q(g(x),a)",     "Q(y,y)",
                           "P(g(g(z)))", "$ANS(x)",   "R(f(a,x),g(y))"};
    const literal_selection rules[] = {literal_selection::HEAVIEST, literal_selection::LIGHTEST,
                                       literal_selection::DEEPEST};
    unsigned seed = 4242;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    struct pair
    {
        clause *kept;
        clause *plain;
        std::string text;
    };
    std::vector<pair> clauses;
    for (int i = 0; i < 60; i++) {
        std::string text;
        for (int k = 1 + static_cast<int>(next(4)); k > 0; k--)
            text += std::string(text.empty() ? "" : " | ") + (next(2) ? "-" : "") + atoms[next(7)];
        clause *kept = parse_clause(text + ".");
        // Ids 4096 apart share a slot.
        kept->id = 1 + i % 20 + 4096 * (i / 20);
        clauses.push_back({kept, parse_clause(text + "."), text});
    }
    auto bits = [](const clause *c) {
        std::string got;
        for (const literal *l = c->literals; l; l = l->next)
            got += binary_resolvable(l) ? '1' : '0';
        return got;
    };
    for (int step = 0; step < 3000; step++) {
        if (step % 100 == 0) {
            binary_selection = rules[next(3)];
            binary_positive_maximal = next(2);
            binary_ordered = next(2);
        }
        pair &p = clauses[next(60)];
        if (step % 250 == 0) {
            // A copy with the same id and other literals, made while the clause lives
            // (as a demodulated copy is), takes its place.
            std::string text = clauses[next(60)].text;
            clause *copy = parse_clause(text + ".");
            copy->id = p.kept->id;
            free_unintegrated_clause(p.kept);
            free_unintegrated_clause(p.plain);
            p = {copy, parse_clause(text + "."), text};
        }
        ASSERT_EQ(bits(p.kept), bits(p.plain)) << p.text << " step " << step;
    }
    for (pair &p : clauses) {
        free_unintegrated_clause(p.kept);
        free_unintegrated_clause(p.plain);
    }
    reset_resolve();
}

TEST_F(ResolveTest, BinaryResolvesOnSelectedLiteralsOnly)
{
    // Condensed detachment: the rule resolves with one premise at a time through its
    // heavier literal, and a negative unit only with positive clauses.
    struct row
    {
        literal_selection rule;
        const char *given; // "N", "U" or "G"
        std::vector<std::string> want;
    };
    const literal_selection H = literal_selection::HEAVIEST, N = literal_selection::NONE;
    const row rows[] = {
        {H, "N", {"0 [binary,N,U] -P(a)|P(b).\n"}},
        // Each of N's literals with each partner: U, itself (a copy), G.
        {N,
         "N",
         {"0 [binary,N,U] -P(a)|P(b).\n", "0 [binary,N,N] -P(x)|P(y)| -P(i(z,i(x,y)))| -P(z).\n",
          "0 [binary,N,U] -P(i(i(a,b),x))|P(x).\n",
          "0 [binary,N,N] -P(i(x,y))|P(y)| -P(i(z,x))| -P(z).\n",
          "0 [binary,N,G] -P(i(x,b))| -P(x).\n",
          "0 [binary,N,N] -P(i(x,i(y,z)))| -P(x)| -P(y)|P(z).\n",
          "0 [binary,N,N] -P(i(x,y))| -P(x)| -P(i(y,z))|P(z).\n"}},
        {H, "U", {"0 [binary,U,N] -P(a)|P(b).\n"}},
        {N, "U", {"0 [binary,U,N] -P(a)|P(b).\n", "0 [binary,U,N] -P(i(i(a,b),x))|P(x).\n"}},
        {H, "G", {}},
        {N, "G", {"0 [binary,G,N] -P(i(x,b))| -P(x).\n"}},
    };
    for (const row &r : rows) {
        binary_selection = r.rule;
        clause *u = usable_clause("P(i(a,b)).");
        clause *g = usable_clause("-P(b).");
        clause *n = usable_clause("-P(i(x,y)) | -P(x) | P(y).");
        clause *given = r.given[0] == 'N' ? n : r.given[0] == 'U' ? u : g;
        snapshot();
        resolve_binary(given);
        std::vector<std::string> want;
        for (std::string w : r.want) {
            for (auto [key, c] : {std::pair{'N', n}, {'U', u}, {'G', g}})
                for (std::size_t at; (at = w.find(std::string(",") + key)) != std::string::npos;)
                    w.replace(at + 1, 1, id(c));
            want.push_back(w);
        }
        std::vector<std::string> got = texts();
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << r.given << " " << static_cast<int>(r.rule);
        expect_pools_balanced();
        clear_usable();
    }
}

TEST_F(ResolveTest, OrderedSelectionResolvesBackwardsFromTheGoal)
{
    // A derived rule whose conclusion outweighs its premise meets the goal through the
    // conclusion instead of taking positive units through the premise.
    struct row
    {
        bool ordered;
        const char *given; // "R", "U" or "G"
        std::vector<std::string> want;
    };
    const row rows[] = {
        {true, "R", {"0 [binary,R,G] -P(a).\n"}},
        {true, "G", {"0 [binary,G,R] -P(a).\n"}},
        {true, "U", {}},
        {false, "R", {"0 [binary,R,U] P(i(x,a)).\n"}},
        {false, "G", {}},
        {false, "U", {"0 [binary,U,R] P(i(x,a)).\n"}},
    };
    for (const row &r : rows) {
        binary_selection = literal_selection::HEAVIEST;
        binary_ordered = r.ordered;
        clause *u = usable_clause("P(a).");
        clause *g = usable_clause("-P(i(b,a)).");
        clause *rule = usable_clause("-P(x) | P(i(y,x)).");
        clause *given = r.given[0] == 'R' ? rule : r.given[0] == 'U' ? u : g;
        snapshot();
        resolve_binary(given);
        std::vector<std::string> want;
        for (std::string w : r.want) {
            for (auto [key, c] : {std::pair{'R', rule}, {'U', u}, {'G', g}})
                for (std::size_t at; (at = w.find(std::string(",") + key)) != std::string::npos;)
                    w.replace(at + 1, 1, id(c));
            want.push_back(w);
        }
        EXPECT_EQ(texts(), want) << r.given << " " << r.ordered;
        expect_pools_balanced();
        clear_usable();
    }
}

// ---------------------------------------------------------------- hyper

TEST_F(ResolveTest, HyperGivenAsNucleus)
{
    clause *s1 = usable_clause("P(a).");
    clause *s2 = usable_clause("Q(a).");
    usable_clause("Q(b).");
    usable_clause("-Q(a) | P(b)."); // not positive: never a satellite
    clause *n = usable_clause("-P(x) | -Q(x) | R(x).");
    watched_clock = HYPER_TIME;
    snapshot();
    long gen = stats[GENERATED_COUNT];
    long hyp = stats[HYPER_RES_GENERATED];
    resolve_hyper(n);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [hyper," + id(n) + "," + id(s1) + "," + id(s2) +
                                                "] R(a).\n"});
    EXPECT_EQ(stats[GENERATED_COUNT], gen + 1);
    EXPECT_EQ(stats[HYPER_RES_GENERATED], hyp + 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].clock_running);
    EXPECT_EQ(clocks[HYPER_TIME].start_sec, -1);
    watched_clock = BINARY_TIME;
    expect_pools_balanced();
}

TEST_F(ResolveTest, HyperGivenAsSatelliteAndOrderHistory)
{
    struct row
    {
        int given_index; // which of the satellites is the given clause
        int order_history;
        int proof_object;
        const char *history; // N nucleus, G given, S other satellite
        const char *body;
    };
    // Given rest first, then nucleus rest, then the other satellite's rest.
    const row rows[] = {
        {0, 0, 0, "[hyper,G,N,S]", "R(a)|$ANS(k)"},
        {0, 1, 0, "[hyper,N,G,S]", "R(a)|$ANS(k)"},
        {1, 0, 0, "[hyper,G,N,S]", "$ANS(k)|R(a)"},
        {1, 1, 0, "[hyper,N,S,G]", "$ANS(k)|R(a)"},
        // The satellite with an answer literal in front clashes through literal 2.
        {0, 1, 1, "[hyper,N,G.1,S.2]", "R(a)|$ANS(k)"},
        {1, 1, 1, "[hyper,N,S.1,G.2]", "$ANS(k)|R(a)"},
    };
    for (const row &r : rows) {
        set_flag(ORDER_HISTORY, r.order_history);
        set_flag(BUILD_PROOF_OBJECT, r.proof_object);
        clause *n = usable_clause("-P(x) | -Q(x) | R(x).");
        const char *texts_[2] = {"P(a).", "$ANS(k) | Q(a)."};
        clause *other = usable_clause(texts_[1 - r.given_index]);
        clause *g = usable_clause(texts_[r.given_index]);
        resolve_hyper(g);
        std::string h = r.history;
        h.replace(h.find('N'), 1, id(n));
        h.replace(h.find('G'), 1, id(g));
        h.replace(h.find('S'), 1, id(other));
        EXPECT_EQ(texts(), std::vector<std::string>{"0 " + h + " " + r.body + ".\n"})
            << r.given_index << r.order_history << r.proof_object;
        drop_conclusions();
        clear_usable();
    }
}

TEST_F(ResolveTest, HyperUnitSatelliteWithoutNodesAndWithoutNucleus)
{
    clause *g0 = usable_clause("P(a).");
    resolve_hyper(g0); // no nucleus in usable
    EXPECT_TRUE(out.empty());

    clause *n = usable_clause("-P(x) | Q(x) | $ANS(x).");
    clause *g = usable_clause("P(b).");
    snapshot();
    resolve_hyper(g);
    // No clash nodes: the resolvent comes at once, with the given P(b) only.
    EXPECT_EQ(texts(),
              std::vector<std::string>{"0 [hyper," + id(g) + "," + id(n) + "] Q(b)|$ANS(b).\n"});
    drop_conclusions();
    set_flag(ORDER_HISTORY, 1);
    resolve_hyper(g);
    EXPECT_EQ(texts(),
              std::vector<std::string>{"0 [hyper," + id(n) + "," + id(g) + "] Q(b)|$ANS(b).\n"});
    expect_pools_balanced();
}

TEST_F(ResolveTest, HyperEveryCombinationLastNodeFastest)
{
    clause *pa = usable_clause("P(a).");
    clause *pb = usable_clause("P(b) | S(b).");
    clause *qc = usable_clause("Q(c).");
    clause *qd = usable_clause("Q(d).");
    clause *n = usable_clause("-P(x) | T(x,y) | -Q(y).");
    snapshot();
    resolve_hyper(n);
    std::string N = "0 [hyper," + id(n) + ",";
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           N + id(pb) + "," + id(qd) + "] T(b,d)|S(b).\n",
                           N + id(pb) + "," + id(qc) + "] T(b,c)|S(b).\n",
                           N + id(pa) + "," + id(qd) + "] T(a,d).\n",
                           N + id(pa) + "," + id(qc) + "] T(a,c).\n",
                       }));
    expect_pools_balanced();
}

TEST_F(ResolveTest, HyperLaterNodesSeeEarlierBindings)
{
    // x is bound by the first satellite; the second node must then agree with it.
    usable_clause("P(a)."); // binds x to a: then no Q(a, ...) follows
    clause *pb = usable_clause("P(b).");
    clause *qb = usable_clause("Q(b,z) | R(z).");
    usable_clause("Q(c,c).");
    clause *n = usable_clause("-P(x) | -Q(x,y) | W(x,y).");
    snapshot();
    resolve_hyper(n);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [hyper," + id(n) + "," + id(pb) + "," + id(qb) +
                                                "] W(b,x)|R(x).\n"});
    expect_pools_balanced();
}

TEST_F(ResolveTest, HyperNodeWithoutSatelliteGoesBackToItsLatestBinder)
{
    // In the first row -C(x) reads x, bound by the first node to f(u), and u, bound
    // by the second node: with B(f(b)) there is no C(f(b)), and the second node must
    // still try B(f(c)). -D(x) and -E(x) find nothing whatever came before them.
    clause *a = usable_clause("A(f(u)).");
    clause *bc = usable_clause("B(f(c)).");
    clause *bb = usable_clause("B(f(b)).");
    clause *cc = usable_clause("C(f(c)).");
    usable_clause("D(e).");
    struct row
    {
        const char *nucleus;
        std::vector<std::vector<clause *>> satellites; // of each resolvent, in order
    };
    const row rows[] = {
        {"-A(x) | -B(x) | -C(x) | W(x).", {{a, bc, cc}}},
        {"-A(x) | -B(y) | -C(x) | W(x).", {{a, bb, cc}, {a, bc, cc}}},
        {"-A(x) | -B(x) | -C(x) | -D(x) | W(x).", {}},
        {"-A(x) | -B(y) | -D(x) | -C(y) | W(x).", {}},
        {"-A(x) | -B(x) | -E(x) | -C(x) | W(x).", {}},
    };
    for (const row &r : rows) {
        clause *n = usable_clause(r.nucleus);
        snapshot();
        resolve_hyper(n);
        std::vector<std::string> want;
        for (const std::vector<clause *> &sats : r.satellites) {
            std::string h = "0 [hyper," + id(n);
            for (const clause *s : sats)
                h += "," + id(s);
            want.push_back(h + "] W(f(c)).\n");
        }
        EXPECT_EQ(texts(), want) << r.nucleus;
        expect_pools_balanced();
    }
}

TEST_F(ResolveTest, HyperGivenSatelliteAlsoSatisfiesOtherNodes)
{
    // The given clause is in usable, so it can also be the satellite of the other
    // node; each of the two nucleus literals takes the given's role once.
    clause *n = usable_clause("-P(x) | -P(y) | R(x,y).");
    clause *g = usable_clause("P(a).");
    set_flag(ORDER_HISTORY, 1);
    snapshot();
    resolve_hyper(g);
    std::string h = "0 [hyper," + id(n) + "," + id(g) + "," + id(g) + "] R(a,a).\n";
    EXPECT_EQ(texts(), (std::vector<std::string>{h, h}));
    expect_pools_balanced();
}

TEST_F(ResolveTest, OrderHyperSatelliteLiteral)
{
    int sp = find_or_add_symbol("Pmx", 1);
    int sq = find_or_add_symbol("Qmx", 1);
    int old_p = symbol_entry(sp)->lex_val;
    int old_q = symbol_entry(sq)->lex_val;
    struct row
    {
        int order_hyper;
        int lex_p, lex_q;
        bool through_p, through_q; // which literal of the satellite may clash
    };
    const row rows[] = {
        {0, 10, 20, true, true},
        {1, 10, 20, false, true},
        {1, 20, 10, true, false},
        {1, 15, 15, true, true},
    };
    for (const row &r : rows) {
        set_flag(ORDER_HYPER, r.order_hyper);
        symbol_entry(sp)->lex_val = r.lex_p;
        symbol_entry(sq)->lex_val = r.lex_q;
        // Given as satellite, clashing with one-literal nuclei.
        clause *n1 = usable_clause("-Pmx(x) | R1(x).");
        clause *n2 = usable_clause("-Qmx(x) | R2(x).");
        clause *g = usable_clause("Pmx(a) | Qmx(b).");
        resolve_hyper(g);
        std::vector<std::string> want;
        if (r.through_p)
            want.push_back("0 [hyper," + id(g) + "," + id(n1) + "] Qmx(b)|R1(a).\n");
        if (r.through_q)
            want.push_back("0 [hyper," + id(g) + "," + id(n2) + "] Pmx(a)|R2(b).\n");
        EXPECT_EQ(texts(), want) << r.order_hyper << " " << r.lex_p << " " << r.lex_q;
        drop_conclusions();
        // The same satellite at the nodes of a given nucleus.
        clause *n3 = usable_clause("-Pmx(x) | R3(x).");
        resolve_hyper(n3);
        EXPECT_EQ(out.size(), r.through_p ? 1u : 0u);
        drop_conclusions();
        clause *n4 = usable_clause("-Qmx(x) | R4(x).");
        resolve_hyper(n4);
        EXPECT_EQ(out.size(), r.through_q ? 1u : 0u);
        drop_conclusions();
        clear_usable();
    }
    symbol_entry(sp)->lex_val = old_p;
    symbol_entry(sq)->lex_val = old_q;
}

TEST_F(ResolveTest, SatelliteLiteralMaximal)
{
    int sp = find_or_add_symbol("Pml", 1);
    int sq = find_or_add_symbol("Qml", 1);
    int old_p = symbol_entry(sp)->lex_val;
    int old_q = symbol_entry(sq)->lex_val;
    sym_ent *ans = symbol_entry(find_or_add_symbol("$ANS", 1));
    int old_ans = ans->lex_val;
    symbol_entry(sp)->lex_val = 10;
    symbol_entry(sq)->lex_val = 20;
    ans->lex_val = 100;
    struct row
    {
        const char *text;
        int literal; // from 0
        int want;
    };
    const row rows[] = {
        {"Pml(a) | Qml(a).", 0, 0},   {"Pml(a) | Qml(a).", 1, 1},
        {"-Pml(a) | Qml(a).", 0, 0}, // a positive literal beats any negative one
        {"-Qml(a) | Pml(a).", 1, 1}, // a negative literal never beats a positive one
        {"-Pml(a) | -Qml(a).", 0, 0}, {"-Pml(a) | -Qml(a).", 1, 1},
        {"Pml(a) | $ANS(a).", 0, 1}, // answer literals do not count (lex 100)
        {"Pml(a) | Pml(b).", 0, 1},
    };
    for (const row &r : rows) {
        clause *c = parse_clause(r.text);
        EXPECT_EQ(satellite_literal_maximal(clause_test::lit(c, r.literal)), r.want)
            << r.text << " " << r.literal;
        free_unintegrated_clause(c);
    }
    symbol_entry(sp)->lex_val = old_p;
    symbol_entry(sq)->lex_val = old_q;
    ans->lex_val = old_ans;
}

TEST_F(ResolveTest, HyperEvaluableNucleusLiteral)
{
    imd_condition_normal_form = test_eval;
    struct row
    {
        const char *nucleus;
        const char *satellite;
        bool resolves;
    };
    const row rows[] = {
        {"-P(x) | -$LT(x,3) | R(x).", "P(2).", true},
        {"-P(x) | -$LT(x,3) | R(x).", "P(5).", false},
        // Evaluated on entry, before P(x) binds x: $LT(x,3) stays, no resolvent.
        {"-$LT(x,3) | -P(x) | R(x).", "P(2).", false},
    };
    for (const row &r : rows) {
        clause *s = usable_clause(r.satellite);
        clause *n = usable_clause(r.nucleus);
        snapshot();
        resolve_hyper(n);
        std::vector<std::string> want;
        if (r.resolves)
            want.push_back("0 [hyper," + id(n) + "," + id(s) + ",eval] R(2).\n");
        EXPECT_EQ(texts(), want) << r.nucleus << " " << r.satellite;
        expect_pools_balanced();
        clear_usable();
    }
}

TEST_F(ResolveTest, HyperEvaluableWithGivenSatelliteOrderHistory)
{
    // The evaluable literal is a node too: the given clause's place counts it.
    imd_condition_normal_form = test_eval;
    set_flag(ORDER_HISTORY, 1);
    clause *n = usable_clause("-Q(x) | -$LT(x,3) | -P(x) | R(x).");
    clause *q = usable_clause("Q(1).");
    clause *g = usable_clause("P(1).");
    resolve_hyper(g);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [hyper," + id(n) + "," + id(q) + ",eval," +
                                                id(g) + "] R(1).\n"});
}

// ---------------------------------------------------------------- negative hyper

TEST_F(ResolveTest, NegHyperMirror)
{
    watched_clock = NEG_HYPER_TIME;
    clause *s1 = usable_clause("-P(a).");
    clause *s2 = usable_clause("-Q(a) | -S(a).");
    usable_clause("-Q(a) | S(b)."); // not negative: never a satellite
    clause *n = usable_clause("P(x) | -R(x) | Q(x).");
    snapshot();
    long ng = stats[NEG_HYPER_RES_GENERATED];
    resolve_neg_hyper(n);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [neg_hyper," + id(n) + "," + id(s1) + "," +
                                                id(s2) + "] -R(a)| -S(a).\n"});
    EXPECT_EQ(stats[NEG_HYPER_RES_GENERATED], ng + 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].clock_running);
    drop_conclusions();

    // The negative satellite as the given clause, first without, then with the
    // history in nucleus order.
    resolve_neg_hyper(s1);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [neg_hyper," + id(s1) + "," + id(n) + "," +
                                                id(s2) + "] -R(a)| -S(a).\n"});
    drop_conclusions();
    set_flag(ORDER_HISTORY, 1);
    set_flag(BUILD_PROOF_OBJECT, 1);
    resolve_neg_hyper(s2);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [neg_hyper," + id(n) + "," + id(s1) + ".1," +
                                                id(s2) + ".1] -S(a)| -R(a).\n"});
    watched_clock = BINARY_TIME;
    expect_pools_balanced();
}

TEST_F(ResolveTest, NegHyperEvaluableWantsFalse)
{
    imd_condition_normal_form = test_eval;
    clause *s = usable_clause("-P(5).");
    clause *n = usable_clause("P(x) | $LT(x,3) | -R(x).");
    resolve_neg_hyper(n);
    EXPECT_EQ(texts(),
              std::vector<std::string>{"0 [neg_hyper," + id(n) + "," + id(s) + ",eval] -R(5).\n"});
}

TEST_F(ResolveTest, NothingWithoutRealLiterals)
{
    clause *g = usable_clause("$ANS(a).");
    resolve_hyper(g);
    resolve_neg_hyper(g);
    resolve_binary(g);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(clocks[HYPER_TIME].start_sec, -1);
}

TEST_F(ResolveTest, ClashForUnitResultingRule)
{
    // The engine as UR resolution drives it: target R(x) kept, unit satellites,
    // no order_hyper test, the target's number after the nucleus id.
    int sp = find_or_add_symbol("Pur", 1);
    int sq = find_or_add_symbol("Qur", 1);
    int old_p = symbol_entry(sp)->lex_val;
    symbol_entry(sp)->lex_val = 1;
    symbol_entry(sq)->lex_val = 50;
    set_flag(ORDER_HYPER, 1);
    set_flag(BUILD_PROOF_OBJECT, 1);
    set_flag(ORDER_HISTORY, 1);
    clause *s1 = usable_clause("Pur(a) | $ANS(s).");
    usable_clause("Pur(b) | Qur(b)."); // not a unit
    clause *s2 = usable_clause("Qur(a).");
    clause *n = usable_clause("-Pur(x) | -Qur(x) | R(x).");
    snapshot();
    literal *rest = nullptr;
    literal **tail = &rest;
    tail = add_rest_literal(tail, clause_test::lit(n, 2));
    clash_nd *first = new_clash_node(clause_test::lit(n, 0)->atom, clash_pos_index, 1);
    clash_nd *second = new_clash_node(clause_test::lit(n, 1)->atom, clash_pos_index, 2);
    first->next = second;
    second->prev = first;
    context *nuc = get_context();
    nuc->multiplier = 0;
    watched_clock = UR_TIME;
    long ur = stats[UR_RES_GENERATED];
    clock_start(UR_TIME);
    run_clash({first, nuc, rest, n, nullptr, is_unit, resolution_rule::UR, 0, 3});
    clock_stop(UR_TIME);
    watched_clock = BINARY_TIME;
    free_clash_nodes(first);
    free_rest_literals(rest);
    free_context(nuc);
    EXPECT_EQ(texts(), std::vector<std::string>{"0 [ur," + id(n) + ".3," + id(s1) + "," + id(s2) +
                                                "] R(a)|$ANS(s).\n"});
    EXPECT_EQ(stats[UR_RES_GENERATED], ur + 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].clock_running);
    expect_pools_balanced();
    symbol_entry(sp)->lex_val = old_p;
}

TEST_F(ResolveTest, DeepTermsResolve)
{
    // An item near the reader's limit: 3,000 nested applications.
    const int depth = 3000;
    std::string t = "x";
    for (int i = 0; i < depth; i++)
        t = "f(" + t + ")";
    usable_clause("-P(y) | Q(y).");
    clause *g = usable_clause("P(" + t + ").");
    resolve_binary(g);
    ASSERT_EQ(out.size(), 1u);
    const term *a = out[0].c->literals->atom->first_arg->arg;
    int n = 0;
    for (; a->kind == COMPLEX; a = a->first_arg->arg)
        n++;
    EXPECT_EQ(n, depth);
    drop_conclusions();
    // Queries as deep as allowed; the index keeps the depth it was built with.
    int depth_before = Parms[FPA_LITERALS].val;
    Parms[FPA_LITERALS].val = 100;
    resolve_hyper(g);
    Parms[FPA_LITERALS].val = depth_before;
    EXPECT_EQ(out.size(), 1u);
}

// ---------------------------------------------------------------- plain scan

// The reference: every partner found by walking usable, taken in decreasing
// path_index_id (the order the index promises), kept when it unifies.
std::vector<const literal *> scan_partners(int sign, bool (*clause_ok)(const clause *))
{
    std::vector<const literal *> v;
    for (const clause *c = first_clause(usable); c; c = c->next_in_list)
        for (const literal *l = c->literals; l; l = l->next)
            if (l->sign == sign && l->atom->var_num != ANSWER_LIT &&
                l->atom->var_num != EVALUABLE_ATOM && (!clause_ok || clause_ok(c)))
                v.push_back(l);
    std::sort(v.begin(), v.end(), [](const literal *a, const literal *b) {
        return a->atom->path_index_id > b->atom->path_index_id;
    });
    return v;
}

bool positive_clause(const clause *c)
{
    return is_positive(c);
}

// Appends the instances of c's literals other than skip.
void add_instances(clause *r, literal ***tail, const clause *c, const literal *skip, context *ctx)
{
    for (const literal *l = c->literals; l; l = l->next) {
        if (l == skip)
            continue;
        literal *n = get_literal();
        n->clause = r;
        n->sign = l->sign;
        n->atom = apply(l->atom, ctx);
        n->atom->var_num = l->atom->var_num;
        n->atom->contained_in = n;
        **tail = n;
        *tail = &n->next;
    }
}

std::string finish(clause *r, const std::vector<int> &history)
{
    set_history(r, history);
    number_variables(r);
    std::string s = printed(r);
    free_unintegrated_clause(r);
    return s;
}

std::vector<std::string> scan_binary(clause *g)
{
    std::vector<std::string> want;
    context *c1 = get_context();
    c1->multiplier = 0;
    context *c2 = get_context();
    c2->multiplier = 1;
    for (const literal *l = g->literals; l; l = l->next) {
        if (l->atom->var_num == ANSWER_LIT)
            continue;
        for (const literal *p : scan_partners(!l->sign, nullptr)) {
            trail *tr = nullptr;
            if (!unify(l->atom, c1, p->atom, c2, &tr))
                continue;
            clause *r = get_clause();
            literal **tail = &r->literals;
            add_instances(r, &tail, g, l, c1);
            add_instances(r, &tail, p->clause, p, c2);
            undo_trail(tr);
            want.push_back(finish(r, {BINARY_RES_RULE, g->id, p->clause->id}));
        }
    }
    free_context(c1);
    free_context(c2);
    return want;
}

// Hyper by plain scan: nodes are the negative real literals of the nucleus other
// than skip, satellites every unifying positive clause literal, newest first.
struct scan_clash
{
    const clause *nucleus;
    context *nuc_ctx;
    std::vector<const literal *> nodes;
    std::vector<const literal *> chosen;
    std::vector<context *> ctxs;
    const literal *given_lit; // given satellite, or null
    context *given_ctx;
    std::vector<std::string> *want;

    void run(size_t k)
    {
        if (k == nodes.size()) {
            clause *r = get_clause();
            literal **tail = &r->literals;
            std::vector<int> h{HYPER_RES_RULE};
            if (given_lit)
                h.push_back(given_lit->clause->id);
            if (given_lit)
                add_instances(r, &tail, given_lit->clause, given_lit, given_ctx);
            for (const literal *l = nucleus->literals; l; l = l->next) {
                if (!(l->sign || l->atom->var_num == ANSWER_LIT))
                    continue;
                literal *n = get_literal();
                n->clause = r;
                n->sign = l->sign;
                n->atom = apply(l->atom, nuc_ctx);
                n->atom->var_num = l->atom->var_num;
                n->atom->contained_in = n;
                *tail = n;
                tail = &n->next;
            }
            h.push_back(nucleus->id);
            for (size_t i = 0; i < chosen.size(); i++) {
                add_instances(r, &tail, chosen[i]->clause, chosen[i], ctxs[i]);
                h.push_back(chosen[i]->clause->id);
            }
            want->push_back(finish(r, h));
            return;
        }
        for (const literal *s : scan_partners(1, positive_clause)) {
            trail *tr = nullptr;
            if (!unify(s->atom, ctxs[k], nodes[k]->atom, nuc_ctx, &tr))
                continue;
            chosen.push_back(s);
            run(k + 1);
            chosen.pop_back();
            undo_trail(tr);
        }
    }
};

std::vector<std::string> scan_hyper(clause *g)
{
    std::vector<std::string> want;
    if (real_literal_total(g) == 0)
        return want;
    std::vector<context *> pool;
    for (int i = 0; i < 12; i++) {
        pool.push_back(get_context());
        pool.back()->multiplier = i;
    }
    if (!is_positive(g)) {
        scan_clash sc{g, pool[0], {}, {}, {}, nullptr, nullptr, &want};
        for (const literal *l = g->literals; l; l = l->next)
            if (!l->sign && l->atom->var_num != ANSWER_LIT)
                sc.nodes.push_back(l);
        for (size_t i = 0; i < sc.nodes.size(); i++)
            sc.ctxs.push_back(pool[i + 1]);
        sc.run(0);
    } else {
        for (const literal *s = g->literals; s; s = s->next) {
            if (s->atom->var_num == ANSWER_LIT)
                continue;
            for (const literal *a : scan_partners(0, nullptr)) {
                if (is_positive(a->clause))
                    continue;
                trail *tr = nullptr;
                if (!unify(s->atom, pool[0], a->atom, pool[1], &tr))
                    continue;
                scan_clash sc{a->clause, pool[1], {}, {}, {}, s, pool[0], &want};
                for (const literal *l = a->clause->literals; l; l = l->next)
                    if (!l->sign && l->atom->var_num != ANSWER_LIT && l != a)
                        sc.nodes.push_back(l);
                for (size_t i = 0; i < sc.nodes.size(); i++)
                    sc.ctxs.push_back(pool[i + 2]);
                sc.run(0);
                undo_trail(tr);
            }
        }
    }
    for (context *c : pool)
        free_context(c);
    return want;
}

std::string random_term(std::mt19937 &rng, int depth)
{
    static const char *vars[] = {"x", "y", "z"};
    static const char *consts[] = {"a", "b"};
    int k = static_cast<int>(rng() % (depth > 0 ? 5 : 3));
    switch (k) {
    case 0:
    case 1:
        return vars[rng() % 3];
    case 2:
        return consts[rng() % 2];
    case 3:
        return "f(" + random_term(rng, depth - 1) + ")";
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
        if (rng() % 2)
            s += "-";
        if (rng() % 2)
            s += "p(" + random_term(rng, 3) + ")";
        else
            s += "q(" + random_term(rng, 2) + "," + random_term(rng, 2) + ")";
    }
    return s + ".";
}

TEST_F(ResolveTest, BinaryMatchesPlainScan)
{
    std::mt19937 rng(20261222);
    for (int depth : {0, 1, 3, 8}) {
        Parms[FPA_LITERALS].val = depth;
        for (int i = 0; i < 25; i++)
            usable_clause(random_clause(rng, 3));
        for (clause *g : in_usable) {
            std::vector<std::string> want = scan_binary(g);
            resolve_binary(g);
            EXPECT_EQ(texts(), want) << "depth " << depth << " given " << printed(g);
            drop_conclusions();
        }
        clear_usable();
    }
}

TEST_F(ResolveTest, HyperMatchesPlainScan)
{
    std::mt19937 rng(1222);
    long total = 0;
    for (int depth : {0, 2, 8}) {
        Parms[FPA_LITERALS].val = depth;
        for (int i = 0; i < 30; i++)
            usable_clause(random_clause(rng, i % 3 == 0 ? 4 : 2));
        for (clause *g : in_usable) {
            std::vector<std::string> want = scan_hyper(g);
            resolve_hyper(g);
            total += static_cast<long>(want.size());
            EXPECT_EQ(texts(), want) << "depth " << depth << " given " << printed(g);
            drop_conclusions();
        }
        clear_usable();
    }
    EXPECT_GT(total, 20); // the sets are rich enough to exercise the engine
}

} // namespace
} // namespace tarlo
