// Forward and back subsumption through the indexes, the ancestor_subsume rule and
// unit conflict, checked on hand-made cases and against plain scans with
// clause_subsumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "search/process.h"
#include "simplify/subsume.h"
#include "unify/context.h"
#include "unify/unify.h"
#include "unit/simplify/subsume_support.h"

namespace tarlo {
namespace {

using namespace subsume_test;

class SubsumeTest : public indexed_clauses
{
};

// --- Forward subsumption ---

TEST_F(SubsumeTest, ForwardFindsGeneralClauseAndIgnoresSubsumerAnswerLiterals)
{
    struct row
    {
        const char *kept;
        const char *fresh;
        bool subsumed;
    };
    const row rows[] = {
        {"P(x).", "P(a) | Q(b).", true},
        {"P(x) | $ANS(x).", "P(a).", true},
        {"-P(x) | Q(f(x)).", "Q(f(a)) | -P(a) | R(c).", true},
        {"-P(x) | Q(f(x)).", "Q(f(b)) | -P(a).", false},
        {"P(x, x).", "P(a, b).", false},
        {"P(x, x).", "P(f(y), f(y)).", true},
        {"P(a).", "P(x).", false},
        {"-P(a).", "P(a).", false}, // the sign matters
        {"P(x) | -Q(x).", "P(a) | Q(a).", false},
        // The subsumer's two literals map onto one literal of the new clause.
        {"P(x) | P(y).", "P(a).", true},
    };
    for (const row &r : rows) {
        clause *k = keep(r.kept);
        clause *c = fresh(r.fresh);
        EXPECT_EQ(forward_subsume(c), r.subsumed ? k : nullptr) << r.kept << " vs " << r.fresh;
        Flags[FOR_SUB_FPA].val = 1;
        EXPECT_EQ(forward_subsume(c), r.subsumed ? k : nullptr)
            << "fpa: " << r.kept << " vs " << r.fresh;
        Flags[FOR_SUB_FPA].val = 0;
        free_unintegrated_clause(c);
        discard(k);
    }
}

TEST_F(SubsumeTest, FactorFlagRefusesLongerSubsumerInBothDirections)
{
    for (int factor : {0, 1}) {
        Flags[FACTOR].val = factor;
        clause *k = keep("P(x) | P(y).");
        for (int fpa : {0, 1}) {
            Flags[FOR_SUB_FPA].val = fpa;
            clause *c = fresh("P(a).");
            EXPECT_EQ(forward_subsume(c), factor ? nullptr : k) << factor << fpa;
            free_unintegrated_clause(c);
        }
        Flags[FOR_SUB_FPA].val = 0;
        clause *a = keep("P(a).");
        clause_ptr *back = back_subsume(k);
        EXPECT_EQ(ids(back), factor ? std::vector<int>{} : std::vector<int>{a->id});
        free_clause_ptr_list(back);
        discard(a);
        discard(k);
    }
}

TEST_F(SubsumeTest, ForwardTriesCandidateOnlyFromItsFirstRealLiteral)
{
    // k1 is reached through its second literal by Q(b), the first literal of the new
    // clause, but is tried only through its first one, P(a). By P(a), k2 comes first
    // in both indexes (a variable before a symbol; the newer atom first).
    keep("$ANS(z) | P(a) | Q(b).");
    clause *k2 = keep("P(x).");
    clause *c = fresh("Q(b) | P(a).");
    for (int fpa : {0, 1}) {
        Flags[FOR_SUB_FPA].val = fpa;
        EXPECT_EQ(forward_subsume(c), k2) << fpa;
    }
    Flags[FOR_SUB_FPA].val = 0;
    free_unintegrated_clause(c);
}

TEST_F(SubsumeTest, ForwardReturnsFirstSubsumerInLiteralAndTreeOrder)
{
    // Through the tree, a stored variable comes before a symbol at the same place, and
    // among atoms that read the same the one added last comes first. The new clause's
    // literals are tried in order.
    clause *pa = keep("P(a).");
    clause *px = keep("P(x).");
    clause *qa1 = keep("Q(a).");
    clause *qa2 = keep("Q(a).");
    clause *c = fresh("P(a) | Q(a).");
    EXPECT_EQ(forward_subsume(c), px);
    clause *d = fresh("Q(a) | P(a).");
    EXPECT_EQ(forward_subsume(d), qa2);
    discard(px);
    EXPECT_EQ(forward_subsume(c), pa);
    discard(pa);
    EXPECT_EQ(forward_subsume(c), qa2);
    discard(qa2);
    EXPECT_EQ(forward_subsume(c), qa1);
    free_unintegrated_clause(c);
    free_unintegrated_clause(d);
}

TEST_F(SubsumeTest, ForwardThroughFpaTakesLatestIndexedFirst)
{
    // The path index lists candidates by decreasing atom id, newest first.
    Flags[FOR_SUB_FPA].val = 1;
    keep("P(x).");
    clause *second = keep("P(a).");
    clause *c = fresh("P(a).");
    EXPECT_EQ(forward_subsume(c), second);
    free_unintegrated_clause(c);
}

TEST_F(SubsumeTest, PropositionalUsesOrderedSubClausesOfUsableThenSos)
{
    Flags[PROPOSITIONAL].val = 1;
    // Not in any index: the propositional test does not look at them.
    clause *s = fresh("p | q.");
    append_clause(sos, s);
    clause *u = fresh("q | r.");
    append_clause(usable, u);
    clause *c1 = fresh("p | q | r.");
    clause *c2 = fresh("p | q.");
    clause *c3 = fresh("p | r.");
    EXPECT_EQ(forward_subsume(c1), u);
    EXPECT_EQ(forward_subsume(c2), s);
    EXPECT_EQ(forward_subsume(c3), nullptr);
    for (clause *c : {c1, c2, c3})
        free_unintegrated_clause(c);
    remove_clause(s);
    remove_clause(u);
    free_unintegrated_clause(s);
    free_unintegrated_clause(u);
}

TEST_F(SubsumeTest, SubsumerWithManyAnswerLiteralsNeedsNoMarkTable)
{
    // One real literal and 150 answer literals: no table of literal positions is
    // needed.
    std::string answers;
    for (int i = 0; i < 150; i++)
        answers += "$ANS(a" + std::to_string(i) + ") | ";
    clause *k = keep(answers + "P(x, y) | Q(y).");
    clause *yes = fresh("Q(b) | P(a, b) | R.");
    clause *no = fresh("Q(c) | P(a, b).");
    for (int fpa : {0, 1}) {
        Flags[FOR_SUB_FPA].val = fpa;
        EXPECT_EQ(forward_subsume(yes), k);
        EXPECT_EQ(forward_subsume(no), nullptr);
    }
    Flags[FOR_SUB_FPA].val = 0;
    clause *b = keep(answers + "P(x, y).");
    clause *inst = keep("P(a, b) | S.");
    clause_ptr *back = back_subsume(b);
    EXPECT_EQ(ids(back), (std::vector<int>{inst->id, k->id}));
    free_clause_ptr_list(back);
    free_unintegrated_clause(yes);
    free_unintegrated_clause(no);
}

std::string literals_text(int n, const char *prefix)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += (i ? " | " : "") + std::string(prefix) + std::to_string(i) + "(x)";
    return s + ".";
}

TEST_F(SubsumeTest, NoLimitOnRealLiterals)
{
    // Clauses far longer than any fixed mark table, both ways.
    clause *k = keep(literals_text(301, "P"));
    clause *c = fresh(literals_text(301, "P"));
    EXPECT_EQ(forward_subsume(c), k);
    free_unintegrated_clause(c);
    clause *shorter = fresh(literals_text(300, "P"));
    EXPECT_EQ(forward_subsume(shorter), nullptr);
    free_unintegrated_clause(shorter);
    discard(k);

    clause *inst = keep(literals_text(301, "Q") + " | R(a).");
    keep(literals_text(300, "Q")); // reached through Q0(x), not an instance
    clause *big = keep(literals_text(301, "Q"));
    clause_ptr *back = back_subsume(big);
    EXPECT_EQ(ids(back), (std::vector<int>{inst->id}));
    free_clause_ptr_list(back);
}

// --- Back subsumption ---

TEST_F(SubsumeTest, FactorFlagCountsLiteralsOfLongSubsumers)
{
    // 256 literals (more than a byte counts) onto 255: one literal too many under
    // factor, an instance otherwise.
    std::string text = literals_text(255, "Q");
    clause *k = keep(text.substr(0, text.size() - 1) + " | Q0(y).");
    for (int factor : {0, 1}) {
        Flags[FACTOR].val = factor;
        clause *c = fresh(literals_text(255, "Q"));
        EXPECT_EQ(forward_subsume(c), factor ? nullptr : k) << factor;
        free_unintegrated_clause(c);
        clause *longer = fresh(text.substr(0, text.size() - 1) + " | Q0(a) | Q1(a).");
        EXPECT_EQ(forward_subsume(longer), k) << factor;
        free_unintegrated_clause(longer);
    }
    discard(k);
}

TEST_F(SubsumeTest, BackListsEachSubsumedClauseOnceByDecreasingId)
{
    clause *k1 = keep("Q(a) | Q(b) | R(a).");
    clause *k2 = keep("Q(c) | R(a) | S.", passive);
    keep("Q(a) | R(b).");
    clause *k4 = keep("R(a) | Q(f(a)).", usable);
    keep("-Q(a) | R(a).");
    clause *c = keep("Q(x) | R(a).");
    clause_ptr *back = back_subsume(c);
    // Passive clauses are listed too; the caller decides what to do with them.
    EXPECT_EQ(ids(back), (std::vector<int>{k4->id, k2->id, k1->id}));
    free_clause_ptr_list(back);
}

TEST_F(SubsumeTest, BackSkipsTheClauseItselfAndUsesFirstRealLiteral)
{
    clause *c = keep("$ANS(x) | P(x) | Q(x).");
    clause *d = keep("Q(a) | P(a).");
    clause_ptr *back = back_subsume(c);
    EXPECT_EQ(ids(back), (std::vector<int>{d->id}));
    free_clause_ptr_list(back);
}

// The candidates that pass the path test at the index's depth are matched, and only
// they: P(b, f(g(b))) passes the depth-1 test of P(x, f(g(a))) (g(a) lies below it),
// so the match binds x before it fails; at depth 8 the test (or the atom's symbols)
// refuses it first. Q(a) keeps the clause's symbols those of the subsumer.
TEST_F(SubsumeTest, BackMatchesExactlyTheCandidatesThePathTestPasses)
{
    struct row
    {
        int depth;
        long bindings;
    };
    const int saved = Parms[FPA_LITERALS].val;
    for (const row r : {row{1, 1}, row{8, 0}}) {
        Parms[FPA_LITERALS].val = r.depth;
        clause *d = keep("P(b, f(g(b))) | Q(a).");
        clause *c = keep("P(x, f(g(a))).");
        long before = pool_usage[POOL_TRAIL].gets;
        clause_ptr *back = back_subsume(c);
        EXPECT_EQ(pool_usage[POOL_TRAIL].gets - before, r.bindings) << r.depth;
        EXPECT_EQ(back, nullptr);
        discard(c);
        discard(d);
    }
    Parms[FPA_LITERALS].val = saved;
}

TEST_F(SubsumeTest, BackByClauseWithoutRealLiteralPrintsNote)
{
    clause *c = keep("$ANS(a).");
    keep("P(a).");
    std::vector<long> before = working_objects();
    testing::internal::CaptureStdout();
    clause_ptr *back = back_subsume(c);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(out, "\nNOTE: back_subsume called with empty clause.\n");
    EXPECT_EQ(working_objects(), before);
}

TEST_F(SubsumeTest, PipelineLeavesPassiveClausesAlone)
{
    clause *in_sos = keep("P(a) | Q.");
    clause *in_passive = keep("P(b) | R.", passive);
    clause *in_usable = keep("P(f(a)).", usable);
    clause *c = keep("P(x).");
    long before = stats[BACK_SUBSUMED_COUNT];
    testing::internal::CaptureStdout();
    post_process(c, 0, sos);
    std::string out = testing::internal::GetCapturedStdout();
    // By decreasing id; print_back_sub is on by default.
    std::string by = std::to_string(c->id) + " back subsumes ";
    EXPECT_EQ(out,
              by + std::to_string(in_usable->id) + ".\n" + by + std::to_string(in_sos->id) + ".\n");
    EXPECT_EQ(stats[BACK_SUBSUMED_COUNT], before + 2);
    EXPECT_EQ(in_passive->owner_list, passive);
    EXPECT_EQ(in_sos->owner_list, nullptr);
    EXPECT_EQ(in_usable->owner_list, nullptr);
    forget(in_sos);
    forget(in_usable);
    // The passive clause is still indexed.
    discard(c);
    clause *d = fresh("P(b) | R | S.");
    EXPECT_EQ(forward_subsume(d), in_passive);
    free_unintegrated_clause(d);
}

// --- ancestor_subsume ---

void swap_variables_0_1(term *t)
{
    if (t->kind == VARIABLE && t->var_num < 2)
        t->var_num = static_cast<unsigned short>(1 - t->var_num);
    for (rel *r = t->first_arg; r; r = r->next_arg)
        swap_variables_0_1(r->arg);
}

void swap_variables_0_1(clause *c)
{
    for (literal *l = c->literals; l; l = l->next)
        swap_variables_0_1(l->atom);
}

TEST_F(SubsumeTest, AncestorSubsumeRefusesVariantWithShorterDerivation)
{
    Flags[ANCESTOR_SUBSUME].val = 1;
    clause *i1 = keep("A1.");
    clause *i2 = keep("A2.");
    clause *m = keep("M.", nullptr, {BINARY_RES_RULE, i1->id, i2->id});
    // Derivation of k: k and m (inputs do not count) = 2.
    clause *k = keep("P(x) | Q(x, y).", nullptr, {BINARY_RES_RULE, m->id, i1->id});
    struct row
    {
        std::vector<int> hist; // of the new variant
        bool subsumed;
    };
    const row rows[] = {
        {{BINARY_RES_RULE, i1->id, i2->id}, false}, // length 1 < 2
        {{BINARY_RES_RULE, m->id, i2->id}, true},   // length 2 = 2
        {{BINARY_RES_RULE, m->id, k->id}, true},    // length 3 > 2
    };
    for (int fpa : {0, 1}) {
        Flags[FOR_SUB_FPA].val = fpa;
        for (const row &r : rows) {
            // A variant with its literals swapped and its variables numbered out of
            // order of first occurrence.
            clause *c = fresh("Q(v, u) | P(v).");
            swap_variables_0_1(c);
            clause_io_test::set_history(c, r.hist);
            long before = stats[ANCESTOR_KEPT_COUNT];
            EXPECT_EQ(forward_subsume(c), r.subsumed ? k : nullptr);
            EXPECT_EQ(stats[ANCESTOR_KEPT_COUNT], before + (r.subsumed ? 0 : 1));
            // The new clause was renumbered on the way.
            EXPECT_EQ(term_arg(c->literals->atom, 0)->var_num, 0);
            EXPECT_EQ(term_arg(c->literals->atom, 1)->var_num, 1);
            EXPECT_EQ(term_arg(c->literals->next->atom, 0)->var_num, 0);
            free_unintegrated_clause(c);
        }
    }
    Flags[FOR_SUB_FPA].val = 0;
    // A proper subsumer is never refused.
    clause *c = fresh("P(a) | Q(a, b).");
    long before = stats[ANCESTOR_KEPT_COUNT];
    EXPECT_EQ(forward_subsume(c), k);
    EXPECT_EQ(stats[ANCESTOR_KEPT_COUNT], before);
    free_unintegrated_clause(c);
}

TEST_F(SubsumeTest, AncestorAllowsByDerivationLengthOrLeafCount)
{
    clause *i1 = keep("A1.");
    clause *i2 = keep("A2.");
    clause *i3 = keep("A3.");
    // s: derivation length 1, leaf count 3; t: derivation length 2, leaf count 2.
    clause *s = keep("P(x).", nullptr, {HYPER_RES_RULE, i1->id, i2->id, i3->id});
    clause *m = keep("M.", nullptr, {BINARY_RES_RULE, i1->id, i2->id});
    clause *t = keep("P(y).", nullptr, {UNIT_DEL_RULE, m->id});
    clause *inst = keep("P(a).", nullptr, {UNIT_DEL_RULE, m->id, i3->id});
    ASSERT_EQ(derivation_length(s), 1);
    ASSERT_EQ(derivation_length(t), 2);
    ASSERT_EQ(leaf_count(s), 3);
    ASSERT_EQ(leaf_count(t), 2);
    EXPECT_TRUE(ancestor_allows(s, t));
    EXPECT_FALSE(ancestor_allows(t, s));
    EXPECT_TRUE(ancestor_allows(s, s));    // a tie goes ahead
    EXPECT_TRUE(ancestor_allows(t, inst)); // proper subsumption
    Flags[PROOF_WEIGHT].val = 1;
    EXPECT_FALSE(ancestor_allows(s, t));
    EXPECT_TRUE(ancestor_allows(t, s));

    // Back subsumption drops a refused clause without counting it.
    Flags[PROOF_WEIGHT].val = 0;
    Flags[ANCESTOR_SUBSUME].val = 1;
    long before = stats[ANCESTOR_KEPT_COUNT];
    clause_ptr *by_t = back_subsume(t);
    EXPECT_EQ(ids(by_t), (std::vector<int>{inst->id}));
    clause_ptr *by_s = back_subsume(s);
    EXPECT_EQ(ids(by_s), (std::vector<int>{inst->id, t->id}));
    EXPECT_EQ(stats[ANCESTOR_KEPT_COUNT], before);
    free_clause_ptr_list(by_t);
    free_clause_ptr_list(by_s);
}

// --- Unit conflict ---

TEST_F(SubsumeTest, UnitConflictStopsAtMaxProofs)
{
    clause *nx = keep("-P(x).");
    clause *na = keep("-P(a).");
    keep("-P(b).");
    keep("-P(a) | Q.");
    keep("P(a).");
    clause *c = keep("P(a).");
    struct row
    {
        int max_proofs;
        long empty_before;
        std::vector<int> partners;
    };
    const row rows[] = {
        {1, 0, {na->id}},
        {-1, 0, {na->id, nx->id}},
        {3, 1, {na->id, nx->id}},
        {2, 1, {na->id}},
    };
    for (const row &r : rows) {
        Flags[DETAILED_HISTORY].val = 0;
        Parms[MAX_PROOFS].val = r.max_proofs;
        stats[EMPTY_CLAUSE_COUNT] = r.empty_before;
        std::vector<long> before = working_objects();
        clause_ptr *found = find_unit_conflicts(c);
        std::vector<int> partners;
        for (clause_ptr *p = found; p; p = p->next) {
            EXPECT_EQ(p->c->literals, nullptr);
            EXPECT_EQ(p->c->id, 0);
            std::vector<int> h = history(p->c);
            ASSERT_EQ(h.size(), 3u);
            EXPECT_EQ(h[0], BINARY_RES_RULE);
            EXPECT_EQ(h[1], c->id);
            partners.push_back(h[2]);
        }
        EXPECT_EQ(partners, r.partners) << r.max_proofs;
        EXPECT_EQ(stats[EMPTY_CLAUSE_COUNT], r.empty_before + static_cast<long>(r.partners.size()));
        for (clause_ptr *p = found; p; p = p->next)
            free_unintegrated_clause(p->c);
        free_clause_ptr_list(found);
        EXPECT_EQ(working_objects(), before) << r.max_proofs;
    }
}

TEST_F(SubsumeTest, UnitConflictKeepsAnswerLiteralsApartAndMerged)
{
    Parms[MAX_PROOFS].val = -1;
    clause *d = keep("-P(y, a) | $ANS(y) | $ANS(z).");
    clause *c = keep("$ANS(x) | P(f(x), x) | $ANS(f(x)).");
    Flags[DETAILED_HISTORY].val = 1;
    clause_ptr *found = find_unit_conflicts(c);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->next, nullptr);
    // c's answers (x bound to a), then d's, y bound to f(a) and z renamed apart;
    // $ANS(f(a)) twice is merged to one.
    EXPECT_EQ(body(found->c), "$ANS(a) | $ANS(f(a)) | $ANS(v65)");
    EXPECT_EQ(history(found->c), (std::vector<int>{BINARY_RES_RULE, c->id, POSITION_GROUP - 1, 1,
                                                   d->id, POSITION_GROUP - 1, 1}));
    free_unintegrated_clause(found->c);
    free_clause_ptr_list(found);
}

