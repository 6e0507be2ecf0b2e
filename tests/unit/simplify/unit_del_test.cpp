// Unit deletion of new clauses (which units delete which literals, in which order,
// with their answer literals and histories) and back unit deletion with a new unit
// through the pipeline (new clauses, their histories, printing and the move to usable).
#include "simplify/unit_del.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "search/process.h"
#include "simplify/imd_tree.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"
#include "unit/core/core_terms.h"
#include "unit/index/index_test_support.h"

namespace tarlo {
namespace {

using clause_io_test::parse_clause;
using clause_io_test::printed;
using clause_io_test::set_history;

std::vector<clause *> contents(const list *l)
{
    std::vector<clause *> v;
    for (clause *c = first_clause(l); c; c = c->next_in_list)
        v.push_back(c);
    return v;
}

// Replaces each "#k" (k from 1) by the id of the k-th clause of ids.
std::string with_ids(std::string s, const std::vector<clause *> &ids)
{
    for (std::size_t k = ids.size(); k >= 1; k--) {
        std::string mark = "#" + std::to_string(k);
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;)
            s.replace(at, mark.size(), std::to_string(ids[k - 1]->id));
    }
    return s;
}

std::vector<long> live(std::initializer_list<int> types)
{
    std::vector<long> v;
    for (int t : types)
        v.push_back(pool_usage[t].gets - pool_usage[t].frees);
    return v;
}

// Objects of the types a deletion retrieval must give back.
std::vector<long> retrieval_objects()
{
    return live({POOL_CONTEXT, POOL_TRAIL, POOL_FPA_TREE, POOL_IS_POS, POOL_FSUB_POS});
}

// Objects a new clause is made of: a deleted literal and its atom go back.
std::vector<long> clause_objects()
{
    return live({POOL_TERM, POOL_REL, POOL_LITERAL, POOL_INT_PTR, POOL_CLAUSE});
}

// A new clause from text, its variables printed by number.
clause *fresh(const std::string &text)
{
    clause *c = parse_clause(text);
    drop_variable_names(c);
    return c;
}

// Options at their defaults with unit_deletion set (so kept units enter the trees),
// lists, path indexes and trees of the test's own; every clause left in a list is
// unindexed and freed at the end, which must leave the trees empty.
class UnitDelTest : public ::testing::Test
{
  protected:
    clause_test::saved_state saved;

    UnitDelTest()
    {
        option_defaults();
        Flags[UNIT_DELETION].val = 1;
        Flags[PRINT_KEPT].val = 0;
        // New clauses here would back-subsume their parents; that is not the subject.
        Flags[BACK_SUB].val = 0;
        Parms[MAX_PROOFS].val = -1;
        clause_io_test::init_clause_io();
        init_discrimination_trees();
        flush_deferred_frees();
        saved_seen_ = evaluable_symbols_seen;
        evaluable_symbols_seen = 0;
        indexes_.install(index_test::literal_and_rule_indexes(), true);
    }

    ~UnitDelTest() override
    {
        for (list *l : {usable, sos, passive})
            while (clause *c = first_clause(l)) {
                if (l == usable)
                    unindex_clash_literals(c);
                unindex_literals(c);
                remove_clause(c);
                cl_del_int(c);
            }
        flush_deferred_frees();
        EXPECT_EQ(pos_is_tree->kids, nullptr);
        EXPECT_EQ(neg_is_tree->kids, nullptr);
        EXPECT_EQ(is_tree_check(pos_is_tree, stderr), 0);
        EXPECT_EQ(is_tree_check(neg_is_tree, stderr), 0);
        free_is_tree(pos_is_tree);
        free_is_tree(neg_is_tree);
        evaluable_symbols_seen = saved_seen_;
    }

    // A kept clause from text in l: integrated, in the literal indexes (and the clash
    // indexes for usable), not passed through the pipeline.
    static clause *kept(const std::string &text, list *l)
    {
        clause *c = parse_clause(text);
        cl_integrate(c);
        index_literals(c);
        if (l == usable)
            index_clash_literals(c);
        append_clause(l, c);
        return c;
    }

