// The hot indexes: created once, current only while installed, and the only home
// of hot clauses.
#include "strategy/hot.h"

#include <gtest/gtest.h>

#include "base/options.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "index/fpa.h"
#include "unit/clause/clause_io_support.h"

namespace tarlo {
namespace {

// Counts the entries of an index by running a query for all of them until no candidate is left.
// The query is used up by this, so each call starts a new one.
int table_size(fpa_table *t)
{
    int n = 0;
    for (fpa_tree *q = fpa_query_all(t); fpa_next_candidate(q, 0);)
        n++;
    return n;
}

TEST(HotIndexes, InstalledOnlyBetweenInstallAndRestore)
{
    option_defaults();
    clause_io_test::init_clause_io();
    // Saved before anything is created or installed, so that the checks after the restore compare
    // with the indexes that were current at the start.
    fpa_table *pos = clash_pos_index, *neg = clash_neg_index;
    fpa_table *into = para_into_index, *from = para_from_index;
    hot_indexes_create();
    ASSERT_NE(hot_clash_pos_index, nullptr);
    EXPECT_NE(hot_clash_pos_index, pos);
    EXPECT_NE(hot_para_from_index, from);
    EXPECT_FALSE(hot_indexes_installed());

    hot_indexes_install();
    EXPECT_TRUE(hot_indexes_installed());
    EXPECT_EQ(clash_pos_index, hot_clash_pos_index);
    EXPECT_EQ(clash_neg_index, hot_clash_neg_index);
    EXPECT_EQ(para_into_index, hot_para_into_index);
    EXPECT_EQ(para_from_index, hot_para_from_index);
    hot_indexes_restore();
    EXPECT_FALSE(hot_indexes_installed());
    EXPECT_EQ(clash_pos_index, pos);
    EXPECT_EQ(clash_neg_index, neg);
    EXPECT_EQ(para_into_index, into);
    EXPECT_EQ(para_from_index, from);

    // A second creation keeps the indexes that exist.
    fpa_table *hot_pos = hot_clash_pos_index;
    hot_indexes_create();
    EXPECT_EQ(hot_clash_pos_index, hot_pos);
}

TEST(HotIndexes, HotClausesGoIntoTheHotIndexesOnly)
{
    option_defaults();
    clause_io_test::init_clause_io();
    // Paramodulation is switched on in both directions for the sake of the into and from counts
    // below.
    Flags[PARA_INTO].val = 1;
    Flags[PARA_FROM].val = 1;
    hot_indexes_create();
    // The sizes are compared before and after instead of with 0, so the test holds whatever the
    // global indexes already contain.
    int global_pos = table_size(clash_pos_index);
    int global_neg = table_size(clash_neg_index);
    int global_from = table_size(para_from_index);
    int global_into = table_size(para_into_index);
    clause *c = clause_io_test::parse_clause("f(a) = b | -p(g(c)).");
    register_clause_id(c);
    hot_index_clause(c);
    // The test never calls install itself, so hot_index_clause must not leave the hot indexes
    // current when it returns.
    EXPECT_FALSE(hot_indexes_installed());
    EXPECT_EQ(table_size(clash_pos_index), global_pos);
    EXPECT_EQ(table_size(clash_neg_index), global_neg);
    EXPECT_EQ(table_size(para_from_index), global_from);
    EXPECT_EQ(table_size(para_into_index), global_into);
    // The positive equality and the negative p literal give one entry to each clash index.
    EXPECT_EQ(table_size(hot_clash_pos_index), 1);
    EXPECT_EQ(table_size(hot_clash_neg_index), 1);
    EXPECT_EQ(table_size(hot_para_from_index), 2); // f(a) and b
    // f(a), a, b, g(c), c
    EXPECT_EQ(table_size(hot_para_into_index), 5);
    EXPECT_EQ(fpa_check_table(hot_para_into_index, stderr), 0);
}

} // namespace
} // namespace tarlo
