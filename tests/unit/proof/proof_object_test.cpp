// Proof objects: the refusals that end a run, the pairing of literals in clauses of
// any length, and the bound of the substitution slots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/stop.h"
#include "clause/clause.h"
#include "core/term.h"
#include "proof/proof_object.h"
#include "search/loop.h"
#include "unit/clause/clause_io_support.h"

namespace tarlo {
namespace {

using clause_io_test::parse_clause;

// The whole program on this input, in a child process.
[[noreturn]] void run_program(const std::string &input)
{
    // mkstemp writes the chosen name over the X's, so path has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/tarlo_po_XXXXXX";
    int fd = mkstemp(path);
    // A failed setup exits with 125 and prints nothing, so it cannot pass for the expected
    // refusal, which needs its message on standard error.
    if (fd < 0 || write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        std::_Exit(125);
    close(fd);
    if (!std::freopen(path, "r", stdin))
        std::_Exit(125);
    // The name can go as soon as stdin holds the file open; the data stays readable until the
    // process ends, and no later point is certain to be reached because this function does not
    // return.
    unlink(path);
    char name[] = "tarlo";
    char *argv[] = {name, nullptr};
    tarlo_main(1, argv);
}

struct refusal
{
    // Commands and lists exactly as the program would read them from standard input.
    const char *input;
    // Used as a regular expression after the stars, so a character special to regular expressions
    // would need escaping here.
    const char *message;
};

TEST(ProofObject, RefusedProofsEndTheRunWithTheirMessage)
{
    // The first two rows clear a history flag after asking for proof objects. The others keep the
    // flags but use an answer literal or a rule that cannot be translated; in the $LT row, for
    // example, p(2) turns the literal into $LT(2,3), which is settled by evaluation.
    const refusal cases[] = {
        {"set(binary_res). set(build_proof_object). clear(order_history).\n"
         "list(usable). p(x). end_of_list. list(sos). -p(a). end_of_list.\n",
         "build_proof_object: flag order_history must be set"},
        {"set(binary_res). set(build_proof_object). clear(detailed_history).\n"
         "list(usable). p(x). end_of_list. list(sos). -p(a). end_of_list.\n",
         "build_proof_object: flag detailed_history must be set"},
        {"set(binary_res). set(build_proof_object).\n"
         "list(usable). p(x)|$ANS(x). end_of_list. list(sos). -p(a). end_of_list.\n",
         "build_proof_object: proof objects cannot contain answer literals"},
        {"set(neg_hyper_res). set(build_proof_object).\n"
         "list(usable). p|q. -q. end_of_list. list(sos). -p. end_of_list.\n",
         "build_proof_object: neg_hyper_res not allowed"},
        {"set(hyper_res). set(build_proof_object).\n"
         "list(usable). -p(x)| -$LT(x,3)|q(x). -q(2). end_of_list. list(sos). p(2). end_of_list.\n",
         "build_proof_object: eval rule not allowed"},
        {"set(geometric_rule). set(build_proof_object).\n"
         "list(usable). -(f(c,a) = f(c,d)). end_of_list. list(sos). f(x,a) = f(b,y). "
         "end_of_list.\n",
         "build_proof_object: gL rule not allowed"},
        {"set(linked_ur_res). set(build_proof_object).\n"
         "list(usable). -p(x) | q(x). -q(a). end_of_list. list(sos). p(a). end_of_list.\n",
         "build_proof_object: linked_ur_res not allowed"},
        {"set(binary_res). set(build_proof_object). set(formula_history).\n"
         "formula_list(usable). all x p(x). end_of_list. list(sos). -p(a). end_of_list.\n",
         "build_proof_object: clausify rule not allowed"},
    };
    // EXPECT_EXIT runs its statement in a child process, so the exit and the replaced stdin of one
    // row do not touch the next.
    for (const refusal &r : cases)
        EXPECT_EXIT(run_program(r.input), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                    std::string("\\*\\*\\*\\*\\*\\*\\*\\*\\*\\* ") + r.message)
            << r.message;
}

// Clauses longer than ten literals pair like short ones; an equality may pair turned
// around, recorded as a negative position.
TEST(ProofObject, MatchClausesPairsLongClausesAndTurnedEqualities)
{
    // The loop builds p1(x)|...|p12(x) for c and the reverse, p12(y)|...|p1(y), for d, so no pair
    // stands at equal positions by accident.
    std::string c_text, d_text;
    for (int i = 1; i <= 12; i++) {
        c_text += (i > 1 ? "|" : "") + std::string("p") + std::to_string(i) + "(x)";
        d_text = std::string("p") + std::to_string(i) + "(y)" + (i > 1 ? "|" : "") + d_text;
    }
    clause *c = parse_clause(c_text + "|f(x)=a.");
    clause *d = parse_clause("a=f(z)|" + d_text + ".");
    // The map is indexed from 0 by the literal of d and holds the position in c counted from 1.
    // The equality is first in d and thirteenth in c, turned around, hence map[0] is -13; map[1]
    // is for p12 and holds 12.
    std::vector<int> map = match_clauses(c, d);
    ASSERT_EQ(map.size(), 13u);
    EXPECT_EQ(map[0], -13);
    for (int k = 1; k <= 12; k++)
        EXPECT_EQ(map[static_cast<std::size_t>(k)], 13 - k) << k;
    // This is the map read backwards, ignoring the sign: position 13 of c is found in map[0],
    // which gives literal 1 of d. Position 14 is in no entry and ends the run.
    EXPECT_EQ(new_literal_index(map, 13), 1);
    EXPECT_EQ(new_literal_index(map, 1), 13);
    EXPECT_EXIT(new_literal_index(map, 14), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "new_literal_index, bad map");
    EXPECT_EXIT(match_clauses(c, parse_clause("p1(x).")),
                testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "match_clauses, different numbers of literals");
    // Both clauses have one literal, so the length check passes and the refusal comes from the
    // variables: x of the second would have to pair with both x and y of the first.
    EXPECT_EXIT(match_clauses(parse_clause("p(x,y)."), parse_clause("p(x,x).")),
                testing::ExitedWithCode(ABNORMAL_END_EXIT), "match_clauses, literals don't match");
}

TEST(ProofObject, SubstitutionHasOneHundredTwentyEightSlots)
{
    proof_step s{};
    term *t = parse_clause("p(a).")->literals->atom;
    // Slots run from 0 to 127, so 127 is the last index accepted and 128 the first refused. The
    // slot holds the very pointer passed in, as the comparison with t shows.
    set_subst_slot(&s, 127, t);
    EXPECT_EQ(s.subst.size(), 128u);
    EXPECT_EQ(s.subst[127], t);
    EXPECT_EXIT(set_subst_slot(&s, 128, t), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "variable number beyond the 128 slots");
}

} // namespace
} // namespace tarlo
