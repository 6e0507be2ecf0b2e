// Clause integration and its undoing, the store invariants under many random
// clauses, and the paramodulation marks of the clash indexing.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/share.h"
#include "core/symbols.h"
#include "index/fpa.h"
#include "unit/clause/clause_test_support.h"

namespace tarlo {
namespace {

using namespace clause_test;

// NEG_EQUALITY is left out because a negated equality keeps its arguments in the store, like a
// plain atom. The types listed here have private argument nodes, which check_against counts as
// sides.
bool equality_shaped_type(int type)
{
    return type == POS_EQUALITY || type == LEX_DEP_DEMOD || type == COND_DEMOD;
}

// Runs check_shared_store with its report going to memory, so that the text appears in the failure
// message if errors are found. The returned counts let callers compare the store with what they
// expect.
share_check_result walk_store()
{
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&buf, &size);
    share_check_result res = check_shared_store(fp);
    // The stream has to be closed before buf is read: open_memstream sets the pointer and size on
    // a flush or close. The buffer belongs to the caller, hence the free below.
    std::fclose(fp);
    EXPECT_EQ(res.errors, 0) << buf;
    std::free(buf);
    return res;
}

// A key that tells terms apart exactly as the store does (variables by number and
// input name).
std::string key(const term *t)
{
    if (t->kind == VARIABLE)
        return "v" + std::to_string(t->var_num) + ":" + std::to_string(t->sym_num);
    // With symbol numbers 7 for f and 3 for a, f(a) becomes "s7(s3,)". The brackets and the comma
    // after each argument keep nested terms from running together.
    std::string s = "s" + std::to_string(t->sym_num);
    if (t->kind == COMPLEX) {
        s += "(";
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            s += key(r->arg) + ",";
        s += ")";
    }
    return s;
}

// Adds t and its subterms. The set drops repeats, so its size is the number of nodes a fully
// shared store should hold.
void collect_keys(const term *t, std::set<std::string> *keys)
{
    keys->insert(key(t));
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        collect_keys(r->arg, keys);
}

// Checks the store against the integrated clauses: one node per distinct shared
// term, every containment list exactly the links that point at its term, and the
// equality-side list exactly the sides of the clauses.
void check_against(const std::vector<clause *> &clauses)
{
    share_check_result res = walk_store();
    EXPECT_EQ(res.uncontained, 0);

    // Links that leave stored terms. The count goes over the hash table, not the clauses, so the
    // links below a term used by several clauses are counted once.
    long store_links = 0;
    for (int b = 0; b < TERM_TAB_SIZE; b++)
        for (const term_ptr *p = term_tab_bucket(b); p; p = p->next)
            for (const rel *r = p->t->first_arg; r; r = r->next_arg)
                store_links++;

    // Links that enter the store from outside, held by an atom or by a private equality side.
    // Neither holder is in the term table, so these links are not in store_links.
    long clause_links = 0;
    std::set<std::string> keys;
    std::multiset<const term *> sides;
    auto shared_link = [&](const rel *r, const term *holder) {
        clause_links++;
        EXPECT_EQ(r->arg_of, holder);
        EXPECT_TRUE(has_container(r->arg, r));
        collect_keys(r->arg, &keys);
    };
    for (const clause *c : clauses) {
        for (const literal *l = c->literals; l; l = l->next) {
            const term *atom = l->atom;
            EXPECT_EQ(atom->contained_in, l);
            // The arguments of such an atom are sides, and the shared links start one level lower.
            // For ->(P(t), =(u, v)) the sides are P(t) and =(u, v), and three links enter the
            // store: to t, u and v.
            if (equality_shaped_type(atom->var_num)) {
                for (const rel *r = atom->first_arg; r; r = r->next_arg) {
                    EXPECT_EQ(r->arg_of, atom);
                    // A side has this link as its container, where a stored term has a list of
                    // them.
                    EXPECT_EQ(r->arg->contained_in, r);
                    sides.insert(r->arg);
                    for (const rel *s = r->arg->first_arg; s; s = s->next_arg)
                        shared_link(s, r->arg);
                }
            } else {
                for (const rel *r = atom->first_arg; r; r = r->next_arg)
                    shared_link(r, atom);
            }
        }
    }
    // For the single clause P(f(a)), one link enters the store (P to f(a)), one lies inside it (f
    // to a), and there are two terms.
    EXPECT_EQ(res.links, store_links + clause_links);
    EXPECT_EQ(res.terms, static_cast<long>(keys.size()));

    // Multisets of node pointers, so a side listed twice or left behind after its clause is gone
    // shows up as a difference, whatever the order of the list.
    std::multiset<const term *> listed;
    for (const term_ptr *p = bd_kludge_list(); p; p = p->next)
        listed.insert(p->t);
    EXPECT_TRUE(listed == sides) << listed.size() << " listed, " << sides.size() << " sides";
}

// The member saved is built before SetUp and destroyed after TearDown, so flags set in a test are
// undone. It does not cover the term store: a test must delete each clause it integrated.
class IntegrateTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Both off by default. A test that wants equality sides recorded sets BACK_DEMOD itself;
        // INDEX_FOR_BACK_DEMOD then picks the index instead of bd_kludge_list.
        set_flag(BACK_DEMOD, 0);
        set_flag(INDEX_FOR_BACK_DEMOD, 0);
        // Tests compare absolute term counts, so each has to start from an empty store.
        ASSERT_EQ(walk_store().terms, 0);
    }
    void TearDown() override { EXPECT_EQ(walk_store().terms, 0) << "store not emptied"; }
    saved_state saved;
};

