// Demodulation: the two walks with their histories and budget, new variables, $IF,
// the trace, conditional and lex-dependent demodulators, the checks of input
// demodulators, the choice of dynamic demodulators, and back demodulation through the
// pipeline (both candidate searches). Deep terms run on the test's normal stack.
#include "simplify/demod.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/sink.h"
#include "core/pool.h"
#include "core/share.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "search/process.h"
#include "simplify/eval.h"
#include "simplify/imd_tree.h"
#include "support/parse_support.h"
#include "unify/context.h"
#include "unify/unify.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"
#include "unit/core/core_terms.h"
#include "unit/index/index_test_support.h"

namespace tarlo {
namespace {

using clause_io_test::printed;
using clause_io_test::set_history;

// Objects taken from a pool and not yet given back. The absolute value depends on earlier tests,
// so it is only useful as a difference between two moments.
long in_use(pool_type p)
{
    return pool_usage[p].gets - pool_usage[p].frees;
}

// Frees a demodulator tree with its atom lists (the atoms stay with their clauses).
void free_tree(imd_tree *n)
{
    // Walks siblings in a loop and recurses only into children, so the stack depth follows the
    // depth of the tree and not its width. Passing a null tree does nothing.
    while (n) {
        free_tree(n->kids);
        while (term_ptr *p = n->atoms) {
            n->atoms = p->next;
            free_term_ptr(p);
        }
        // The sibling link is read before the node goes back to its pool, since the node must not
        // be looked at afterwards.
        imd_tree *next = n->next;
        free_imd_tree(n);
        n = next;
    }
}

// Copies the clause pointers in list order so that a whole list can be compared at once. The
// clauses still belong to the list, and the vector goes stale once one of them is deleted.
std::vector<clause *> contents(const list *l)
{
    std::vector<clause *> v;
    for (clause *c = first_clause(l); c; c = c->next_in_list)
        v.push_back(c);
    return v;
}

// Precedences set for a test and put back afterwards.
class lex_values
{
  public:
    struct setting
    {
        const char *name;
        int arity;
        int lex_val;
    };
    // Adds symbols that do not exist yet, so precedences can be set before the clauses that use
    // them are parsed. Name each symbol once: values are put back from front to back, so for a
    // repeated symbol the value saved last would win.
    lex_values(std::initializer_list<setting> settings)
    {
        for (const setting &s : settings) {
            sym_ent *e = symbol_entry(find_or_add_symbol(s.name, s.arity));
            saved_.push_back({e, e->lex_val});
            e->lex_val = s.lex_val;
        }
    }
    ~lex_values()
    {
        for (auto &[e, v] : saved_)
            e->lex_val = v;
    }
    // A copy would write the saved precedences back a second time, possibly after a later setting
    // has taken effect.
    lex_values(const lex_values &) = delete;
    lex_values &operator=(const lex_values &) = delete;

  private:
    std::vector<std::pair<sym_ent *, int>> saved_;
};

// Options, counters, lists, the demodulator tree and every index are the test's own;
// every clause left in a list or hidden is freed at the end.
class DemodTest : public ::testing::Test
{
  protected:
    clause_test::saved_state saved;

    // Builds the private world of a test in order: default options, symbols and index set-up, a
    // fresh demodulator tree, then fresh indexes. Anything added here that allocates terms has to
    // come before the final count.
    DemodTest()
    {
        option_defaults();
        clause_io_test::init_clause_io();
        declare_foreign_functions();
        init_discrimination_trees();
        flush_deferred_frees();
        old_tree_ = demod_tree;
        demod_tree = get_imd_tree();
        imd_condition_normal_form = condition_normal_form;
        // The long demod_limit notice is printed only while this is clear. Resetting it makes the
        // test of the notice independent of tests that ran earlier.
        demod_limit_notice_given = 0;
        std::vector<fpa_table **> tables = index_test::literal_and_rule_indexes();
        // The back demodulation index is not among the tables the helper returns, so it is added
        // before the fresh indexes are installed.
        tables.push_back(&back_demod_index);
        indexes_.install(tables, true);
        Parms[MAX_PROOFS].val = -1;
        Flags[PRINT_KEPT].val = 0;
        Flags[PRINT_PROOFS].val = 0;
        // Taken last, so terms that the set-up itself holds are part of the baseline. The
        // destructor body compares against it before indexes_ is destroyed, so both counts are
        // made with the fresh indexes still in place.
        terms_before_ = in_use(POOL_TERM);
    }

    ~DemodTest() override
    {
        for (list *l : {usable, sos, passive, demodulators})
            while (clause *c = first_clause(l)) {
                // Unlinking first is what moves first_clause on to the next clause and ends the
                // loop. Clauses that a test took off the lists itself are not seen here and must
                // be freed by that test.
                remove_clause(c);
                cl_del_int(c);
            }
        // Frees that were put off must take place before the terms are counted, or they would be
        // reported as left over. The tree can be freed after the clauses because free_tree
        // releases only its own nodes and list cells and never looks at an atom.
        flush_deferred_frees();
        free_tree(demod_tree);
        demod_tree = old_tree_;
        EXPECT_EQ(in_use(POOL_TERM), terms_before_) << "terms left over";
    }

