// Event counters and the subsumer table. Owns both tables and the hook that writes
// the statistics report. A leaf header: every layer bumps counters directly.
#pragma once

#include <cstdio>

namespace tarlo {

// Counters, in the order of the full statistics report.
enum stat_index {
    GIVEN_COUNT,
    GENERATED_COUNT,
    HOT_GENERATED_COUNT,
    BINARY_RES_GENERATED,
    HYPER_RES_GENERATED,
    NEG_HYPER_RES_GENERATED,
    PARA_FROM_GENERATED,
    PARA_INTO_GENERATED,
    FACTORS_GENERATED,
    GL_RULE_GENERATED,
    DEMOD_INF_GENERATED,
    UR_RES_GENERATED,
    LINKED_UR_RES_GENERATED,
    BACK_UNIT_DEL_GENERATED,
    REWRITE_COUNT,
    LIMIT_DELETED_COUNT,
    TAUTOLOGY_COUNT,
    FORWARD_SUBSUMED_COUNT,
    ANCESTOR_KEPT_COUNT,
    SOS_SUBSUMER_COUNT,
    UNIT_DELETION_COUNT,
    FACTOR_SIMPLIFICATION_COUNT,
    KEPT_COUNT,
    HOT_KEPT_COUNT,
    NEW_DEMODULATOR_COUNT,
    EMPTY_CLAUSE_COUNT,
    BACK_DEMODULATED_COUNT,
    BACK_SUBSUMED_COUNT,
    USABLE_SIZE,
    SOS_SIZE,
    DEMODULATORS_SIZE,
    PASSIVE_SIZE,
    HOT_SIZE,
    KBYTES_MALLOCED,
    LINKED_UR_DEPTH_HITS,
    LINKED_UR_DEDUCT_HITS,
    TOO_MANY_VARS_COUNT,
    FPA_OVERLOAD_COUNT,
    FPA_UNDERLOAD_COUNT,
    DEMOD_LIMIT_COUNT,
    STAT_COUNT
};

constexpr int SUBSUMER_SLOTS = 100;

// Globals
extern long stats[STAT_COUNT];
extern long subsumer_counts[SUBSUMER_SLOTS];
// Writes the statistics report; the report module installs it when the program is
// loaded, as the report reads the lists and pools of the layers above.
extern void (*statistics_writer)(std::FILE *fp, int level);
// Back to start-up: every counter at 0.
void reset_stats();

// The statistics at the given level (0..4) to fp.
void print_statistics(std::FILE *fp, int level);
// Counts a forward subsumption by the clause with this id.
void count_subsumer(int id);

} // namespace tarlo