TEST_F(IntegrateTest, TwoClausesShareOneNodeForACommonArgument)
{
    // Symbols are left out of this balance, so entering x below does not upset the comparison at
    // the end.
    std::vector<long> before = live_objects();
    int x = find_or_add_symbol("x", 0);
    clause *c1 = make_clause({pos(app("P", {app("g", {var(0, x), nm("a")})}))});
    clause *c2 = make_clause({pos(app("Q", {nm("b"), app("g", {var(0, x), nm("a")})}))});
    cl_integrate(c1);
    cl_integrate(c2);
    EXPECT_GT(c1->id, 0);
    EXPECT_EQ(c2->id, c1->id + 1);
    EXPECT_EQ(find_clause(c1->id), c1);
    EXPECT_EQ(find_clause(c2->id), c2);

    rel *l1 = arg_link(lit(c1, 0)->atom, 0);
    rel *l2 = arg_link(lit(c2, 0)->atom, 1);
    // Each clause was built with its own copy of g(x, a). After integration both links must lead
    // to one node.
    term *g = l1->arg;
    EXPECT_EQ(g, l2->arg);
    EXPECT_EQ(l1->arg_of, lit(c1, 0)->atom);
    EXPECT_EQ(l2->arg_of, lit(c2, 0)->atom);
    ASSERT_EQ(container_count(g), 2);
    // New links go to the front of the containment list, so the link of c2, integrated second,
    // comes before that of c1.
    EXPECT_EQ(static_cast<rel *>(g->contained_in), l2);
    EXPECT_EQ(l2->next_container, l1);
    check_against({c1, c2});

    // Deleting c1 may take away only its own link. The node of g(x, a) has to survive, since c2
    // still points to it.
    cl_del_int(c1);
    check_against({c2});
    EXPECT_EQ(container_count(g), 1);
    cl_del_int(c2);
    EXPECT_EQ(live_objects(), before);
}

