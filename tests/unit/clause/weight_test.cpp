#include "clause/weight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clause/clause.h"
#include "core/pool.h"
#include "index/is_tree.h"
#include "unit/language/language_test_support.h"

namespace tarlo {
namespace {

using language_test::output_capture;

// One term from text (ended by a period), variables numbered.
term *parse(const std::string &text)
{
    std::string copy = text;
    std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
    output_capture err;
    int rc = 0;
    term *t = read_term(in, &rc, err.fp);
    std::fclose(in);
    EXPECT_TRUE(t) << text << ": " << err.text();
    if (t)
        assign_var_numbers(t);
    return t;
}

// t as an atom of the given kind.
term *atom(const std::string &text, int kind = PLAIN_ATOM)
{
    term *t = parse(text);
    t->var_num = static_cast<unsigned short>(kind);
    return t;
}

// A weight list read from text with its index; freed at the end of the scope.
struct weights
{
    term_ptr *list = nullptr;
    is_tree *index = nullptr;
    int read_errors = 0;
    int build_errors = 0;
    std::string messages;

    explicit weights(const std::string &text)
    {
        std::string copy = text;
        std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
        output_capture out;
        list = read_weight_list(in, &read_errors, out.fp);
        std::fclose(in);
        index = get_is_tree();
        build_weight_index(list, index, &build_errors, out.fp);
        messages = out.text();
    }
    ~weights()
    {
        free_weight_index(index);
        free_term_list(list);
    }
    weights(const weights &) = delete;
    weights &operator=(const weights &) = delete;

    int of(const std::string &text) const
    {
        term *t = parse(text);
        int w = term_weight(t, index);
        zap_term(t);
        return w;
    }
};

int default_weight_of(const std::string &text)
{
    term *t = parse(text);
    int w = term_weight(t, nullptr);
    zap_term(t);
    return w;
}

int atom_weight(const std::string &text, const is_tree *index = nullptr)
{
    term *t = atom(text);
    int w = term_weight(t, index);
    zap_term(t);
    return w;
}

// f(f(...f(leaf)...)) with depth applications of f.
term *nest(const char *f, int depth, term *leaf)
{
    term *t = leaf;
    for (int i = 0; i < depth; i++) {
        term *u = new_term();
        u->kind = COMPLEX;
        u->sym_num = static_cast<unsigned short>(find_or_add_symbol(f, 1));
        u->first_arg = new_rel();
        u->first_arg->arg = t;
        t = u;
    }
    return t;
}

class Weight : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        language_test::init_language();
        option_defaults();
        Flags[CHECK_ARITY].val = 0; // symbols of many tests share one table
        free_weight_lists();
    }
    void TearDown() override
    {
        free_weight_lists();
        option_defaults();
    }
};

struct weight_case
{
    const char *term;
    int weight;
};

