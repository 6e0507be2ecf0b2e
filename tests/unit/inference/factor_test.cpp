// Factors of a clause in cursor order, factor simplification, and the factoring
// inference handing its factors to the pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/term.h"
#include "inference/factor.h"
#include "inference/resolve.h"
#include "unit/simplify/subsume_support.h"

namespace tarlo {
namespace {

using namespace subsume_test;

// Adds no state of its own. Clauses built by a test are freed or adopted by that same test, so
// that the pool counts it compares stay balanced.
class FactorTest : public indexed_clauses
{
};

// Compares addresses, not contents, so two identical literals in one clause still get different
// positions. A null l, or one that belongs to another clause, gives -1.
int position_of(const clause *c, const literal *l)
{
    int i = 0;
    for (const literal *k = c->literals; k; k = k->next, i++)
        if (k == l)
            return i;
    return -1;
}

// The body of a factor with its variables renumbered from x: factors are equal up to
// the names of their variables.
std::string renumbered_body(clause *f)
{
    // Has to come before the printing, since a factor inherits variables from its parent: P(b,a) |
    // P(b,y) is then compared as P(b,a) | P(b,x). It alters f itself, which does no harm here
    // because callers are done with the clause apart from checking or freeing it.
    number_variables(f);
    return body(f);
}

// Drives next_factor as an iterator. The two literal pointers are its whole position: null at the
// start, then the pair just unified, until a null return ends the walk. The earlier literal of the
// pair stays and the later one goes, with the substitution applied to the rest.
TEST_F(FactorTest, FactorsComeInPairOrder)
{
    struct step
    {
        const char *factor;
        int l1, l2; // cursor positions (from 0) after the step
    };
    struct row
    {
        const char *text;
        std::vector<step> steps;
    };
    // In the fourth row, pair 0,1 binds x to b and y to a, giving P(b,a) | P(b,a). Pair 0,2 binds
    // only x, so y survives and is printed as x, and pair 1,2 binds only y. Rows with no steps
    // fail on opposite signs or because a variable would have to contain itself, as x does with
    // f(x).
    const row rows[] = {
        {"P(x) | P(a) | Q(x).", {{"P(a) | Q(a)", 0, 1}}},
        {"P(x) | P(y).", {{"P(x)", 0, 1}}},
        {"P(x) | -P(a).", {}},
        {"P(x, a) | P(b, y) | P(b, a).",
         {{"P(b,a) | P(b,a)", 0, 1}, {"P(b,a) | P(b,x)", 0, 2}, {"P(x,a) | P(b,a)", 1, 2}}},
        {"Q(a) | P(x) | P(f(x)).", {}},
        // Answer literals take part.
        {"$ANS(x) | P(x) | $ANS(a).", {{"$ANS(a) | P(a)", 0, 2}}},
        {"-P(x) | Q | -P(f(y)) | -P(f(a)).",
         {{"-P(f(x)) | Q | -P(f(a))", 0, 2},
          {"-P(f(a)) | Q | -P(f(x))", 0, 3},
          {"-P(x) | Q | -P(f(a))", 2, 3}}},
        {"P(x, y) | P(y, f(x)).", {}},
    };
    for (const row &r : rows) {
        clause *c = fresh(r.text);
        // Taken after c is built, so that the later comparison covers just what the factors and
        // the search for them used.
        std::vector<long> before = working_objects();
        literal *l1 = nullptr;
        literal *l2 = nullptr;
        std::size_t n = 0;
        for (clause *f; (f = next_factor(c, &l1, &l2)) != nullptr; n++) {
            // Must be an ASSERT: one factor too many would otherwise index past the end of r.steps
            // below.
            ASSERT_LT(n, r.steps.size()) << r.text;
            // A factor comes back unintegrated: no id, no history and no list. The caller owns it
            // and has to free it or pass it on.
            EXPECT_EQ(f->id, 0);
            EXPECT_EQ(f->history, nullptr);
            EXPECT_EQ(f->owner_list, nullptr);
            // The cursor points into the parent c, not into the factor, so c must stay unchanged
            // and alive between calls.
            EXPECT_EQ(position_of(c, l1), r.steps[n].l1) << r.text;
            EXPECT_EQ(position_of(c, l2), r.steps[n].l2) << r.text;
            // The back pointers must lead to the new clause and its own literals; one still
            // leading to c would dangle once c is freed.
            for (literal *l = f->literals; l; l = l->next) {
                EXPECT_EQ(l->clause, f);
                EXPECT_EQ(l->atom->contained_in, l);
            }
            EXPECT_EQ(renumbered_body(f), r.steps[n].factor) << r.text;
            free_unintegrated_clause(f);
        }
        // The ASSERT inside the loop catches extra factors; this catches missing ones.
        EXPECT_EQ(n, r.steps.size()) << r.text;
        // Exhausted, the cursor stays put and nothing more comes.
        EXPECT_EQ(next_factor(c, &l1, &l2), nullptr);
        EXPECT_EQ(working_objects(), before) << r.text;
        free_unintegrated_clause(c);
    }
}

TEST_F(FactorTest, FactorKeepsLiteralTypesAndOrientationOfKeptLiterals)
{
    // The two equalities unify with x bound to b and y to a, so the remaining literals become
    // $ANS(b) and -R(b,a).
    clause *c = fresh("f(x) = a | $ANS(x) | f(b) = y | -R(x, y).");
    term *first = c->literals->atom;
    term *third = c->literals->next->next->atom;
    // The marks are set by hand on the parent's atoms, the kept one and the dropped one differing,
    // so that the factor shows which of them it took over.
    first->flags = ORIENTED_EQ_BIT | SCRATCH_BIT;
    third->flags = 0;
    ASSERT_EQ(first->var_num, POS_EQUALITY);
    literal *l1 = nullptr;
    literal *l2 = nullptr;
    clause *f = next_factor(c, &l1, &l2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(body(f), "f(b)=a | $ANS(b) | -R(b,a)");
    const literal *fl = f->literals;
    EXPECT_EQ(fl->atom->var_num, POS_EQUALITY);
    EXPECT_EQ(fl->atom->flags, ORIENTED_EQ_BIT); // the scratch mark is not copied
    EXPECT_EQ(fl->next->atom->var_num, ANSWER_LIT);
    EXPECT_EQ(fl->next->next->atom->var_num, PLAIN_ATOM);
    EXPECT_EQ(fl->next->next->sign, 0);
    free_unintegrated_clause(f);
    // The orientation comes from the kept literal only.
    first->flags = 0;
    third->flags = ORIENTED_EQ_BIT;
    // Back to null so that the same pair is found again; with the old values the search would go
    // on past it.
    l1 = l2 = nullptr;
    f = next_factor(c, &l1, &l2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->literals->atom->flags, 0);
    free_unintegrated_clause(f);
    free_unintegrated_clause(c);
}

// factor_simplify works on the clause in place and returns the number of steps taken. A step is
// allowed only when the factor subsumes the clause: P(x) | P(a) may become P(a), but P(x) | P(a) |
// Q(x) stays, because the Q(a) of its factor does not match Q(x).
TEST_F(FactorTest, SimplificationReplacesClauseBySubsumingFactors)
{
    struct row
    {
        const char *text;
        int count;
        const char *result;
    };
    const row rows[] = {
        {"P(x) | P(y).", 1, "P(x)"},
        {"P(x) | P(y) | P(z).", 2, "P(x)"},
        {"P(x) | P(a).", 1, "P(a)"},
        {"P(x) | P(a) | Q(x).", 0, "P(x) | P(a) | Q(x)"},
        // The first factor, P(y) | Q(y) | Q(y), subsumes; so does the factor of
        // the new clause.
        {"P(x) | Q(x) | P(y) | Q(y).", 2, "P(x) | Q(x)"},
        {"P(x) | -P(a).", 0, "P(x) | -P(a)"},
        {"P(x, y) | P(y, x) | Q(x).", 0, "P(x,y) | P(y,x) | Q(x)"},
        // Factors that subsume through a literal other than the one they came from,
        // and one whose literals each map somewhere but not all at once.
        {"P(x) | P(f(y)) | Q(y).", 1, "P(f(x)) | Q(x)"},
        {"P(x, y) | P(x, f(z)) | R(f(z), x).", 1, "P(x,f(y)) | R(f(y),x)"},
        {"P(x) | P(y) | Q(x, y).", 0, "P(x) | P(y) | Q(x,y)"},
        {"P(x, a) | P(b, y) | Q(x, a) | Q(b, y).", 0, "P(x,a) | P(b,y) | Q(x,a) | Q(b,y)"},
        {"P(x, y) | P(y, x) | Q(x, y) | Q(y, x).", 0, "P(x,y) | P(y,x) | Q(x,y) | Q(y,x)"},
        // Identical literals: the later one goes, the rest stays in its order.
        {"P(x) | Q(y) | P(x).", 1, "P(x) | Q(y)"},
        {"Q(f(x), y) | -R(x) | Q(f(x), y) | -R(x) | Q(f(x), y).", 3, "Q(f(x),y) | -R(x)"},
        {"P(x) | -P(x) | P(y) | P(x).", 2, "P(x) | -P(x)"},
    };
    for (int detailed : {0, 1}) {
        Flags[DETAILED_HISTORY].val = detailed;
        for (const row &r : rows) {
            // Taken before the clause is built, unlike in the pair order test, so the final
            // comparison also covers the literals that were replaced along the way.
            std::vector<long> before = working_objects();
            clause *c = fresh(r.text);
            // A history present beforehand shows that simplification keeps it and adds only at its
            // end.
            clause_io_test::set_history(c, {BINARY_RES_RULE, 7, 8});
            EXPECT_EQ(factor_simplify(c), r.count) << r.text;
            EXPECT_EQ(renumbered_body(c), r.result) << r.text;
            // The caller's pointer c stays valid throughout, so literals taken over from a factor
            // have to be pointed back at c.
            for (literal *l = c->literals; l; l = l->next) {
                EXPECT_EQ(l->clause, c);
                EXPECT_EQ(l->atom->contained_in, l);
            }
            std::vector<int> expected{BINARY_RES_RULE, 7, 8};
            // One entry per step: a count of 2 appends FACTOR_SIMP_RULE twice, a count of 0
            // nothing. Without detailed history the steps leave no record.
            if (detailed)
                expected.insert(expected.end(), static_cast<std::size_t>(r.count),
                                FACTOR_SIMP_RULE);
            EXPECT_EQ(history(c), expected) << r.text;
            free_unintegrated_clause(c);
            EXPECT_EQ(working_objects(), before) << r.text;
        }
    }
}

// Nodes of t: terms and argument links.
void count_nodes(const term *t, long *terms, long *rels)
{
    // Adds to the totals instead of setting them, so the caller must zero them first and can sum
    // over several atoms. P(f(a, b)) adds 4 terms and 3 links.
    ++*terms;
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        ++*rels;
        count_nodes(r->arg, terms, rels);
    }
}

// Tests the nodes below t but not t itself, whose contained_in and var_num are legitimately set
// when it is an atom. For a variable var_num holds its number, so sym_num is the field that must
// be zero there; for other kinds it is the reverse.
bool nodes_plain(const term *t)
{
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        const term *a = r->arg;
        if (r->arg_of || r->next_container || r->path_mark || a->flags || a->path_index_id ||
            a->contained_in || (a->kind == VARIABLE ? a->sym_num : a->var_num) || !nodes_plain(a))
            return false;
    }
    return true;
}

// Ground clauses with repeated literals: each step drops the later literal of the first
// identical pair, and the pool counts are those of copying the clause without it and
// freeing the old literals. Unmarked nodes keep their records (no copy is made); with
// marks below the atoms the clause is copied; either way the result is the same.
TEST_F(FactorTest, IdenticalLiteralsGoWithTheCountsOfACopy)
{
    const char *atoms[] = {"P(a)", "P(f(a, b))", "Q(g(f(b, a)), a)", "f(a, b) = g(a)", "R"};
    // A fixed seed makes the clauses repeat from run to run, so a failing text can be reproduced.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        // Takes the higher bits because the low bits of such a generator repeat after short
        // periods.
        return (seed >> 16) % n;
    };
    const pool_type types[] = {POOL_TERM, POOL_REL, POOL_LITERAL, POOL_CLAUSE};
    for (int round = 0; round < 200; round++) {
        std::vector<std::string> lits;
        // Two to seven literals drawn from five atoms and two signs, so repeats are frequent.
        int n = 2 + static_cast<int>(next(6));
        std::string text;
        for (int i = 0; i < n; i++) {
            std::string l = std::string(next(2) ? "-" : "") + atoms[next(5)];
            lits.push_back(l);
            text += (i ? " | " : "") + l;
        }
        clause *c = fresh(text + ".");
        // Marks a copy does not keep (the orientation mark it does).
        bool marked = round % 2 == 1;
        // Kept as addresses, to tell afterwards whether a literal is the same record or a copy.
        std::vector<const literal *> originals;
        for (literal *l = c->literals; l; l = l->next) {
            originals.push_back(l);
            l->atom->flags = static_cast<unsigned char>(next(4));
            l->atom->path_index_id = 1;
            for (rel *r = l->atom->first_arg; r && marked; r = r->next_arg) {
                r->arg->flags = SCRATCH_BIT;
                r->path_mark = 1;
            }
        }
        // The steps worked out on the texts, with the gets and frees they cost.
        long gets[4] = {0, 0, 0, 0};
        long frees[4] = {0, 0, 0, 0};
        int count = 0;
        std::vector<const term *> atoms_of;
        for (bool again = true; again;) {
            again = false;
            // Finds the smallest i that has a twin, then the nearest twin j. For A | B | A | B the
            // first pass drops position 2, leaving A | B | B, and the next drops position 2 again,
            // so count is 2.
            for (std::size_t i = 0; i < lits.size() && !again; i++)
                for (std::size_t j = i + 1; j < lits.size() && !again; j++)
                    if (lits[i] == lits[j]) {
                        clause *shape = fresh(lits[j] + ".");
                        long t = 0, r = 0, all_t = 0, all_r = 0;
                        count_nodes(shape->literals->atom, &t, &r);
                        free_unintegrated_clause(shape);
                        for (const std::string &k : lits) {
                            clause *one = fresh(k + ".");
                            count_nodes(one->literals->atom, &all_t, &all_r);
                            free_unintegrated_clause(one);
                        }
                        // Read before the erase: the old clause frees all m literals while its
                        // copy gets m - 1.
                        long m = static_cast<long>(lits.size());
                        // For P(a) | R | P(a) the old clause has 5 terms, 2 links and 3 literals.
                        // The copy gets 3 terms, 1 link, 2 literals and a clause; the frees are 5,
                        // 2, 3 and 1. The indexes follow the order of types.
                        gets[0] += all_t - t, gets[1] += all_r - r, gets[2] += m - 1, gets[3]++;
                        frees[0] += all_t, frees[1] += all_r, frees[2] += m, frees[3]++;
                        lits.erase(lits.begin() + static_cast<long>(j));
                        count++;
                        again = true;
                    }
        }
        std::string want;
        for (const std::string &l : lits)
            want += (want.empty() ? "" : " | ") + l;
        // Sends the expected text through the parser and printer, so that both sides of the
        // comparison have the printer's spacing.
        clause *expected = fresh(want + ".");
        want = body(expected);
        free_unintegrated_clause(expected);

        // Read only after the helper clauses above are gone, since building and freeing them moves
        // the same counters.
        long before_gets[4], before_frees[4];
        for (int k = 0; k < 4; k++) {
            before_gets[k] = pool_usage[types[k]].gets;
            before_frees[k] = pool_usage[types[k]].frees;
        }
        // Every fourth round the free lists are empty, so the copy's gets carve.
        std::vector<term *> held_terms;
        std::vector<rel *> held_rels;
        std::vector<literal *> held_literals;
        std::vector<clause *> held_clauses;
        if (round % 4 == 0) {
            while (pool_usage[POOL_TERM].avail > 0)
                held_terms.push_back(new_term());
            while (pool_usage[POOL_REL].avail > 0)
                held_rels.push_back(new_rel());
            while (pool_usage[POOL_LITERAL].avail > 0)
                held_literals.push_back(get_literal());
            while (pool_usage[POOL_CLAUSE].avail > 0)
                held_clauses.push_back(get_clause());
            // Emptying the free lists counted as gets, so the starting values have to be read
            // again.
            for (int k = 0; k < 4; k++) {
                before_gets[k] = pool_usage[types[k]].gets;
                before_frees[k] = pool_usage[types[k]].frees;
            }
        }
        EXPECT_EQ(factor_simplify(c), count) << text;
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(pool_usage[types[k]].gets - before_gets[k], gets[k]) << text << " " << k;
            EXPECT_EQ(pool_usage[types[k]].frees - before_frees[k], frees[k]) << text << " " << k;
        }
        // Handed back only after the differences are checked, as these frees would otherwise be
        // counted as the simplification's.
        for (term *t : held_terms)
            free_term(t);
        for (rel *r : held_rels)
            free_rel(r);
        for (literal *l : held_literals)
            free_literal(l);
        for (clause *h : held_clauses)
            free_clause(h);

