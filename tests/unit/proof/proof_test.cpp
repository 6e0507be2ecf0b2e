// Proof collection by parent ids, levels and lengths, the printout with the joined
// demodulator line, the proof weight, and the notice on standard error.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/term.h"
#include "proof/proof.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"
#include "unit/core/core_terms.h"

namespace tarlo {
namespace {

using clause_io_test::capture;
using clause_io_test::printed;
using clause_io_test::set_history;

// Keeps the order of the list, so the tests can check order as well as membership; a null list
// gives an empty vector.
std::vector<int> ids(const clause_ptr *p)
{
    std::vector<int> v;
    for (; p; p = p->next)
        v.push_back(p->c->id);
    return v;
}

std::vector<int> values(const int_ptr *p)
{
    std::vector<int> v;
    for (; p; p = p->next)
        v.push_back(p->i);
    return v;
}

void free_values(int_ptr *p)
{
    while (p) {
        // The successor is read before the node is freed, since p->next is not valid afterwards.
        int_ptr *n = p->next;
        free_int_ptr(p);
        p = n;
    }
}

// Runs each test on numbered clauses that the fixture owns. Because saved is declared first, it is
// constructed before the constructor body runs and destroyed after the destructor body has deleted
// the clauses.
class ProofTest : public ::testing::Test
{
  protected:
    clause_test::saved_state saved;
    std::vector<clause *> made_;

    ProofTest()
    {
        clause_io_test::init_clause_io();
        // The notice starts with a newline when this count is 1, so the count is given a known
        // value before a proof is printed.
        stats[EMPTY_CLAUSE_COUNT] = 1;
    }
    ~ProofTest() override
    {
        // Deleting newest first removes a derived clause before the parents its history names.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            cl_del_int(*it);
    }

    // A numbered clause from text (no period), with these history values.
    clause *make(const std::string &text, const std::vector<int> &history = {})
    {
        // Parents must be made before their children, because a child's history is written with
        // the ids of clauses already returned from here.
        clause *c = clause_io_test::parse_clause(text + ".");
        set_history(c, history);
        cl_integrate(c);
        made_.push_back(c);
        return c;
    }

