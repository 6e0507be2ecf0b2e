// The subsumption discrimination tree: insertion, removal and pruning, retrieval of
// generalisations in tree order, cancelling, the fatal errors, and a random
// comparison with a plain scan. The consistency walker runs after every change.
#include "index/is_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "simplify/subsume.h"
#include "support/parse_support.h"
#include "unify/context.h"

namespace tarlo {
namespace {

long in_use(pool_type p)
{
    return pool_usage[p].gets - pool_usage[p].frees;
}

// One retrieved atom with the bindings of variables 0..7 as text ("" when unbound).
struct hit
{
    const term *atom;
    std::vector<std::string> bindings;
    bool operator==(const hit &o) const = default;
};

std::string binding_text(const term *t)
{
    return t ? term_text(t) : std::string();
}

std::vector<std::string> bindings_of(const context *c)
{
    std::vector<std::string> b;
    for (int v = 0; v < 8; v++)
        b.push_back(binding_text(c->terms[v]));
    return b;
}

std::ostream &operator<<(std::ostream &os, const hit &h)
{
    os << term_text(h.atom) << " {";
    for (std::size_t v = 0; v < h.bindings.size(); v++)
        if (!h.bindings[v].empty())
            os << " v" << v << "=" << h.bindings[v];
    return os << " }";
}

// A tree of its own, with the atoms stored in it; everything is given back at the end.
class IsTreeTest : public testing::Test
{
  protected:
    is_tree *root = nullptr;
    context *ctx = nullptr;
    std::vector<term *> owned;
    std::vector<term *> stored;        // in insertion order
    std::vector<const term *> leading; // those of stored entered as leading atoms
    long trees_before = 0;

    void SetUp() override
    {
        declare_builtin_symbols();
        trees_before = in_use(POOL_IS_TREE);
        root = get_is_tree();
        ctx = get_context();
    }
    void TearDown() override
    {
        while (!stored.empty())
            remove(stored.back());
        EXPECT_EQ(root->kids, nullptr);
        free_is_tree(root);
        EXPECT_EQ(in_use(POOL_IS_TREE), trees_before);
        free_context(ctx);
        for (term *t : owned)
            zap_term(t);
    }

    term *parse(const char *text)
    {
        term *t = parse_test_term(text);
        EXPECT_NE(t, nullptr) << text;
        owned.push_back(t);
        return t;
    }
    term *own(term *t)
    {
        owned.push_back(t);
        return t;
    }
    bool is_leading(const term *atom) const
    {
        return std::find(leading.begin(), leading.end(), atom) != leading.end();
    }
    void add(term *atom, bool lead = false)
    {
        is_add_atom(atom, root, lead);
        stored.push_back(atom);
        if (lead)
            leading.push_back(atom);
        ASSERT_EQ(is_tree_check(root, stderr), 0) << "after adding " << term_text(atom);
    }
    term *add(const char *text)
    {
        term *t = parse(text);
        add(t);
        return t;
    }
    void remove(term *atom)
    {
        bool lead = is_leading(atom);
        is_delete(atom, root, lead);
        stored.erase(std::find(stored.begin(), stored.end(), atom));
        if (lead)
            leading.erase(std::find(leading.begin(), leading.end(), atom));
        ASSERT_EQ(is_tree_check(root, stderr), 0) << "after removing " << term_text(atom);
    }