TEST_F(Weight, DefaultWeightCountsSymbolsAndVariables)
{
    const weight_case cases[] = {
        {"x.", 1}, {"a.", 1}, {"f(x, g(a)).", 4}, {"f(x, x, x).", 4}, {"[a, b].", 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(default_weight_of(c.term), c.weight) << c.term;
}

TEST_F(Weight, ClauseWeightFromItsAtoms)
{
    // -p(x) | q(f(x)) | $ans(x): 2 + 3 + 0 without neg_weight.
    term *p = atom("p(x).");
    term *q = atom("q(f(x)).");
    term *ans = atom("$ans(x).", ANSWER_LIT);
    EXPECT_EQ(term_weight(p, nullptr), 2);
    EXPECT_EQ(term_weight(q, nullptr), 3);
    EXPECT_EQ(term_weight(ans, nullptr), 0);
    // The same term as an argument is no answer atom and counts.
    EXPECT_EQ(default_weight_of("$ans(x)."), 2);

    // Sums in 64 bits with one clamp, neg_weight at its limits.
    const struct
    {
        int neg_weight;
        int negatives;
        int expected;
    } sums[] = {{0, 1, 5}, {3, 1, 8}, {2147483647, 2, 2147483647}, {-2147483647, 2, -2147483647}};
    for (const auto &s : sums) {
        long long w = term_weight(p, nullptr) + term_weight(q, nullptr) +
                      term_weight(ans, nullptr) +
                      static_cast<long long>(s.negatives) * s.neg_weight;
        EXPECT_EQ(clamp_weight(w), s.expected) << s.neg_weight;
    }
    zap_term(p);
    zap_term(q);
    zap_term(ans);
}

TEST_F(Weight, TemplatesWithMultipliersVariablesAndDots)
{
    weights w("weight(f($(2), a), 10).\n"
              "weight(g(x), 5).\n"
              "weight(h($dots(a)), 0).\n"
              "end_of_list.\n");
    EXPECT_EQ(w.read_errors, 0);
    EXPECT_EQ(w.build_errors, 0);
    EXPECT_EQ(w.messages, "");
    const weight_case cases[] = {
        {"f(g(b), a).", 14}, // 10 + 2 * 2
        {"f(g(b), b).", 4},  // no match: 1 + 2 + 1
        {"f(g(y), a).", 20}, // the multiplied argument is weighed with the list: 10 + 2 * 5
        {"g(y).", 5},        // a template variable matches a variable
        {"g(a).", 2},        // but not a constant
        {"h(f(f(a))).", 0},  // $dots finds a at any depth
        {"h(a).", 0},        // or the argument itself
        {"h(b).", 2},
        {"k(g(y), h(b)).", 8}, // templates apply to subterms of the default weight
    };
    for (const auto &c : cases)
        EXPECT_EQ(w.of(c.term), c.weight) << c.term;
}

TEST_F(Weight, FirstMatchingTemplateOfTheListDecides)
{
    weights w("weight(p(x), 3).\n"
              "weight(q(a), 12).\n"
              "weight(p(y), 7).\n"
              "weight(p(a), 9).\n"
              "weight(p($(1)), 20).\n"
              "weight(x, 6).\n"
              "end_of_list.\n");
    const weight_case cases[] = {
        {"p(z).", 3}, {"p(a).", 9}, {"p(f(b)).", 20 + 2}, {"q(a).", 12}, {"q(b).", 2},
        {"z.", 6},    {"b.", 1},    {"r(z).", 1 + 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w.of(c.term), c.weight) << c.term;
}

TEST_F(Weight, IndexFilesTemplatesByTopSymbol)
{
    weights w("weight(p(a), 1).\n"
              "weight(q(a), 2).\n"
              "weight(p(b), 3).\n"
              "weight(x, 4).\n"
              "weight(r($(3), $(g($(-2))), $(c)), 5).\n"
              "end_of_list.\n");
    ASSERT_EQ(w.build_errors, 0);
    // New children at the front: r, the variable child, q, p.
    std::vector<std::string> kids;
    for (const is_tree *c = w.index->kids; c; c = c->next)
        kids.push_back(c->kind == VARIABLE ? "VAR" : symbol_name(c->label));
    EXPECT_EQ(kids, (std::vector<std::string>{"r", "VAR", "q", "p"}));
    const is_tree *p = w.index->kids->next->next->next;
    ASSERT_TRUE(p->atoms && p->atoms->next);
    EXPECT_EQ(p->atoms->t, w.list->t);
    EXPECT_EQ(p->atoms->next->t, w.list->next->next->t);
    EXPECT_FALSE(p->atoms->next->next);

    // n stored with the template; multiplier positions marked with their factor.
    const term *r_tmpl = w.list->next->next->next->next->t;
    EXPECT_EQ(r_tmpl->first_arg->next_arg->arg->path_index_id, 5);
    const term *r = r_tmpl->first_arg->arg;
    const term *m1 = term_arg(r, 0);
    const term *m2 = term_arg(r, 1);
    const term *m3 = term_arg(r, 2);
    EXPECT_TRUE(m1->flags & SCRATCH_BIT);
    EXPECT_EQ(m1->path_index_id, 3);
    EXPECT_FALSE(m2->flags & SCRATCH_BIT); // $(g(...)) is no multiplier, but is searched
    const term *inner = term_arg(term_arg(m2, 0), 0);
    EXPECT_TRUE(inner->flags & SCRATCH_BIT);
    EXPECT_EQ(inner->path_index_id, -2);
    EXPECT_FALSE(m3->flags & SCRATCH_BIT);
    // r(t1, $(g(t2)), $(c)): 5 + 3 * w(t1) - 2 * w(t2).
    EXPECT_EQ(w.of("r(f(a), $(g(k(b, b))), $(c))."), 5 + 3 * 2 - 2 * 3);
    EXPECT_EQ(w.of("r(f(a), $(g(k(b, b))), $(d))."), 1 + 2 + 5 + 2);
}

TEST_F(Weight, MaxArgsFlags)
{
    // f(a, g(b, c, d)) as a term and p(a, g(b, c, d)) as an atom.
    const struct
    {
        int atom_flag;
        int term_flag;
        int term_weight;
        int atom_weight;
    } cases[] = {
        {0, 0, 6, 6},
        {0, 1, 3, 4}, // the atom sums its arguments, g takes the largest
        {1, 0, 6, 5}, // the atom takes its largest argument, g sums
        {1, 1, 3, 3},
    };
    for (const auto &c : cases) {
        Flags[ATOM_WT_MAX_ARGS].val = c.atom_flag;
        Flags[TERM_WT_MAX_ARGS].val = c.term_flag;
        EXPECT_EQ(default_weight_of("f(a, g(b, c, d))."), c.term_weight)
            << c.atom_flag << c.term_flag;
        EXPECT_EQ(atom_weight("p(a, g(b, c, d))."), c.atom_weight) << c.atom_flag << c.term_flag;
    }
    Flags[TERM_WT_MAX_ARGS].val = 1;
    Flags[ATOM_WT_MAX_ARGS].val = 0;
    EXPECT_EQ(default_weight_of("f(a, g(b, c))."), 3); // 1 + max(1, 1 + max(1, 1))
    // The largest of negative weights is still the largest.
    weights w("weight(n, -5).\nweight(m, -3).\nend_of_list.\n");
    EXPECT_EQ(w.of("f(n, m)."), 1 - 3);
}

TEST_F(Weight, QuilletTermsWeighNothingAsAtomArguments)
{
    term *l = parse("[f(x), g(x, a), k(y, y)].");
    set_quillet_term_list(l);
    zap_term(l);
    ASSERT_TRUE(quillet_term_list);
    const weight_case cases[] = {
        {"p(f(b)).", 1},        // x := b, a constant
        {"p(f(z)).", 1},        // x := z, a variable
        {"p(f(g(c))).", 1 + 3}, // needs a complex binding
        {"p(g(y, a)).", 1},
        {"p(g(a, b)).", 1 + 3}, // b is not a
        {"p(k(a, a)).", 1},
        {"p(k(a, b)).", 1 + 3}, // one variable, two values
        {"p(h(f(b))).", 1 + 3}, // only arguments of the atom itself
        {"p(f(b), h(a), f(c)).", 1 + 0 + 2 + 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(atom_weight(c.term), c.weight) << c.term;
    // Not an atom: the rule does not apply.
    EXPECT_EQ(default_weight_of("p(f(b), h(a), f(c))."), 1 + 2 + 2 + 2);

    // With the max-args flag the zero competes like any other argument weight.
    Flags[ATOM_WT_MAX_ARGS].val = 1;
    EXPECT_EQ(atom_weight("p(f(b), h(a))."), 1 + 2);

    // A later command replaces the list.
    term *l2 = parse("[h(x)].");
    set_quillet_term_list(l2);
    zap_term(l2);
    Flags[ATOM_WT_MAX_ARGS].val = 0;
    EXPECT_EQ(atom_weight("p(f(b), h(a))."), 1 + 2 + 0);
}

TEST_F(Weight, InvalidTemplatesAreReportedAndLeftOut)
{
    weights w("weight(p(x), three).\n"
              "weight(q(x)).\n"
              "wt(a, 1).\n"
              "weight(r(x), f(1)).\n"
              "weight(q(x), 2).\n"
              "weight(s(x), -4).\n"
              "weight(t(x), 99999999999).\n"
              "end_of_list.\n");
    EXPECT_EQ(w.read_errors, 0);
    EXPECT_EQ(w.build_errors, 5);
    EXPECT_EQ(w.messages, "ERROR, weight template: weight(p(x),three).\n"
                          "ERROR, weight template: weight(q(x)).\n"
                          "ERROR, weight template: wt(a,1).\n"
                          "ERROR, weight template: weight(r(x),f(1)).\n"
                          "ERROR, weight template: weight(t(x),99999999999).\n");
    EXPECT_EQ(w.of("p(z)."), 2);
    EXPECT_EQ(w.of("q(z)."), 2);
    EXPECT_EQ(w.of("s(z)."), -4);
    EXPECT_EQ(w.of("t(z)."), 2);
}

TEST_F(Weight, TemplateWithTooManyVariables)
{
    std::string args;
    for (int i = 1; i <= 65; i++)
        args += (i > 1 ? "," : "") + std::string("x") + std::to_string(i);
    std::string big = "weight(f(" + args + "), 1).\n";
    weights w("weight(g(x), 3).\n" + big + "weight(h(x), 4).\nend_of_list.\n");
    EXPECT_EQ(w.read_errors, 1);
    EXPECT_EQ(w.messages, "ERROR, too many variables, max is 64: weight(f(" + args + "),1).\n");
    EXPECT_EQ(w.of("g(z)."), 3);
    EXPECT_EQ(w.of("h(z)."), 4);
}

TEST_F(Weight, ListIsReadWithTheArityCheck)
{
    Flags[CHECK_ARITY].val = 1;
    ::testing::internal::CaptureStderr();
    {
        weights w("weight(wq(a), 1).\nweight(wq(a, b), 2).\nend_of_list.\n");
        EXPECT_EQ(w.of("wq(a)."), 1);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING, multiple arity: wq/1, wq/2."), std::string::npos) << err;
    EXPECT_EQ(arity_check_active, 0);
}

TEST_F(Weight, OnlyTheMatchingAttemptCountsInTheSum)
{
    weights w("weight(h($dots(g($(1), a))), 0).\n"
              "weight(k($dots(g(m($(5)), a))), 0).\n"
              "weight(j(f($(1), a), $dots(b)), 0).\n"
              "end_of_list.\n");
    const weight_case cases[] = {
        // The outer g adds 1 * 3 for g(b, a), then fails at c; the inner g(b, a)
        // matches and adds 1 * 1.
        {"h(g(g(b, a), c)).", 1},
        {"h(g(f(b, c), g(b, a))).", 1},
        // m($(5)) adds 5 * 2 for m(f(b)), then a fails; the inner g adds 5 * 1.
        {"k(g(m(f(b)), g(m(b), a))).", 5},
        // The first argument adds 1 * 3, then the second fails: the template fails.
        {"j(f(g(c, c), a), c).", 1 + (1 + 3 + 1) + 1},
        {"j(f(g(c, c), a), g(b)).", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w.of(c.term), c.weight) << c.term;
}

TEST_F(Weight, WeightsAreClampedToTheIntRange)
{
    weights w("weight(g(x), 2147483647).\n"
              "weight(f($(2147483647)), 2147483647).\n"
              "weight(n($(-2147483647)), -2147483647).\n"
              "weight(c, -2147483648).\n"
              "weight(m($(2147483647), $(2147483647), $(2147483647), $(2147483647)), 0).\n"
              "weight(q($(-2147483647), $(-2147483647), $(-2147483647), $(-2147483647)), 0).\n"
              "weight(d($(2147483647), $(-2147483647)), 7).\n"
              "end_of_list.\n");
    ASSERT_EQ(w.build_errors, 0);
    const weight_case cases[] = {
        {"f(a).", 2147483647},
        {"n(g(z)).", -2147483647},
        {"c.", -2147483647},
        {"m(g(z), g(z), g(z), g(z)).", 2147483647},
        {"q(g(z), g(z), g(z), g(z)).", -2147483647},
        {"d(g(z), g(z)).", 7},          // exact below the clamp
        {"e(g(z), g(z)).", 2147483647}, // default sum
        {"e(c, c, c).", -2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w.of(c.term), c.weight) << c.term;
    const struct
    {
        long long in;
        int out;
    } clamps[] = {{0, 0},
                  {2147483647LL, 2147483647},
                  {2147483648LL, 2147483647},
                  {-2147483648LL, -2147483647},
                  {-(1LL << 62), -2147483647},
                  {-5, -5}};
    for (const auto &c : clamps)
        EXPECT_EQ(clamp_weight(c.in), c.out) << c.in;
}

TEST_F(Weight, DeepTerms)
{
    const int depth = 5000;
    term *t = nest("f", depth, parse("a."));
    EXPECT_EQ(term_weight(t, nullptr), depth + 1);
    {
        weights w("weight(f($(1)), 1).\nend_of_list.\n");
        EXPECT_EQ(term_weight(t, w.index), depth + 1);
    }
    {
        weights w("weight(h($dots(a)), 0).\nweight(h($dots(b)), 3).\nend_of_list.\n");
        term *h = new_term();
        h->kind = COMPLEX;
        h->sym_num = static_cast<unsigned short>(find_or_add_symbol("h", 1));
        h->first_arg = new_rel();
        h->first_arg->arg = t;
        EXPECT_EQ(term_weight(h, w.index), 0);
        // No b anywhere: both dots searches walk the whole term and fail.
        term *leaf = t;
        while (leaf->kind == COMPLEX)
            leaf = leaf->first_arg->arg;
        leaf->sym_num = static_cast<unsigned short>(find_or_add_symbol("c", 0));
        EXPECT_EQ(term_weight(h, w.index), depth + 2);
        zap_term(h);
    }
}

TEST_F(Weight, InstalledListsReplaceAndShareTheirIndexes)
{
    auto read = [](const char *text) {
        std::string copy = text;
        std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
        int errors = 0;
        term_ptr *l = read_weight_list(in, &errors, stdout);
        std::fclose(in);
        return l;
    };
    long trees_before = pool_usage[POOL_IS_TREE].gets - pool_usage[POOL_IS_TREE].frees;
    long terms_before = pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees;
    output_capture out;
    term_ptr *pick = read("weight(a, 1).\nend_of_list.\n");
    EXPECT_EQ(install_weight_list(WEIGHT_LIST_PICK_GIVEN, pick, out.fp), 0);
    EXPECT_EQ(pick_weight_list, pick);
    EXPECT_FALSE(purge_weight_index);

    term_ptr *both = read("weight(a, 2).\nweight(b, x).\nend_of_list.\n");
    EXPECT_EQ(install_weight_list(WEIGHT_LIST_PICK_AND_PURGE, both, out.fp), 1);
    EXPECT_EQ(out.text(), "ERROR, weight template: weight(b,x).\n");
    EXPECT_EQ(pick_weight_list, both);
    EXPECT_EQ(purge_weight_list, both);
    EXPECT_EQ(pick_weight_index, purge_weight_index);

    term_ptr *purge = read("weight(a, 3).\nend_of_list.\n");
    install_weight_list(WEIGHT_LIST_PURGE_GEN, purge, out.fp);
    term_ptr *terms = read("weight(a, 4).\nend_of_list.\n");
    install_weight_list(WEIGHT_LIST_TERMS, terms, out.fp);
    term *a = parse("a.");
    EXPECT_EQ(term_weight(a, pick_weight_index), 2); // the shared one, still alive
    EXPECT_EQ(term_weight(a, purge_weight_index), 3);
    EXPECT_EQ(term_weight(a, term_weight_index), 4);

    // Replacing the pick list drops the last use of the once-shared list.
    term_ptr *pick2 = read("weight(a, 5).\nend_of_list.\n");
    install_weight_list(WEIGHT_LIST_PICK_GIVEN, pick2, out.fp);
    EXPECT_EQ(term_weight(a, pick_weight_index), 5);
    zap_term(a);

    term_ptr *shared = read("weight(a, 6).\nend_of_list.\n");
    install_weight_list(WEIGHT_LIST_PICK_AND_PURGE, shared, out.fp);
    free_weight_lists();
    EXPECT_FALSE(pick_weight_list || purge_weight_list || term_weight_list);
    EXPECT_FALSE(pick_weight_index || purge_weight_index || term_weight_index);
    EXPECT_EQ(pool_usage[POOL_IS_TREE].gets - pool_usage[POOL_IS_TREE].frees, trees_before);
    EXPECT_EQ(pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees, terms_before);
}

} // namespace
} // namespace tarlo