    // The whole printout of e on standard output, and the notice.
    std::string proof_text(clause *e, std::string *notice = nullptr)
    {
        capture out;
        // Standard error is captured even when the caller does not want the notice, which keeps it
        // out of the test output.
        testing::internal::CaptureStderr();
        print_proof(out.fp, e);
        std::string err = testing::internal::GetCapturedStderr();
        if (notice)
            *notice = err;
        return out.text();
    }
};

constexpr int BIN = BINARY_RES_RULE;

TEST_F(ProofTest, ClausesInIdOrderWithLevels)
{
    // The input clauses are at level 0; q comes from two of them and is at 1; e comes from q and
    // nq and is one above the higher parent, at 2.
    clause *p = make("p");
    clause *pq = make("-p | q");
    clause *nq = make("-q");
    clause *q = make("q", {BIN, p->id, pq->id});
    clause *e = make("$F", {BIN, q->id, nq->id});
    // $F as read is an atom; only the history matters for collecting.
    clause_ptr *proof = nullptr;
    // Both lists start out null and grow together, the n-th level belonging to the n-th clause. nq
    // comes before q since the order is by id, not by derivation.
    int_ptr *levels = nullptr;
    EXPECT_EQ(collect_proof(e, &proof, &levels), 2);
    EXPECT_EQ(ids(proof), (std::vector<int>{p->id, pq->id, nq->id, q->id, e->id}));
    EXPECT_EQ(values(levels), (std::vector<int>{0, 0, 0, 1, 2}));
    // Collecting again adds nothing and returns the stored level.
    EXPECT_EQ(collect_proof(q, &proof, &levels), 1);
    EXPECT_EQ(ids(proof).size(), 5u);
    free_clause_ptr_list(proof);
    free_values(levels);
}

// The empty clause with the given history: built without literals.
clause *empty_clause(const std::vector<int> &history, std::vector<clause *> *made)
{
    // The clause is added to the caller's vector, so passing &made_ hands its deletion to the
    // fixture.
    clause *e = get_clause();
    set_history(e, history);
    cl_integrate(e);
    made->push_back(e);
    return e;
}

// Neither the input clauses nor the empty clause itself count towards the length, so a direct
// conflict of two inputs has length 0. The history names np first, yet p is printed first because
// its id is smaller.
TEST_F(ProofTest, TwoInputClausesGiveLengthAndLevelZero)
{
    clause *p = make("p");
    clause *np = make("-p");
    // The position numbers after each parent are not ids.
    clause *e =
        empty_clause({BIN, np->id, POSITION_GROUP - 1, 1, p->id, POSITION_GROUP - 1, 1}, &made_);
    std::string notice;
    std::string out = proof_text(e, &notice);
    EXPECT_EQ(out, "Length of proof is 0.  Level of proof is 0.\n\n"
                   "---------------- PROOF ----------------\n\n" +
                       printed(p) + printed(np) + printed(e) +
                       "\n------------ end of proof -------------\n\n");
    // Only the word is checked, as the rest of the notice depends on the run time and both forms
    // contain it.
    EXPECT_NE(notice.find("PROOF"), std::string::npos);
}

// These are the clauses of the collecting test, where collect_proof gives e level 2; the printed
// level is one less, as the step to the empty clause is not counted. The single lemma q makes the
// length 1.
TEST_F(ProofTest, LemmaChainGivesLengthOneLevelOne)
{
    clause *p = make("p");
    clause *pq = make("-p | q");
    clause *nq = make("-q");
    clause *q = make("q", {BIN, p->id, pq->id});
    clause *e = empty_clause({BIN, q->id, nq->id}, &made_);
    std::string out = proof_text(e);
    EXPECT_EQ(out.substr(0, out.find('\n')), "Length of proof is 1.  Level of proof is 1.");
}

TEST_F(ProofTest, UnitAndItsDemodulatorPrintOnce)
{
    clause *unit = make("a = b");
    // This copy has the unit as its parent and the next id, so it gets no line of its own: its id
    // and a comma go in front of the unit's line. Were it counted as a step, pb would be at level
    // 2 and the proof would show length 2 and level 2.
    clause *demod = make("a = b", {NEW_DEMOD_RULE, unit->id});
    clause *pa = make("p(a)");
    clause *npb = make("-p(b)");
    clause *pb = make("p(b)", {BACK_DEMOD_RULE, pa->id, DEMOD_RULE, demod->id});
    clause *e = empty_clause({BIN, pb->id, npb->id}, &made_);
    std::string out = proof_text(e);
    // pb and e are derived; the demodulator copy is at its unit's level.
    EXPECT_EQ(out, "Length of proof is 1.  Level of proof is 1.\n\n"
                   "---------------- PROOF ----------------\n\n" +
                       std::to_string(demod->id) + "," + printed(unit) + printed(pa) +
                       printed(npb) + printed(pb) + printed(e) +
                       "\n------------ end of proof -------------\n\n");
}

TEST_F(ProofTest, DemodulatorOfAnotherClauseIsNotJoined)
{
    clause *unit = make("a = b");
    // This clause takes the id between the unit and its demodulator, so the line before the
    // demodulator is not its parent and all the clauses keep separate lines.
    clause *other = make("c = d");
    clause *demod = make("a = b", {NEW_DEMOD_RULE, unit->id});
    clause *e = empty_clause({BIN, other->id, demod->id}, &made_);
    std::string out = proof_text(e);
    std::string body = printed(unit) + printed(other) + printed(demod) + printed(e);
    EXPECT_NE(out.find(body), std::string::npos) << out;
}

TEST_F(ProofTest, MissingParentIsWarnedAndLeftOut)
{
    clause *p = make("p");
    // An id well above those given out in this test, so the lookup finds no clause.
    int missing = next_clause_id() + 500;
    clause *e = empty_clause({BIN, missing, p->id}, &made_);
    // The warning goes to standard output during collecting, so the capture has to start before
    // the call.
    testing::internal::CaptureStdout();
    clause_ptr *proof = nullptr;
    int_ptr *levels = nullptr;
    int level = collect_proof(e, &proof, &levels);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING, clause " + std::to_string(missing) + " not found, proof is incomplete.\n");
    // The missing parent has no part in the level: p at 0 puts e at 1.
    EXPECT_EQ(level, 1);
    EXPECT_EQ(ids(proof), (std::vector<int>{p->id, e->id}));
    free_clause_ptr_list(proof);
    free_values(levels);
}

TEST_F(ProofTest, FactorLiteralNumbersAreNotLookedUp)
{
    // Literal numbers that happen to be ids of clauses: looking them up would collect
    // those clauses.
    clause *q = make("q");
    clause *r = make("r");
    clause *p = make("p(x) | p(y)");
    // After FACTOR_RULE comes the parent p and then two literal numbers, set here to the ids of q
    // and r. q is therefore absent from the result, while r is present only through the DEMOD_RULE
    // step.
    clause *f = make("p(x)", {FACTOR_RULE, p->id, q->id, r->id, DEMOD_RULE, r->id});
    clause_ptr *proof = nullptr;
    int_ptr *levels = nullptr;
    collect_proof(f, &proof, &levels);
    // The demodulator id after the later step is an id again.
    EXPECT_EQ(ids(proof), (std::vector<int>{r->id, p->id, f->id}));
    free_clause_ptr_list(proof);
    free_values(levels);
}

TEST_F(ProofTest, ProofWeightCountsASharedLemmaAtEachUse)
{
    // An input clause weighs 1 and a derived one the sum over its parents, with nothing added for
    // itself: lemma is 1 + 1 = 2, and e, which names lemma twice, is 2 + 2 = 4.
    clause *p = make("p");
    clause *q = make("q");
    clause *lemma = make("r", {BIN, p->id, q->id});
    clause *e = empty_clause({BIN, lemma->id, lemma->id}, &made_);
    EXPECT_EQ(proof_tree_weight(p), 1);
    EXPECT_EQ(proof_tree_weight(lemma), 2);
    EXPECT_EQ(proof_tree_weight(e), 4);

    // The flag adds the weight to the first line. The length there stays 1, as the lemma counts
    // once however often it is used.
    Flags[PROOF_WEIGHT].val = 1;
    std::string out = proof_text(e);
    EXPECT_EQ(out.substr(0, out.find('\n')),
              "Length of proof is 1.  Level of proof is 1.  Weight of proof is 4.");
    // The lemma is listed once.
    EXPECT_EQ(out.find(printed(lemma)), out.rfind(printed(lemma)));
}

std::string this_user()
{
    struct passwd *pw = getpwuid(getuid());
    return pw && pw->pw_name ? pw->pw_name : "???";
}

TEST_F(ProofTest, NoticeFormsByTimeProofCountAndAnswer)
{
    clause *answer = make("$ans(a)");
    clause *e = empty_clause({BIN, answer->id}, &made_);
    const std::string bell(1, alert_char);
    struct row
    {
        long empty_clauses;
        long long ms;
        clause *c;
        std::string want;
    };
    // The rows vary three things. A count of 1 puts a newline before the bell; a time above 10000
    // ms, so 10001 but not 10000, gives the long greeting; and a clause with an answer literal is
    // printed at the end in place of the bare newline.
    const row rows[] = {
        {1, 10000, e, "\n" + bell + "-------- PROOF -------- \n"},
        {2, 0, e, bell + "-------- PROOF -------- \n"},
        {2, 10001, e, bell + "-- HEY " + this_user() + ", WE HAVE A PROOF!! -- \n"},
        {1, 10001, answer,
         "\n" + bell + "-- HEY " + this_user() + ", WE HAVE A PROOF!! -- " + printed(answer)},
        {3, 5, answer, bell + "-------- PROOF -------- " + printed(answer)},
    };
    for (const row &r : rows) {
        // The count reaches proof_notice_to through the global statistics and not as an argument,
        // so it is set before each call.
        stats[EMPTY_CLAUSE_COUNT] = r.empty_clauses;
        capture out;
        proof_notice_to(out.fp, r.c, r.ms);
        EXPECT_EQ(out.text(), r.want) << r.empty_clauses << " " << r.ms;
    }
}

TEST_F(ProofTest, LongDerivationIsCollectedWithoutDeepRecursion)
{
    // Far deeper than a recursive walk could go on the test stack in small frames.
    const int depth = 100000;
    clause *prev = nullptr;
    for (int i = 0; i < depth; i++) {
        // The clauses are built directly from terms, without parsing text a hundred thousand
        // times. The first has no history and is at level 0, and each later one has the previous
        // as its only parent.
        clause *c = clause_test::make_clause({clause_test::pos(core_test::nm("p"))});
        if (prev)
            set_history(c, {BIN, prev->id});
        cl_integrate(c);
        made_.push_back(c);
        prev = c;
    }
    clause_ptr *proof = nullptr;
    int_ptr *levels = nullptr;
    // The last clause is 99999 steps above the first. With a single parent at every step the
    // weight of the first, 1, is passed up unchanged.
    EXPECT_EQ(collect_proof(prev, &proof, &levels), depth - 1);
    EXPECT_EQ(ids(proof).size(), static_cast<std::size_t>(depth));
    EXPECT_EQ(proof_tree_weight(prev), 1);
    free_clause_ptr_list(proof);
    free_values(levels);
}

} // namespace
} // namespace tarlo
