// The pipeline of new clauses: the deletion tests in their order, keeping with pick
// weights and the hidden copy of a changed input clause, proof detection, the back
// reasoning of post_process_new, the order of the inference rules, and the adaptive
// weight limit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/order.h"
#include "core/term.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "search/commands.h"
#include "search/process.h"
#include "simplify/imd_tree.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"
#include "unit/core/core_terms.h"
#include "unit/index/index_test_support.h"

namespace tarlo {
namespace {

using clause_io_test::printed;
using clause_io_test::set_history;

// A new clause from text without its period.
clause *parse_clause(const std::string &text)
{
    return clause_io_test::parse_clause(text + ".");
}

// The result keeps list order and holds the clause pointers themselves, so one comparison with an
// expected vector checks identity, order and length at once.
std::vector<clause *> contents(const list *l)
{
    std::vector<clause *> v;
    for (clause *c = first_clause(l); c; c = c->next_in_list)
        v.push_back(c);
    return v;
}

// Number of distinct terms an index yields.
int index_size(fpa_table *t)
{
    int n = 0;
    fpa_tree *q = fpa_query_all(t);
    // The walk uses the query up: it ends at the first null candidate, so a second count needs a
    // new query.
    while (fpa_next_candidate(q, 0))
        n++;
    return n;
}

// Hidden clauses are chained through next_in_list, the same link the lists use, so a clause can be
// in a list or hidden but not both. The walk compares addresses only and never reads c.
bool is_hidden(const clause *c)
{
    for (const clause *h = hidden_clauses(); h; h = h->next_in_list)
        if (h == c)
            return true;
    return false;
}

// Options, counters, lists and indexes are the test's own. Every clause left in a
// list or hidden is freed at the end; the indexes are simply dropped.
class PipelineTest : public ::testing::Test
{
  protected:
    // Declared first, so it is built before the constructor body changes any option and destroyed
    // last, after the destructor body and the other members. Moving it down would change what it
    // saves and when it is put back.
    clause_test::saved_state saved;

    PipelineTest()
    {
        // Earlier suites in the same process may have changed options.
        option_defaults();
        clause_io_test::init_clause_io();
        init_discrimination_trees();
        // Empties the queue of deferred frees that earlier suites may have left, before this
        // test's own indexes go in.
        flush_deferred_frees();
        indexes_.install(index_test::literal_and_rule_indexes(), true);
        // Stay in the run after a proof; the tests that want the stop ask for it.
        Parms[MAX_PROOFS].val = -1;
        // With both print flags off a generated clause is kept silently, which the comparisons of
        // captured output rely on. Input clauses still print their KEPT line whatever PRINT_KEPT
        // says.
        Flags[PRINT_KEPT].val = 0;
        Flags[PRINT_PROOFS].val = 0;
        // subsumer_counts is global and keeps growing across tests. This snapshot serves twice:
        // subsumer_delta measures against it, and the destructor copies it back.
        subsumers_before_.assign(subsumer_counts, subsumer_counts + SUBSUMER_SLOTS);
    }

    ~PipelineTest() override
    {
        // Each round unlinks the head and then deletes it, so the loop ends when the list is
        // empty. The removal must come first: it needs the clause's links, and it is what moves
        // first_clause on.
        for (list *l : {usable, sos, passive, demodulators})
            while (clause *c = first_clause(l)) {
                remove_clause(c);
                cl_del_int(c);
            }
        // Comes after the loops so that it also covers clauses whose freeing was put off during
        // the test or by the deletions just above.
        flush_deferred_frees();
        std::copy(subsumers_before_.begin(), subsumers_before_.end(), subsumer_counts);
        // The next check point outlives a test. Left at 21, for instance, it would make a later
        // test that runs the check with a given count of 1 see no check at all.
        weight_limit_next_check = 0;
    }

    // A generated clause from text: its history names two (made-up) parents.
    static clause *generated(const std::string &text)
    {
        clause *c = parse_clause(text);
        // The rule and the two ids are what shows up as [binary,1,2] at the start of printed
        // histories. Clauses from parse_clause alone have no history and print as [].
        set_history(c, {BINARY_RES_RULE, 1, 2});
        return c;
    }

    // Sends a clause from text through the pipeline into l; the kept clause, or null.
    static clause *keep(const std::string &text, list *l, int input_flag = 0)
    {
        // A kept clause is appended at the tail, so a changed tail means it was kept. The parsed
        // pointer is not used for the answer, because pre_process frees a clause it deletes. An
        // empty list that stays empty gives null on both sides and so null as the result.
        clause *before = last_clause(l);
        pre_process(parse_clause(text), input_flag, l);
        clause *now = last_clause(l);
        return now != before ? now : nullptr;
    }

    // The change in one slot since the fixture was built, not since the current row of a table; a
    // loop has to take its own difference of two deltas.
    long subsumer_delta(int slot) const { return subsumer_counts[slot] - subsumers_before_[slot]; }