    // An input demodulator: integrated, in demodulators and (unless demod_linear) in
    // the tree, as the processing of the input list leaves it.
    static clause *demodulator(const std::string &text)
    {
        clause *c = clause_io_test::parse_clause(text + ".");
        cl_integrate(c);
        append_clause(demodulators, c);
        // The demod_linear flag is read at this moment. A test that switches modes must set it
        // before making its demodulators, and must call imd_delete only for those made while it
        // was clear.
        if (!flag(DEMOD_LINEAR))
            imd_add_demodulator(c, demod_tree);
        return c;
    }

    // A generated clause from text (history binary,1,2), demodulated; its printed form.
    static std::string demodulated(const std::string &text)
    {
        clause *c = clause_io_test::parse_clause(text + ".");
        // A clause parsed from text has no history. This one makes it look like a binary
        // resolvent, so the demod step can be seen appended behind existing entries.
        set_history(c, {BINARY_RES_RULE, 1, 2});
        demod_cl(c);
        // Removes the names used in the source text, so variables print by number: a clause
        // written with only z comes out with x.
        drop_variable_names(c);
        std::string s = printed(c);
        // The clause was never integrated, which is why it prints with id 0 and is released with
        // the call for unintegrated clauses.
        free_unintegrated_clause(c);
        return s;
    }

    // Puts a comma in front of each id, including the first, so the result can follow "demod"
    // directly: ids 3 and 4 give ",3,4".
    static std::string ids(std::initializer_list<const clause *> cs)
    {
        std::string s;
        for (const clause *c : cs)
            s += "," + std::to_string(c->id);
        return s;
    }

  private:
    imd_tree *old_tree_;
    index_test::fresh_indexes indexes_; // after saved: put back before it
    long terms_before_;
};

// --- demod_cl ---

TEST_F(DemodTest, RewritesRecordDemodThenTheIdsInTheOrderUsed)
{
    for (int linear : {0, 1}) {
        SCOPED_TRACE(linear ? "demod_linear" : "tree");
        Flags[DEMOD_LINEAR].val = linear;
        clause *f = demodulator("f(x) = g(x)");
        clause *g = demodulator("g(a) = b");
        // Two rewrites are expected: f(a) becomes g(a) by the first demodulator, then g(a) becomes
        // b by the second. Counters are compared as differences because other tests add to them
        // too.
        long before = stats[REWRITE_COUNT];
        EXPECT_EQ(demodulated("p(f(a))"), "0 [binary,1,2,demod" + ids({f, g}) + "] p(b).\n");
        EXPECT_EQ(stats[REWRITE_COUNT] - before, 2);

        // With demod_history clear, the history still says that demodulation took place but no
        // longer names the demodulators.
        Flags[DEMOD_HISTORY].val = 0;
        EXPECT_EQ(demodulated("p(f(a))"), "0 [binary,1,2,demod] p(b).\n");
        Flags[DEMOD_HISTORY].val = 1;

        // Nothing to rewrite: the history stays as it was, nothing is counted.
        before = stats[REWRITE_COUNT];
        EXPECT_EQ(demodulated("p(c) | -q(g(c))"), "0 [binary,1,2] p(c)| -q(g(c)).\n");
        EXPECT_EQ(stats[REWRITE_COUNT], before);

        // An input clause (empty history) gets the demod step as its whole history.
        clause *c = clause_io_test::parse_clause("q(f(a)).");
        demod_cl(c);
        EXPECT_EQ(printed(c), "0 [demod" + ids({f, g}) + "] q(b).\n");
        free_unintegrated_clause(c);

        // Clears the ground for the next round, which makes both demodulators again. In linear
        // mode they were never put in the tree, so there is nothing to delete from it.
        for (clause *d : {f, g}) {
            if (!linear)
                imd_delete(d, demod_tree);
            remove_clause(d);
            cl_del_int(d);
        }
    }
}

TEST_F(DemodTest, LimitStopsTheClauseAndTheLongNoticeComesOnce)
{
    clause *f = demodulator("f(x) = g(x)");
    demodulator("g(a) = b");
    // A budget of one rewrite lets f(a) become g(a) and stops there, although g(a) = b would
    // apply. The result is the half-finished p(g(a)), with only the first id in its history.
    Parms[DEMOD_LIMIT].val = 1;
    long stopped = stats[DEMOD_LIMIT_COUNT];

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string first = demodulated("p(f(a))");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, "0 [binary,1,2,demod" + ids({f}) + "] p(g(a)).\n");
    EXPECT_EQ(stats[DEMOD_LIMIT_COUNT] - stopped, 1);
    // The clause as it stands when the budget runs out (before its demod step).
    EXPECT_EQ(out, "WARNING, demod_limit (given clause " + std::to_string(stats[GIVEN_COUNT]) +
                       "): 0 [binary,1,2] p(g(a)).\n");
    EXPECT_EQ(err, "\n\aWARNING, demod_limit stopped the demodulation of a clause.\nThis warning "
                   "will not be repeated.\n\n");

    // The second time the clause is not printed and standard error stays empty, but the stop is
    // still counted.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    demodulated("p(f(a))");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING, demod_limit.\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(stats[DEMOD_LIMIT_COUNT] - stopped, 2);

