// Start-up, the given-clause loop and the end of the search.
#include "search/loop.h"
#include "search/report.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/clocks.h"
#include "base/limits.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/weight.h"
#include "core/pool.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "inference/geometric.h"
#include "language/ops.h"
#include "search/commands.h"
#include "search/interact.h"
#include "search/process.h"
#include "simplify/eval.h"
#include "simplify/imd_tree.h"
#include "strategy/hints.h"
#include "strategy/split.h"

namespace tarlo {

// Runs the prover from start-up to exit on a thread with a large stack. Globals are set up first,
// then the input is read into the clause lists, and then the loop repeatedly takes a clause out of
// sos, moves it to usable and draws inferences from it. The limits are tested between rounds, and
// the run ends through an exit status, not by returning. Selection by weight uses two heaps that
// are updated lazily from the stamps of sos, with a plain scan of the list when the stamps cannot
// be relied on for its order.
std::FILE *null_stream = nullptr;

namespace {

// Deep terms are walked recursively; the prover thread gets this much stack.
constexpr std::size_t PROVER_STACK_BYTES = std::size_t{1} << 30;

// Packs the arguments behind the single void pointer a thread body receives. It lives in the frame
// of run_on_big_stack, which waits for the thread.
struct prover_args
{
    int argc;
    char **argv;
};

struct big_stack_call
{
    void (*body)(void *);
    void *arg;
};

// Loop state.
int search_level = 0;
// The clause id from which the next level begins under sos_queue. Zero lets the first given clause
// open level 1.
int next_level_first_id = 0;

// Nothing to do on this platform; kept as the place for one.
void platform_hook(int, char **) {}

// A write sink used when /dev/null cannot be opened.
ssize_t discard_write(void *, const char *, size_t n)
{
    // Reporting all n bytes as written keeps the stream from going into its error state.
    return static_cast<ssize_t>(n);
}

std::FILE *open_null_stream()
{
    std::FILE *fp = std::fopen("/dev/null", "w");
    if (!fp) {
        cookie_io_functions_t sink = {nullptr, discard_write, nullptr, nullptr};
        fp = fopencookie(nullptr, "w", sink);
    }
    return fp;
}

void *big_stack_thread(void *p)
{
    auto *call = static_cast<big_stack_call *>(p);
    call->body(call->arg);
    return nullptr;
}

void run_tarlo_main(void *p)
{
    auto *a = static_cast<prover_args *>(p);
    tarlo_main(a->argc, a->argv);
}

// 1 when n is a multiple of ratio + 1, computed without overflow at INT_MAX.
bool ratio_turn(long n, int ratio)
{
    // The count is taken before the selected clause is added to it, so ratio 3 has its turn at 0,
    // 4, 8 and so on. A ratio of -1 would make the divisor zero; callers exclude it first.
    return n % (static_cast<long long>(ratio) + 1) == 0;
}

void print_list_at_end(const char *name, list *l)
{
    std::printf("\nlist(%s).\n", name);
    print_clause_list(stdout, l);
}

// Every layer ends an orderly stop through this.
[[maybe_unused]] const bool end_writer_installed =
    (end_of_search_writer = write_end_of_search, true);

} // namespace

int process_number()
{
    return 0;
}

int run_on_big_stack(int argc, char **argv)
{
    prover_args a{argc, argv};
    return run_body_on_big_stack(run_tarlo_main, &a);
}

// The call record sits in this frame and is read by the new thread, so the join is also what keeps
// it alive.
int run_body_on_big_stack(void (*body)(void *), void *arg)
{
    big_stack_call call{body, arg};
    pthread_attr_t attr;
    pthread_t tid;
    if (pthread_attr_init(&attr) == 0 &&
        pthread_attr_setstacksize(&attr, PROVER_STACK_BYTES) == 0 &&
        pthread_create(&tid, &attr, big_stack_thread, &call) == 0) {
        pthread_attr_destroy(&attr);
        pthread_join(tid, nullptr);
        return ABNORMAL_END_EXIT; // not reached: the prover always exits
    }
    // No thread with a big stack: run on this one.
    body(arg);
    return ABNORMAL_END_EXIT;
}

void print_start_banner(int argc, char **argv)
{
    std::printf("----- Tarlo %s, %s -----\n", TARLO_VERSION, TARLO_DATE);

    const char *user = "???";
    if (struct passwd *pw = getpwuid(getuid()); pw && pw->pw_name)
        user = pw->pw_name;
    char host[64];
    if (gethostname(host, sizeof host) != 0 || host[0] == '\0')
        std::strcpy(host, "???");
    // gethostname may leave a truncated name without a terminator, so the last byte is set before
    // printing.
    host[sizeof host - 1] = '\0';
    std::printf("The process was started by %s on %s, %s", user, host, date_text());

    std::printf("The command was \"");
    for (int i = 0; i < argc; i++)
        std::printf("%s%s", argv[i], i < argc - 1 ? " " : "");
    std::printf("\".");
    if (process_number() != 0)
        std::printf("  The process ID is %d.\n\n", process_number());
    else
        std::printf("\n\n");
}

void initialize_globals()
{
    // Taken first, so that elapsed wall time also covers the rest of the set-up and the input.
    start_wall_seconds = wall_seconds();
    clock_reset_all();
    option_defaults();
    init_attributes();
    null_stream = open_null_stream();
    alert_char = 7;
    declare_builtin_symbols();
    declare_builtin_operators();
    declare_foreign_functions();
    // The format is copied as plain text through "%s"; used as the format itself, it would ask for
    // a number that is not passed.
    std::snprintf(float_format_text, sizeof float_format_text, "%s", "%.12f");
    init_discrimination_trees();
    init_fpa_indexes();
}

void prepare_input(int, char **)
{
    // The lists must exist before the commands are read, since the input is filed in them.
    create_clause_lists();

    {
        // The guard's block ends before process_input_lists, so input time covers the reading
        // only.
        clock_guard timing(INPUT_TIME);
        read_input_commands(stdin, stdout);
    }

    process_input_lists();
}

// Tests the limits in a fixed order, so when several are reached together the first one names the
// reason. A limit of -1 is off, and reaching a limit is enough: max_given 10 stops once 10 clauses
// have been given.
int stop_status()
{
    check_stop_requests();
    long given = stats[GIVEN_COUNT];
    long generated = stats[GENERATED_COUNT];
    long kept = stats[KEPT_COUNT];
    std::int64_t seconds = limit_seconds_used();

    if (parm(MAX_GIVEN) != -1 && given >= parm(MAX_GIVEN))
        return MAX_GIVEN_EXIT;
    if (parm(MAX_SECONDS) != -1 && seconds >= parm(MAX_SECONDS))
        return MAX_SECONDS_EXIT;
    if (parm(MAX_GEN) != -1 && generated >= parm(MAX_GEN))
        return MAX_GEN_EXIT;
    if (parm(MAX_KEPT) != -1 && kept >= parm(MAX_KEPT))
        return MAX_KEPT_EXIT;
    return CONTINUE_SEARCH;
}

namespace {

// The strict comparison keeps the earliest of equal weights: for 5, 3, 3 the second clause is
// returned. An empty or null list gives null.
clause *scan_lightest(list *l, bool geometric_only)
{
    clause *best = nullptr;
    for (clause *c = l ? l->first : nullptr; c; c = c->next_in_list)
        if ((!geometric_only || has_geometric_history(c)) &&
            (!best || c->selection_weight < best->selection_weight))
            best = c;
    return best;
}

// The clauses of sos by pick weight, then by place in the list (stamps increase
// along it), in two heaps: all of them, and those made by the geometric rule. Their
// top is the first lightest clause once the stale entries above it are dropped. A
// clause gets its pick weight before the next selection and keeps it while in sos.
struct pick_entry
{
    int weight;
    std::uint32_t stamp;
    // Staleness is looked up by id, so that c is followed only after the clause is known to be
    // still in sos.
    int id;
    clause *c;
};

// The heaps put their greatest entry on top: the lightest, then the oldest.
bool picked_later(const pick_entry &a, const pick_entry &b)
{
    // The standard heap puts on top the entry that no other should precede. Of (weight 5, stamp
    // 10), (3, 20) and (3, 15), that is (3, 15).
    if (a.weight != b.weight)
        return a.weight > b.weight;
    return a.stamp > b.stamp;
}

struct pick_heap
{
    std::vector<pick_entry> entries;

