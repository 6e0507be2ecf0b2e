// Shared pieces of the subsumption and factoring tests: a fixture with literal
// indexes and clause lists of its own, clauses kept from text, clause bodies as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "simplify/imd_tree.h"
#include "support/parse_support.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"

namespace tarlo::subsume_test {

// The literals of c as "P(a) | -Q(x)", variables in the default notation.
inline std::string body(const clause *c)
{
    std::string s;
    for (const literal *l = c->literals; l; l = l->next) {
        if (!s.empty())
            s += " | ";
        if (!l->sign)
            s += "-";
        s += term_text(l->atom);
    }
    return s;
}

// The history values of c.
inline std::vector<int> history(const clause *c)
{
    std::vector<int> v;
    for (const int_ptr *p = c->history; p; p = p->next)
        v.push_back(p->i);
    return v;
}

inline std::vector<int> ids(const clause_ptr *p)
{
    std::vector<int> v;
    for (; p; p = p->next)
        v.push_back(p->c->id);
    return v;
}

// Objects in use of the pooled types that a subsumption or factoring operation must
// give back.
inline std::vector<long> working_objects()
{
    std::vector<long> v;
    for (int t : {POOL_CONTEXT, POOL_TRAIL, POOL_FPA_TREE, POOL_IS_POS, POOL_FSUB_POS, POOL_TERM,
                  POOL_REL, POOL_LITERAL, POOL_CLAUSE, POOL_INT_PTR, POOL_CLAUSE_PTR})
        v.push_back(pool_usage[t].gets - pool_usage[t].frees);
    return v;
}

// Options, counters, lists and the literal indexes are the test's own; every clause
// kept through keep() is unindexed and freed at the end.
class indexed_clauses : public ::testing::Test
{
  protected:
    clause_test::saved_state saved;

    indexed_clauses()
    {
        // Every option at its default, whatever earlier tests left behind.
        option_defaults();
        clause_io_test::init_clause_io();
        init_discrimination_trees();
        old_pos_ = pos_lit_index;
        old_neg_ = neg_lit_index;
        old_pos_tree_ = pos_is_tree;
        old_neg_tree_ = neg_is_tree;
        old_neg_units_ = neg_unit_index;
        old_unit_indexes_ = fpa_unit_indexes;
        pos_lit_index = fpa_new_table();
        neg_lit_index = fpa_new_table();
        neg_unit_index = fpa_new_table();
        fpa_unit_indexes = false;
        pos_is_tree = get_is_tree();
        neg_is_tree = get_is_tree();
    }

    ~indexed_clauses() override
    {
        for (int i = static_cast<int>(kept_.size()) - 1; i >= 0; i--)
            drop(kept_[i]);
        EXPECT_EQ(pos_is_tree->kids, nullptr);
        EXPECT_EQ(neg_is_tree->kids, nullptr);
        free_is_tree(pos_is_tree);
        free_is_tree(neg_is_tree);
        pos_lit_index = old_pos_;
        neg_lit_index = old_neg_;
        neg_unit_index = old_neg_units_;
        fpa_unit_indexes = old_unit_indexes_;
        pos_is_tree = old_pos_tree_;
        neg_is_tree = old_neg_tree_;
    }

    // A new clause from text, not integrated (the caller frees it).
    static clause *fresh(const std::string &text) { return clause_io_test::parse_clause(text); }

    // Reads, integrates, indexes and appends a clause to l; history values as given.
    clause *keep(const std::string &text, list *l = nullptr, const std::vector<int> &hist = {})
    {
        clause *c = fresh(text);
        clause_io_test::set_history(c, hist);
        cl_integrate(c);
        index_literals(c);
        append_clause(l ? l : sos, c);
        kept_.push_back({c, flag(FOR_SUB_FPA) != 0, fpa_unit_indexes});
        return c;
    }

    // Takes over a clause that something else integrated, indexed and put in a list.
    void adopt(clause *c) { kept_.push_back({c, flag(FOR_SUB_FPA) != 0, fpa_unit_indexes}); }

    // Unindexes and frees a kept clause before the end of the test.
    void discard(clause *c)
    {
        for (std::size_t i = 0; i < kept_.size(); i++)
            if (kept_[i].c == c) {
                drop(kept_[i]);
                kept_.erase(kept_.begin() + static_cast<long>(i));
                return;
            }
        ADD_FAILURE() << "not kept";
    }

    // Stops tracking a clause that the code under test hid (it stays on the hidden
    // stack, already out of every index and list).
    void forget(clause *c)
    {
        for (std::size_t i = 0; i < kept_.size(); i++)
            if (kept_[i].c == c) {
                kept_.erase(kept_.begin() + static_cast<long>(i));
                return;
            }
        ADD_FAILURE() << "not kept";
    }

    const std::vector<clause *> kept() const
    {
        std::vector<clause *> v;
        for (const entry &e : kept_)
            v.push_back(e.c);
        return v;
    }

  private:
    struct entry
    {
        clause *c;
        bool fpa_only; // indexed while for_sub_fpa was set (no tree entries)
        bool units;    // indexed while fpa_unit_indexes was set
    };
    std::vector<entry> kept_;
    fpa_table *old_pos_, *old_neg_, *old_neg_units_;
    bool old_unit_indexes_;
    is_tree *old_pos_tree_, *old_neg_tree_;

    static void drop(const entry &e)
    {
        // Unindex under the settings it was indexed with.
        int saved_fpa = Flags[FOR_SUB_FPA].val;
        bool saved_units = fpa_unit_indexes;
        Flags[FOR_SUB_FPA].val = e.fpa_only;
        fpa_unit_indexes = e.units;
        unindex_literals(e.c);
        Flags[FOR_SUB_FPA].val = saved_fpa;
        fpa_unit_indexes = saved_units;
        remove_clause(e.c);
        cl_del_int(e.c);
    }
};

} // namespace tarlo::subsume_test