TEST_F(SubsumeTest, UnitConflictUnderProgSynthesisMergesAnswers)
{
    Parms[MAX_PROOFS].val = -1;
    Flags[PROG_SYNTHESIS].val = 1;
    keep("-P(a) | $ANS(b).");
    clause *c = keep("P(x) | $ANS(x).");
    clause_ptr *found = find_unit_conflicts(c);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(body(found->c), "$ANS(if(P(a),b,a))");
    free_unintegrated_clause(found->c);
    free_clause_ptr_list(found);
}

// --- Against plain scans ---

// Random clause text over P/1, Q/2, R/1, small terms and the variables x, y, z.
class clause_maker
{
  public:
    explicit clause_maker(unsigned seed) : rng_(seed) {}

    std::string clause_text(int max_lits)
    {
        int n = pick(1, max_lits);
        std::string s;
        for (int i = 0; i < n; i++) {
            if (i)
                s += " | ";
            if (pick(0, 1))
                s += "-";
            switch (pick(0, 2)) {
            case 0:
                s += "P(" + term(2) + ")";
                break;
            case 1:
                s += "Q(" + term(2) + "," + term(1) + ")";
                break;
            default:
                s += "R(" + term(1) + ")";
            }
        }
        if (pick(0, 5) == 0)
            s += " | $ANS(" + term(1) + ")";
        return s + ".";
    }

