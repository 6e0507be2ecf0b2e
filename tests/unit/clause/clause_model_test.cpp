// The clause model: histories, the clause table and numbering, literal types,
// counts and shapes, variables, copying, literal order, subsumption and measures.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/options.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "clause/order.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/term_print.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"

namespace tarlo {
namespace {

using namespace clause_io_test;
using clause_test::live_objects;
using clause_test::saved_state;
using clause_test::set_flag;

// The literals of c as "sign:type" words, in order.
std::string types_of(const clause *c)
{
    // The type word comes from var_num of the atom, which holds the literal's type, so "a = b | a
    // != b." gives "+2 -3". The separating space goes in only once s has text, so a clause without
    // literals gives an empty string.
    std::string s;
    for (const literal *l = c->literals; l; l = l->next)
        s += (s.empty() ? "" : " ") + std::string(l->sign ? "+" : "-") +
             std::to_string(l->atom->var_num);
    return s;
}

// Fixture for the clause tests. The tests change flags and Parms and leave them changed at their
// end, while later tests count on the earlier settings, so a test that touches either needs state_
// from this fixture or a saved_state of its own.
class ClauseModel : public ::testing::Test
{
  protected:
    void SetUp() override { init_clause_io(); }
    saved_state state_;
};

TEST_F(ClauseModel, HistoriesPrintWithGroupsJoinedAndCodesAsWords)
{
    // A value of -1000 or below opens a group: -1000 - n says that the next n values are joined by
    // dots to the word before. In {-5, 3, -1002, 2, 1, 7, -1001, 1} the group of two turns 3 into
    // 3.2.1 and the group of one turns 7 into 7.1. A group of none prints nothing, and -999 is
    // still a plain number.
    struct hcase
    {
        std::vector<int> history;
        const char *head;
    } cases[] = {
        {{-17, 12, -18, -1001, 1}, "0 [copy,12,flip.1] "},
        {{-5, 3, -1002, 2, 1, 7, -1001, 1}, "0 [para_into,3.2.1,7.1] "},
        {{-9, 12, 1, 2}, "0 [factor,12,1,2] "},
        {{-2, 4, 5, -12, 8, 9}, "0 [hyper,4,5,demod,8,9] "},
        {{-15, -16, -20, -21, -22, -19, -14},
         "0 [gL-id,factor_simp,back_unit_del,split,split_neg,"
         "clausify,eval] "},
        {{-23, -999, 0}, "0 [-23,-999,0] "},
        {{-1000, 4}, "0 [4] "}, // a group of no values
        {{}, "0 [] "},
    };
    for (const hcase &k : cases) {
        clause *c = parse_clause("p.");
        set_history(c, k.history);
        EXPECT_EQ(printed(c), std::string(k.head) + "p.\n");
        free_clause_fully(c);
    }
    // Codes -1 to -22 have names. Outside them the lookup gives nullptr, and the printer falls
    // back to the bare number, as the [-23,-999,0] case shows.
    EXPECT_EQ(history_code_name(-1), std::string("binary"));
    EXPECT_EQ(history_code_name(-8), std::string("gL"));
    EXPECT_EQ(history_code_name(-22), std::string("split_neg"));
    EXPECT_EQ(history_code_name(-23), nullptr);
    EXPECT_EQ(history_code_name(0), nullptr);
}

TEST_F(ClauseModel, TableBucketsKeepIdsAscendingAndFindExactIds)
{
    // The ids are set by hand below, and inserting an id that is already in the table ends the
    // whole run. Checking first turns such a leftover into an ordinary test failure.
    for (int id : {7, 1007, 2007})
        ASSERT_EQ(find_clause(id), nullptr) << "id " << id << " left in the table by another test";
    clause *c7 = get_clause(), *c1007 = get_clause(), *c2007 = get_clause();
    c7->id = 7;
    c1007->id = 1007;
    c2007->id = 2007;
    // Inserted out of order on purpose: the chain comes out ascending only if cl_insert_tab looks
    // for the right place instead of adding at either end.
    for (clause *c : {c2007, c7, c1007})
        cl_insert_tab(c);
    std::vector<int> chain;
    // The three ids differ by multiples of 1000 and share the bucket of id 7. Other clauses may
    // sit there too, so the walk picks out the three by pointer and checks only their order.
    for (const clause_ptr *p = clause_tab_bucket(7); p; p = p->next)
        if (p->c == c7 || p->c == c1007 || p->c == c2007)
            chain.push_back(p->c->id);
    EXPECT_EQ(chain, (std::vector<int>{7, 1007, 2007}));
    EXPECT_EQ(find_clause(1007), c1007);
    EXPECT_EQ(find_clause(2007), c2007);
    // This id belongs after 2007 in the same ascending chain, so the search has to run off the end
    // without taking a neighbour for a match.
    EXPECT_EQ(find_clause(3007), nullptr);
    // Ids that no numbered clause has still land in a bucket.
    EXPECT_EQ(find_clause(0), nullptr);
    EXPECT_EQ(find_clause(-7), nullptr);
    // INT_MIN has no positive counterpart in an int, so a bucket worked out by negating the id
    // would overflow. The lookup must still reach some bucket and report nothing found.
    EXPECT_EQ(find_clause(INT_MIN), nullptr);
    // Takes out the middle clause of the chain; 2007, linked behind it, has to stay reachable.
    cl_delete_tab(c1007);
    EXPECT_EQ(find_clause(1007), nullptr);
    EXPECT_EQ(find_clause(2007), c2007);
    cl_delete_tab(c7);
    cl_delete_tab(c2007);
    EXPECT_EQ(find_clause(7), nullptr);
    for (clause *c : {c7, c1007, c2007})
        free_clause(c);
}

TEST_F(ClauseModel, TableFaultsEndTheRun)
{
    // In this style the child process starts the test binary afresh and runs only up to the
    // statement under test. The clauses and table entries made inside the blocks exist in that
    // child, so the parent has nothing to take out or free.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two different clauses with one id: the clash is found by id, not by clause pointer. The
    // insert of b must print the message and exit with code 102.
    EXPECT_EXIT(
        {
            clause *a = parse_clause("p.");
            clause *b = parse_clause("q.");
            a->id = b->id = 2000000001;
            cl_insert_tab(a);
            cl_insert_tab(b);
        },
        testing::ExitedWithCode(102), "cl_insert_tab, clause already there\\.");
    EXPECT_EXIT(
        {
            clause *a = parse_clause("p.");
            a->id = 2000000002;
            cl_delete_tab(a);
        },
        testing::ExitedWithCode(102), "cl_delete_tab, clause not found\\.");
}

TEST_F(ClauseModel, IdsAreConsecutiveAndDriveTheDebugWindow)
{
    // With N as the next id, both ends of the window are N + 1. The loop then numbers N to N + 3:
    // N turns debugging on so that work on N + 1 is already traced, N + 1 is inside, N + 2 turns
    // it off, and N + 3 changes nothing.
    Parms[DEBUG_FIRST].val = next_clause_id() + 1;
    Parms[DEBUG_LAST].val = next_clause_id() + 1;
    set_flag(VERY_VERBOSE, 0);
    std::vector<clause *> cs;
    std::vector<std::string> outputs;
    std::vector<int> verbose;
    for (int i = 0; i < 4; i++) {
        clause *c = parse_clause("p.");
        // Capturing starts after the parse, so the output compared below is what numbering the
        // clause printed and nothing else.
        testing::internal::CaptureStdout();
        // Reading the next id does not use it up, so it can be asked for before the clause takes
        // it.
        int expected = next_clause_id();
        assign_clause_id(c);
        outputs.push_back(testing::internal::GetCapturedStdout());
        EXPECT_EQ(c->id, expected);
        EXPECT_EQ(find_clause(c->id), c);
        verbose.push_back(flag(VERY_VERBOSE));
        cs.push_back(c);
    }
    // On after the clause before debug_first, off after the one past debug_last.
    EXPECT_EQ(outputs[0], "\n\n***** Turn Debugging Mode ON *****\n\n");
    EXPECT_EQ(outputs[1], "");
    EXPECT_EQ(outputs[2], "\n\n***** Turn Debugging Mode OFF *****\n\n");
    EXPECT_EQ(outputs[3], "");
    EXPECT_EQ(verbose, (std::vector<int>{1, 1, 0, 0}));

    // A window open to the largest id never closes, and computing that is safe.
    Parms[DEBUG_FIRST].val = next_clause_id() + 1;
    // The first window closed at the clause numbered debug_last + 1. With INT_MAX that sum does
    // not fit an int, so the end of the window has to be tested without forming it.
    Parms[DEBUG_LAST].val = INT_MAX;
    for (int i = 0; i < 3; i++) {
        clause *c = parse_clause("p.");
        testing::internal::CaptureStdout();
        assign_clause_id(c);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, i == 0 ? "\n\n***** Turn Debugging Mode ON *****\n\n" : "");
        EXPECT_EQ(flag(VERY_VERBOSE), 1);
        cs.push_back(c);
    }
    // The table holds pointers to these clauses, so each one leaves it before its memory is given
    // back.
    for (clause *c : cs) {
        cl_delete_tab(c);
        free_clause_fully(c);
    }
}

TEST_F(ClauseModel, RegisteredClausesLinkTheirUnsharedTerms)
{
    clause *c = parse_clause("p(f(x, g(a)), b) | -q(c).");
    register_clause_id(c);
    EXPECT_EQ(find_clause(c->id), c);
    for (const literal *l = c->literals; l; l = l->next) {
        EXPECT_EQ(l->atom->contained_in, l);
        // An explicit stack stands in for recursion. Each term popped has its argument links
        // checked and its arguments pushed, so the walk reaches terms at any depth, such as a
        // inside g inside f.
        std::vector<const term *> todo{l->atom};
        while (!todo.empty()) {
            const term *t = todo.back();
            todo.pop_back();
            for (const rel *r = t->first_arg; r; r = r->next_arg) {
                EXPECT_EQ(r->arg_of, t);
                EXPECT_EQ(r->arg->contained_in, r);
                // The terms are not shared, so each argument has exactly one container:
                // contained_in leads to the rel that holds it and the list ends there.
                EXPECT_EQ(r->next_container, nullptr);
                todo.push_back(r->arg);
            }
        }
    }
    cl_delete_tab(c);
    // Undoes by hand the container links checked above, atoms included, before the clause is freed
    // as an unshared one. Only contained_in is cleared; first_arg and next_arg stay, since this
    // walk and the freeing both go down through them.
    for (literal *l = c->literals; l; l = l->next) {
        std::vector<term *> todo{l->atom};
        while (!todo.empty()) {
            term *t = todo.back();
            todo.pop_back();
            t->contained_in = nullptr;
            for (rel *r = t->first_arg; r; r = r->next_arg)
                todo.push_back(r->arg);
        }
    }
    free_clause_fully(c);
}

TEST_F(ClauseModel, EqualitySymbolsByNameAndTptpEq)
{
    // With tptp_eq clear, a symbol is an equality when it takes two arguments and is "=" or starts
    // with eq, Eq or EQ; "eQ", "==" and "neq" miss that. With the flag set only the exact name
    // "equal" counts, so even "=" drops out. The wrong arity fails either way.
    struct ecase
    {
        const char *name;
        int arity;
        int plain; // tptp_eq clear
        int tptp;  // tptp_eq set
    } cases[] = {
        {"eq_class", 2, 1, 0}, {"equal", 2, 1, 1}, {"EQUAL", 2, 1, 0}, {"equiv", 2, 1, 0},
        {"Eqv", 2, 1, 0},      {"=", 2, 1, 0},     {"==", 2, 0, 0},    {"neq", 2, 0, 0},
        {"eq", 1, 0, 0},       {"equal", 3, 0, 0}, {"eQ", 2, 0, 0},
    };
    for (const ecase &k : cases) {
        int sym = find_or_add_symbol(k.name, k.arity);
        // The same symbol number is asked about under both settings, so the answer has to follow
        // the flag at the time of the call and not the time the symbol was added.
        set_flag(TPTP_EQ, 0);
        EXPECT_EQ(is_equality_symbol(sym), k.plain) << k.name << "/" << k.arity;
        set_flag(TPTP_EQ, 1);
        EXPECT_EQ(is_equality_symbol(sym), k.tptp) << k.name << "/" << k.arity << " tptp_eq";
    }
}

TEST_F(ClauseModel, LiteralTypes)
{
    // Equalities split by sign into 2 and 3, while answer literals are 4 and the $LT and $ID atoms
    // 6 with either sign. An answer symbol is known by its prefix in any letter case. An
    // implication is 7 only if its right side is an equality: p -> q and p -> x stay ordinary
    // literals of type 1.
    struct tcase
    {
        const char *text;
        const char *types;
    } cases[] = {
        {"$Ans(x) | -$Ans(x).", "+4 -4"},
        {"$ANS(a) | -$ansx | $Answer.", "+4 -4 +4"},
        {"a = b | a != b | -(a = b).", "+2 -3 -3"},
        {"eq_class(a, b) | -EQUAL(a, b).", "+2 -3"},
        {"$LT(1, 2) | -$ID(a, b).", "+6 -6"},
        {"(p -> a = b) | (p -> q) | (p -> x).", "+7 +1 +1"},
        {"P(x) | -P | p.", "+1 -1 +1"},
    };
    for (const tcase &k : cases) {
        clause *c = parse_clause(k.text);
        EXPECT_EQ(types_of(c), k.types) << k.text;
        free_clause_fully(c);
    }
    clause *c = parse_clause("$Ans(x) | a = b | -(c = d) | p.");
    const literal *l = c->literals;
    EXPECT_TRUE(is_answer(l) && !is_eq_literal(l));
    l = l->next;
    EXPECT_TRUE(is_pos_eq(l) && !is_neg_eq(l) && is_eq_literal(l));
    l = l->next;
    EXPECT_TRUE(is_neg_eq(l) && !is_pos_eq(l) && is_eq_literal(l));
    l = l->next;
    EXPECT_FALSE(is_answer(l) || is_eq_literal(l));
    free_clause_fully(c);
    // With tptp_eq only "equal" makes equalities.
    set_flag(TPTP_EQ, 1);
    // The flag is set before parsing because the type is stored in each atom as the clause is
    // read. Now "=" and "eq" give ordinary literals and only equal(a, b) gets type 2.
    c = parse_clause("a = b | equal(a, b) | -eq(a, b).");
    EXPECT_EQ(types_of(c), "+1 +2 -1");
    free_clause_fully(c);
}

TEST_F(ClauseModel, CountsAndShapes)
{
    // Answer literals count in the total but not towards the shape: -P(x) | $Ans(x) is a negative
    // unit. A clause with no other literals is no unit, yet it is horn, positive and negative at
    // once, as nothing speaks against any of these. Propositional, however, looks at every atom,
    // so $Ans(x) alone is not. Has-equality accepts either sign.
    struct scase
    {
        const char *text;
        int total, real, answers, unit, horn, positive, negative, equality, propositional;
    } cases[] = {
        {"P(x) | -Q(x) | $Ans(x) | a = b.", 4, 3, 1, 0, 0, 0, 0, 1, 0},
        {"-P(x) | $Ans(x).", 2, 1, 1, 1, 1, 0, 1, 0, 0},
        {"$Ans(x).", 1, 0, 1, 0, 1, 1, 1, 0, 0},
        {"p | -q | -r.", 3, 3, 0, 0, 1, 0, 0, 0, 1},
        {"p | q.", 2, 2, 0, 0, 0, 1, 0, 0, 1},
        {"-(a = b).", 1, 1, 0, 1, 1, 0, 1, 1, 0},
    };
    for (const scase &k : cases) {
        clause *c = parse_clause(k.text);
        EXPECT_EQ(literal_total(c), k.total) << k.text;
        EXPECT_EQ(real_literal_total(c), k.real) << k.text;
        EXPECT_EQ(answer_literal_total(c), k.answers) << k.text;
        EXPECT_EQ(is_unit(c), k.unit) << k.text;
        EXPECT_EQ(is_horn(c), k.horn) << k.text;
        EXPECT_EQ(is_positive(c), k.positive) << k.text;
        EXPECT_EQ(is_negative(c), k.negative) << k.text;
        EXPECT_EQ(has_equality(c), k.equality) << k.text;
        EXPECT_EQ(is_propositional(c), k.propositional) << k.text;
        free_clause_fully(c);
    }
    // A record straight from get_clause has had no counting call, and the queries must still treat
    // it as a clause of zero literals.
    clause *empty = get_clause();
    EXPECT_EQ(literal_total(empty), 0);
    EXPECT_TRUE(is_horn(empty) && is_positive(empty) && is_negative(empty));
    EXPECT_FALSE(is_unit(empty));
    free_clause(empty);

    // Histories number literals without the answer literals.
    clause *c = parse_clause("$Ans(x) | P(x) | $Ans(y) | -Q(x).");
    // P(x) is second and -Q(x) fourth in the list, but their numbers are 1 and 2. Numbering starts
    // at 1, so 0 gives nullptr just like a number past the end, and real_literal_index is the
    // reverse lookup.
    literal *p = c->literals->next;
    literal *q = p->next->next;
    EXPECT_EQ(real_literal_at(c, 1), p);
    EXPECT_EQ(real_literal_at(c, 2), q);
    EXPECT_EQ(real_literal_at(c, 3), nullptr);
    EXPECT_EQ(real_literal_at(c, 0), nullptr);
    EXPECT_EQ(real_literal_index(p), 1);
    EXPECT_EQ(real_literal_index(q), 2);
    free_clause_fully(c);
}

// The counts in the record follow the literals when they change, and clauses too
// large for the count fields are counted by walking.
TEST_F(ClauseModel, CountsFollowChangesAndOverflowToWalks)
{
    clause *c = parse_clause("p | p | -q | $Ans(x) | $Ans(x) | -q.");
    EXPECT_EQ(literal_total(c), 6);
    // Six literals shrink to p, -q and one $Ans(x). The stored counts have to be brought up to
    // date by the merge itself, since nothing recounts the clause before the checks below.
    merge_duplicate_literals(c);
    EXPECT_EQ(literal_total(c), 3);
    EXPECT_EQ(real_literal_total(c), 2);
    EXPECT_EQ(answer_literal_total(c), 1);
    EXPECT_FALSE(is_positive(c));
    EXPECT_FALSE(is_negative(c));
    clause *d = duplicate_clause(c);
    EXPECT_EQ(literal_total(d), 3);
    EXPECT_EQ(answer_literal_total(d), 1);
    free_clause_fully(d);
    free_clause_fully(c);

    // 70,000 positive literals and 300 answer literals: neither fits its field.
    struct bcase
    {
        // One negative literal is added to each clause, so the last case has 65536 real literals:
        // the positives alone would still fit 16 bits, the real total does not. The middle case is
        // small except for its 300 answers, more than 8 bits hold.
        int positives, answers;
    } cases[] = {{70000, 1}, {2, 300}, {65535, 254}};
    int p_sym = find_or_add_symbol("p", 0);
    int ans_sym = find_or_add_symbol("$Ans", 0);
    for (const bcase &k : cases) {
        clause *big = get_clause();
        literal **link = &big->literals;
        // Index 0 is the negative literal, 1 to positives are p, and the rest are $Ans. For {2,
        // 300} that is one -p, two p at 1 and 2, and answers from 3 to 302. Appending through link
        // keeps this order without walking the growing list.
        for (int i = 0; i < k.positives + k.answers + 1; i++) {
            literal *l = get_literal();
            l->clause = big;
            l->sign = i != 0; // one negative literal first
            l->atom = new_term();
            l->atom->kind = NAME;
            l->atom->sym_num = static_cast<unsigned short>(i > k.positives ? ans_sym : p_sym);
            l->atom->contained_in = l;
            classify_literal(l);
            *link = l;
            link = &l->next;
        }
        // The literals were linked by hand, so the record knows nothing of them yet. The counts
        // are set once, after the last literal is in place.
        set_literal_counts(big);
        EXPECT_EQ(literal_total(big), k.positives + k.answers + 1);
        EXPECT_EQ(real_literal_total(big), k.positives + 1);
        EXPECT_EQ(answer_literal_total(big), k.answers);
        EXPECT_FALSE(is_horn(big));
        EXPECT_FALSE(is_positive(big));
        EXPECT_FALSE(is_negative(big));
        free_clause_fully(big);
    }
}

TEST_F(ClauseModel, SymmetryAndXxResolvableClauses)
{
    // The clause needs exactly two real literals, of opposite sign, with the same equality symbol
    // and swapped sides. So "=" against "eq" fails, as does a third literal p, while an answer
    // literal is ignored. The sides need not be variables: f(x) and y will do.
    struct bcase
    {
        const char *text;
        int expected;
    } symmetry[] = {
        {"-(x = y) | y = x.", 1},     {"x = y | -(y = x).", 1},
        {"-(x = y) | x = y.", 0},     {"-P(x, y) | P(y, x).", 0},
        {"-(x = y) | y = x | p.", 0}, {"-(x = y) | y = x | $Ans(x).", 1},
        {"-(x = y) | eq(y, x).", 0},  {"-(f(x) = y) | y = f(x).", 1},
    };
    for (const bcase &k : symmetry) {
        clause *c = parse_clause(k.text);
        EXPECT_EQ(is_symmetry_clause(c), k.expected) << k.text;
        free_clause_fully(c);
    }
    // Wanted is a negative equality with a variable on one side that does not occur in the other,
    // plus at least one more literal. Either side may hold the variable and the literal may stand
    // anywhere. x != f(x) fails because x occurs in f(x), and x != a because it stands alone.
    const bcase xx[] = {
        {"x != a | P(x).", 1}, {"P(y) | f(y) != x.", 1}, {"x != f(x) | P(x).", 0},
        {"x != x | P.", 0},    {"x != y | P.", 1},       {"x != a.", 0},
        {"a != b | P(a).", 0}, {"x = a | P(x).", 0},     {"-P(x) | -Q(x).", 0},
    };
    for (const bcase &k : xx) {
        clause *c = parse_clause(k.text);
        EXPECT_EQ(is_xx_resolvable(c), k.expected) << k.text;
        free_clause_fully(c);
    }
}

// A clause P(v(first), ..., v(first + n - 1)) of one positive literal, its variables
// numbered as given.
clause *wide_clause(int n, int first)
{
    std::vector<clause_test::lit_spec> lits;
    term *atom = new_term();
    atom->kind = COMPLEX;
    atom->sym_num = static_cast<unsigned short>(find_or_add_symbol("P", n));
    rel **link = &atom->first_arg;
    for (int i = 0; i < n; i++) {
        rel *r = new_rel();
        // The numbers fall by 3 from one argument to the next and end at first. With n = 64 and
        // first = 100 they run from 289 down to 100: all distinct, all outside 0 to 63, and in the
        // reverse of the order that renumbering has to give.
        r->arg = clause_test::var(first + (n - 1 - i) * 3);
        *link = r;
        link = &r->next_arg;
    }
    lits.push_back(clause_test::pos(atom));
    return clause_test::make_clause_from(lits);
}

TEST_F(ClauseModel, NumberVariablesByFirstOccurrenceUpTo64)
{
    clause *c = parse_clause("P(z, x) | -Q(x, f(y, z), w).");
    // Give the variables other numbers, keeping which occurrences are the same.
    std::vector<term *> todo;
    for (literal *l = c->literals; l; l = l->next)
        todo.push_back(l->atom);
    // 50 - n sends different numbers to different numbers, so equal occurrences stay equal. It
    // also reverses their order, so numbering by old value instead of by first occurrence would
    // show in the printed clause.
    while (!todo.empty()) {
        term *t = todo.back();
        todo.pop_back();
        if (t->kind == VARIABLE)
            t->var_num = static_cast<unsigned short>(50 - t->var_num);
        for (rel *r = t->first_arg; r; r = r->next_arg)
            todo.push_back(r->arg);
    }
    ASSERT_EQ(number_variables(c), 1);
    // Without this the clause could print with the names it was read with. Once they are gone the
    // text shows the numbers: 0, 1, 2 and 3 print as x, y, z and u.
    drop_variable_names(c);
    EXPECT_EQ(printed(c), "0 [] P(x,y)| -Q(y,f(z,x),u).\n");
    free_clause_fully(c);

    clause *w64 = wide_clause(64, 100);
    EXPECT_EQ(count_distinct_variables(w64), 64);
    ASSERT_EQ(number_variables(w64), 1);
    int expect = 0;
    for (const rel *r = w64->literals->atom->first_arg; r; r = r->next_arg)
        EXPECT_EQ(r->arg->var_num, expect++);
    free_clause_fully(w64);

    clause *w65 = wide_clause(65, 100);
    // The count stops at 64, so a result of 64 can also mean more than that. The 0 returned by
    // number_variables is what tells the two cases apart.
    EXPECT_EQ(count_distinct_variables(w65), 64);
    EXPECT_EQ(number_variables(w65), 0);
    // The first 64 stay renumbered; the 65th keeps its old number.
    const rel *r = w65->literals->atom->first_arg;
    for (int i = 0; i < 64; i++, r = r->next_arg)
        EXPECT_EQ(r->arg->var_num, i);
    // After 64 steps r is at the last argument, which wide_clause gave the number 100 + 0 * 3.
    EXPECT_EQ(r->arg->var_num, 100);
    free_clause_fully(w65);

    clause *few = parse_clause("P(x, y, x) | Q(y).");
    EXPECT_EQ(count_distinct_variables(few), 2);
    free_clause_fully(few);
}

TEST_F(ClauseModel, DuplicateIsAFreshEqualCopy)
{
    clause *c = parse_clause("P(u, w) | -Q(w) | $Ans(u) # label(a).");
    set_history(c, {-1, 3, 4});
    c->id = 0;
    // linked_role here and is_target below get values that a new record would not be expected to
    // have, so finding them in d shows that they were copied. History, attributes and list
    // membership must not come along.
    c->linked_role = SATELLITE;
    c->heat = 0;
    c->literals->next->is_target = 1;
    clause *d = duplicate_clause(c);
    EXPECT_EQ(d->id, 0);
    EXPECT_EQ(d->history, nullptr);
    EXPECT_EQ(d->attributes, nullptr);
    EXPECT_EQ(d->owner_list, nullptr);
    EXPECT_EQ(d->linked_role, SATELLITE);
    EXPECT_TRUE(same_clause(c, d));
    EXPECT_EQ(types_of(d), types_of(c));
    EXPECT_EQ(d->literals->next->is_target, 1);
    EXPECT_EQ(d->literals->is_target, 0);
    // Every literal of the copy points back to d, and its atom is a term of its own whose
    // container is the new literal. Both clauses are freed in full at the end, so a shared atom
    // would be freed twice.
    for (const literal *l = d->literals, *k = c->literals; l; l = l->next, k = k->next) {
        EXPECT_EQ(l->clause, d);
        EXPECT_EQ(l->atom->contained_in, l);
        EXPECT_NE(l->atom, k->atom);
    }
    // The input names stay with the original only.
    EXPECT_EQ(printed(c), "0 [binary,3,4] P(u,w)| -Q(w)|$Ans(u)   # label(a).\n");
    EXPECT_EQ(printed(d), "0 [] P(x,y)| -Q(y)|$Ans(x).\n");
    free_clause_fully(c);
    free_clause_fully(d);
}

TEST_F(ClauseModel, SameClauseMergeAndTautology)
{
    // The comparison goes position by position over sign and atom: another order, sign or length
    // makes the clauses differ. No substitution is tried; P(x) equals P(y) only because both
    // variables got the same number when read.
    struct scase
    {
        const char *a, *b;
        int same;
    } same[] = {
        {"P(x) | -Q.", "P(x) | -Q.", 1}, {"P(x) | -Q.", "-Q | P(x).", 0},
        {"P(x) | -Q.", "P(x) | Q.", 0},  {"P(x).", "P(x) | P(x).", 0},
        {"P(x, y).", "P(x, x).", 0},     {"P(x).", "P(y).", 1}, // by variable number
    };
    for (const scase &k : same) {
        clause *a = parse_clause(k.a), *b = parse_clause(k.b);
        EXPECT_EQ(same_clause(a, b), k.same) << k.a << " vs " << k.b;
        free_clause_fully(a);
        free_clause_fully(b);
    }
    // The first of several equal literals stays in place and later ones go, so the survivors keep
    // their order. The first case loses its third and fifth literals. Opposite signs or different
    // variables do not make duplicates.
    struct mcase
    {
        const char *text, *merged;
    } merges[] = {
        {"P(x) | Q | P(x) | -P(x) | Q | P(y).", "0 [] P(x)|Q| -P(x)|P(y).\n"},
        {"p | p | p.", "0 [] p.\n"},
        {"-p | p.", "0 [] -p|p.\n"},
    };
    for (const mcase &k : merges) {
        clause *c = parse_clause(k.text);
        // Taken while c is alive, so its terms are in this count. Once c is freed the number must
        // not be higher, or merging has left terms behind.
        std::vector<long> before = live_objects();
        merge_duplicate_literals(c);
        EXPECT_EQ(printed(c), k.merged) << k.text;
        free_clause_fully(c);
        std::vector<long> after = live_objects();
        EXPECT_LE(after[POOL_TERM], before[POOL_TERM]);
    }
    // A complementary pair needs the identical atom under both signs. P(x) and -P(y) could be
    // unified but are not the same atom, so they do not count; a != b is read as the negation of a
    // = b and does.
    struct tcase
    {
        const char *text;
        int tautology;
    } tautologies[] = {
        {"P(x) | Q | -P(x).", 1},
        {"P(x) | -P(y).", 0},
        {"P(a) | P(a).", 0},
        {"a = b | a != b.", 1},
    };
    for (const tcase &k : tautologies) {
        clause *c = parse_clause(k.text);
        EXPECT_EQ(has_complementary_pair(c), k.tautology) << k.text;
        free_clause_fully(c);
    }
}

TEST_F(ClauseModel, LiteralOrderBySignThenAnswerThenAtoms)
{
    clause *c = parse_clause("-P(a) | Q(a) | $ANS(x) | -$ANS(x) | -P(a) | -R(b).");
    const literal *np = c->literals, *q = np->next, *ans = q->next, *nans = ans->next,
                  *np2 = nans->next, *nr = np2->next;
    EXPECT_EQ(literal_order(np, q), LESS);
    EXPECT_EQ(literal_order(q, np), GREATER);
    EXPECT_EQ(literal_order(q, ans), LESS);
    EXPECT_EQ(literal_order(ans, q), GREATER);
    EXPECT_EQ(literal_order(nans, ans), LESS); // the sign comes before the answer test
    EXPECT_EQ(literal_order(nans, np), GREATER);
    EXPECT_EQ(literal_order(np, np2), SAME);
    // Equal signs and no answer literal leave the decision to the atoms. Asking the term
    // comparison for the expected value keeps the test free of any fixed order of P and R.
    EXPECT_EQ(literal_order(np, nr), lex_compare_terms_vars(np->atom, nr->atom));
    free_clause_fully(c);

    // With the propositional flag, only the predicate symbols count.
    set_flag(PROPOSITIONAL, 1);
    clause *d = parse_clause("P(a) | P(b) | Q | R.");
    const literal *pa = d->literals, *pb = pa->next, *lq = pb->next, *lr = lq->next;
    EXPECT_EQ(literal_order(pa, pb), SAME);
    // Symbol numbers depend on which names were met first, also by tests run earlier, so the
    // expected direction is worked out from them. The check below then wants the opposite when the
    // arguments are swapped.
    int by_number = lq->atom->sym_num < lr->atom->sym_num ? LESS : GREATER;
    EXPECT_EQ(literal_order(lq, lr), by_number);
    EXPECT_EQ(literal_order(lr, lq), by_number == LESS ? GREATER : LESS);
    free_clause_fully(d);
}

// The literals of c, printed one by one.
std::string literal_texts(const clause *c)
{
    std::string s;
    for (const literal *l = c->literals; l; l = l->next) {
        // A new capture for each literal keeps its text apart from the others. The sign is printed
        // separately because print_term gets only the atom.
        capture out;
        std::fprintf(out.fp, "%s", l->sign ? "" : "-");
        print_term(out.fp, l->atom);
        s += (s.empty() ? "" : " ") + out.text();
    }
    return s;
}

TEST_F(ClauseModel, SortingPutsNegativesFirstAndAnswersLast)
{
    clause *c = parse_clause("Q(a) | -P(a) | $ANS(x) | -R(b).");
    // Both pointers are taken before sorting, while the next links still follow the input order;
    // afterwards the same steps would lead to other literals.
    const literal *np = c->literals->next, *nr = np->next->next;
    bool p_first = lex_compare_terms_vars(np->atom, nr->atom) != GREATER;
    sort_literal_list(c);
    EXPECT_EQ(literal_texts(c), p_first ? "-P(a) -R(b) Q(a) $ANS(x)" : "-R(b) -P(a) Q(a) $ANS(x)");
    for (const literal *l = c->literals; l; l = l->next)
        EXPECT_EQ(l->clause, c);
    free_clause_fully(c);

    // A literal goes in front of the first one it is not GREATER than: so of two
    // that compare SAME, the later one ends up first.
    set_flag(PROPOSITIONAL, 1);
    // P(a) is placed first, -Q goes in front of it by its sign, and P(b) passes -Q but compares
    // SAME as P(a) under this flag and so lands before it.
    clause *d = parse_clause("P(a) | -Q | P(b).");
    sort_literal_list(d);
    EXPECT_EQ(literal_texts(d), "-Q P(b) P(a)");
    free_clause_fully(d);

    clause *empty = get_clause();
    sort_literal_list(empty);
    EXPECT_EQ(empty->literals, nullptr);
    free_clause(empty);
}

TEST_F(ClauseModel, OrderedSubClausesAndTheirSearch)
{
    set_flag(PROPOSITIONAL, 1);
    // Each literal of a needs one of its own in b: -p | -p does not fit into a single -p. Literals
    // of b with no partner, such as -r and s in the first case, are passed over.
    struct ocase
    {
        const char *a, *b;
        int sub;
    } cases[] = {
        {"-p | q.", "-p | -r | q | s.", 1},
        {"-p | q.", "-p | q.", 1},
        {"-r | q.", "-p | q.", 0},
        {"q.", "-p.", 0},
        {"-p | -p.", "-p.", 0},
    };
    for (const ocase &k : cases) {
        clause *a = parse_clause(k.a), *b = parse_clause(k.b);
        // The check relies on both clauses being in literal order, so both are sorted first.
        sort_literal_list(a);
        sort_literal_list(b);
        EXPECT_EQ(ordered_sub_clause(a, b), k.sub) << k.a << " in " << k.b;
        free_clause_fully(a);
        free_clause_fully(b);
    }
    clause *empty = get_clause();
    clause *b = parse_clause("p.");
    EXPECT_EQ(ordered_sub_clause(empty, b), 1);

    // usable first, then sos; the first match wins.
    clause *u1 = parse_clause("-k.");
    clause *u2 = parse_clause("p.");
    clause *s1 = parse_clause("p | q.");
    append_clause(usable, u1);
    append_clause(sos, s1);
    clause *target = parse_clause("p | q.");
    EXPECT_EQ(find_ordered_subsumer(target), s1);
    // The clause p also fits the target, and usable is searched before sos, so it now wins over s1
    // although s1 has the very literals of the target.
    append_clause(usable, u2);
    EXPECT_EQ(find_ordered_subsumer(target), u2);
    clause *other = parse_clause("r.");
    EXPECT_EQ(find_ordered_subsumer(other), nullptr);
    // The lists usable and sos outlive this test, so the clauses are unlinked before being freed;
    // otherwise later searches would run into freed memory.
    for (clause *c : {u1, u2, s1}) {
        remove_clause(c);
        free_clause_fully(c);
    }
    for (clause *c : {empty, b, target, other})
        free_clause_fully(c);
}

TEST_F(ClauseModel, SubsumptionFindsOneSubstitution)
{
    // Only variables of a are bound, and one literal of b may serve several of a: P(x) | P(y)
    // subsumes P(a). Bindings must be undone on failure: against P(a) | P(b) | Q(b), x = a finds
    // no Q(a), so x = b is tried next. Answer literals of a are skipped, so $Ans(x) alone acts
    // like the empty clause and subsumes p.
    struct scase
    {
        const char *a, *b;
        int subsumes;
    } cases[] = {
        {"P(x) | P(y).", "P(a).", 1},
        {"P(x).", "-P(a).", 0},
        {"P(x, x).", "P(a, b).", 0},
        {"P(x, x).", "P(b, b).", 1},
        {"P(a).", "P(x).", 0}, // the variables of b are constants
        {"P(x) | Q(x).", "P(a) | Q(b) | Q(a).", 1},
        {"P(x) | Q(x).", "P(a) | P(b) | Q(b).", 1}, // P(a) first, then back to P(b)
        {"P(x) | Q(x).", "P(a) | Q(b).", 0},
        {"$Ans(x) | P(x).", "P(a).", 1},
        {"$Ans(x).", "p.", 1},
        {"-P(x) | Q(y).", "Q(a) | R | -P(b).", 1},
        {"P(x) | -Q(x).", "P(a) | Q(a).", 0},
        {"P(f(x), y) | R(y).", "R(a) | P(f(b), a).", 1},
        {"$F.", "p.", 1},
        {"p.", "$F.", 0},
    };
    std::vector<long> before = live_objects();
    for (const scase &k : cases) {
        clause *a = parse_clause(k.a), *b = parse_clause(k.b);
        // The text $F. marks a side that should be empty. What was parsed is thrown away and a
        // record without literals takes its place.
        if (std::string(k.a) == "$F.") {
            free_clause_fully(a);
            a = get_clause();
        }
        if (std::string(k.b) == "$F.") {
            free_clause_fully(b);
            b = get_clause();
        }
        EXPECT_EQ(clause_subsumes(a, b), k.subsumes) << k.a << " vs " << k.b;
        free_clause_fully(a);
        free_clause_fully(b);
    }
    // No binding, trail entry or context is left behind.
    std::vector<long> after = live_objects();
    EXPECT_EQ(after[POOL_TRAIL], before[POOL_TRAIL]);
    EXPECT_EQ(after[POOL_CONTEXT], before[POOL_CONTEXT]);

    // Long clauses: still searched, nothing overruns.
    std::string big, bigger;
    // Every literal has its own constant, so P(x, c299) fits just one of 301 literals, with x
    // bound to a throughout. The reverse fails, since a cannot match the variable x and Q has no
    // partner.
    for (int i = 0; i < 300; i++) {
        big += (i ? " | " : "") + std::string("P(x, c") + std::to_string(i) + ")";
        bigger += (i ? " | " : "") + std::string("P(a, c") + std::to_string(i) + ")";
    }
    clause *a = parse_clause(big + ".");
    clause *b = parse_clause(bigger + " | Q.");
    EXPECT_EQ(clause_subsumes(a, b), 1);
    EXPECT_EQ(clause_subsumes(b, a), 0);
    free_clause_fully(a);
    free_clause_fully(b);
}

TEST_F(ClauseModel, SelectionWeightAndHeaviestLiteral)
{
    Parms[NEG_WEIGHT].val = 10;
    // Default weights: symbols and variables counted, an answer atom 0.
    clause *c = parse_clause("-P(a) | Q(x, f(y)) | $ANS(b) | -$ANS(c).");
    // P(a) weighs 2 and gets 10 for its sign, and Q(x, f(y)) weighs 4, which makes 16. The
    // negative answer literal gets no sign weight. The heaviest literal is 4 and not 12, because
    // that measure leaves the sign weight out.
    EXPECT_EQ(selection_weight_of(c, nullptr), 2 + 10 + 4);
    EXPECT_EQ(heaviest_literal_weight(c, nullptr), 4);
    free_clause_fully(c);
    Parms[NEG_WEIGHT].val = -3;
    c = parse_clause("-p | -q.");
    EXPECT_EQ(selection_weight_of(c, nullptr), 1 - 3 + 1 - 3);
    free_clause_fully(c);
    // The sum clamps instead of wrapping.
    Parms[NEG_WEIGHT].val = MAX_INT;
    c = parse_clause("-p | -q | -r.");
    EXPECT_EQ(selection_weight_of(c, nullptr), MAX_INT);
    free_clause_fully(c);
    Parms[NEG_WEIGHT].val = -MAX_INT;
    c = parse_clause("-p | -q | -r.");
    EXPECT_EQ(selection_weight_of(c, nullptr), -MAX_INT);
    free_clause_fully(c);
    c = parse_clause("$Ans(a).");
    // Without a real literal there is nothing to weigh, and the result is the negative of INT_MAX
    // rather than 0, so it cannot be mistaken for a weight that was found.
    EXPECT_EQ(heaviest_literal_weight(c, nullptr), -2147483647);
    free_clause_fully(c);
}

// Numbered clauses with given histories, taken out of the table again at the end.
class Derivations : public ClauseModel
{
  protected:
    // Makes a clause without literals, as only history and id matter here. Numbering also enters
    // it in the table, which is how later histories find it as a parent by id, so parents must be
    // made before the clauses that use them.
    clause *make(const std::vector<int> &history)
    {
        clause *c = get_clause();
        set_history(c, history);
        assign_clause_id(c);
        made_.push_back(c);
        return c;
    }
    void TearDown() override
    {
        // cl_delete_tab ends the run for a clause that is not in the table, so a test must not
        // take out a clause from make itself.
        for (clause *c : made_) {
            cl_delete_tab(c);
            free_clause_fully(c);
        }
    }
    std::vector<clause *> made_;
};

TEST_F(Derivations, LeafCountAndDerivationLength)
{
    clause *c1 = make({});
    clause *c2 = make({});
    clause *c3 = make({BINARY_RES_RULE, c1->id, c2->id});
    clause *c4 = make({HYPER_RES_RULE, c3->id, c3->id, c1->id});
    clause *d5 = make({NEW_DEMOD_RULE, c3->id});
    // The parents are c3 and d5, with 2 leaves each; the values inside the two groups are
    // positions and are skipped, although they equal real ids. Hence 4 leaves, and length 2, one
    // more than the longer parent. d5 itself shows that new_demod adds no step: it has the length
    // of c3.
    clause *c6 = make({PARA_INTO_RULE, c3->id, -1002, c4->id, c1->id, d5->id, -1001, c4->id});
    // After factor's parent, plain values are literal numbers; here they equal the
    // ids of clauses that would change both results if they were followed.
    clause *f7 = make({FACTOR_RULE, c3->id, c4->id, c6->id});
    // The demod part after the factor values names clauses again, so c4 adds its 5 leaves to the 2
    // of c3, and the length is one more than that of c4.
    clause *f8 = make({FACTOR_RULE, c3->id, c4->id, c6->id, DEMOD_RULE, c4->id});
    // A parent id that is not in the table is passed over. c9 keeps the one leaf of c1; c10 has no
    // parent left and counts as a leaf itself, though its rule still makes the length 1.
    clause *c9 = make({BINARY_RES_RULE, 2000000000, c1->id});
    clause *c10 = make({BINARY_RES_RULE, 2000000000});
    clause *c11 = make({DEMOD_RULE, c4->id, FACTOR_RULE, c1->id, c2->id});
    struct dcase
    {
        const clause *c;
        int leaves, length;
    } cases[] = {
        {c1, 1, 0},
        {c3, 2, 1},
        {c4, 5, 2},
        {d5, 2, 1},
        {c6, 2 + 2, 2},
        {f7, 2, 2},
        {f8, 7, 3},
        {c9, 1, 1},
        {c10, 1, 1},
        // factor in the middle of a history is no rule that made the clause.
        {c11, 5 + 1 + 1, 3},
    };
    for (const dcase &k : cases) {
        EXPECT_EQ(leaf_count(k.c), k.leaves) << "clause " << k.c->id;
        EXPECT_EQ(derivation_length(k.c), k.length) << "clause " << k.c->id;
    }
    // An unnumbered clause counts itself and its parents as found.
    clause *fresh = parse_clause("q.");
    // This clause never gets an id or a table entry, so its own result cannot be looked up by
    // number. c4 gives 5 leaves and c3 gives 2, and the length is one more than the 2 of c4.
    set_history(fresh, {BINARY_RES_RULE, c4->id, c3->id});
    EXPECT_EQ(leaf_count(fresh), 5 + 2);
    EXPECT_EQ(derivation_length(fresh), 3);
    free_clause_fully(fresh);
}

TEST_F(Derivations, SharedSubproofsAreCountedFastAndSaturate)
{
    // Each clause uses the one before twice: 2^n leaves as a tree, n + 1 clauses.
    clause *c = make({});
    for (int i = 1; i <= 40; i++) {
        c = make({BINARY_RES_RULE, c->id, c->id});
        if (i == 20) {
            // Halfway the exact value, 1048576, still fits an int. At 40 steps it would be 2^40,
            // so the count must stop at INT_MAX, and following every path separately would take
            // that many visits. The length stays exact.
            EXPECT_EQ(leaf_count(c), 1 << 20);
            EXPECT_EQ(derivation_length(c), 20);
        }
    }
    EXPECT_EQ(leaf_count(c), INT_MAX);
    EXPECT_EQ(derivation_length(c), 40);

    // A long chain is walked without deep recursion.
    clause *d = make({});
    // The group after d->id holds a position, not a second parent, so the chain never branches:
    // one leaf however long it gets, and one step for each clause.
    for (int i = 0; i < 50000; i++)
        d = make({BINARY_RES_RULE, d->id, -1001, 1});
    EXPECT_EQ(leaf_count(d), 1);
    EXPECT_EQ(derivation_length(d), 50000);
}

} // namespace
} // namespace tarlo