  private:
    index_test::fresh_indexes indexes_; // after saved: put back before it
    std::vector<long> subsumers_before_;
};

// --- simplify_and_filter ---

TEST_F(PipelineTest, DeletionTestsWithTheirCountersAndInputExemptions)
{
    struct row
    {
        const char *name;
        const char *text;
        std::function<void()> options;
        int input_flag;
        bool kept;
        int counter; // the counter a deletion bumps, or -1 for none
    };
    auto none = [] {};
    // Each symbol weighs 1: p, nine f and a make 11, over a limit of 10, while the same atom with
    // eight f weighs exactly 10 and stays. The limit is therefore inclusive. Pairs of rows with
    // the same text and different input_flag show which tests spare input; the tautology test does
    // not.
    const row rows[] = {
        {"tautology", "p(a) | q | -p(a)", none, 0, false, TAUTOLOGY_COUNT},
        {"tautology in input", "p(a) | -p(a)", none, 1, false, TAUTOLOGY_COUNT},
        {"answer literals may clash", "$ans(a) | -$ans(a) | p", none, 0, false, TAUTOLOGY_COUNT},
        {"weight 11 over 10", "p(f(f(f(f(f(f(f(f(f(a))))))))))", [] { Parms[MAX_WEIGHT].val = 10; },
         0, false, LIMIT_DELETED_COUNT},
        {"heavy input clause", "p(f(f(f(f(f(f(f(f(f(a))))))))))",
         [] { Parms[MAX_WEIGHT].val = 10; }, 1, true, -1},
        {"weight at the limit", "p(f(f(f(f(f(f(f(f(a)))))))))", [] { Parms[MAX_WEIGHT].val = 10; },
         0, true, -1},
        {"negative literals weigh neg_weight more", "-p(f(f(f(f(f(f(f(f(a)))))))))",
         [] {
             // The atom alone weighs 10, as in the row before; NEG_WEIGHT adds 1 for the negative
             // literal, and 11 is over the limit.
             Parms[MAX_WEIGHT].val = 10;
             Parms[NEG_WEIGHT].val = 1;
         },
         0, false, LIMIT_DELETED_COUNT},
        {"too many literals", "p | q | r", [] { Parms[MAX_LITERALS].val = 2; }, 0, false,
         LIMIT_DELETED_COUNT},
        {"answer literals are not literals", "p | q | $ans(a)", [] { Parms[MAX_LITERALS].val = 2; },
         0, true, -1},
        {"literal limit not for input", "p | q | r", [] { Parms[MAX_LITERALS].val = 2; }, 1, true,
         -1},
        {"too many answers", "p(x) | $ans(x)", [] { Parms[MAX_ANSWERS].val = 0; }, 0, false,
         LIMIT_DELETED_COUNT},
        {"too many variables by the limit", "p(x, y, z)", [] { Parms[MAX_DISTINCT_VARS].val = 2; },
         0, false, LIMIT_DELETED_COUNT},
        {"xx resolvable", "x != f(y) | p(x)", [] { Flags[DISCARD_XX_RESOLVABLE].val = 1; }, 0,
         false, LIMIT_DELETED_COUNT},
        {"xx resolvable unit stays", "x != f(y)", [] { Flags[DISCARD_XX_RESOLVABLE].val = 1; }, 0,
         true, -1},
        {"non-orientable equality", "f(x, y) = f(y, x)",
         [] {
             // Swapping x and y turns each side into the other, so no term order can make one side
             // the larger. The deletion moves none of the watched counters, hence -1 with kept
             // false.
             Flags[ORDER_EQ].val = 1;
             Flags[DISCARD_NON_ORIENTABLE_EQ].val = 1;
         },
         0, false, -1},
        {"non-orientable input equality", "f(x, y) = f(y, x)",
         [] {
             Flags[ORDER_EQ].val = 1;
             Flags[DISCARD_NON_ORIENTABLE_EQ].val = 1;
         },
         1, true, -1},
        {"oriented equality stays", "f(a) = a",
         [] {
             // f(a) contains a, so the larger side already stands on the left and the equality
             // counts as oriented.
             Flags[ORDER_EQ].val = 1;
             Flags[DISCARD_NON_ORIENTABLE_EQ].val = 1;
         },
         0, true, -1},
    };
    // Each row checks all of these, not only its own: a clause deleted by the wrong test, or
    // counted twice, fails even if the returned answer is right.
    const int watched[] = {TAUTOLOGY_COUNT, LIMIT_DELETED_COUNT, TOO_MANY_VARS_COUNT,
                           FORWARD_SUBSUMED_COUNT};
    for (const row &r : rows) {
        // Lives for one round only, so the limits a row sets are put back before the next row.
        // Otherwise a MAX_WEIGHT of 10 or a MAX_LITERALS of 2 would carry over into rows meant for
        // another test.
        clause_test::saved_state scope;
        r.options();
        clause *c = r.input_flag ? parse_clause(r.text) : generated(r.text);
        // The counters are running totals, so every check below is a difference from this copy.
        long before[STAT_COUNT];
        std::copy(stats, stats + STAT_COUNT, before);
        // The answer is 1 for a clause that stays and 0 for one to be deleted. In both cases the
        // clause still belongs to the caller, which is why the loop frees it itself; pre_process,
        // by contrast, disposes of what it deletes.
        EXPECT_EQ(simplify_and_filter(c, r.input_flag), r.kept ? 1 : 0) << r.name;
        for (int k : watched)
            EXPECT_EQ(stats[k] - before[k], k == r.counter ? 1 : 0) << r.name << " counter " << k;
        free_unintegrated_clause(c);
    }
}

// p(v0, ..., v(n-1)) as a new clause.
clause *clause_with_variables(int n)
{
    term *atom = core_test::app("p", {});
    // p with n arguments is a different symbol from the p without arguments that app was asked
    // for, so the atom's symbol number is replaced to match the arguments attached below.
    atom->sym_num = static_cast<unsigned short>(find_or_add_symbol("p", n));
    // link is the address of the slot the next argument goes into: first the atom's first_arg,
    // then the next_arg of the argument just added. The first argument thus needs no special case,
    // and the arguments end up in the order v0, v1, and so on.
    rel **link = &atom->first_arg;
    for (int i = 0; i < n; i++) {
        rel *r = new_rel();
        r->arg = core_test::var(i);
        *link = r;
        link = &r->next_arg;
    }
    clause *c = clause_test::make_clause({clause_test::pos(atom)});
    set_history(c, {BINARY_RES_RULE, 1, 2});
    return c;
}

// This bound holds without any option being set and has its own counter, apart from
// MAX_DISTINCT_VARS, whose deletions go to LIMIT_DELETED_COUNT.
TEST_F(PipelineTest, SixtyFiveVariablesAreTooManyAndSixtyFourAreNot)
{
    clause *c = clause_with_variables(65);
    long before = stats[TOO_MANY_VARS_COUNT];
    // next_clause_id only looks at the next number without using it up. That it is unchanged
    // afterwards shows that the clause was dropped before it was numbered.
    int id = next_clause_id();
    pre_process(c, 0, sos);
    EXPECT_EQ(stats[TOO_MANY_VARS_COUNT] - before, 1);
    EXPECT_EQ(next_clause_id(), id);
    EXPECT_EQ(first_clause(sos), nullptr);

    // Only the filter is run here, so d stays with the test and must be freed below. The counter
    // is compared with the same starting value as before, and a difference still at 1 means that d
    // added nothing.
    clause *d = clause_with_variables(64);
    EXPECT_EQ(simplify_and_filter(d, 0), 1);
    EXPECT_EQ(stats[TOO_MANY_VARS_COUNT] - before, 1);
    free_unintegrated_clause(d);
}

TEST_F(PipelineTest, DuplicatesMergeAndSortingPutsNegativeLiteralsFirst)
{
    Flags[SORT_LITERALS].val = 1;
    clause *c = generated("q(a) | -p(a) | q(a) | -p(a)");
    ASSERT_EQ(simplify_and_filter(c, 0), 1);
    // Of four literals one q(a) and one -p(a) remain. Neither merging nor sorting adds a step to
    // the history, and the id is still 0 because the filter does not number clauses; pre_process
    // does.
    EXPECT_EQ(printed(c), "0 [binary,1,2] -p(a)|q(a).\n");
    free_unintegrated_clause(c);
}

TEST_F(PipelineTest, TurnedEqualityGetsFlipStepForItsPosition)
{
    Flags[ORDER_EQ].val = 1;
    clause *c = generated("p(b) | a = f(a) | c = f(c)");
    ASSERT_EQ(simplify_and_filter(c, 0), 1);
    // Positions in flip steps count from 1 over the whole clause: p(b) is literal 1, so the two
    // turned equalities give flip.2 and flip.3, in that order after the original history.
    EXPECT_EQ(printed(c), "0 [binary,1,2,flip.2,flip.3] p(b)|f(a)=a|f(c)=c.\n");
    // The scratch bit is a temporary mark. No atom may come out of the filter with it still set,
    // or later code that uses the bit would start from a wrong state.
    for (const literal *l = c->literals; l; l = l->next)
        EXPECT_FALSE(l->atom->flags & SCRATCH_BIT);
    free_unintegrated_clause(c);
}

TEST_F(PipelineTest, ForwardSubsumptionCountsTheSubsumerAndItsList)
{
    // One subsumer in each list, with different predicates, so that each row below can be subsumed
    // by exactly one of them and the counters tell which.
    clause *in_sos = keep("p(x)", sos);
    clause *in_usable = keep("q(x)", usable);
    ASSERT_NE(in_sos, nullptr);
    ASSERT_NE(in_usable, nullptr);

    struct row
    {
        const char *text;
        clause *subsumer;
        int input_flag;
        const char *message; // null: nothing printed
    };
    // The third row needs a real match: q(x) covers the second literal q(f(x)) with its x bound to
    // f(x). Only this row is input, and only input gets a message.
    const row rows[] = {
        {"p(a) | r(b)", in_sos, 0, nullptr},
        {"q(a) | r(b)", in_usable, 0, nullptr},
        {"r(b) | q(f(x))", in_usable, 1,
         "  Following clause subsumed by %d during input "
         "processing: 0 [] r(b)|q(f(x)).\n"},
    };
    for (const row &r : rows) {
        long subsumed = stats[FORWARD_SUBSUMED_COUNT];
        long by_sos = stats[SOS_SUBSUMER_COUNT];
        // subsumer_counts has a slot per id below SUBSUMER_SLOTS; larger ids share slot 0. The
        // same choice is made again after the call, so the difference is taken on one slot.
        long slot = subsumer_delta(r.subsumer->id < SUBSUMER_SLOTS ? r.subsumer->id : 0);
        clause *c = r.input_flag ? parse_clause(r.text) : generated(r.text);
        testing::internal::CaptureStdout();
        EXPECT_EQ(simplify_and_filter(c, r.input_flag), 0) << r.text;
        std::string out = testing::internal::GetCapturedStdout();
        std::string want;
        if (r.message) {
            char buf[200];
            // The message in the row is a format whose %d is filled in here, since the subsumer's
            // id is known only once it has been kept.
            std::snprintf(buf, sizeof buf, r.message, r.subsumer->id);
            want = buf;
        }
        EXPECT_EQ(out, want) << r.text;
        EXPECT_EQ(stats[FORWARD_SUBSUMED_COUNT] - subsumed, 1) << r.text;
        // The total counter rises for either list, but the sos counter rises only when the
        // subsumer is in sos: 1 for the first row, 0 for the two subsumed by q(x) in usable.
        EXPECT_EQ(stats[SOS_SUBSUMER_COUNT] - by_sos, r.subsumer == in_sos ? 1 : 0) << r.text;
        EXPECT_EQ(subsumer_delta(r.subsumer->id < SUBSUMER_SLOTS ? r.subsumer->id : 0) - slot, 1)
            << r.text;
        free_unintegrated_clause(c);
    }

    // Without for_sub the same clause stays.
    Flags[FOR_SUB].val = 0;
    // The text of the first row again, with p(x) still in sos, so the flag is the only thing that
    // differs.
    clause *c = generated("p(a) | r(b)");
    EXPECT_EQ(simplify_and_filter(c, 0), 1);
    free_unintegrated_clause(c);
}

// --- pre_process ---

TEST_F(PipelineTest, ChangedInputClauseKeepsItsFormAsReadUnderTheIdBefore)
{
    // Ordering turns a = f(a) round, because f(a) contains a. This is the change that makes
    // pre_process keep a copy of the clause as it was read.
    Flags[ORDER_EQ].val = 1;
    clause *c = parse_clause("a = f(a)");
    testing::internal::CaptureStdout();
    pre_process(c, 1, sos);
    std::string out = testing::internal::GetCapturedStdout();

    // The object passed in is the one that is changed and kept; the form as read lives on in a
    // second object. Pointers a caller holds to c therefore show the changed clause.
    ASSERT_EQ(contents(sos), std::vector<clause *>{c});
    // The copy is numbered first and c directly after it, so the copy has the id just below c's.
    // The history of c names that id, which must stay findable for proofs even though the copy is
    // in no list.
    clause *as_read = find_clause(c->id - 1);
    ASSERT_NE(as_read, nullptr);
    EXPECT_EQ(as_read->owner_list, nullptr);
    EXPECT_TRUE(is_hidden(as_read));
    std::string copy_id = std::to_string(as_read->id);
    std::string id = std::to_string(c->id);
    EXPECT_EQ(printed(as_read), copy_id + " [] a=f(a).\n");
    // The pick weight counts the symbols =, f, a and a, which gives 4. The history records the
    // copy first and then the change made to it.
    EXPECT_EQ(out, "** KEPT (pick-wt=4): " + id + " [copy," + copy_id + ",flip.1] f(a)=a.\n");

    // An input clause that nothing changes uses one id and has no copy.
    int next = next_clause_id();
    // f(b) already stands on the left, so ordering leaves the clause alone and no copy or history
    // is needed.
    clause *d = parse_clause("f(b) = b");
    testing::internal::CaptureStdout();
    pre_process(d, 1, sos);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(d->id, next);
    EXPECT_EQ(next_clause_id(), next + 1);
    EXPECT_EQ(d->history, nullptr);
}

TEST_F(PipelineTest, PickWeightAddsAgeAndDistinctVariables)
{
    struct row
    {
        int age_factor;
        int distinct_vars_factor;
        long given;
        const char *text;
        int weight;
    };
    // The pick weight is the clause's weight, plus the given count divided by age_factor, plus
    // distinct_vars_factor times the number of distinct variables; a factor of 0 leaves its part
    // out. With factors 3 and -1 and 7 given clauses, p(x, x) gets 3 + 7 / 3 - 1 = 4. The last two
    // rows would overflow an int, 2 * MAX_INT + 3 for example, and are cut off at MAX_INT and
    // -MAX_INT instead of wrapping round.
    const row rows[] = {
        {0, 0, 5, "p(x, y)", 3},
        {2, 0, 5, "p(x, y)", 3 + 2},      // 5 / 2
        {0, 10, 5, "p(x, y)", 3 + 20},    // two variables
        {3, -1, 7, "p(x, x)", 3 + 2 - 1}, // one distinct variable
        {-2, 0, 5, "p(a, b)", 3 - 2},     // 5 / -2 truncates
        {0, MAX_INT, 0, "p(x, y)", MAX_INT},
        {0, -MAX_INT, 0, "p(x, y)", -MAX_INT},
    };
    Flags[FOR_SUB].val = 0; // the same clause again is not subsumed
    for (const row &r : rows) {
        Parms[AGE_FACTOR].val = r.age_factor;
        Parms[DISTINCT_VARS_FACTOR].val = r.distinct_vars_factor;
        stats[GIVEN_COUNT] = r.given;
        clause *c = generated(r.text);
        pre_process(c, 0, usable);
        // Confirms that c was kept before its weight is read; had it been deleted, the pointer
        // would no longer be valid.
        ASSERT_EQ(last_clause(usable), c) << r.text;
        EXPECT_EQ(c->selection_weight, r.weight)
            << r.text << " age " << r.age_factor << " vars " << r.distinct_vars_factor;
    }
}

TEST_F(PipelineTest, NegativeWeightPercentScalesClausesWithoutPositiveLiterals)
{
    struct row
    {
        int percent;
        const char *text;
        int weight;
    };
    // A percent of 0 switches scaling off rather than giving weight 0. The first atom weighs 6 for
    // p, f, x, g, y and a; adding -q(b) makes 8, and 50 percent of that is 4. One positive literal
    // is enough to leave the 8 as it is. Values above 100 make a clause heavier, as 2 * 300 / 100
    // = 6 shows.
    const row rows[] = {
        {0, "-p(f(x), g(y, a))", 6},
        {10, "-p(f(x), g(y, a))", 0}, // 6 * 10 / 100, truncated
        {50, "-p(f(x), g(y, a)) | -q(b)", 4},
        {50, "-p(f(x), g(y, a)) | q(b)", 8}, // a positive literal: unchanged
        {50, "q(b)", 2},
        {300, "-q(b)", 6},
    };
    Flags[FOR_SUB].val = 0; // the same clause again is not subsumed
    // The clauses stay in usable from row to row. With unit deletion the kept q(b) could strike
    // out the literal of the last row's -q(b) and change what is weighed.
    Flags[UNIT_DELETION].val = 0;
    for (const row &r : rows) {
        negative_weight_percent = r.percent;
        clause *c = generated(r.text);
        pre_process(c, 0, usable);
        ASSERT_EQ(last_clause(usable), c) << r.text;
        EXPECT_EQ(c->selection_weight, r.weight) << r.text << " at " << r.percent;
    }
    // Puts the global percent back to 0, so that later tests weigh their clauses unscaled.
    reset_process();
    EXPECT_EQ(negative_weight_percent, 0);
}

TEST_F(PipelineTest, LiteralPickWeightAddsPerLiteralBeyondTheFirst)
{
    struct row
    {
        int per_literal;
        int percent; // negative_weight_percent, applied after
        const char *text;
        int weight;
    };
    // Two literals weighing 8 have one beyond the first: 8 + 4 = 12. Three literals weighing 2
    // each have two: 6 + 2 * 4 = 14. A unit gets nothing added. In the last row the addition comes
    // before the scaling; the other order would give 3 + 8 = 11 instead of 7.
    const row rows[] = {
        {0, 0, "-p(f(x), g(y, a)) | q(b)", 8},  {4, 0, "q(b)", 2},
        {4, 0, "-p(f(x), g(y, a)) | q(b)", 12}, {4, 0, "-q(b) | q(c) | -q(d)", 14},
        {4, 50, "-q(b) | -q(c) | -q(d)", 7}, // (6 + 8) * 50 / 100
    };
    Flags[FOR_SUB].val = 0;
    // The unit q(b) kept in the second row could otherwise remove -q(b) from the rows after it,
    // leaving fewer literals to count.
    Flags[UNIT_DELETION].val = 0;
    for (const row &r : rows) {
        literal_pick_weight = r.per_literal;
        negative_weight_percent = r.percent;
        clause *c = generated(r.text);
        pre_process(c, 0, usable);
        ASSERT_EQ(last_clause(usable), c) << r.text;
        EXPECT_EQ(c->selection_weight, r.weight) << r.text << " at " << r.per_literal;
    }
    reset_process();
    EXPECT_EQ(literal_pick_weight, 0);
}

TEST_F(PipelineTest, KeptLineWithInputOrPrintKept)
{
    long kept = stats[KEPT_COUNT];
    // The same clause is sent four times, and each one after the first would be subsumed by the
    // one already in sos.
    Flags[FOR_SUB].val = 0;
    for (int print_kept : {0, 1})
        for (int input_flag : {0, 1}) {
            Flags[PRINT_KEPT].val = print_kept;
            clause *c = generated("p(x) | -q(x, a)");
            testing::internal::CaptureStdout();
            pre_process(c, input_flag, sos);
            std::string out = testing::internal::GetCapturedStdout();
            // The weight 5 is 2 for p(x) and 3 for q(x, a). The id is read from c after the call,
            // since pre_process assigns it.
            std::string want =
                "** KEPT (pick-wt=5): " + std::to_string(c->id) + " [binary,1,2] p(x)| -q(x,a).\n";
            EXPECT_EQ(out, print_kept || input_flag ? want : "") << print_kept << input_flag;
            EXPECT_EQ(c->owner_list, sos);
            EXPECT_EQ(stats[KEPT_COUNT], kept + 1);
            kept = stats[KEPT_COUNT];
        }
}

TEST_F(PipelineTest, DeletedInputClauseAndItsCopyAreFreed)
{
    clause *c = parse_clause("p(a) | q | -p(a)");
    // Taken after parsing, so the counts include the clause. Once pre_process has deleted it, c
    // must not be read again, and the pool counts are the only evidence left.
    std::vector<long> before = clause_test::live_objects();
    pre_process(c, 1, sos);
    std::vector<long> after = clause_test::live_objects();
    // The clause was live before and is gone now, with exactly its objects; its copy
    // came and went.
    EXPECT_EQ(after[POOL_CLAUSE], before[POOL_CLAUSE] - 1);
    // The three literals are p(a), q and -p(a). The terms are not shared yet, so p(a) and -p(a)
    // bring two each and q one, five in all; the two links to the argument a are the two POOL_REL
    // objects.
    EXPECT_EQ(after[POOL_LITERAL], before[POOL_LITERAL] - 3);
    EXPECT_EQ(after[POOL_TERM], before[POOL_TERM] - 5);
    EXPECT_EQ(after[POOL_REL], before[POOL_REL] - 2);
    // The history the clause gained from being copied must be released with it, so the count of
    // history cells ends where it started.
    EXPECT_EQ(after[POOL_INT_PTR], before[POOL_INT_PTR]);
    EXPECT_EQ(first_clause(sos), nullptr);
}

TEST_F(PipelineTest, UsableClausesEnterTheClashIndexes)
{
    Flags[PARA_FROM].val = 1;
    Flags[PARA_INTO].val = 1;
    keep("p(f(a))", sos);
    // A clause kept in sos goes into the literal indexes but not into the clash indexes, which
    // serve as partners for the inference rules. After the second clause, pos_lit_index therefore
    // holds both atoms and clash_pos_index only the one from usable.
    EXPECT_EQ(index_size(clash_pos_index), 0);
    keep("p(g(a))", usable);
    EXPECT_EQ(index_size(clash_pos_index), 1);
    EXPECT_EQ(index_size(pos_lit_index), 2);
}

// --- check_conflict ---

TEST_F(PipelineTest, EmptyClauseIsPrintedHiddenAndCounted)
{
    // An answer literal does not count: the clause is empty.
    Flags[PARA_FROM].val = 1;
    Flags[PARA_INTO].val = 1;
    long kept = stats[KEPT_COUNT];
    long empty = stats[EMPTY_CLAUSE_COUNT];
    clause *c = generated("$ans(f(a))");
    testing::internal::CaptureStdout();
    pre_process(c, 0, usable);
    std::string out = testing::internal::GetCapturedStdout();

    std::string head = "\n-----> EMPTY CLAUSE at ";
    std::string tail = " sec ----> " + std::to_string(c->id) + " [binary,1,2] $ans(f(a)).\n\n";
    // The text between head and tail is a time that differs from run to run, so only the two ends
    // are compared. The 6 leaves room for the time, and the length check keeps the substr calls
    // below within the string.
    ASSERT_GE(out.size(), head.size() + 6 + tail.size()) << out;
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // An empty clause raises its own counter but not the kept counter, and it does not enter the
    // target list. It still gets an id and stays findable, so that proofs can refer to it.
    EXPECT_EQ(stats[KEPT_COUNT], kept);
    EXPECT_EQ(stats[EMPTY_CLAUSE_COUNT], empty + 1);
    EXPECT_EQ(first_clause(usable), nullptr);
    EXPECT_EQ(find_clause(c->id), c);
    EXPECT_TRUE(is_hidden(c));
    // Its answer's terms left the paramodulation index with it.
    EXPECT_EQ(index_size(para_into_index), 0);
}

TEST_F(PipelineTest, ProofOfEmptyClauseIsPrintedWithPrintProofs)
{
    Flags[PRINT_PROOFS].val = 1;
    stats[EMPTY_CLAUSE_COUNT] = 0;
    clause *k = keep("p(a)", sos);
    ASSERT_NE(k, nullptr);
    clause *c = parse_clause("$ans(a)");
    // The parent must be a clause that exists, unlike the made-up ones of generated, because the
    // proof is put together by following the ids in the history.
    set_history(c, {BINARY_RES_RULE, k->id});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pre_process(c, 0, sos);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    // The proof lists k before c, parents first. The length is 0 although two clauses are printed:
    // neither the input clause nor the empty clause itself is counted.
    std::string proof = "Length of proof is 0.  Level of proof is 0.\n\n"
                        "---------------- PROOF ----------------\n\n" +
                        printed(k) + printed(c) + "\n------------ end of proof -------------\n\n";
    ASSERT_GE(out.size(), proof.size());
    // The empty clause line with its varying time is printed ahead of the proof, so the comparison
    // is made from the end of the output.
    EXPECT_EQ(out.substr(out.size() - proof.size()), proof) << out;
    // The notice on standard error shows the answer.
    EXPECT_EQ(err.substr(0, 2), std::string("\n") + alert_char);
    EXPECT_EQ(err.substr(err.size() - printed(c).size()), printed(c));
}

TEST_F(PipelineTest, UnitConflictGivesANumberedHiddenEmptyClause)
{
    // -p(x) has to be kept first: the conflict is found when the unit p(a) arrives and its
    // opposite is already indexed.
    clause *neg = keep("-p(x)", sos);
    ASSERT_NE(neg, nullptr);
    long kept = stats[KEPT_COUNT];
    long empty = stats[EMPTY_CLAUSE_COUNT];
    clause *c = generated("p(a)");
    testing::internal::CaptureStdout();
    pre_process(c, 0, sos);
    std::string out = testing::internal::GetCapturedStdout();

    // Only c counts as kept. The empty clause made from the two units raises the empty counter
    // alone.
    EXPECT_EQ(stats[KEPT_COUNT], kept + 1);
    EXPECT_EQ(stats[EMPTY_CLAUSE_COUNT], empty + 1);
    // c is numbered when it is kept and the empty clause right after it, so its id is the next
    // one.
    clause *e = find_clause(c->id + 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->literals, nullptr);
    EXPECT_EQ(e->owner_list, nullptr);
    EXPECT_TRUE(is_hidden(e));
    // The first 24 characters are the newline and the fixed text up to and including the space
    // before the time.
    EXPECT_EQ(out.substr(0, 24), "\n----> UNIT CONFLICT at ") << out;
    std::string tail = " sec ----> " + printed(e) + "\n";
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    // A conflict removes neither of the two units; both remain in sos.
    EXPECT_EQ(contents(sos), (std::vector<clause *>{neg, c}));
}

TEST_F(PipelineTest, MaxProofsEndsTheRunWithCode103)
{
    // In this style the child process runs the test again from the start instead of going on from
    // a fork in the middle, so the fixture is built afresh there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Parms[MAX_PROOFS].val = 1;
    Parms[STATS_LEVEL].val = 0;
    // The statement runs in a child process, so its exit does not end the suite and its changes do
    // not reach this one. The pattern is matched against the child's standard error, not its
    // standard output.
    EXPECT_EXIT(
        {
            clause *c = parse_clause("$ans(a)");
            pre_process(c, 1, sos);
        },
        testing::ExitedWithCode(103), "Search stopped by max_proofs option\\.");
}

TEST_F(PipelineTest, MaxProofsMinusOneAndAboveTheCountGoOn)
{
    // A limit of -1 means none. With 3 the empty clause brings the count from 1 to 2, which is
    // still below the limit, so the call returns.
    for (int max_proofs : {-1, 3}) {
        Parms[MAX_PROOFS].val = max_proofs;
        stats[EMPTY_CLAUSE_COUNT] = 1;
        clause *c = generated("$ans(b)");
        testing::internal::CaptureStdout();
        pre_process(c, 0, sos);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(stats[EMPTY_CLAUSE_COUNT], 2) << max_proofs;
    }
}

// --- post_process_new ---

TEST_F(PipelineTest, EqualityUnitsBothWaysAddsFlippedCopiesAfterStart)
{
    Flags[EQ_UNITS_BOTH_WAYS].val = 1;
    clause *ab = keep("a = b", sos, 0);
    clause *cd = keep("c = d", sos, 0);
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(cd, nullptr);
    testing::internal::CaptureStdout();
    // Processing begins after the clause given as start, so ab itself is skipped and gets no copy
    // b = a.
    post_process_new(ab, 0, sos);
    testing::internal::GetCapturedStdout();

    // Only c = d was after the start. Its copy d = c is post-processed too; the copy's
    // own copy c = d is subsumed by cd.
    std::vector<clause *> now = contents(sos);
    // Clauses added during the call are processed in the same pass, so something has to end the
    // chain: the second flip gives c = d again, and forward subsumption by cd deletes it.
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], ab);
    EXPECT_EQ(now[1], cd);
    EXPECT_EQ(printed(now[2]),
              std::to_string(cd->id + 1) + " [copy," + std::to_string(cd->id) + ",flip.1] d=c.\n");

