// The shared term store: one node per distinct term, containment lists, removal,
// the hash and the equality-side list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/options.h"
#include "core/pool.h"
#include "core/share.h"
#include "core/symbols.h"
#include "core/term.h"
#include "unit/core/core_terms.h"

namespace tarlo {
namespace {

using core_test::app;
using core_test::nm;
using core_test::var;

const rel *containers(const term *t)
{
    return static_cast<const rel *>(t->contained_in);
}

int container_count(const term *t)
{
    int n = 0;
    for (const rel *r = containers(t); r; r = r->next_container)
        n++;
    return n;
}

// An unshared holder standing in for an atom.
term holder_atom = {};

// A link from the holder to a stored term, as clause integration makes one.
rel *hold(term *t)
{
    rel *r = new_rel();
    r->arg = t;
    r->arg_of = &holder_atom;
    link_container(t, r);
    return r;
}

void release(rel *r)
{
    term *t = r->arg;
    ASSERT_TRUE(unlink_container(t, r));
    free_rel(r);
    if (!t->contained_in)
        disintegrate_term(t);
}

share_check_result check()
{
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&buf, &size);
    share_check_result res = check_shared_store(fp);
    std::fclose(fp);
    EXPECT_EQ(res.errors, 0) << buf;
    std::free(buf);
    return res;
}

class ShareTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::memcpy(flags_, Flags, sizeof(Flags));
        Flags[BACK_DEMOD].val = 0;
        Flags[INDEX_FOR_BACK_DEMOD].val = 0;
        ASSERT_EQ(check().terms, 0) << "store not empty at the start";
    }
    void TearDown() override
    {
        EXPECT_EQ(check().terms, 0) << "a test left terms in the store";
        std::memcpy(Flags, flags_, sizeof(Flags));
    }
    flag_entry flags_[MAX_FLAGS];
};

TEST_F(ShareTest, SameTermTwiceIsOneNode)
{
    term *t1 = integrate_term(app("f", {nm("a"), app("g", {nm("b")})}));
    rel *h1 = hold(t1);
    term *t2 = integrate_term(app("f", {nm("a"), app("g", {nm("b")})}));
    rel *h2 = hold(t2);
    EXPECT_EQ(t1, t2);
    term *a = t1->first_arg->arg;
    term *g = t1->first_arg->next_arg->arg;
    EXPECT_EQ(container_count(a), 1);
    EXPECT_EQ(container_count(g), 1);
    EXPECT_EQ(containers(g)->arg_of, t1);
    EXPECT_EQ(container_count(t1), 2);
    share_check_result res = check();
    EXPECT_EQ(res.terms, 4); // f(a,g(b)), a, g(b), b
    release(h1);
    EXPECT_EQ(check().terms, 4);
    release(h2);
}

TEST_F(ShareTest, SharedArgumentListsNewestContainerFirst)
{
    term *fa = integrate_term(app("f", {nm("a")}));
    rel *h1 = hold(fa);
    term *ga = integrate_term(app("g", {nm("a")}));
    rel *h2 = hold(ga);
    term *a = fa->first_arg->arg;
    ASSERT_EQ(a, ga->first_arg->arg);
    ASSERT_EQ(container_count(a), 2);
    EXPECT_EQ(containers(a), ga->first_arg);
    EXPECT_EQ(containers(a)->next_container, fa->first_arg);
    EXPECT_EQ(containers(a)->arg_of, ga);

    // Removing f(a) keeps a, now contained by g(a) only.
    release(h1);
    EXPECT_EQ(check().terms, 2);
    ASSERT_EQ(container_count(a), 1);
    EXPECT_EQ(containers(a)->arg_of, ga);
    release(h2);
}

TEST_F(ShareTest, DisintegratingContainedTermWarnsAndKeepsStore)
{
    term *t = integrate_term(app("f", {app("h", {nm("c")})}));
    rel *h = hold(t);
    term *inner = t->first_arg->arg;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    disintegrate_term(inner);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "WARNING, disintegrate_term, contained term.\n");
    EXPECT_EQ(out, "WARNING, disintegrate_term, contained term: h(c).\n");
    EXPECT_EQ(check().terms, 3);
    EXPECT_EQ(container_count(inner), 1);
    release(h);
}

