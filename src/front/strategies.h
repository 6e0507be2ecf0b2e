// Strategies of the portfolio and the problem features that choose among them. Owns
// the strategy table (each a set of our own option commands and a placement of the
// input clauses) and the schedules built from it for each class of problems.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Where the input clauses go before the search.
enum placement_kind {
    PLACE_AUTO, // all in usable; the automatic mode moves what it wants to sos
    PLACE_GOAL, // the (negated) conjecture in sos, the rest in usable; all in sos if none
    PLACE_ALL,  // all in sos
};

struct strategy
{
    const char *name;
    placement_kind placement;
    const char *commands; // option commands of the classic language, applied before input
    // When not negative, max_weight is set after the input is read to the weight of the
    // heaviest input clause plus this: a limit fitted to the problem, not one number for all.
    int weight_margin = -1;
    // When positive, only the input relevant to the goal is read, with this tolerance
    // (run_request::relevance); a saturation then shows no model.
    double relevance = 0;
    // When set, the literal selection of binary resolution (run_request::selection).
    const char *selection = nullptr;
    // When set, paramodulation is ordered (run_request::ordered_para).
    bool ordered_para = false;
    // When positive, clauses without positive literals are picked by this percentage of
    // their weight (run_request::negative_weight).
    int negative_weight = 0;
    // When positive, each literal of a clause beyond its first adds this to its pick
    // weight (run_request::literal_weight).
    int literal_weight = 0;
    // When set, the symbol precedence rule (run_request::precedence).
    const char *precedence = nullptr;
};

// Shape of a problem, computed from its clauses (never from its name).
struct problem_features
{
    bool fof;      // read from formulas (else from clauses)
    bool equality; // some literal is an equality
    bool unit;     // every clause has one literal
    bool horn;     // every clause has at most one positive literal
    bool ground;   // no clause has a variable
    bool has_goal; // some clause comes from the (negated) conjecture
    int clauses;   // number of clauses
    int max_literals;
};

// Globals
extern const strategy strategy_table[];
extern const int strategy_count;

// Adds the clauses of l to the features (fof and has_goal are the caller's).
void add_clause_features(problem_features *f, const list *l);
// Features of no clause: the starting point for add_clause_features.
problem_features empty_features(bool fof);
// The strategy of that name, or null.
const strategy *find_strategy(const char *name);
// Name of the problem class the features fall in ("cnf_ueq", "fof_eq", ...).
const char *problem_class(const problem_features &f);
// The strategies to run for the features on that many cores, best first, at most max;
// returns their number. Cores beyond the class's own strategies get further ones: the
// class's fallbacks first, then the common order for spare cores.
int choose_schedule(const problem_features &f, int cores, const strategy **out, int max);
// Appends to the n strategies in out every other one, the class's own fallbacks first,
// then in the order for spare cores, at most max in all; returns the count. They use
// the time the schedule's strategies leave when they end early.
int add_fallbacks(const problem_features &f, const strategy **out, int n, int max);

} // namespace tarlo
