// The demodulator discrimination tree: insertion and removal, the x=x refusal, the
// rewriting step contract_imd (order, lex-dependent and conditional demodulators,
// new variables, sharing), the fatal errors, and a random comparison with a plain
// scan. The consistency walker runs after every change.
#include "simplify/imd_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/sink.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/is_tree.h"
#include "support/parse_support.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {
namespace {

long in_use(pool_type p)
{
    return pool_usage[p].gets - pool_usage[p].frees;
}

std::string printed_clause(const clause *c)
{
    char *data = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&data, &size);
    print_clause(fp, c);
    std::fclose(fp);
    std::string s(data, size);
    std::free(data);
    return s;
}

// A tree of its own with demodulator clauses built by hand; everything is given back.
class ImdTreeTest : public testing::Test
{
  protected:
    imd_tree *root = nullptr;
    context *ctx = nullptr;
    std::vector<clause *> clauses;
    std::vector<clause *> stored; // in insertion order
    std::vector<term *> owned;
    long nodes_before = 0, terms_before = 0;
    int next_id = 1;

    void SetUp() override
    {
        declare_builtin_symbols();
        nodes_before = in_use(POOL_IMD_TREE);
        terms_before = in_use(POOL_TERM);
        root = get_imd_tree();
        ctx = get_context();
        ctx->multiplier = 1;
        imd_condition_normal_form = nullptr;
    }
    void TearDown() override
    {
        imd_condition_normal_form = nullptr;
        while (!stored.empty())
            remove(stored.back());
        EXPECT_EQ(root->kids, nullptr);
        free_imd_tree(root);
        EXPECT_EQ(in_use(POOL_IMD_TREE), nodes_before);
        free_context(ctx);
        for (clause *c : clauses) {
            literal *l = c->literals;
            l->atom->contained_in = nullptr;
            zap_term(l->atom);
            free_literal(l);
            free_clause(c);
        }
        for (term *t : owned)
            zap_term(t);
        EXPECT_EQ(in_use(POOL_TERM), terms_before);
    }

    // A one-literal demodulator clause with the next id.
    clause *demod(term *atom, int kind = POS_EQUALITY)
    {
        clause *c = get_clause();
        literal *l = get_literal();
        l->clause = c;
        l->sign = 1;
        l->atom = atom;
        atom->var_num = static_cast<unsigned short>(kind);
        atom->contained_in = l;
        c->literals = l;
        set_literal_counts(c);
        c->id = next_id++;
        clauses.push_back(c);
        return c;
    }
    clause *demod(const char *text, int kind = POS_EQUALITY)
    {
        term *t = parse_test_term(text);
        EXPECT_NE(t, nullptr) << text;
        return demod(t, kind);
    }
    clause *add(clause *c)
    {
        imd_add_demodulator(c, root);
        stored.push_back(c);
        EXPECT_EQ(imd_tree_check(root, stderr), 0) << "after adding " << c->id;
        return c;
    }
    clause *add(const char *text, int kind = POS_EQUALITY) { return add(demod(text, kind)); }
    void remove(clause *c)
    {
        imd_delete(c, root);
        stored.erase(std::find(stored.begin(), stored.end(), c));
        EXPECT_EQ(imd_tree_check(root, stderr), 0) << "after removing " << c->id;
    }

    void expect_no_bindings()
    {
        for (int v = 0; v < MAX_VARS; v++)
            EXPECT_EQ(ctx->terms[v], nullptr) << "variable " << v << " left bound";
    }

    // One rewriting step of the term of text: the result's text and the id used, or
    // "none" (then the term is still ours and is released here).
    std::pair<std::string, int> rewrite(term *t)
    {
        long pos_before = in_use(POOL_IMD_POS);
        int id = -1;
        term *u = contract_imd(t, root, ctx, &id);
        EXPECT_EQ(in_use(POOL_IMD_POS), pos_before);
        expect_no_bindings();
        if (!u) {
            zap_term(t);
            return {"none", id};
        }
        std::string text = term_text(u);
        zap_term_special(u);
        return {text, id};
    }
    std::pair<std::string, int> rewrite(const char *text)
    {
        term *t = parse_test_term(text);
        EXPECT_NE(t, nullptr) << text;
        return rewrite(t);
    }
};

