// The automatic modes: the properties of the input, the choice of each mode with its
// explanations and the announced option changes, the moving of positive clauses, and
// the lists and weight lists each mode refuses.
#include "search/auto_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/weight.h"
#include "core/term.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"

namespace tarlo {
namespace {

// What setting knuth_bendix announces when every option is at its default and
// process_input is already set (as the modes' own flags leave it).
const std::string KB_CHAIN = "   dependent: set(knuth_bendix).\n"
                             "   dependent: set(para_from).\n"
                             "   dependent: set(para_into).\n"
                             "   dependent: clear(para_from_right).\n"
                             "   dependent: clear(para_into_right).\n"
                             "   dependent: set(para_from_vars).\n"
                             "   dependent: set(eq_units_both_ways).\n"
                             "   dependent: set(dynamic_demod_all).\n"
                             "   dependent: set(dynamic_demod).\n"
                             "   dependent: set(order_eq).\n"
                             "   dependent: set(back_demod).\n"
                             "   dependent: set(lrpo).\n";

// Shared ending of the symmetry message. Each mode words the lead-in differently, so only the
// common part stands here. The two clear lines undo the para_from and para_into that KB_CHAIN has
// just announced, so this text follows KB_CHAIN in the expectations.
const std::string SYMMETRY_TAIL = "assumed that equality is fully axiomatized; therefore,\n"
                                  "paramodulation is disabled.\n\n"
                                  "   dependent: clear(para_from).\n"
                                  "   dependent: clear(para_into).\n";

// Returns the clause bodies in list order, so one comparison checks membership and order together.
// The final period and newline are kept, which is why expected strings end in ".\n".
std::vector<std::string> texts(const list *l)
{
    std::vector<std::string> v;
    for (const clause *c = first_clause(l); c; c = c->next_in_list) {
        std::string s = clause_io_test::printed(c);
        // Everything up to and including the first "] " is dropped, so expectations don't depend
        // on what is printed before the body. The marker must be present: without it, npos + 2
        // wraps round to 1 and only the first character would go.
        v.push_back(s.substr(s.find("] ") + 2)); // the body only
    }
    return v;
}

// The clause lists and options are globals, so the fixture gives each test default options on
// entry and empties the lists on exit.
class AutoMode : public ::testing::Test
{
  protected:
    // As a member, this is constructed before the constructor body runs and destroyed after the
    // destructor body, so it encloses every change the fixture makes.
    clause_test::saved_state saved;

    AutoMode()
    {
        clause_io_test::init_clause_io();
        // The reset has to precede the write to process_input, or it could undo it. Writing val
        // directly changes that one option and prints nothing.
        option_defaults();
        // The scan runs after the mode flag's own dependents.
        Flags[PROCESS_INPUT].val = 1;
    }

    ~AutoMode() override
    {
        // All four lists that the tests fill are emptied here. The loop asks for the head again on
        // every turn, because removing a clause changes it.
        for (list *l : {usable, sos, demodulators, passive})
            while (clause *c = first_clause(l)) {
                // Unlink before freeing, so that the list never points at a freed clause.
                remove_clause(c);
                free_unintegrated_clause(c);
            }
        option_defaults();
    }

    // Callers write clauses without the closing period, which is added here for the parser.
    // Clauses are appended in the order given and are not integrated, hence
    // free_unintegrated_clause in the clean-up. The lists hold them until a loop removes and frees
    // them.
    static void fill(list *l, const std::vector<std::string> &clauses)
    {
        for (const std::string &text : clauses)
            append_clause(l, clause_io_test::parse_clause(text + "."));
    }