  private:
    std::mt19937 rng_;
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::string term(int depth)
    {
        static const char *leaves[] = {"a", "b", "x", "y", "z"};
        int k = pick(0, depth > 0 ? 6 : 4);
        if (k < 5)
            return leaves[k];
        if (k == 5)
            return "f(" + term(depth - 1) + ")";
        return "g(" + term(depth - 1) + "," + term(depth - 1) + ")";
    }
};

// The atom read in preorder, as the tree reads it: a variable before any symbol,
// variables by number, symbols by number.
void preorder_key(const term *t, std::vector<int> *key)
{
    key->push_back(t->kind == VARIABLE ? t->var_num : 1000 + t->sym_num);
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        preorder_key(r->arg, key);
}

literal *first_real(const clause *c)
{
    literal *l = c->literals;
    while (l && is_answer(l))
        l = l->next;
    return l;
}

// Whether d subsumes c with its literal m mapped onto c's literal l, by a plain
// clause_subsumes: m's atom and a copy of l's are wrapped in a symbol nothing else
// uses, so only they can meet.
bool subsumes_through(const clause *d, const literal *m, const clause *c, const literal *l)
{
    int mark = find_or_add_symbol("entry_mark", 1);
    auto wrap = [mark](const term *atom) {
        term *w = new_term();
        w->kind = COMPLEX;
        w->sym_num = static_cast<unsigned short>(mark);
        w->var_num = PLAIN_ATOM;
        w->first_arg = new_rel();
        w->first_arg->arg = term_copy(atom);
        return w;
    };
    clause *d2 = duplicate_clause(d);
    literal *dl = d2->literals;
    for (const literal *x = d->literals; x != m; x = x->next)
        dl = dl->next;
    dl->atom->contained_in = nullptr;
    zap_term(dl->atom);
    dl->atom = wrap(m->atom);
    dl->atom->contained_in = dl;
    clause *c2 = duplicate_clause(c);
    literal *extra = get_literal();
    extra->clause = c2;
    extra->sign = l->sign;
    extra->atom = wrap(l->atom);
    extra->atom->contained_in = extra;
    extra->next = c2->literals;
    c2->literals = extra;
    set_literal_counts(c2);
    bool ok = clause_subsumes(d2, c2);
    free_unintegrated_clause(d2);
    free_unintegrated_clause(c2);
    return ok;
}