    // The budget is per clause: a later literal is left alone once it is spent.
    testing::internal::CaptureStdout();
    EXPECT_EQ(demodulated("p(a) | q(f(a)) | r(f(a))"),
              "0 [binary,1,2,demod" + ids({f}) + "] p(a)|q(g(a))|r(f(a)).\n");
    testing::internal::GetCapturedStdout();
}

TEST_F(DemodTest, InsideOutRewritesArgumentsFirstOutsideInTheRoot)
{
    // For p(f(g(a))), inside-out first turns g(a) into d and then f(d) into c, so both ids appear.
    // Outside-in rewrites f(g(a)) at once, and g is never used. In the longer clause g(a), f(a)
    // and the second g(a) are taken from left to right, which gives the ids g, f, g.
    clause *f = demodulator("f(x) = c");
    clause *g = demodulator("g(a) = d");
    EXPECT_EQ(demodulated("p(f(g(a)))"), "0 [binary,1,2,demod" + ids({g, f}) + "] p(c).\n");
    Flags[DEMOD_OUT_IN].val = 1;
    EXPECT_EQ(demodulated("p(f(g(a)))"), "0 [binary,1,2,demod" + ids({f}) + "] p(c).\n");
    // Outside-in takes the leftmost outermost position each time.
    EXPECT_EQ(demodulated("p(h(g(a), f(a)), g(a))"),
              "0 [binary,1,2,demod" + ids({g, f, g}) + "] p(h(d,c),d).\n");
}

TEST_F(DemodTest, ConditionIsRewrittenFirstAndOnlyTheChosenBranch)
{
    clause *cnd = demodulator("k = $T");
    clause *f = demodulator("f(x) = g(x)");
    ASSERT_TRUE(evaluable_symbols_seen);
    long before = stats[REWRITE_COUNT];
    // Choosing the branch counts as a rewrite but belongs to no demodulator, so three rewrites
    // leave only two ids in the history.
    EXPECT_EQ(demodulated("p($IF(k, f(a), f(b)))"),
              "0 [binary,1,2,demod" + ids({cnd, f}) + "] p(g(a)).\n");
    // k, the $IF itself and f(a): the other branch was never looked at.
    EXPECT_EQ(stats[REWRITE_COUNT] - before, 3);
    // No demodulator applies to m, so the $IF cannot be decided and stays. Then both branches are
    // rewritten, and f is recorded twice.
    EXPECT_EQ(demodulated("p($IF(m, f(a), f(b)))"),
              "0 [binary,1,2,demod" + ids({f, f}) + "] p($IF(m,g(a),g(b))).\n");
}

TEST_F(DemodTest, RenameArgumentsAreNotRewritten)
{
    // This demodulator must not be used here: the expected history has a demod step without an id,
    // which shows that the evaluation happened and a = b was not applied.
    demodulator("a = b");
    // Rewritten first, a and b would have the same shape.
    EXPECT_EQ(demodulated("p($RENAME(a, b))"), "0 [binary,1,2,demod] p($F).\n");
}

TEST_F(DemodTest, RightSideVariablesAreFreshAndTheClauseRenumbered)
{
    // y occurs only on the right, so each use must bring in a variable of its own. One shared y
    // would wrongly tie the two results together. After renumbering, z prints as x and the two new
    // variables as y and z.
    clause *f = demodulator("f(x) = g(x, y)");
    EXPECT_EQ(demodulated("p(z, f(a), f(b))"),
              "0 [binary,1,2,demod" + ids({f, f}) + "] p(x,g(a,y),g(b,z)).\n");
}

TEST_F(DemodTest, MoreThanSixtyFourVariablesAfterDemodulationEndTheRun)
{
    // Each use adds one fresh variable, so the number of literals with an f term is the number of
    // variables afterwards. 65 literals go past the limit, and 64 just reach it.
    demodulator("f(x) = g(y)");
    std::string text = "p(f(a))";
    for (int i = 1; i < 65; i++)
        text += " | p(f(a" + std::to_string(i) + "))";
    clause *c = clause_io_test::parse_clause(text + ".");
    // The statement runs in a child process. The exit there does not touch this process, where c
    // is unchanged and still has to be freed.
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "w", stdout); // the statistics of the abnormal end
            demod_cl(c);
        },
        testing::ExitedWithCode(102), "demod_cl, demodulation introduced too many variables\\.");
    // 64 are fine.
    free_unintegrated_clause(c);
    text = "p(f(a))";
    for (int i = 1; i < 64; i++)
        text += " | p(f(a" + std::to_string(i) + "))";
    c = clause_io_test::parse_clause(text + ".");
    demod_cl(c);
    EXPECT_EQ(count_distinct_variables(c), 64);
    free_unintegrated_clause(c);
}

TEST_F(DemodTest, LexDependentInputDemodulatorRewritesOnlyDownwards)
{
    lex_values lex({{"a", 0, 1}, {"b", 0, 3}});
    clause *d = clause_io_test::parse_clause("x + y = y + x.");
    // Done by hand instead of through the helper, because check_input_demodulator has to mark the
    // atom as lex dependent before the clause goes into the tree.
    cl_integrate(d);
    append_clause(demodulators, d);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(check_input_demodulator(d));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "lex dependent demodulator: " + printed(d));
    EXPECT_EQ(d->literals->atom->var_num, LEX_DEP_DEMOD);
    imd_add_demodulator(d, demod_tree);
    // The clause is both in the demodulators list and in the tree, so the flag only switches how
    // it is found. With a below b, b+a may become a+b, but a+b is left alone; without that test of
    // order the equation would swap its arguments for ever.
    for (int linear : {0, 1}) {
        Flags[DEMOD_LINEAR].val = linear;
        EXPECT_EQ(demodulated("p(b + a)"), "0 [binary,1,2,demod" + ids({d}) + "] p(a+b).\n");
        EXPECT_EQ(demodulated("p(a + b)"), "0 [binary,1,2] p(a+b).\n");
    }
}