        EXPECT_EQ(body(c), want) << text;
        // With no step taken the clause is left as it was, marks included, so these checks apply
        // only after a drop.
        if (count > 0) {
            for (literal *l = c->literals; l; l = l->next) {
                EXPECT_EQ(l->clause, c);
                EXPECT_EQ(l->atom->contained_in, l);
                EXPECT_EQ(l->atom->flags & ~ORIENTED_EQ_BIT, 0) << text;
                EXPECT_EQ(l->atom->path_index_id, 0) << text;
                EXPECT_TRUE(nodes_plain(l->atom)) << text;
                // Even rounds must keep the original records; odd rounds, with marks below the
                // atoms, must end up with copies.
                bool original = std::find(originals.begin(), originals.end(), l) != originals.end();
                EXPECT_EQ(original, !marked) << text;
            }
        }
        EXPECT_EQ(c->pos_lits + c->neg_lits, static_cast<int>(lits.size())) << text;
        free_unintegrated_clause(c);
    }
}

// Under match_filters, pairs that did not unify are not unified again after a literal
// is dropped: random clauses with variables simplify to the same literals, with fewer
// trail records taken.
TEST_F(FactorTest, RememberedFailedPairsGiveTheSameFactors)
{
    const char *atoms[] = {"P(a)",       "P(x)",       "Q(x, y)", "Q(f(y), x)",
                           "P(f(x, y))", "Q(a, g(z))", "R"};
    unsigned seed = 2024;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    long trail_off = 0, trail_on = 0;
    int dropped = 0;
    for (int round = 0; round < 400; round++) {
        std::string text;
        // Three to ten literals, each negated about one time in three.
        for (int i = 3 + static_cast<int>(next(8)); i > 0; i--)
            text += std::string(text.empty() ? "" : " | ") + (next(3) ? "" : "-") + atoms[next(7)];
        text += ".";
        std::string results[2];
        int counts[2];
        // The same text is simplified with the filter off, then on, each time from a newly built
        // clause, since simplification changes the clause.
        for (int on : {0, 1}) {
            Flags[MATCH_FILTERS].val = on;
            clause *c = fresh(text);
            // Read after parsing, so that the difference belongs to factor_simplify alone.
            long before = pool_usage[POOL_TRAIL].gets;
            counts[on] = factor_simplify(c);
            (on ? trail_on : trail_off) += pool_usage[POOL_TRAIL].gets - before;
            results[on] = body(c);
            free_unintegrated_clause(c);
        }
        EXPECT_EQ(counts[1], counts[0]) << text;
        EXPECT_EQ(results[1], results[0]) << text;
        // A remembered failure can save work only when the search resumes after a drop, so clauses
        // with at least two steps are the ones counted.
        dropped += counts[0] > 1;
    }
    Flags[MATCH_FILTERS].val = 0;
    // Guards against a vacuous pass: too few clauses with repeated steps would say little about
    // the remembered pairs.
    EXPECT_GT(dropped, 50);
    EXPECT_LT(trail_on, trail_off);
}

