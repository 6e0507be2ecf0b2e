// The formula tree: reading, conversion to and from terms, printing, and the small
// tree operations.
#include <gtest/gtest.h>

#include <string>

#include "base/options.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "formula/formula.h"
#include "unit/formula/formula_test_support.h"

namespace tarlo {
namespace {

using formula_test::output_capture;
using formula_test::printed;
using formula_test::read_text;
using formula_test::repeat;

// Options are global state, so they go back to their defaults both before and after a test. A
// change made in one test then cannot alter how the next one reads or prints. The language is set
// up first.
class Formula : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        formula_test::init_language();
        option_defaults();
    }
    void TearDown() override { option_defaults(); }
};

// Counts direct children by following the next links from first_child, so grandchildren do not
// count: a & (b | c) gives 2. The argument must not be null.
int child_count(const formula *f)
{
    int n = 0;
    for (const formula *g = f->first_child; g; g = g->next)
        n++;
    return n;
}

// Steps i links along the sibling list, so child(f, 2) is the third child. An index past the end
// gives null, and callers that dereference the result check the count first or rely on a known
// shape.
formula *child(const formula *f, int i)
{
    formula *g = f->first_child;
    while (g && i-- > 0)
        g = g->next;
    return g;
}

// Gives the top symbol alone, without arguments: for p(x,y) the result is "p".
std::string name_of(const term *t)
{
    return symbol_name(t->sym_num);
}

// A node with the given children (linked in order) and no atom.
formula *node(unsigned char type, std::initializer_list<formula *> kids)
{
    formula *f = get_formula();
    f->type = type;
    // link points at the slot the next child goes into: first the parent's first_child, then the
    // next field of the child just placed. This needs no special case for the first child. The
    // last child's next is not cleared, so the children must be fresh, unlinked nodes, and none
    // may be passed twice because the parent is later zapped as a whole.
    formula **link = &f->first_child;
    for (formula *k : kids) {
        *link = k;
        link = &k->next;
    }
    return f;
}

formula *atom(const char *text)
{
    return read_text(text);
}

TEST_F(Formula, QuantifierPrefixBecomesAChainOverTheBody)
{
    formula *f = read_text("all x exists y (p(x,y) | -q(y))");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->type, QUANT);
    EXPECT_EQ(f->quant_type, ALL);
    EXPECT_EQ(f->atom->kind, NAME);
    EXPECT_EQ(name_of(f->atom), "x");
    // The body of a quantifier is its first child, and the bound name sits in the node's own atom
    // field. The chain is therefore walked through first_child alone.
    formula *g = f->first_child;
    ASSERT_EQ(g->type, QUANT);
    EXPECT_EQ(g->quant_type, EXISTS);
    EXPECT_EQ(name_of(g->atom), "y");
    formula *body = g->first_child;
    ASSERT_EQ(body->type, OR);
    ASSERT_EQ(child_count(body), 2);
    EXPECT_EQ(child(body, 0)->type, ATOM);
    EXPECT_EQ(name_of(child(body, 0)->atom), "p");
    ASSERT_EQ(child(body, 1)->type, NOT);
    EXPECT_EQ(child(body, 1)->first_child->type, ATOM);
    // Names stay names: variables exist only where a quantifier binds them, later.
    EXPECT_EQ(child(body, 0)->atom->first_arg->arg->kind, NAME);
    // Spacing is compared exactly: the printer puts a blank between | and a following minus sign.
    EXPECT_EQ(printed(f), "all x exists y (p(x,y)| -q(y))");
    zap_formula(f);
}

