#include "strategy/hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clause/clause.h"
#include "clause/lists.h"
#include "strategy/attributes.h"
#include "unit/language/language_test_support.h"

namespace tarlo {
namespace {

using language_test::output_capture;

// A hint clause with the given id and literals ("-" in front for a negative one).
clause *make_hint(int id, const std::vector<std::string> &lits)
{
    clause *c = get_clause();
    c->id = id;
    literal **tail = &c->literals;
    for (const std::string &text : lits) {
        bool negative = text[0] == '-';
        std::string copy = (negative ? text.substr(1) : text) + ".";
        std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
        output_capture err;
        int rc = 0;
        term *atom = read_term(in, &rc, err.fp);
        std::fclose(in);
        EXPECT_TRUE(atom) << text << ": " << err.text();
        assign_var_numbers(atom);
        atom->var_num = PLAIN_ATOM;
        literal *l = get_literal();
        l->clause = c;
        l->atom = atom;
        l->sign = negative ? 0 : 1;
        atom->contained_in = l;
        *tail = l;
        tail = &l->next;
    }
    return c;
}

void free_hint(clause *c)
{
    literal *l = c->literals;
    while (l) {
        literal *next = l->next;
        l->atom->contained_in = nullptr;
        zap_term(l->atom);
        free_literal(l);
        l = next;
    }
    cl_attribute *a = c->attributes;
    while (a) {
        cl_attribute *next = a->next;
        free_cl_attribute(a);
        a = next;
    }
    free_clause(c);
}

cl_attribute *int_attribute(int slot, int value, cl_attribute *next = nullptr)
{
    cl_attribute *a = get_cl_attribute();
    a->slot = slot;
    a->value.i = value;
    a->next = next;
    return a;
}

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
    void SetUp() override
    {
        language_test::init_language_once();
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
    weighted->attributes = string_attribute(LABEL_ATTR, "foo", int_attribute(BSUB_HINT_ADD_WT_ATTR, -5));
    clause *all = make_hint(5, {});
    clause *bsub_only = make_hint(6, {"s(x)", "x = y"});

    hint_weights *w = attach_hint_weights(weighted);
    w->fsub_used = 1;
    w->fsub_wt = 0;
    w->equiv_used = 1;
    w->equiv_wt = 5;
    w->bsub_wt = 17; // not used, so not shown
    hint_weights *a = attach_hint_weights(all);
    *a = hint_weights{1, 1, 1, 1, NO_HINT_WEIGHT, 3, 0, 2, 0};
    hint_weights *b = attach_hint_weights(bsub_only);
    b->bsub_used = 1;
    b->bsub_wt = -2147483647;

    plain->next_in_list = weighted;
    weighted->next_in_list = all;
    all->next_in_list = bsub_only;
    list l{plain, bsub_only};
    EXPECT_EQ(printed_list(&l), "3 [] p(x)| -q(x,y)|a!=b.\n"
                                "4 [ fsub_wt=0 equiv_wt=5] r   # label(foo)   # bsub_hint_add_wt(-5).\n"
                                "5 [ fsub_wt=1 bsub_wt=2147483647 equiv_wt=3] $F.\n"
                                "6 [ bsub_wt=-2147483647] s(x)|x=y.\n"
                                "end_of_list.\n");
    // Printing leaves the clauses as they were.
    EXPECT_EQ(plain->literals->next->next->sign, 0);
    EXPECT_EQ(std::string(symbol_name(plain->literals->next->next->atom->sym_num)), "=");

    output_capture one;
    print_hint(one.fp, weighted);
    EXPECT_EQ(one.text(), "4 [ fsub_wt=0 equiv_wt=5] r   # label(foo)   # bsub_hint_add_wt(-5).\n");
    for (clause *c : {plain, weighted, all, bsub_only})
        free_hint(c);
}

TEST_F(Hints, RecordsAreFoundInAnyOrder)
{
    clause *h[4];
    for (int i = 0; i < 4; i++)
        h[i] = make_hint(i + 1, {"p"});
    EXPECT_FALSE(hint_weights_of(h[0]));
    for (int i = 0; i < 3; i++)
        attach_hint_weights(h[i])->fsub_wt = 10 * i;
    const hint_weights *first = hint_weights_of(h[0]);
    ASSERT_TRUE(first);
    const int fields[] = {first->fsub_used,   first->bsub_used,   first->equiv_used,
                          first->fsub_wt,     first->bsub_wt,     first->equiv_wt,
                          first->fsub_add_wt, first->bsub_add_wt, first->equiv_add_wt};
    const int fresh[] = {0, 0, 0, 0, NO_HINT_WEIGHT, NO_HINT_WEIGHT, 0, 0, 0};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(fields[i], fresh[i]) << i;
    EXPECT_EQ(attach_hint_weights(h[1]), hint_weights_of(h[1])); // attached once only
    for (int i : {2, 0, 1, 2, 1})
        EXPECT_EQ(hint_weights_of(h[i])->fsub_wt, 10 * i) << i;
    EXPECT_FALSE(hint_weights_of(h[3]));
    clear_hint_weights();
    for (clause *c : h)
        EXPECT_FALSE(hint_weights_of(c));
    // Records are reused after clearing, fresh.
    EXPECT_EQ(attach_hint_weights(h[3])->fsub_wt, NO_HINT_WEIGHT);
    for (clause *c : h)
        free_hint(c);
}

} // namespace
} // namespace tarlo