    // Every answer of a whole retrieval, with the bindings at the time of each.
    std::vector<hit> retrieve(term *query, bool leading_only = false)
    {
        long pos_before = in_use(POOL_IS_POS), fsub_before = in_use(POOL_FSUB_POS);
        std::vector<hit> hits;
        fsub_pos *pos = nullptr;
        for (term *a = is_next_candidate(query, ctx, root, &pos, leading_only); a;
             a = is_next_candidate(nullptr, ctx, root, &pos, leading_only))
            hits.push_back({a, bindings_of(ctx)});
        EXPECT_EQ(pos, nullptr);
        for (int v = 0; v < MAX_VARS; v++)
            EXPECT_EQ(ctx->terms[v], nullptr) << "variable " << v << " left bound";
        EXPECT_EQ(in_use(POOL_IS_POS), pos_before);
        EXPECT_EQ(in_use(POOL_FSUB_POS), fsub_before);
        return hits;
    }
    std::vector<hit> retrieve(const char *query) { return retrieve(parse(query)); }
};

// --- The plain scan: what the tree must find, in the order it must find it. ---

// Stored s matches onto query q as the tree reads them: the first occurrence of a
// stored variable binds it, later ones must be identical; a query variable is matched
// by stored variables only; the argument of $IGNORE is not read.
bool scan_match(const term *s, const term *q, const term **bind)
{
    if (s->kind == VARIABLE) {
        if (bind[s->var_num])
            return terms_identical(bind[s->var_num], q);
        bind[s->var_num] = q;
        return true;
    }
    if (q->kind == VARIABLE || s->sym_num != q->sym_num)
        return false;
    if (s->kind != COMPLEX || s->sym_num == ignore_sym_num)
        return true;
    for (const rel *a = s->first_arg, *b = q->first_arg; a && b; a = a->next_arg, b = b->next_arg)
        if (!scan_match(a->arg, b->arg, bind))
            return false;
    return true;
}

// The preorder reading of a stored term: variables (0, number) before symbols
// (1, number), so ascending readings are the tree's depth-first leaf order.
void reading(const term *t, std::vector<std::pair<int, int>> *out)
{
    if (t->kind == VARIABLE) {
        out->push_back({0, t->var_num});
        return;
    }
    out->push_back({1, t->sym_num});
    if (t->kind == COMPLEX && t->sym_num != ignore_sym_num)
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            reading(r->arg, out);
}

// Within a leaf the leading atoms come first; each part has the latest added first.
std::vector<hit> scan(const std::vector<term *> &stored, const term *query,
                      const std::vector<const term *> &leading)
{
    struct found
    {
        std::vector<std::pair<int, int>> key;
        bool other; // not a leading atom
        int age;    // insertion index
        hit h;
    };
    std::vector<found> all;
    for (std::size_t i = 0; i < stored.size(); i++) {
        const term *bind[MAX_VARS] = {};
        if (!scan_match(stored[i], query, bind))
            continue;
        found f;
        reading(stored[i], &f.key);
        f.other = std::find(leading.begin(), leading.end(), stored[i]) == leading.end();
        f.age = static_cast<int>(i);
        f.h.atom = stored[i];
        for (int v = 0; v < 8; v++)
            f.h.bindings.push_back(binding_text(bind[v]));
        all.push_back(f);
    }
    std::stable_sort(all.begin(), all.end(), [](const found &a, const found &b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.other != b.other ? b.other : a.age > b.age;
    });
    std::vector<hit> hits;
    for (const found &f : all)
        hits.push_back(f.h);
    return hits;
}

// --- Cases ---

TEST_F(IsTreeTest, RepeatedVariableIsCheckedForIdentity)
{
    term *pxx = add("P(x, x)");
    std::vector<hit> h = retrieve("P(a, a)");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].atom, pxx);
    EXPECT_EQ(h[0].bindings[0], "a");
    EXPECT_TRUE(retrieve("P(a, b)").empty());
    EXPECT_TRUE(retrieve("P(f(a), f(b))").empty());
    EXPECT_EQ(retrieve("P(f(y), f(y))").size(), 1u);
}

TEST_F(IsTreeTest, VariableChildrenComeBeforeTheSymbol)
{
    term *pa = add("P(a)");
    term *px = add("P(x)");
    std::vector<hit> h = retrieve("P(a)");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].atom, px);
    EXPECT_EQ(h[0].bindings[0], "a");
    EXPECT_EQ(h[1].atom, pa);
    EXPECT_EQ(h[1].bindings[0], ""); // x's binding was undone on backtracking
}

TEST_F(IsTreeTest, VariablesAreTriedInAscendingNumber)
{
    // Numbered by hand: the reader numbers each atom's variables from 0.
    term *q1 = parse("Q(x)");
    q1->first_arg->arg->var_num = 1;
    add(q1);
    term *q0 = add("Q(y)");
    std::vector<hit> h = retrieve("Q(a)");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].atom, q0);
    EXPECT_EQ(h[0].bindings[0], "a");
    EXPECT_EQ(h[1].atom, q1);
    EXPECT_EQ(h[1].bindings[1], "a");
    EXPECT_EQ(h[1].bindings[0], "");
}

TEST_F(IsTreeTest, QueryVariableIsMatchedOnlyByStoredVariables)
{
    add("P(a)");
    term *query = parse("P(y)");
    EXPECT_TRUE(retrieve(query).empty());
    term *px = add("P(x)");
    fsub_pos *pos = nullptr;
    term *a = is_next_candidate(query, ctx, root, &pos);
    ASSERT_EQ(a, px);
    EXPECT_EQ(ctx->terms[0], query->first_arg->arg); // the query's own variable node
    EXPECT_EQ(ctx->contexts[0], nullptr);
    EXPECT_EQ(is_next_candidate(nullptr, ctx, root, &pos), nullptr);
    EXPECT_EQ(pos, nullptr);
}