TEST_F(Formula, PrintsBackInOperatorSyntax)
{
    // The pairs cover three rules: grouping that flattening removes is not printed, adjacent
    // quantifiers of one kind share a single word, and parentheses remain where a connective of
    // weaker binding sits inside a stronger one. A negated equality comes out as !=.
    struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"a & (b & c)", "a&b&c"},
        {"(a & b) & c", "a&b&c"},
        {"(a | b) | (c | d)", "a|b|c|d"},
        {"all x all y p(x,y)", "all x y p(x,y)"},
        {"all x exists y all z p(x,y,z)", "all x exists y all z p(x,y,z)"},
        {"exists x exists y all z p(x,y,z)", "exists x y all z p(x,y,z)"},
        {"a != b", "a!=b"},
        {"-(a = b) | c", "a!=b|c"},
        {"p -> q", "p->q"},
        {"p <-> (q -> r)", "p<-> (q->r)"},
        {"-(a & b)", "-(a&b)"},
        {"(all x p(x)) | q", "(all x p(x))|q"},
        {"all x (p(x) & (exists y q(x,y)))", "all x (p(x)& (exists y q(x,y)))"},
        {"(a & b) | c", "a&b|c"},
        {"a & (b | c)", "a& (b|c)"},
    };
    for (const auto &c : cases) {
        formula *f = read_text(c.in);
        ASSERT_NE(f, nullptr) << c.in;
        EXPECT_EQ(printed(f), c.out) << c.in;
        zap_formula(f);
    }
}

TEST_F(Formula, NestedConnectivesAreFlattenedOnReading)
{
    for (const char *text : {"a & (b & c)", "(a & b) & c"}) {
        formula *f = read_text(text);
        ASSERT_EQ(f->type, AND) << text;
        ASSERT_EQ(child_count(f), 3) << text;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(child(f, i)->type, ATOM) << text;
        // Checking the last name shows that order survives both groupings: c is third whether it
        // was nested on the right or stood outside the parentheses.
        EXPECT_EQ(name_of(child(f, 2)->atom), "c");
        zap_formula(f);
    }
    // An OR inside an AND is a different connective and stays a child.
    formula *f = read_text("a & (b | c) & d");
    ASSERT_EQ(child_count(f), 3);
    EXPECT_EQ(child(f, 1)->type, OR);
    zap_formula(f);
}

TEST_F(Formula, ConnectivesToTerms)
{
    // No children: TRUE for a conjunction, FALSE for a disjunction; one child is the
    // child itself.
    formula *empty_and = node(AND, {});
    formula *empty_or = node(OR, {});
    formula *single = node(OR, {atom("p(a)")});
    EXPECT_EQ(printed(empty_and), "TRUE");
    EXPECT_EQ(printed(empty_or), "FALSE");
    EXPECT_EQ(printed(single), "p(a)");
    // Several children nest to the right.
    formula *three = node(OR, {atom("a"), node(AND, {atom("b"), atom("c")}), atom("d")});
    // The conversion leaves the formula in place, so the term and the formula are freed
    // separately.
    term *t = formula_to_term(three);
    EXPECT_EQ(language_test::prefix_form(t), "|(a,|(&(b,c),d))");
    zap_term(t);
    // A quantifier chain is one $Quantified term, a word each time the kind changes.
    formula *q = read_text("all x all y exists z all u p(x,y,z,u)");
    t = formula_to_term(q);
    EXPECT_EQ(language_test::prefix_form(t), "$Quantified(all,x,y,exists,z,all,u,p(x,y,z,u))");
    // The arity counts the quantifier words, the variables and the body: all, x, y, exists, z,
    // all, u make 7, and p(x,y,z,u) is the eighth.
    EXPECT_EQ(symbol_arity(t->sym_num), 8);
    zap_term(t);
    for (formula *f : {empty_and, empty_or, single, three, q})
        zap_formula(f);
}

TEST_F(Formula, SkolemNamedSymbolsAreRejectedAndTheListGoesOn)
{
    // Two of the four formulas before the end marker hold a Skolem name, one as a constant in an
    // atom and one as a function under a quantifier. Good formulas stand between and after them,
    // so a reader that gave up at the first error would be noticed.
    std::string input = "p($c1).\nq(a) | r.\nall x s($f2(x)).\np($c).\nend_of_list.\nafter.\n";
    std::FILE *in = fmemopen(input.data(), input.size(), "r");
    output_capture out;
    // Starting from -1 makes a count that was not written differ from any real count.
    int errors = -1;
    formula_ptr *list = read_formula_list(in, out.fp, &errors);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(arity_check_active, 0);
    // A rejected formula is echoed in printed form after the message, and it does not enter the
    // list.
    EXPECT_EQ(out.text(), "\nERROR, input formula contains Skolem symbol:\np($c1).\n\n"
                          "\nERROR, input formula contains Skolem symbol:\n"
                          "all x s($f2(x)).\n\n");
    output_capture listing;
    print_formula_list(listing.fp, list);
    // $c alone is not a Skolem name.
    EXPECT_EQ(listing.text(), "q(a)|r.\np($c).\nend_of_list.\n");
    // Reading stopped at end_of_list.
    int rc = -1;
    // Reads from the same stream, so it gets whatever item follows the list's end marker.
    formula *next = read_formula(in, &rc, out.fp);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(printed(next), "after");
    zap_formula(next);
    zap_formula_list(list);
    std::fclose(in);
}