TEST_F(FactorTest, InferenceHandsEachFactorToThePipeline)
{
    // The new clause would be subsumed by its parent; keep forward subsumption out of
    // the way to see what arrives.
    Flags[FOR_SUB].val = 0;
    Flags[FACTOR].val = 1;
    for (int detailed : {0, 1}) {
        Flags[DETAILED_HISTORY].val = detailed;
        // R unifies with nothing and only shifts the others, so the pair P(x), P(a) has literal
        // numbers 2 and 3, counted from 1. It is the only pair that unifies, hence exactly one
        // factor.
        clause *c = keep("R | P(x) | P(a) | Q(x).");
        // The counters run on across both passes of the loop, so only their increase is compared.
        long generated = stats[GENERATED_COUNT];
        long factors = stats[FACTORS_GENERATED];
        clock_start(POST_PROC_TIME);
        clock_start(FACTOR_TIME);
        testing::internal::CaptureStdout();
        factor_clause(c, sos);
        std::string out = testing::internal::GetCapturedStdout();
        clock_stop(FACTOR_TIME);
        clock_stop(POST_PROC_TIME);
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        EXPECT_EQ(stats[GENERATED_COUNT], generated + 1);
        EXPECT_EQ(stats[FACTORS_GENERATED], factors + 1);
        // The factor is expected at the end of sos; if none arrived, c itself would still be last
        // and the checks below would examine the parent.
        clause *f = sos->last;
        ASSERT_NE(f, c);
        adopt(f);
        EXPECT_GT(f->id, c->id);
        EXPECT_EQ(body(f), "R | P(a) | Q(a)");
        std::vector<int> expected{FACTOR_RULE, c->id};
        if (detailed) {
            // Real literal numbers of the two literals, after the parent id.
            expected.push_back(2);
            expected.push_back(3);
        }
        EXPECT_EQ(history(f), expected);
    }
}

