// The statistics report at each level, the subsumer table and the periodic report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "search/report.h"

namespace tarlo {
namespace {

// Runs a printer against an in-memory stream and returns what it wrote. open_memstream allocates
// the buffer itself and hands over ownership, so it is released here with free. The parameter is a
// plain function pointer, so callers can pass a free function or a lambda without captures, but
// not a lambda that captures.
std::string capture(void (*print)(std::FILE *, int), int level)
{
    char *buf = nullptr;
    std::size_t len = 0;
    std::FILE *fp = open_memstream(&buf, &len);
    print(fp, level);
    // buf and len are only dependable after a flush or close, so the stream is closed before the
    // string is built. Reading them earlier could give a null pointer or a short length.
    std::fclose(fp);
    // Built from pointer and length, so a zero byte in the output would not cut the text short.
    // The copy must be made before the buffer is freed.
    std::string s(buf, len);
    std::free(buf);
    return s;
}

std::string render(int level)
{
    return capture(print_statistics, level);
}

std::string render_mem()
{
    // The lambda has no captures and so converts to the function pointer capture expects. Its int
    // parameter is ignored, and the 0 passed as level has no effect.
    return capture([](std::FILE *fp, int) { print_mem(fp); }, 0);
}

std::string render_options()
{
    return capture([](std::FILE *fp, int) { write_options(fp); }, 0);
}

// Every counter i holds 100 + i and every clock k holds k s + 10k ms, so each printed
// number names the counter or clock it came from; all flags start clear, lists are null.
class StatsReport : public ::testing::Test
{
  protected:
    // Saves each global before anything is changed. A test that alters a further global has to add
    // it both here and in TearDown, or the change leaks into tests that run later in the same
    // process.
    void SetUp() override
    {
        // The byte count comes from the global array, so each saved copy must be declared with the
        // same element type and length as its global. A shorter copy would be overrun here.
        std::memcpy(saved_flags, Flags, sizeof Flags);
        std::memcpy(saved_parms, Parms, sizeof Parms);
        std::memcpy(saved_stats, stats, sizeof stats);
        std::memcpy(saved_subsumers, subsumer_counts, sizeof subsumer_counts);
        std::memcpy(saved_clocks, clocks, sizeof clocks);
        saved_lists[0] = hot;
        saved_lists[1] = demodulators;
        saved_eval = evaluable_symbols_seen;
        saved_start = start_wall_seconds;
        saved_next = next_report_time;

        // Goes before the loop that clears the flags: parameters keep their default values, while
        // flags that default to on are turned off again. In the other order the defaults would
        // bring rule lines back into the expected reports.
        option_defaults();
        for (int i = 0; i < FLAG_SLOTS_USED; i++)
            Flags[i].val = 0;
        // The expected texts depend on the order of the counter enumeration: index 3 prints as 103
        // beside "binary_res generated". Inserting a counter in the middle shifts each later
        // number in the expected blocks.
        for (int i = 0; i < STAT_COUNT; i++)
            stats[i] = 100 + i;
        // The first two fields are seconds and microseconds. Clock 7 becomes 7 s and 70000 us and
        // prints as 7.07; clock 33 becomes 33 s and 330000 us and prints as 33.33. The scheme
        // gives distinct two-digit fractions as long as k stays below 100.
        for (int k = 0; k < MAX_CLOCKS; k++)
            clocks[k] = {k, 10000 * k, -1, -1, 0, 0};
        hot = nullptr;
        demodulators = nullptr;
        evaluable_symbols_seen = 0;
        // Starting the wall clock now keeps the elapsed time of a test near zero.
        // WallClockBreakdown moves this start back to get a known duration.
        start_wall_seconds = wall_seconds();
    }