// The subsumer forward_subsume must return, by a scan over kept (in keeping order):
// for each literal of c in order, the clauses entered through their first real
// literal that subsume c that way, in the retrieval order of the tree or of the
// path index; the first of all.
clause *expected_forward(const std::vector<clause *> &kept, clause *c, bool fpa, bool factor)
{
    int n = real_literal_total(c);
    for (const literal *l = c->literals; l; l = l->next) {
        if (is_answer(l))
            continue;
        struct cand
        {
            clause *d;
            std::vector<int> key;
            int order; // keeping order, or the atom's path id
        };
        std::vector<cand> cands;
        for (std::size_t i = 0; i < kept.size(); i++) {
            clause *d = kept[i];
            literal *m = first_real(d);
            if (!m || m->sign != l->sign || (factor && real_literal_total(d) > n))
                continue;
            if (!subsumes_through(d, m, c, l))
                continue;
            cand x{d, {}, fpa ? m->atom->path_index_id : static_cast<int>(i)};
            if (!fpa)
                preorder_key(m->atom, &x.key);
            cands.push_back(x);
        }
        if (cands.empty())
            continue;
        // Tree: leaves in preorder-key order, the latest added first within a leaf.
        // Path index: decreasing atom id.
        auto first = std::min_element(cands.begin(), cands.end(), [](const cand &a, const cand &b) {
            return a.key != b.key ? a.key < b.key : a.order > b.order;
        });
        return first->d;
    }
    return nullptr;
}

