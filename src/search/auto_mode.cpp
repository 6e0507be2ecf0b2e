// The automatic modes.
#include "search/auto_mode.h"

#include <cstdio>
#include <initializer_list>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "clause/weight.h"
#include "core/term.h"

namespace tarlo {

namespace {

// Every change is announced on standard output and applies the flag's own dependents.
void set_option(flag_index f)
{
    set_dependent_flag(stdout, f, 1);
}

void clear_option(flag_index f)
{
    set_dependent_flag(stdout, f, 0);
}

// Stops at the first atom that holds a variable. A clause with no literals passes as ground.
int is_ground_clause(const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next)
        if (!is_ground(l->atom))
            return 0;
    return 1;
}

// Folds each clause of l into p. prop and horn can only fall to 0, equality and symmetry can only
// rise to 1 and max_lits can only grow, so the order of clauses and of calls does not matter. The
// caller sets the starting values.
void add_properties(const list *l, clause_properties *p)
{
    for (const clause *c = first_clause(l); c; c = c->next_in_list) {
        if (!is_propositional(c))
            p->prop = 0;
        if (!is_horn(c))
            p->horn = 0;
        if (has_equality(c))
            p->equality = 1;
        if (is_symmetry_clause(c))
            p->symmetry = 1;
        int n = real_literal_total(c);
        if (n > p->max_lits)
            p->max_lits = n;
    }
}

// Looks at the pointers alone: a weight list counts once it is installed, whatever it holds.
bool weight_list_present()
{
    return pick_weight_list || purge_weight_list || term_weight_list;
}

// The refusals common to both modes, in their order; sos only for mode 1.
void refuse_lists(int mode)
{
    if (first_clause(passive))
        abnormal_end(mode == 1 ? "Passive list not accepted in auto1 mode."
                               : "Passive list not accepted in auto2 mode.");
    if (first_clause(demodulators))
        abnormal_end(mode == 1 ? "Demodulators list not accepted in auto1 mode."
                               : "Demodulators list not accepted in auto2 mode.");
    if (mode == 1 && first_clause(sos))
        abnormal_end("Sos list not accepted in auto1 mode.");
    if (weight_list_present())
        abnormal_end(mode == 1 ? "Weight lists not accepted in auto1 mode."
                               : "Weight lists not accepted in auto2 mode.");
}

void print_lines(std::initializer_list<const char *> lines)
{
    for (const char *s : lines)
        std::printf("%s", s);
}

// The callers set KNUTH_BENDIX first. The two clears here then have the last word over whatever
// that flag's dependents switched on; called earlier, they could be undone.
void symmetry_disables_paramodulation(const char *first_line)
{
    print_lines({first_line, "assumed that equality is fully axiomatized; therefore,\n",
                 "paramodulation is disabled.\n\n"});
    clear_option(PARA_FROM);
    clear_option(PARA_INTO);
}

// True for an empty list as well.
bool all_positive(const list *l)
{
    for (const clause *c = first_clause(l); c; c = c->next_in_list)
        if (!is_positive(c))
            return false;
    return true;
}

// Both tests must hold for the same clause: p(x) counts, while p(a) and -p(x) side by side do not.
bool has_nonground_positive(const list *l)
{
    for (const clause *c = first_clause(l); c; c = c->next_in_list)
        if (is_positive(c) && !is_ground_clause(c))
            return true;
    return false;
}

} // namespace

clause_properties input_properties(const list *a, const list *b)
{
    // These are the values for no clauses at all, in field order: prop and horn hold until a
    // clause breaks them, the rest wait for a clause that raises them.
    clause_properties p{1, 1, 0, 0, 0};
    add_properties(a, &p);
    add_properties(b, &p);
    return p;
}

// from and to must be different lists. If both were one list holding two passing clauses, each
// would go to the end in turn and be met again, and the walk would not finish.
void move_clauses(bool (*test)(const clause *), list *from, list *to)
{
    clause *c = first_clause(from);
    while (c) {
        // Read before the clause is unlinked: append_clause links c into the other list, so its
        // next_in_list no longer leads through from.
        clause *next = c->next_in_list;
        if (test(c)) {
            remove_clause(c);
            append_clause(to, c);
        }
        c = next;
    }
}