    void push(const pick_entry &e)
    {
        entries.push_back(e);
        std::push_heap(entries.begin(), entries.end(), picked_later);
    }
    void pop()
    {
        std::pop_heap(entries.begin(), entries.end(), picked_later);
        entries.pop_back();
    }
    // The first lightest clause still in sos, or null.
    clause *top()
    {
        while (!entries.empty()) {
            const pick_entry &e = entries.front();
            // The clause has left sos since it was filed, or has come back under another stamp and
            // so has a newer entry.
            if (sos_stamp_of(e.id) != e.stamp) {
                pop();
                continue;
            }
            if (e.c->selection_weight != e.weight) {
                // Reweighed while in sos: file it again under its weight.
                pick_entry again = e;
                // e refers into the vector, so the copy has to be complete before pop changes it.
                again.weight = e.c->selection_weight;
                pop();
                push(again);
                continue;
            }
            // The entry stays in the heap. Once the clause is taken out of sos its stamp no longer
            // matches, and a later call drops the entry.
            return e.c;
        }
        return nullptr;
    }
    // Drops the stale entries once they outnumber the live ones.
    void compact(long live)
    {
        // The slack avoids frequent rebuilding: with 1000 live clauses, nothing happens up to 3024
        // entries.
        if (static_cast<long>(entries.size()) <= 2 * live + 1024)
            return;
        std::erase_if(entries, [](const pick_entry &e) { return sos_stamp_of(e.id) != e.stamp; });
        // Erasing from the middle destroys the heap order, so it is built anew.
        std::make_heap(entries.begin(), entries.end(), picked_later);
    }
};

pick_heap all_picks;
pick_heap geometric_picks;
const list *picks_list = nullptr; // the sos the heaps were built from
// A member of this file and not a local, so that its storage is reused from one selection to the
// next.
std::vector<sos_entry> new_in_sos;

void file_pick(const sos_entry &s)
{
    pick_entry e{s.c->selection_weight, s.stamp, s.id, s.c};
    all_picks.push(e);
    if (has_geometric_history(s.c))
        geometric_picks.push(e);
}

// Brings the heaps up to date with sos; false when sos's order is not known from its
// stamps, so that selection has to scan.
bool update_picks()
{
    if (!sos_stamps_in_order())
        return false;
    new_in_sos.clear();
    // The appends are collected even when the list has changed, and then a full rebuild makes them
    // superfluous. The first call rebuilds as well, because picks_list starts out null.
    if (!take_sos_appends(&new_in_sos) || picks_list != sos) {
        picks_list = sos;
        all_picks.entries.clear();
        geometric_picks.entries.clear();
        for (clause *c = first_clause(sos); c; c = c->next_in_list)
            file_pick({c, c->id, sos_stamp_of(c->id)});
        return true;
    }
    // A clause appended since the last selection may already have left sos again; its stamp then
    // differs and it is not filed.
    for (const sos_entry &s : new_in_sos)
        if (sos_stamp_of(s.id) == s.stamp)
            file_pick(s);
    all_picks.compact(stats[SOS_SIZE]);
    // The size of all of sos serves as an upper bound here, because the geometric clauses in it
    // are not counted separately.
    geometric_picks.compact(stats[SOS_SIZE]);
    return true;
}

// Debug builds compare the heap's answer with a full scan and abort on a difference, so a change
// to stamps or weights that misleads the heaps shows up at once. With NDEBUG the clause passes
// through unchecked.
clause *checked_pick(clause *c, list *l, bool geometric_only)
{
#ifndef NDEBUG
    if (c != scan_lightest(l, geometric_only)) {
        std::fprintf(stderr, "sos selection index disagrees with the scan.\n");
        std::abort();
    }
#else
    (void)l;
    (void)geometric_only;
#endif
    return c;
}

} // namespace

clause *lightest_clause(list *l)
{
    // The heaps describe sos alone; other lists, and an sos whose order is not known from its
    // stamps, are scanned.
    if (l != sos || !update_picks())
        return scan_lightest(l, false);
    return checked_pick(all_picks.top(), l, false);
}

clause *lightest_geometric_clause(list *l)
{
    if (l != sos || !update_picks())
        return scan_lightest(l, true);
    return checked_pick(geometric_picks.top(), l, true);
}

clause *select_given()
{
    // No answer from the terminal falls through to the automatic rules below, so the search goes
    // on.
    if (flag(INTERACTIVE_GIVEN))
        if (clause *c = ask_given_clause())
            return c;
    if (flag(SOS_QUEUE))
        return sos->first;
    if (flag(SOS_STACK))
        return sos->last;

    // When both ratios have their turn at the same count, the oldest clause wins over the
    // geometric one. A geometric turn without such a clause in sos falls back to the lightest.
    long n = stats[GIVEN_COUNT];
    int p = parm(PICK_GIVEN_RATIO);
    int g = parm(GEO_GIVEN_RATIO);
    if (p != -1 && ratio_turn(n, p))
        return sos->first;
    if (g != -1 && ratio_turn(n, g))
        if (clause *c = lightest_geometric_clause(sos))
            return c;
    return lightest_clause(sos);
}

// From here until the loop appends it to usable, the clause is in neither sos nor usable.
clause *take_given()
{
    clause *c = select_given();
    if (c)
        rem_from_list(c);
    return c;
}

void write_end_of_search()
{
    std::printf("\n============ end of search ============\n");
    // The lists have to be printed before the memory is released, which frees them and nulls their
    // pointers.
    if (flag(PRINT_LISTS_AT_END)) {
        print_list_at_end("usable", usable);
        print_list_at_end("sos", sos);
        print_list_at_end("demodulators", demodulators);
        std::printf("\n");
    }
    if (flag(FREE_ALL_MEM))
        release_all_memory();
    print_statistics(stdout, parm(STATS_LEVEL));
    if (stats[EMPTY_CLAUSE_COUNT] > 0)
        std::printf("\nThat finishes the proof of the theorem.\n");
    std::printf("\nProcess %d finished %s", process_number(), date_text());
    std::fflush(stdout);
}

void release_all_memory()
{
    for (list **lp : {&usable, &sos, &passive, &demodulators}) {
        list *l = *lp;
        if (!l)
            continue;
        // Each round starts from the head again, because remove_clause has just unlinked the
        // previous one.
        while (clause *c = first_clause(l)) {
            remove_clause(c);
            // This mirrors how the clauses were filed: the search loop enters a clause in the
            // clash index when it moves it to usable.
            if (l == usable)
                unindex_clash_literals(c);
            if (l != demodulators)
                unindex_literals(c);
            cl_del_int(c);
        }
        free_list(l);
        *lp = nullptr;
    }
    free_weight_lists();
    clear_hint_weights();
    flush_deferred_frees();
    // The symbol table goes last, after the clauses, weight lists and deferred frees have been
    // dealt with.
    free_symbol_table();
}

void tarlo_main(int argc, char **argv)
{
    // Has to run on this thread, since the floor is computed from the calling thread's own stack.
    set_stack_floor();
    install_new_handler();
    platform_hook(argc, argv);
    print_start_banner(argc, argv);
    initialize_globals();
    prepare_input(argc, argv);
    search_after_input();
}

void create_clause_lists()
{
    usable = get_list();
    sos = get_list();
    demodulators = get_list();
    passive = get_list();
    hot = get_list();
    hints = get_list();
}

void search_after_input()
{
    if (input_error_count != 0) {
        std::fprintf(stderr, "\n%ld input errors were found.%c\n\n", input_error_count, alert_char);
        std::printf("%ld input errors were found.\n", input_error_count);
        exit_with(INPUT_ERROR_EXIT);
    }

    // The limits are tested before a clause is taken. If one already holds, given stays null, the
    // loop is skipped and the stop at the end reports it.
    int status = stop_status();
    clause *given = nullptr;
    if (status == CONTINUE_SEARCH) {
        if (parm(SPLIT_GIVEN) == 0)
            case_splitting_notice();
        given = take_given();
    }
    if (flag(LOG_FOR_VIZOR))
        vizor_log = open_vizor_log();
    std::printf("\n=========== start of search ===========\n");
    std::fflush(stdout);

    while (given) {
        if (status != CONTINUE_SEARCH)
            break;
        // Under sos_queue, a clause with an id at or above the mark was made after the current
        // level began. If the next free id is 12 when level 1 starts, level 2 starts with the
        // first given clause numbered 12 or more.
        if (flag(SOS_QUEUE) && given->id >= next_level_first_id) {
            search_level++;
            next_level_first_id = next_clause_id();
            std::printf("\nStarting on level %d, last kept clause of level %d is %d.\n\n",
                        search_level, search_level - 1, next_level_first_id - 1);
            std::fprintf(stderr,
                         "\n%cStarting on level %d, last kept clause of level %d is %d.\n\n",
                         alert_char, search_level, search_level - 1, next_level_first_id - 1);
        }
        if (flag(LOG_FOR_VIZOR))
            write_vizor_record(vizor_log);
        stats[GIVEN_COUNT]++;
        if (flag(PRINT_GIVEN)) {
            std::printf("\ngiven clause #%ld: ", stats[GIVEN_COUNT]);
            std::printf("(wt=%d) ", given->selection_weight);
            print_clause(stdout, given);
            std::fflush(stdout);
        }
        if (only_false_literals(given)) {
            // A contradiction in the input: nothing to infer from, the proof to report.
            empty_given_clause(given);
        } else {
            // The clause is indexed and put in usable before the rules run, so they find it there
            // among the other usable clauses.
            index_clash_literals(given);
            append_cl(usable, given);
            apply_inference_rules(given);
        }

        // Testing for a positive value first avoids a remainder by zero. With 100, the dialogue
        // opens after 100, 200, 300 given clauses.
        if (parm(INTERRUPT_GIVEN) > 0 && stats[GIVEN_COUNT] % parm(INTERRUPT_GIVEN) == 0) {
            std::fprintf(stderr, "\n%c%ld clauses have been given.\n", alert_char,
                         stats[GIVEN_COUNT]);
            interact();
        }

        status = stop_status();
        // Goes back to the loop head, which breaks on the status. No further clause is taken, so
        // sos is left whole for the closing report.
        if (status != CONTINUE_SEARCH)
            continue;
        // The count grows by one each round, so equality holds in one round only and the weight
        // limit is changed once.
        if (parm(CHANGE_LIMIT_AFTER) == stats[GIVEN_COUNT]) {
            Parms[MAX_WEIGHT].val = parm(NEW_MAX_WEIGHT);
            std::printf("\nreducing weight limit to %d.\n", parm(NEW_MAX_WEIGHT));
        }
        if (splitting_requested())
            case_splitting_notice();
        // Null when nothing is left to select, which ends the loop with the status still
        // CONTINUE_SEARCH.
        given = take_given();
        if (given && parm(REPORT) > 0)
            periodic_report();
    }

    // An unchanged status means the loop ran out of clauses; any other status is a limit, reported
    // under its option's name.
    if (status == CONTINUE_SEARCH) {
        std::fprintf(stderr, "\n%cSearch stopped because sos empty.\n\n", alert_char);
        std::printf("\nSearch stopped because sos empty.\n");
        end_of_search_report();
        exit_with(SOS_EMPTY_EXIT);
    }
    stop_by_option(status);
}

void reset_loop()
{
    if (null_stream)
        std::fclose(null_stream);
    null_stream = nullptr;
    search_level = 0;
    next_level_first_id = 0;
    // The heaps hold pointers to clauses, so they are emptied along with the rest; the null
    // picks_list makes the next selection rebuild them.
    all_picks = pick_heap{};
    geometric_picks = pick_heap{};
    picks_list = nullptr;
    new_in_sos.clear();
}

} // namespace tarlo
