/*
 * Checks how hint clauses are printed, given weights and applied to the pick weight of other
 * clauses. The printing and record tests work on loose clauses, while the HintUse tests put each
 * hint in the global list and prepare it, so parameters and attributes have to be set before a
 * hint is added. A clause under test then goes through adjust_weight_by_hints or subsumes_a_hint,
 * and its weight, attributes or the returned value is compared. Options, weight records and the
 * hints list are global state, which the fixtures set up and clear around each test.
 */
#include "strategy/hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "unit/clause/clause_test_support.h"
#include "unit/language/language_test_support.h"

namespace tarlo {
namespace {

using language_test::output_capture;

// A hint clause with the given id and literals ("-" in front for a negative one).
clause *make_hint(int id, const std::vector<std::string> &lits)
{
    clause *c = clause_test::clause_of_atoms(lits);
    c->id = id;
    return c;
}

// The rest of the chain is passed as next, so nested calls list the attributes in the order they
// will have on the clause.
cl_attribute *int_attribute(int slot, int value, cl_attribute *next = nullptr)
{
    cl_attribute *a = get_cl_attribute();
    a->slot = slot;
    a->value.i = value;
    a->next = next;
    return a;
}

// Stores the pointer and not a copy, so the text must outlive the attribute; the callers here pass
// string literals.
cl_attribute *string_attribute(int slot, const char *value, cl_attribute *next = nullptr)
{
    cl_attribute *a = get_cl_attribute();
    a->slot = slot;
    a->value.s = value;
    a->next = next;
    return a;
}

std::string printed_list(const list *l)
{
    output_capture out;
    print_hint_list(out.fp, l);
    return out.text();
}

class Hints : public ::testing::Test
{
  protected:
    // Weight records are kept apart from the clauses, so they are cleared both here and in
    // TearDown; a record left behind must not turn up in the next test.
    void SetUp() override
    {
        language_test::init_language();
        init_attributes();
        option_defaults();
        clear_hint_weights();
    }
    void TearDown() override { clear_hint_weights(); }
};

TEST_F(Hints, NoListAndEmptyList)
{
    EXPECT_EQ(printed_list(nullptr), "(hints list nil)\n");
    list empty{};
    EXPECT_EQ(printed_list(&empty), "end_of_list.\n");
}

TEST_F(Hints, ListShowsWeightsOfTheKindsUsedAndAttributes)
{
    clause *plain = make_hint(3, {"p(x)", "-q(x, y)", "-a = b"});
    clause *weighted = make_hint(4, {"r"});
    weighted->attributes =
        string_attribute(LABEL_ATTR, "foo", int_attribute(BSUB_HINT_ADD_WT_ATTR, -5));
    // A hint with no literals is the empty clause, printed as $F.
    clause *all = make_hint(5, {});
    clause *bsub_only = make_hint(6, {"s(x)", "x = y"});

    hint_weights *w = attach_hint_weights(weighted);
    w->fsub_used = 1;
    // Zero is a real weight and has to be printed; a test for a nonzero value would drop it.
    w->fsub_wt = 0;
    w->equiv_used = 1;
    w->equiv_wt = 5;
    w->bsub_wt = 17; // not used, so not shown
    // All three kinds are flagged as used here, so bsub_wt is printed although it is
    // NO_HINT_WEIGHT (2147483647): the flag decides, not the value. The bsub add weight of 2 does
    // not appear in the output.
    hint_weights *a = attach_hint_weights(all);
    *a = hint_weights{1, 1, 1, 1, NO_HINT_WEIGHT, 3, 0, 2, 0};
    hint_weights *b = attach_hint_weights(bsub_only);
    b->bsub_used = 1;
    b->bsub_wt = -2147483647;

    // The clauses are linked by hand under a local list head and never appended to a list, so they
    // can be freed at the end without being removed first.
    plain->next_in_list = weighted;
    weighted->next_in_list = all;
    all->next_in_list = bsub_only;
    list l{plain, bsub_only};
    EXPECT_EQ(printed_list(&l),
              "3 [] p(x)| -q(x,y)|a!=b.\n"
              "4 [ fsub_wt=0 equiv_wt=5] r   # label(foo)   # bsub_hint_add_wt(-5).\n"
              "5 [ fsub_wt=1 bsub_wt=2147483647 equiv_wt=3] $F.\n"
              "6 [ bsub_wt=-2147483647] s(x)|x=y.\n"
              "end_of_list.\n");
    // Printing leaves the clauses as they were.
    EXPECT_EQ(plain->literals->next->next->sign, 0);
    // This literal was printed as a!=b, so a printer that renames the symbol for output has to put
    // = back.
    EXPECT_EQ(std::string(symbol_name(plain->literals->next->next->atom->sym_num)), "=");

    output_capture one;
    print_hint(one.fp, weighted);
    EXPECT_EQ(one.text(), "4 [ fsub_wt=0 equiv_wt=5] r   # label(foo)   # bsub_hint_add_wt(-5).\n");
    for (clause *c : {plain, weighted, all, bsub_only})
        free_unintegrated_clause(c);
}

TEST_F(Hints, RecordsAreFoundInAnyOrder)
{
    clause *h[4];
    for (int i = 0; i < 4; i++)
        h[i] = make_hint(i + 1, {"p"});
    EXPECT_FALSE(hint_weights_of(h[0]));
    // The first three clauses get records with fsub_wt 0, 10 and 20. The fourth gets none, to show
    // later that a lookup does not create a record.
    for (int i = 0; i < 3; i++)
        attach_hint_weights(h[i])->fsub_wt = 10 * i;
    const hint_weights *first = hint_weights_of(h[0]);
    ASSERT_TRUE(first);
    const int fields[] = {first->fsub_used,   first->bsub_used,   first->equiv_used,
                          first->fsub_wt,     first->bsub_wt,     first->equiv_wt,
                          first->fsub_add_wt, first->bsub_add_wt, first->equiv_add_wt};
    // A fresh record has no kind used, no weights and add weights of 0. The fsub weight is 0
    // instead of NO_HINT_WEIGHT only because the loop above stored 10 * 0 in it.
    const int fresh[] = {0, 0, 0, 0, NO_HINT_WEIGHT, NO_HINT_WEIGHT, 0, 0, 0};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(fields[i], fresh[i]) << i;
    EXPECT_EQ(attach_hint_weights(h[1]), hint_weights_of(h[1])); // attached once only
    // The order jumps back and repeats, so a lookup that only moves forward from the last record
    // found would fail.
    for (int i : {2, 0, 1, 2, 1})
        EXPECT_EQ(hint_weights_of(h[i])->fsub_wt, 10 * i) << i;
    EXPECT_FALSE(hint_weights_of(h[3]));
    clear_hint_weights();
    for (clause *c : h)
        EXPECT_FALSE(hint_weights_of(c));
    // Records are reused after clearing, fresh.
    EXPECT_EQ(attach_hint_weights(h[3])->fsub_wt, NO_HINT_WEIGHT);
    for (clause *c : h)
        free_unintegrated_clause(c);
}

// The hints list of a test: its own clauses in the global list, freed at the end.
class HintUse : public Hints
{
  protected:
    list *saved_hints = nullptr;
    // Holds the clauses made by clause_of, in order of creation, and frees them in TearDown. Being
    // in the hints list does not change this ownership.
    std::vector<clause *> owned;