    // back_unit_deletion of u with its clock running, as post_process calls it; what
    // it printed.
    static std::string back_delete(clause *u, int input_flag = 0)
    {
        testing::internal::CaptureStdout();
        clock_start(BACK_UNIT_DEL_TIME);
        back_unit_deletion(u, input_flag);
        clock_stop(BACK_UNIT_DEL_TIME);
        return testing::internal::GetCapturedStdout();
    }

  private:
    index_test::fresh_indexes indexes_; // after saved: put back before it
    int saved_seen_;
};

// --- unit_del ---

TEST_F(UnitDelTest, DeletesRefutedLiteralsWithTheirUnits)
{
    struct unit
    {
        const char *text;
        list **where;
    };
    struct row
    {
        const char *name;
        std::vector<unit> units;
        const char *clause;
        std::vector<int> history; // before
        const char *result;       // #k: id of the k-th unit
        int deleted;
    };
    const row rows[] = {
        {"two units, history starts with unit_del",
         {{"-P(x).", &sos}, {"-R(y).", &usable}},
         "P(a) | Q(b) | R(d).",
         {},
         "0 [unit_del,#1,#2] Q(b).\n",
         2},
        {"after the old items",
         {{"-P(x).", &sos}, {"-R(y).", &usable}},
         "P(a) | Q(b) | R(d).",
         {BINARY_RES_RULE, 1, 2},
         "0 [binary,1,2,unit_del,#1,#2] Q(b).\n",
         2},
        {"the units in the order used, not in id order",
         {{"-R(y).", &sos}, {"-P(x).", &sos}},
         "P(a) | Q(b) | R(d).",
         {},
         "0 [unit_del,#2,#1] Q(b).\n",
         2},
        {"every literal can go",
         {{"P(x).", &sos}, {"-Q(f(y)).", &sos}},
         "-P(a) | Q(f(b)).",
         {},
         "0 [unit_del,#1,#2] $F.\n",
         2},
        {"variable children first: the more general unit",
         {{"-P(a).", &sos}, {"-P(x).", &sos}},
         "P(a) | Q(b).",
         {},
         "0 [unit_del,#2] Q(b).\n",
         1},
        {"within a leaf the newest unit",
         {{"-P(x).", &sos}, {"-P(y).", &sos}},
         "P(a) | Q(b).",
         {},
         "0 [unit_del,#2] Q(b).\n",
         1},
        {"the unit must be more general than the complement",
         {{"-P(a).", &sos}},
         "P(x) | Q(b).",
         {},
         "0 [] P(x)|Q(b).\n",
         0},
        {"a unit of the same sign deletes nothing",
         {{"P(x).", &sos}},
         "P(a) | Q(b).",
         {},
         "0 [] P(a)|Q(b).\n",
         0},
        {"a repeated variable must match alike",
         {{"-P(x,x).", &sos}},
         "P(a,b) | P(c,c) | Q(b).",
         {},
         "0 [unit_del,#1] P(a,b)|Q(b).\n",
         1},
        {"passive units and non-units are skipped",
         {{"-P(x).", &passive}, {"-P(y) | S(y).", &sos}, {"-P(a).", &sos}},
         "P(a) | Q(b).",
         {},
         "0 [unit_del,#3] Q(b).\n",
         1},
        {"nothing else deletes",
         {{"-P(x).", &passive}, {"-P(y) | S(y).", &usable}},
         "P(a) | Q(b).",
         {},
         "0 [] P(a)|Q(b).\n",
         0},
    };
    for (const row &r : rows) {
        std::vector<clause *> units;
        for (const unit &u : r.units)
            units.push_back(kept(u.text, *u.where));
        std::vector<long> made_of = clause_objects();
        clause *c = fresh(r.clause);
        set_history(c, r.history);
        long before = stats[UNIT_DELETION_COUNT];
        std::vector<long> objects = retrieval_objects();
        EXPECT_EQ(unit_del(c), r.deleted ? 1 : 0) << r.name;
        EXPECT_EQ(printed(c), with_ids(r.result, units)) << r.name;
        EXPECT_EQ(stats[UNIT_DELETION_COUNT], before + r.deleted) << r.name;
        EXPECT_EQ(retrieval_objects(), objects) << r.name;
        free_unintegrated_clause(c);
        EXPECT_EQ(clause_objects(), made_of) << r.name;
        for (clause *u : units) {
            if (u->owner_list == usable)
                unindex_clash_literals(u);
            unindex_literals(u);
            remove_clause(u);
            cl_del_int(u);
        }
    }
}

TEST_F(UnitDelTest, AnswerLiteralsOfTheUnitsComeAlong)
{
    struct row
    {
        std::vector<const char *> units;
        const char *clause;
        const char *result;
    };
    const row rows[] = {
        {{"-P(x) | $ANS(x)."}, "P(a) | Q(b).", "0 [unit_del,#1] Q(b)|$ANS(a).\n"},
        // The last instance made comes first; a variable only in a unit's answer is
        // new (then renumbered), the bound ones are the clause's own.
        {{"-P(x) | $ANSP(x,y).", "$ANSR(u) | -R(u)."},
         "P(a) | Q(z) | R(f(z)).",
         "0 [unit_del,#1,#2] Q(x)|$ANSR(f(x))|$ANSP(a,y).\n"},
        // A variable shared by two answers of one unit stays one variable.
        {{"-P(x) | $ANSA(y) | $ANSB(y)."},
         "Q(z) | P(a).",
         "0 [unit_del,#1] Q(x)|$ANSB(y)|$ANSA(y).\n"},
        // New variables of different units stay apart.
        {{"-P(x) | $ANSA(y).", "-R(x) | $ANSB(y)."},
         "P(a) | Q(z) | R(b).",
         "0 [unit_del,#1,#2] Q(x)|$ANSB(y)|$ANSA(z).\n"},
    };
    for (const row &r : rows) {
        std::vector<clause *> units;
        for (const char *u : r.units)
            units.push_back(kept(u, sos));
        std::vector<long> made_of = clause_objects();
        clause *c = fresh(r.clause);
        EXPECT_EQ(unit_del(c), 1) << r.clause;
        EXPECT_EQ(printed(c), with_ids(r.result, units)) << r.clause;
        for (const literal *l = c->literals; l; l = l->next) {
            EXPECT_EQ(l->clause, c);
            EXPECT_EQ(l->atom->contained_in, l);
        }
        free_unintegrated_clause(c);
        EXPECT_EQ(clause_objects(), made_of) << r.clause;
        for (clause *u : units) {
            unindex_literals(u);
            remove_clause(u);
            cl_del_int(u);
        }
    }
}

TEST_F(UnitDelTest, TooManyVariablesIntroducedEndsTheRun)
{
    // 64 variables already, and the unit's answer brings a 65th.
    std::string args;
    for (int i = 0; i < 64; i++)
        args += (i ? ",x" : "x") + std::to_string(i);
    kept("-P(a) | $ANS(y).", sos);
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            clause *c = parse_clause("P(a) | Q(" + args + ").");
            unit_del(c);
        },
        ::testing::ExitedWithCode(102),
        "\\$ANS\\(v64\\)\\.\n(.|\n)*unit_del, too many variables introduced\\.");
    // 63 and one more is fine.
    std::string fewer = args.substr(0, args.rfind(','));
    clause *c = parse_clause("P(a) | Q(" + fewer + ").");
    EXPECT_EQ(unit_del(c), 1);
    EXPECT_EQ(count_distinct_variables(c), 64);
    free_unintegrated_clause(c);
}