using result = std::pair<std::string, int>;

TEST_F(ImdTreeTest, VariableChildZeroComesFirstWhateverTheInsertionOrder)
{
    for (int order = 0; order < 2; order++) {
        clause *xx = demod("f(x, x) = x");
        clause *xy = demod("f(x, y) = y");
        if (order == 0) {
            add(xx);
            add(xy);
        } else {
            add(xy);
            add(xx);
        }
        EXPECT_EQ(rewrite("f(a, a)"), result("a", xx->id)) << "order " << order;
        EXPECT_EQ(rewrite("f(a, b)"), result("b", xy->id)) << "order " << order;
        EXPECT_EQ(rewrite("g(a)"), result("none", -1));
        remove(xx);
        remove(xy);
    }
}

TEST_F(ImdTreeTest, IdenticalSidesAreRefusedWithAWarning)
{
    clause *c = demod("f(x) = f(x)");
    long nodes = in_use(POOL_IMD_TREE);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    imd_add_demodulator(c, root);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::string expected =
        "\nWARNING, instance of x=x cannot be inserted into demod_imd index: " + printed_clause(c);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(err, expected);
    EXPECT_EQ(root->kids, nullptr);
    EXPECT_EQ(in_use(POOL_IMD_TREE), nodes);
    // Never entered, so removing it is nothing.
    imd_delete(c, root);
    EXPECT_EQ(imd_tree_check(root, stderr), 0);
    EXPECT_EQ(rewrite("f(a)"), result("none", -1));
}

TEST_F(ImdTreeTest, LexDependentDemodulatorOnlyMakesTermsSmaller)
{
    ASSERT_FALSE(flag(LRPO));
    clause *comm = add("x + y = y + x", LEX_DEP_DEMOD);
    EXPECT_EQ(rewrite("b + a"), result("a+b", comm->id));
    EXPECT_EQ(rewrite("a + b"), result("none", -1));
    // An instance that is the same as the term, or incomparable with it, is refused.
    EXPECT_EQ(rewrite("a + a"), result("none", -1));
    EXPECT_EQ(rewrite("x + y"), result("none", -1));
    // Refused at its leaf, the search goes on to a later leaf.
    clause *left_a = add("a + y = c");
    EXPECT_EQ(rewrite("a + b"), result("c", left_a->id));
    EXPECT_EQ(rewrite("b + a"), result("a+b", comm->id));
}

TEST_F(ImdTreeTest, LexDependentUnderLrpo)
{
    int saved = Flags[LRPO].val;
    Flags[LRPO].val = 1;
    // With equal precedences neither of b + a and a + b is LRPO-greater (the lexical
    // order would rewrite here).
    add("x + y = y + x", LEX_DEP_DEMOD);
    EXPECT_EQ(rewrite("b + a"), result("none", -1));
    // Precedence h > k > a: h(a) is LRPO-greater than k(a).
    clause *hk = add("h(x) = k(x)", LEX_DEP_DEMOD);
    EXPECT_EQ(rewrite("h(a)"), result("none", -1)); // equal precedences so far
    sym_ent *k = symbol_entry(find_or_add_symbol("k", 1));
    sym_ent *a = symbol_entry(find_or_add_symbol("a", 0));
    int saved_k = k->lex_val, saved_a = a->lex_val;
    k->lex_val = saved_k - 1000; // new symbols sit near the top of the int range
    a->lex_val = saved_a - 2000;
    EXPECT_EQ(rewrite("h(a)"), result("k(a)", hk->id));
    EXPECT_EQ(rewrite("k(a)"), result("none", -1));
    k->lex_val = saved_k;
    a->lex_val = saved_a;
    Flags[LRPO].val = saved;
}

