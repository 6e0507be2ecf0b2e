// The fixture of the rule tests (binary and hyper resolution, UR, paramodulation):
// clauses of usable integrated and indexed on fresh clash and paramodulation indexes,
// the conclusions caught from resolvent_sink with whether a watched clock ran, and
// the pool balance after a rule. Options, counters and lists are put back after
// each test, and so are the indexes and hooks the fixture replaced.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/sink.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "inference/resolve.h"
#include "simplify/imd_tree.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"
#include "unit/index/index_test_support.h"

namespace tarlo::rule_test {

// What the sink received, and whether the watched clock ran meanwhile.
struct caught
{
    clause *c;
    bool clock_running;
};

// A hot-inference test that finds every clause hot.
inline bool always_hot()
{
    return true;
}

// A stand-in for demodulation in the evaluable-literal tests: $LT(m, n) on integer
// constants becomes $T or $F; anything else stays as it is.
inline term *test_eval(term *t)
{
    if (t->kind != COMPLEX || std::string(symbol_name(t->sym_num)) != "$LT")
        return t;
    term *a = t->first_arg->arg;
    term *b = t->first_arg->next_arg->arg;
    if (a->kind != NAME || b->kind != NAME)
        return t;
    int less = std::atoi(symbol_name(a->sym_num)) < std::atoi(symbol_name(b->sym_num));
    term *r = new_term();
    r->kind = NAME;
    r->sym_num = static_cast<unsigned short>(find_or_add_symbol(less ? "$T" : "$F", 0));
    zap_term(t);
    return r;
}

inline std::string id(const clause *c)
{
    return std::to_string(c->id);
}

class rule_fixture : public testing::Test
{
  protected:
    clause_test::saved_state state;
    std::vector<clause *> in_usable;
    std::vector<caught> out;
    int watched_clock; // recorded with each conclusion; a test may switch it
    std::vector<long> live_before;

    explicit rule_fixture(int clock) : watched_clock(clock) {}

    void SetUp() override
    {
        option_defaults();
        clause_io_test::init_clause_io();
        indexes_.install(rule_indexes(), false);
        saved_sink_ = resolvent_sink;
        saved_hot_ = hot_inference_test;
        saved_eval_ = imd_condition_normal_form;
        saved_seen_ = evaluable_symbols_seen;
        resolvent_sink = catch_conclusion;
        hot_inference_test = nullptr;
        current_ = this;
    }

    void TearDown() override
    {
        drop_conclusions();
        clear_usable();
        for (fpa_table **slot : rule_indexes())
            EXPECT_EQ(fpa_check_table(*slot, stderr), 0);
        resolvent_sink = saved_sink_;
        hot_inference_test = saved_hot_;
        imd_condition_normal_form = saved_eval_;
        evaluable_symbols_seen = saved_seen_;
        current_ = nullptr;
    }

    // Unindexed with the options they were indexed under.
    void clear_usable()
    {
        for (clause *c : in_usable) {
            unindex_clash_literals(c);
            remove_clause(c);
            cl_del_int(c);
        }
        in_usable.clear();
    }

    // A clause of usable, integrated and in the clash indexes, as the loop leaves
    // every given clause before the rules run.
    clause *usable_clause(const std::string &text)
    {
        clause *c = clause_io_test::parse_clause(text);
        cl_integrate(c);
        index_clash_literals(c);
        append_clause(usable, c);
        in_usable.push_back(c);
        return c;
    }

    // The conclusions, variables renumbered as the pipeline does first, printed.
    std::vector<std::string> texts()
    {
        std::vector<std::string> v;
        for (const caught &k : out) {
            number_variables(k.c);
            v.push_back(clause_io_test::printed(k.c));
        }
        return v;
    }

    void drop_conclusions()
    {
        for (const caught &k : out)
            free_unintegrated_clause(k.c);
        out.clear();
    }

    // Objects in use now, to compare after a rule ran.
    void snapshot() { live_before = clause_test::live_objects(); }
    // After the conclusions are gone, every pooled object the rule took is back
    // (contexts, trail entries, clash nodes, retrieval trees, rest lists, instances).
    void expect_pools_balanced()
    {
        drop_conclusions();
        std::vector<long> now = clause_test::live_objects();
        for (int i = 0; i < POOL_TYPE_COUNT; i++)
            EXPECT_EQ(now[i], live_before[i]) << "pool " << i;
    }

  private:
    static void catch_conclusion(clause *c)
    {
        current_->out.push_back({c, clocks[current_->watched_clock].start_sec != -1});
    }

    inline static rule_fixture *current_ = nullptr;
    static std::vector<fpa_table **> rule_indexes()
    {
        return {&clash_pos_index, &clash_neg_index, &para_into_index, &para_from_index};
    }

    index_test::fresh_indexes indexes_;
    void (*saved_sink_)(clause *) = nullptr;
    bool (*saved_hot_)() = nullptr;
    term *(*saved_eval_)(term *) = nullptr;
    int saved_seen_ = 0;
};

} // namespace tarlo::rule_test
