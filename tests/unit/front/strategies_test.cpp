// Problem features from clauses, the class they put a problem in, and the schedule
// chosen for a few problem shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clause/clause.h"
#include "clause/lists.h"
#include "front/strategies.h"
#include "unit/clause/clause_io_support.h"

namespace tarlo {
namespace {

using clause_io_test::parse_clause;

// Features of the clauses (each text one clause, with its period).
problem_features features_of(const std::vector<std::string> &clauses, bool fof = false)
{
    list *l = get_list();
    for (const std::string &text : clauses)
        append_clause(l, parse_clause(text));
    problem_features f = empty_features(fof);
    add_clause_features(&f, l);
    while (clause *c = first_clause(l)) {
        remove_clause(c);
        free_unintegrated_clause(c);
    }
    free_list(l);
    return f;
}

std::string schedule_names(const problem_features &f, int cores)
{
    const strategy *out[128];
    int n = choose_schedule(f, cores, out, 128);
    std::string s;
    for (int i = 0; i < n; i++)
        s += (i ? " " : "") + std::string(out[i]->name);
    return s;
}

TEST(Strategies, FeaturesAndClassesOfProblemShapes)
{
    struct
    {
        std::vector<std::string> clauses;
        bool fof;
        const char *cls;
        bool unit, horn, ground, equality;
        int max_literals;
    } cases[] = {
        // Condensed detachment: Horn, no equality.
        {{"-st_p(i(x,y)) | -st_p(x) | st_p(y).", "st_p(i(x,i(y,x)))."},
         false,
         "cnf_horn",
         false,
         true,
         false,
         false,
         3},
        {{"st_p(x) | st_q(x).", "-st_p(st_a)."},
         false,
         "cnf_nonhorn",
         false,
         false,
         false,
         false,
         2},
        {{"st_f(x,st_e) = x.", "st_f(st_a,st_e) != st_a."},
         false,
         "cnf_ueq",
         true,
         true,
         false,
         true,
         1},
        {{"st_a = st_b | st_a = st_c.", "st_b != st_a."},
         false,
         "cnf_eq",
         false,
         false,
         true,
         true,
         2},
        {{"-st_p(x) | st_f(x) = x.", "st_p(st_a)."}, false, "cnf_heq", false, true, false, true, 2},
        {{"st_p.", "-st_p | st_q."}, true, "fof_neq", false, true, true, false, 2},
        {{"st_a = st_b."}, true, "fof_eq", true, true, true, true, 1},
    };
    for (const auto &c : cases) {
        problem_features f = features_of(c.clauses, c.fof);
        EXPECT_STREQ(problem_class(f), c.cls) << c.clauses[0];
        EXPECT_EQ(f.unit, c.unit) << c.clauses[0];
        EXPECT_EQ(f.horn, c.horn) << c.clauses[0];
        EXPECT_EQ(f.ground, c.ground) << c.clauses[0];
        EXPECT_EQ(f.equality, c.equality) << c.clauses[0];
        EXPECT_EQ(f.max_literals, c.max_literals) << c.clauses[0];
        EXPECT_EQ(f.clauses, static_cast<int>(c.clauses.size()));
    }
}

// No strategy appears twice among the first n.
void expect_distinct(const strategy *const *out, int n)
{
    for (int i = 0; i < n; i++)
        for (int k = 0; k < i; k++)
            EXPECT_NE(out[i], out[k]);
}

TEST(Strategies, ScheduleChosenByShape)
{
    problem_features horn = features_of({"-st_p(i(x,y)) | -st_p(x) | st_p(y)."});
    problem_features nonhorn = features_of({"st_p(x) | st_q(x).", "-st_p(st_a)."});
    problem_features ueq = features_of({"st_f(x,st_e) = x."});
    problem_features fof_eq = features_of({"st_a = st_b | st_c = st_b."}, true);
    // One core: only the class's own strategies, which share the time.
    EXPECT_EQ(schedule_names(horn, 1), "sel_max_wt auto_w40 ord_goal_wt");
    EXPECT_EQ(schedule_names(nonhorn, 1), "auto2 sel_goal omax_fit8 binary_ancestor");
    EXPECT_EQ(schedule_names(ueq, 1), "auto auto2_w30");
    EXPECT_EQ(schedule_names(fof_eq, 1), "okb_selmax sine_auto2 sine_okb_binary okb_selmax_goal");
    // More cores: spare ones get the other strategies, none twice, at most one per core.
    EXPECT_EQ(schedule_names(horn, 5), "sel_max_wt auto_w40 ord_goal_wt sel_fit8 ord_lit4");
    EXPECT_EQ(schedule_names(nonhorn, 5), "auto2 sel_goal omax_fit8 binary_ancestor auto_w30r2");
    EXPECT_EQ(schedule_names(ueq, 3), "auto auto2_w30 auto2");
    // A class's own fallbacks fill its spare cores before the common order.
    EXPECT_EQ(schedule_names(fof_eq, 7), "okb_selmax sine_auto2 sine_okb_binary okb_selmax_goal "
                                         "okb_selmax_dfreq kb_binary_def auto");
    const strategy *out[128];
    int n = choose_schedule(horn, 128, out, 128);
    EXPECT_EQ(n, strategy_count);
    expect_distinct(out, n);
    // Fallbacks follow the class's own strategies: every other one, once each.
    n = choose_schedule(ueq, 1, out, 128);
    ASSERT_EQ(n, 2);
    n = add_fallbacks(ueq, out, n, 128);
    EXPECT_EQ(n, strategy_count);
    EXPECT_STREQ(out[1]->name, "auto2_w30");
    EXPECT_STREQ(out[2]->name, "auto2");
    expect_distinct(out, n);
    EXPECT_EQ(add_fallbacks(ueq, out, 2, 3), 3);
    // A class's own fallbacks come before the order for spare cores.
    n = choose_schedule(fof_eq, 1, out, 128);
    ASSERT_EQ(n, 4);
    n = add_fallbacks(fof_eq, out, n, 128);
    EXPECT_EQ(n, strategy_count);
    EXPECT_STREQ(out[4]->name, "okb_selmax_dfreq");
    EXPECT_STREQ(out[27]->name, "okb_selmax_def");
    // and then the order for spare cores, without those already taken.
    EXPECT_STREQ(out[28]->name, "auto_w40");
    // Every name in the table is found, an unknown one is not.
    for (int i = 0; i < strategy_count; i++)
        EXPECT_EQ(find_strategy(strategy_table[i].name), &strategy_table[i]);
    EXPECT_EQ(find_strategy("no_such_strategy"), nullptr);
}

} // namespace
} // namespace tarlo