    // An oriented equality gets no copy.
    Flags[ORDER_EQ].val = 1;
    clause *o = keep("f(e) = e", sos, 0);
    ASSERT_NE(o, nullptr);
    // Starting from the last clause handled before leaves o as the only new one. It would remain
    // last only if no flipped copy was added behind it.
    post_process_new(now[2], 0, sos);
    EXPECT_EQ(last_clause(sos), o);
}

TEST_F(PipelineTest, BackSubsumptionHidesSubsumedClausesButNotPassiveOnes)
{
    clause *in_sos = keep("p(a) | q(b)", sos, 0);
    clause *in_usable = keep("p(b)", usable, 0);
    clause *in_passive = parse_clause("p(c)");
    // This clause skips the pipeline, so it is integrated, listed and indexed by hand. It must be
    // in the literal indexes for the test to mean anything: back subsumption can then find p(c),
    // and leaves it alone because of its list.
    cl_integrate(in_passive);
    append_clause(passive, in_passive);
    index_literals(in_passive);
    // The start clause is in_sos, which p(x) subsumes. The call therefore has to cope with its own
    // starting point leaving the list while it works.
    clause *last = last_clause(sos);
    clause *general = keep("p(x)", sos, 0);
    ASSERT_NE(general, nullptr);

    long before = stats[BACK_SUBSUMED_COUNT];
    testing::internal::CaptureStdout();
    post_process_new(last, 0, sos);
    std::string out = testing::internal::GetCapturedStdout();

    std::string g = std::to_string(general->id);
    // The subsumed clauses are reported in a fixed order, p(b) before p(a) | q(b), although the
    // latter was kept first.
    EXPECT_EQ(out, g + " back subsumes " + std::to_string(in_usable->id) + ".\n" + g +
                       " back subsumes " + std::to_string(in_sos->id) + ".\n");
    EXPECT_EQ(stats[BACK_SUBSUMED_COUNT] - before, 2);
    EXPECT_EQ(contents(sos), std::vector<clause *>{general});
    EXPECT_EQ(first_clause(usable), nullptr);
    EXPECT_EQ(contents(passive), std::vector<clause *>{in_passive});
    EXPECT_TRUE(is_hidden(in_sos));
    EXPECT_TRUE(is_hidden(in_usable));

    // print_back_sub clear and no input: silent.
    Flags[PRINT_BACK_SUB].val = 0;
    // r alone subsumes s(b) | r but has nothing to do with p(x), so general stays in sos while pb
    // goes.
    clause *pb = keep("s(b) | r", sos, 0);
    clause *r = keep("r", sos, 0);
    ASSERT_NE(pb, nullptr);
    testing::internal::CaptureStdout();
    post_process_new(pb, 0, sos);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(contents(sos), (std::vector<clause *>{general, r}));
}