    // What the scan printed.
    static std::string run(void (*scan)())
    {
        testing::internal::CaptureStdout();
        scan();
        // The capture works on the file descriptor, so text still sitting in the stdio buffer has
        // to be pushed out before the captured output is read.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(AutoMode, PropertiesOfClauseSets)
{
    // One table row: the first vector goes into usable, the second into sos, and want holds prop,
    // horn, equality, symmetry and max_lits in that order.
    struct row
    {
        std::vector<std::string> first, second;
        clause_properties want;
    };
    // Horn means at most one positive literal per clause: "-p | -q | r" has one and passes, "p |
    // q" has two and gives horn=0. max_lits is the longest clause over both lists, so "p" with "-p
    // | -q | r" gives 3. An answer literal is not counted as positive either, so "-p(x) | q(x) |
    // $ans(x)" stays Horn.
    const row rows[] = {
        {{}, {}, {1, 1, 0, 0, 0}},
        {{"p", "-p | -q | r"}, {}, {1, 1, 0, 0, 3}},
        {{"p"}, {"q(x)"}, {0, 1, 0, 0, 1}}, // both lists count
        {{"p | q"}, {}, {1, 0, 0, 0, 2}},
        {{"-p(x) | q(x) | $ans(x)"}, {}, {0, 1, 0, 0, 2}}, // answers are not counted
        {{"p | $ans(a) | q"}, {}, {0, 0, 0, 0, 2}},        // but their atoms are not bare
        {{"a != b"}, {}, {0, 1, 1, 0, 1}},                 // = has arguments
        {{"x != y | y = x"}, {}, {0, 1, 1, 1, 2}},
        {{"y = x | x != y"}, {}, {0, 1, 1, 1, 2}},
        {{"x != y | x = y"}, {}, {0, 1, 1, 0, 2}},      // sides not exchanged
        {{"x != y | y = x | -p"}, {}, {0, 1, 1, 0, 3}}, // three literals
        {{"-p(x,y) | p(y,x)"}, {}, {0, 1, 0, 0, 2}},    // not an equality
        {{"x = y | y = x"}, {}, {0, 0, 1, 0, 2}},       // same signs
    };
    for (const row &r : rows) {
        fill(usable, r.first);
        fill(sos, r.second);
        clause_properties p = input_properties(usable, sos);
        // Labels a failure with the row's first usable clause. The test for an empty vector is
        // needed because r.first[0] would be undefined for the row with no clauses.
        std::string where = r.first.empty() ? "(none)" : r.first[0];
        EXPECT_EQ(p.prop, r.want.prop) << where;
        EXPECT_EQ(p.horn, r.want.horn) << where;
        EXPECT_EQ(p.equality, r.want.equality) << where;
        EXPECT_EQ(p.symmetry, r.want.symmetry) << where;
        EXPECT_EQ(p.max_lits, r.want.max_lits) << where;
        // The next row fills the same global lists, so they are emptied inside the loop. A
        // leftover "-p | -q | r", for example, would keep max_lits at 3 where the following row
        // expects 1.
        for (list *l : {usable, sos})
            while (clause *c = first_clause(l)) {
                remove_clause(c);
                free_unintegrated_clause(c);
            }
    }
    // No lists at all: as for empty ones.
    clause_properties none = input_properties(nullptr, nullptr);
    // With no clause to contradict them, prop and horn hold vacuously and stay 1, while the
    // properties that need a witness, and the maximum, stay 0.
    EXPECT_EQ(none.prop, 1);
    EXPECT_EQ(none.horn, 1);
    EXPECT_EQ(none.equality, 0);
    EXPECT_EQ(none.symmetry, 0);
    EXPECT_EQ(none.max_lits, 0);
}

TEST_F(AutoMode, MoveClausesKeepsOrderAndCounts)
{
    // Sos starts with one clause so that the test can tell appending from prepending: "s" must
    // still come first after the move.
    fill(sos, {"s"});
    fill(usable, {"a", "-b", "c | d", "-d | e", "f"});
    // The fixture does not zero the statistics, so the sizes are compared with their values just
    // before the move rather than with absolute numbers.
    long usable_before = stats[USABLE_SIZE];
    long sos_before = stats[SOS_SIZE];
    // Three of the five clauses qualify: "a", "c | d" and "f". "-d | e" has a positive literal but
    // also a negative one, so it is not positive and stays.
    move_clauses(is_positive, usable, sos);
    EXPECT_EQ(texts(usable), (std::vector<std::string>{"-b.\n", "-d|e.\n"}));
    EXPECT_EQ(texts(sos), (std::vector<std::string>{"s.\n", "a.\n", "c|d.\n", "f.\n"}));
    EXPECT_EQ(stats[USABLE_SIZE], usable_before - 3);
    EXPECT_EQ(stats[SOS_SIZE], sos_before + 3);
    // The owner of a moved clause must change with its links, so each clause now in sos has to
    // name sos, including those that came from usable.
    for (const clause *c = first_clause(sos); c; c = c->next_in_list)
        EXPECT_EQ(c->owner_list, sos);
    // Both ends need checking. "f" was the tail of usable and has moved, so "-d | e" becomes the
    // new tail and must not keep a link to it.
    EXPECT_EQ(last_clause(sos)->next_in_list, nullptr);
    EXPECT_EQ(last_clause(usable)->next_in_list, nullptr);
}

// One auto1 scenario, from the clauses put in usable to everything observed after the scan.
struct auto1_case
{
    const char *name;
    std::vector<std::string> input;
    // Compared with the complete output, so any change of wording, spacing or order in the scan's
    // messages has to be repeated here.
    std::string printed;
    // Selected flags only, not the full option state. The cleared list also holds flags that a
    // different choice would have set, such as FACTOR in the Horn case.
    std::vector<flag_index> set, cleared;
    std::vector<std::string> usable_after, sos_after;
};

TEST_F(AutoMode, Auto1ChoosesByTheShapeOfUsable)
{
    // The rows walk through the choices: propositional first, then all units with equality, then
    // Horn or non-Horn, each with and without equality. The two unit cases differ in the negative
    // clause: without one, print_lists_at_end is set, while "f(a,e) != a" leaves it clear. In the
    // symmetry cases KB_CHAIN sets para_from and para_into and SYMMETRY_TAIL clears them again, so
    // they end at 0 although the other Knuth-Bendix flags remain set.
    const auto1_case cases[] = {
        {"propositional",
         {"-p | -q | r", "p", "-r", "q"},
         "\nSCAN INPUT: prop=1, horn=1, equality=0, symmetry=0, max_lits=3.\n"
         "\nThe clause set is propositional; the strategy will be\n"
         "ordered hyperresolution with the propositional\n"
         "optimizations, with satellites in sos and nuclei in usable.\n\n"
         "   dependent: set(hyper_res).\n"
         "   dependent: set(propositional).\n"
         "   dependent: set(sort_literals).\n",
         {HYPER_RES, PROPOSITIONAL, SORT_LITERALS},
         {},
         {"-p| -q|r.\n", "-r.\n"},
         {"p.\n", "q.\n"}},
        {"empty usable counts as propositional",
         {},
         "\nSCAN INPUT: prop=1, horn=1, equality=0, symmetry=0, max_lits=0.\n"
         "\nThe clause set is propositional; the strategy will be\n"
         "ordered hyperresolution with the propositional\n"
         "optimizations, with satellites in sos and nuclei in usable.\n\n"
         "   dependent: set(hyper_res).\n"
         "   dependent: set(propositional).\n"
         "   dependent: set(sort_literals).\n",
         {HYPER_RES, PROPOSITIONAL},
         {},
         {},
         {}},
        {"positive equational units",
         {"f(x,e) = x", "g(a) = b"},
         "\nSCAN INPUT: prop=0, horn=1, equality=1, symmetry=0, max_lits=1.\n"
         "\nAll clauses are units, and equality is present; the\n"
         "strategy will be Knuth-Bendix with positive clauses in sos.\n\n" +
             KB_CHAIN +
             "\nThere is no negative clause, so all clause lists will\n"
             "be printed at the end of the search.\n\n"
             "   dependent: set(print_lists_at_end).\n",
         {KNUTH_BENDIX, PARA_FROM, PARA_INTO, PRINT_LISTS_AT_END},
         {},
         {},
         {"f(x,e)=x.\n", "g(a)=b.\n"}},
        {"equational units with a negative one",
         {"f(a,e) != a", "f(x,e) = x"},
         "\nSCAN INPUT: prop=0, horn=1, equality=1, symmetry=0, max_lits=1.\n"
         "\nAll clauses are units, and equality is present; the\n"
         "strategy will be Knuth-Bendix with positive clauses in sos.\n\n" +
             KB_CHAIN,
         {KNUTH_BENDIX},
         {PRINT_LISTS_AT_END},
         {"f(a,e)!=a.\n"},
         {"f(x,e)=x.\n"}},
        {"non-Horn without equality",
         {"p(x) | q(x)", "-p(a)", "-q(a)"},
         "\nSCAN INPUT: prop=0, horn=0, equality=0, symmetry=0, max_lits=2.\n"
         "\nThis is a non-Horn set without equality.  The strategy will\n"
         "be ordered hyper_res, unit deletion, and factoring, with\n"
         "satellites in sos and with nuclei in usable.\n\n"
         "   dependent: set(hyper_res).\n"
         "   dependent: set(factor).\n"
         "   dependent: set(unit_deletion).\n",
         {HYPER_RES, FACTOR, UNIT_DELETION, ORDER_HYPER},
         {KNUTH_BENDIX},
         {"-p(a).\n", "-q(a).\n"},
         {"p(x)|q(x).\n"}},
        {"Horn without equality",
         {"-p(x) | q(x)", "p(a)", "-q(a)"},
         "\nSCAN INPUT: prop=0, horn=1, equality=0, symmetry=0, max_lits=2.\n"
         "\nThis is a Horn set without equality.  The strategy will\n"
         "be hyperresolution, with satellites in sos and nuclei\n"
         "in usable.\n\n"
         "   dependent: set(hyper_res).\n"
         "   dependent: clear(order_hyper).\n",
         {HYPER_RES},
         {ORDER_HYPER, FACTOR},
         {"-p(x)|q(x).\n", "-q(a).\n"},
         {"p(a).\n"}},
        {"non-Horn with equality and symmetry",
         {"x != y | y = x", "p(x) | q(x)", "-p(a)"},
         "\nSCAN INPUT: prop=0, horn=0, equality=1, symmetry=1, max_lits=2.\n"
         "\nThis ia a non-Horn set with equality.  The strategy will be\n"
         "Knuth-Bendix, ordered hyper_res, factoring, and unit\n"
         "deleteion, with positive clauses in sos and nonpositive\n"
         "clauses in usable.\n\n" +
             KB_CHAIN +
             "   dependent: set(hyper_res).\n"
             "   dependent: set(unit_deletion).\n"
             "   dependent: set(factor).\n"
             "\nThere is a clause for symmetry of equality, so it is\n" +
             SYMMETRY_TAIL,
         {KNUTH_BENDIX, HYPER_RES, UNIT_DELETION, FACTOR, DYNAMIC_DEMOD_ALL},
         {PARA_FROM, PARA_INTO},
         {"x!=y|y=x.\n", "-p(a).\n"},
         {"p(x)|q(x).\n"}},
        {"non-Horn with equality, no symmetry",
         {"x = a | x = b", "c != a"},
         "\nSCAN INPUT: prop=0, horn=0, equality=1, symmetry=0, max_lits=2.\n"
         "\nThis ia a non-Horn set with equality.  The strategy will be\n"
         "Knuth-Bendix, ordered hyper_res, factoring, and unit\n"
         "deleteion, with positive clauses in sos and nonpositive\n"
         "clauses in usable.\n\n" +
             KB_CHAIN +
             "   dependent: set(hyper_res).\n"
             "   dependent: set(unit_deletion).\n"
             "   dependent: set(factor).\n",
         {KNUTH_BENDIX, PARA_FROM, PARA_INTO},
         {},
         {"c!=a.\n"},
         {"x=a|x=b.\n"}},
        {"Horn with equality and symmetry",
         {"x != y | y = x", "-p(x) | f(x) = a", "p(b)"},
         "\nSCAN INPUT: prop=0, horn=1, equality=1, symmetry=1, max_lits=2.\n"
         "\nThis is a Horn set with equality.  The strategy will be\n"
         "Knuth-Bendix and hyper_res, with positive clauses in\n"
         "sos and nonpositive clauses in usable.\n\n" +
             KB_CHAIN +
             "   dependent: set(hyper_res).\n"
             "   dependent: clear(order_hyper).\n"
             "\nThere is a clause for symmetry of equality is, so it is\n" +
             SYMMETRY_TAIL,
         {KNUTH_BENDIX, HYPER_RES, BACK_DEMOD},
         {PARA_FROM, PARA_INTO, ORDER_HYPER},
         {"x!=y|y=x.\n", "-p(x)|f(x)=a.\n"},
         {"p(b).\n"}},
        {"Horn with equality, no symmetry",
         {"-p(x) | f(x) = a", "p(b)", "f(b) != a"},
         "\nSCAN INPUT: prop=0, horn=1, equality=1, symmetry=0, max_lits=2.\n"
         "\nThis is a Horn set with equality.  The strategy will be\n"
         "Knuth-Bendix and hyper_res, with positive clauses in\n"
         "sos and nonpositive clauses in usable.\n\n" +
             KB_CHAIN +
             "   dependent: set(hyper_res).\n"
             "   dependent: clear(order_hyper).\n",
         {KNUTH_BENDIX, HYPER_RES, PARA_FROM, PARA_INTO},
         {ORDER_HYPER},
         {"-p(x)|f(x)=a.\n", "f(b)!=a.\n"},
         {"p(b).\n"}},
    };
    for (const auto1_case &k : cases) {
        // Each case needs fresh options, because an option that already has the wanted value is
        // not announced and the expected text assumes defaults.
        option_defaults();
        Flags[PROCESS_INPUT].val = 1;
        fill(usable, k.input);
        // This call performs the scan, so the flag and list checks below have to come after it.
        EXPECT_EQ(run(auto1_scan), k.printed) << k.name;
        for (flag_index f : k.set)
            EXPECT_EQ(flag(f), 1) << k.name << ": " << Flags[f].name;
        for (flag_index f : k.cleared)
            EXPECT_EQ(flag(f), 0) << k.name << ": " << Flags[f].name;
        EXPECT_EQ(texts(usable), k.usable_after) << k.name;
        EXPECT_EQ(texts(sos), k.sos_after) << k.name;
        // The moved clauses are in sos by now, so both lists must be emptied. Otherwise the next
        // auto1 scan would start with a nonempty sos, which that mode refuses.
        for (list *l : {usable, sos})
            while (clause *c = first_clause(l)) {
                remove_clause(c);
                free_unintegrated_clause(c);
            }
    }
}

TEST_F(AutoMode, Auto2KeepsSosWithANongroundPositiveClauseAndScansBothLists)
{
    // usable alone would be Horn units; with sos the set is non-Horn with two literals.
    fill(usable, {"-p(a)", "-r(a)", "q(b)"});
    // Positive and with a variable, this clause is what keeps sos as it is. It also supplies the
    // two positive literals that make the whole set non-Horn.
    fill(sos, {"p(x) | r(x)"});
    // Usable alone would give horn=1 and max_lits=1. The sos clause changes them to 0 and 2, so
    // hyper_res follows from the nonunit, and ur_res, factor and unit_deletion from the non-Horn
    // clause.
    EXPECT_EQ(run(auto2_scan),
              "Sos has positive nonground clause; therefore it is not changed.\n"
              "\nProperties of input clauses: prop=0, horn=0, equality=0, symmetry=0, "
              "max_lits=2.\n\n"
              "Setting hyper_res, because there are nonunits.\n"
              "   dependent: set(hyper_res).\n"
              "Setting ur_res, because this is a nonunit set containing\n"
              "either equality literals or non-Horn clauses.\n"
              "   dependent: set(ur_res).\n"
              "Setting factor and  unit_deletion, because there are non-Horn clauses.\n"
              "   dependent: set(factor).\n"
              "   dependent: set(unit_deletion).\n");
    // q(b) is positive, yet it stays in usable because no clauses are moved in this case.
    EXPECT_EQ(texts(usable), (std::vector<std::string>{"-p(a).\n", "-r(a).\n", "q(b).\n"}));
    EXPECT_EQ(texts(sos), (std::vector<std::string>{"p(x)|r(x).\n"}));
    // In auto2 order_hyper is cleared for Horn sets, so here it keeps its default of 1.
    EXPECT_EQ(flag(ORDER_HYPER), 1);
    EXPECT_EQ(flag(KNUTH_BENDIX), 0);
}

TEST_F(AutoMode, Auto2MovesPositiveUsableClausesWhenSosIsGround)
{
    fill(usable, {"-p(x) | q(x)", "q(b)", "-q(a)", "p(y)"});
    fill(sos, {"p(a)", "-q(x)"}); // a nonground clause that is not positive is no bar
    // The set is Horn with max_lits=2 from "-p(x) | q(x)". Having neither equality nor a non-Horn
    // clause, it gets hyper_res but not ur_res.
    EXPECT_EQ(run(auto2_scan),
              "\nEvery positive clause in sos is ground (or sos is empty);\n"
              "therefore we move all positive usable clauses to sos.\n"
              "\nProperties of input clauses: prop=0, horn=1, equality=0, symmetry=0, "
              "max_lits=2.\n\n"
              "Setting hyper_res, because there are nonunits.\n"
              "   dependent: set(hyper_res).\n"
              "Clearing order_hyper, because all clauses are Horn.\n"
              "   dependent: clear(order_hyper).\n");
    EXPECT_EQ(texts(usable), (std::vector<std::string>{"-p(x)|q(x).\n", "-q(a).\n"}));
    // The moved clauses follow the two already in sos, in their usable order. p(y) moves although
    // it has a variable: the ground test looks at the clauses of sos, not at those to be moved.
    EXPECT_EQ(texts(sos), (std::vector<std::string>{"p(a).\n", "-q(x).\n", "q(b).\n", "p(y).\n"}));
    EXPECT_EQ(flag(UR_RES), 0);
}

TEST_F(AutoMode, Auto2UnitEquationalProblem)
{
    fill(usable, {"f(e,x) = x", "f(a,b) != f(b,a)"});
    // Both clauses are units, so max_lits=1 brings the ratio of 2 in place of hyper_res, and the
    // equality brings the Knuth-Bendix options.
    EXPECT_EQ(run(auto2_scan),
              "\nEvery positive clause in sos is ground (or sos is empty);\n"
              "therefore we move all positive usable clauses to sos.\n"
              "\nProperties of input clauses: prop=0, horn=1, equality=1, symmetry=0, "
              "max_lits=1.\n\n"
              "Setting pick_given_ratio to 2, because all clauses are units.\n"
              "   dependent: assign(pick_given_ratio, 2).\n"
              "Equality is present, so we set the knuth_bendix flag.\n" +
                  KB_CHAIN);
    EXPECT_EQ(parm(PICK_GIVEN_RATIO), 2);
    EXPECT_EQ(flag(KNUTH_BENDIX), 1);
    // The restriction to units is announced for the nonunit Horn set with equality in the next
    // test; with units alone both flags stay 0.
    EXPECT_EQ(flag(PARA_FROM_UNITS_ONLY), 0);
    EXPECT_EQ(flag(PARA_INTO_UNITS_ONLY), 0);
    EXPECT_EQ(flag(HYPER_RES), 0);
    EXPECT_EQ(texts(sos), (std::vector<std::string>{"f(e,x)=x.\n"}));

    // Already at 2: nothing to announce for the parameter.
    for (list *l : {usable, sos})
        while (clause *c = first_clause(l)) {
            remove_clause(c);
            free_unintegrated_clause(c);
        }
    // The reset comes before the ratio is set to 2 by hand, since it would put the parameter back
    // to its default of -1.
    option_defaults();
    Flags[PROCESS_INPUT].val = 1;
    Parms[PICK_GIVEN_RATIO].val = 2;
    fill(usable, {"a = b"});
    std::string out = run(auto2_scan);
    // The searched text joins the two messages directly, so a "dependent: assign" line between
    // them would make the search fail. That is how the missing announcement is checked.
    EXPECT_NE(out.find("Setting pick_given_ratio to 2, because all clauses are units.\n"
                       "Equality is present"),
              std::string::npos)
        << out;
}

TEST_F(AutoMode, Auto2HornEqualityWithSymmetry)
{
    fill(usable, {"x != y | y = x", "-p(x) | f(x) = x", "p(a)"});
    // With max_lits=2 and equality, hyper_res and ur_res are both set, and horn=1 clears
    // order_hyper. The symmetry step must come last, because the Knuth-Bendix chain would
    // otherwise turn paramodulation on again.
    EXPECT_EQ(run(auto2_scan),
              "\nEvery positive clause in sos is ground (or sos is empty);\n"
              "therefore we move all positive usable clauses to sos.\n"
              "\nProperties of input clauses: prop=0, horn=1, equality=1, symmetry=1, "
              "max_lits=2.\n\n"
              "Setting hyper_res, because there are nonunits.\n"
              "   dependent: set(hyper_res).\n"
              "Setting ur_res, because this is a nonunit set containing\n"
              "either equality literals or non-Horn clauses.\n"
              "   dependent: set(ur_res).\n"
              "Clearing order_hyper, because all clauses are Horn.\n"
              "   dependent: clear(order_hyper).\n"
              "Equality is present, so we set the knuth_bendix flag.\n" +
                  KB_CHAIN +
                  "As an incomplete heuristic, we paramodulate with units only.\n"
                  "   dependent: set(para_from_units_only).\n"
                  "   dependent: set(para_into_units_only).\n"
                  "There is a clause for symmetry of equality, so it is\n" +
                  SYMMETRY_TAIL);
    EXPECT_EQ(flag(PARA_FROM), 0);
    EXPECT_EQ(flag(PARA_INTO), 0);
    // Disabling paramodulation clears para_from and para_into only; the units-only flags set just
    // before keep their value of 1.
    EXPECT_EQ(flag(PARA_FROM_UNITS_ONLY), 1);
    EXPECT_EQ(flag(UR_RES), 1);
    // The ratio stays at its default, as it is changed only when all clauses are units.
    EXPECT_EQ(parm(PICK_GIVEN_RATIO), -1);
}

TEST_F(AutoMode, Auto2PropositionalStopsAfterItsFlags)
{
    fill(usable, {"-p | q", "p"});
    fill(sos, {"-q"});
    // max_lits is 2, but no message about nonunits appears, because the propositional choice ends
    // the scan first. Here sort_literals is announced before hyper_res, the reverse of auto1's
    // order.
    EXPECT_EQ(run(auto2_scan),
              "\nEvery positive clause in sos is ground (or sos is empty);\n"
              "therefore we move all positive usable clauses to sos.\n"
              "\nProperties of input clauses: prop=1, horn=1, equality=0, symmetry=0, "
              "max_lits=2.\n\n"
              "\nAll clauses are propositional; therefore we set the\n"
              "propositional flag and use ordered hyperresolution.\n"
              "   dependent: set(propositional).\n"
              "   dependent: set(sort_literals).\n"
              "   dependent: set(hyper_res).\n");
    // The set is Horn, yet order_hyper is not cleared: the scan ends before that step, and the
    // propositional strategy uses ordered hyperresolution.
    EXPECT_EQ(flag(ORDER_HYPER), 1);
    EXPECT_EQ(texts(sos), (std::vector<std::string>{"-q.\n", "p.\n"}));
}

// The refusals end the run (exit 102) with the first that applies.
TEST_F(AutoMode, RefusedListsEndTheRunInOrder)
{
    // In this style the child runs the test binary afresh and repeats this test up to its own
    // EXPECT_EXIT, so the list filling below takes place in the child too. The flag must be set
    // before the first of them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Parms[STATS_LEVEL].val = 0;
    // Selects which of the three global weight lists the child makes nonempty; a single one is
    // enough for a refusal.
    enum weights { NONE, PICK, PURGE, TERMS };
    struct row
    {
        void (*scan)();
        bool passive, demods, sos;
        weights w;
        // A regular expression matched against the child's stderr, which is why the period is
        // escaped.
        const char *message;
    };
    // Each mode starts with several refusable lists present and drops them one at a time, so the
    // expected message shows which check comes first. In the last auto2 row sos is filled as well,
    // and the complaint is still about weights: auto2 does not refuse sos.
    const row rows[] = {
        {auto1_scan, true, true, true, PICK, "Passive list not accepted in auto1 mode\\."},
        {auto1_scan, false, true, true, PICK, "Demodulators list not accepted in auto1 mode\\."},
        {auto1_scan, false, false, true, PICK, "Sos list not accepted in auto1 mode\\."},
        {auto1_scan, false, false, false, PICK, "Weight lists not accepted in auto1 mode\\."},
        {auto1_scan, false, false, false, PURGE, "Weight lists not accepted in auto1 mode\\."},
        {auto1_scan, false, false, false, TERMS, "Weight lists not accepted in auto1 mode\\."},
        {auto2_scan, true, true, true, TERMS, "Passive list not accepted in auto2 mode\\."},
        {auto2_scan, false, true, true, TERMS, "Demodulators list not accepted in auto2 mode\\."},
        {auto2_scan, false, false, true, PURGE, "Weight lists not accepted in auto2 mode\\."},
    };
    for (const row &r : rows) {
        if (r.passive)
            fill(passive, {"p(a)"});
        if (r.demods)
            fill(demodulators, {"f(x) = x"});
        if (r.sos)
            fill(sos, {"q(b)"});
        fill(usable, {"-q(x)"});
        // If the scan returned instead of refusing, the child would reach exit(0) and fail the
        // test for code 102. The weight pointers are assigned in the child alone, so the parent
        // has none to restore before the next row.
        EXPECT_EXIT(
            {
                std::freopen("/dev/null", "w", stdout);
                // Only the child sees the weight list.
                term_ptr *t = new_term_ptr();
                t->t = clause_io_test::parse_clause("weight(a, 3).")->literals->atom;
                if (r.w == PICK)
                    pick_weight_list = t;
                else if (r.w == PURGE)
                    purge_weight_list = t;
                else if (r.w == TERMS)
                    term_weight_list = t;
                r.scan();
                std::exit(0);
            },
            ::testing::ExitedWithCode(102), r.message)
            << r.message;
        // The child's exit leaves the parent's lists as they were filled, so they are emptied
        // here. A passive clause left over from the first row would hide the demodulators message
        // of the second.
        for (list *l : {usable, sos, demodulators, passive})
            while (clause *c = first_clause(l)) {
                remove_clause(c);
                free_unintegrated_clause(c);
            }
    }
}

// Without anything refused, a scan runs through (sos is accepted by auto2).
TEST_F(AutoMode, Auto2AcceptsSos)
{
    // A nonempty sos that auto1 would refuse. Being ground, q(b) does not stop positive usable
    // clauses from moving, but "-q(x)" is negative and there is none to move.
    fill(sos, {"q(b)"});
    fill(usable, {"-q(x)"});
    std::string out = run(auto2_scan);
    // Reaching this line already shows that the scan did not end the process. Only the properties
    // are looked for, so the test does not depend on which options are announced.
    EXPECT_NE(out.find("Properties of input clauses: prop=0, horn=1, equality=0, symmetry=0, "
                       "max_lits=1."),
              std::string::npos)
        << out;
}

} // namespace
} // namespace tarlo