// Conditions rewritten by a stand-in for demodulate_term: q(a) to $F, q(b) to $T.
std::vector<std::string> conditions_seen;

term *test_normal_form(term *cond)
{
    conditions_seen.push_back(term_text(cond));
    term *value = parse_test_term(term_text(cond) == "q(b)" ? "$T" : "$F");
    zap_term_special(cond);
    return value;
}

TEST_F(ImdTreeTest, ConditionalDemodulatorAppliesOnlyWhenItsConditionRewritesToTrue)
{
    clause *plain = add("f(x) = c");
    clause *cond = add("q(x) -> f(x) = d", COND_DEMOD);
    imd_condition_normal_form = test_normal_form;
    conditions_seen.clear();
    // q(a) rewrites to $F: the next demodulator of the same leaf is used.
    EXPECT_EQ(rewrite("f(a)"), result("c", plain->id));
    EXPECT_EQ(rewrite("f(b)"), result("d", cond->id));
    EXPECT_EQ(conditions_seen, (std::vector<std::string>{"q(a)", "q(b)"}));

    // Without a rewriter the condition is tested as it is.
    imd_condition_normal_form = nullptr;
    EXPECT_EQ(rewrite("f(b)"), result("c", plain->id));
    clause *always = add("$T -> f(x) = e", COND_DEMOD);
    EXPECT_EQ(rewrite("f(b)"), result("e", always->id));
}

TEST_F(ImdTreeTest, NewVariablesOfTheRightSideAdvanceTheMultiplier)
{
    add("f(x) = g(x, y)");
    int id = 0;
    term *u = contract_imd(parse_test_term("f(a)"), root, ctx, &id);
    ASSERT_NE(u, nullptr);
    term *fresh = u->first_arg->next_arg->arg;
    ASSERT_EQ(fresh->kind, VARIABLE);
    EXPECT_EQ(fresh->var_num, 1 * MAX_VARS + 1); // numbered with the multiplier in force
    EXPECT_EQ(ctx->multiplier, 2);
    zap_term_special(u);
    // No new variable: the multiplier stays.
    add("h(x) = x");
    EXPECT_EQ(rewrite("h(a)").first, "a");
    EXPECT_EQ(ctx->multiplier, 2);
}

TEST_F(ImdTreeTest, InstancesShareTheBoundSubterms)
{
    clause *dbl = add("f(x) = g(x, x)");
    term *t = parse_test_term("f(h(a))");
    term *bound = t->first_arg->arg;
    int id = 0;
    term *u = contract_imd(t, root, ctx, &id);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(id, dbl->id);
    // t is gone; h(a) lives on in both arguments, one extra reference counted.
    EXPECT_EQ(u->first_arg->arg, bound);
    EXPECT_EQ(u->first_arg->next_arg->arg, bound);
    EXPECT_EQ(bound->path_index_id, 1);
    EXPECT_EQ(term_text(u), "g(h(a),h(a))");
    zap_term_special(u); // releases all of it (checked by the term balance)
}