TEST_F(PipelineTest, MarkedClauseMovesToUsableAndReallyDeleteFreesHidden)
{
    // With this flag, back subsumed clauses are freed instead of staying hidden.
    Flags[REALLY_DELETE_CLAUSES].val = 1;
    clause *old = keep("q(a) | r", sos, 0);
    clause *start = last_clause(sos);
    clause *c = keep("q(x)", sos, 0);
    ASSERT_NE(c, nullptr);
    // Saved now because old is freed during the call; afterwards only its number may be used, to
    // show that the lookup finds nothing.
    int old_id = old->id;
    // The mark asks post_process_new to move the clause from sos to usable. The mark must be
    // cleared by the move, and the move must also put the clause into the clash indexes.
    c->marks |= MOVE_TO_USABLE_MARK;
    testing::internal::CaptureStdout();
    post_process_new(start, 0, sos);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(contents(usable), std::vector<clause *>{c});
    EXPECT_EQ(c->marks & MOVE_TO_USABLE_MARK, 0);
    EXPECT_EQ(first_clause(sos), nullptr);
    // The back subsumed clause is gone for good.
    EXPECT_EQ(find_clause(old_id), nullptr);
    EXPECT_EQ(hidden_clauses(), nullptr);
    // In usable it is a partner for the rules.
    EXPECT_EQ(index_size(clash_pos_index), 1);
}