// The same with match_filters set: the filters in front of match change only what is
// tried, never what is found.
TEST_F(SubsumeTest, ForwardAndBackAgreeWithPlainScan)
{
    int forward_hits = 0;
    int back_hits = 0;
    int different_orders = 0;
    for (int run = 0; run < 4; run++) {
        int factor = run % 2;
        Flags[FACTOR].val = factor;
        Flags[MATCH_FILTERS].val = run / 2;
        reset_atom_masks();
        clause_maker maker(1234u + static_cast<unsigned>(factor));
        std::vector<clause *> pool;
        for (int i = 0; i < 120; i++)
            pool.push_back(keep(maker.clause_text(i < 60 ? 2 : 3), i % 3 ? sos : usable));
        std::vector<long> before = working_objects();
        testing::internal::CaptureStdout();
        for (int q = 0; q < 300; q++) {
            clause *c = fresh(maker.clause_text(4));
            int n = real_literal_total(c);
            bool any = false;
            for (clause *d : pool)
                if (clause_subsumes(d, c) && !(factor && real_literal_total(d) > n))
                    any = true;
            clause *by_tree = forward_subsume(c);
            Flags[FOR_SUB_FPA].val = 1;
            clause *by_fpa = forward_subsume(c);
            Flags[FOR_SUB_FPA].val = 0;
            EXPECT_EQ(by_tree, expected_forward(pool, c, false, factor)) << body(c);
            EXPECT_EQ(by_fpa, expected_forward(pool, c, true, factor)) << body(c);
            // Some subsumer exists exactly when one is found.
            EXPECT_EQ(by_tree != nullptr, any) << body(c);
            if (any)
                forward_hits++;
            if (by_tree != by_fpa)
                different_orders++;
            free_unintegrated_clause(c);
        }
        for (int q = 0; q < 150; q++) {
            clause *c = keep(maker.clause_text(q % 2 ? 1 : 2));
            int m = real_literal_total(c);
            std::vector<int> expected;
            for (clause *d : pool)
                if (clause_subsumes(c, d) && !(factor && m > real_literal_total(d)))
                    expected.push_back(d->id);
            std::sort(expected.rbegin(), expected.rend());
            clause_ptr *back = back_subsume(c);
            EXPECT_EQ(ids(back), expected) << body(c);
            back_hits += static_cast<int>(expected.size());
            free_clause_ptr_list(back);
            discard(c);
        }
        std::string out = testing::internal::GetCapturedStdout();
        // No binding was left in a context that went back to its pool.
        EXPECT_EQ(out, "");
        EXPECT_EQ(working_objects(), before);
        for (clause *d : pool)
            discard(d);
        EXPECT_EQ(atom_masks_by_place(), run >= 2);
    }
    Flags[MATCH_FILTERS].val = 0;
    reset_atom_masks();
    // The samples exercise both outcomes.
    EXPECT_GT(forward_hits, 30);
    EXPECT_GT(back_hits, 30);
    EXPECT_GT(different_orders, 0);
}