TEST_F(UnitDelTest, ManyUnitsWithAnswersStayWithinVariableNumbers)
{
    // 1030 literals, each deleted by its own unit with an answer literal. Ground
    // answers bring no variables: the one new variable still fits and the clause is
    // fine. With a new variable from every unit the clause has too many, and the run
    // ends with unit deletion's own message (not a variable number out of range).
    // (Longer than the reader takes: built directly, as an inference could.)
    const int n = 1030;
    auto long_clause = [] {
        std::vector<clause_test::lit_spec> lits;
        for (int i = 1; i <= n; i++)
            lits.push_back(clause_test::pos(core_test::nm(("p" + std::to_string(i)).c_str())));
        lits.push_back(clause_test::pos(core_test::app("q", {core_test::var(0)})));
        return clause_test::make_clause_from(lits);
    };
    for (int i = 1; i <= n; i++)
        kept("-p" + std::to_string(i) + " | $ans(a).", sos);
    kept("-q(x) | $ans(y).", sos);
    clause *c = long_clause();
    EXPECT_EQ(unit_del(c), 1);
    EXPECT_EQ(real_literal_total(c), 0);
    EXPECT_EQ(answer_literal_total(c), n + 1);
    EXPECT_EQ(printed(c).find("[unit_del,"), 2u);
    EXPECT_EQ(printed(c).substr(printed(c).find("] ") + 2, 16), "$ans(x)|$ans(a)|");
    free_unintegrated_clause(c);
    EXPECT_EXIT(
        {
            for (int i = 1; i <= n; i++)
                kept("-p" + std::to_string(i) + " | $ans(y).", usable);
            unit_del(long_clause());
        },
        ::testing::ExitedWithCode(102), "unit_del, too many variables introduced\\.");
}