TEST_F(ImdTreeTest, ZapTermSpecialLeavesContainedTermsAlone)
{
    term *t = parse_test_term("f(a)");
    literal *l = get_literal();
    t->contained_in = l;
    testing::internal::CaptureStdout();
    zap_term_special(t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING, zap_term_special called with contained term: f(a)\n");
    t->contained_in = nullptr;
    zap_term(t);
    free_literal(l);
}

TEST_F(ImdTreeTest, VariablesOfTheTermAreMatchedOnlyByVariables)
{
    clause *ga = add("g(a) = b");
    clause *gx = add("g(x) = c");
    EXPECT_EQ(rewrite("g(y)"), result("c", gx->id));
    remove(gx);
    EXPECT_EQ(rewrite("g(y)"), result("none", -1));
    EXPECT_EQ(rewrite("g(a)"), result("b", ga->id));
}

TEST_F(ImdTreeTest, LeafKeepsTheLargestVariableAndPrunesOnRemoval)
{
    long base = in_use(POOL_IMD_TREE);
    clause *c1 = add("f(z, g(y, x)) = x");
    imd_tree *leaf = root->kids;
    while (leaf->kids)
        leaf = leaf->kids;
    EXPECT_EQ(leaf->max_var_num, 2);
    clause *c2 = add("f(a, b) = b");
    EXPECT_EQ(in_use(POOL_IMD_TREE), base + 7); // f, v0, g, v1, v2; a, b
    remove(c1);
    EXPECT_EQ(in_use(POOL_IMD_TREE), base + 3);
    remove(c2);
    EXPECT_EQ(root->kids, nullptr);
    EXPECT_EQ(in_use(POOL_IMD_TREE), base);
}

TEST_F(ImdTreeTest, WalkerReportsDamage)
{
    clause *c = add("f(x, a) = a");
    add("f(b, a) = a");
    imd_tree *leaf = root->kids->kids->kids; // f, v0, a
    ASSERT_NE(leaf, nullptr);
    leaf->max_var_num = 3;
    EXPECT_GT(imd_tree_check(root, nullptr), 0);
    leaf->max_var_num = 0;
    EXPECT_EQ(imd_tree_check(root, nullptr), 0);
    term_ptr *entry = leaf->atoms;
    entry->t = stored[1]->literals->atom;
    EXPECT_GT(imd_tree_check(root, nullptr), 0);
    entry->t = c->literals->atom;
    imd_tree *v0 = root->kids->kids, *b = v0->next;
    root->kids->kids = b;
    b->next = v0;
    v0->next = nullptr;
    EXPECT_GT(imd_tree_check(root, nullptr), 0);
    root->kids->kids = v0;
    v0->next = b;
    b->next = nullptr;
    EXPECT_EQ(imd_tree_check(root, stderr), 0);
}

TEST_F(ImdTreeTest, StartUpCreatesTheThreeRoots)
{
    is_tree *saved_pos = pos_is_tree, *saved_neg = neg_is_tree;
    imd_tree *saved_demod = demod_tree;
    pos_is_tree = neg_is_tree = nullptr;
    demod_tree = nullptr;
    init_discrimination_trees();
    ASSERT_NE(pos_is_tree, nullptr);
    ASSERT_NE(neg_is_tree, nullptr);
    ASSERT_NE(demod_tree, nullptr);
    EXPECT_NE(pos_is_tree, neg_is_tree);
    EXPECT_EQ(pos_is_tree->kids, nullptr);
    EXPECT_EQ(demod_tree->kids, nullptr);
    EXPECT_EQ(demod_tree->kind, 0);
    free_is_tree(pos_is_tree);
    free_is_tree(neg_is_tree);
    free_imd_tree(demod_tree);
    pos_is_tree = saved_pos;
    neg_is_tree = saved_neg;
    demod_tree = saved_demod;
}

TEST_F(ImdTreeTest, MissingTreeRewritesNothing)
{
    int id = -1;
    term *t = parse_test_term("f(a)");
    EXPECT_EQ(contract_imd(t, nullptr, ctx, &id), nullptr);
    EXPECT_EQ(id, -1);
    zap_term(t);
}

// --- Fatal errors ---

using ImdTreeDeathTest = ImdTreeTest;

TEST_F(ImdTreeDeathTest, RemovingADemodulatorThatIsNotStored)
{
    add("f(a) = b");
    clause *other = demod("f(c) = b");
    clause *same_lhs = demod("f(a) = c");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            imd_delete(other, root);
        },
        testing::ExitedWithCode(102), "f\\(c\\)\\.\n.*imd_delete, can't find alpha\\.");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            imd_delete(same_lhs, root);
        },
        testing::ExitedWithCode(102), "f\\(a\\)=c\\.\n.*imd_delete, can't find atom\\.");
}