// Under literal selection the unit-conflict test of a positive unit reads the index of
// negative units: the same partners as the literal index gives and a plain scan finds
// (every opposite unit that unifies, by decreasing atom id), with the same
// unifications tried, while clauses come and go. Negative units read the literal
// index either way.
TEST_F(SubsumeTest, UnitConflictFromUnitIndexAgreesWithLiteralIndexesAndScan)
{
    Parms[MAX_PROOFS].val = -1;
    Flags[DETAILED_HISTORY].val = 0;
    fpa_unit_indexes = true;
    clause_maker maker(4321u);
    std::vector<clause *> pool;
    for (int i = 0; i < 160; i++)
        pool.push_back(keep(maker.clause_text(i % 2 ? 1 : 3)));
    for (std::size_t i = 0; i < pool.size(); i += 5)
        discard(pool[i]);
    std::vector<clause *> live;
    for (std::size_t i = 0; i < pool.size(); i++)
        if (i % 5)
            live.push_back(pool[i]);
    std::vector<long> before = working_objects();
    int hits = 0;
    int positive_hits = 0; // of positive queries, which read the unit index
    for (int q = 0; q < 200; q++) {
        clause *c = keep(maker.clause_text(1));
        const literal *l = first_real(c);
        std::vector<int> expected;
        std::vector<std::pair<int, int>> by_atom;
        context *c1 = get_context();
        c1->multiplier = 0;
        context *c2 = get_context();
        c2->multiplier = 1;
        for (clause *d : live) {
            const literal *m = first_real(d);
            if (real_literal_total(d) != 1 || m->sign == l->sign)
                continue;
            trail *tr = nullptr;
            if (unify(l->atom, c1, m->atom, c2, &tr)) {
                undo_trail(tr);
                by_atom.push_back({m->atom->path_index_id, d->id});
            }
        }
        free_context(c1);
        free_context(c2);
        std::sort(by_atom.rbegin(), by_atom.rend());
        for (const auto &p : by_atom)
            expected.push_back(p.second);
        std::vector<int> partners[2];
        long trail_gets[2];
        for (int units : {1, 0}) {
            fpa_unit_indexes = units != 0;
            long gets = pool_usage[POOL_TRAIL].gets;
            clause_ptr *found = find_unit_conflicts(c);
            trail_gets[units] = pool_usage[POOL_TRAIL].gets - gets;
            for (clause_ptr *p = found; p; p = p->next) {
                std::vector<int> h = history(p->c);
                partners[units].push_back(h.size() == 3 ? h[2] : -1);
                free_unintegrated_clause(p->c);
            }
            free_clause_ptr_list(found);
        }
        fpa_unit_indexes = true;
        EXPECT_EQ(partners[1], expected) << body(c);
        EXPECT_EQ(partners[0], expected) << body(c);
        EXPECT_EQ(trail_gets[1], trail_gets[0]) << body(c);
        hits += static_cast<int>(expected.size());
        if (l->sign)
            positive_hits += static_cast<int>(expected.size());
        discard(c);
    }
    EXPECT_EQ(working_objects(), before);
    EXPECT_GT(hits, 40);
    EXPECT_GT(positive_hits, 20);
    EXPECT_EQ(fpa_check_table(neg_unit_index, stdout), 0);
    // Once the last clause has gone the unit index lists nothing.
    for (clause *d : live)
        discard(d);
    EXPECT_EQ(fpa_query_all(neg_unit_index), nullptr);
}