TEST_F(IsTreeTest, IgnoredArgumentsAreNeverRead)
{
    term *q = add("Q($IGNORE(a))");
    std::vector<hit> h = retrieve("Q($IGNORE(f(z)))");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].atom, q);
    // The argument of a stored $IGNORE is not read, so its variable is never bound.
    term *with_var = add("R($IGNORE(x), b)");
    h = retrieve("R($IGNORE(c), b)");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].atom, with_var);
    EXPECT_EQ(h[0].bindings[0], "");
    EXPECT_TRUE(retrieve("R(c, b)").empty());
}

TEST_F(IsTreeTest, SameReadingSharesALeafNewestFirst)
{
    term *first = add("P(a, f(x))");
    long nodes = in_use(POOL_IS_TREE);
    term *second = add("P(a, f(x))");
    EXPECT_EQ(in_use(POOL_IS_TREE), nodes); // no new node for the same reading
    std::vector<hit> h = retrieve("P(a, f(b))");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].atom, second);
    EXPECT_EQ(h[1].atom, first);
}

// A leaf lists its leading atoms first, each part newest first; a leading-only
// retrieval returns just those, also when more retrievals run at once than it has
// counting slots for, and also after removals from either part.
TEST_F(IsTreeTest, LeadingAtomsComeFirstInTheirLeaf)
{
    term *l1 = parse("P(a, f(x))");
    term *n1 = parse("P(a, f(x))");
    term *l2 = parse("P(a, f(x))");
    term *n2 = parse("P(a, f(x))");
    term *l3 = parse("P(a, f(x))");
    add(l1, true);
    add(n1);
    add(l2, true);
    add(n2);
    add(l3, true);
    auto atoms = [](const std::vector<hit> &h) {
        std::vector<const term *> a;
        for (const hit &x : h)
            a.push_back(x.atom);
        return a;
    };
    EXPECT_EQ(atoms(retrieve(parse("P(a, f(b))"))),
              (std::vector<const term *>{l3, l2, l1, n2, n1}));
    EXPECT_EQ(atoms(retrieve(parse("P(a, f(b))"), true)), (std::vector<const term *>{l3, l2, l1}));
    // Twelve leading-only retrievals side by side, one step each in turn.
    term *query = parse("P(a, f(b))");
    std::vector<fsub_pos *> pos(12, nullptr);
    std::vector<context *> ctxs;
    std::vector<std::vector<term *>> got(12);
    for (int i = 0; i < 12; i++) {
        ctxs.push_back(get_context());
        got[i].push_back(is_next_candidate(query, ctxs[i], root, &pos[i], true));
    }
    for (int step = 0; step < 3; step++)
        for (int i = 0; i < 12; i++)
            got[i].push_back(is_next_candidate(nullptr, ctxs[i], root, &pos[i], true));
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(got[i], (std::vector<term *>{l3, l2, l1, nullptr})) << "retrieval " << i;
        EXPECT_EQ(pos[i], nullptr);
        free_context(ctxs[i]);
    }
    remove(l2);
    remove(n2);
    EXPECT_EQ(atoms(retrieve(parse("P(a, f(b))"), true)), (std::vector<const term *>{l3, l1}));
    term *l4 = parse("P(a, f(x))");
    add(l4, true);
    EXPECT_EQ(atoms(retrieve(parse("P(a, f(b))"))), (std::vector<const term *>{l4, l3, l1, n1}));
}

TEST_F(IsTreeTest, RemovalPrunesEmptiedNodesButNeverTheRoot)
{
    long base = in_use(POOL_IS_TREE);
    term *pb = add("P(f(a), b)");
    EXPECT_EQ(in_use(POOL_IS_TREE), base + 4); // P, f, a, b
    term *pc = add("P(f(a), c)");
    EXPECT_EQ(in_use(POOL_IS_TREE), base + 5);
    term *q = add("Q(a)");
    EXPECT_EQ(in_use(POOL_IS_TREE), base + 7);

    remove(pc);
    EXPECT_EQ(in_use(POOL_IS_TREE), base + 6); // only the leaf c had no sibling to keep
    remove(pb);
    EXPECT_EQ(in_use(POOL_IS_TREE), base + 2); // P, f, a, b all gone; Q stays
    ASSERT_NE(root->kids, nullptr);
    EXPECT_EQ(root->kids->next, nullptr);
    EXPECT_TRUE(retrieve("P(f(a), b)").empty());
    EXPECT_EQ(retrieve("Q(a)").size(), 1u);
    remove(q);
    EXPECT_EQ(root->kids, nullptr);
    EXPECT_EQ(in_use(POOL_IS_TREE), base);
}