    void SetUp() override
    {
        Hints::SetUp();
        saved_hints = hints;
        hints = get_list();
    }
    void TearDown() override
    {
        // The clauses come off the list before the list is freed, and are themselves freed only
        // after that, through owned.
        while (clause *c = first_clause(hints))
            remove_clause(c);
        free_list(hints);
        hints = saved_hints;
        for (clause *c : owned)
            free_unintegrated_clause(c);
        option_defaults();
        Hints::TearDown();
    }

    clause *clause_of(const std::vector<std::string> &lits, int id = 0)
    {
        clause *c = make_hint(id, lits);
        owned.push_back(c);
        return c;
    }
    // A hint in the list with the given weights (attributes), prepared.
    clause *add_hint(const std::vector<std::string> &lits, cl_attribute *attrs = nullptr)
    {
        // The size is read before clause_of adds the new clause, so the first clause of a test
        // gets id 100. Clauses that are not hints count too, so hint ids can have gaps.
        clause *h = clause_of(lits, 100 + static_cast<int>(owned.size()));
        // Attributes must be in place before prepare_hint, which works out the weights from them
        // and from the parameters set at that moment.
        h->attributes = attrs;
        append_clause(hints, h);
        // The warning about a hint without weights goes to standard output; it is caught here so
        // that tests can compare it, or check that there was none.
        testing::internal::CaptureStdout();
        prepare_hint(h);
        last_prepare_output = testing::internal::GetCapturedStdout();
        return h;
    }
    // The pick weight c ends with after the adjustment, starting from w.
    int adjusted(const std::vector<std::string> &lits, int w)
    {
        clause *c = clause_of(lits);
        c->selection_weight = w;
        adjust_weight_by_hints(c);
        return c->selection_weight;
    }
    std::string last_prepare_output;
};

TEST_F(HintUse, PrepareTakesParametersThenAttributes)
{
    struct row
    {
        const char *name;
        std::vector<std::pair<parameter_index, int>> parms;
        std::vector<std::pair<int, int>> attrs; // slot, value, in order
        // The fields are the three used flags, the three weights and the three add weights, each
        // group in the order fsub, bsub, equiv.
        hint_weights want;
    };
    const int N = NO_HINT_WEIGHT;
    // A kind is used when its weight is not NO_HINT_WEIGHT or its add weight is not 0. In the row
    // that takes a weight back, the equiv weight goes from 4 to none and the fsub add weight from
    // 2 to 0, so both flags end as 0, while the bsub add weight of -1 is enough to set its flag.
    const row rows[] = {
        {"fsub weight from the parameter", {{FSUB_HINT_WT, 0}}, {}, {1, 0, 0, 0, N, N, 0, 0, 0}},
        {"bsub add weight only", {{BSUB_HINT_ADD_WT, -5}}, {}, {0, 1, 0, N, N, N, 0, -5, 0}},
        {"equiv add weight from an attribute",
         {},
         {{EQUIV_HINT_ADD_WT_ATTR, 4}},
         {0, 0, 1, N, N, N, 0, 0, 4}},
        {"a later attribute of a name wins",
         {{FSUB_HINT_WT, 3}},
         {{FSUB_HINT_WT_ATTR, 7}, {BSUB_HINT_WT_ATTR, 1}, {FSUB_HINT_WT_ATTR, 9}},
         {1, 1, 0, 9, 1, N, 0, 0, 0}},
        {"an attribute can take a weight back to none",
         {{EQUIV_HINT_WT, 4}, {FSUB_HINT_ADD_WT, 2}},
         {{EQUIV_HINT_WT_ATTR, N}, {FSUB_HINT_ADD_WT_ATTR, 0}, {BSUB_HINT_ADD_WT_ATTR, -1}},
         {0, 1, 0, N, N, N, 0, -1, 0}},
        {"all six from parameters",
         {{FSUB_HINT_WT, 1},
          {BSUB_HINT_WT, 2},
          {EQUIV_HINT_WT, 3},
          {FSUB_HINT_ADD_WT, 4},
          {BSUB_HINT_ADD_WT, 5},
          {EQUIV_HINT_ADD_WT, 6}},
         {},
         {1, 1, 1, 1, 2, 3, 4, 5, 6}},
    };
    for (const row &r : rows) {
        // Without this reset the parameters of one row would carry over into the next.
        option_defaults();
        for (auto [p, v] : r.parms)
            Parms[p].val = v;
        cl_attribute *attrs = nullptr;
        // Each new attribute goes in front of the chain, so the row is walked backwards to keep
        // its order. The row with 7 and then 9 depends on this: the later 9 must win.
        for (auto it = r.attrs.rbegin(); it != r.attrs.rend(); ++it)
            attrs = int_attribute(it->first, it->second, attrs);
        clause *h = add_hint({"p(x)"}, attrs);
        EXPECT_EQ(last_prepare_output, "") << r.name;
        const hint_weights *w = hint_weights_of(h);
        ASSERT_TRUE(w) << r.name;
        const int got[] = {w->fsub_used, w->bsub_used,   w->equiv_used,  w->fsub_wt,     w->bsub_wt,
                           w->equiv_wt,  w->fsub_add_wt, w->bsub_add_wt, w->equiv_add_wt};
        const int want[] = {r.want.fsub_used,   r.want.bsub_used,   r.want.equiv_used,
                            r.want.fsub_wt,     r.want.bsub_wt,     r.want.equiv_wt,
                            r.want.fsub_add_wt, r.want.bsub_add_wt, r.want.equiv_add_wt};
        for (int i = 0; i < 9; i++)
            EXPECT_EQ(got[i], want[i]) << r.name << ", field " << i;
    }
}

TEST_F(HintUse, HintWithoutWeightsIsAnnouncedAndNeverApplies)
{
    // Defaults, and a label that is no weight; the equiv weight set back to none.
    clause *h =
        add_hint({"p(x)"}, string_attribute(LABEL_ATTR, "foo",
                                            int_attribute(EQUIV_HINT_WT_ATTR, NO_HINT_WEIGHT)));
    // The brackets are empty because no kind is used. The 2147483647 at the end is the attribute
    // itself, printed with its value NO_HINT_WEIGHT.
    EXPECT_EQ(last_prepare_output,
              std::string("\n") + alert_char +
                  "WARNING, hint will not be used, because no weights have been\n"
                  "set for it: 100 [] p(x)   # label(foo)   # equiv_hint_wt(2147483647).\n");
    EXPECT_EQ(first_clause(hints), h); // still listed
    // The hint subsumes p(a) and is equivalent to p(x), so the unchanged 7 comes from the missing
    // weights and not from a failed match.
    EXPECT_EQ(adjusted({"p(a)"}, 7), 7);
    EXPECT_EQ(adjusted({"p(x)"}, 7), 7);
    EXPECT_EQ(owned.back()->attributes, nullptr); // no label passed either
}

TEST_F(HintUse, KindsDecideTheWeight)
{
    struct row
    {
        const char *name;
        std::vector<std::pair<parameter_index, int>> parms;
        std::vector<std::string> hint, kept;
        int before, after;
    };
    // A weight replaces the old pick weight and the add weight is then added: with 0 and 2 the
    // clause goes from 9 to 2, not to 11. With an add weight alone the old value stays the base,
    // as in 12 - 5 = 7. In the row named "equiv unused, fsub" the equiv weight is set, but p(a) is
    // only an instance of p(x), so the fsub weight 5 applies. The clamp is symmetric, so the low
    // end is -2147483647.
    const row rows[] = {
        // fsub: the hint subsumes the kept clause.
        {"fsub weight", {{FSUB_HINT_WT, 0}}, {"p(x)"}, {"p(a)"}, 9, 0},
        {"fsub weight, longer clause", {{FSUB_HINT_WT, 0}}, {"p(x)"}, {"p(f(b))", "q(c)"}, 9, 0},
        {"fsub weight and add",
         {{FSUB_HINT_WT, 0}, {FSUB_HINT_ADD_WT, 2}},
         {"p(x)"},
         {"p(a)"},
         9,
         2},
        {"fsub, no match", {{FSUB_HINT_WT, 0}}, {"p(x)"}, {"q(a)"}, 9, 9},
        {"fsub, sign differs", {{FSUB_HINT_WT, 0}}, {"p(x)"}, {"-p(a)"}, 9, 9},
        {"fsub, kept clause only subsumes the hint",
         {{FSUB_HINT_WT, 0}},
         {"p(a)", "q(b)"},
         {"p(x)"},
         9,
         9},
        // bsub: the kept clause subsumes the hint.
        {"bsub add only", {{BSUB_HINT_ADD_WT, -5}}, {"p(a)", "q(b)"}, {"p(x)"}, 12, 7},
        {"bsub, hint only subsumes the clause",
         {{BSUB_HINT_ADD_WT, -5}},
         {"p(x)"},
         {"p(a)"},
         12,
         12},
        {"bsub weight", {{BSUB_HINT_WT, 1}}, {"p(a)", "q(b)"}, {"q(x)"}, 12, 1},
        // equivalent clauses: equiv first, else fsub, else bsub.
        {"equiv",
         {{FSUB_HINT_WT, 1}, {BSUB_HINT_WT, 2}, {EQUIV_HINT_WT, 3}},
         {"p(x)"},
         {"p(y)"},
         20,
         3},
        {"equiv falls back to fsub",
         {{FSUB_HINT_WT, 1}, {BSUB_HINT_WT, 2}},
         {"p(x)"},
         {"p(y)"},
         20,
         1},
        {"equiv falls back to bsub", {{BSUB_HINT_WT, 2}}, {"p(x)"}, {"p(y)"}, 20, 2},
        {"equiv add only", {{EQUIV_HINT_ADD_WT, -3}}, {"p(x)"}, {"p(y)"}, 20, 17},
        {"equiv used, clause only an instance", {{EQUIV_HINT_WT, 3}}, {"p(x)"}, {"p(a)"}, 20, 20},
        {"equiv unused, fsub", {{FSUB_HINT_WT, 5}, {EQUIV_HINT_WT, 3}}, {"p(x)"}, {"p(a)"}, 20, 5},
        // Sums past the range are clamped, never wrapped.
        {"clamped high",
         {{FSUB_HINT_ADD_WT, 2147483647}},
         {"p(x)"},
         {"p(a)"},
         2147483000,
         2147483647},
        {"clamped low",
         {{FSUB_HINT_ADD_WT, -2147483647}},
         {"p(x)"},
         {"p(a)"},
         -2147483000,
         -2147483647},
    };
    for (const row &r : rows) {
        option_defaults();
        for (auto [p, v] : r.parms)
            Parms[p].val = v;
        add_hint(r.hint);
        EXPECT_EQ(adjusted(r.kept, r.before), r.after) << r.name;
        // The hint has to go before the next row, or it could apply first and hide the hint being
        // tested. Its memory stays with owned.
        remove_clause(first_clause(hints));
    }
}

TEST_F(HintUse, OnlyTheFirstApplyingHintCounts)
{
    Parms[FSUB_HINT_WT].val = 1;
    add_hint({"q(x)"});                                           // does not match
    add_hint({"p(x)"}, int_attribute(FSUB_HINT_ADD_WT_ATTR, 10)); // first to apply: 1 + 10
    // The attribute replaces the parameter's 1, so picking this hint by mistake would show as 50.
    add_hint({"p(a)"}, int_attribute(FSUB_HINT_WT_ATTR, 50));     // would apply too
    EXPECT_EQ(adjusted({"p(a)"}, 30), 11);
    // The first hint, passed over for p(a), applies here with the plain parameter weight and no
    // add weight.
    EXPECT_EQ(adjusted({"q(b)"}, 30), 1);
    EXPECT_EQ(adjusted({"r"}, 30), 30);
}

TEST_F(HintUse, AHintWithoutWeightsLetsTheNextApply)
{
    add_hint({"p(x)"}); // announced, never applies
    // Set only after the first hint was prepared, so that hint has no weight and the second one
    // has 4.
    Parms[FSUB_HINT_WT].val = 4;
    add_hint({"p(x)"});
    EXPECT_EQ(adjusted({"p(a)"}, 30), 4);
}

TEST_F(HintUse, LabelGoesToEachMatchedClause)
{
    Parms[FSUB_HINT_WT].val = 0;
    clause *h = add_hint({"p(x)"}, string_attribute(LABEL_ATTR, "foo"));
    add_hint({"q(x)"});
    const char *value = h->attributes->value.s;

    // Two clauses are tried because the label must stay on the hint after the first match.
    for (const char *lit : {"p(a)", "p(b)"}) {
        clause *c = clause_of({lit});
        c->attributes = int_attribute(BSUB_HINT_WT_ATTR, 3); // already has one
        adjust_weight_by_hints(c);
        ASSERT_TRUE(c->attributes->next) << lit;
        EXPECT_EQ(c->attributes->slot, BSUB_HINT_WT_ATTR);
        EXPECT_EQ(c->attributes->next->slot, LABEL_ATTR);
        EXPECT_EQ(c->attributes->next->value.s, value); // shared, not copied
        EXPECT_EQ(c->attributes->next->next, nullptr);
    }
    clause *other = clause_of({"q(a)"});
    adjust_weight_by_hints(other);
    EXPECT_EQ(other->selection_weight, 0);
    EXPECT_EQ(other->attributes, nullptr); // its hint has no label
    // Matches neither hint, so it must not pick up the label of the first one.
    clause *none = clause_of({"r(a)"});
    adjust_weight_by_hints(none);
    EXPECT_EQ(none->attributes, nullptr);
}

TEST_F(HintUse, SubsumesAHint)
{
    EXPECT_EQ(subsumes_a_hint(clause_of({"p(x)"})), 0); // no hints
    add_hint({"p(a)", "q(b)"});                         // no weights: still a hint here
    add_hint({"r(x)"});
    // The clause must subsume a hint, whose variables stay fixed: r(y) covers r(x), but r(a) does
    // not. The pair p(x), q(x) fails against p(a), q(b) because x would have to be both a and b,
    // and in the last row s has no counterpart in a hint.
    struct row
    {
        std::vector<std::string> lits;
        int want;
    } rows[] = {
        // (make_hint numbers variables per literal: x in two literals is one variable.)
        {{"p(x)"}, 1}, {{"q(b)"}, 1}, {{"p(x)", "q(b)"}, 1}, {{"p(x)", "q(x)"}, 0}, {{"r(a)"}, 0},
        {{"r(y)"}, 1}, {{"s"}, 0},    {{"-p(a)"}, 0},        {{"p(a)", "s"}, 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(subsumes_a_hint(clause_of(r.lits)), r.want) << r.lits[0];
}

TEST_F(HintUse, NoHintsListChangesNothing)
{
    free_list(hints);
    hints = nullptr;
    clause *c = clause_of({"p(a)"});
    c->selection_weight = 5;
    adjust_weight_by_hints(c);
    EXPECT_EQ(c->selection_weight, 5);
    EXPECT_EQ(subsumes_a_hint(c), 0);
    // TearDown walks and frees the hints list, so it needs a real one again.
    hints = get_list();
}

} // namespace
} // namespace tarlo
