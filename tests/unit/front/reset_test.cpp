// reset_all: a process that has entered symbols, read and numbered clauses, counted,
// timed and changed its options is back at its start-up state afterwards, and the
// same steps then give the same numbers as in a new process.
#include "front/reset.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "formula/clausify.h"
#include "unit/clause/clause_io_support.h"

namespace tarlo {
namespace {

using clause_io_test::parse_clause;

std::vector<int> option_values()
{
    std::vector<int> v;
    for (const auto &f : Flags)
        v.push_back(f.val);
    for (const auto &p : Parms)
        v.push_back(p.val);
    return v;
}

TEST(ResetAll, BringsBackTheStartUpState)
{
    const std::vector<int> defaults = option_values();
    int sizes[POOL_TYPE_COUNT];
    for (int i = 0; i < POOL_TYPE_COUNT; i++)
        sizes[i] = pool_usage[i].size;

    // A run's worth of state.
    clause *c = parse_clause("p(x) | -q(f(x,a)).");
    assign_clause_id(c);
    ASSERT_EQ(find_clause(c->id), c);
    const int first_id = c->id;
    const int probe = find_or_add_symbol("reset_probe", 0);
    Flags[PRINT_KEPT].val = !Flags[PRINT_KEPT].val;
    Parms[MAX_MEM].val = 5;
    stats[GIVEN_COUNT] = 7;
    clock_start(INPUT_TIME);
    skolem_constant_count = 4;
    definitional_cnf = true;
    tight_skolem = true;
    eliminate_disequalities = true;
    max_mem_override = 100;
    input_error_count = 3;
    ASSERT_GT(tp_blocks(), 0);

    reset_all();

    EXPECT_EQ(option_values(), defaults);
    EXPECT_EQ(tp_blocks(), 0);
    for (int i = 0; i < POOL_TYPE_COUNT; i++) {
        EXPECT_EQ(pool_usage[i].gets, 0) << i;
        EXPECT_EQ(pool_usage[i].frees, 0) << i;
        EXPECT_EQ(pool_usage[i].avail, 0) << i;
        EXPECT_EQ(pool_usage[i].size, sizes[i]) << i;
    }
    for (long s : stats)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(clocks[INPUT_TIME].start_sec, -1);
    EXPECT_EQ(clock_value_ms(INPUT_TIME), 0);
    EXPECT_EQ(skolem_constant_count, 0);
    EXPECT_FALSE(definitional_cnf);
    EXPECT_FALSE(tight_skolem);
    EXPECT_FALSE(eliminate_disequalities);
    EXPECT_EQ(max_mem_override, -1);
    EXPECT_EQ(input_error_count, 0);
    EXPECT_EQ(find_clause(first_id), nullptr);
    EXPECT_EQ(symbol_known("reset_probe", 0), 0);
    EXPECT_EQ(cons_sym_num, 0);

    // Numbering starts over.
    clause *d = parse_clause("p(x) | -q(f(x,a)).");
    assign_clause_id(d);
    EXPECT_EQ(d->id, first_id);
    EXPECT_EQ(cons_sym_num, 1);
    EXPECT_EQ(find_or_add_symbol("reset_probe", 0), probe);
}

} // namespace
} // namespace tarlo
