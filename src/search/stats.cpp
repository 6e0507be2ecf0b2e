// Placeholder until the statistics module is written.
#include "search/stats.h"

namespace tarlo {

long stats[STAT_COUNT];
long subsumer_counts[SUBSUMER_SLOTS];

void print_statistics(std::FILE *, int) {}
void periodic_report() {}
void count_subsumer(int) {}

} // namespace tarlo
