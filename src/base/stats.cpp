// Event counters and the subsumer table.
#include "base/stats.h"

namespace tarlo {

long stats[STAT_COUNT];
long subsumer_counts[SUBSUMER_SLOTS];
void (*statistics_writer)(std::FILE *fp, int level) = nullptr;

void print_statistics(std::FILE *fp, int level)
{
    if (statistics_writer)
        statistics_writer(fp, level);
}

void count_subsumer(int id)
{
    subsumer_counts[id >= 1 && id < SUBSUMER_SLOTS ? id : 0]++;
}

} // namespace tarlo