TEST_F(DemodTest, ConditionalDemodulatorAppliesWhenItsConditionRewritesToTrue)
{
    for (int linear : {0, 1}) {
        SCOPED_TRACE(linear ? "demod_linear" : "tree");
        Flags[DEMOD_LINEAR].val = linear;
        // For f(2) the condition $LT(2, 3) holds and gives small. For f(5) it fails, and the
        // second rule applies because big(5) rewrites to $T. f(4) meets neither condition. The
        // history names only the demodulator applied to the term, not big5, which was used on the
        // condition.
        clause *small = demodulator("$LT(x, 3) -> f(x) = small");
        clause *big = demodulator("big(x) -> f(x) = large");
        clause *big5 = demodulator("big(5) = $T");
        ASSERT_EQ(small->literals->atom->var_num, COND_DEMOD);
        EXPECT_EQ(demodulated("p(f(2))"), "0 [binary,1,2,demod" + ids({small}) + "] p(small).\n");
        EXPECT_EQ(demodulated("p(f(5))"), "0 [binary,1,2,demod" + ids({big}) + "] p(large).\n");
        EXPECT_EQ(demodulated("p(f(4))"), "0 [binary,1,2] p(f(4)).\n");
        for (clause *c : {small, big, big5}) {
            if (!linear)
                imd_delete(c, demod_tree);
            remove_clause(c);
            cl_del_int(c);
        }
    }
}

TEST_F(DemodTest, FailedConditionLeavesTheRewrittenTermAlone)
{
    // Outside-in tries h(g(f(a))) at the root first, when f(a) is not yet rewritten;
    // rewriting the condition p(g(f(a))) must not rewrite the term itself unrecorded.
    demodulator("p(x) -> h(x) = c");
    // Used twice over: once while testing the condition, which becomes p(g(b)) and is still not
    // true, and once on the term itself. Only the second use may show in the history, so the
    // expected text has one id per f(a) in the clause.
    clause *f = demodulator("f(a) = b");
    Flags[DEMOD_OUT_IN].val = 1;
    EXPECT_EQ(demodulated("q(h(g(f(a))))"), "0 [binary,1,2,demod" + ids({f}) + "] q(h(g(b))).\n");
    EXPECT_EQ(demodulated("q(k(h(g(f(a))), g(f(a))))"),
              "0 [binary,1,2,demod" + ids({f, f}) + "] q(k(h(g(b)),g(b))).\n");
}

TEST_F(DemodTest, ConditionNeedingItselfStopsAtTheDepthLimit)
{
    // The condition contains the very term the demodulator rewrites.
    demodulator("p(f(x)) -> f(x) = g(x)");
    // Testing p(f(a)) needs f(a) rewritten, which needs p(f(a)) tested again, and so on. The depth
    // limit makes the condition fail, so the clause keeps its text and gets no demod step.
    EXPECT_EQ(demodulated("q(f(a))"), "0 [binary,1,2] q(f(a)).\n");
}

TEST_F(DemodTest, TraceStartsAfterVerboseDemodSkipUnderNoLimit)
{
    clause *f = demodulator("f(x) = g(x)");
    clause *g = demodulator("g(a) = b");
    Flags[VERY_VERBOSE].val = 1;
    // With no rewrite limit, the skip of 1 decides when the trace begins. The first rewrite, f(a)
    // to g(a), passes silently, and the trace picks up with g(a), then b, then the whole atom.
    Parms[DEMOD_LIMIT].val = -1;
    Parms[VERBOSE_DEMOD_SKIP].val = 1;
    testing::internal::CaptureStdout();
    std::string result = demodulated("p(f(a))");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, "0 [binary,1,2,demod" + ids({f, g}) + "] p(b).\n");
    // a and f(a) are tried before any rewrite and not shown.
    EXPECT_EQ(out, "   demod term: g(a).\n   --> result: b   demod<" + std::to_string(g->id) +
                       ">\n   demod term: b.\n   demod term: p(b).\n");
}

TEST_F(DemodTest, DeepTermsOnTheNormalStack)
{
    demodulator("a = b");
    for (int out_in : {0, 1}) {
        Flags[DEMOD_OUT_IN].val = out_in;
        term *t = core_test::nm("a");
        // Builds 5000 nested f terms around the constant. A walk that recursed once per level
        // would use stack in proportion to this depth.
        for (int i = 0; i < 5000; i++)
            t = core_test::app("f", {t});
        t = core_test::app("p", {t});
        // The term is put together by hand, not parsed, so the atom kind kept in var_num has to be
        // set before demodulation.
        t->var_num = PLAIN_ATOM;
        t = demodulate_term(t);
        term *u = t;
        int depth = 0;
        // Follows the first arguments down to the innermost term. The expected depth of 5001 is
        // the 5000 f terms plus the p around them, and the constant at the bottom must have become
        // b.
        while (u->kind == COMPLEX) {
            u = u->first_arg->arg;
            depth++;
        }
        EXPECT_EQ(depth, 5001);
        EXPECT_EQ(std::strcmp(symbol_name(u->sym_num), "b"), 0);
        zap_term(t);
    }
}