TEST_F(IntegrateTest, EqualitySidesStayUnsharedAndAreRegistered)
{
    // INDEX_FOR_BACK_DEMOD is still 0 from SetUp, so the sides go to bd_kludge_list, where the
    // test can look at them.
    set_flag(BACK_DEMOD, 1);
    clause *e = make_clause({pos_eq(app("f", {app("g", {nm("a")})}), nm("b"))});
    clause *p = make_clause({pos(app("P", {app("f", {app("g", {nm("a")})})}))});
    clause *n = make_clause({neg_eq(app("f", {app("g", {nm("a")})}), nm("b"))});
    cl_integrate(e);
    cl_integrate(p);
    cl_integrate(n);

    term *eq = lit(e, 0)->atom;
    term *left = arg_link(eq, 0)->arg;
    term *right = arg_link(eq, 1)->arg;
    EXPECT_EQ(left->contained_in, arg_link(eq, 0));
    EXPECT_EQ(right->contained_in, arg_link(eq, 1));
    // The side is a private node; its argument is the stored g(a).
    term *shared_f = arg_link(lit(p, 0)->atom, 0)->arg;
    // Both nodes spell f(g(a)), but the side belongs to e alone while the other lies in the store.
    EXPECT_NE(left, shared_f);
    EXPECT_EQ(arg_link(left, 0)->arg, arg_link(shared_f, 0)->arg);
    EXPECT_EQ(arg_link(left, 0)->arg_of, left);
    // A negated equality is an ordinary atom: its arguments are stored.
    EXPECT_EQ(arg_link(lit(n, 0)->atom, 0)->arg, shared_f);
    // Sides registered in order, newest first: b, then f(g(a)).
    ASSERT_NE(bd_kludge_list(), nullptr);
    EXPECT_EQ(bd_kludge_list()->t, right);
    EXPECT_EQ(bd_kludge_list()->next->t, left);
    check_against({e, p, n});

    cl_del_int(e);
    // Only e put sides on the list; the plain atom of p and the negated equality of n added none,
    // so deleting e empties it.
    EXPECT_EQ(bd_kludge_list(), nullptr);
    check_against({p, n});
    cl_del_int(n);
    cl_del_int(p);
}

TEST_F(IntegrateTest, NumberedClauseGetsWarningAndStaysAsItIs)
{
    std::vector<long> before = live_objects();
    clause *c = make_clause({pos(app("P", {nm("a")}))});
    // A nonzero id makes the clause look integrated already, which is the case cl_integrate
    // refuses.
    c->id = 4711;
    testing::internal::CaptureStdout();
    cl_integrate(c);
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with start position 0 can match only at the beginning, so this tests a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(out.rfind("WARNING, cl_integrate gets clause with ID: ", 0), 0u) << out;
    EXPECT_EQ(c->id, 4711);
    EXPECT_EQ(find_clause(4711), nullptr);
    EXPECT_EQ(walk_store().terms, 0);
    // The back pointer is still null, which shows that integration stopped before touching the
    // argument links.
    EXPECT_EQ(arg_link(lit(c, 0)->atom, 0)->arg_of, nullptr);
    // The clause never entered the store or the clause table, so it is freed as an unintegrated
    // one and not through cl_del_int.
    free_unintegrated_clause(c);
    EXPECT_EQ(live_objects(), before);
}

TEST_F(IntegrateTest, UnintegratedClauseIsFreedWhole)
{
    std::vector<long> before = live_objects();
    clause *c = make_clause({pos(app("P", {app("f", {nm("a"), var(1)})})),
                             neg_eq(nm("a"), app("g", {nm("b")})), pos(nm("R"))});
    // A history of two cells, so the balance below also covers the whole history list and not just
    // literals and terms.
    int_ptr *h = new_int_ptr();
    h->i = BINARY_RES_RULE;
    h->next = new_int_ptr();
    h->next->i = 3;
    c->history = h;
    free_unintegrated_clause(c);
    EXPECT_EQ(live_objects(), before);
}

TEST_F(IntegrateTest, DeepClauseIntegratesAndFrees)
{
    std::vector<long> before = live_objects();
    set_flag(BACK_DEMOD, 1);
    // Each call builds a separate chain of 5000 f nodes over a, 5001 nodes in all, to exercise
    // integration and freeing at great depth.
    auto deep = [] {
        term *t = nm("a");
        for (int i = 0; i < 5000; i++)
            t = app("f", {t});
        return t;
    };
    clause *c1 = make_clause({pos(app("P", {deep()}))});
    clause *c2 = make_clause({pos_eq(deep(), nm("b")), neg(app("Q", {deep(), deep()}))});
    cl_integrate(c1);
    cl_integrate(c2);
    // P's argument alone stores all 5001 terms. Both arguments of Q are that same term, the left
    // side of the equality is a private f over the stored chain of 4999, and b is a private side,
    // so c2 adds nothing.
    EXPECT_EQ(walk_store().terms, 5001);
    cl_del_int(c2);
    cl_del_int(c1);
    EXPECT_EQ(live_objects(), before);
}

// Random small terms over a, b, c, f/1, g/2 and three variables (some with input
// names), random clauses of up to three literals of every atom shape.
struct random_clauses
{
    std::mt19937 rng;
    int x_sym = find_or_add_symbol("x", 0);

    explicit random_clauses(unsigned seed) : rng(seed) {}

