// The statistics report: counters, times and the subsumer table, and the periodic report.
#include "search/report.h"

#include <cmath>
#include <cstdint>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "search/loop.h"

namespace tarlo {

// Prints the search statistics from constant tables whose rows pair a counter or clock index with
// a label and a print condition. One loop per kind of table walks the rows in order and prints
// those whose condition holds at that moment. write_statistics chooses the tables by level and is
// stored in statistics_writer during static initialization. The periodic report compares user CPU
// time with next_report_time, calls print_statistics when due, and then moves the due time past
// the present.
double next_report_time = 0;

namespace {

// When a report line is printed.
enum line_rule {
    ALWAYS,
    IF_FLAG,    // the flag of the line is set
    IF_HOT,     // the hot list is not empty
    IF_NONZERO, // the counter is not 0
    IF_DEMOD,   // demodulators not empty, or evaluable symbols seen
};

// The flag counts only under IF_FLAG. The other rules carry FLAG_SLOTS_USED as a filler, which
// holds() does not look up.
struct line_cond
{
    line_rule rule;
    flag_index flag;
};

constexpr line_cond always = {ALWAYS, FLAG_SLOTS_USED};
constexpr line_cond hot_used = {IF_HOT, FLAG_SLOTS_USED};
constexpr line_cond nonzero = {IF_NONZERO, FLAG_SLOTS_USED};
constexpr line_cond demod_used = {IF_DEMOD, FLAG_SLOTS_USED};
constexpr line_cond with(flag_index f)
{
    return {IF_FLAG, f};
}

// One counter line: the label padded with blanks to width, then the number.
struct stat_line
{
    stat_index stat;
    const char *label;
    line_cond cond;
    // A minimum, not a limit: a longer label pushes the number to the right. The 39-character
    // ancestor_subsume label therefore has 40, which leaves one blank.
    int width;
};

// A row's position must equal its counter's index, because print_brief_stats finds rows by
// subscript. A new counter needs its row at the same place here.
constexpr stat_line stat_lines[] = {
    {GIVEN_COUNT, "clauses given", always, 25},
    {GENERATED_COUNT, "clauses generated", always, 25},
    {HOT_GENERATED_COUNT, "  (hot clauses generated)", hot_used, 25},
    {BINARY_RES_GENERATED, "  binary_res generated", with(BINARY_RES), 25},
    {HYPER_RES_GENERATED, "  hyper_res generated", with(HYPER_RES), 25},
    {NEG_HYPER_RES_GENERATED, "  neg_hyper_res generated", with(NEG_HYPER_RES), 25},
    {PARA_FROM_GENERATED, "  para_from generated", with(PARA_FROM), 25},
    {PARA_INTO_GENERATED, "  para_into generated", with(PARA_INTO), 25},
    {FACTORS_GENERATED, "  factors generated", with(FACTOR), 25},
    {GL_RULE_GENERATED, "  gL rule generated", with(GEOMETRIC_RULE), 25},
    {DEMOD_INF_GENERATED, "  demod_inf generated", with(DEMOD_INF), 25},
    {UR_RES_GENERATED, "  ur_res generated", with(UR_RES), 25},
    {LINKED_UR_RES_GENERATED, "  linked_ur_res generated", with(LINKED_UR_RES), 25},
    {BACK_UNIT_DEL_GENERATED, "  back unit del. gen.", with(BACK_UNIT_DELETION), 25},
    {REWRITE_COUNT, "demod & eval rewrites", always, 25},
    {LIMIT_DELETED_COUNT, "clauses wt,lit,sk delete", always, 25},
    {TAUTOLOGY_COUNT, "tautologies deleted", always, 25},
    {FORWARD_SUBSUMED_COUNT, "clauses forward subsumed", always, 25},
    {ANCESTOR_KEPT_COUNT, "cl not subsumed due to ancestor_subsume", with(ANCESTOR_SUBSUME), 40},
    {SOS_SUBSUMER_COUNT, "  (subsumed by sos)", always, 25},
    {UNIT_DELETION_COUNT, "unit deletions", always, 25},
    {FACTOR_SIMPLIFICATION_COUNT, "factor simplifications", always, 25},
    {KEPT_COUNT, "clauses kept", always, 25},
    {HOT_KEPT_COUNT, "  (hot clauses kept)", hot_used, 25},
    {NEW_DEMODULATOR_COUNT, "new demodulators", always, 25},
    {EMPTY_CLAUSE_COUNT, "empty clauses", always, 25},
    {BACK_DEMODULATED_COUNT, "clauses back demodulated", always, 25},
    {BACK_SUBSUMED_COUNT, "clauses back subsumed", always, 25},
    {USABLE_SIZE, "usable size", always, 25},
    {SOS_SIZE, "sos size", always, 25},
    {DEMODULATORS_SIZE, "demodulators size", always, 25},
    {PASSIVE_SIZE, "passive size", always, 25},
    {HOT_SIZE, "hot size", always, 25},
    {KBYTES_MALLOCED, "Kbytes malloced", always, 25},
    {LINKED_UR_DEPTH_HITS, "linked UR depth hits", with(LINKED_UR_RES), 25},
    {LINKED_UR_DEDUCT_HITS, "linked UR deduct hits", with(LINKED_UR_RES), 25},
    {TOO_MANY_VARS_COUNT, "cl deletes, too many vars", nonzero, 31},
    {FPA_OVERLOAD_COUNT, "fpa argument overloads", nonzero, 31},
    {FPA_UNDERLOAD_COUNT, "fpa argument underloads", nonzero, 31},
    {DEMOD_LIMIT_COUNT, "demodulations stopped by limit", nonzero, 31},
};

// Evaluated at compile time. Each row's counter is compared with its position, so swapping the
// first two rows fails at once with 1 against 0.
constexpr bool in_counter_order()
{
    int i = 0;
    for (const stat_line &s : stat_lines)
        if (s.stat != i++)
            return false;
    // Rows missing at the end pass the loop, since those present are in order; only this
    // comparison with the number of counters catches them.
    return i == STAT_COUNT;
}
static_assert(in_counter_order(), "one line per counter, in counter order");

// The brief report: a few counters, in its own order, with their own padding.
struct brief_line
{
    stat_index stat;
    int width;
};

// Label and condition come from the matching row of stat_lines, so a change there shows in both
// reports. Only the choice, order and padding are set here.
constexpr brief_line brief_stat_lines[] = {
    {GIVEN_COUNT, 25},
    {GENERATED_COUNT, 25},
    {HOT_GENERATED_COUNT, 25},
    {KEPT_COUNT, 25},
    {HOT_KEPT_COUNT, 0}, // the number runs straight on after the label here
    {FORWARD_SUBSUMED_COUNT, 25},
    {BACK_SUBSUMED_COUNT, 25},
    {KBYTES_MALLOCED, 25},
};

// One clock line: label, then the value with "%10.2f" or, after the longest labels, "%9.2f".
struct time_line
{
    clock_index clock;
    const char *label;
    line_cond cond;
    // Keeps the longest labels in line: 18 characters plus 9 end at column 27, just as 17
    // characters plus 10 do.
    bool narrow;
};

constexpr time_line full_time_lines[] = {
    {INPUT_TIME, "input time", always, false},
    {CLAUSIFY_TIME, "  clausify time", always, false},
    {PROCESS_INPUT_TIME, "  process input", with(PROCESS_INPUT), false},
    {BINARY_TIME, "binary_res time", with(BINARY_RES), false},
    {HYPER_TIME, "hyper_res time", with(HYPER_RES), false},
    {NEG_HYPER_TIME, "neg_hyper_res time", with(NEG_HYPER_RES), true},
    {UR_TIME, "ur_res time", with(UR_RES), false},
    {PARA_INTO_TIME, "para_into time", with(PARA_INTO), false},
    {PARA_FROM_TIME, "para_from time", with(PARA_FROM), false},
    {LINKED_UR_TIME, "linked_ur time", with(LINKED_UR_RES), false},
    {BACK_UNIT_DEL_TIME, "back unit del time", with(BACK_UNIT_DELETION), true},
    {PRE_PROC_TIME, "pre_process time", always, false},
    {RENUMBER_TIME, "  renumber time", always, false},
    {DEMOD_TIME, "  demod time", always, false},
    {ORDER_EQ_TIME, "  order equalities", always, true},
    {UNIT_DEL_TIME, "  unit deleletion", always, false},
    {FACTOR_SIMP_TIME, "  factor simplify", always, false},
    {WEIGH_CL_TIME, "  weigh cl time", always, false},
    {HINTS_KEEP_TIME, "  hints keep time", always, false},
    {SORT_LITS_TIME, "  sort lits time", always, false},
    {FOR_SUB_TIME, "  forward subsume", always, false},
    {DEL_CL_TIME, "  delete cl time", always, false},
    {KEEP_CL_TIME, "  keep cl time", always, false},
    {HINTS_TIME, "    hints time", always, false},
    {PRINT_CL_TIME, "  print_cl time", always, false},
    {CONFLICT_TIME, "  conflict time", always, false},
    {NEW_DEMOD_TIME, "  new demod time", always, false},
    {POST_PROC_TIME, "post_process time", always, false},
    {BACK_DEMOD_TIME, "  back demod time", always, false},
    {BACK_SUB_TIME, "  back subsume", always, false},
    {FACTOR_TIME, "  factor time", always, false},
    {HOT_TIME, "  hot list time", hot_used, false},
    {UN_INDEX_TIME, "  unindex time", always, false},
};

// The brief labels carry their own padding.
constexpr time_line brief_time_lines[] = {
    {BINARY_TIME, "binary_res time  ", with(BINARY_RES), false},
    {HYPER_TIME, "hyper_res time   ", with(HYPER_RES), false},
    {NEG_HYPER_TIME, "neg_hyper   time ", with(NEG_HYPER_RES), false},
    {UR_TIME, "UR_res time      ", with(UR_RES), false},
    {PARA_INTO_TIME, "para_into time   ", with(PARA_INTO), false},
    {PARA_FROM_TIME, "para_from time   ", with(PARA_FROM), false},
    {LINKED_UR_TIME, "linked_ur time   ", with(LINKED_UR_RES), false},
    {FOR_SUB_TIME, "for_sub time     ", always, false},
    {BACK_SUB_TIME, "back_sub time    ", always, false},
    {CONFLICT_TIME, "conflict time    ", always, false},
    {DEMOD_TIME, "demod time       ", demod_used, false},
    {HOT_TIME, "  hot list time  ", hot_used, false},
};

// A list that was never created and one without clauses both count as empty.
bool list_used(const list *l)
{
    return l != nullptr && l->first != nullptr;
}

// The value matters only to IF_NONZERO. The other rules look at flags or lists as they are when
// the report is printed, so a hot counter above 0 is still left out while the hot list is empty.
bool holds(line_cond c, long value)
{
    switch (c.rule) {
    case ALWAYS:
        return true;
    case IF_FLAG:
        return flag(c.flag) != 0;
    case IF_HOT:
        return list_used(hot);
    case IF_NONZERO:
        return value != 0;
    case IF_DEMOD:
        // Evaluable symbols are rewritten without any demodulator, so there can be demodulation to
        // report even when the list is empty.
        return list_used(demodulators) || evaluable_symbols_seen;
    }
    return false;
}

void print_stats_header(std::FILE *fp)
{
    if (flag(SPLIT_CLAUSE) || flag(SPLIT_ATOM) || flag(SPLIT_WHEN_GIVEN))
        std::fprintf(fp, "\n------- statistics (process %d) -------\n", process_number());
    else
        std::fprintf(fp, "\n-------------- statistics -------------\n");
}

// The width is a parameter rather than s.width, so that the brief report can print the same row
// with its own padding.
void print_stat_line(std::FILE *fp, const stat_line &s, int width)
{
    long value = stats[s.stat];
    if (holds(s.cond, value))
        std::fprintf(fp, "%-*s%7ld\n", width, s.label, value);
}

void print_full_stats(std::FILE *fp)
{
    print_stats_header(fp);
    for (const stat_line &s : stat_lines)
        print_stat_line(fp, s, s.width);
}

void print_brief_stats(std::FILE *fp)
{
    print_stats_header(fp);
    // Using the counter as a subscript is valid only because the static_assert above fixes the row
    // order.
    for (const brief_line &b : brief_stat_lines)
        print_stat_line(fp, stat_lines[b.stat], b.width);
}

// "(h hr, m min, s sec)" of a whole number of seconds, after lead blanks.
void print_breakdown(std::FILE *fp, const char *lead, long s)
{
    // For 3725 seconds this gives 1 hr, then 125 left over, which is 2 min and 5 sec. Hours are
    // not folded into days: 90000 seconds print as 25 hr.
    std::fprintf(fp, "%s(%ld hr, %ld min, %ld sec)\n", lead, s / 3600, (s % 3600) / 60,
                 (s % 3600) % 60);
}

void print_time_totals(std::FILE *fp)
{
    std::fprintf(fp, "\n----------- times (seconds) -----------\n");
    // Read once, so that the decimal figure and the breakdown describe the same moment.
    std::int64_t user = user_cpu_ms();
    std::fprintf(fp, "user CPU time    %10.2f  ", static_cast<double>(user) / 1000.0);
    // The division drops the milliseconds while %10.2f rounds, so the two can differ: 59999 ms
    // prints as 60.00 beside 59 sec.
    print_breakdown(fp, "        ", static_cast<long>(user / 1000));
    std::int64_t sys = system_cpu_ms();
    std::fprintf(fp, "system CPU time  %10.2f  ", static_cast<double>(sys) / 1000.0);
    print_breakdown(fp, "        ", static_cast<long>(sys / 1000));
    long wall = static_cast<long>(wall_seconds() - start_wall_seconds);
    // Whole seconds need other blanks to stay aligned: 7 + 6 here plus a lead of 7 make 20
    // columns, as do 10 + 2 plus 8 in the CPU lines.
    std::fprintf(fp, "wall-clock time  %7ld      ", wall);
    print_breakdown(fp, "       ", wall);
}

// Taking the array by reference keeps its length N, so one loop serves both clock tables.
template <std::size_t N> void print_time_lines(std::FILE *fp, const time_line (&lines)[N])
{
    for (const time_line &t : lines) {
        // Clock rows have no counter, so 0 is passed; a row with the nonzero condition would never
        // print here.
        if (!holds(t.cond, 0))
            continue;
        double seconds = static_cast<double>(clock_value_ms(t.clock)) / 1000.0;
        if (t.narrow)
            std::fprintf(fp, "%s%9.2f\n", t.label, seconds);
        else
            std::fprintf(fp, "%s%10.2f\n", t.label, seconds);
    }
}

// Slots 1 to 99 fill ten rows, row r starting at 10 * r + 1, and slot 0 holds the count for all
// other subsumers. The table needs at least 100 slots.
void print_subsumer_table(std::FILE *fp)
{
    std::fprintf(fp, "\nForward subsumption counts, subsumer:number_subsumed.\n");
    for (int r = 0; r < 10; r++) {
        for (int k = 10 * r + 1; k <= 10 * r + 9; k++)
            std::fprintf(fp, "%2d:%-4ld ", k, subsumer_counts[k]);
        // The tenth column exists only in the first nine rows. In the last it would be 100, beyond
        // the numbers shown singly, so that row ends after 99.
        if (r < 9)
            std::fprintf(fp, "%2d:%-4ld\n", 10 * r + 10, subsumer_counts[10 * r + 10]);
        else
            std::fprintf(fp, "\n");
    }
    std::fprintf(fp, "All others: %ld.\n", subsumer_counts[0]);
}

// The counters reach the report through this, from any layer.
[[maybe_unused]] const bool writer_installed = (statistics_writer = write_statistics, true);

} // namespace

// Level 1 prints the brief tables and level 2 the full ones instead. Level 3 adds memory before
// them and the subsumer table after them, and level 4 puts the options first. Level 0 prints
// nothing.
void write_statistics(std::FILE *fp, int level)
{
    if (level > 3)
        write_options(fp);
    if (level > 2)
        print_mem(fp);
    if (level > 1) {
        print_full_stats(fp);
        print_time_totals(fp);
        print_time_lines(fp, full_time_lines);
    } else if (level == 1) {
        print_brief_stats(fp);
        print_time_totals(fp);
        print_time_lines(fp, brief_time_lines);
    }
    if (level > 2)
        print_subsumer_table(fp);
}

void periodic_report_at(float t)
{
    int step = parm(REPORT);
    if (step <= 0)
        return; // no reports; stepping by 0 would never pass t
    // 0 stands for no schedule yet. The first report falls due one step after time 0, not one step
    // after this call.
    if (next_report_time == 0)
        next_report_time = step;
    // However many due times have passed since the last call, one report is made for them all.
    if (t < next_report_time)
        return;
    std::printf("\n----- report at %9.2f seconds ----- %s", t, date_text());
    print_statistics(stdout, parm(STATS_LEVEL));
    // This notice goes to stderr, so it is still seen when stdout is redirected to a file.
    std::fprintf(stderr, "%cA report (%.2f seconds) has been sent to the output file.\n",
                 alert_char, t);
    // Jump straight past t: a long stretch without selections must not mean a long loop.
    next_report_time += step * std::floor((t - next_report_time) / step);
    // The jump leaves the due time at or before t, and this loop carries it strictly past. With
    // step 10, due time 10 and t = 25, the jump adds floor(1.5) = 1 step to give 20, and one pass
    // here gives 30.
    while (next_report_time <= t)
        next_report_time += step;
}

void periodic_report()
{
    // The division is done in double, and only the finished seconds are narrowed to float.
    periodic_report_at(static_cast<float>(static_cast<double>(user_cpu_ms()) / 1000.0));
}

void reset_report()
{
    // With 0 the next call to periodic_report_at starts the schedule again from the REPORT value
    // then in force.
    next_report_time = 0;
}

} // namespace tarlo