// --- apply_inference_rules ---

TEST_F(PipelineTest, DemodInfSendsACopyOfTheGivenThroughThePipeline)
{
    Flags[DEMOD_INF].val = 1;
    // The copy is identical to the given clause. Forward subsumption would delete it at once, and
    // back subsumption would let it remove the given clause, so both are off.
    Flags[FOR_SUB].val = 0;
    Flags[BACK_SUB].val = 0;
    clause *given = keep("p(x) | q(f(x))", usable, 0);
    ASSERT_NE(given, nullptr);
    long generated_before = stats[GENERATED_COUNT];
    long demod_inf_before = stats[DEMOD_INF_GENERATED];
    apply_inference_rules(given);
    clause *copy = first_clause(sos);
    ASSERT_NE(copy, nullptr);
    // The history is just the id of the given clause, with no rule name in front, and the copy
    // lands in sos although its parent is in usable.
    EXPECT_EQ(printed(copy),
              std::to_string(copy->id) + " [" + std::to_string(given->id) + "] p(x)|q(f(x)).\n");
    EXPECT_EQ(stats[GENERATED_COUNT] - generated_before, 1);
    EXPECT_EQ(stats[DEMOD_INF_GENERATED] - demod_inf_before, 1);

    // A given clause that is no longer in a list gets no inferences.
    remove_clause(given);
    unindex_literals(given);
    unindex_clash_literals(given);
    // The free is only deferred, so given can still be read in the next call. The steps above it
    // take the clause out of its list and indexes first, as nothing may lead to it once the memory
    // is released.
    defer_clause_free(given);
    apply_inference_rules(given);
    EXPECT_EQ(stats[GENERATED_COUNT] - generated_before, 1);
    EXPECT_EQ(contents(sos), std::vector<clause *>{copy});
}