// The symbol masks that cut candidates before matching: a clause that subsumes
// another always passes (its real literals' mask lies within the other's, and each
// of its literals' within some literal's of the other), and the test rejects a good
// part of the pairs that do not subsume.
TEST_F(SubsumeTest, SymbolMaskNeverRejectsASubsumer)
{
    clause_maker maker(77u);
    std::vector<clause *> cls;
    for (int i = 0; i < 160; i++)
        cls.push_back(fresh(maker.clause_text(i % 4 + 1)));
    int subsuming = 0;
    int rejected = 0;
    for (clause *s : cls) {
        for (clause *t : cls) {
            bool fits = mask_within(symbol_mask(s, true), symbol_mask(t, false));
            if (clause_subsumes(s, t)) {
                subsuming++;
                EXPECT_TRUE(fits) << body(s) << " / " << body(t);
                // Each real literal of s has a literal of t whose mask holds its own.
                for (const literal *ls = s->literals; ls; ls = ls->next) {
                    if (is_answer(ls))
                        continue;
                    bool some = false;
                    for (const literal *lt = t->literals; lt; lt = lt->next)
                        if (mask_within(literal_symbol_mask(ls), literal_symbol_mask(lt)))
                            some = true;
                    EXPECT_TRUE(some) << body(s) << " / " << body(t);
                }
            } else if (!fits) {
                rejected++;
            }
        }
    }
    EXPECT_GT(subsuming, 200);
    EXPECT_GT(rejected, 5000);
    // The mask stored in the literals while a clause is indexed is the real-literal
    // mask; without one it is computed on the spot.
    clause *k = keep("P(f(a)) | -Q(x,b) | $ANS(g(a,a)).");
    for (const literal *l = k->literals; l; l = l->next) {
        EXPECT_EQ(l->sub_mask, symbol_mask(k, true));
        EXPECT_EQ(l->atom->sub_mask, literal_symbol_mask(l));
        EXPECT_EQ(l->first_real, l == k->literals);
        EXPECT_EQ(l->real_count, 2); // answer literals do not count
        EXPECT_EQ(l->atom->lead_count, l == k->literals ? 2 : 0);
    }
    // The first real literal is marked also behind an answer literal.
    clause *k2 = keep("$ANS(a) | Q(a,b) | P(b).");
    for (const literal *l = k2->literals; l; l = l->next)
        EXPECT_EQ(l->first_real, l == k2->literals->next);
    discard(k2);
    EXPECT_TRUE(mask_within(symbol_mask(k, true), symbol_mask(k, false)));
    EXPECT_EQ(sub_mask_of(cls[0]->literals), symbol_mask(cls[0], true));
    unindex_literals(k);
    for (const literal *l = k->literals; l; l = l->next) {
        EXPECT_EQ(l->sub_mask, 0u);
        EXPECT_EQ(l->atom->sub_mask, 0u);
        EXPECT_EQ(l->first_real, 0);
        EXPECT_EQ(l->real_count, 0);
        EXPECT_EQ(l->atom->lead_count, 0);
    }
    index_literals(k);
    discard(k);
    for (clause *c : cls)
        free_unintegrated_clause(c);
}

// Random atoms over f/1, g/2, h/3, a, b and x, y, z, to depth 4.
class atom_maker
{
  public:
    explicit atom_maker(unsigned seed) : rng_(seed) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::string term(int depth)
    {
        static const char *leaves[] = {"a", "b", "x", "y", "z"};
        int k = pick(0, depth > 0 ? 7 : 4);
        if (k < 5)
            return leaves[k];
        if (k == 5)
            return "f(" + term(depth - 1) + ")";
        if (k == 6)
            return "g(" + term(depth - 1) + "," + term(depth - 1) + ")";
        return "h(" + term(depth - 1) + "," + term(depth - 1) + "," + term(depth - 1) + ")";
    }
    std::string atom()
    {
        return pick(0, 1) ? "P(" + term(4) + "," + term(3) + ")" : "Q(" + term(3) + ")";
    }
    // The text with each of x, y and z replaced by a random term (the same each time).
    std::string instance(const std::string &pattern)
    {
        std::string by[3] = {term(2), term(2), term(2)};
        std::string s;
        for (char ch : pattern)
            s += ch >= 'x' && ch <= 'z' ? by[ch - 'x'] : std::string(1, ch);
        return s;
    }

