// Clause lists and their size counters, reference lists by id, clauses containing a
// stored term, and the hidden clauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/share.h"
#include "unit/clause/clause_test_support.h"

namespace tarlo {
namespace {

using namespace clause_test;

// The clauses of l from first to last, checking the back links on the way.
std::vector<clause *> contents(const list *l)
{
    std::vector<clause *> v;
    clause *prev = nullptr;
    for (clause *c = l->first; c; c = c->next_in_list) {
        EXPECT_EQ(c->prev_in_list, prev);
        EXPECT_EQ(c->owner_list, l);
        v.push_back(c);
        prev = c;
    }
    EXPECT_EQ(l->last, prev);
    return v;
}

std::vector<int> ids(const clause_ptr *p)
{
    std::vector<int> v;
    for (; p; p = p->next)
        v.push_back(p->c->id);
    return v;
}

class ListsTest : public ::testing::Test
{
  protected:
    saved_state saved;
};

TEST_F(ListsTest, AppendToEmptyAndRemoveOnlyClause)
{
    list *l = get_list();
    clause *c = get_clause();
    append_clause(l, c);
    EXPECT_EQ(first_clause(l), c);
    EXPECT_EQ(last_clause(l), c);
    EXPECT_EQ(c->owner_list, l);
    EXPECT_EQ(c->prev_in_list, nullptr);
    EXPECT_EQ(c->next_in_list, nullptr);

    EXPECT_EQ(remove_clause(c), l);
    EXPECT_EQ(first_clause(l), nullptr);
    EXPECT_EQ(last_clause(l), nullptr);
    EXPECT_EQ(c->owner_list, nullptr);
    EXPECT_EQ(c->prev_in_list, nullptr);
    EXPECT_EQ(c->next_in_list, nullptr);

    // A clause in no list: nothing to do.
    EXPECT_EQ(remove_clause(c), nullptr);
    EXPECT_EQ(first_clause(nullptr), nullptr);
    free_clause(c);
    free_list(l);
}

TEST_F(ListsTest, InsertAfterAndRemoveKeepTheChainWhole)
{
    list *l = get_list();
    clause *c[5];
    for (clause *&x : c)
        x = get_clause();
    append_clause(l, c[0]);
    append_clause(l, c[2]);
    insert_clause_after(c[0], c[1]); // middle
    insert_clause_after(c[2], c[3]); // after the last: becomes last
    append_clause(l, c[4]);
    EXPECT_EQ(contents(l), (std::vector<clause *>{c[0], c[1], c[2], c[3], c[4]}));

    EXPECT_EQ(remove_clause(c[2]), l); // middle
    EXPECT_EQ(contents(l), (std::vector<clause *>{c[0], c[1], c[3], c[4]}));
    remove_clause(c[0]); // first
    remove_clause(c[4]); // last
    EXPECT_EQ(contents(l), (std::vector<clause *>{c[1], c[3]}));
    remove_clause(c[1]);
    remove_clause(c[3]);
    EXPECT_TRUE(contents(l).empty());
    for (clause *x : c) {
        EXPECT_EQ(x->owner_list, nullptr);
        free_clause(x);
    }
    free_list(l);
}

TEST_F(ListsTest, OnlyUsableSosAndDemodulatorsAreCounted)
{
    list *own = get_list();
    struct counter_case
    {
        list *l;
        long *counter; // null: no counter may move
        const char *name;
    } cases[] = {
        {usable, &stats[USABLE_SIZE], "usable"},
        {sos, &stats[SOS_SIZE], "sos"},
        {demodulators, &stats[DEMODULATORS_SIZE], "demodulators"},
        {passive, nullptr, "passive"},
        {hot, nullptr, "hot"},
        {own, nullptr, "a list of its own"},
    };
    for (const counter_case &k : cases) {
        SCOPED_TRACE(k.name);
        long before[STAT_COUNT];
        std::copy(stats, stats + STAT_COUNT, before);
        clause *a = get_clause();
        clause *b = get_clause();
        clause *d = get_clause();
        append_clause(k.l, a);
        append_clause(k.l, b);
        insert_clause_after(a, d);
        for (int i = 0; i < STAT_COUNT; i++) {
            long expect = before[i] + (&stats[i] == k.counter ? 3 : 0);
            EXPECT_EQ(stats[i], expect) << "counter " << i << " after inserting";
        }
        remove_clause(d);
        if (k.counter) {
            EXPECT_EQ(*k.counter, before[k.counter - stats] + 2);
        }
        remove_clause(a);
        remove_clause(b);
        for (int i = 0; i < STAT_COUNT; i++)
            EXPECT_EQ(stats[i], before[i]) << "counter " << i << " after removing";
        free_clause(a);
        free_clause(b);
        free_clause(d);
    }
    free_list(own);
}

TEST_F(ListsTest, InsertByIdIsDecreasingWithoutRepeats)
{
    std::vector<clause *> made;
    auto with_id = [&](int id) {
        clause *c = get_clause();
        c->id = id;
        made.push_back(c);
        return c;
    };
    clause_ptr *l = nullptr;
    for (int id : {5, 9, 7, 9})
        insert_by_id(with_id(id), &l);
    EXPECT_EQ(ids(l), (std::vector<int>{9, 7, 5}));
    // The first clause with an id stays; a second clause with that id is not added.
    EXPECT_EQ(l->c, made[1]);
    free_clause_ptr_list(l);

    // Random ids with repeats give the same as a sorted set.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> pick(1, 60);
    l = nullptr;
    std::set<int, std::greater<int>> expect;
    for (int i = 0; i < 200; i++) {
        int id = pick(rng);
        expect.insert(id);
        insert_by_id(with_id(id), &l);
    }
    EXPECT_EQ(ids(l), std::vector<int>(expect.begin(), expect.end()));
    free_clause_ptr_list(l);
    for (clause *c : made)
        free_clause(c);
}

TEST_F(ListsTest, ClausesContainingClimbsToClausesOfSearchedLists)
{
    // g(a) occurs deep in c1, twice in c2 (inside an equality side), in c3 through a
    // negated equality, and in a clause of passive.
    clause *c1 = make_clause({pos(app("P", {app("f", {app("g", {nm("a")})})}))});
    clause *c2 = make_clause({pos_eq(app("g", {nm("a")}), app("h", {app("g", {nm("a")})}))});
    clause *c3 = make_clause({neg_eq(app("g", {nm("a")}), nm("b")), pos(app("Q", {nm("b")}))});
    clause *c4 = make_clause({pos(app("P", {app("g", {nm("a")})}))});
    clause *c5 = make_clause({pos(app("R", {nm("b")}))});
    clause *all[] = {c1, c2, c3, c4, c5};
    for (clause *c : all)
        cl_integrate(c);
    append_clause(sos, c1);
    append_clause(demodulators, c2);
    append_clause(usable, c3);
    append_clause(passive, c4);
    append_clause(usable, c5);

    term *g = arg_link(lit(c4, 0)->atom, 0)->arg; // the stored g(a)
    clause_ptr *found = nullptr;
    clauses_containing(g, &found);
    EXPECT_EQ(ids(found), (std::vector<int>{c3->id, c2->id, c1->id}));
    free_clause_ptr_list(found);

    // From a: the same clauses (a occurs nowhere else).
    term *a = arg_link(g, 0)->arg;
    found = nullptr;
    clauses_containing(a, &found);
    EXPECT_EQ(ids(found), (std::vector<int>{c3->id, c2->id, c1->id}));
    free_clause_ptr_list(found);

    // An unshared equality side yields its own clause.
    found = nullptr;
    clauses_containing(arg_link(lit(c2, 0)->atom, 1)->arg, &found);
    EXPECT_EQ(ids(found), (std::vector<int>{c2->id}));
    free_clause_ptr_list(found);

    for (clause *c : all) {
        remove_clause(c);
        cl_del_int(c);
    }
}

TEST_F(ListsTest, HiddenClausesStayFindableUntilFlushed)
{
    std::vector<long> before = live_objects();
    clause *c1 = make_clause({pos(app("P", {app("f", {nm("a")})}))});
    clause *c2 = make_clause({neg(app("P", {app("f", {nm("a")})})), pos(nm("Q"))});
    cl_integrate(c1);
    cl_integrate(c2);
    int id1 = c1->id;
    int id2 = c2->id;
    append_clause(sos, c1);
    append_clause(usable, c2);
    long sos_size = stats[SOS_SIZE];

    remove_clause(c1);
    defer_clause_free(c1);
    remove_clause(c2);
    defer_clause_free(c2);
    EXPECT_EQ(stats[SOS_SIZE], sos_size - 1);
    EXPECT_EQ(hidden_clauses(), c2);
    EXPECT_EQ(c2->next_in_list, c1);
    EXPECT_EQ(c1->next_in_list, nullptr);
    EXPECT_EQ(c1->owner_list, nullptr);
    EXPECT_TRUE(contents(sos).empty());
    // Still numbered and in the clause table, so proofs can name them.
    EXPECT_EQ(find_clause(id1), c1);
    EXPECT_EQ(find_clause(id2), c2);

    flush_deferred_frees();
    EXPECT_EQ(hidden_clauses(), nullptr);
    EXPECT_EQ(find_clause(id1), nullptr);
    EXPECT_EQ(find_clause(id2), nullptr);
    EXPECT_EQ(live_objects(), before);
    flush_deferred_frees(); // nothing left: a no-op
    EXPECT_EQ(live_objects(), before);
}

} // namespace
} // namespace tarlo