namespace tarlo {
namespace {

using namespace clause_io_test;

TEST(ClauseDeepTerms, NestedAtomsAndDisjunctionsFitTheStack)
{
    // There is no fixture here, so the set-up and the saved state that ClauseModel provides are
    // made by hand.
    init_clause_io();
    clause_test::saved_state state;
    // Nearly as deep as one input item allows.
    const int depth = 3200;
    std::string nested = "P(";
    for (int i = 0; i < depth; i++)
        nested += "f(";
    nested += "x";
    // One bracket closes each f and one more closes P.
    nested += std::string(depth + 1, ')');
    clause *c = parse_clause(nested + " | -Q(y).");
    EXPECT_EQ(count_distinct_variables(c), 2);
    EXPECT_EQ(number_variables(c), 1);
    // The first atom has P, 3200 times f, and x, which is depth + 2; Q(y) adds 2 more. The sign of
    // Q adds nothing at the default setting.
    EXPECT_EQ(selection_weight_of(c, nullptr), depth + 2 + 2);
    clause *d = duplicate_clause(c);
    EXPECT_TRUE(same_clause(c, d));
    EXPECT_EQ(clause_subsumes(c, d), 1);
    register_clause_id(d);
    cl_delete_tab(d);
    for (literal *l = d->literals; l; l = l->next) {
        // Following the first argument alone reaches every term, because no term in this clause
        // has more than one argument.
        for (term *t = l->atom; t; t = t->first_arg ? t->first_arg->arg : nullptr)
            t->contained_in = nullptr;
    }
    free_clause_fully(c);
    free_clause_fully(d);

    // A disjunction nested to the left, as brackets can write it.
    const int width = 2400;
    // All brackets open before p0 and each later p closes one, giving ((p0|p)|p) and so on. That
    // makes 2401 literals, of which p0 and a single p remain after the merge.
    std::string left(width, '(');
    left += "p0";
    for (int i = 1; i <= width; i++)
        left += "|p)";
    clause *e = parse_clause(left + ".");
    EXPECT_EQ(literal_total(e), width + 1);
    merge_duplicate_literals(e);
    EXPECT_EQ(literal_total(e), 2);
    free_clause_fully(e);
}

} // namespace
} // namespace tarlo
