// The gL inference (positions in pre-order, histories, counters, the depth limit),
// the gL-id rewrite and the history test of geometric clauses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "inference/geometric.h"
#include "inference/resolve.h"
#include "unit/simplify/subsume_support.h"

namespace tarlo {
namespace {

using namespace subsume_test;

// The sink is a plain function pointer with no state of its own, so the fixture leaves the address
// of its vector here. It is null whenever no fixture is alive.
std::vector<clause *> *caught = nullptr;

void catch_conclusion(clause *c)
{
    caught->push_back(c);
}

// Diverts resolvent_sink for the lifetime of one test, so that conclusions land in out instead of
// reaching the saved sink. The test owns them from then on, and whatever is still in out at the
// end is freed by the destructor.
class GeometricTest : public indexed_clauses
{
  protected:
    std::vector<clause *> out;
    void (*saved_sink)(clause *) = nullptr;

    GeometricTest()
    {
        saved_sink = resolvent_sink;
        resolvent_sink = catch_conclusion;
        caught = &out;
    }

    ~GeometricTest() override
    {
        for (clause *c : out)
            free_unintegrated_clause(c);
        resolvent_sink = saved_sink;
        caught = nullptr;
    }

    // The conclusions as renumbered bodies.
    std::vector<std::string> bodies()
    {
        std::vector<std::string> v;
        for (clause *c : out) {
            // This renumbers the stored clause itself, so raw variable numbers must be read before
            // bodies() is called.
            number_variables(c);
            v.push_back(body(c));
        }
        return v;
    }
};

TEST_F(GeometricTest, EveryUnifyingPositionInPreOrder)
{
    // The top pair unifies with x := b and y := a, which leaves one new variable on both sides,
    // x=x. Position 1 pairs x with b and gives f(V,a)=f(V,y); position 2 pairs a with y and gives
    // f(x,V)=f(b,V).
    clause *g = keep("f(x,a) = f(b,y).");
    // The counters run on across tests, so only their growth is compared.
    long generated = stats[GENERATED_COUNT];
    long gl = stats[GL_RULE_GENERATED];
    geometric_rule(g);
    ASSERT_EQ(out.size(), 3u);
    // Before renumbering the new variable is 65 on both sides.
    EXPECT_EQ(out[1]->literals->atom->first_arg->arg->first_arg->arg->var_num, GEO_NEW_VAR);
    EXPECT_EQ(bodies(), (std::vector<std::string>{"x=x", "f(x,a)=f(x,y)", "f(x,y)=f(b,y)"}));
    for (clause *c : out) {
        EXPECT_EQ(history(c), (std::vector<int>{GL_RULE, g->id}));
        EXPECT_EQ(c->literals->atom->var_num, POS_EQUALITY);
        EXPECT_EQ(c->literals->atom->contained_in, c->literals);
        EXPECT_EQ(c->id, 0);
    }
    EXPECT_EQ(stats[GENERATED_COUNT], generated + 3);
    EXPECT_EQ(stats[GL_RULE_GENERATED], gl + 3);
}

TEST_F(GeometricTest, DeeperPositionsAndNothingForOtherClauses)
{
    struct row
    {
        const char *text;
        std::vector<std::string> conclusions;
    };
    // The first four rows give nothing: different top symbols, a second literal, a negated
    // equality, and an atom that is no equality. Conclusions are compared unsorted, so the order
    // of the walk is checked too.
    const row rows[] = {
        {"g(a) = h(a).", {}},
        {"f(x,a) = f(b,y) | p.", {}},
        {"f(x,a) != f(b,y).", {}},
        {"p(x,a).", {}},
        // The top pair fails; below it, g(x) and g(a) at 1, then x and a at 1.1, and
        // the pair at 2 fails.
        {"f(g(x),b) = f(g(a),c).", {"f(x,b)=f(x,c)", "f(g(x),b)=f(g(x),c)"}},
        // Under a variable side the walk stops after the top pair.
        {"x = f(y).", {"x=x"}},
    };
    for (const row &r : rows) {
        clause *g = keep(r.text);
        geometric_rule(g);
        EXPECT_EQ(bodies(), r.conclusions) << r.text;
        for (clause *c : out)
            free_unintegrated_clause(c);
        // clear() drops only the pointers, so the clauses must be freed first. Without it the next
        // row would see these conclusions again.
        out.clear();
    }
}

std::string nested(const char *inner, int depth)
{
    std::string s = inner;
    for (int i = 0; i < depth; i++)
        s = "f(" + s + ")";
    return s;
}

// With depth 2 the pairs would be f(f(x)) and f(f(y)), then f(x) and f(y), then x and y: depth + 1
// conclusions.
TEST_F(GeometricTest, PositionsOfAnyDepthAreWalked)
{
    // One conclusion per level of f, and the innermost pair x, y.
    for (int depth : {50, 51, 500}) {
        clause *g = keep(nested("x", depth) + " = " + nested("y", depth) + ".");
        geometric_rule(g);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(depth) + 1) << depth;
        for (clause *c : out)
            free_unintegrated_clause(c);
        out.clear();
    }
}

TEST_F(GeometricTest, RewriteReplacesIdenticalPairsByFreshVariables)
{
    struct row
    {
        const char *text;
        int changed;
        const char *result; // not renumbered
        int steps;          // gL-id steps appended
    };
    // An identical pair is replaced whole at its outermost position, so two equal sides become x=x
    // in one step, while separate pairs a and b take two. A pair of equal variables is replaced
    // only if the variable also occurs elsewhere: x in f(x,x) = f(x,a), but not in f(x,y) =
    // f(x,z). Below differing symbols, as in g(x) and h(x), nothing is touched.
    const row rows[] = {
        {"f(a,g(x)) = f(a,h(x)).", 1, "f(y,g(x))=f(y,h(x))", 1},
        {"f(x) = g(x).", 0, "f(x)=g(x)", 0},
        {"f(x,y) = f(x,z).", 0, "f(x,y)=f(x,z)", 0},
        {"f(x,x) = f(x,a).", 1, "f(y,x)=f(y,a)", 1},
        {"f(a,b,g(c)) = f(a,b,g(c)).", 1, "x=x", 1},
        {"f(a,b,g(c)) = f(a,b,g(d)).", 1, "f(x,y,g(c))=f(x,y,g(d))", 2},
        {"x = x.", 0, "x=x", 0},
        {"f(a) = f(a) | p.", 0, "f(a)=f(a) | p", 0},
        {"f(a) != f(a).", 0, "-f(a)=f(a)", 0},
    };
    for (const row &r : rows) {
        clause *c = fresh(r.text);
        // A history already in place shows that the rewrite appends its steps and keeps the
        // earlier entries.
        clause_io_test::set_history(c, {GL_RULE, 7});
        EXPECT_EQ(geometric_rewrite(c), r.changed) << r.text;
        EXPECT_EQ(body(c), r.result) << r.text;
        std::vector<int> want{GL_RULE, 7};
        for (int i = 0; i < r.steps; i++)
            want.push_back(GL_ID_RULE);
        EXPECT_EQ(history(c), want) << r.text;
        free_unintegrated_clause(c);
    }
}

TEST_F(GeometricTest, GeometricHistoryAnywhere)
{
    // The geometric rule may come first or after another rule with its parent id, and later steps
    // do not hide it.
    const std::vector<std::vector<int>> yes = {
        {GL_RULE, 3}, {COPY_RULE, 4, GL_ID_RULE}, {GL_RULE, 3, DEMOD_RULE, 5, FLIP_EQ_RULE}};
    const std::vector<std::vector<int>> no = {{}, {BINARY_RES_RULE, 1, 2}, {-23, 8}};
    for (const auto &h : yes) {
        // The body is no equality, so the answer can come only from the history.
        clause *c = fresh("p.");
        clause_io_test::set_history(c, h);
        EXPECT_TRUE(has_geometric_history(c));
        free_unintegrated_clause(c);
    }
    for (const auto &h : no) {
        clause *c = fresh("p.");
        clause_io_test::set_history(c, h);
        EXPECT_FALSE(has_geometric_history(c));
        free_unintegrated_clause(c);
    }
}

} // namespace
} // namespace tarlo