// f(...f(a)...) with k f's keeps k argument lists pending.
term *nested(int k)
{
    term *t = new_term();
    t->kind = NAME;
    t->sym_num = static_cast<unsigned short>(find_or_add_symbol("a", 0));
    for (int i = 0; i < k; i++) {
        term *f = new_term();
        f->kind = COMPLEX;
        f->sym_num = static_cast<unsigned short>(find_or_add_symbol("f", 1));
        f->first_arg = new_rel();
        f->first_arg->arg = t;
        t = f;
    }
    return t;
}

// g(f^k(v), last) with v the variable x or the constant a.
term *deep_pair(int k, bool variable_leaf, const char *last)
{
    term *t = nested(k);
    if (variable_leaf) {
        term *leaf = t;
        while (leaf->kind == COMPLEX)
            leaf = leaf->first_arg->arg;
        leaf->kind = VARIABLE;
        leaf->var_num = 0;
        leaf->sym_num = 0;
    }
    term *g = new_term();
    g->kind = COMPLEX;
    g->sym_num = static_cast<unsigned short>(find_or_add_symbol("g", 2));
    g->first_arg = new_rel();
    g->first_arg->arg = t;
    g->first_arg->next_arg = new_rel();
    g->first_arg->next_arg->arg = parse_test_term(last);
    return g;
}

term *equation(term *lhs, const char *rhs)
{
    term *eq = new_term();
    eq->kind = COMPLEX;
    eq->sym_num = static_cast<unsigned short>(find_or_add_symbol("=", 2));
    eq->first_arg = new_rel();
    eq->first_arg->arg = lhs;
    eq->first_arg->next_arg = new_rel();
    eq->first_arg->next_arg->arg = parse_test_term(rhs);
    return eq;
}

TEST_F(ImdTreeTest, DeepLeftSidesMatchPastTheRoomInPlace)
{
    // g(f^k(x), b) = c: the choice point for x copies k + 1 pending lists, and the
    // second argument is read after the deep first one.
    for (int depth : {AL_STACK_ROOM, 3 * AL_STACK_ROOM}) {
        clause *d = add(demod(equation(deep_pair(depth, true, "b"), "c")));
        EXPECT_EQ(rewrite(deep_pair(depth, false, "b")), result("c", d->id)) << depth;
        EXPECT_EQ(rewrite(deep_pair(depth, false, "e")), result("none", -1)) << depth;
        remove(d);
    }
}

// --- Random comparison with the scan ---

struct signature
{
    unsigned short f, g, a, b, c;
};

term *make(term_kind kind, unsigned short sym, std::initializer_list<term *> args)
{
    term *t = new_term();
    t->kind = kind;
    t->sym_num = sym;
    rel **link = &t->first_arg;
    for (term *x : args) {
        *link = new_rel();
        (*link)->arg = x;
        link = &(*link)->next_arg;
    }
    return t;
}

term *random_term(std::mt19937 &rng, const signature &s, int depth, int vars)
{
    switch (rng() % (depth > 0 ? 8 : 5)) {
    case 0:
    case 1:
        if (vars > 0) {
            term *v = new_term();
            v->kind = VARIABLE;
            v->var_num = static_cast<unsigned short>(rng() % vars);
            return v;
        }
        [[fallthrough]];
    case 2:
        return make(NAME, s.a, {});
    case 3:
        return make(NAME, s.b, {});
    case 4:
        return make(NAME, s.c, {});
    case 5:
    case 6:
        return make(COMPLEX, s.f,
                    {random_term(rng, s, depth - 1, vars), random_term(rng, s, depth - 1, vars)});
    default:
        return make(COMPLEX, s.g, {random_term(rng, s, depth - 1, vars)});
    }
}