TEST_F(ShareTest, VariablesDifferingInInputNameAreDistinct)
{
    int x = find_or_add_symbol("x", 0);
    int y = find_or_add_symbol("y", 0);
    term *vx = integrate_term(var(0, x));
    rel *h1 = hold(vx);
    term *vy = integrate_term(var(0, y));
    rel *h2 = hold(vy);
    term *vx2 = integrate_term(var(0, x));
    rel *h3 = hold(vx2);
    term *v1 = integrate_term(var(1, x));
    rel *h4 = hold(v1);
    EXPECT_NE(vx, vy);
    EXPECT_EQ(vx, vx2);
    EXPECT_NE(vx, v1);
    EXPECT_EQ(check().terms, 3);
    release(h1);
    release(h2);
    release(h3);
    release(h4);
}

TEST_F(ShareTest, IdenticalSubtermsInsideOneTermShareANode)
{
    // f(g(a), g(a), a): both g(a) arguments are one node with two containers.
    term *t = integrate_term(app("f", {app("g", {nm("a")}), app("g", {nm("a")}), nm("a")}));
    rel *h = hold(t);
    term *g1 = t->first_arg->arg;
    term *g2 = t->first_arg->next_arg->arg;
    term *a = t->first_arg->next_arg->next_arg->arg;
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(container_count(g1), 2);
    EXPECT_EQ(container_count(a), 2); // in g(a) and directly in f
    EXPECT_EQ(check().terms, 3);
    release(h);
}

TEST_F(ShareTest, HashUsesFullWidthUnsignedIdentity)
{
    int f = find_or_add_symbol("f", 2);
    // Two fake argument addresses with the top bits set: a signed or 32-bit hash
    // would overflow or drop them. The nodes are only looked at by address.
    term *hi1 = reinterpret_cast<term *>(~static_cast<std::uintptr_t>(0) - 15);
    term *hi2 =
        reinterpret_cast<term *>(static_cast<std::uintptr_t>(1) << (sizeof(void *) * 8 - 1));
    rel r2 = {hi2, nullptr, nullptr, nullptr, 0, 0, 0};
    rel r1 = {hi1, nullptr, &r2, nullptr, 0, 0, 0};
    term t = {};
    t.kind = COMPLEX;
    t.sym_num = static_cast<unsigned short>(f);
    t.first_arg = &r1;
    std::uintptr_t h = static_cast<std::uintptr_t>(f);
    h = (h >> 1) ^ reinterpret_cast<std::uintptr_t>(hi1);
    h = (h >> 1) ^ reinterpret_cast<std::uintptr_t>(hi2);
    EXPECT_EQ(term_hash(&t), static_cast<int>(h % 2000));

    struct hash_case
    {
        term_kind kind;
        int sym;
        int var;
        int expected;
    } cases[] = {
        {NAME, 7, 0, 7},
        {NAME, 4001, 0, 1},
        {VARIABLE, 0, 3, 28},
        {VARIABLE, 1990, 0, 15}, // 1990 + 0 + 25 = 2015
    };
    for (const hash_case &c : cases) {
        term v = {};
        v.kind = c.kind;
        v.sym_num = static_cast<unsigned short>(c.sym);
        v.var_num = static_cast<unsigned short>(c.var);
        EXPECT_EQ(term_hash(&v), c.expected) << "kind " << int(c.kind) << " sym " << c.sym;
    }
}

TEST_F(ShareTest, ManyTermsOneNodeEachBucketsOldestFirst)
{
    // Enough terms to fill every bucket many times over; removals from the front,
    // middle and end of buckets, then new terms after them.
    std::vector<term *> nodes;
    std::vector<rel *> holds;
    std::map<const term *, int> age; // order of first storing
    int next_age = 0;
    auto make = [](int i) {
        std::string a = "a" + std::to_string(i % 61), b = "b" + std::to_string(i / 61);
        return app("f", {nm(a.c_str()), app("g", {nm(b.c_str())})});
    };
    auto store = [&](int i) {
        term *t = integrate_term(make(i));
        if (!age.count(t))
            age[t] = next_age++;
        holds.push_back(hold(t));
        return t;
    };
    auto buckets_oldest_first = [&] {
        for (int b = 0; b < TERM_TAB_SIZE; b++) {
            int last = -1;
            for (const term_ptr *p = term_tab_bucket(b); p; p = p->next) {
                if (!age.count(p->t))
                    continue; // the constants and g(...) arguments
                EXPECT_GT(age[p->t], last) << "bucket " << b;
                last = age[p->t];
            }
        }
    };
    const int n = 5000;
    for (int i = 0; i < n; i++)
        nodes.push_back(store(i));
    for (int i = 0; i < n; i += 7)
        EXPECT_EQ(store(i), nodes[i]) << i; // found again, not stored twice
    buckets_oldest_first();
    EXPECT_EQ(check().terms, n + 61 + 2 * (n / 61 + 1));

    std::mt19937 rng(7);
    std::shuffle(holds.begin(), holds.end(), rng);
    std::map<const term *, int> held;
    for (const rel *r : holds)
        held[r->arg]++;
    for (std::size_t k = 0; k < holds.size() / 2; k++) {
        // A node that goes may come back at the same address as a new term.
        if (--held[holds[k]->arg] == 0)
            age.erase(holds[k]->arg);
        release(holds[k]);
    }
    holds.erase(holds.begin(), holds.begin() + static_cast<long>(holds.size() / 2));
    check();
    for (int i = n; i < n + 1000; i++)
        store(i);
    buckets_oldest_first();
    check();
    for (rel *r : holds)
        release(r);
}