TEST_F(DemodTest, SharedRightSideSubtermsAreCopiedApartAtTheEnd)
{
    clause *f = demodulator("f(x) = h(x, x, x)");
    // Counted after the demodulator exists, so only what one demodulation leaves behind can show
    // up as a difference.
    long terms = in_use(POOL_TERM);
    // Every sharing is undone: the pieces can be freed one by one afterwards.
    EXPECT_EQ(demodulated("p(f(g(a)), f(c))"),
              "0 [binary,1,2,demod" + ids({f, f}) + "] p(h(g(a),g(a),g(a)),h(c,c,c)).\n");
    EXPECT_EQ(in_use(POOL_TERM), terms);
    term *t = parse_test_term("p(f(g(a)))");
    t->var_num = PLAIN_ATOM;
    t = demodulate_term(t);
    EXPECT_EQ(term_text(t), "p(h(g(a),g(a),g(a)))");
    // The first argument cell of h. Its three arguments must be different objects, or zap_term at
    // the end would free the same g(a) more than once.
    rel *r = t->first_arg->arg->first_arg;
    EXPECT_NE(r->arg, r->next_arg->arg);
    EXPECT_NE(r->next_arg->arg, r->next_arg->next_arg->arg);
    for (; r; r = r->next_arg) {
        EXPECT_EQ(r->arg->path_index_id, 0);
        EXPECT_EQ(r->arg->flags & SCRATCH_BIT, 0);
    }
    zap_term(t);
}

// --- Input demodulators and dynamic ones ---

TEST_F(DemodTest, InputDemodulatorChecks)
{
    // A row holds an input clause, the lrpo setting, and what the check should return, print and
    // leave behind. An empty announced text means that nothing at all may be printed.
    struct row
    {
        const char *text;
        int lrpo;
        int valid;
        const char *announced; // prefix printed before the clause, or ""
        int kind;              // atom kind afterwards
        const char *after;     // the clause body afterwards
    };
    // Each rejected row fails in its own way: equal sides, with and without a condition, a
    // negative equality, an atom that is no equality, a second literal, and an answer literal. The
    // row a = f(a) is the one whose sides are exchanged, since under lrpo f(a) is the larger side.
    const row rows[] = {
        {"f(a) = b", 0, 1, "", POS_EQUALITY, "f(a)=b"},
        {"f(x, y) = f(y, x)", 0, 1, "lex dependent demodulator: ", LEX_DEP_DEMOD, "f(x,y)=f(y,x)"},
        {"f(x) = f(y)", 0, 1, "lex dependent demodulator: ", LEX_DEP_DEMOD, "f(x)=f(y)"},
        {"f(a) = a", 1, 1, "", POS_EQUALITY, "f(a)=a"},
        {"a = f(a)", 1, 1,
         "Flipping following input demodulator due to lrpo ordering: ", POS_EQUALITY, "f(a)=a"},
        {"x + y = y + x", 1, 1, "LRPO dependent demodulator: ", LEX_DEP_DEMOD, "x+y=y+x"},
        {"q -> f(a) = b", 0, 1, "", COND_DEMOD, "q->f(a)=b"},
        {"q -> f(a) = f(a)", 0, 0, "", COND_DEMOD, "q->f(a)=f(a)"},
        {"f(a) = f(a)", 0, 0, "", POS_EQUALITY, "f(a)=f(a)"},
        {"f(a) != b", 0, 0, "", NEG_EQUALITY, "f(a)!=b"},
        {"p(a)", 0, 0, "", PLAIN_ATOM, "p(a)"},
        {"f(a) = b | f(b) = c", 0, 0, "", POS_EQUALITY, "f(a)=b|f(b)=c"},
        {"f(a) = b | $ans(a)", 0, 0, "", POS_EQUALITY, "f(a)=b|$ans(a)"},
    };
    // New symbols share one precedence; LRPO needs f above a.
    lex_values lex({{"f", 1, 20}, {"a", 0, 10}});
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        Flags[LRPO].val = r.lrpo;
        clause *c = clause_io_test::parse_clause(std::string(r.text) + ".");
        cl_integrate(c);
        // Rendered before the check, because the announcement shows the clause as it was read. For
        // a = f(a) the message has the old order, while the body afterwards is f(a)=a.
        std::string before = printed(c);
        testing::internal::CaptureStdout();
        EXPECT_EQ(check_input_demodulator(c), r.valid);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, *r.announced ? r.announced + before : "");
        EXPECT_EQ(c->literals->atom->var_num, r.kind);
        std::string now = printed(c);
        // The search text includes the bracket that closes the history and the final full stop, so
        // the whole body must match and not just a part of it.
        EXPECT_NE(now.find(std::string("] ") + r.after + ".\n"), std::string::npos) << now;
        cl_del_int(c); // also checks the links of a flipped clause
    }
}

