// Unification, matching, instantiation and the trail.
#include "unify/unify.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/stop.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "support/parse_support.h"
#include "unify/context.h"

namespace tarlo {
namespace {

// Holds the terms and contexts of one test and gives them back at the end.
class UnifyTest : public testing::Test
{
  protected:
    std::vector<term *> owned;
    std::vector<context *> contexts;
    trail *tr = nullptr;

    term *parse(const char *text)
    {
        term *t = parse_test_term(text);
        EXPECT_NE(t, nullptr) << text;
        if (t)
            owned.push_back(t);
        return t;
    }
    term *own(term *t)
    {
        owned.push_back(t);
        return t;
    }
    context *ctx(int multiplier)
    {
        context *c = get_context();
        c->multiplier = multiplier;
        contexts.push_back(c);
        return c;
    }
    void TearDown() override
    {
        undo_trail(tr);
        for (context *c : contexts)
            free_context(c);
        for (term *t : owned)
            zap_term(t);
    }
};

int trail_length(const trail *t)
{
    int n = 0;
    for (; t; t = t->next)
        n++;
    return n;
}

// A copy of the bindings of a context, to compare before and after. Only the terms
// entries: undoing a binding leaves the contexts entry of the variable as it was.
struct snapshot
{
    std::vector<term *> terms;
    explicit snapshot(const context *c) : terms(c->terms, c->terms + MAX_VARS) {}
    bool operator==(const snapshot &o) const = default;
};

void collect_nodes(const term *t, std::set<const void *> *nodes)
{
    nodes->insert(t);
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        nodes->insert(r);
        collect_nodes(r->arg, nodes);
    }
}

// f(f(...f(leaf)...)) with depth applications of f, built without recursion.
term *nest(const char *f, int depth, term *leaf)
{
    int sym = find_or_add_symbol(f, 1);
    term *t = leaf;
    for (int i = 0; i < depth; i++) {
        term *n = new_term();
        n->kind = COMPLEX;
        n->sym_num = static_cast<unsigned short>(sym);
        n->first_arg = new_rel();
        n->first_arg->arg = t;
        t = n;
    }
    return t;
}

term *variable(int v)
{
    term *t = new_term();
    t->kind = VARIABLE;
    t->var_num = static_cast<unsigned short>(v);
    return t;
}

TEST_F(UnifyTest, BindsVariablesOfEachSideInItsOwnContext)
{
    term *t1 = parse("p(x, f(y))"); // x 0, y 1
    term *t2 = parse("p(f(z), x)"); // z 0, x 1
    context *c1 = ctx(0);
    context *c2 = ctx(1);
    ASSERT_EQ(unify(t1, c1, t2, c2, &tr), 1);
    EXPECT_EQ(trail_length(tr), 2);
    // x of c1 holds f(z) of t2, read in c2; x of c2 holds f(y) of t1, read in c1.
    EXPECT_EQ(c1->terms[0], term_arg(t2, 0));
    EXPECT_EQ(c1->contexts[0], c2);
    EXPECT_EQ(c2->terms[1], term_arg(t1, 1));
    EXPECT_EQ(c2->contexts[1], c1);
    EXPECT_EQ(c1->terms[1], nullptr);
    EXPECT_EQ(c2->terms[0], nullptr);
    // Both instances are p(f(z renamed to 64), f(y)).
    term *i1 = own(apply(t1, c1));
    term *i2 = own(apply(t2, c2));
    EXPECT_EQ(term_text(i1), "p(f(v64),f(y))");
    EXPECT_TRUE(terms_identical(i1, i2));
}

TEST_F(UnifyTest, OccursCheckOnlyWithinOneContext)
{
    term *t = parse("p(x, f(x))");
    term *x = term_arg(t, 0);
    term *fx = term_arg(t, 1);
    context *c1 = ctx(0);
    context *c2 = ctx(1);
    EXPECT_EQ(unify(x, c1, fx, c1, &tr), 0);
    EXPECT_EQ(tr, nullptr);
    EXPECT_EQ(c1->terms[0], nullptr);
    EXPECT_EQ(occurs_check(0, c1, fx, c1), 0);
    EXPECT_EQ(occurs_check(0, c1, fx, c2), 1);

    ASSERT_EQ(unify(x, c1, fx, c2, &tr), 1);
    EXPECT_EQ(c1->terms[0], fx);
    EXPECT_EQ(c1->contexts[0], c2);
    // Through a binding: y of c2 bound to x of c1 puts x inside f(y) read in c2.
    term *u = parse("g(y, f(y))"); // y 0
    undo_trail(tr);
    tr = nullptr;
    ASSERT_EQ(unify(term_arg(u, 0), c2, x, c1, &tr), 1);
    EXPECT_EQ(occurs_check(0, c1, term_arg(u, 1), c2), 0);
    EXPECT_EQ(unify(x, c1, term_arg(u, 1), c2, &tr), 0);
    EXPECT_EQ(trail_length(tr), 1);
}

TEST_F(UnifyTest, SameVariableSameContextMakesNoBinding)
{
    term *t = parse("p(x, x)");
    context *c = ctx(0);
    context *d = ctx(1);
    EXPECT_EQ(unify(term_arg(t, 0), c, term_arg(t, 1), c, &tr), 1);
    EXPECT_EQ(tr, nullptr);
    EXPECT_EQ(c->terms[0], nullptr);
    // In two contexts the two x are different variables.
    EXPECT_EQ(unify(term_arg(t, 0), c, term_arg(t, 1), d, &tr), 1);
    EXPECT_EQ(trail_length(tr), 1);
}

TEST_F(UnifyTest, FailureLeavesTrailAndBindingsAsBefore)
{
    term *w = parse("w");
    term *b = parse("b");
    context *c1 = ctx(0);
    context *c2 = ctx(1);
    // An older binding that must survive.
    ASSERT_EQ(unify(w, c2, b, c1, &tr), 1);
    trail *before = tr;
    snapshot s1(c1), s2(c2);

    term *t1 = parse("f(x, a)");
    term *t2 = parse("f(b, c)");
    EXPECT_EQ(unify(t1, c1, t2, c2, &tr), 0);
    EXPECT_EQ(tr, before);
    EXPECT_EQ(trail_length(tr), 1);
    EXPECT_TRUE(snapshot(c1) == s1);
    EXPECT_TRUE(snapshot(c2) == s2);

    // A failure deep inside nested arguments undoes every level.
    term *t3 = parse("g(h(x, y), k(z, a))");
    term *t4 = parse("g(h(a, b), k(c, b))");
    EXPECT_EQ(unify(t3, c1, t4, c2, &tr), 0);
    EXPECT_EQ(tr, before);
    EXPECT_TRUE(snapshot(c1) == s1);
    EXPECT_EQ(match(t3, c1, t4, &tr), 0);
    EXPECT_EQ(tr, before);
    EXPECT_TRUE(snapshot(c1) == s1);
}

TEST_F(UnifyTest, MatchBindsOnlyThePatternReadLiterally)
{
    struct match_case
    {
        const char *pattern;
        const char *target;
        int result;
    };
    const match_case cases[] = {
        {"f(x, x)", "f(a, a)", 1},
        {"f(x, x)", "f(a, b)", 0},
        {"f(x, a)", "f(y, y)", 0},
        {"f(x)", "f(y)", 1},
        {"f(a)", "f(y)", 0},
        {"f(x, y)", "f(g(y), x)", 1},
        {"g(x)", "f(a)", 0},
        {"a", "a", 1},
        {"x", "x", 1},
    };
    for (const match_case &m : cases) {
        term *p = parse(m.pattern);
        term *t = parse(m.target);
        context *c = ctx(0);
        trail *mt = nullptr;
        EXPECT_EQ(match(p, c, t, &mt), m.result) << m.pattern << " / " << m.target;
        if (!m.result) {
            EXPECT_EQ(mt, nullptr) << m.pattern;
        }
        for (int v = 0; v < MAX_VARS; v++) {
            if (c->terms[v]) {
                EXPECT_EQ(c->contexts[v], nullptr) << m.pattern << " var " << v;
            }
        }
        undo_trail(mt);
    }

    // f(x) against f(y): x holds the very node y of the target, a constant to matching.
    term *p = parse("f(x)");
    term *t = parse("f(y)");
    context *c = ctx(5);
    ASSERT_EQ(match(p, c, t, &tr), 1);
    EXPECT_EQ(c->terms[0], term_arg(t, 0));
    EXPECT_EQ(c->contexts[0], nullptr);
    // Read literally: the instance keeps y's own number, whatever the multiplier.
    term *i = own(apply(p, c));
    EXPECT_EQ(term_text(i), "f(x)");
    EXPECT_EQ(term_arg(i, 0)->var_num, 0);
    // Literal variables are constants to unification as well.
    context *d = ctx(1);
    EXPECT_EQ(unify(p, c, parse("f(a)"), d, &tr), 0);
    EXPECT_EQ(trail_length(tr), 1);
}

TEST_F(UnifyTest, ApplyRenamesApartAndSharesNothing)
{
    term *t = parse("f(x, y)");
    term *bound = term_arg(parse("h(x, g(y))"), 1); // g(variable 1)
    context *c1 = ctx(0);
    context *c2 = ctx(1);
    ASSERT_EQ(unify(term_arg(t, 0), c1, bound, c2, &tr), 1);
    term *i = own(apply(t, c1));
    EXPECT_EQ(term_text(i), "f(g(v65),y)");
    EXPECT_EQ(term_arg(term_arg(i, 0), 0)->var_num, 65);
    EXPECT_EQ(term_arg(term_arg(i, 0), 0)->sym_num, 0);
    EXPECT_EQ(term_arg(i, 1)->var_num, 1);
    EXPECT_EQ(term_arg(i, 1)->sym_num, 0);

    std::set<const void *> mine, theirs;
    collect_nodes(i, &mine);
    collect_nodes(t, &theirs);
    collect_nodes(bound, &theirs);
    for (const void *n : mine)
        EXPECT_EQ(theirs.count(n), 0u);

    // Without a context the term is copied as it is.
    term *copy = own(apply(bound, nullptr));
    EXPECT_TRUE(terms_identical(copy, bound));
    EXPECT_NE(copy, bound);
}

TEST_F(UnifyTest, UndoTrailRestoresExactly)
{
    term *t1 = parse("p(x, y, f(z, u))");
    term *t2 = parse("p(a, f(x), f(y, g(z)))");
    context *c1 = ctx(0);
    context *c2 = ctx(1);
    long gets = pool_usage[POOL_TRAIL].gets;
    long frees = pool_usage[POOL_TRAIL].frees;
    ASSERT_EQ(unify(term_arg(t1, 0), c1, term_arg(t2, 0), c2, &tr), 1);
    trail *saved = tr;
    snapshot s1(c1), s2(c2);

    ASSERT_EQ(unify(t1, c1, t2, c2, &tr), 1);
    EXPECT_EQ(trail_length(tr), 4); // x was bound before; y, z and u of c1 now
    undo_trail_to(tr, saved);
    tr = saved;
    EXPECT_EQ(trail_length(tr), 1);
    EXPECT_TRUE(snapshot(c1) == s1);
    EXPECT_TRUE(snapshot(c2) == s2);

    undo_trail(tr);
    tr = nullptr;
    for (int v = 0; v < MAX_VARS; v++) {
        EXPECT_EQ(c1->terms[v], nullptr);
        EXPECT_EQ(c2->terms[v], nullptr);
    }
    EXPECT_EQ(pool_usage[POOL_TRAIL].gets - gets, pool_usage[POOL_TRAIL].frees - frees);
}

TEST_F(UnifyTest, FreeContextReportsAndClearsLeftoverBindings)
{
    term *t1 = parse("f(x, y)");
    term *t2 = parse("f(g(z), a)");
    context *c1 = get_context();
    context *c2 = ctx(1);
    int serial = c1->serial;
    trail *mt = nullptr;
    ASSERT_EQ(unify(term_arg(t1, 0), c1, term_arg(t2, 0), c2, &mt), 1);
    ASSERT_EQ(match(term_arg(t1, 1), c1, term_arg(t2, 1), &mt), 1);
    // Forget the trail, as a faulty caller would.
    trail *lost = mt;
    char expected[200];
    std::snprintf(
        expected, sizeof expected,
        "ERROR, context %x, var 0 not null.\ng(z).\nERROR, context 0, var 1 not null.\na.\n",
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(c2)));
    testing::internal::CaptureStdout();
    free_context(c1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    for (trail *e = lost; e;) {
        trail *next = e->next;
        free_trail(e);
        e = next;
    }
    // The next context is the same object, clean, with its serial.
    context *again = get_context();
    EXPECT_EQ(again, c1);
    EXPECT_EQ(again->serial, serial);
    EXPECT_EQ(again->multiplier, -1);
    for (int v = 0; v < MAX_VARS; v++)
        EXPECT_EQ(again->terms[v], nullptr);
    testing::internal::CaptureStdout();
    free_context(again);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(UnifyTest, ApplyVariableNumbersMustFitSixteenBits)
{
    term *t =
        parse("wide(x, y, z, u, v, w, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, "
              "x13, x14, x15, x16, x17, x18, x19, x20, x21, x22, x23, x24, x25, x26, x27, "
              "x28, x29, x30, x31, x32, x33, x34, x35, x36, x37, x38, x39, x40, x41, x42, "
              "x43, x44, x45, x46, x47, x48, x49, x50, x51, x52, x53, x54, x55, x56, x57, x58)");
    ASSERT_EQ(max_var_num(t), 63);
    context *c = ctx(1023);
    term *i = own(apply(t, c));
    EXPECT_EQ(max_var_num(i), 65535);
    EXPECT_EQ(term_arg(i, 0)->var_num, 1023 * 64);

    term *ground = parse("f(a, g(b))");
    context *fresh = ctx(-1);
    EXPECT_TRUE(terms_identical(own(apply(ground, fresh)), ground));

    const char *message = "apply, instance variable number \\(multiplier \\* 64 \\+ v\\) does not "
                          "fit 16 bits\\.";
    EXPECT_EXIT(
        {
            c->multiplier = 1024;
            apply(t, c);
        },
        testing::ExitedWithCode(ABNORMAL_END_EXIT), message);
    // A context straight from the pool has multiplier -1: its variables have no number.
    EXPECT_EXIT(apply(t, fresh), testing::ExitedWithCode(ABNORMAL_END_EXIT), message);
    EXPECT_EXIT(
        {
            c->multiplier = 2147483647;
            apply(t, c);
        },
        testing::ExitedWithCode(ABNORMAL_END_EXIT), message);
}

TEST_F(UnifyTest, VariablesPastTheContextSlotsEndAbnormally)
{
    term *v = own(variable(64));
    term *a = parse("a");
    context *c = ctx(0);
    EXPECT_EXIT(unify(v, c, a, c, &tr), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "unify, variable number 64 is beyond the 64 slots of a context\\.");
    EXPECT_EXIT(match(v, c, a, &tr), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "match, variable number 64 is beyond the 64 slots of a context\\.");
    EXPECT_EXIT(apply(v, c), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "apply, variable number 64 is beyond the 64 slots of a context\\.");
    // Read literally (no context) such a variable is just copied.
    term *i = own(apply(v, nullptr));
    EXPECT_EQ(i->var_num, 64);
}

TEST_F(UnifyTest, DeepTermsFitTheStack)
{
    const int depth = 5000;
    term *fx = own(nest("f", depth, variable(0)));
    term *fa = own(nest("f", depth, parse_test_term("a")));
    term *fy = own(nest("f", depth, variable(1)));
    context *c1 = ctx(0);
    context *c2 = ctx(1);

    ASSERT_EQ(unify(fx, c1, fa, c2, &tr), 1);
    term *i = own(apply(fx, c1));
    EXPECT_TRUE(terms_identical(i, fa));
    undo_trail(tr);
    tr = nullptr;

    // x against f^5000(x) in one context fails by the occurs check.
    term *x = own(variable(0));
    EXPECT_EQ(unify(x, c1, fx, c1, &tr), 0);
    EXPECT_EQ(unify(fy, c1, fx, c1, &tr), 1); // y := x
    undo_trail(tr);
    tr = nullptr;

    ASSERT_EQ(match(fx, c1, fa, &tr), 1);
    EXPECT_EQ(match(fx, c1, fy, &tr), 0);
    EXPECT_EQ(trail_length(tr), 1);
}

} // namespace
} // namespace tarlo