TEST_F(ShareTest, EqualitySideListFrontInsertAndDelete)
{
    Flags[BACK_DEMOD].val = 1;
    term *s1 = app("f", {nm("a")});
    term *s2 = nm("b");
    term *s3 = app("g", {nm("c")});
    bd_kludge_insert(s1);
    bd_kludge_insert(s2);
    bd_kludge_insert(s3);
    ASSERT_NE(bd_kludge_list(), nullptr);
    EXPECT_EQ(bd_kludge_list()->t, s3);
    EXPECT_EQ(bd_kludge_list()->next->t, s2);
    EXPECT_EQ(bd_kludge_list()->next->next->t, s1);

    bd_kludge_delete(s2);
    EXPECT_EQ(bd_kludge_list()->t, s3);
    EXPECT_EQ(bd_kludge_list()->next->t, s1);
    EXPECT_EQ(bd_kludge_list()->next->next, nullptr);

    // A side that is not listed: warnings, list unchanged.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bd_kludge_delete(s2);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "WARNING, bd_kludge_delete, term not found.\n");
    EXPECT_EQ(out, "WARNING, bd_kludge_delete, term not found: b.\n");
    EXPECT_EQ(bd_kludge_list()->t, s3);
    EXPECT_EQ(bd_kludge_list()->next->t, s1);

    bd_kludge_delete(s3);
    bd_kludge_delete(s1);
    EXPECT_EQ(bd_kludge_list(), nullptr);

    // With the index in use the list is left alone.
    Flags[INDEX_FOR_BACK_DEMOD].val = 1;
    bd_kludge_insert(s2);
    EXPECT_EQ(bd_kludge_list(), nullptr);
    bd_kludge_delete(s2);
    zap_term(s1);
    zap_term(s2);
    zap_term(s3);
}

TEST_F(ShareTest, DeepTermIntegratesAndFreesWithoutLoss)
{
    long terms_before = pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees;
    long rels_before = pool_usage[POOL_REL].gets - pool_usage[POOL_REL].frees;
    term *t = nm("a");
    for (int i = 0; i < 5000; i++)
        t = app("f", {t});
    t = integrate_term(t);
    rel *h = hold(t);
    EXPECT_EQ(check().terms, 5001);
    // A second copy of the same deep term is absorbed node by node.
    term *u = nm("a");
    for (int i = 0; i < 5000; i++)
        u = app("f", {u});
    EXPECT_EQ(integrate_term(u), t);
    EXPECT_EQ(check().terms, 5001);
    release(h);
    EXPECT_EQ(pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees, terms_before);
    EXPECT_EQ(pool_usage[POOL_REL].gets - pool_usage[POOL_REL].frees, rels_before);
}

TEST_F(ShareTest, WalkerReportsBrokenContainment)
{
    term *t = integrate_term(app("f", {nm("a")}));
    rel *h = hold(t);
    term *a = t->first_arg->arg;
    // Break the store by hand: a no longer lists its link in f(a).
    rel *link = t->first_arg;
    ASSERT_TRUE(unlink_container(a, link));
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&buf, &size);
    share_check_result res = check_shared_store(fp);
    std::fclose(fp);
    EXPECT_GE(res.errors, 1);
    EXPECT_NE(std::string(buf).find("missing from the containment list"), std::string::npos);
    std::free(buf);
    link_container(a, link);
    release(h);
}

// The clashable links of t as its containment list has them.
std::vector<const rel *> clashable_by_walk(const term *t)
{
    std::vector<const rel *> v;
    for (const rel *r = containers(t); r; r = r->next_container)
        if (r->clashable)
            v.push_back(r);
    return v;
}