TEST_F(DemodTest, DynamicDemodulatorKinds)
{
    // In the kind column 0 means no demodulator, 1 a plain one and 2 a lex-dependent one.
    struct row
    {
        const char *text;
        bool oriented;
        int lrpo, all, lex_dep;
        int rhs_limit; // dynamic_demod_rhs
        int kind;
    };
    // The same equation appears with different settings to isolate each option. The right side
    // g(x, x) has weight 3: it is refused with a limit of 1, accepted with 3, and accepted at any
    // weight under dynamic_demod_all or lrpo. The unoriented rows need dynamic_demod_lex_dep, and
    // under lrpo both sides must still have the same variables.
    const row rows[] = {
        {"f(a) = b", true, 0, 0, 0, 1, 1},
        {"f(x) = g(x, x)", true, 0, 0, 0, 1, 0}, // right side too heavy
        {"f(x) = g(x, x)", true, 0, 0, 0, 3, 1}, // within dynamic_demod_rhs
        {"f(x) = g(x, x)", true, 0, 1, 0, 1, 1}, // dynamic_demod_all
        {"f(x) = y", true, 0, 1, 0, 1, 0},       // a variable not on the left
        {"f(x) = g(x, x)", true, 1, 0, 0, 1, 1}, // lrpo: oriented is enough
        {"f(x, y) = f(y, x)", false, 0, 0, 1, 1, 0},
        {"f(x, y) = f(y, x)", false, 0, 1, 1, 1, 2},
        {"f(x, y) = g(y, x)", false, 0, 1, 1, 1, 0}, // not the same shape
        {"f(x, y) = g(y, x)", false, 1, 0, 1, 1, 2},
        {"f(x) = g(y)", false, 1, 0, 1, 1, 0},
        {"f(x, y) = f(y, x)", false, 1, 0, 0, 1, 0}, // lex_dep clear
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        Flags[LRPO].val = r.lrpo;
        Flags[DYNAMIC_DEMOD_ALL].val = r.all;
        Flags[DYNAMIC_DEMOD_LEX_DEP].val = r.lex_dep;
        Parms[DYNAMIC_DEMOD_RHS].val = r.rhs_limit;
        clause *c = clause_io_test::parse_clause(std::string(r.text) + ".");
        // The ordering step that would normally set this bit is not run here, so the row sets it
        // directly.
        if (r.oriented)
            c->literals->atom->flags |= ORIENTED_EQ_BIT;
        EXPECT_EQ(demodulator_kind_of(c), r.kind);
        free_unintegrated_clause(c);
    }
}

TEST_F(DemodTest, DynamicDemodulatorsThroughThePipeline)
{
    Flags[DYNAMIC_DEMOD].val = 1;
    Flags[ORDER_EQ].val = 1;
    long made = stats[NEW_DEMODULATOR_COUNT];
    testing::internal::CaptureStdout();
    // pre_process takes over the clause, so the test finds it again through the lists instead of
    // keeping a pointer of its own.
    pre_process(clause_io_test::parse_clause("f(a) = b."), 1, sos);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(contents(sos).size(), 1u);
    ASSERT_EQ(contents(demodulators).size(), 1u);
    clause *c = first_clause(sos);
    clause *d = first_clause(demodulators);
    // The kept equality and its demodulator are two separate clauses. The copy is made straight
    // after the original and so gets the next id.
    EXPECT_EQ(d->id, c->id + 1);
    EXPECT_EQ(stats[NEW_DEMODULATOR_COUNT] - made, 1);
    std::string id = std::to_string(c->id);
    // The weight of 4 counts the equality sign, f, a and b.
    EXPECT_EQ(out, "** KEPT (pick-wt=4): " + id + " [] f(a)=b.\n---> New Demodulator: " +
                       std::to_string(d->id) + " [new_demod," + id + "] f(a)=b.\n");
    // A later clause is rewritten with it.
    clause *g = clause_io_test::parse_clause("p(f(a)).");
    set_history(g, {BINARY_RES_RULE, 1, 2});
    pre_process(g, 0, sos);
    EXPECT_EQ(printed(last_clause(sos)), std::to_string(d->id + 1) + " [binary,1,2,demod," +
                                             std::to_string(d->id) + "] p(b).\n");
    // A lex-dependent one is announced as such.
    Flags[DYNAMIC_DEMOD_ALL].val = 1;
    // Needed together with dynamic_demod_all: g(x, y) = g(y, x) cannot be oriented, and these two
    // flags allow it as a lex-dependent demodulator.
    Flags[DYNAMIC_DEMOD_LEX_DEP].val = 1;
    testing::internal::CaptureStdout();
    pre_process(clause_io_test::parse_clause("g(x, y) = g(y, x)."), 1, sos);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("---> New Demodulator: (lex-dependent) "), std::string::npos) << out;
    EXPECT_EQ(last_clause(demodulators)->literals->atom->var_num, LEX_DEP_DEMOD);
}

// --- Back demodulation ---