    // Puts back what SetUp saved. The two list pointers matter most: use_list points the globals
    // at members of this fixture, which is destroyed after the test, so leaving them would leave
    // dangling pointers.
    void TearDown() override
    {
        std::memcpy(Flags, saved_flags, sizeof Flags);
        std::memcpy(Parms, saved_parms, sizeof Parms);
        std::memcpy(stats, saved_stats, sizeof stats);
        std::memcpy(subsumer_counts, saved_subsumers, sizeof subsumer_counts);
        std::memcpy(clocks, saved_clocks, sizeof clocks);
        hot = saved_lists[0];
        demodulators = saved_lists[1];
        evaluable_symbols_seen = saved_eval;
        start_wall_seconds = saved_start;
        next_report_time = saved_next;
    }

    // A list that counts as used; its first clause is never looked at.
    void use_list(list *&l, list &storage)
    {
        // Only a non-null first is wanted, so the address of the list itself stands in for a
        // clause and no clause has to be built. The pointer must not be followed: report code that
        // began to read the first clause would read a list as if it were a clause.
        storage.first = reinterpret_cast<clause *>(&storage);
        storage.last = storage.first;
        l = &storage;
    }

    // Value-initialised, and gtest builds a new fixture object for each test, so both lists start
    // out empty. HotListWithoutClausesCountsAsEmpty relies on that when it uses hot_storage
    // without filling it.
    list hot_storage{};
    list demod_storage{};