TEST_F(Formula, ListEndsAtTheEndOfInputAndCountsParseErrors)
{
    // The first item lacks its right operand. The reader must skip to the period and go on with q,
    // and with no end_of_list the end of input closes the list.
    std::string input = "p & .\nq.\n";
    std::FILE *in = fmemopen(input.data(), input.size(), "r");
    output_capture out;
    int errors = -1;
    formula_ptr *list = read_formula_list(in, out.fp, &errors);
    std::fclose(in);
    EXPECT_EQ(errors, 1);
    EXPECT_NE(out.text().find("ERROR"), std::string::npos);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(printed(list->formula), "q");
    EXPECT_EQ(list->next, nullptr);
    zap_formula_list(list);
}

TEST_F(Formula, NegationAddsOrRemovesANotAndKeepsTheSiblingLink)
{
    formula *sibling = atom("s");
    formula *p = atom("p");
    p->next = sibling;
    // The new NOT takes over p's place among its siblings: the link to s moves from p to the NOT,
    // and p becomes an only child.
    formula *n = negate_formula(p);
    EXPECT_EQ(n->type, NOT);
    EXPECT_EQ(n->first_child, p);
    EXPECT_EQ(p->next, nullptr);
    EXPECT_EQ(n->next, sibling);
    // Negating a NOT unwraps it instead of adding a second one. The child comes back as the same
    // node, with the sibling link handed back to it.
    formula *back = negate_formula(n);
    EXPECT_EQ(back, p);
    EXPECT_EQ(back->next, sibling);
    // p still links to sibling here, and both are zapped, so zapping a root must not follow its
    // next link.
    zap_formula(p);
    zap_formula(sibling);
}

TEST_F(Formula, FlattenAbsorbsSameTypeChildrenAtAnyDepth)
{
    // a | ((b | (c | d)) | () | (e & f)) | g
    formula *f = node(OR, {atom("a"),
                           node(OR, {node(OR, {atom("b"), node(OR, {atom("c"), atom("d")})}),
                                     node(OR, {}), node(AND, {atom("e"), atom("f")})}),
                           atom("g")});
    flatten(f);
    // The six are a, b, c, d, the conjunction and g. The empty OR adds nothing, since it has no
    // children to lift.
    ASSERT_EQ(child_count(f), 6);
    // The null entry marks the position of the conjunction, which has no atom name to compare.
    const char *names[] = {"a", "b", "c", "d", nullptr, "g"};
    for (int i = 0; i < 6; i++) {
        if (names[i]) {
            EXPECT_EQ(name_of(child(f, i)->atom), names[i]);
        }
    }
    EXPECT_EQ(child(f, 4)->type, AND);
    EXPECT_EQ(printed(f), "a|b|c|d|e&f|g");
    // Other connectives are left alone.
    formula *imp = node(IMP, {node(IMP, {atom("a"), atom("b")}), atom("c")});
    flatten(imp);
    EXPECT_EQ(child(imp, 0)->type, IMP);
    zap_formula(f);
    zap_formula(imp);
}

TEST_F(Formula, IdenticalFormulas)
{
    // Identity is structural, not logical: the order of children, the number of children and the
    // names of bound variables all count. The result is compared with 1 or 0, so another nonzero
    // value would fail.
    struct
    {
        const char *a;
        const char *b;
        int same;
    } cases[] = {
        {"p(a) & q", "p(a) & q", 1},     {"p(a) & q", "q & p(a)", 0},
        {"p & q", "p & q & r", 0},       {"p & q", "p | q", 0},
        {"all x p(x)", "all x p(x)", 1}, {"all x p(x)", "exists x p(x)", 0},
        {"all x p(x)", "all y p(x)", 0}, {"-p(a)", "-p(b)", 0},
        {"p <-> q", "p <-> q", 1},       {"p -> q", "q -> p", 0},
    };
    for (const auto &c : cases) {
        formula *a = read_text(c.a);
        formula *b = read_text(c.b);
        EXPECT_EQ(formulas_identical(a, b), c.same) << c.a << " vs " << c.b;
        zap_formula(a);
        zap_formula(b);
    }
}