TEST_F(DemodTest, BackDemodulationRewritesKeptClausesAndSparesConditionalDemodulators)
{
    // Runs once with the index and once with a scan of the lists. Both searches must give the same
    // messages, order and results, so one set of expectations serves both.
    for (int indexed : {1, 0}) {
        SCOPED_TRACE(indexed ? "index_for_back_demod" : "scan");
        Flags[BACK_DEMOD].val = 1;
        Flags[INDEX_FOR_BACK_DEMOD].val = indexed;
        // Contains f(a) and would be a candidate by its terms alone, but a conditional demodulator
        // must be left as it is. It is expected to be still in its list at the end.
        clause *cond = demodulator("q -> h(f(a)) = c");
        clause *plain = demodulator("k(f(a)) = e");
        clause *copy = demodulator("j(f(a)) = e");
        // Marks the clause as the dynamic copy of another. Such a copy is deleted without a
        // message, a count or a rewritten successor, because the clause it was copied from is
        // handled on its own.
        set_history(copy, {NEW_DEMOD_RULE, 1});
        pre_process(clause_io_test::parse_clause("p(f(a), f(b))."), 0, sos);
        clause *p = last_clause(sos);
        pre_process(clause_io_test::parse_clause("r(g(f(a)))."), 0, usable);
        clause *r = last_clause(usable);
        // Has an f term but not f(a), so it must survive. The later check of its owner list covers
        // this.
        pre_process(clause_io_test::parse_clause("s(f(c))."), 0, sos);
        clause *s = last_clause(sos);

        // f(a) = b kept in sos; its copy is the new demodulator.
        clause *unit = clause_io_test::parse_clause("f(a) = b.");
        cl_integrate(unit);
        index_literals(unit);
        append_clause(sos, unit);
        clause *d = make_new_demodulator(unit, PLAIN_DEMODULATOR);
        // make_new_demodulator leaves this mark on the atom of the original clause. The test
        // clears it again before back demodulation starts.
        EXPECT_TRUE(unit->literals->atom->flags & SCRATCH_BIT);
        unit->literals->atom->flags &= static_cast<unsigned char>(~SCRATCH_BIT);

        long before = stats[BACK_DEMODULATED_COUNT];
        // Remembers the end of sos, so that the clauses made by back demodulation can be found as
        // whatever follows it.
        clause *last = last_clause(sos);
        // Running as in post-processing: the clocks it stops around pre_process.
        clock_start(POST_PROC_TIME);
        clock_start(BACK_DEMOD_TIME);
        testing::internal::CaptureStdout();
        back_demodulate(d, unit, 0, sos);
        std::string out = testing::internal::GetCapturedStdout();
        clock_stop(BACK_DEMOD_TIME);
        clock_stop(POST_PROC_TIME);

        // By decreasing id; the dynamic copy just goes.
        auto line = [&](const clause *x) {
            return "    >> back demodulating " + std::to_string(x->id) + " with " +
                   std::to_string(d->id) + ".\n";
        };
        // r was made after p, and p after plain, so decreasing id gives this order. Neither the
        // dynamic copy nor the conditional demodulator has a line.
        EXPECT_EQ(out, line(r) + line(p) + line(plain));
        EXPECT_EQ(stats[BACK_DEMODULATED_COUNT] - before, 3);
        EXPECT_EQ(contents(demodulators), (std::vector<clause *>{cond, d}));
        EXPECT_EQ(contents(usable), std::vector<clause *>{});
        std::vector<std::string> made;
        for (clause *x = last->next_in_list; x; x = x->next_in_list)
            made.push_back(printed(x));
        std::string did = std::to_string(d->id);
        ASSERT_EQ(made.size(), 3u);
        // The new history names the old clause in its back_demod entry and the demodulator in its
        // demod entry. The third result shows that a rewritten demodulator comes back as an
        // ordinary clause in sos.
        EXPECT_NE(
            made[0].find("[back_demod," + std::to_string(r->id) + ",demod," + did + "] r(g(b)).\n"),
            std::string::npos)
            << made[0];
        EXPECT_NE(made[1].find("[back_demod," + std::to_string(p->id) + ",demod," + did +
                               "] p(b,f(b)).\n"),
                  std::string::npos)
            << made[1];
        EXPECT_NE(made[2].find("[back_demod," + std::to_string(plain->id) + ",demod," + did +
                               "] k(b)=e.\n"),
                  std::string::npos)
            << made[2];
        EXPECT_EQ(s->owner_list, sos);
        EXPECT_EQ(imd_tree_check(demod_tree, stderr), 0);

        // The second round starts from empty lists. Each clause leaves its index before it is
        // deleted: demodulators are in the tree, the others in the literal indexes, and an entry
        // left behind would point to a freed clause.
        for (list *l : {usable, sos, demodulators})
            while (clause *x = first_clause(l)) {
                remove_clause(x);
                if (l == demodulators)
                    imd_delete(x, demod_tree);
                else
                    unindex_literals(x);
                cl_del_int(x);
            }
        flush_deferred_frees();
    }
}

