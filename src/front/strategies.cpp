// The strategy table and the schedules. The table is also read by the measuring
// scripts in bench/, so each entry stays on one line: {"name", PLACE_..., "commands"}.
#include "front/strategies.h"

#include <cstring>

namespace tarlo {

// Quiet printing and a memory limit per process, shared by the manual strategies.
#define QUIET "clear(print_kept). clear(print_new_demod). clear(print_back_demod). clear(print_back_sub). "
#define MEM "assign(max_mem, 250000). "

// clang-format off
const strategy strategy_table[] = {
    {"auto", PLACE_AUTO, "set(auto). " MEM},
    {"auto2", PLACE_AUTO, "set(auto2). " MEM},
    {"auto_w24", PLACE_AUTO, "set(auto). " MEM "assign(max_weight, 24). assign(pick_given_ratio, 3)."},
    {"auto_w40", PLACE_AUTO, "set(auto). " MEM "assign(max_weight, 40). assign(pick_given_ratio, 8)."},
    {"auto_ur", PLACE_AUTO, "set(auto). " MEM "set(ur_res)."},
    {"ur", PLACE_GOAL, QUIET MEM "set(ur_res). set(unit_deletion). assign(pick_given_ratio, 4)."},
    {"binary_goal", PLACE_GOAL, QUIET MEM "set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40)."},
    {"binary_all", PLACE_ALL, QUIET MEM "set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 6)."},
    {"binary_ancestor", PLACE_GOAL, QUIET MEM "set(binary_res). set(factor). set(unit_deletion). set(ancestor_subsume). assign(pick_given_ratio, 2). assign(max_weight, 30)."},
    {"kb_all", PLACE_ALL, QUIET MEM "set(knuth_bendix). assign(pick_given_ratio, 4)."},
    {"kb_lrpo", PLACE_ALL, QUIET MEM "set(knuth_bendix). set(lrpo). assign(pick_given_ratio, 4)."},
    {"kb_binary", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40)."},
    {"auto_lrpo", PLACE_AUTO, "set(auto). " MEM "set(lrpo)."},
};
// clang-format on

const int strategy_count = static_cast<int>(sizeof strategy_table / sizeof strategy_table[0]);

const strategy *find_strategy(const char *name)
{
    for (int i = 0; i < strategy_count; i++)
        if (std::strcmp(strategy_table[i].name, name) == 0)
            return &strategy_table[i];
    return nullptr;
}

} // namespace tarlo