TEST_F(FactorTest, OrderedResolutionFactorsPositiveLiteralsOnly)
{
    Flags[FOR_SUB].val = 0;
    Flags[FACTOR].val = 1;
    struct row
    {
        literal_selection rule;
        const char *text;
        std::vector<std::string> want; // the factors, in pair order
    };
    // Has one unifying pair of each sign. The negative pair binds x to b and y to a, giving neg;
    // the positive pair binds x to d and y to c, giving pos. Under MAXIMAL only the latter
    // remains.
    const char *both = "-P(x,a) | -P(b,y) | Q(x,c) | Q(d,y).";
    const std::string neg = "-P(b,a) | Q(b,c) | Q(d,a)", pos = "-P(d,a) | -P(b,c) | Q(d,c)";
    const row rows[] = {
        {literal_selection::NONE, both, {neg, pos}},
        {literal_selection::HEAVIEST, both, {neg, pos}},
        {literal_selection::MAXIMAL, both, {pos}},
        {literal_selection::NONE, "-P(x,a) | -P(b,y) | Q(x,y).", {"-P(b,a) | Q(b,a)"}},
        {literal_selection::MAXIMAL, "-P(x,a) | -P(b,y) | Q(x,y).", {}},
    };
    for (const row &r : rows) {
        // A global that factor_clause depends on; it is put back to NONE after the loop so later
        // tests do not inherit the last row's rule.
        binary_selection = r.rule;
        clause *c = keep(r.text);
        factor_clause(c, sos);
        std::vector<std::string> got;
        // Factors are appended behind their parent, so walking on from c yields this row's factors
        // in the order they were made.
        for (clause *f = c->next_in_list; f; f = f->next_in_list) {
            adopt(f);
            got.push_back(body(f));
        }
        EXPECT_EQ(got, r.want) << r.text;
    }
    binary_selection = literal_selection::NONE;
}

} // namespace
} // namespace tarlo
