// Event counters and the subsumer table.
#include "base/stats.h"

#include <algorithm>
#include <iterator>

namespace tarlo {

// Holds the shared event counters and passes report requests to an installed hook, doing nothing
// while there is none.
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
    // Slot 0 collects ids outside 1 to 99, so 100 lands there.
    subsumer_counts[id >= 1 && id < SUBSUMER_SLOTS ? id : 0]++;
}

void reset_stats()
{
    std::fill(std::begin(stats), std::end(stats), 0);
    std::fill(std::begin(subsumer_counts), std::end(subsumer_counts), 0);
}

} // namespace tarlo