  private:
    // The saved entries are raw byte copies made with memcpy, so the entry types have to stay
    // trivially copyable. A std::string member in one of them would break both saving and
    // restoring.
    flag_entry saved_flags[MAX_FLAGS];
    parameter_entry saved_parms[MAX_PARMS];
    long saved_stats[STAT_COUNT];
    long saved_subsumers[SUBSUMER_SLOTS];
    clock_rec saved_clocks[MAX_CLOCKS];
    list *saved_lists[2];
    int saved_eval;
    std::int64_t saved_start;
    double saved_next;
};

// Doubles as the split point of a report. It begins with a newline of its own, so the statistics
// text cut off before it still ends with the newline of its last counter line.
const char *const TIMES_HEADER = "\n----------- times (seconds) -----------\n";

// The three total lines, whose values come from the system: checked by shape only.
// Returns the text after them.
std::string check_totals(const std::string &times)
{
    // Each line contributes four groups, the total followed by hours, minutes and seconds: 1 to 4
    // for user time, 5 to 8 for system time, 9 to 12 for wall-clock time. The leading blanks are
    // inside the total's group so that its width can be checked. Adding a group shifts the indexes
    // used below.
    static const std::regex totals(
        "user CPU time    ( *[0-9]+\\.[0-9]{2})          \\(([0-9]+) hr, ([0-9]+) min, ([0-9]+) "
        "sec\\)\n"
        "system CPU time  ( *[0-9]+\\.[0-9]{2})          \\(([0-9]+) hr, ([0-9]+) min, ([0-9]+) "
        "sec\\)\n"
        "wall-clock time  ( *[0-9]+)             \\(([0-9]+) hr, ([0-9]+) min, ([0-9]+) sec\\)\n");
    std::smatch m;
    // match_continuous ties the match to the start of the text, so a stray line between the times
    // header and the totals is a failure. The match refers into times rather than copying it, so
    // times must stay alive while m is used.
    EXPECT_TRUE(std::regex_search(times, m, totals, std::regex_constants::match_continuous))
        << times;
    // After a failed match there are no groups to examine. Returning an empty string lets the
    // caller's comparison fail as well, instead of checking widths that mean nothing.
    if (m.empty())
        return "";
    // The column widths include the padding: a CPU time fills 10 characters, as in six blanks
    // followed by 0.01, and the wall-clock time fills 7.
    EXPECT_EQ(m[1].length(), 10);
    EXPECT_EQ(m[5].length(), 10);
    EXPECT_EQ(m[9].length(), 7);
    for (int base : {2, 6}) // a unit test runs well under an hour
        EXPECT_EQ(m[base].str(), "0");
    return m.suffix().str();
}

// Splits a report at the times header: statistics before, clock lines after the totals.
void split_report(const std::string &report, std::string &statistics, std::string &clock_lines)
{
    // The results come back through reference parameters because ASSERT_NE can only be used in a
    // function returning void. A failed assertion leaves this helper but not the calling test,
    // which goes on with empty strings and then fails its own comparisons.
    std::size_t at = report.find(TIMES_HEADER);
    ASSERT_NE(at, std::string::npos) << report;
    statistics = report.substr(0, at);
    // The header is skipped first, since check_totals expects the user CPU line at the very start
    // of its text. What follows the totals is returned, and at level 3 that includes the subsumer
    // table as well as the clock lines.
    clock_lines = check_totals(report.substr(at + std::strlen(TIMES_HEADER)));
}

const char *const STATS_HEADER = "\n-------------- statistics -------------\n";

// Full statistics with binary_res and para_into only, the hot list unused, and two of
// the last four counters at zero.
const char *const FULL_STATS_FEW_RULES = "clauses given                100\n"
                                         "clauses generated            101\n"
                                         "  binary_res generated       103\n"
                                         "  para_into generated        107\n"
                                         "demod & eval rewrites        114\n"
                                         "clauses wt,lit,sk delete     115\n"
                                         "tautologies deleted          116\n"
                                         "clauses forward subsumed     117\n"
                                         "  (subsumed by sos)          119\n"
                                         "unit deletions               120\n"
                                         "factor simplifications       121\n"
                                         "clauses kept                 122\n"
                                         "new demodulators             124\n"
                                         "empty clauses                125\n"
                                         "clauses back demodulated     126\n"
                                         "clauses back subsumed        127\n"
                                         "usable size                  128\n"
                                         "sos size                     129\n"
                                         "demodulators size            130\n"
                                         "passive size                 131\n"
                                         "hot size                     132\n"
                                         "Kbytes malloced              133\n"
                                         "fpa argument overloads             137\n"
                                         "demodulations stopped by limit     139\n";

// The printing order is not the clock order: clock 29 stands between 14 and 15, and clock 31 is
// followed by 27. Comparison is byte for byte, so labels and their uneven spacing must stay
// exactly as the report prints them.
const char *const FULL_TIMES_FEW_RULES = "input time      0.00\n"
                                         "  clausify time      1.01\n"
                                         "binary_res time      3.03\n"
                                         "para_into time      7.07\n"
                                         "pre_process time     10.10\n"
                                         "  renumber time     11.11\n"
                                         "  demod time     12.12\n"
                                         "  order equalities    13.13\n"
                                         "  unit deleletion     14.14\n"
                                         "  factor simplify     29.29\n"
                                         "  weigh cl time     15.15\n"
                                         "  hints keep time     31.31\n"
                                         "  sort lits time     27.27\n"
                                         "  forward subsume     16.16\n"
                                         "  delete cl time     17.17\n"
                                         "  keep cl time     18.18\n"
                                         "    hints time     30.30\n"
                                         "  print_cl time     19.19\n"
                                         "  conflict time     20.20\n"
                                         "  new demod time     21.21\n"
                                         "post_process time     22.22\n"
                                         "  back demod time     23.23\n"
                                         "  back subsume     24.24\n"
                                         "  factor time     25.25\n"
                                         "  unindex time     26.26\n";

// Every rule flag, ancestor_subsume and process_input set, the hot list used, all
// counters nonzero.
const char *const FULL_STATS_ALL_RULES = "clauses given                100\n"
                                         "clauses generated            101\n"
                                         "  (hot clauses generated)    102\n"
                                         "  binary_res generated       103\n"
                                         "  hyper_res generated        104\n"
                                         "  neg_hyper_res generated    105\n"
                                         "  para_from generated        106\n"
                                         "  para_into generated        107\n"
                                         "  factors generated          108\n"
                                         "  gL rule generated          109\n"
                                         "  demod_inf generated        110\n"
                                         "  ur_res generated           111\n"
                                         "  linked_ur_res generated    112\n"
                                         "  back unit del. gen.        113\n"
                                         "demod & eval rewrites        114\n"
                                         "clauses wt,lit,sk delete     115\n"
                                         "tautologies deleted          116\n"
                                         "clauses forward subsumed     117\n"
                                         "cl not subsumed due to ancestor_subsume     118\n"
                                         "  (subsumed by sos)          119\n"
                                         "unit deletions               120\n"
                                         "factor simplifications       121\n"
                                         "clauses kept                 122\n"
                                         "  (hot clauses kept)         123\n"
                                         "new demodulators             124\n"
                                         "empty clauses                125\n"
                                         "clauses back demodulated     126\n"
                                         "clauses back subsumed        127\n"
                                         "usable size                  128\n"
                                         "sos size                     129\n"
                                         "demodulators size            130\n"
                                         "passive size                 131\n"
                                         "hot size                     132\n"
                                         "Kbytes malloced              133\n"
                                         "linked UR depth hits         134\n"
                                         "linked UR deduct hits        135\n"
                                         "cl deletes, too many vars          136\n"
                                         "fpa argument overloads             137\n"
                                         "fpa argument underloads            138\n"
                                         "demodulations stopped by limit     139\n";

// Has eight lines more than the block for few rules: 2.02 comes from process_input, 28.28 from the
// hot list, and 4.04, 5.05, 6.06, 8.08, 9.09 and 33.33 from the additional rules. The back unit
// deletion clock, 33, is printed with the rules and not at the end.
const char *const FULL_TIMES_ALL_RULES = "input time      0.00\n"
                                         "  clausify time      1.01\n"
                                         "  process input      2.02\n"
                                         "binary_res time      3.03\n"
                                         "hyper_res time      4.04\n"
                                         "neg_hyper_res time     5.05\n"
                                         "ur_res time      6.06\n"
                                         "para_into time      7.07\n"
                                         "para_from time      8.08\n"
                                         "linked_ur time      9.09\n"
                                         "back unit del time    33.33\n"
                                         "pre_process time     10.10\n"
                                         "  renumber time     11.11\n"
                                         "  demod time     12.12\n"
                                         "  order equalities    13.13\n"
                                         "  unit deleletion     14.14\n"
                                         "  factor simplify     29.29\n"
                                         "  weigh cl time     15.15\n"
                                         "  hints keep time     31.31\n"
                                         "  sort lits time     27.27\n"
                                         "  forward subsume     16.16\n"
                                         "  delete cl time     17.17\n"
                                         "  keep cl time     18.18\n"
                                         "    hints time     30.30\n"
                                         "  print_cl time     19.19\n"
                                         "  conflict time     20.20\n"
                                         "  new demod time     21.21\n"
                                         "post_process time     22.22\n"
                                         "  back demod time     23.23\n"
                                         "  back subsume     24.24\n"
                                         "  factor time     25.25\n"
                                         "  hot list time     28.28\n"
                                         "  unindex time     26.26\n";

// Matches slot k holding 2k and slot 0 holding 7. A row has ten entries, and a separating space
// follows each entry except the tenth. The last row has only the nine entries 91 to 99, so it
// keeps that space: "99:198" is followed by two blanks, "50:100" by one.
const char *const SUBSUMER_TABLE =
    "\nForward subsumption counts, subsumer:number_subsumed.\n"
    " 1:2     2:4     3:6     4:8     5:10    6:12    7:14    8:16    9:18   10:20  \n"
    "11:22   12:24   13:26   14:28   15:30   16:32   17:34   18:36   19:38   20:40  \n"
    "21:42   22:44   23:46   24:48   25:50   26:52   27:54   28:56   29:58   30:60  \n"
    "31:62   32:64   33:66   34:68   35:70   36:72   37:74   38:76   39:78   40:80  \n"
    "41:82   42:84   43:86   44:88   45:90   46:92   47:94   48:96   49:98   50:100 \n"
    "51:102  52:104  53:106  54:108  55:110  56:112  57:114  58:116  59:118  60:120 \n"
    "61:122  62:124  63:126  64:128  65:130  66:132  67:134  68:136  69:138  70:140 \n"
    "71:142  72:144  73:146  74:148  75:150  76:152  77:154  78:156  79:158  80:160 \n"
    "81:162  82:164  83:166  84:168  85:170  86:172  87:174  88:176  89:178  90:180 \n"
    "91:182  92:184  93:186  94:188  95:190  96:192  97:194  98:196  99:198  \n"
    "All others: 7.\n";

// A rule flag and a used hot list are set so that the higher levels would have lines to print.
// Level 0 must still give an empty string, without even a header.
TEST_F(StatsReport, LevelZeroPrintsNothing)
{
    use_list(hot, hot_storage);
    Flags[BINARY_RES].val = 1;
    EXPECT_EQ(render(0), "");
}

TEST_F(StatsReport, FullReportLeavesOutRulesThatAreOff)
{
    Flags[BINARY_RES].val = 1;
    Flags[PARA_INTO].val = 1;
    // A zero value drops the line of this counter, so 136 and 138 vanish while their neighbours
    // 137 and 139 stay. The other missing lines have other causes: rule flags that are clear, and
    // an unused hot list, which removes 102 and 123 but not the hot size line, 132.
    stats[TOO_MANY_VARS_COUNT] = 0;
    stats[FPA_UNDERLOAD_COUNT] = 0;
    std::string statistics, clock_lines;
    split_report(render(2), statistics, clock_lines);
    EXPECT_EQ(statistics, std::string(STATS_HEADER) + FULL_STATS_FEW_RULES);
    EXPECT_EQ(clock_lines, FULL_TIMES_FEW_RULES);
}

TEST_F(StatsReport, FullReportWithEveryRuleAndTheHotList)
{
    for (flag_index f :
         {BINARY_RES, HYPER_RES, NEG_HYPER_RES, PARA_FROM, PARA_INTO, FACTOR, GEOMETRIC_RULE,
          DEMOD_INF, UR_RES, LINKED_UR_RES, BACK_UNIT_DELETION, ANCESTOR_SUBSUME, PROCESS_INPUT})
        Flags[f].val = 1;
    use_list(hot, hot_storage);
    std::string statistics, clock_lines;
    split_report(render(2), statistics, clock_lines);
    EXPECT_EQ(statistics, std::string(STATS_HEADER) + FULL_STATS_ALL_RULES);
    EXPECT_EQ(clock_lines, FULL_TIMES_ALL_RULES);
}

// Has the same flags and zeroed counters as FullReportLeavesOutRulesThatAreOff and expects the
// same text. The only difference is a hot pointer that is not null, so a report that tested the
// pointer alone would print the hot lines here and fail.
TEST_F(StatsReport, HotListWithoutClausesCountsAsEmpty)
{
    hot = &hot_storage; // made by the input reader, but nothing in it
    Flags[BINARY_RES].val = 1;
    Flags[PARA_INTO].val = 1;
    stats[TOO_MANY_VARS_COUNT] = 0;
    stats[FPA_UNDERLOAD_COUNT] = 0;
    std::string statistics, clock_lines;
    split_report(render(2), statistics, clock_lines);
    EXPECT_EQ(statistics, std::string(STATS_HEADER) + FULL_STATS_FEW_RULES);
    EXPECT_EQ(clock_lines, FULL_TIMES_FEW_RULES);
}

TEST_F(StatsReport, SplittingFlagsNameTheProcess)
{
    for (flag_index f : {SPLIT_CLAUSE, SPLIT_ATOM, SPLIT_WHEN_GIVEN}) {
        // Each round must have exactly one splitting flag set, so the flag of the previous round
        // is cleared first. Otherwise a flag that failed to change the header could be hidden by
        // an earlier one.
        for (int i = 0; i < FLAG_SLOTS_USED; i++)
            Flags[i].val = 0;
        Flags[f].val = 1;
        for (int level : {1, 2}) {
            std::string report = render(level);
            // rfind with start position 0 can only match at the beginning, so a result of 0 means
            // the report starts with this text. The process header replaces the usual statistics
            // header at both levels.
            EXPECT_EQ(report.rfind("\n------- statistics (process 0) -------\nclauses given ", 0),
                      0u)
                << Flags[f].name << " level " << level << "\n"
                << report;
        }
    }
}

TEST_F(StatsReport, BriefReportWithHotListAndDemodulators)
{
    Flags[BINARY_RES].val = 1;
    Flags[UR_RES].val = 1;
    Flags[LINKED_UR_RES].val = 1;
    Flags[ANCESTOR_SUBSUME].val = 1; // no brief line of its own
    // Using the hot list brings in the lines with 102, 123 and 28.28, and using the demodulator
    // list brings in the 12.12 line. The brief report pads its labels differently from the full
    // one, so these strings cannot be shared with the FULL blocks.
    use_list(hot, hot_storage);
    use_list(demodulators, demod_storage);
    std::string statistics, clock_lines;
    split_report(render(1), statistics, clock_lines);
    EXPECT_EQ(statistics, std::string(STATS_HEADER) + "clauses given                100\n"
                                                      "clauses generated            101\n"
                                                      "  (hot clauses generated)    102\n"
                                                      "clauses kept                 122\n"
                                                      "  (hot clauses kept)    123\n"
                                                      "clauses forward subsumed     117\n"
                                                      "clauses back subsumed        127\n"
                                                      "Kbytes malloced              133\n");
    EXPECT_EQ(clock_lines, "binary_res time        3.03\n"
                           "UR_res time            6.06\n"
                           "linked_ur time         9.09\n"
                           "for_sub time          16.16\n"
                           "back_sub time         24.24\n"
                           "conflict time         20.20\n"
                           "demod time            12.12\n"
                           "  hot list time       28.28\n");
}

TEST_F(StatsReport, BriefReportRuleAndDemodLines)
{
    // One row of the table: the state to set up and the rule clock line expected from it. The
    // lines common to all rows and the demodulation line are added in the loop.
    struct brief_case
    {
        flag_index rule; // FLAG_SLOTS_USED: none
        bool demods;
        int evaluable;
        const char *times;
    };
    const char *const always = "for_sub time          16.16\n"
                               "back_sub time         24.24\n"
                               "conflict time         20.20\n";
    // The demodulation line has two independent triggers, and each gets a row of its own: the
    // para_into row has a used demodulator list, the para_from row has evaluable symbols and no
    // list. The first three rows have neither and expect no such line.
    const brief_case cases[] = {
        {FLAG_SLOTS_USED, false, 0, ""},
        {HYPER_RES, false, 0, "hyper_res time         4.04\n"},
        {NEG_HYPER_RES, false, 0, "neg_hyper   time       5.05\n"},
        {PARA_INTO, true, 0, "para_into time         7.07\n"},
        {PARA_FROM, false, 1, "para_from time         8.08\n"},
    };
    for (const brief_case &c : cases) {
        for (int i = 0; i < FLAG_SLOTS_USED; i++)
            Flags[i].val = 0;
        if (c.rule != FLAG_SLOTS_USED)
            Flags[c.rule].val = 1;
        // Undoes the previous row. The para_into row leaves demodulators in use, and without this
        // reset the para_from row would show its demodulation line even if the evaluable symbols
        // were ignored.
        demodulators = nullptr;
        if (c.demods)
            use_list(demodulators, demod_storage);
        evaluable_symbols_seen = c.evaluable;
        std::string statistics, clock_lines;
        split_report(render(1), statistics, clock_lines);
        EXPECT_EQ(statistics, std::string(STATS_HEADER) + "clauses given                100\n"
                                                          "clauses generated            101\n"
                                                          "clauses kept                 122\n"
                                                          "clauses forward subsumed     117\n"
                                                          "clauses back subsumed        127\n"
                                                          "Kbytes malloced              133\n");
        // Follows the order of the brief report: the rule's clock first, then the three fixed
        // lines, then the demodulation clock.
        std::string expected = std::string(c.times) + always;
        if (c.demods || c.evaluable)
            expected += "demod time            12.12\n";
        EXPECT_EQ(clock_lines, expected) << "case with rule slot " << c.rule;
    }
}

TEST_F(StatsReport, LevelThreeAddsMemoryAndSubsumerTable)
{
    Flags[BINARY_RES].val = 1;
    Flags[PARA_INTO].val = 1;
    stats[TOO_MANY_VARS_COUNT] = 0;
    stats[FPA_UNDERLOAD_COUNT] = 0;
    for (int k = 1; k < SUBSUMER_SLOTS; k++)
        subsumer_counts[k] = 2 * k;
    subsumer_counts[0] = 7;

    // Memory figures depend on what the process has allocated so far, so they cannot be written
    // down as fixed text. They are rendered just before the report and compared as its prefix;
    // pool allocations between the two calls could make them differ.
    std::string mem = render_mem();
    std::string report = render(3);
    // Fatal checks, because the code below cuts the report at mem.size(). substr throws if that
    // position lies past the end of the report.
    ASSERT_EQ(report.rfind("\n------------- memory usage ------------\n", 0), 0u);
    ASSERT_EQ(report.compare(0, mem.size(), mem), 0) << report;
    std::string statistics, clock_lines;
    split_report(report.substr(mem.size()), statistics, clock_lines);
    EXPECT_EQ(statistics, std::string(STATS_HEADER) + FULL_STATS_FEW_RULES);
    // The subsumer table comes after the last clock line with no header that split_report knows,
    // so it arrives as the tail of clock_lines.
    EXPECT_EQ(clock_lines, std::string(FULL_TIMES_FEW_RULES) + SUBSUMER_TABLE);
}

TEST_F(StatsReport, LevelFourStartsWithTheOptions)
{
    // Options and memory usage are rendered on their own and then expected back to back at the
    // front of the report: options from position 0, memory from options.size(), and the statistics
    // header right after both.
    std::string options = render_options();
    std::string mem = render_mem();
    std::string report = render(4);
    ASSERT_EQ(report.rfind("\n--------------- options ---------------\n", 0), 0u) << report;
    ASSERT_EQ(report.compare(0, options.size(), options), 0);
    ASSERT_EQ(report.compare(options.size(), mem.size(), mem), 0);
    EXPECT_EQ(report.compare(options.size() + mem.size(), std::strlen(STATS_HEADER), STATS_HEADER),
              0);
    EXPECT_NE(report.find("\nForward subsumption counts, subsumer:number_subsumed.\n"),
              std::string::npos);
}

TEST_F(StatsReport, WallClockBreakdown)
{
    // 1 hr, 2 min, 5 sec ago; the second may tick over while the report is made.
    start_wall_seconds = wall_seconds() - 3725;
    // 3725 seconds are 3600 + 120 + 5. If the second changes between setting the start and
    // printing, the report says 3726 and 6 sec, so both texts are accepted.
    std::string report = render(1);
    EXPECT_TRUE(report.find("wall-clock time     3725             (1 hr, 2 min, 5 sec)\n") !=
                    std::string::npos ||
                report.find("wall-clock time     3726             (1 hr, 2 min, 6 sec)\n") !=
                    std::string::npos)
        << report;
}

TEST(StatsSubsumers, IdsOutsideTheTableCountAsOthers)
{
    // This test does not use the fixture, so it saves and restores the one table it touches
    // itself.
    long saved[SUBSUMER_SLOTS];
    std::memcpy(saved, subsumer_counts, sizeof saved);
    std::memset(subsumer_counts, 0, sizeof subsumer_counts);
    // Ids 1 and 99 are the ends of the table's own range. The ids 0, 100, -5 and 12345 fall
    // outside it and all land in slot 0, which therefore ends at 4.
    for (int id : {1, 99, 99, 0, 100, -5, 12345})
        count_subsumer(id);
    EXPECT_EQ(subsumer_counts[1], 1);
    EXPECT_EQ(subsumer_counts[99], 2);
    EXPECT_EQ(subsumer_counts[0], 4);
    // Seven calls must add up to seven counts. This catches an id that is dropped or counted in a
    // slot the checks above do not look at.
    long total = 0;
    for (long c : subsumer_counts)
        total += c;
    EXPECT_EQ(total, 7);
    std::memcpy(subsumer_counts, saved, sizeof saved);
}

TEST_F(StatsReport, PeriodicReportSteps)
{
    Parms[REPORT].val = 5;
    Parms[STATS_LEVEL].val = 1;
    next_report_time = 0;
    struct step
    {
        float t;
        bool reported;
        double next_after;
    };
    // A jump from 4 to 12 seconds gives one report, and the next is due at 15.
    const step steps[] = {
        {0.5f, false, 5},    {4.0f, false, 5},  {12.0f, true, 15},
        {14.99f, false, 15}, {15.0f, true, 20}, {20.5f, true, 25},
    };
    // The steps share next_report_time, so their order matters. With an interval of 5, the call at
    // 0.5 only sets the first due time to 5; 14.99 is still too early, while 15.0 is already due,
    // so reaching the due time counts; 20.5 moves it on to 25.
    for (const step &s : steps) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The time is an argument, so the test need not wait for real seconds to pass. Both
        // streams are captured around this single call because the report goes to standard output
        // and the short note to standard error.
        periodic_report_at(s.t);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(next_report_time, s.next_after) << "at t=" << s.t;
        if (!s.reported) {
            EXPECT_EQ(out, "") << "at t=" << s.t;
            EXPECT_EQ(err, "") << "at t=" << s.t;
            continue;
        }
        char head[64], note[96];
        // The heading ends in a space and the date follows on the same line, so the length of head
        // is also the offset at which the date text begins.
        std::snprintf(head, sizeof head, "\n----- report at %9.2f seconds ----- ", s.t);
        std::snprintf(note, sizeof note,
                      "%cA report (%.2f seconds) has been sent to the output file.\n", alert_char,
                      s.t);
        EXPECT_EQ(err, note);
        ASSERT_EQ(out.rfind(head, 0), 0u) << out;
        // asctime text: "Www Mmm dd hh:mm:ss yyyy\n", then the report at stats_level.
        std::string rest = out.substr(std::strlen(head));
        EXPECT_TRUE(std::regex_search(rest, std::regex("^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                                       "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n")))
            << rest;
        // The asctime text is 25 characters long, 24 plus its newline, so the report body starts
        // at offset 25. The plain statistics header is right here because no splitting flag is
        // set.
        EXPECT_EQ(rest.substr(25).rfind(std::string(STATS_HEADER) + "clauses given  ", 0), 0u)
            << rest;
    }
}

TEST_F(StatsReport, PeriodicReportLongJumpAndNoReports)
{
    Parms[STATS_LEVEL].val = 0;
    Parms[REPORT].val = 1;
    next_report_time = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // 1.0e7 is below 2 to the power 24, so the float holds it exactly and the comparison with
    // 1.0e7 + 1 needs no tolerance. The output is captured only to keep it out of the test log;
    // just the new due time is checked.
    periodic_report_at(1.0e7f); // far past: one report, next due right after t
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(next_report_time, 1.0e7 + 1);

    // With an interval of 0, repeatedly adding it could never move the due time past t. The call
    // must leave next_report_time as it was and print nothing.
    Parms[REPORT].val = 0; // no stepping at all
    next_report_time = 0;
    testing::internal::CaptureStdout();
    periodic_report_at(3.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(next_report_time, 0);
}

} // namespace
} // namespace tarlo