// --- back_unit_deletion ---

TEST_F(UnitDelTest, BackUnitDeletionFromSosAndFromUsable)
{
    struct row
    {
        const char *name;
        list **where;
        int detailed;
        const char *printed_line; // #1 the unit, #2 the other clause; empty: nothing
        const char *kept_history;
    };
    const row rows[] = {
        {"from sos", &sos, 1, "", "[back_unit_del,#1.1,#2.1]"},
        {"from sos, plain history", &sos, 0, "", "[back_unit_del,#1,#2]"},
        {"from usable: printed, marked", &usable, 1, "0 [back_unit_del,#1.1,#2.1] Q(c).\n",
         "[back_unit_del,#1.1,#2.1]"},
    };
    for (const row &r : rows) {
        Flags[DETAILED_HISTORY].val = r.detailed;
        clause *d = kept("P(a) | Q(c).", *r.where);
        clause *u = kept("-P(a).", sos);
        clause *last = last_clause(sos);
        long gen = stats[GENERATED_COUNT];
        long bud = stats[BACK_UNIT_DEL_GENERATED];
        std::vector<long> objects = retrieval_objects();
        EXPECT_EQ(back_delete(u), with_ids(r.printed_line, {u, d})) << r.name;
        EXPECT_EQ(retrieval_objects(), objects) << r.name;
        EXPECT_EQ(stats[GENERATED_COUNT], gen + 1) << r.name;
        EXPECT_EQ(stats[BACK_UNIT_DEL_GENERATED], bud + 1) << r.name;
        clause *n = last->next_in_list;
        ASSERT_NE(n, nullptr) << r.name;
        EXPECT_EQ(printed(n),
                  std::to_string(u->id + 1) + " " + with_ids(r.kept_history, {u, d}) + " Q(c).\n")
            << r.name;
        // The other clause stays as it was.
        EXPECT_EQ(d->owner_list, *r.where);
        bool marked = (n->marks & MOVE_TO_USABLE_MARK) != 0;
        EXPECT_EQ(marked, *r.where == usable) << r.name;

        // After post-processing, a marked clause is in usable and its literal in the
        // clash index, the mark gone.
        post_process_new(last, 0, sos);
        EXPECT_EQ(n->owner_list, marked ? usable : sos) << r.name;
        EXPECT_EQ(n->marks & MOVE_TO_USABLE_MARK, 0) << r.name;
        fpa_tree *q =
            fpa_build_query(n->literals->atom, QUERY_UNIFY, parm(FPA_LITERALS), clash_pos_index);
        bool indexed = false;
        for (term *t; (t = fpa_next_candidate(q, 0)) != nullptr;)
            indexed = indexed || t == n->literals->atom;
        EXPECT_EQ(indexed, marked) << r.name;
        for (list *l : {usable, sos})
            while (clause *c = first_clause(l)) {
                if (l == usable)
                    unindex_clash_literals(c);
                unindex_literals(c);
                remove_clause(c);
                cl_del_int(c);
            }
    }
}

