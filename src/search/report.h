// The statistics report (counters, times, the subsumer table) and the periodic
// report. Owns the time of the next periodic report; installs the report as the
// statistics writer of the counters.
#pragma once

#include <cstdio>

namespace tarlo {

// Globals
// CPU seconds at which the next periodic report is due; 0 until the first call.
extern double next_report_time;

// The statistics at the given level (0..4) to fp.
void write_statistics(std::FILE *fp, int level);
// Back to start-up: no periodic report made.
void reset_report();
// The periodic report, when it is due (called after each selection when report > 0).
void periodic_report();
// The same at user CPU time t seconds.
void periodic_report_at(float t);

} // namespace tarlo