TEST_F(IsTreeTest, RemovingOneOfTwoAtomsOfALeafKeepsTheOther)
{
    term *a1 = add("P(x, b)");
    term *a2 = add("P(x, b)");
    long nodes = in_use(POOL_IS_TREE);
    remove(a2);
    EXPECT_EQ(in_use(POOL_IS_TREE), nodes);
    std::vector<hit> h = retrieve("P(a, b)");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].atom, a1);
}

TEST_F(IsTreeTest, CancelClearsAllBindingsOnlyWhenChoicePointsRemain)
{
    add("P(x, y)");
    add("P(a, b)");
    term *caller_own = parse("c");
    long pos_before = in_use(POOL_IS_POS), fsub_before = in_use(POOL_FSUB_POS);

    // P(x, y) first: choice points at x and y remain.
    ctx->terms[5] = caller_own;
    fsub_pos *pos = nullptr;
    ASSERT_NE(is_next_candidate(parse("P(a, b)"), ctx, root, &pos), nullptr);
    EXPECT_NE(ctx->terms[0], nullptr);
    is_cancel_retrieval(pos, ctx);
    for (int v = 0; v < MAX_VARS; v++)
        EXPECT_EQ(ctx->terms[v], nullptr) << "variable " << v;
    EXPECT_EQ(in_use(POOL_IS_POS), pos_before);
    EXPECT_EQ(in_use(POOL_FSUB_POS), fsub_before);

    // A ground query reaching only ground atoms makes no choice point: the caller's
    // binding stays.
    ctx->terms[5] = caller_own;
    pos = nullptr;
    term *ground = add("Q(a)");
    ASSERT_EQ(is_next_candidate(parse("Q(a)"), ctx, root, &pos), ground);
    is_cancel_retrieval(pos, ctx);
    EXPECT_EQ(ctx->terms[5], caller_own);
    ctx->terms[5] = nullptr;
    EXPECT_EQ(in_use(POOL_IS_POS), pos_before);
    EXPECT_EQ(in_use(POOL_FSUB_POS), fsub_before);
}

TEST_F(IsTreeTest, EmptyAndMissingTreesFindNothing)
{
    EXPECT_TRUE(retrieve("P(a)").empty());
    fsub_pos *pos = reinterpret_cast<fsub_pos *>(&pos);
    EXPECT_EQ(is_next_candidate(parse("P(a)"), ctx, nullptr, &pos), nullptr);
    EXPECT_EQ(pos, nullptr);
}

TEST_F(IsTreeTest, WalkerReportsDamage)
{
    add("P(a, b)");
    add("P(x, b)");
    term *pc = add("P(c, b)");
    is_tree *p = root->kids;
    ASSERT_NE(p, nullptr);
    // Children of P: variable 0, then a and c; exchange the two symbol nodes.
    is_tree *v = p->kids, *a = v->next, *c = a->next;
    ASSERT_EQ(c->next, nullptr);
    v->next = c;
    c->next = a;
    a->next = nullptr;
    EXPECT_GT(is_tree_check(root, nullptr), 0);
    v->next = a;
    a->next = c;
    c->next = nullptr;
    EXPECT_EQ(is_tree_check(root, nullptr), 0);
    // A stored atom in a leaf it does not read to.
    is_tree *leaf_b = c->kids;
    term_ptr *entry = leaf_b->atoms;
    ASSERT_EQ(entry->t, pc);
    entry->t = stored[0];
    EXPECT_GT(is_tree_check(root, nullptr), 0);
    entry->t = pc;
    // An inner node that lost its children.
    is_tree *kids = c->kids;
    c->kids = nullptr;
    EXPECT_GT(is_tree_check(root, nullptr), 0);
    c->kids = kids;
    EXPECT_EQ(is_tree_check(root, stderr), 0);
    // Leading counts: a node that counts more than its children, a leaf that counts
    // more leading atoms than it lists.
    c->leading++;
    EXPECT_GT(is_tree_check(root, nullptr), 0);
    c->leading--;
    leaf_b->leading = 2;
    c->leading = 2;
    p->leading = 2;
    root->leading = 2;
    EXPECT_GT(is_tree_check(root, nullptr), 0);
    leaf_b->leading = c->leading = p->leading = root->leading = 0;
    EXPECT_EQ(is_tree_check(root, stderr), 0);
}