TEST_F(PipelineTest, LinkedHyperOnlySaysItIsNotThere)
{
    Flags[LINKED_HYPER_RES].val = 1;
    clause *given = keep("p(a)", usable, 0);
    ASSERT_NE(given, nullptr);
    testing::internal::CaptureStdout();
    apply_inference_rules(given);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "linked hyper not implemented yet.\n");
}

TEST_F(PipelineTest, MemoryWarningResetsMaxWeightOnce)
{
    clause *given = keep("p(a)", usable, 0);
    ASSERT_NE(given, nullptr);
    Parms[WARN_MEM].val = 0; // any memory in use is more
    Parms[WARN_MEM_MAX_WEIGHT].val = 50;
    const std::string notice = "\nMemory warning: resetting max_weight to 50.\n\n";
    // The second round finds the same memory use, still over the limit, but must not repeat the
    // notice on either stream.
    for (int round = 0; round < 2; round++) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        apply_inference_rules(given);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(parm(MAX_WEIGHT), 50);
        EXPECT_EQ(out, round == 0 ? notice : "") << round;
        EXPECT_EQ(err, round == 0 ? notice : "") << round;
    }
    // Off at -1.
    Parms[WARN_MEM].val = -1;
    Parms[MAX_WEIGHT].val = 7;
    apply_inference_rules(given);
    EXPECT_EQ(parm(MAX_WEIGHT), 7);
}