    // A number from 0 to n - 1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    term *random_term(int depth)
    {
        // Depth 0 forces a leaf, and higher up a leaf comes in 3 of 10 cases, so recursion ends.
        // From depth 3 the largest term is g at every level: 1 + 2 + 4 + 8 = 15 nodes.
        if (depth == 0 || below(10) < 3) {
            switch (below(5)) {
            case 0:
                return nm("a");
            case 1:
                return nm("b");
            case 2:
                return nm("c");
            case 3:
                return var(below(3));
            default:
                // The same variable number with an input name is a different term for the store,
                // so this mixes terms that look alike but must not be merged.
                return var(below(3), x_sym);
            }
        }
        if (below(2))
            return app("f", {random_term(depth - 1)});
        // Elements of a braced list are evaluated left to right, so the draws for the two
        // arguments come in a fixed order.
        return app("g", {random_term(depth - 1), random_term(depth - 1)});
    }

    lit_spec random_literal()
    {
        switch (below(7)) {
        case 0:
            return pos(app("P", {random_term(3)}));
        case 1:
            return neg(app("Q", {random_term(3), random_term(2)}));
        case 2:
            return pos(nm("R"));
        case 3:
            return pos_eq(random_term(3), random_term(3));
        case 4:
            return neg_eq(random_term(3), random_term(2));
        case 5:
            // Written out because pos_eq would give the type POS_EQUALITY; this one must also take
            // the path for private sides.
            return {1, app("=", {random_term(3), random_term(1)}), LEX_DEP_DEMOD};
        default:
            // A conditional demodulator is a single atom whose two arguments, the condition and
            // the equality, are the sides.
            return {
                1,
                app("->", {app("P", {random_term(2)}), app("=", {random_term(2), random_term(2)})}),
                COND_DEMOD};
        }
    }

    clause *random_clause()
    {
        switch (below(3)) {
        case 0:
            return make_clause({random_literal()});
        case 1:
            return make_clause({random_literal(), random_literal()});
        default:
            return make_clause({random_literal(), random_literal(), random_literal()});
        }
    }
};

// Mixes adding, deleting, hiding and flushing, and compares the store with the clauses that should
// still be in it. The second pass repeats this with the sides going to the index.
TEST_F(IntegrateTest, RandomClausesKeepTheStoreExact)
{
    for (int index_sides : {0, 1}) {
        SCOPED_TRACE(index_sides ? "sides to the index" : "sides on the list");
        set_flag(BACK_DEMOD, 1);
        set_flag(INDEX_FOR_BACK_DEMOD, index_sides);
        std::vector<long> before = live_objects();
        random_clauses gen(index_sides ? 99u : 2024u);
        std::vector<clause *> live;   // integrated, in no list
        std::vector<clause *> hidden; // on the hidden stack
        for (int step = 0; step < 800; step++) {
            // Of 20 values, 0 to 10 add a clause, 11 to 15 delete one, 16 to 18 hide one and 19
            // flushes. With fewer than five live clauses it adds regardless, so the picks below
            // never draw from an empty vector.
            int action = gen.below(20);
            if (live.size() < 5 || action < 11) {
                clause *c = gen.random_clause();
                cl_integrate(c);
                live.push_back(c);
            } else if (action < 16) {
                int i = gen.below(static_cast<int>(live.size()));
                cl_del_int(live[i]);
                live.erase(live.begin() + i);
            } else if (action < 19) {
                int i = gen.below(static_cast<int>(live.size()));
                // A hidden clause stays integrated until the flush, so its links and sides still
                // count. That is why it moves to hidden and is part of the check.
                defer_clause_free(live[i]);
                hidden.push_back(live[i]);
                live.erase(live.begin() + i);
            } else {
                flush_deferred_frees();
                hidden.clear();
            }
            // The full walk runs on every 20th step and on each of the last 19, which keeps the
            // test quick but looks closely at the end.
            if (step % 20 == 0 || step > 780) {
                std::vector<clause *> all = live;
                all.insert(all.end(), hidden.begin(), hidden.end());
                // In this pass the sides are not on bd_kludge_list, so the list comparison in
                // check_against would fail; the store's own check is used alone.
                if (index_sides)
                    walk_store();
                else
                    check_against(all);
                if (HasFailure())
                    return;
            }
        }
        for (clause *c : live)
            cl_del_int(c);
        // Hidden clauses still hold stored terms, so they have to go before the store can be
        // expected empty.
        flush_deferred_frees();
        EXPECT_EQ(walk_store().terms, 0);
        EXPECT_EQ(bd_kludge_list(), nullptr);
        EXPECT_EQ(live_objects(), before);
    }
}