// --- Fatal errors: the atom on standard output (sent to standard error here so the
// death test sees it), then the abnormal end. ---

using IsTreeDeathTest = IsTreeTest;

TEST_F(IsTreeDeathTest, RemovingAnAtomThatIsNotStored)
{
    add("P(a, b)");
    term *other_path = parse("P(a, c)");
    term *same_reading = parse("P(a, b)");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            is_delete(other_path, root);
        },
        testing::ExitedWithCode(102), "P\\(a,c\\)\\.\n.*is_delete, can't find end\\.");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            is_delete(same_reading, root);
        },
        testing::ExitedWithCode(102), "P\\(a,b\\)\\.\n.*is_delete, can't find term\\.");
}

// P(f(...f(a)...)) with k f's keeps 1 + k argument lists pending (a list read to its
// end stays until the next argument is taken).
term *nested_atom(int k, bool variable_leaf = false)
{
    term *t = new_term();
    if (variable_leaf) {
        t->kind = VARIABLE;
        t->var_num = 0;
    } else {
        t->kind = NAME;
        t->sym_num = static_cast<unsigned short>(find_or_add_symbol("a", 0));
    }
    for (int i = 0; i <= k; i++) {
        term *f = new_term();
        f->kind = COMPLEX;
        f->sym_num = static_cast<unsigned short>(find_or_add_symbol(i < k ? "f" : "P", 1));
        f->first_arg = new_rel();
        f->first_arg->arg = t;
        t = f;
    }
    return t;
}

TEST_F(IsTreeTest, DeepAtomsAreRetrievedPastTheRoomInPlace)
{
    // The choice point for x sits below depth+1 pending argument lists, so its copy of
    // them leaves the room in place once depth reaches it.
    for (int depth : {FS_STACK_ROOM - 1, FS_STACK_ROOM, 3 * FS_STACK_ROOM}) {
        term *general = own(nested_atom(depth, true));
        term *ground = own(nested_atom(depth, false));
        add(general);
        add(ground);
        std::vector<hit> h = retrieve(own(nested_atom(depth, false)));
        ASSERT_EQ(h.size(), 2u) << depth;
        EXPECT_EQ(h[0].atom, general) << depth;
        EXPECT_EQ(h[0].bindings[0], "a") << depth;
        EXPECT_EQ(h[1].atom, ground) << depth;
        EXPECT_TRUE(retrieve(own(nested_atom(depth - 1, false))).empty()) << depth;
        remove(general);
        remove(ground);
    }
}

TEST_F(IsTreeDeathTest, StoredVariablesMustFitAContext)
{
    term *wide = parse("P(x)");
    wide->first_arg->arg->var_num = MAX_VARS;
    EXPECT_EXIT(is_add_atom(wide, root), testing::ExitedWithCode(102),
                "is_add_atom, variable number beyond the 64 slots");
}

// Deep atoms: h(h(...h(a, b)..., b), b) nests in first arguments, f(f(...)) in last
// ones; both go in and out on the normal test stack.
TEST_F(IsTreeTest, DeeplyNestedAtoms)
{
    const int depth = 5000;
    unsigned short h = static_cast<unsigned short>(find_or_add_symbol("h", 2));
    unsigned short b = static_cast<unsigned short>(find_or_add_symbol("b", 0));
    term *t = parse("a");
    owned.pop_back();
    for (int i = 0; i < depth; i++) {
        term *n = new_term();
        n->kind = COMPLEX;
        n->sym_num = h;
        n->first_arg = new_rel();
        n->first_arg->arg = t;
        n->first_arg->next_arg = new_rel();
        term *bt = new_term();
        bt->kind = NAME;
        bt->sym_num = b;
        n->first_arg->next_arg->arg = bt;
        t = n;
    }
    term *p = new_term();
    p->kind = COMPLEX;
    p->sym_num = static_cast<unsigned short>(find_or_add_symbol("P", 1));
    p->first_arg = new_rel();
    p->first_arg->arg = t;
    add(own(p));
    add(own(nested_atom(depth)));
    term *general = add("P(x)");
    // The search goes down the deep path a little way and back.
    std::vector<hit> found = retrieve("P(h(a, b))");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].atom, general);
}