std::vector<const rel *> clashable_by_list(const term *t)
{
    std::vector<const rel *> v;
    for (const rel *r = first_clashable(t); r && v.size() < 1000; r = next_clashable(r))
        v.push_back(r);
    return v;
}

TEST_F(ShareTest, ClashListFollowsTheContainmentListThroughEveryChange)
{
    // Random marks, unmarks, removals and new links on the containers of one term;
    // after each step its clash list is the walk's clashable links in the same order.
    term *a = integrate_term(nm("a"));
    rel *keep = hold(a); // keeps a stored while the other links come and go
    std::vector<rel *> links;
    std::mt19937 rng(7);
    for (int step = 0; step < 2000; step++) {
        int op = static_cast<int>(rng() % 4);
        if (op == 0 || links.empty()) {
            if (rng() % 2) {
                links.push_back(hold(a));
            } else {
                // A link marked before it is linked goes in front.
                rel *r = new_rel();
                r->arg = a;
                r->arg_of = &holder_atom;
                r->clashable = 1;
                link_container(a, r);
                links.push_back(r);
            }
        } else {
            rel *r = links[rng() % links.size()];
            if (op == 1) {
                set_clashable(r);
            } else if (op == 2) {
                clear_clashable(r);
            } else {
                clear_clashable(r);
                links.erase(std::find(links.begin(), links.end(), r));
                release(r);
            }
        }
        ASSERT_EQ(clashable_by_list(a), clashable_by_walk(a)) << "step " << step;
        ASSERT_EQ(any_clashable(a), !clashable_by_walk(a).empty()) << "step " << step;
    }
    check();
    for (rel *r : links) {
        clear_clashable(r);
        release(r);
    }
    EXPECT_FALSE(any_clashable(a));
    release(keep);
}

TEST_F(ShareTest, UnlinkedClashableLinkLeavesTheListAndUnlistedLinksGetNone)
{
    term *a = integrate_term(nm("a"));
    rel *r1 = hold(a);
    rel *r2 = hold(a);
    set_clashable(r1);
    set_clashable(r2);
    ASSERT_EQ(clashable_by_list(a), (std::vector<const rel *>{r2, r1}));
    // Taken out of the containment list, a marked link is no longer walked.
    ASSERT_TRUE(unlink_container(a, r2));
    EXPECT_EQ(clashable_by_list(a), std::vector<const rel *>{r1});
    EXPECT_EQ(r2->clash_slot, 0u);
    clear_clashable(r2);
    free_rel(r2);
    clear_clashable(r1);
    EXPECT_FALSE(any_clashable(a));
    release(r1);

    // A link into a term that lists no container is marked, and nothing is listed.
    term *b = nm("b");
    rel *u = new_rel();
    u->arg = b;
    set_clashable(u);
    EXPECT_EQ(u->clashable, 1);
    EXPECT_EQ(u->clash_slot, 0u);
    EXPECT_FALSE(any_clashable(b));
    clear_clashable(u);
    free_rel(u);
    free_term(b);
}

TEST_F(ShareTest, WalkerReportsAClashListOutOfStep)
{
    term *a = integrate_term(nm("a"));
    rel *r1 = hold(a);
    rel *r2 = hold(a);
    set_clashable(r2);
    r1->clashable = 1; // marked behind the list's back
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&buf, &size);
    share_check_result res = check_shared_store(fp);
    std::fclose(fp);
    EXPECT_GE(res.errors, 1);
    EXPECT_NE(std::string(buf).find("clash list out of step"), std::string::npos);
    std::free(buf);
    r1->clashable = 0;
    clear_clashable(r2);
    release(r1);
    release(r2);
}

using ShareDeathTest = ShareTest;

TEST_F(ShareDeathTest, IntegratingAStoredTermEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    term *t = integrate_term(app("k", {nm("a")}));
    rel *h = hold(t);
    EXPECT_EXIT(integrate_term(t), testing::ExitedWithCode(102),
                "integrate_term, already integrated\\.");
    release(h);
}

TEST_F(ShareDeathTest, DisintegratingAnUnknownTermEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    term *t = app("k", {nm("a")});
    EXPECT_EXIT(disintegrate_term(t), testing::ExitedWithCode(102),
                "disintegrate_term, cannot find term\\.");
    zap_term(t);
}

} // namespace
} // namespace tarlo