// Works in a fixed order: the refusals, the properties of usable, one strategy, then the move to
// sos. As sos was refused unless empty, usable is the whole input when it is measured. The
// strategy tests form one chain in which the first match wins, so each later branch may rely on
// the earlier ones having failed.
void auto1_scan()
{
    refuse_lists(1);
    clause_properties p = input_properties(usable, nullptr);
    std::printf("\nSCAN INPUT: prop=%d, horn=%d, equality=%d, symmetry=%d, max_lits=%d.\n", p.prop,
                p.horn, p.equality, p.symmetry, p.max_lits);

    if (p.prop) {
        print_lines({"\nThe clause set is propositional; the strategy will be\n",
                     "ordered hyperresolution with the propositional\n",
                     "optimizations, with satellites in sos and nuclei in usable.\n\n"});
        set_option(HYPER_RES);
        set_option(PROPOSITIONAL);
    } else if (p.equality && p.max_lits == 1) {
        print_lines({"\nAll clauses are units, and equality is present; the\n",
                     "strategy will be Knuth-Bendix with positive clauses in sos.\n\n"});
        set_option(KNUTH_BENDIX);
        // Nonempty positive clauses alone are satisfiable, so no refutation can end such a search;
        // the lists it has built are then its result.
        if (all_positive(usable)) {
            print_lines({"\nThere is no negative clause, so all clause lists will\n",
                         "be printed at the end of the search.\n\n"});
            set_option(PRINT_LISTS_AT_END);
        }
    } else if (!p.horn && !p.equality) {
        print_lines({"\nThis is a non-Horn set without equality.  The strategy will\n",
                     "be ordered hyper_res, unit deletion, and factoring, with\n",
                     "satellites in sos and with nuclei in usable.\n\n"});
        set_option(HYPER_RES);
        set_option(FACTOR);
        set_option(UNIT_DELETION);
    } else if (p.horn && !p.equality) {
        print_lines({"\nThis is a Horn set without equality.  The strategy will\n",
                     "be hyperresolution, with satellites in sos and nuclei\n", "in usable.\n\n"});
        // Unit sets without equality land here too. For p(x) and -p(a) the scan gives prop=0,
        // horn=1, equality=0, max_lits=1: the Knuth-Bendix branch fails on equality and the
        // non-Horn one on horn.
        set_option(HYPER_RES);
        clear_option(ORDER_HYPER);
    } else if (!p.horn) {
        print_lines({"\nThis ia a non-Horn set with equality.  The strategy will be\n",
                     "Knuth-Bendix, ordered hyper_res, factoring, and unit\n",
                     "deleteion, with positive clauses in sos and nonpositive\n",
                     "clauses in usable.\n\n"});
        set_option(KNUTH_BENDIX);
        set_option(HYPER_RES);
        set_option(UNIT_DELETION);
        set_option(FACTOR);
        if (p.symmetry)
            symmetry_disables_paramodulation(
                "\nThere is a clause for symmetry of equality, so it is\n");
    } else {
        // What is left is Horn with equality and some clause of two or more literals, since units
        // with equality were taken above.
        print_lines({"\nThis is a Horn set with equality.  The strategy will be\n",
                     "Knuth-Bendix and hyper_res, with positive clauses in\n",
                     "sos and nonpositive clauses in usable.\n\n"});
        set_option(KNUTH_BENDIX);
        set_option(HYPER_RES);
        // Cleared after both sets, so that no dependent of theirs can leave it on.
        clear_option(ORDER_HYPER);
        if (p.symmetry)
            symmetry_disables_paramodulation(
                "\nThere is a clause for symmetry of equality is, so it is\n");
    }

    // The satellites go to sos, the nuclei stay in usable.
    move_clauses(is_positive, usable, sos);
}

// Unlike mode 1, the move comes first and the options follow. The properties cover usable and sos
// together, so they come out the same whether or not clauses moved.
void auto2_scan()
{
    refuse_lists(2);

    // With p(x) in sos nothing moves. With only p(a) or -p(x) there, the positive clauses of
    // usable are appended behind them.
    if (has_nonground_positive(sos)) {
        std::printf("Sos has positive nonground clause; therefore it is not changed.\n");
    } else {
        print_lines({"\nEvery positive clause in sos is ground (or sos is empty);\n",
                     "therefore we move all positive usable clauses to sos.\n"});
        move_clauses(is_positive, usable, sos);
    }

    clause_properties p = input_properties(usable, sos);
    std::printf("\nProperties of input clauses: prop=%d, horn=%d, equality=%d, symmetry=%d, "
                "max_lits=%d.\n\n",
                p.prop, p.horn, p.equality, p.symmetry, p.max_lits);

    if (p.prop) {
        print_lines({"\nAll clauses are propositional; therefore we set the\n",
                     "propositional flag and use ordered hyperresolution.\n"});
        set_option(PROPOSITIONAL);
        set_option(HYPER_RES);
        // Leaves before the unit and equality choices: when every atom is a bare name there is no
        // equality literal, and the unit parameter is left alone.
        return;
    }

    if (p.max_lits == 1) {
        std::printf("Setting pick_given_ratio to 2, because all clauses are units.\n");
        set_dependent_parameter(stdout, PICK_GIVEN_RATIO, 2);
    } else {
        std::printf("Setting hyper_res, because there are nonunits.\n");
        set_option(HYPER_RES);
        // For p(x) | q(x) and -p(a) the scan gives horn=0, equality=0, max_lits=2, so hyper_res,
        // ur_res, factor and unit_deletion are all set. A Horn set without equality gets hyper_res
        // alone, with order_hyper cleared.
        if (p.equality || !p.horn) {
            print_lines({"Setting ur_res, because this is a nonunit set containing\n",
                         "either equality literals or non-Horn clauses.\n"});
            set_option(UR_RES);
            if (p.horn) {
                std::printf("Clearing order_hyper, because all clauses are Horn.\n");
                clear_option(ORDER_HYPER);
            } else {
                std::printf("Setting factor and  unit_deletion, because there are non-Horn "
                            "clauses.\n");
                set_option(FACTOR);
                set_option(UNIT_DELETION);
            }
        } else {
            std::printf("Clearing order_hyper, because all clauses are Horn.\n");
            clear_option(ORDER_HYPER);
        }
    }

    // Joins both paths above: a unit set with equality gets the ratio of 2 and knuth_bendix, a
    // nonunit set gets knuth_bendix on top of hyper_res and ur_res.
    if (p.equality) {
        std::printf("Equality is present, so we set the knuth_bendix flag.\n");
        set_option(KNUTH_BENDIX);
        // Follows the setting of KNUTH_BENDIX, so these restrictions are applied on top of its
        // dependents. A pure unit set has no nonunit parents to rule out and skips them.
        if (p.max_lits > 1) {
            std::printf("As an incomplete heuristic, we paramodulate with units only.\n");
            set_option(PARA_FROM_UNITS_ONLY);
            set_option(PARA_INTO_UNITS_ONLY);
        }
        if (p.symmetry)
            symmetry_disables_paramodulation(
                "There is a clause for symmetry of equality, so it is\n");
    }
}

} // namespace tarlo