TEST_F(DemodTest, LexDependentCandidatesMustGetSmaller)
{
    // With a below b, g(b,a) gets smaller when its arguments are swapped, and g(a,b) would get
    // larger. Only the first may be a candidate, although the equation matches both.
    lex_values lex({{"a", 0, 1}, {"b", 0, 3}});
    for (int indexed : {1, 0}) {
        SCOPED_TRACE(indexed ? "index_for_back_demod" : "scan");
        Flags[BACK_DEMOD].val = 1;
        Flags[INDEX_FOR_BACK_DEMOD].val = indexed;
        pre_process(clause_io_test::parse_clause("p(g(b, a))."), 0, sos);
        clause *down = last_clause(sos);
        pre_process(clause_io_test::parse_clause("p(g(a, b))."), 0, sos);
        clause *unit = clause_io_test::parse_clause("g(x, y) = g(y, x).");
        cl_integrate(unit);
        index_literals(unit);
        append_clause(sos, unit);
        clause *d = make_new_demodulator(unit, LEX_DEP_DEMODULATOR);
        term_ptr *cands = back_demod_candidates(d->literals->atom);
        std::vector<std::string> texts;
        // Empties the candidate list while reading it. The text is taken and the head moved on
        // before each cell is freed.
        while (term_ptr *p = cands) {
            texts.push_back(term_text(p->t));
            cands = p->next;
            free_term_ptr(p);
        }
        // g(b,a) in its clause; the sides of the demodulator and its unit are no smaller.
        EXPECT_EQ(texts, std::vector<std::string>{"g(b,a)"});
        clause_ptr *found = nullptr;
        // Back demodulation has to get from a term to the clauses that hold it. Here the single
        // g(b,a) must lead back to the one clause it came from.
        clauses_containing(down->literals->atom->first_arg->arg, &found);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->c, down);
        free_clause_ptr_list(found);
        for (list *l : {sos, demodulators})
            while (clause *x = first_clause(l)) {
                remove_clause(x);
                if (l == demodulators)
                    imd_delete(x, demod_tree);
                else
                    unindex_literals(x);
                cl_del_int(x);
            }
    }
}

using core_test::app;
using core_test::nm;
using core_test::var;

// A random term over f/2, g/1, a, b and variables below vars.
term *random_term(unsigned *seed, int depth, int vars)
{
    *seed = *seed * 1103515245u + 12345u;
    // Uses the higher bits of the seed. The values 0 and 1 give the constants, 2 and 3 a g term, 4
    // and 5 an f term. At depth 0 the values from 2 up give a variable instead, so variables
    // appear only where the depth has run out. vars must be at least 1.
    unsigned r = (*seed >> 16) % 6;
    if (depth == 0 || r < 2)
        return r == 0 ? nm("a") : r == 1 ? nm("b") : var(static_cast<int>(*seed % vars));
    if (r < 4)
        return app("g", {random_term(seed, depth - 1, vars)});
    // Elements in braces are evaluated from left to right, so both calls advance the seed in a
    // fixed order and a run can be repeated. Plain function arguments would not promise that.
    return app("f", {random_term(seed, depth - 1, vars), random_term(seed, depth - 1, vars)});
}

// A term with the symbols of p where p has them and a random small term at each
// occurrence of a variable: repeated variables of p mostly meet different terms.
term *spread(const term *p, unsigned *seed)
{
    // Each occurrence gets a fresh random term, with no record of what the same variable received
    // before. That is the difference from applying a substitution, and it produces targets that
    // fail only because a repeated variable meets two terms.
    if (p->kind == VARIABLE)
        return random_term(seed, 1, 1);
    const char *name = symbol_name(p->sym_num);
    if (p->kind == NAME)
        return nm(name);
    // Handles one or two arguments, which covers the symbols random_term makes. A symbol with more
    // arguments would lose the rest.
    if (!p->first_arg->next_arg)
        return app(name, {spread(p->first_arg->arg, seed)});
    return app(name, {spread(p->first_arg->arg, seed), spread(p->first_arg->next_arg->arg, seed)});
}

// The filter of back demodulation under match_filters decides as match does, on random
// patterns with repeated variables against random terms, their instances, and terms
// with their symbols.
TEST_F(DemodTest, PlainMatchDecidesAsMatch)
{
    // A fixed seed makes each run see the same 4000 pairs, so a failure can be reproduced.
    unsigned seed = 777;
    int matched = 0;
    for (int i = 0; i < 4000; i++) {
        term *p = random_term(&seed, 3, 3);
        term *t = random_term(&seed, 4, 2);
        // A third of the targets instances of the pattern, a third with its symbols.
        if (i % 3 == 2) {
            zap_term(t);
            t = spread(p, &seed);
        } else if (i % 3 == 1) {
            // Binds the three variables a pattern can have and applies the pattern to them, which
            // gives a true instance. The bound terms are freed afterwards while inst lives on, so
            // the instance must have copies of its own.
            context *c = get_context();
            for (int v = 0; v < 3; v++)
                c->terms[v] = random_term(&seed, 2, 2);
            term *inst = apply(p, c);
            for (int v = 0; v < 3; v++) {
                zap_term(c->terms[v]);
                c->terms[v] = nullptr;
            }
            free_context(c);
            zap_term(t);
            t = inst;
        }
        context *c = get_context();
        trail *tr = nullptr;
        // The reference answer. The bindings are undone through the trail before the context is
        // given back, so the next user of a pooled context does not find them.
        bool want = match(p, c, t, &tr);
        undo_trail(tr);
        free_context(c);
        EXPECT_EQ(lhs_matches(p, t), want) << term_text(p) << " onto " << term_text(t);
        matched += want;
        zap_term(p);
        zap_term(t);
    }
    // Makes sure the sample tests both answers. The instances, i = 1, 4, up to 3997, account for
    // 1333 matches by themselves, and the upper bound demands more than 1000 pairs that do not
    // match.
    EXPECT_GT(matched, 1000);
    EXPECT_LT(matched, 3000);
}

} // namespace
} // namespace tarlo