using IntegrateDeathTest = IntegrateTest;

TEST_F(IntegrateDeathTest, BrokenContainmentEndsTheRun)
{
    // In this style the child process runs the test again from the start up to the death
    // statement, so the setup before it has to be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct death_case
    {
        lit_spec literal;
        // A regular expression matched against the child's error output, hence the escaped dot.
        const char *message;
    };
    death_case cases[] = {
        {pos(app("P", {app("f", {nm("a")})})), "cl_del_int, bad clause\\."},
        {pos_eq(app("f", {nm("a")}), nm("b")), "cl_del_int, bad equality clause\\."},
    };
    for (const death_case &k : cases) {
        clause *c = make_clause({k.literal});
        cl_integrate(c);
        // The link that cl_del_int will look for: directly under the atom, or under
        // the left side of the equality.
        term *atom = lit(c, 0)->atom;
        // For P(f(a)) this is the link from P to f(a). For f(a) = b it is the link from f to a,
        // because the side f(a) is private and only its argument is stored.
        rel *r =
            atom->var_num == POS_EQUALITY ? arg_link(arg_link(atom, 0)->arg, 0) : arg_link(atom, 0);
        term *shared = r->arg;
        ASSERT_TRUE(unlink_container(shared, r));
        rel *other = new_rel(); // keeps the term contained while broken
        other->arg = shared;
        other->arg_of = shared;
        link_container(shared, other);
        // Only the child process exits. The parent still has the broken containment list, so the
        // lines below put the real link back before deleting the clause normally.
        EXPECT_EXIT(cl_del_int(c), testing::ExitedWithCode(102), k.message);
        unlink_container(shared, other);
        free_rel(other);
        link_container(shared, r);
        cl_del_int(c);
    }
}

// The paramodulation marks set by index_clash_literals.
class ParaMarksTest : public IntegrateTest
{
  protected:
    void SetUp() override
    {
        // The base goes first, with its check for an empty store. The flags are then all given
        // fixed values, so the expected marks do not hang on the option defaults.
        IntegrateTest::SetUp();
        set_flag(PARA_FROM, 1);
        set_flag(PARA_INTO, 1);
        set_flag(PARA_INTO_LEFT, 1);
        set_flag(PARA_INTO_RIGHT, 1);
        set_flag(PARA_FROM_LEFT, 1);
        set_flag(PARA_FROM_RIGHT, 1);
        set_flag(PARA_INTO_VARS, 0);
        set_flag(PARA_INTO_UNITS_ONLY, 0);
        set_flag(PARA_FROM_UNITS_ONLY, 0);
        set_flag(PARA_SKIP_SKOLEM, 0);
        set_flag(PARA_ONES_RULE, 0);
        set_flag(HYPER_SYMMETRY_KLUDGE, 0);
    }

    // Marks of every argument link of every literal of c, depth first, as a string
    // of 0/1 per link, literals separated by "|".
    static std::string marks(const clause *c)
    {
        std::string s;
        for (const literal *l = c->literals; l; l = l->next) {
            if (l != c->literals)
                s += "|";
            marks_below(l->atom, &s);
        }
        return s;
    }
    static void marks_below(const term *t, std::string *s)
    {
        for (const rel *r = t->first_arg; r; r = r->next_arg) {
            *s += r->clashable ? '1' : '0';
            // The walk goes on into stored subterms, whose links are common to all clauses holding
            // them. Indexing or unindexing one clause can therefore change the string of another.
            marks_below(r->arg, s);
        }
    }

    // Integrates the clause and leaves its deletion to TearDown. A test that indexes it has to
    // unindex it, but must not delete it.
    clause *kept(std::initializer_list<lit_spec> lits)
    {
        clause *c = make_clause(lits);
        cl_integrate(c);
        made.push_back(c);
        return c;
    }

