// The strategy table and the schedules. The table is also read by the measuring
// scripts in bench/, so each entry stays on one line: {"name", PLACE_..., "commands"},
// with the weight margin and the relevance tolerance after the commands when set.
#include "front/strategies.h"

#include <cstring>

#include "clause/clause.h"
#include "clause/lists.h"
#include "core/term.h"

namespace tarlo {

// Quiet printing and a memory limit per process, shared by the manual strategies.
#define QUIET                                                                                      \
    "clear(print_kept). clear(print_new_demod). clear(print_back_demod). clear(print_back_sub). "
// The figure is in kilobytes, 250 MB. An entry uses either this or SELECT, which brings its own
// limit of 1000000. The trailing space matters: adjacent literals are joined as they stand, and it
// keeps the period of this command apart from the next command.
#define MEM "assign(max_mem, 250000). "
// Binary resolution on selected literals: everything goes to sos; back subsumption is
// off, as it finds next to nothing there and costs most of the time. The derived rules
// it keeps fill 250 MB within seconds, so these get 1 GB.
#define SELECT                                                                                     \
    "assign(max_mem, 1000000). set(binary_res). set(factor). set(unit_deletion). "                 \
    "clear(back_sub). "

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
    {"auto_fit2", PLACE_AUTO, "set(auto). " MEM, 2},
    {"auto_fit6", PLACE_AUTO, "set(auto). " MEM, 6},
    {"auto_fit12", PLACE_AUTO, "set(auto). " MEM "assign(pick_given_ratio, 2).", 12},
    {"auto2_fit4", PLACE_AUTO, "set(auto2). " MEM, 4},
    {"sine_auto", PLACE_AUTO, "set(auto). " MEM, -1, 2.0},
    {"sine_auto2", PLACE_AUTO, "set(auto2). " MEM, -1, 2.0},
    {"sine_binary", PLACE_GOAL, QUIET MEM "set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 3.0},
    {"sine_kb_binary", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 2). assign(max_weight, 24).", -1, 3.0},
    {"auto_w30r2", PLACE_AUTO, "set(auto). " MEM "assign(max_weight, 30). assign(pick_given_ratio, 2)."},
    {"auto_vars4", PLACE_AUTO, "set(auto). " MEM "assign(max_distinct_vars, 4). assign(max_weight, 36)."},
    {"auto_age", PLACE_AUTO, "set(auto). " MEM "assign(pick_given_ratio, 1)."},
    {"hyper_goal", PLACE_GOAL, QUIET MEM "set(hyper_res). set(neg_hyper_res). set(unit_deletion). set(factor). assign(pick_given_ratio, 3)."},
    {"auto2_w30", PLACE_AUTO, "set(auto2). " MEM "assign(max_weight, 30). assign(pick_given_ratio, 3)."},
    {"kb_binary_w24", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 2). assign(max_weight, 24)."},
    {"kb_hyper_goal", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(hyper_res). set(ur_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 3). assign(max_weight, 30)."},
    {"para_units_goal", PLACE_GOAL, QUIET MEM "set(binary_res). set(factor). set(unit_deletion). set(para_from). set(para_into). set(para_from_units_only). set(para_into_units_only). set(dynamic_demod_all). set(back_demod). set(lrpo). assign(pick_given_ratio, 3). assign(max_weight, 30)."},
    {"sel_wt", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "heaviest"},
    {"sel_r20", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, 20).", -1, 0, "heaviest"},
    {"sel_fit8", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, 4).", 8, 0, "heaviest"},
    {"sel_bs", PLACE_ALL, QUIET "assign(max_mem, 1000000). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4).", -1, 0, "heaviest"},
    {"sel_max_wt", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "heaviest_max"},
    {"sine1_auto2", PLACE_AUTO, "set(auto2). " MEM, -1, 1.5},
    {"sine1_kb_binary", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 2). assign(max_weight, 24).", -1, 1.5},
    {"binary_queue", PLACE_GOAL, QUIET MEM "set(binary_res). set(factor). set(unit_deletion). set(sos_queue)."},
    {"sine_kb_queue", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). set(sos_queue).", -1, 3.0},
    {"sine_hyper_goal", PLACE_GOAL, QUIET MEM "set(hyper_res). set(neg_hyper_res). set(unit_deletion). set(factor). assign(pick_given_ratio, 3).", -1, 2.0},
    {"sine_kb_hyper_goal", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(hyper_res). set(ur_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 3). assign(max_weight, 30).", -1, 2.0},
    {"sine_para_units_goal", PLACE_GOAL, QUIET MEM "set(binary_res). set(factor). set(unit_deletion). set(para_from). set(para_into). set(para_from_units_only). set(para_into_units_only). set(dynamic_demod_all). set(back_demod). set(lrpo). assign(pick_given_ratio, 3). assign(max_weight, 30).", -1, 2.0},
    {"sine1_kb_hyper_goal", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(hyper_res). set(ur_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 3). assign(max_weight, 30).", -1, 1.5},
    {"okb_binary", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, nullptr, true},
    {"okb_binary_w24", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 2). assign(max_weight, 24).", -1, 0, nullptr, true},
    {"okb_both", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). set(para_from_right). set(para_into_right). clear(eq_units_both_ways). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, nullptr, true},
    {"oauto", PLACE_AUTO, "set(auto). " MEM, -1, 0, nullptr, true},
    {"oauto2", PLACE_AUTO, "set(auto2). " MEM, -1, 0, nullptr, true},
    {"oauto2_w30", PLACE_AUTO, "set(auto2). " MEM "assign(max_weight, 30). assign(pick_given_ratio, 3).", -1, 0, nullptr, true},
    {"okb_all", PLACE_ALL, QUIET MEM "set(knuth_bendix). assign(pick_given_ratio, 4).", -1, 0, nullptr, true},
    {"sine_okb_binary", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 2). assign(max_weight, 24).", -1, 3.0, nullptr, true},
    {"okb_sel", PLACE_ALL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, "heaviest", true},
    {"okb_sel_goal", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, "heaviest", true},
    {"okb_selmax", PLACE_ALL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, "heaviest_max", true},
    {"okb_selmax_goal", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, "heaviest_max", true},
    {"ord_goal", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, 4).", -1, 0, "heaviest_ord_max", false, 10},
    {"ord_goal_wt", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "heaviest_ord_max", false, 10},
    {"sel_goal", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "heaviest_max", false, 10},
    {"omax_wt", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "maximal"},
    {"sel_lit4", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "heaviest_max", false, 0, 4},
    {"sel_lit10", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "heaviest_max", false, 0, 10},
    {"sel_lit2", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "heaviest_max", false, 0, 2},
    {"sel_fit8_lit4", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, 4).", 8, 0, "heaviest", false, 0, 4},
    {"ord_lit4", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, -1).", -1, 0, "heaviest_ord_max", false, 10, 4},
    {"omax_fit8", PLACE_ALL, QUIET SELECT "assign(pick_given_ratio, 4).", 8, 0, "maximal"},
    {"okb_selmax_def", PLACE_ALL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, "heaviest_max", true, 0, 0, "definitions"},
    {"okb_selmax_dfreq", PLACE_ALL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, "heaviest_max", true, 0, 0, "definitions_frequency"},
    {"okb_selmax_freq", PLACE_ALL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, "heaviest_max", true, 0, 0, "frequency"},
    {"okb_sel_def", PLACE_ALL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, "heaviest", true, 0, 0, "definitions"},
    {"okb_binary_def", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, nullptr, true, 0, 0, "definitions"},
    {"kb_binary_def", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 4). assign(max_weight, 40).", -1, 0, nullptr, false, 0, 0, "definitions"},
    {"sine_okb_def", PLACE_GOAL, QUIET MEM "set(knuth_bendix). set(binary_res). set(factor). set(unit_deletion). assign(pick_given_ratio, 2). assign(max_weight, 24).", -1, 3.0, nullptr, true, 0, 0, "definitions"},
};
// clang-format on

const int strategy_count = static_cast<int>(sizeof strategy_table / sizeof strategy_table[0]);

// The features of a problem with no clauses yet, to be refined by add_clause_features. Unit, horn
// and ground say something about all clauses, so they start true and one counterexample clears
// them. Equality says that some clause has it, so it starts false. Left as it is, the result for a
// clause problem falls into class cnf_horn.
problem_features empty_features(bool fof)
{
    // The braces give each field a definite value, which matters because the clause count is
    // incremented and the largest literal count is compared without being set first.
    problem_features f{};
    f.fof = fof;
    f.unit = true;
    f.horn = true;
    f.ground = true;
    return f;
}

// Adds the clauses of one list to the features gathered so far, so it can be called for several
// lists in any order. Each flag moves one way only and the counts only grow, hence f must come
// from empty_features. An empty list changes nothing, but l itself must not be null. Example: a
// clause of one literal followed by one of three gives clauses 2, max_literals 3 and unit false.
void add_clause_features(problem_features *f, const list *l)
{
    for (const clause *c = l->first; c; c = c->next_in_list) {
        int n = real_literal_total(c);
        f->clauses++;
        if (n > f->max_literals)
            f->max_literals = n;
        // A count of 0 clears the flag just as a count of 2 does: unit means exactly one literal
        // in every clause.
        if (n != 1)
            f->unit = false;
        if (!is_horn(c))
            f->horn = false;
        // The reverse of the flags around it: a single clause with equality decides for the whole
        // problem, and later clauses cannot undo it.
        if (has_equality(c))
            f->equality = true;
        // The test of f->ground ends the scan at the first atom that is not ground and skips the
        // literals of all later clauses too, including those of later calls, as the answer can no
        // longer change.
        for (const literal *lit = c->literals; lit && f->ground; lit = lit->next)
            if (!is_ground(lit->atom))
                f->ground = false;
    }
}

// Maps the features to the key of a row in schedules. The two are matched by text, so a name
// changed here must be changed there as well, or choose_schedule finds no row and falls back to
// auto. Only fof, equality, unit and horn count; the size figures and ground play no part. The
// strings returned are literals and need no freeing.
const char *problem_class(const problem_features &f)
{
    // Formula problems are split by equality alone, so their unit and horn flags are ignored from
    // here on.
    if (f.fof)
        return f.equality ? "fof_eq" : "fof_neq";
    if (f.equality) {
        // Unit has to be asked before horn: a clause of one literal is also a Horn clause, so in
        // the other order a unit equality problem would be taken for cnf_heq and cnf_ueq would
        // never be reached.
        if (f.unit)
            return "cnf_ueq";
        return f.horn ? "cnf_heq" : "cnf_eq";
    }
    // Without equality there is no class for unit problems; they count as cnf_horn.
    return f.horn ? "cnf_horn" : "cnf_nonhorn";
}

namespace {

// Per problem class, the strategies in the order chosen from measurements over the
// benchmark problems (bench/schedule.py); each adds proofs the earlier ones miss.
struct class_schedule
{
    // The key, equal to one of the strings that problem_class returns. Keys must differ between
    // rows, since the lookups do not stop at the first match.
    const char *problem_class;
    // Each word must equal a name in strategy_table exactly, as add_named passes over a word it
    // does not find without any report. Order counts: earlier names come first in the schedule,
    // and the first one gets the double weight in the time shares.
    const char *names; // separated by spaces
    // The class's next strategies: they fill its spare cores and are its first
    // fallbacks, before the common order for spare cores.
    const char *fallbacks;
};

// clang-format off
const class_schedule schedules[] = {
    {"cnf_eq", "okb_selmax okb_both okb_selmax_goal", "auto kb_binary_w24 auto2 auto_ur okb_sel oauto"},
    {"cnf_heq", "okb_selmax auto", "okb_sel auto2_w30 oauto okb_both auto2"},
    {"cnf_horn", "sel_max_wt auto_w40 ord_goal_wt", "sel_fit8 ord_lit4 auto_fit2 sel_lit4 sel_fit8_lit4 auto_fit6 auto_ur ord_goal binary_ancestor ur auto_age auto auto2 auto_w30r2 sel_goal"},
    {"cnf_nonhorn", "auto2 sel_goal omax_fit8 binary_ancestor", "auto_w30r2 sel_lit2 auto_w40 auto auto_fit2 sel_fit8 auto_fit6 auto_ur auto_age sel_max_wt hyper_goal ord_goal ur"},
    {"cnf_ueq", "auto auto2_w30", ""},
    {"fof_eq", "okb_selmax sine_auto2 sine_okb_binary okb_selmax_goal", "okb_selmax_dfreq kb_binary_def auto binary_ancestor sine_para_units_goal ur sine_okb_def auto2_w30 okb_binary_def okb_sel sine_auto kb_binary_w24 sine_kb_binary okb_sel_goal auto_age sine1_kb_binary sine_kb_hyper_goal para_units_goal kb_binary auto2 auto_w30r2 sine_kb_queue sine1_auto2 okb_selmax_def"},
    {"fof_neq", "sine_auto auto binary_ancestor", "sel_max_wt auto_w30r2 auto2 sine_auto2 auto_w40 auto_age auto_fit2 sel_fit8 auto_fit12 auto_fit6 hyper_goal"},
};
// The order in which the other strategies fill spare cores, after a class's own.
const char *const spare_order = "auto2 sine_auto2 sine_kb_binary auto auto_w40 sel_max_wt auto_fit2 auto2_w30 "
                                "binary_ancestor sel_fit8 auto_fit12 auto_age auto_fit6 auto_w30r2 auto_ur "
                                "auto_vars4 hyper_goal kb_hyper_goal kb_binary kb_binary_w24 "
                                "para_units_goal sine_auto sine_binary binary_goal auto_w24 ur "
                                "binary_all auto_lrpo kb_all kb_lrpo auto2_fit4 sine1_auto2 sine1_kb_binary "
                                "binary_queue sine_kb_queue sine_hyper_goal sine_kb_hyper_goal "
                                "sine_para_units_goal sine1_kb_hyper_goal sel_wt sel_r20 sel_bs okb_binary okb_binary_w24 "
                                "okb_both oauto oauto2 oauto2_w30 okb_all sine_okb_binary okb_sel okb_sel_goal okb_selmax okb_selmax_goal ord_goal ord_goal_wt sel_goal "
                                "okb_selmax_def okb_selmax_dfreq okb_selmax_freq okb_sel_def okb_binary_def kb_binary_def sine_okb_def "
                                "omax_wt omax_fit8 sel_lit4 sel_lit10 sel_lit2 sel_fit8_lit4 ord_lit4";
// clang-format on

// Appends the strategies named in names that are not in out yet; returns the count.
int add_named(const char *names, const strategy **out, int n, int max)
{
    // The list is read in place without a copy: p stands at the start of a word and end just past
    // it. Both n and max are totals for out, not numbers of strategies to add, so a call with n
    // already at max adds nothing.
    const char *p = names;
    while (*p && n < max) {
        // Spaces at the end of the list leave p on the terminator. The word is then empty, matches
        // no table entry, and the outer loop ends.
        while (*p == ' ')
            p++;
        const char *end = p;
        while (*end && *end != ' ')
            end++;
        // The limit max is checked once per word, not once per match, and this loop runs on after
        // a match. It is the distinct names in strategy_table that hold a word to one new entry;
        // two entries of the same name could write past max.
        for (int i = 0; i < strategy_count; i++) {
            const strategy *s = &strategy_table[i];
            // The word is not NUL-terminated, so its length is compared as well as its characters.
            // For the word "auto" the entry "auto2" is refused because 5 is not 4; by the first
            // four characters alone it would match, as would "auto_ur" and others.
            if (std::strlen(s->name) != static_cast<std::size_t>(end - p) ||
                std::strncmp(s->name, p, static_cast<std::size_t>(end - p)) != 0)
                continue;
            // Duplicates are found by address, which works because out holds pointers into
            // strategy_table. Entries put there by earlier calls count too, so the lists of a
            // class and the common order may overlap freely and a strategy keeps its earliest
            // position.
            bool seen = false;
            for (int k = 0; k < n; k++)
                seen = seen || out[k] == s;
            if (!seen)
                out[n++] = s;
        }
        p = end;
    }
    // The new total in out, which callers pass on as n to the next call.
    return n;
}

} // namespace

// Fills out with the schedule for the problem's class and returns its length. The class's own
// strategies are taken even when they outnumber the cores; more are added only when cores are left
// over. Example: cnf_ueq names two strategies, so one core still gives auto and auto2_w30, while
// four cores, with max at least 4, give auto, auto2_w30, auto2 and sine_auto2, the last two from
// spare_order because that class has no fallbacks.
int choose_schedule(const problem_features &f, int cores, const strategy **out, int max)
{
    const char *cls = problem_class(f);
    int n = 0;
    for (const class_schedule &c : schedules)
        if (std::strcmp(c.problem_class, cls) == 0)
            n = add_named(c.names, out, n, max);
    // Reached when the class has no row or none of its names was found. The schedule then still
    // has one strategy to run, provided max leaves a place for it.
    if (n == 0)
        n = add_named("auto", out, n, max);
    // Spare cores run the class's next strategies, then the others; on fewer cores the
    // class's own share the time.
    if (cores > n) {
        // A total length, not the number of free places: with 8 cores and max 5 the schedule stops
        // at 5. If the class's own strategies already reach max, both steps below add nothing.
        int room = cores < max ? cores : max;
        for (const class_schedule &c : schedules)
            if (std::strcmp(c.problem_class, cls) == 0)
                n = add_named(c.fallbacks, out, n, room);
        // Words already taken are skipped. For cnf_heq on 8 cores the class supplies 7 strategies;
        // auto2, first in the common order, is among them, so sine_auto2 becomes the eighth.
        n = add_named(spare_order, out, n, room);
    }
    return n;
}

// Appends fallbacks behind the n strategies already in out and returns the new total. The old n is
// then the position of the first fallback, the value portfolio_settings::scheduled calls for, so
// the caller has to keep it. Strategies that choose_schedule already took for spare cores are not
// added again. Example: cnf_heq on one core starts with n = 2, and its five fallbacks bring that
// to 7 before the common order goes on with sine_auto2.
int add_fallbacks(const problem_features &f, const strategy **out, int n, int max)
{
    const char *cls = problem_class(f);
    for (const class_schedule &c : schedules)
        if (std::strcmp(c.problem_class, cls) == 0)
            n = add_named(c.fallbacks, out, n, max);
    // The common order names every table entry, so with max at least strategy_count the result
    // holds each strategy once.
    return add_named(spare_order, out, n, max);
}

// Looks a strategy up by its exact name, case included; name must not be null. The pointer leads
// into the static table, so it stays valid for the whole run, must not be freed, and can be
// compared by address with the entries of a schedule.
const strategy *find_strategy(const char *name)
{
    for (int i = 0; i < strategy_count; i++)
        if (std::strcmp(strategy_table[i].name, name) == 0)
            return &strategy_table[i];
    // An unknown name is reported only by this null, so callers must test for it before using the
    // result.
    return nullptr;
}

} // namespace tarlo
