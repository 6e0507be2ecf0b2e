// The shared discrimination-tree pieces on their own, over the subsumption tree's
// node types: the path hooks of entering and locating, and the nodes a search is
// told to pass by. The trees' own tests cover the rest through is_tree and imd_tree.
#include "index/disc_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/is_tree.h"
#include "support/parse_support.h"
#include "unify/context.h"

namespace tarlo {
namespace {

long in_use(pool_type p)
{
    return pool_usage[p].gets - pool_usage[p].frees;
}

// Every argument is read; nodes and choice points from the subsumption tree's pools.
struct test_traits
{
    using node = is_tree;
    using pos = is_pos;
    static constexpr int ROOM = FS_STACK_ROOM;
    static constexpr const char *VARIABLE_LIMIT_MESSAGE = "disc_tree_test, variable too large.";
    static bool reads_arguments(int kind, int) { return kind == COMPLEX; }
    static is_tree *new_node() { return get_is_tree(); }
    static void free_node(is_tree *n) { free_is_tree(n); }
    static is_pos *new_pos_uninitialized() { return get_is_pos(); }
    static void free_pos(is_pos *p) { free_is_pos(p); }
    static void step() {}
};

class DiscTreeTest : public testing::Test
{
  protected:
    is_tree *root = nullptr;
    std::vector<term *> owned;
    long trees_before = 0;

    void SetUp() override
    {
        declare_builtin_symbols();
        trees_before = in_use(POOL_IS_TREE);
        root = get_is_tree();
    }
    void TearDown() override
    {
        EXPECT_EQ(root->kids, nullptr);
        free_is_tree(root);
        EXPECT_EQ(in_use(POOL_IS_TREE), trees_before);
        for (term *t : owned)
            zap_term(t);
    }

    term *parse(const char *text)
    {
        term *t = parse_test_term(text);
        EXPECT_NE(t, nullptr) << text;
        owned.push_back(t);
        return t;
    }
    // Enters t and stores it at its leaf; the leaf.
    is_tree *store(term *t)
    {
        is_tree *leaf = disc_insert_term<test_traits>(t, root);
        disc_push_atom(&leaf->atoms, t);
        return leaf;
    }
    void unstore(term *t)
    {
        disc_prune_point<is_tree> pp;
        is_tree *leaf = disc_locate_term<test_traits>(t, root, &pp);
        ASSERT_NE(leaf, nullptr) << term_text(t);
        EXPECT_TRUE(disc_unlink_atom(&leaf->atoms, t));
        if (!leaf->atoms)
            disc_prune<test_traits>(pp, leaf);
    }
};

TEST_F(DiscTreeTest, PathHooksSeeEveryNodeBelowTheStartOnce)
{
    std::map<const is_tree *, int> seen;
    auto up = [&](is_tree *n) { seen[n]++; };
    term *pax = parse("P(a, x)");
    term *pbx = parse("P(b, x)");
    is_tree *leaf_a = disc_insert_term<test_traits>(pax, root, up);
    is_tree *leaf_b = disc_insert_term<test_traits>(pbx, root, up);
    // P, a, x and then P again, b, x: five nodes, P seen twice, the root never.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.count(root), 0u);
    EXPECT_EQ(seen[root->kids], 2);
    EXPECT_EQ(seen[leaf_a], 1);
    EXPECT_EQ(seen[leaf_b], 1);

    // Locating walks the same path: taking one back leaves the other's counts.
    disc_prune_point<is_tree> pp;
    auto down = [&](is_tree *n) { seen[n]--; };
    EXPECT_EQ(disc_locate_term<test_traits>(pax, root, &pp, down), leaf_a);
    int left = 0;
    for (const auto &[n, count] : seen)
        left += count;
    EXPECT_EQ(left, 3); // P, b and x of P(b, x)
    EXPECT_EQ(seen[root->kids], 1);
    EXPECT_EQ(seen[leaf_a], 0);
    EXPECT_EQ(seen[leaf_b], 1);
    EXPECT_EQ(disc_locate_term<test_traits>(parse("P(c, x)"), root, &pp), nullptr);

    disc_push_atom(&leaf_a->atoms, pax);
    disc_push_atom(&leaf_b->atoms, pbx);
    unstore(pax);
    unstore(pbx);
}

TEST_F(DiscTreeTest, SearchPassesByTheNodesItIsToldTo)
{
    term *pab = parse("P(a, b)");
    term *pxb = parse("P(x, b)");
    is_tree *leaf_ab = store(pab);
    is_tree *leaf_xb = store(pxb);
    const is_tree *p_node = root->kids;
    const is_tree *var_node = p_node->kids; // variable children come first
    ASSERT_EQ(var_node->kind, VARIABLE);
    const is_tree *a_node = var_node->next;

    struct row
    {
        const char *what;
        std::function<bool(const is_tree *)> pass_by;
        std::vector<const is_tree *> leaves;
    };
    const row rows[] = {
        {"nothing", [](const is_tree *) { return false; }, {leaf_xb, leaf_ab}},
        {"the variable", [&](const is_tree *n) { return n == var_node; }, {leaf_ab}},
        {"the symbol a", [&](const is_tree *n) { return n == a_node; }, {leaf_xb}},
        {"the leaf of P(x, b)", [&](const is_tree *n) { return n == leaf_xb; }, {leaf_ab}},
        {"P", [&](const is_tree *n) { return n == p_node; }, {}},
    };
    context *ctx = get_context();
    long pos_before = in_use(POOL_IS_POS);
    for (const row &r : rows) {
        std::vector<const is_tree *> got;
        is_pos *cps = nullptr;
        for (is_tree *leaf = disc_next_leaf<test_traits>(pab, ctx, root, &cps, r.pass_by); leaf;
             leaf = disc_next_leaf<test_traits>(nullptr, ctx, root, &cps, r.pass_by))
            got.push_back(leaf);
        EXPECT_EQ(got, r.leaves) << "passing by " << r.what;
        EXPECT_EQ(cps, nullptr);
        for (int v = 0; v < MAX_VARS; v++)
            EXPECT_EQ(ctx->terms[v], nullptr) << "variable " << v << " left bound";
        EXPECT_EQ(in_use(POOL_IS_POS), pos_before);
    }
    free_context(ctx);
    unstore(pab);
    unstore(pxb);
}

} // namespace
} // namespace tarlo