  private:
    std::mt19937 rng_;
};

// Place masks (match_filters' atom masks): whenever one refuses a pattern for a
// target, plain match refuses it too; an instance is never refused; and they refuse
// a good part of what fails, more than the plain symbol masks.
TEST_F(SubsumeTest, PlaceMaskRefusesOnlyWhatMatchRefuses)
{
    atom_maker maker(2027u);
    int refused = 0, refused_plain = 0, failing = 0, instances = 0;
    context *ctx = get_context();
    for (int i = 0; i < 3000; i++) {
        std::string p = maker.atom();
        std::string t = i % 3 == 0 ? maker.instance(p) : maker.atom();
        clause *cp = fresh(p + ".");
        clause *ct = fresh(t + ".");
        const literal *lp = cp->literals, *lt = ct->literals;
        bool fits = mask_within(literal_place_mask(lp), literal_place_mask(lt));
        trail *tr = nullptr;
        bool matched = match(lp->atom, ctx, lt->atom, &tr);
        undo_trail(tr);
        if (i % 3 == 0) {
            instances++;
            EXPECT_TRUE(matched) << p << " / " << t;
        }
        if (!fits) {
            EXPECT_FALSE(matched) << p << " / " << t;
        }
        if (!matched) {
            failing++;
            refused += !fits;
            refused_plain += !mask_within(literal_symbol_mask(lp), literal_symbol_mask(lt));
        }
        free_unintegrated_clause(cp);
        free_unintegrated_clause(ct);
    }
    free_context(ctx);
    EXPECT_EQ(instances, 1000);
    EXPECT_GT(failing, 1000);
    EXPECT_GT(refused, failing / 3);
    EXPECT_GT(refused, refused_plain);
}

// Repeated-variable places (back subsumption's test under match_filters): whenever
// they refuse a target, plain match refuses it too, an instance always agrees, and
// every target that fails only on a repeated variable is refused.
TEST_F(SubsumeTest, RepeatPlacesRefuseOnlyWhatMatchRefuses)
{
    atom_maker maker(4049u);
    int refused = 0, failing = 0, instances = 0, patterns_with_repeats = 0;
    context *ctx = get_context();
    repeat_places places;
    for (int i = 0; i < 3000; i++) {
        std::string p = maker.atom();
        clause *cp = fresh(p + ".");
        repeat_places_set(&places, cp->literals->atom);
        if (places.group_end.empty()) {
            free_unintegrated_clause(cp);
            continue;
        }
        patterns_with_repeats++;
        // Targets: an instance; the pattern with one variable renamed apart; another atom.
        std::string renamed = p;
        std::size_t at = renamed.rfind('x') != std::string::npos   ? renamed.rfind('x')
                         : renamed.rfind('y') != std::string::npos ? renamed.rfind('y')
                                                                   : renamed.rfind('z');
        renamed[at] = renamed[at] == 'x' ? 'y' : renamed[at] == 'y' ? 'z' : 'x';
        const std::string targets[] = {maker.instance(p), maker.instance(renamed), maker.atom()};
        for (int k = 0; k < 3; k++) {
            const std::string &t = targets[k];
            clause *ct = fresh(t + ".");
            trail *tr = nullptr;
            bool matched = match(cp->literals->atom, ctx, ct->literals->atom, &tr);
            undo_trail(tr);
            bool agree = repeat_places_agree(places, ct->literals->atom);
            EXPECT_TRUE(k != 0 || (matched && agree)) << p << " / " << t;
            EXPECT_FALSE(!agree && matched) << p << " / " << t;
            // The renamed instances fail on the repeated variable, if at all.
            if (k == 1 && !matched) {
                failing++;
                refused += !agree;
            }
            free_unintegrated_clause(ct);
        }
        instances++;
        free_unintegrated_clause(cp);
    }
    free_context(ctx);
    EXPECT_GT(patterns_with_repeats, 500);
    EXPECT_EQ(instances, patterns_with_repeats);
    EXPECT_GT(failing, 200);
    EXPECT_EQ(refused, failing);
    // The places of P(x,f(x,y)) are x's two; a term at each decides.
    clause *c = fresh("P(x,f(x,y)).");
    repeat_places_set(&places, c->literals->atom);
    EXPECT_EQ(places.group_end, std::vector<unsigned>{2});
    struct target_case
    {
        const char *text;
        bool agree;
    };
    for (const target_case &k :
         {target_case{"P(g(a,b),f(g(a,b),c))", true}, target_case{"P(a,f(b,a))", false},
          target_case{"P(a,g(a,a))", true}, // only places are read
          target_case{"P(a,b)", false}, target_case{"P(z,f(z,z))", true},
          target_case{"P(z,f(y,z))", false}}) {
        clause *t = fresh(std::string(k.text) + ".");
        EXPECT_EQ(repeat_places_agree(places, t->literals->atom), k.agree) << k.text;
        free_unintegrated_clause(t);
    }
    free_unintegrated_clause(c);
}

} // namespace
} // namespace tarlo