    void TearDown() override
    {
        // The clauses go first, because the base TearDown expects an empty store.
        for (clause *c : made)
            cl_del_int(c);
        IntegrateTest::TearDown();
    }
    std::vector<clause *> made;
};

TEST_F(ParaMarksTest, SharedSubtermIsMarkedOnceAndReleasedWithItsLastPosition)
{
    clause *c1 = kept({pos(app("P", {app("f", {nm("a")})}))});
    clause *c2 = kept({pos(app("Q", {app("f", {nm("a")}), nm("b")}))});
    index_clash_literals(c1);
    // The digits stand for the links P to f(a) and f to a. The second link is also the middle
    // digit of c2's string below, as both clauses share the node f(a).
    EXPECT_EQ(marks(c1), "11");
    index_clash_literals(c2);
    // Q's link to f(a) is marked; below f(a) nothing new is walked.
    EXPECT_EQ(marks(c2), "111");
    unindex_clash_literals(c1);
    EXPECT_EQ(marks(c1), "01"); // f(a) still has a marked position (in Q)
    EXPECT_EQ(marks(c2), "111");
    unindex_clash_literals(c2);
    EXPECT_EQ(marks(c1), "00");
    EXPECT_EQ(marks(c2), "000");
}

TEST_F(ParaMarksTest, FlagsDecideWhichPositionsAreMarked)
{
    int sk = find_or_add_symbol("sk_m1", 1);
    mark_as_skolem(sk);
    // Lies outside the valid flag slots, which start at 0.
    constexpr int NO_FLAG = -1;
    struct mark_case
    {
        const char *name;
        int flag_slot; // flag changed for the case, or NO_FLAG
        int value;
        // A function and not a ready list, so each case builds fresh terms when its turn comes;
        // the clause made from them takes them over.
        std::vector<lit_spec> (*literals)();
        const char *expected;
    } cases[] = {
        {"defaults", NO_FLAG, 0,
         [] {
             // The first group covers f(a), a and b, the second c, g(d, e), d and e: with the
             // fixture's flags every one is marked.
             return std::vector<lit_spec>{pos_eq(app("f", {nm("a")}), nm("b")),
                                          pos(app("P", {nm("c"), app("g", {nm("d"), nm("e")})}))};
         },
         "111|1111"},
        {"para_into_left clear", PARA_INTO_LEFT, 0,
         [] {
             // Clearing the flag drops the whole left side, f(a) together with the a inside it.
             // The right side b and the plain atom keep their marks.
             return std::vector<lit_spec>{pos_eq(app("f", {nm("a")}), nm("b")),
                                          pos(app("P", {nm("c"), app("g", {nm("d"), nm("e")})}))};
         },
         "001|1111"},
        {"para_into_right clear", PARA_INTO_RIGHT, 0,
         [] { return std::vector<lit_spec>{neg_eq(nm("b"), app("f", {nm("a")}))}; }, "100"},
        {"hyper_symmetry_kludge", HYPER_SYMMETRY_KLUDGE, 1,
         [] {
             // With this flag the positive literal is marked and the negative one is not.
             return std::vector<lit_spec>{pos(app("P", {nm("a")})), neg(app("Q", {nm("b")}))};
         },
         "1|0"},
        {"para_into_vars", PARA_INTO_VARS, 1,
         [] {
             return std::vector<lit_spec>{pos(app("P", {var(0), app("f", {var(1)})}))};
         },
         "111"},
        {"para_skip_skolem", PARA_SKIP_SKOLEM, 1,
         [] {
             // The Skolem term itself is marked, but the walk does not enter it: the digits are
             // sk_m1(a), a and b.
             return std::vector<lit_spec>{pos(app("P", {app("sk_m1", {nm("a")}), nm("b")}))};
         },
         "101"},
        {"para_ones_rule", PARA_ONES_RULE, 1,
         [] {
             // Inside g(a, b) only the first argument is marked. The atom's own arguments both
             // are, so c gets its 1.
             return std::vector<lit_spec>{pos(app("P", {app("g", {nm("a"), nm("b")}), nm("c")}))};
         },
         "1101"},
        {"para_into_units_only, not a unit", PARA_INTO_UNITS_ONLY, 1,
         [] {
             return std::vector<lit_spec>{pos(app("P", {nm("a")})), pos(app("Q", {nm("b")}))};
         },
         "0|0"},
        {"para_into_units_only, a unit", PARA_INTO_UNITS_ONLY, 1,
         [] { return std::vector<lit_spec>{pos(app("P", {nm("a")}))}; }, "1"},
    };
    for (const mark_case &k : cases) {
        SCOPED_TRACE(k.name);
        int old = k.flag_slot == NO_FLAG ? 0 : Flags[k.flag_slot].val;
        if (k.flag_slot != NO_FLAG)
            Flags[k.flag_slot].val = k.value;
        clause *c = make_clause_from(k.literals());
        cl_integrate(c);
        made.push_back(c);
        index_clash_literals(c);
        EXPECT_EQ(marks(c), k.expected);
        // The flag keeps the case's value until here, so marking and unmarking run under the same
        // setting.
        unindex_clash_literals(c);
        std::string cleared = k.expected;
        for (char &ch : cleared)
            if (ch == '1')
                ch = '0';
        // Earlier clauses stay integrated until TearDown and later cases reuse stored terms such
        // as f(a), so a mark left over here could spoil a later result.
        EXPECT_EQ(marks(c), cleared);
        if (k.flag_slot != NO_FLAG)
            Flags[k.flag_slot].val = old;
    }
}