TEST_F(Formula, CopiesAreIndependentAndZapFreesEverything)
{
    // Gets minus frees is the number of objects now in use. The test compares against this
    // baseline rather than zero because symbols or earlier work may already hold some.
    long formulas = pool_usage[POOL_FORMULA].gets - pool_usage[POOL_FORMULA].frees;
    long terms = pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees;
    long rels = pool_usage[POOL_REL].gets - pool_usage[POOL_REL].frees;
    formula *f = read_text("all x exists y (p(x,f(y)) <-> -(q | r(x)) & s)");
    formula *g = copy_formula(f);
    EXPECT_TRUE(formulas_identical(f, g));
    // The atom of a quantifier node is its variable, and the copy must own a separate term for it.
    EXPECT_NE(f->atom, g->atom);
    // The original is freed before the copy is printed, so a copy that shared nodes would be left
    // with freed ones.
    zap_formula(f);
    EXPECT_EQ(printed(g), "all x exists y (p(x,f(y))<-> -(q|r(x))&s)");
    zap_formula(g);
    EXPECT_EQ(pool_usage[POOL_FORMULA].gets - pool_usage[POOL_FORMULA].frees, formulas);
    EXPECT_EQ(pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees, terms);
    EXPECT_EQ(pool_usage[POOL_REL].gets - pool_usage[POOL_REL].frees, rels);
}

TEST_F(Formula, DeepestItemsConvertAndPrintOnAnOrdinaryStack)
{
    // Items of up to 9999 characters, nested as deeply as that allows. A flattened
    // conjunction and a merged quantifier chain print with more items than an item
    // may hold, so those are compared as text; the others are read back.
    struct
    {
        // The repeat counts bring the items just under the limit. The first is 3332 times 2, plus
        // 1, plus 3332, which is 9997 characters.
        std::string text;
        int nots;          // NOT nodes above the first other node
        int quants;        // QUANT nodes below those
        std::string print; // the expected printout, or empty to read it back
    } cases[] = {
        {repeat("-(", 3332) + "p" + repeat(")", 3332), 3332, 0, ""},
        {repeat("p & (", 1666) + "p" + repeat(")", 1666), 0, 0, "p" + repeat("&p", 1666)},
        {repeat("all x (", 1249) + "p(x)" + repeat(")", 1249), 0, 1249,
         "all" + repeat(" x", 1249) + " p(x)"},
        {"q(" + repeat("f(", 3331) + "a" + repeat(")", 3332), 0, 0, ""},
    };
    for (const auto &c : cases) {
        ASSERT_LE(c.text.size(), 9999u);
        std::string messages;
        formula *f = read_text(c.text, &messages);
        // The message is cut to 200 characters so that a failure does not flood the report with a
        // very long item.
        ASSERT_NE(f, nullptr) << messages.substr(0, 200);
        int nots = 0;
        int quants = 0;
        const formula *g = f;
        // These walks are loops, so the test itself uses no stack in proportion to the depth. The
        // conjunction and the nested term give 0 for both counts.
        for (; g->type == NOT; g = g->first_child)
            nots++;
        for (; g->type == QUANT; g = g->first_child)
            quants++;
        EXPECT_EQ(nots, c.nots);
        EXPECT_EQ(quants, c.quants);
        formula *copy = copy_formula(f);
        EXPECT_TRUE(formulas_identical(f, copy));
        std::string text = printed(f);
        if (c.print.empty()) {
            formula *again = read_text(text);
            ASSERT_NE(again, nullptr);
            EXPECT_TRUE(formulas_identical(f, again));
            zap_formula(again);
        } else {
            EXPECT_EQ(text, c.print);
        }
        zap_formula(copy);
        zap_formula(f);
    }
}

} // namespace
} // namespace tarlo