// --- process_input_lists ---

TEST_F(PipelineTest, InputProcessingTakesAnAlreadyKeptSosClauseAsItIs)
{
    // Back reasoning during the usable pass can put kept clauses into sos before its
    // own pass; they must not go through the pipeline a second time.
    Flags[PROCESS_INPUT].val = 1;
    int lex_given = lex_command_given;
    lex_command_given = 1; // keep the symbol order of the other tests
    clause *raw = parse_clause("p(a)");
    append_clause(sos, raw);
    clause *kept = parse_clause("q(b)");
    // Integrated, indexed and then listed by hand, this clause looks like one the pipeline has
    // finished with. raw, in contrast, has only been parsed and appended.
    cl_integrate(kept);
    index_literals(kept);
    append_clause(sos, kept);
    int kept_id = kept->id;
    long kept_count = stats[KEPT_COUNT];

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    process_input_lists();
    testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    lex_command_given = lex_given;

    // Only raw gets a KEPT line, with weight 2 for p and a. A second trip through the pipeline
    // would show here as another line, and below as a new id or a higher kept count.
    EXPECT_EQ(out, "\n------------> process usable:\n\n------------> process sos:\n"
                   "** KEPT (pick-wt=2): " +
                       std::to_string(raw->id) +
                       " [] p(a).\n\n======= end of input processing =======\n");
    EXPECT_EQ(contents(sos), (std::vector<clause *>{raw, kept}));
    EXPECT_EQ(kept->id, kept_id);
    EXPECT_EQ(stats[KEPT_COUNT], kept_count + 1);
    // The size counts both clauses, the one taken as it is as well as the one processed.
    EXPECT_EQ(stats[SOS_SIZE], 2);
}

// --- control_weight_limit ---

class WeightLimitTest : public PipelineTest
{
  protected:
    // The clauses set_sos put into sos. They are tracked here because they must be released by
    // free_clause and not by the general cleanup.
    std::vector<clause *> bare_;

    // Runs before the base destructor, which would otherwise find the bare clauses in sos and pass
    // them to cl_del_int like clauses from the pipeline.
    ~WeightLimitTest() override { set_sos({}); }

