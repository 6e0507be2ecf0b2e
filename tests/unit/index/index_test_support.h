// Shared piece of the tests that run rules or the pipeline: fresh, empty path
// indexes and subsumption trees in place of the process's own while a test runs.
#pragma once

#include <utility>
#include <vector>

#include "index/fpa.h"
#include "index/is_tree.h"

namespace tarlo::index_test {

// The literal, clash and paramodulation indexes.
inline std::vector<fpa_table **> literal_and_rule_indexes()
{
    return {&pos_lit_index,   &neg_lit_index,   &clash_pos_index,
            &clash_neg_index, &para_into_index, &para_from_index};
}

// Swaps fresh indexes in on install and the old ones back when it goes. What the
// fresh ones still hold then is the test's to have emptied; they are dropped.
class fresh_indexes
{
  public:
    fresh_indexes() = default;
    fresh_indexes(const fresh_indexes &) = delete;
    fresh_indexes &operator=(const fresh_indexes &) = delete;
    ~fresh_indexes()
    {
        for (auto &[slot, old] : saved_)
            *slot = old;
        if (trees_) {
            pos_is_tree = old_pos_tree_;
            neg_is_tree = old_neg_tree_;
        }
    }

    // A new empty table in each of tables; with trees, new empty roots in
    // pos_is_tree and neg_is_tree too.
    void install(const std::vector<fpa_table **> &tables, bool trees)
    {
        for (fpa_table **slot : tables) {
            saved_.emplace_back(slot, *slot);
            *slot = fpa_new_table();
        }
        if (trees) {
            trees_ = true;
            old_pos_tree_ = pos_is_tree;
            old_neg_tree_ = neg_is_tree;
            pos_is_tree = get_is_tree();
            neg_is_tree = get_is_tree();
        }
    }

  private:
    std::vector<std::pair<fpa_table **, fpa_table *>> saved_;
    bool trees_ = false;
    is_tree *old_pos_tree_ = nullptr;
    is_tree *old_neg_tree_ = nullptr;
};

} // namespace tarlo::index_test
