/*
 * Unit tests for building, copying, comparing, searching, numbering and freeing terms. Terms are
 * trees: a node reaches its arguments through a chain of rel links, and both kinds of node come
 * from counted pools. Tests build small trees with the core_test helpers, call the function under
 * check and hand the tree to zap_term, which frees a whole tree at once but declines one whose
 * contained_in is set. Option flags, the symbol table and the pool counters are shared by the
 * whole process, so leaks are judged by differences between two counter readings, not by absolute
 * values.
 */
#include "core/term.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "unit/core/core_terms.h"

namespace tarlo {
namespace {

using core_test::app;
using core_test::list_of;
using core_test::nm;
using core_test::var;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Runs before each test. VariableNameClasses and AssignVarNumbersInFirstOccurrenceOrder end with
// PROLOG_STYLE_VARIABLES at 1 and do not put it back, so a following test that expects plain
// variable names depends on the defaults being set here.
class TermTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        option_defaults();
        declare_builtin_symbols();
    }
};

// Terms still held from the term and rel pools.
long terms_in_use()
{
    // Gets minus frees, over the whole process. Terms held elsewhere are included, so callers take
    // a baseline first and compare against it.
    return pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees;
}
long rels_in_use()
{
    return pool_usage[POOL_REL].gets - pool_usage[POOL_REL].frees;
}

// f(f(...f(leaf)...)) with depth applications of f/1.
term *chain(const char *f, int depth, term *leaf)
{
    // Built from the inside out: depth 2 with leaf a gives f(f(a)), and depth 0 returns the leaf
    // itself. The leaf becomes part of the result, so zapping the chain frees it too and the
    // caller must not zap it separately.
    term *t = leaf;
    for (int i = 0; i < depth; i++)
        t = app(f, {t});
    return t;
}

// Node count of a term, walking without recursion.
int node_count(const term *t)
{
    // An explicit stack keeps deep terms off the call stack. Arguments come off last to first,
    // which does not matter for a count. A name or variable has no first_arg and counts as one
    // node.
    std::vector<const term *> stack{t};
    int n = 0;
    while (!stack.empty()) {
        const term *u = stack.back();
        stack.pop_back();
        n++;
        for (const rel *r = u->first_arg; r; r = r->next_arg)
            stack.push_back(r->arg);
    }
    return n;
}

TEST_F(TermTest, NewNodesAreClear)
{
    term *t = new_term();
    EXPECT_EQ(t->first_arg, nullptr);
    EXPECT_EQ(t->contained_in, nullptr);
    EXPECT_EQ(t->path_index_id, 0);
    EXPECT_EQ(t->sym_num, 0);
    EXPECT_EQ(t->var_num, 0);
    EXPECT_EQ(t->flags, 0);
    rel *r = new_rel();
    EXPECT_EQ(r->arg, nullptr);
    EXPECT_EQ(r->arg_of, nullptr);
    EXPECT_EQ(r->next_arg, nullptr);
    EXPECT_EQ(r->next_container, nullptr);
    EXPECT_EQ(r->path_mark, 0);
    EXPECT_EQ(r->clashable, 0);
    free_rel(r);
    free_term(t);
}

TEST_F(TermTest, CopyIsIdenticalFreshAndClear)
{
    term *a = nm("tm_a");
    term *t =
        app("tm_f", {var(3, find_or_add_symbol("x", 0)), app("tm_g", {a, var(1)}), nm("tm_b")});
    // Marks of a shared, indexed source must not carry over.
    t->contained_in = t;
    // Every mark gets a nonzero value, so a copy that took it over would show up below; a fresh
    // node would hold 0 here anyway.
    t->path_index_id = 42;
    t->flags = SCRATCH_BIT | ORIENTED_EQ_BIT;
    t->var_num = 7;
    t->first_arg->arg_of = t;
    a->contained_in = t->first_arg;

    term *c = term_copy(t);
    EXPECT_TRUE(terms_identical(c, t));
    // Unlike the index id and flags, var_num must survive on a non-variable node too: a nonzero
    // value there is what makes term_is_atom true, so a copied atom stays an atom.
    EXPECT_EQ(c->var_num, 7);
    EXPECT_EQ(c->contained_in, nullptr);
    EXPECT_EQ(c->path_index_id, 0);
    EXPECT_EQ(c->flags, 0);
    EXPECT_EQ(c->first_arg->arg_of, nullptr);
    EXPECT_EQ(c->first_arg->arg->sym_num, t->first_arg->arg->sym_num);
    // Looks two levels down, at the copy of a inside tm_g, to show that subterms are duplicated
    // and not shared with the source.
    term *ca = term_arg(term_arg(c, 1), 0);
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->contained_in, nullptr);
    // Argument order and counts are kept.
    ASSERT_EQ(term_arity(c), 3);
    EXPECT_EQ(term_arg(c, 0)->kind, VARIABLE);
    EXPECT_EQ(term_arg(c, 0)->var_num, 3);
    EXPECT_STREQ(symbol_name(term_arg(c, 2)->sym_num), "tm_b");
    EXPECT_EQ(term_arg(c, 3), nullptr);
    EXPECT_EQ(node_count(c), node_count(t));

    // zap_term keeps a term whose contained_in is set, so the marks planted above have to go
    // before the trees can be freed.
    t->contained_in = nullptr;
    a->contained_in = nullptr;
    zap_term(t);
    zap_term(c);
}