TEST_F(ParaMarksTest, IdenticalEqualitySidesAndVariablesAreSkipped)
{
    clause *same = kept({pos_eq(app("f", {nm("a")}), app("f", {nm("a")}))});
    clause *vars = kept({pos(app("P", {var(0), app("f", {var(1)})}))});
    index_clash_literals(same);
    index_clash_literals(vars);
    // Both side flags are on, so the zeros come from the sides being identical. The four digits
    // are f(a) and a, once for each side.
    EXPECT_EQ(marks(same), "0000");
    EXPECT_EQ(marks(vars), "010"); // the variables are not into-positions
    unindex_clash_literals(same);
    unindex_clash_literals(vars);
    EXPECT_EQ(marks(vars), "000");
}

// Counts the entries of para_into_index by running a query for everything to its end; each call in
// the loop condition moves to the next candidate.
int into_index_size()
{
    int n = 0;
    for (fpa_tree *q = fpa_query_all(para_into_index); fpa_next_candidate(q, 0);)
        n++;
    return n;
}

TEST_F(ParaMarksTest, MarksForOneWalkLeaveTheIndexAndEarlierMarksAsTheyWere)
{
    clause *c1 = kept({pos(app("P", {app("f", {nm("a")})}))});
    clause *c2 = kept({pos(app("Q", {app("f", {nm("a")}), app("g", {nm("b")})})),
                       pos_eq(nm("c"), nm("c")), neg_eq(app("h", {var(0)}), nm("d"))});
    // c1 goes first so that the link from f to a is marked before c2, which shares f(a), is
    // walked.
    index_clash_literals(c1);
    int indexed = into_index_size();
    std::vector<rel *> marked;
    mark_into_positions_unindexed(c2, &marked);
    // f(a) is marked already (from P) and not walked again; the equality with
    // identical sides is skipped, the variable under h is no into-position.
    EXPECT_EQ(marks(c2), "1111|00|101");
    // The five are Q's links to f(a) and g(b), the link from g to b, and the two sides h(x) and d.
    // The link from f to a was marked before, so it is not handed back.
    EXPECT_EQ(marked.size(), 5u);
    EXPECT_EQ(into_index_size(), indexed);
    for (rel *r : marked)
        clear_clashable(r);
    // Clearing just the returned links leaves the one mark that belongs to c1, seen here as the
    // second digit.
    EXPECT_EQ(marks(c2), "0100|00|000");
    EXPECT_EQ(marks(c1), "11");
    // The same positions as index_clash_literals marks for a usable clause.
    clause *c3 = kept({pos(app("R", {app("k", {nm("e")}), nm("e")}))});
    marked.clear();
    mark_into_positions_unindexed(c3, &marked);
    // The marks are read before they are cleared, and cleared before indexing, so the second
    // result comes from index_clash_literals alone.
    std::string walk = marks(c3);
    for (rel *r : marked)
        clear_clashable(r);
    index_clash_literals(c3);
    EXPECT_EQ(marks(c3), walk);
    unindex_clash_literals(c3);
    unindex_clash_literals(c1);
}

} // namespace
} // namespace tarlo