    // Replaces sos by bare clauses with these pick weights.
    void set_sos(const std::vector<int> &weights)
    {
        for (clause *c : bare_) {
            remove_clause(c);
            free_clause(c);
        }
        bare_.clear();
        for (int w : weights) {
            // The clause has no literals and goes through no filter: the weight limit is worked
            // out from the pick weights in the list alone.
            clause *c = get_clause();
            c->selection_weight = w;
            append_clause(sos, c);
            bare_.push_back(c);
        }
    }

    // Runs the check once with the given count; what it printed on standard output.
    std::string run(long given, std::string *err = nullptr)
    {
        stats[GIVEN_COUNT] = given;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        control_weight_limit();
        // Both captures have to be ended on every call, even when the caller passes no err,
        // because a stream can be captured only once at a time.
        std::string e = testing::internal::GetCapturedStderr();
        if (err)
            *err = e;
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(WeightLimitTest, NewLimitIsTheWeightWhereOneTwentiethOfSosLiesBelow)
{
    struct row
    {
        std::vector<int> weights;
        int limit;
    };
    // Each vector describes 40 clauses, not 41 to 43: one, two or three of them weigh 1 and the
    // rest weigh 9.
    std::vector<int> forty_one_light(40, 9), forty_two_light(40, 9), forty_three_light(40, 9);
    forty_one_light[0] = 1;
    forty_two_light[0] = forty_two_light[1] = 1;
    for (int i = 0; i < 3; i++)
        forty_three_light[i] = 1;
    // The limit is the first weight at which 20 times the number of clauses up to it exceeds the
    // size of sos. For 2, 3, 4 the first clause is enough, as 20 > 3. With 40 clauses, two light
    // ones give 40 > 40, which fails, so the limit is 9; three give 60 > 40 and the limit is 1. An
    // empty sos never passes the test and ends at the top bucket, 499.
    const row rows[] = {
        {{2, 3, 4}, 2},
        {{7}, 7},
        {std::vector<int>(20, 5), 5},
        {forty_one_light, 9},
        {forty_two_light, 9}, // 20 x 2 does not exceed 40
        {forty_three_light, 1},
        {{-5}, 0},     // below 0 counts in bucket 0
        {{1000}, 499}, // above 499 counts in bucket 499
        {{}, 499},
    };
    for (const row &r : rows) {
        set_sos(r.weights);
        weight_limit_next_check = 0;
        Parms[MAX_WEIGHT].val = MAX_INT;
        std::string err;
        std::string out = run(1, &err);
        EXPECT_EQ(parm(MAX_WEIGHT), r.limit) << r.weights.size();
        std::string limit = std::to_string(r.limit);
        EXPECT_EQ(out, "\nResetting weight limit to " + limit +
                           ".\n\nsos_size=" + std::to_string(r.weights.size()) + "\n");
        // Standard error gets the alert character and the notice but not the sos_size line, which
        // goes to standard output only.
        EXPECT_EQ(err,
                  std::string(1, alert_char) + "\n\nResetting weight limit to " + limit + ".\n\n");
    }
}

TEST_F(WeightLimitTest, LimitOnlyFallsOrReplacesZero)
{
    set_sos({2, 3, 4}); // new limit 2
    struct row
    {
        int max_weight;
        int after;
        bool announced;
    };
    // The computed limit 2 replaces anything above it, and also 0, although that is a rise. Other
    // values at or below 2 stay, negative ones included, and then nothing is printed.
    const row rows[] = {{MAX_INT, 2, true}, {3, 2, true}, {2, 2, false},
                        {1, 1, false},      {0, 2, true}, {-4, -4, false}};
    for (const row &r : rows) {
        weight_limit_next_check = 0;
        Parms[MAX_WEIGHT].val = r.max_weight;
        std::string out = run(1);
        EXPECT_EQ(parm(MAX_WEIGHT), r.after) << r.max_weight;
        EXPECT_EQ(!out.empty(), r.announced) << r.max_weight;
    }
}

TEST_F(WeightLimitTest, ChecksOnFirstGivenThenEveryTwenty)
{
    set_sos({2, 3, 4});
    const long givens[] = {1, 2, 20, 21, 22, 40, 41};
    // The check at 1 sets the next one to 21, and that one the next to 41. Counts of 20 and 40 are
    // each one short and do nothing.
    const bool checks[] = {true, false, false, true, false, false, true};
    for (int i = 0; i < 7; i++) {
        // Put back to the top each round, so that a limit of 2 afterwards can only come from a
        // check in this round.
        Parms[MAX_WEIGHT].val = MAX_INT;
        run(givens[i]);
        EXPECT_EQ(parm(MAX_WEIGHT) == 2, checks[i]) << givens[i];
    }
}

TEST_F(WeightLimitTest, MaxMemDecidesWhetherToCheck)
{
    set_sos({2, 3, 4});
    // Neither a max_mem of 0 nor one far above the memory in use starts the check: nothing is
    // printed and the limit stays.
    for (int max_mem : {0, MAX_INT}) {
        weight_limit_next_check = 0;
        Parms[MAX_MEM].val = max_mem;
        Parms[MAX_WEIGHT].val = MAX_INT;
        EXPECT_EQ(run(1), "") << max_mem;
        EXPECT_EQ(parm(MAX_WEIGHT), MAX_INT) << max_mem;
    }
    // A max_mem below three times the memory in use lets it run.
    weight_limit_next_check = 0;
    Parms[MAX_MEM].val = 1;
    run(1);
    EXPECT_EQ(parm(MAX_WEIGHT), 2);
}

TEST_F(WeightLimitTest, ControlMemoryFlagRunsItFromTheRules)
{
    clause *given = keep("p(a)", usable, 0);
    ASSERT_NE(given, nullptr);
    set_sos({2, 3, 4});
    Parms[MAX_WEIGHT].val = MAX_INT;
    // A count of 1 makes the check due. The first call, without the flag, must not use it up: had
    // it run, the next check would wait for 21 and the second call would print nothing.
    stats[GIVEN_COUNT] = 1;
    apply_inference_rules(given);
    EXPECT_EQ(parm(MAX_WEIGHT), MAX_INT);
    Flags[CONTROL_MEMORY].val = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    apply_inference_rules(given);
    testing::internal::GetCapturedStderr();
    // The size is 3 because only sos is counted; the given clause is in usable.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nResetting weight limit to 2.\n\nsos_size=3\n");
    EXPECT_EQ(parm(MAX_WEIGHT), 2);
}

} // namespace
} // namespace tarlo