TEST_F(TermTest, Identity)
{
    int xs = find_or_add_symbol("x", 0);
    int ys = find_or_add_symbol("y", 0);
    struct
    {
        // Both sides are built as separate trees, so a match has to come from structure and not
        // from equal pointers, and each side is zapped on its own.
        term *t1, *t2;
        int identical;
    } cases[] = {
        // Variables compare by number only.
        {var(2, xs), var(2, ys), 1},
        {var(2, xs), var(3, xs), 0},
        {var(0), nm("tm_a"), 0},
        {nm("tm_a"), nm("tm_a"), 1},
        {nm("tm_a"), nm("tm_b"), 0},
        {app("tm_f", {nm("tm_a"), var(0)}), app("tm_f", {nm("tm_a"), var(0)}), 1},
        {app("tm_f", {nm("tm_a"), var(0)}), app("tm_f", {nm("tm_a"), var(1)}), 0},
        {app("tm_f", {nm("tm_a"), nm("tm_b")}), app("tm_g", {nm("tm_a"), nm("tm_b")}), 0},
        {app("tm_h", {nm("tm_a")}), nm("tm_h"), 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(terms_identical(c.t1, c.t2), c.identical);
        // The swapped call checks symmetry, which matters for mixed pairs such as a variable
        // against a name.
        EXPECT_EQ(terms_identical(c.t2, c.t1), c.identical);
        zap_term(c.t1);
        zap_term(c.t2);
    }
}

TEST_F(TermTest, OccurrencesAndSymbols)
{
    struct
    {
        term *s, *t;
        // occurs is a yes or no answer, count the number of matches. A term occurs in itself, so
        // tm_a in tm_a gives 1 and 1.
        int occurs;
        int count;
    } cases[] = {
        {app("tm_f", {nm("tm_a")}), app("tm_f", {app("tm_f", {nm("tm_a")})}), 1, 1},
        {nm("tm_a"), app("tm_g", {nm("tm_a"), nm("tm_a")}), 1, 2},
        {var(0), app("tm_g", {var(0), app("tm_f", {var(0)})}), 1, 2},
        {app("tm_f", {nm("tm_a")}), nm("tm_a"), 0, 0},
        {nm("tm_a"), nm("tm_a"), 1, 1},
        {nm("tm_b"), app("tm_g", {nm("tm_a"), var(1)}), 0, 0},
        // A match is counted once, not again inside itself.
        {app("tm_f", {var(0)}), app("tm_f", {var(0)}), 1, 1},
        {app("tm_g", {nm("tm_a"), nm("tm_a")}),
         app("tm_g",
             {app("tm_g", {nm("tm_a"), nm("tm_a")}), app("tm_g", {nm("tm_a"), nm("tm_a")})}),
         1, 2},
    };
    for (auto &c : cases) {
        EXPECT_EQ(term_occurs_in(c.s, c.t), c.occurs);
        EXPECT_EQ(count_occurrences(c.s, c.t), c.count);
        zap_term(c.s);
        zap_term(c.t);
    }

    term *t = app("tm_g", {nm("tm_a"), app("tm_f", {nm("tm_b")})});
    EXPECT_EQ(symbol_occurs_in(find_or_add_symbol("tm_g", 2), t), 1);
    EXPECT_EQ(symbol_occurs_in(find_or_add_symbol("tm_f", 1), t), 1);
    EXPECT_EQ(symbol_occurs_in(find_or_add_symbol("tm_b", 0), t), 1);
    // A symbol is a name together with an arity: tm_f with two arguments is a different symbol
    // from the tm_f/1 used in t.
    EXPECT_EQ(symbol_occurs_in(find_or_add_symbol("tm_f", 2), t), 0);
    EXPECT_EQ(symbol_occurs_in(find_or_add_symbol("tm_c", 0), t), 0);
    EXPECT_EQ(term_has_symbol(t, "tm_g", 2), 1);
    EXPECT_EQ(term_has_symbol(t, "tm_g", 1), 0);
    EXPECT_EQ(term_has_symbol(t, "tm_f", 2), 0);
    EXPECT_EQ(term_has_symbol(term_arg(t, 0), "tm_a", 0), 1);
    zap_term(t);
    term *v = var(0, find_or_add_symbol("x", 0));
    // A variable may carry the symbol of its input name, here x, but that does not make it an
    // occurrence of the constant x.
    EXPECT_EQ(term_has_symbol(v, "x", 0), 0);
    zap_term(v);
}

TEST_F(TermTest, VariablesAndGroundness)
{
    term *g = app("tm_f", {nm("tm_a"), app("tm_g", {nm("tm_b"), nm("tm_a")})});
    // Zero is a valid variable number, so a term without variables reports -1; the lone var(0)
    // below gives 0 and is not ground.
    EXPECT_EQ(max_var_num(g), -1);
    EXPECT_EQ(is_ground(g), 1);
    term *t = app("tm_f", {var(4), app("tm_g", {nm("tm_b"), var(9)})});
    // The result is the highest number, not how many variables there are: 4 and 9 give 9, found
    // one level down.
    EXPECT_EQ(max_var_num(t), 9);
    EXPECT_EQ(is_ground(t), 0);
    term *v = var(0);
    EXPECT_EQ(max_var_num(v), 0);
    EXPECT_EQ(is_ground(v), 0);
    zap_term(g);
    zap_term(t);
    zap_term(v);
}

TEST_F(TermTest, VariableNameClasses)
{
    struct
    {
        const char *name;
        // Expected results for the two naming styles. In these cases the first character decides:
        // zeta counts in plain style and Abc in Prolog style, while the empty name counts in
        // neither.
        int plain;
        int prolog;
    } cases[] = {
        {"u", 1, 0}, {"v", 1, 0},  {"w", 1, 0},    {"x", 1, 0},   {"y", 1, 0},
        {"z", 1, 0}, {"x1", 1, 0}, {"zeta", 1, 0}, {"a", 0, 0},   {"t", 0, 0},
        {"X", 0, 1}, {"_", 0, 1},  {"_x", 0, 1},   {"Abc", 0, 1}, {"Z9", 0, 1},
        {"", 0, 0},  {"1x", 0, 0}, {"$x", 0, 0},   {"'x'", 0, 0},
    };
    for (const auto &c : cases) {
        Flags[PROLOG_STYLE_VARIABLES].val = 0;
        EXPECT_EQ(is_variable_name(c.name), c.plain) << c.name;
        Flags[PROLOG_STYLE_VARIABLES].val = 1;
        EXPECT_EQ(is_variable_name(c.name), c.prolog) << c.name;
    }
}

TEST_F(TermTest, AssignVarNumbersInFirstOccurrenceOrder)
{
    // f(y, g(x, y), x(a), z, x): y=0, x=1, z=2; x(a) stays a function.
    term *t = app("tm_f", {nm("y"), app("tm_g", {nm("x"), nm("y")}), app("x", {nm("tm_a")}),
                           nm("z"), nm("x")});
    ASSERT_EQ(assign_var_numbers(t), 1);
    struct
    {
        const term *node;
        unsigned char kind;
        // On the COMPLEX and NAME rows 0 is just the value a new node starts with, not variable 0,
        // so kind has to be checked along with it.
        int var_num;
        const char *name;
    } expect[] = {
        {term_arg(t, 0), VARIABLE, 0, "y"},
        {term_arg(term_arg(t, 1), 0), VARIABLE, 1, "x"},
        {term_arg(term_arg(t, 1), 1), VARIABLE, 0, "y"},
        {term_arg(t, 2), COMPLEX, 0, "x"},
        {term_arg(term_arg(t, 2), 0), NAME, 0, "tm_a"},
        {term_arg(t, 3), VARIABLE, 2, "z"},
        {term_arg(t, 4), VARIABLE, 1, "x"},
    };
    for (const auto &e : expect) {
        EXPECT_EQ(e.node->kind, e.kind) << e.name;
        EXPECT_EQ(e.node->var_num, e.var_num) << e.name;
        // Variables keep the symbol of their input name.
        EXPECT_STREQ(symbol_name(e.node->sym_num), e.name);
    }
    EXPECT_EQ(max_var_num(t), 2);
    zap_term(t);

    Flags[PROLOG_STYLE_VARIABLES].val = 1;
    // With the Prolog style on, the three X nodes share number 0, and the lower-case x, a variable
    // in the first half of this test, stays a NAME.
    term *p = app("tm_p", {nm("X"), app("tm_g", {nm("X"), nm("x")}), nm("X")});
    ASSERT_EQ(assign_var_numbers(p), 1);
    EXPECT_EQ(term_arg(p, 0)->kind, VARIABLE);
    EXPECT_EQ(term_arg(term_arg(p, 1), 0)->kind, VARIABLE);
    EXPECT_EQ(term_arg(p, 2)->kind, VARIABLE);
    EXPECT_EQ(term_arg(p, 2)->var_num, 0);
    EXPECT_EQ(term_arg(term_arg(p, 1), 1)->kind, NAME);
    EXPECT_EQ(max_var_num(p), 0);
    zap_term(p);
}

TEST_F(TermTest, AssignVarNumbersLimit)
{
    // 64 distinct names fit, each repeated; the 65th fails the walk.
    for (int distinct : {64, 65}) {
        SCOPED_TRACE(distinct);
        // The end marker starts with t, so in plain style it is not taken for a variable and uses
        // up no number.
        term *t = nm("tm_nil");
        // Counts down because each step wraps the list built so far: x0 ends up outermost and is
        // met first, so name xi should get number i.
        for (int i = distinct - 1; i >= 0; i--) {
            std::string name = "x" + std::to_string(i);
            t = app("tm_pair", {app("tm_pair", {nm(name.c_str()), nm(name.c_str())}), t});
        }
        int rc = assign_var_numbers(t);
        EXPECT_EQ(rc, distinct <= MAX_VARS ? 1 : 0);
        // Holds in both rounds: the failing walk has already numbered the first 64 names, 0 to 63,
        // and does not undo them.
        EXPECT_EQ(max_var_num(t), 63);
        // The first 64 names are numbered in order; a 65th stays a NAME.
        const term *u = t;
        for (int i = 0; i < distinct; i++) {
            const term *pair = term_arg(u, 0);
            unsigned char expected = i < MAX_VARS ? VARIABLE : NAME;
            EXPECT_EQ(term_arg(pair, 0)->kind, expected) << i;
            EXPECT_EQ(term_arg(pair, 1)->kind, expected) << i;
            if (i < MAX_VARS) {
                EXPECT_EQ(term_arg(pair, 1)->var_num, i);
            }
            // Steps along the second argument to the next pair; after the last pair u is tm_nil.
            u = term_arg(u, 1);
        }
        zap_term(t);
    }
}

TEST_F(TermTest, AtomKind)
{
    term *p = app("tm_p", {var(0)});
    EXPECT_EQ(term_is_atom(p), 0);
    // On names and complex terms a nonzero var_num marks an atom. On a variable the same field is
    // its number, which is why var(1) below is still no atom.
    p->var_num = 1;
    EXPECT_EQ(term_is_atom(p), 1);
    term *q = nm("tm_q");
    q->var_num = 1;
    EXPECT_EQ(term_is_atom(q), 1);
    term *v = var(1);
    EXPECT_EQ(term_is_atom(v), 0);
    zap_term(p);
    zap_term(q);
    zap_term(v);
}

TEST_F(TermTest, ProperLists)
{
    struct
    {
        term *t;
        // Proper means that the chain of $cons cells ends in $nil. A variable, another name or
        // another function at the end makes the list improper, while a bare $nil is the empty
        // list.
        int proper;
    } cases[] = {
        {list_of({nm("tm_a"), nm("tm_b")}, nm("$nil")), 1},
        {nm("$nil"), 1},
        {list_of({nm("tm_a")}, var(0)), 0},
        {list_of({nm("tm_a"), nm("tm_b")}, nm("tm_c")), 0},
        {list_of({nm("tm_a")}, app("tm_f", {nm("$nil")})), 0},
        {var(0), 0},
        {nm("tm_a"), 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(is_proper_list(c.t), c.proper);
        zap_term(c.t);
    }
    // $cons of another arity is no list cell (and an unknown $ name).
    CaptureStderr();
    // Stderr is captured around this line only to keep the message about the unfamiliar symbol out
    // of the test output; the text is dropped.
    term *odd = app("$cons", {nm("tm_a"), nm("$nil"), nm("$nil")});
    GetCapturedStderr();
    EXPECT_EQ(is_proper_list(odd), 0);
    zap_term(odd);
    // A long list needs no stack per element.
    term *l = nm("$nil");
    // Each pass puts a new cell in front, nesting 20000 levels through the last argument, so the
    // zap at the end has to cope with that depth as well.
    for (int i = 0; i < 20000; i++)
        l = app("$cons", {nm("tm_a"), l});
    EXPECT_EQ(is_proper_list(l), 1);
    zap_term(l);
}

TEST_F(TermTest, NestedSkolem)
{
    // The mark belongs to a symbol, name and arity together, so these arities must match the terms
    // built below.
    mark_as_skolem(find_or_add_symbol("tm_sk1", 1));
    mark_as_skolem(find_or_add_symbol("tm_sk2", 1));
    mark_as_skolem(find_or_add_symbol("tm_sk3", 2));
    struct
    {
        term *t;
        // Nested means a Skolem symbol occurring somewhere below itself. Two different Skolem
        // symbols, one inside the other, do not count, nor does the same one in sibling arguments,
        // nor an ordinary function inside itself.
        int nested;
    } cases[] = {
        {app("tm_sk1", {app("tm_sk1", {nm("tm_a")})}), 1},
        {app("tm_g", {app("tm_sk1", {app("tm_h", {app("tm_sk1", {nm("tm_a")})})})}), 1},
        {app("tm_sk1", {app("tm_sk2", {nm("tm_a")})}), 0},
        {app("tm_sk1", {app("tm_sk2", {app("tm_sk2", {nm("tm_a")})})}), 1},
        {app("tm_sk3", {nm("tm_a"), app("tm_g", {app("tm_sk3", {var(0), var(1)})})}), 1},
        {app("tm_g", {app("tm_sk1", {nm("tm_a")}), app("tm_sk1", {nm("tm_a")})}), 0},
        {app("tm_g", {app("tm_g", {nm("tm_a")})}), 0},
        {nm("tm_a"), 0},
        {var(0), 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(has_nested_skolem(c.t), c.nested);
        zap_term(c.t);
    }
}

TEST_F(TermTest, ZapReturnsEveryNodeAndLink)
{
    long terms = terms_in_use();
    long rels = rels_in_use();
    term *t = app("tm_f", {app("tm_g", {var(0), nm("tm_a")}), nm("tm_b")});
    // Five nodes: tm_f, tm_g, the variable, tm_a and tm_b. Each except the root hangs from one
    // link, hence four rels.
    EXPECT_EQ(terms_in_use(), terms + 5);
    EXPECT_EQ(rels_in_use(), rels + 4);
    zap_term(t);
    EXPECT_EQ(terms_in_use(), terms);
    EXPECT_EQ(rels_in_use(), rels);

    term_ptr *list = nullptr;
    for (int i = 0; i < 3; i++) {
        term_ptr *p = new_term_ptr();
        p->t = app("tm_f", {nm("tm_a")});
        p->next = list;
        list = p;
    }
    // Read after the three list cells were taken, so freeing the list must lower it by exactly 3,
    // whereas the terms go back to the baseline from the start of the test.
    long ptrs = pool_usage[POOL_TERM_PTR].gets - pool_usage[POOL_TERM_PTR].frees;
    free_term_list(list);
    EXPECT_EQ(terms_in_use(), terms);
    EXPECT_EQ(rels_in_use(), rels);
    EXPECT_EQ(pool_usage[POOL_TERM_PTR].gets - pool_usage[POOL_TERM_PTR].frees, ptrs - 3);

    int_ptr *ip = new_int_ptr();
    EXPECT_EQ(ip->next, nullptr);
    EXPECT_EQ(ip->i, 0);
    free_int_ptr(ip);
}

TEST_F(TermTest, ZapOfContainedTermWarnsAndKeepsIt)
{
    term *t = app("tm_g", {nm("tm_a")});
    // A local link outside the pool: it makes contained_in non-null without changing the rel
    // count.
    rel link{};
    t->contained_in = &link;
    // This baseline already includes the two nodes of t, so the refused zap must leave it
    // unchanged and the final one must bring it down by 2.
    long terms = terms_in_use();
    long rels = rels_in_use();
    // The warning goes to both streams, a short form to stderr and one with the printed term to
    // stdout, so both are captured.
    CaptureStdout();
    CaptureStderr();
    zap_term(t);
    std::string err = GetCapturedStderr();
    std::string out = GetCapturedStdout();
    EXPECT_EQ(err, "WARNING, zap_term, contained term.\n");
    EXPECT_EQ(out, "WARNING, zap_term, contained term: tm_g(tm_a).\n\n");
    EXPECT_EQ(terms_in_use(), terms);
    EXPECT_EQ(rels_in_use(), rels);
    t->contained_in = nullptr;
    zap_term(t);
    // With the link cleared the same call frees tm_g and tm_a.
    EXPECT_EQ(terms_in_use(), terms - 2);
}

TEST_F(TermTest, DeepTermsFitTheStack)
{
    constexpr int DEPTH = 5000;
    mark_as_skolem(find_or_add_symbol("tm_deep_sk", 1));
    long terms = terms_in_use();
    term *t = chain("tm_deep", DEPTH, var(5));
    term *c = term_copy(t);
    EXPECT_EQ(terms_identical(t, c), 1);
    // A separate variable 5, equal to the one at the bottom of the chain, so the searches must go
    // down all 5000 levels to find it.
    term *leaf = var(5);
    EXPECT_EQ(term_occurs_in(leaf, c), 1);
    EXPECT_EQ(count_occurrences(leaf, c), 1);
    // An absent symbol gives no early exit, so the walk covers the entire term.
    EXPECT_EQ(symbol_occurs_in(find_or_add_symbol("tm_absent", 0), c), 0);
    EXPECT_EQ(max_var_num(c), 5);
    EXPECT_EQ(is_ground(c), 0);
    EXPECT_EQ(has_nested_skolem(c), 0);
    zap_term(leaf);

    // A Skolem symbol at the top with its twin at the bottom.
    term *s = app("tm_deep_sk", {chain("tm_deep", DEPTH, app("tm_deep_sk", {nm("tm_a")}))});
    EXPECT_EQ(has_nested_skolem(s), 1);
    zap_term(s);

    // Variable names deep down.
    term *n = chain("tm_deep", DEPTH, nm("x"));
    EXPECT_EQ(assign_var_numbers(n), 1);
    EXPECT_EQ(max_var_num(n), 0);
    zap_term(n);

    zap_term(c);
    zap_term(t);
    EXPECT_EQ(terms_in_use(), terms);
}

TEST_F(TermTest, ArityAndArguments)
{
    term *t = app("tm_f", {nm("tm_a"), var(1), nm("tm_b")});
    EXPECT_EQ(term_arity(t), 3);
    EXPECT_STREQ(symbol_name(term_arg(t, 0)->sym_num), "tm_a");
    EXPECT_EQ(term_arg(t, 1)->var_num, 1);
    EXPECT_STREQ(symbol_name(term_arg(t, 2)->sym_num), "tm_b");
    // An index equal to the arity, a negative index and any argument of a plain name give null, so
    // callers can step through arguments until null without asking for the arity.
    EXPECT_EQ(term_arg(t, 3), nullptr);
    EXPECT_EQ(term_arg(t, -1), nullptr);
    EXPECT_EQ(term_arity(term_arg(t, 0)), 0);
    EXPECT_EQ(term_arg(term_arg(t, 0), 0), nullptr);
    zap_term(t);
}

} // namespace
} // namespace tarlo
