// Event counters, the subsumer table and the statistics report. Owns the counter
// table, the subsumer table and the time of the next periodic report. A leaf header:
// every layer bumps counters directly.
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
// CPU seconds at which the next periodic report is due; 0 until the first call.
extern double next_report_time;
// Back to start-up: every counter at 0, no periodic report made.
void reset_stats();

// The statistics at the given level (0..4) to fp.
void print_statistics(std::FILE *fp, int level);
// The periodic report, when it is due (called after each selection when report > 0).
void periodic_report();
// The same at user CPU time t seconds.
void periodic_report_at(float t);
// Counts a forward subsumption by the clause with this id.
void count_subsumer(int id);

} // namespace tarlo