// --- Random comparison with the scan ---

struct signature
{
    unsigned short P, Q, R, f, g, a, b, c;
};

signature make_signature()
{
    auto s = [](const char *name, int arity) {
        return static_cast<unsigned short>(find_or_add_symbol(name, arity));
    };
    return {s("P", 2), s("Q", 1), s("R", 0), s("f", 2), s("g", 1), s("a", 0), s("b", 0), s("c", 0)};
}

term *make(term_kind kind, unsigned short sym, std::initializer_list<term *> args)
{
    term *t = new_term();
    t->kind = kind;
    t->sym_num = sym;
    rel **link = &t->first_arg;
    for (term *a : args) {
        *link = new_rel();
        (*link)->arg = a;
        link = &(*link)->next_arg;
    }
    return t;
}

term *random_term(std::mt19937 &rng, const signature &s, int depth, int vars)
{
    int pick = static_cast<int>(rng() % (depth > 0 ? 9 : 5));
    switch (pick) {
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
    case 7:
        return make(COMPLEX, s.g, {random_term(rng, s, depth - 1, vars)});
    default:
        return make(COMPLEX, static_cast<unsigned short>(ignore_sym_num),
                    {random_term(rng, s, depth - 1, vars)});
    }
}

term *random_atom(std::mt19937 &rng, const signature &s, int vars)
{
    switch (rng() % 5) {
    case 0:
        return make(NAME, s.R, {});
    case 1:
        return make(COMPLEX, s.Q, {random_term(rng, s, 3, vars)});
    default:
        return make(COMPLEX, s.P, {random_term(rng, s, 2, vars), random_term(rng, s, 2, vars)});
    }
}

// An instance of t: each variable replaced by its entry of sub (a copy), when it has one.
term *instance_of(const term *t, term *const *sub)
{
    if (t->kind == VARIABLE)
        return sub[t->var_num] ? term_copy(sub[t->var_num]) : term_copy(t);
    term *n = make(t->kind, t->sym_num, {});
    rel **link = &n->first_arg;
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        *link = new_rel();
        (*link)->arg = instance_of(r->arg, sub);
        link = &(*link)->next_arg;
    }
    return n;
}

TEST_F(IsTreeTest, RetrievalAgreesWithAPlainScan)
{
    signature s = make_signature();
    std::mt19937 rng(4711);
    int checked = 0, hits_seen = 0, multi = 0;
    std::size_t skipped = 0;
    auto compare_queries = [&](int n) {
        for (int q = 0; q < n; q++) {
            term *query;
            if (!stored.empty() && rng() % 2) {
                // An instance of a stored atom, so that something is found.
                term *sub[4];
                for (term *&x : sub)
                    x = rng() % 2 ? random_term(rng, s, 1, 3) : nullptr;
                query = instance_of(stored[rng() % stored.size()], sub);
                for (term *x : sub)
                    if (x)
                        zap_term(x);
            } else {
                query = random_atom(rng, s, 3);
            }
            own(query);
            std::vector<hit> expected = scan(stored, query, leading);
            ASSERT_EQ(retrieve(query), expected) << "query " << term_text(query);
            // Leading only: exactly the leading answers, in the same order.
            std::vector<hit> some = retrieve(query, true);
            std::vector<hit> want_leading;
            for (const hit &h : expected)
                if (is_leading(h.atom))
                    want_leading.push_back(h);
            ASSERT_EQ(some, want_leading) << "query " << term_text(query);
            skipped += expected.size() - some.size();
            checked++;
            hits_seen += static_cast<int>(expected.size());
            multi += expected.size() > 1;
        }
    };
    for (int i = 0; i < 150; i++) {
        term *atom = own(random_atom(rng, s, 4));
        add(atom, rng() % 3 == 0);
        if (i % 10 == 0)
            compare_queries(20);
    }
    compare_queries(200);
    while (stored.size() > 10) {
        remove(stored[rng() % stored.size()]);
        if (stored.size() % 10 == 0)
            compare_queries(20);
    }
    compare_queries(50);
    // The comparison saw real work: many answers, often several for one query.
    EXPECT_GT(hits_seen, checked);
    EXPECT_GT(multi, checked / 5);
    EXPECT_GT(skipped, 0u); // the leading-only search did pass by parts of the tree
}

} // namespace
} // namespace tarlo