TEST_F(UnitDelTest, BackUnitDeletionOnlyInstancesOfUsableAndSosClauses)
{
    // Newest candidate first: the passive clause gives nothing and its match (x := a)
    // is undone before the sos clause is tried.
    clause *d2 = kept("P(b) | R(d).", sos);
    kept("P(a) | Q(c).", passive);
    clause *u = kept("-P(x).", sos);
    clause *last = last_clause(sos);
    EXPECT_EQ(back_delete(u), "");
    std::vector<clause *> got = contents(sos);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2]->id, u->id + 1);
    EXPECT_EQ(printed(got[2]), with_ids("#1 [back_unit_del,#2.1,#3.1] R(d).\n", {got[2], u, d2}));
    post_process_new(last, 0, sos);

    // S(x) is no instance of S(b): the unit is not more general than it.
    clause *g = kept("S(x) | Q(x).", sos);
    clause *v = kept("-S(b).", sos);
    long gen = stats[GENERATED_COUNT];
    EXPECT_EQ(back_delete(v), "");
    EXPECT_EQ(stats[GENERATED_COUNT], gen);
    EXPECT_EQ(last_clause(sos), v);
    EXPECT_EQ(g->owner_list, sos);
}

TEST_F(UnitDelTest, BackUnitDeletionVariablesAndAnswers)
{
    // The unit's variables stand for the other clause's subterms, which keep their
    // numbers (multiplier 0) in the other literals; a variable only in the unit's
    // answer literal is read with multiplier 1 (64 + v) and stays apart. Printed
    // before the pipeline renumbers, kept after.
    struct row
    {
        const char *unit;
        const char *other;
        const char *printed_line;
        const char *kept_body;
    };
    const row rows[] = {
        {"-P(x).", "Q(y) | P(f(y)).", "0 [back_unit_del,#1.1,#2.2] Q(x).\n", "Q(x)"},
        {"-P(x) | $ANS(x).", "P(f(y)) | Q(y).", "0 [back_unit_del,#1.1,#2.1] $ANS(f(x))|Q(x).\n",
         "$ANS(f(x))|Q(x)"},
        {"$ANS2(x,y) | -P(x).", "P(f(z)) | Q(z,u).",
         "0 [back_unit_del,#1.1,#2.1] $ANS2(f(x),v65)|Q(x,y).\n", "$ANS2(f(x),y)|Q(x,z)"},
    };
    for (const row &r : rows) {
        clause *d = kept(r.other, usable);
        clause *u = kept(r.unit, sos);
        clause *last = last_clause(sos);
        EXPECT_EQ(back_delete(u), with_ids(r.printed_line, {u, d})) << r.unit;
        clause *n = last->next_in_list;
        ASSERT_NE(n, nullptr) << r.unit;
        std::string text = printed(n);
        EXPECT_EQ(text.substr(text.find("] ") + 2), std::string(r.kept_body) + ".\n") << r.unit;
        post_process_new(last, 0, sos);
        for (list *l : {usable, sos})
            while (clause *c = first_clause(l)) {
                if (l == usable)
                    unindex_clash_literals(c);
                unindex_literals(c);
                remove_clause(c);
                cl_del_int(c);
            }
    }
}

TEST_F(UnitDelTest, BackUnitDeletionPassesTheInputFlagOn)
{
    // During input processing the pipeline prints what it keeps.
    clause *d = kept("P(a) | Q(c).", sos);
    clause *u = kept("-P(a).", sos);
    std::string out = back_delete(u, 1);
    EXPECT_EQ(out, with_ids("** KEPT (pick-wt=2): #3 [back_unit_del,#1.1,#2.1] Q(c).\n",
                            {u, d, last_clause(sos)}));
}

} // namespace
} // namespace tarlo