// Matching as the tree reads: first occurrence binds, later ones must be identical;
// a variable of t is matched by variables only.
bool scan_match(const term *s, const term *t, const term **bind)
{
    if (s->kind == VARIABLE) {
        if (bind[s->var_num])
            return terms_identical(bind[s->var_num], t);
        bind[s->var_num] = t;
        return true;
    }
    if (t->kind == VARIABLE || s->sym_num != t->sym_num)
        return false;
    for (const rel *a = s->first_arg, *b = t->first_arg; a && b; a = a->next_arg, b = b->next_arg)
        if (!scan_match(a->arg, b->arg, bind))
            return false;
    return true;
}

void reading(const term *t, std::vector<std::pair<int, int>> *out)
{
    if (t->kind == VARIABLE) {
        out->push_back({0, t->var_num});
        return;
    }
    out->push_back({1, t->sym_num});
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        reading(r->arg, out);
}

// The first plain demodulator in tree order whose left side matches t, and the
// instance of its right side; "none" when there is none.
result scan_first(const std::vector<clause *> &stored, const term *t, int multiplier)
{
    const clause *best = nullptr;
    std::vector<std::pair<int, int>> best_key;
    std::string best_text = "none";
    for (const clause *c : stored) { // later ones win ties: newest first in a leaf
        term *eq = c->literals->atom;
        const term *bind[MAX_VARS] = {};
        if (!scan_match(eq->first_arg->arg, t, bind))
            continue;
        std::vector<std::pair<int, int>> key;
        reading(eq->first_arg->arg, &key);
        if (best && key > best_key)
            continue;
        best = c;
        best_key = key;
        context *m = get_context();
        m->multiplier = multiplier;
        for (int v = 0; v < MAX_VARS; v++)
            m->terms[v] = const_cast<term *>(bind[v]);
        term *inst = apply(eq->first_arg->next_arg->arg, m);
        for (int v = 0; v < MAX_VARS; v++)
            m->terms[v] = nullptr;
        free_context(m);
        best_text = term_text(inst);
        zap_term(inst);
    }
    return {best_text, best ? best->id : -1};
}

TEST_F(ImdTreeTest, RewritingAgreesWithAPlainScan)
{
    auto sym = [](const char *name, int arity) {
        return static_cast<unsigned short>(find_or_add_symbol(name, arity));
    };
    signature s = {sym("f", 2), sym("g", 1), sym("a", 0), sym("b", 0), sym("c", 0)};
    unsigned short eq_sym = sym("=", 2);
    std::mt19937 rng(1234);
    int rewrites = 0, checked = 0;
    auto compare = [&](int n) {
        for (int i = 0; i < n; i++) {
            term *t = random_term(rng, s, 3, 2);
            std::string text = term_text(t);
            result expected = scan_first(stored, t, ctx->multiplier);
            ASSERT_EQ(rewrite(t), expected) << "term " << text;
            checked++;
            rewrites += expected.second != -1;
        }
    };
    for (int i = 0; i < 120; i++) {
        term *lhs = random_term(rng, s, 2, 3);
        if (lhs->kind == VARIABLE) { // a bare variable would rewrite everything
            zap_term(lhs);
            continue;
        }
        // The right side uses variables of the left side only.
        int m = max_var_num(lhs);
        term *rhs = random_term(rng, s, 1, m + 1);
        term *eq = make(COMPLEX, eq_sym, {lhs, rhs});
        if (terms_identical(lhs, rhs)) {
            zap_term(eq);
            continue;
        }
        add(demod(eq));
        if (i % 10 == 0)
            compare(30);
    }
    compare(300);
    while (stored.size() > 5) {
        remove(stored[rng() % stored.size()]);
        if (stored.size() % 10 == 0)
            compare(30);
    }
    compare(50);
    EXPECT_GT(rewrites, checked / 4); // the comparison saw many rewrites
    EXPECT_LT(rewrites, checked);     // and many terms left alone
}

} // namespace
} // namespace tarlo
