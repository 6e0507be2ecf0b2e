// Symbol precedence, the lexical and LRPO orderings and equality orientation.
#include "clause/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "clause/weight.h"
#include "core/symbols.h"
#include "core/term.h"
#include "search/commands.h"
#include "support/parse_support.h"

namespace tarlo {
namespace {

// Tables of small terms written as text are parsed and handed to the ordering functions, and the
// outcome is compared with the expected one for each row. Precedence lives in the global symbol
// table, so a test first assigns lex_val, either by hand or with auto_lex_order, and compares
// afterwards. The fixture takes a snapshot of the symbol marks and several global settings before
// a test and puts it back afterwards, since the table is shared by all tests in the process. Terms
// parsed through the fixture are released by it, while clauses built for the equality tests are
// freed by the test that made them.
struct symbol_state
{
    int lex_val;
    int lrpo_status;
    int special_unary;
};

// Puts the symbol marks, the flags and the term weight list back after each test.
class OrderTest : public testing::Test
{
  protected:
    // Keyed by table entry. A symbol missing here was entered during the test, which is how
    // TearDown tells it from the older ones.
    std::map<sym_ent *, symbol_state> saved;
    // TearDown zaps these terms, so a term stored here must not also be a subterm of another entry
    // or the atom of a clause that free_made_clause releases.
    std::vector<term *> owned;
    int saved_special_unary_seen = 0;
    int saved_flags[2] = {0, 0};
    is_tree *saved_weight_index = nullptr;

    void SetUp() override
    {
        // This has to come before the snapshot: a built-in symbol entered later would be missing
        // from saved and would get the new-symbol values in TearDown.
        parse_test_term("a"); // enters the built-in symbols
        for_each_symbol([&](sym_ent *p) {
            saved[p] = {p->lex_val, p->lrpo_status, p->special_unary};
        });
        saved_special_unary_seen = special_unary_seen;
        saved_flags[0] = Flags[LEX_ORDER_VARS].val;
        saved_flags[1] = Flags[SYMBOL_ELIM].val;
        saved_weight_index = term_weight_index;
        // The index is set aside rather than freed, because TearDown puts the same pointer back.
        term_weight_index = nullptr;
        special_unary_seen = 0;
        Flags[LEX_ORDER_VARS].val = 0;
        Flags[SYMBOL_ELIM].val = 0;
    }
    // googletest also runs this after a failed ASSERT has left the test body early, so restoring
    // here covers tests that stop halfway.
    void TearDown() override
    {
        for (term *t : owned)
            zap_term(t);
        for_each_symbol([&](sym_ent *p) {
            auto it = saved.find(p);
            // Symbols entered by the test stay in the table, so they get the marks of a fresh
            // symbol. The value 2 * n - 1 is odd while set_lex hands out even ones, so such a
            // symbol can't tie with a listed one.
            symbol_state s = it != saved.end()
                                 ? it->second
                                 : symbol_state{2 * parm(NEW_SYMBOL_LEX_POSITION) - 1, 1, 0};
            p->lex_val = s.lex_val;
            p->lrpo_status = s.lrpo_status;
            p->special_unary = s.special_unary;
        });
        special_unary_seen = saved_special_unary_seen;
        Flags[LEX_ORDER_VARS].val = saved_flags[0];
        Flags[SYMBOL_ELIM].val = saved_flags[1];
        term_weight_index = saved_weight_index;
        // This goes back to AUTO and not to a saved value, so tests rely on AUTO being the rule in
        // force when they begin.
        symbol_precedence = precedence_rule::AUTO;
    }

    // The fixture owns the result, so callers must not zap it. A text that fails to parse is
    // reported with the text itself and is not stored.
    term *parse(const char *text)
    {
        term *t = parse_test_term(text);
        EXPECT_NE(t, nullptr) << text;
        if (t)
            owned.push_back(t);
        return t;
    }
    // The two sides of "s, t", read as one term so that variables are numbered alike.
    std::pair<term *, term *> pair_of(const char *text)
    {
        // For "f(y), f(x)" the parser reads pair_of(f(y), f(x)), so y becomes variable 0 and x
        // variable 1 on both sides. Two separate parses would number both as 0 and make the sides
        // look equal.
        std::string s = std::string("pair_of(") + text + ")";
        term *t = parse(s.c_str());
        // Both pointers lead into the wrapper term held in owned and stay valid until TearDown.
        return {term_arg(t, 0), term_arg(t, 1)};
    }
};

// A symbol is a name together with an arity, so f/1 and f/2 are separate entries with separate
// marks. Asking for an unknown pair enters it in the table.
sym_ent *sym(const char *name, int arity)
{
    return symbol_entry(find_or_add_symbol(name, arity));
}

// What the lex command does: 2, 4, 6, ... in list order.
void set_lex(std::initializer_list<std::pair<const char *, int>> symbols)
{
    // Symbols that are not listed keep the lex_val they already had.
    int v = 2;
    for (const auto &s : symbols) {
        sym(s.first, s.second)->lex_val = v;
        v += 2;
    }
}

// The result is a 2, b 4, f/1 6, f/2 8, g/1 10 and g/2 12. Both arities are listed because the
// tables use f and g with one argument as well as with two.
void set_lex_abfg()
{
    set_lex({{"a", 0}, {"b", 0}, {"f", 1}, {"f", 2}, {"g", 1}, {"g", 2}});
}

// Lets a failed check print a readable name instead of a number. An unexpected value becomes "?",
// which equals none of the expected names and so fails the check.
const char *order_name(int r)
{
    switch (r) {
    case LESS:
        return "LESS";
    case GREATER:
        return "GREATER";
    case SAME:
        return "SAME";
    case INCOMPARABLE:
        return "INCOMPARABLE";
    }
    return "?";
}

TEST_F(OrderTest, CompareForAutoLexOrder)
{
    struct cmp_case
    {
        const char *a;
        int arity_a;
        const char *b;
        int arity_b;
        int result;
    };
    // The rows fix three steps: constants come first, then a larger arity comes before a smaller
    // one (h/3, f/2, g/1), and names decide only between equal arities. A name that is a prefix of
    // another is the lesser, as with "a" and "ab".
    const cmp_case cases[] = {
        {"a", 0, "b", 0, LESS},        {"b", 0, "a", 0, GREATER}, {"z", 0, "f", 2, LESS},
        {"f", 2, "z", 0, GREATER},     {"f", 2, "g", 1, LESS},    {"g", 1, "f", 2, GREATER},
        {"h", 3, "f", 2, LESS},        {"a", 1, "zz", 1, LESS},   {"ab", 0, "a", 0, GREATER},
        {"\xe9t", 0, "z", 0, GREATER}, // bytes compare unsigned
        {"$nil", 0, "a", 0, LESS},
    };
    for (const cmp_case &c : cases) {
        // These entries live on the stack and never enter the symbol table. Only name and arity
        // are filled in, so the comparison has to manage with those two fields.
        sym_ent a{}, b{};
        std::strcpy(a.name, c.a);
        a.arity = c.arity_a;
        std::strcpy(b.name, c.b);
        b.arity = c.arity_b;
        EXPECT_STREQ(order_name(compare_for_auto_lex_order(&a, &b)), order_name(c.result))
            << c.a << "/" << c.arity_a << " vs " << c.b << "/" << c.arity_b;
    }
    // With equal names and equal arities nothing is left to decide by, and the function ends the
    // process. EXPECT_EXIT therefore makes the call in a child process and matches the message on
    // its standard error.
    sym_ent a{}, b{};
    std::strcpy(a.name, "twin");
    std::strcpy(b.name, "twin");
    EXPECT_EXIT(compare_for_auto_lex_order(&a, &b), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "compare_for_auto_lex_order, strings the same: twin\\.");
}

TEST_F(OrderTest, AutoLexOrderSortsTheWholeTable)
{
    // The symbols must be in the table before auto_lex_order runs, because it numbers the entries
    // present at that moment.
    sym_ent *a = sym("a", 0), *b = sym("b", 0), *f = sym("f", 2), *g = sym("g", 1);
    sym_ent *h = sym("h", 3), *cons = symbol_entry(cons_sym_num);
    auto_lex_order();
    EXPECT_LT(a->lex_val, b->lex_val);
    EXPECT_LT(b->lex_val, h->lex_val);
    EXPECT_LT(h->lex_val, f->lex_val);
    EXPECT_LT(f->lex_val, g->lex_val);
    EXPECT_LT(cons->lex_val, f->lex_val); // "$cons" < "f", both binary

    // Every symbol, built-ins included: values 2, 4, ..., 2n in auto order.
    std::vector<sym_ent *> by_value;
    for_each_symbol([&](sym_ent *p) { by_value.push_back(p); });
    // Slot 0 stays unused, so that lex_val / 2 can serve directly as the index.
    std::vector<sym_ent *> slot(by_value.size() + 1, nullptr);
    for (sym_ent *p : by_value) {
        // With n symbols, n different even values between 2 and 2n must fill the slots 1 to n
        // without a gap. That is why the loop below can read every slot without a null check, and
        // why these checks are ASSERTs that stop the test.
        ASSERT_EQ(p->lex_val % 2, 0) << p->name;
        int pos = p->lex_val / 2;
        ASSERT_GE(pos, 1);
        ASSERT_LE(pos, static_cast<int>(by_value.size()));
        ASSERT_EQ(slot[pos], nullptr) << "two symbols share lex_val " << p->lex_val;
        slot[pos] = p;
    }
    // Comparing neighbours is enough for a total order. The loop starts at 2 because slot 1 has no
    // predecessor.
    for (std::size_t i = 2; i < slot.size(); i++)
        EXPECT_EQ(compare_for_auto_lex_order(slot[i - 1], slot[i]), LESS)
            << slot[i - 1]->name << "/" << slot[i - 1]->arity << " vs " << slot[i]->name << "/"
            << slot[i]->arity;
}

// A failed EXPECT inside the child would not reach the parent, so the child counts violations and
// prints the total for the parent to match. It prints whether there are more than 6000 symbols and
// not the exact number, which depends on what the table held before.
TEST_F(OrderTest, AutoLexOrderWithThousandsOfSymbols)
{
    // In a child, so that the extra symbols stay out of the other tests' table.
    EXPECT_EXIT(
        {
            char name[40];
            for (int i = 0; i < 6000; i++) {
                // 7919 and 6000 share no factor, so the product modulo 6000 takes every value from
                // 0 to 5999 once, in scattered order: 0, 1919, 3838, 5757, 1676 and so on. The
                // names are therefore distinct and arrive unsorted.
                std::snprintf(name, sizeof name, "many_%05d", (i * 7919) % 6000);
                find_or_add_symbol(name, i % 4);
            }
            auto_lex_order();
            std::vector<sym_ent *> all;
            for_each_symbol([&](sym_ent *p) { all.push_back(p); });
            std::sort(all.begin(), all.end(),
                      [](const sym_ent *p, const sym_ent *q) { return p->lex_val < q->lex_val; });
            int bad = 0;
            for (std::size_t i = 0; i < all.size(); i++) {
                // After sorting by value, position i must hold exactly 2 * (i + 1), which rules
                // out gaps and duplicates together. Each violated condition adds 1.
                bad += all[i]->lex_val != static_cast<int>(2 * (i + 1));
                bad += i > 0 && compare_for_auto_lex_order(all[i - 1], all[i]) != LESS;
            }
            std::fprintf(stderr, "symbols=%d bad=%d\n", all.size() > 6000, bad);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^symbols=1 bad=0\n$");
}

TEST_F(OrderTest, SymbolPrecedence)
{
    set_lex({{"a", 0}, {"b", 0}, {"f", 2}, {"g", 1}});
    int a = find_or_add_symbol("a", 0), b = find_or_add_symbol("b", 0);
    int f = find_or_add_symbol("f", 2), g = find_or_add_symbol("g", 1);
    EXPECT_EQ(lex_compare_symbols(a, b), LESS);
    EXPECT_EQ(lex_compare_symbols(g, f), GREATER);
    EXPECT_EQ(lex_compare_symbols(f, f), SAME);

    // Created after the lex command: the default position, above every listed symbol.
    int later = find_or_add_symbol("h_created_later", 0);
    // This also holds when the test is repeated in one process and the symbol already exists,
    // because TearDown restores that same value.
    EXPECT_EQ(symbol_entry(later)->lex_val, 2 * parm(NEW_SYMBOL_LEX_POSITION) - 1);
    for (int s : {a, b, f, g}) {
        EXPECT_EQ(lex_compare_symbols(later, s), GREATER);
        EXPECT_EQ(lex_compare_symbols(s, later), LESS);
        EXPECT_EQ(lrpo_compare_symbols(later, s), GREATER);
    }
    // Equal values: lex breaks the tie by the auto order, LRPO calls them the same.
    int later2 = find_or_add_symbol("h_created_later2", 0);
    // The same name with another arity is a new symbol with the same default value. The auto order
    // puts constants first, which is why it ranks above h_created_later/0 below.
    int later_f = find_or_add_symbol("h_created_later", 1);
    EXPECT_EQ(lex_compare_symbols(later, later2), LESS);
    EXPECT_EQ(lex_compare_symbols(later2, later), GREATER);
    EXPECT_EQ(lex_compare_symbols(later_f, later), GREATER);
    EXPECT_EQ(lrpo_compare_symbols(later, later2), SAME);
    EXPECT_EQ(lrpo_compare_symbols(later_f, later), SAME);
}

TEST_F(OrderTest, LexCompareTerms)
{
    set_lex_abfg();
    struct lex_case
    {
        const char *pair;
        int plain;
        int vars;
    };
    // The first differing argument decides. In f(x, a) against f(y, b) that is x against y, so the
    // plain result is INCOMPARABLE although a is below b. In f(g(x), a) against f(x, b) it is g(x)
    // against x, so GREATER stands despite the smaller second argument. The variable order ranks
    // variables by number and puts them below other terms.
    const lex_case cases[] = {
        {"f(x), f(y)", INCOMPARABLE, LESS},
        {"f(y), f(x)", INCOMPARABLE, LESS}, // y is variable 0 here
        {"f(x), x", GREATER, GREATER},
        {"x, g(a)", INCOMPARABLE, LESS},
        {"x, f(x)", LESS, LESS},
        {"g(a), x", INCOMPARABLE, GREATER},
        {"x, x", SAME, SAME},
        {"x, y", INCOMPARABLE, LESS},
        {"f(x, y), f(x, x)", INCOMPARABLE, GREATER},
        {"a, b", LESS, LESS},
        {"f(a, b), f(a, a)", GREATER, GREATER},
        {"f(a, b), f(a, b)", SAME, SAME},
        {"g(a), f(a, b)", GREATER, GREATER},
        {"f(x, a), f(y, b)", INCOMPARABLE, LESS},
        {"f(x, a), f(x, b)", LESS, LESS},
        {"a, f(x)", LESS, LESS},
        {"f(x), a", GREATER, GREATER},
        {"f(g(x), a), f(x, b)", GREATER, GREATER},
    };
    for (const lex_case &c : cases) {
        auto [s, t] = pair_of(c.pair);
        EXPECT_STREQ(order_name(lex_compare_terms(s, t)), order_name(c.plain)) << c.pair;
        EXPECT_STREQ(order_name(lex_compare_terms_vars(s, t)), order_name(c.vars)) << c.pair;
        // term_order has to give the plain result with the flag off and the variable result with
        // it on. From the second row on, the direct calls above run with the flag still 1, so the
        // plain comparison must not depend on it.
        Flags[LEX_ORDER_VARS].val = 0;
        EXPECT_EQ(term_order(s, t), c.plain) << c.pair;
        Flags[LEX_ORDER_VARS].val = 1;
        EXPECT_EQ(term_order(s, t), c.vars) << c.pair;
    }
}

TEST_F(OrderTest, SpecialUnarySymbolsAreLookedThrough)
{
    set_lex_abfg();
    // The mark stays on g/1 for the whole test, and special_unary_seen alone switches its effect
    // on and off.
    sym("g", 1)->special_unary = 1;
    struct su_case
    {
        const char *pair;
        int seen;     // with special_unary_seen
        int not_seen; // before any special_unary command
    };
    // With the mark active, g(a) against b is decided as a against b, hence LESS; without it g is
    // above b, hence GREATER. If the terms agree once g is skipped, as in g(a) against a, the one
    // with the additional g is the greater.
    const su_case cases[] = {
        {"g(a), a", GREATER, GREATER},
        {"a, g(a)", LESS, LESS},
        {"g(a), g(b)", LESS, LESS},
        {"g(b), g(a)", GREATER, GREATER},
        {"g(a), b", LESS, GREATER},
        {"b, g(a)", GREATER, LESS},
        {"g(b), a", GREATER, GREATER},
        {"g(g(a)), g(a)", GREATER, GREATER},
        {"g(g(a)), b", LESS, GREATER},
        {"g(x), x", GREATER, GREATER},
        {"x, g(x)", LESS, LESS},
        {"g(x), y", INCOMPARABLE, INCOMPARABLE},
        {"g(f(a, b)), f(a, b)", GREATER, GREATER},
    };
    for (const su_case &c : cases) {
        auto [s, t] = pair_of(c.pair);
        special_unary_seen = 1;
        EXPECT_STREQ(order_name(lex_compare_terms(s, t)), order_name(c.seen)) << c.pair;
        special_unary_seen = 0;
        EXPECT_STREQ(order_name(lex_compare_terms(s, t)), order_name(c.not_seen)) << c.pair;
    }
}

TEST_F(OrderTest, WeightThenLex)
{
    set_lex_abfg();
    struct wl_case
    {
        const char *pair;
        int result;
    };
    const wl_case cases[] = {
        {"g(a), f(a, b)", LESS}, // lighter, though g is the greater symbol
        {"f(a, b), g(a)", GREATER},
        {"f(a, b), f(b, a)", LESS}, // equal weights: lex
        {"f(x, y), f(y, x)", INCOMPARABLE},
        {"x, y", INCOMPARABLE}, // never the variable order
        {"f(x, a), x", GREATER},
    };
    // The flag is on to show that weight_lex_compare ignores it. With the variable order, f(x, y)
    // against f(y, x) would come out as LESS because x is variable 0 and y variable 1.
    Flags[LEX_ORDER_VARS].val = 1;
    for (const wl_case &c : cases) {
        auto [s, t] = pair_of(c.pair);
        EXPECT_STREQ(order_name(weight_lex_compare(s, t)), order_name(c.result)) << c.pair;
    }
}

// The ordering that ordered paramodulation asks: LRPO under the flag, otherwise
// subterms first, then weight and lex; never true both ways.
TEST_F(OrderTest, EqualityOrderGreater)
{
    set_lex_abfg(); // a < b < f < g
    struct eq_case
    {
        const char *pair;
        bool lrpo_greater_case; // with lrpo
        bool lex_greater_case;  // without
    };
    const eq_case cases[] = {
        {"f(x), x", true, true},
        {"x, f(x)", false, false},
        {"g(a), f(a, b)", true, false}, // g above f in LRPO, lighter by weight
        {"f(a, b), g(a)", false, true},
        {"f(b, a), f(a, b)", true, true},
        {"f(x, y), f(y, x)", false, false},
        {"x, y", false, false},
        {"f(x, a), f(x, a)", false, false},
        {"g(f(x, y)), y", true, true},
    };
    // The fixture does not save the LRPO flag, so the test restores it itself. An ASSERT inside
    // the loop could return before the restore and leave the flag changed for later tests.
    int saved = Flags[LRPO].val;
    for (const eq_case &c : cases) {
        auto [s, t] = pair_of(c.pair);
        for (int lrpo : {1, 0}) {
            Flags[LRPO].val = lrpo;
            bool want = lrpo ? c.lrpo_greater_case : c.lex_greater_case;
            EXPECT_EQ(equality_order_greater(s, t), want) << c.pair << " lrpo " << lrpo;
            // The reverse is checked only when the answer is true, since both directions may be
            // false, as for x and y.
            if (want) {
                EXPECT_FALSE(equality_order_greater(t, s)) << c.pair << " lrpo " << lrpo;
            }
        }
    }
    Flags[LRPO].val = saved;
}

TEST_F(OrderTest, LrpoGreater)
{
    set_lex_abfg(); // a < b < f < g
    struct lrpo_case
    {
        const char *pair;
        int lr;       // f and g left to right
        int multiset; // f and g in multiset status
    };
    // g(x) beats f(x, x) because g ranks above f and g(x) is greater than the argument x; it fails
    // against f(x, y) because y does not occur in it. For f(b, a) against f(a, b), left to right
    // decides by b over a, while as multisets both sides are {a, b} and neither is greater. The
    // same difference carries through an outer g.
    const lrpo_case cases[] = {
        {"f(x), x", 1, 1},
        {"x, f(x)", 0, 0},
        {"x, x", 0, 0},
        {"a, a", 0, 0},
        {"b, a", 1, 1},
        {"g(x), f(x, x)", 1, 1},
        {"g(x), f(x, y)", 0, 0},
        {"f(x, y), g(x)", 0, 0},
        {"f(g(x), y), g(x)", 1, 1},
        {"f(a, b), f(b, a)", 0, 0},
        {"f(b, a), f(a, b)", 1, 0},
        {"f(g(a), b), f(a, g(a))", 1, 1},
        {"f(a, g(a)), f(g(a), b)", 0, 0},
        {"f(b, a), f(a, a)", 1, 1},
        {"f(b, a), f(a, g(a))", 0, 0}, // s must also beat the later arguments of t
        {"f(g(x), y), f(x, z)", 0, 0},
        {"f(a, a), f(b, a)", 0, 0},
        {"f(a, b), f(b, b)", 0, 0},
        {"f(f(a, b), a), f(a, f(a, b))", 1, 0},
        {"f(x, y), f(y, x)", 0, 0},
        {"f(a, b), f(a, b)", 0, 0},
        {"g(f(a, b)), g(f(b, a))", 0, 0},
        {"g(f(b, a)), g(f(a, b))", 1, 0},
    };
    for (const lrpo_case &c : cases) {
        auto [s, t] = pair_of(c.pair);
        EXPECT_EQ(lrpo_greater(s, t), c.lr) << c.pair;
        // Status 0 selects multiset comparison and 1 left to right. Both symbols are set back to 1
        // at the end of the pass because the first check of the next row expects that status.
        sym("f", 2)->lrpo_status = 0;
        sym("g", 1)->lrpo_status = 0;
        EXPECT_EQ(lrpo_greater(s, t), c.multiset) << c.pair << " (multiset)";
        sym("f", 2)->lrpo_status = 1;
        sym("g", 1)->lrpo_status = 1;
    }

    // Two symbols of equal precedence compare their arguments as multisets.
    sym("k1", 1)->lex_val = 100;
    sym("k2", 1)->lex_val = 100;
    sym("k2", 2)->lex_val = 100;
    // With k1 and k2 at the same value the names play no part, and {b} beats {a} because b is
    // above a.
    auto [s, t] = pair_of("k2(b), k1(a)");
    EXPECT_EQ(lrpo_greater(s, t), 1);
    EXPECT_EQ(lrpo_greater(t, s), 0);
    // Only B = {} decides 0, even when s has an extra argument.
    auto [u, v] = pair_of("k2(a, a), k1(a)");
    EXPECT_EQ(lrpo_greater(u, v), 0);
    EXPECT_EQ(lrpo_greater(v, u), 0);
    // Multiset with repeated arguments: {b, b, a} against {b, a, a}.
    sym("m", 3)->lrpo_status = 0;
    // Repeated arguments cancel one for one: taking one b and one a from each side leaves {b}
    // against {a}, so the first term is greater.
    auto [p, q] = pair_of("m(b, b, a), m(b, a, a)");
    EXPECT_EQ(lrpo_greater(p, q), 1);
    EXPECT_EQ(lrpo_greater(q, p), 0);
}

TEST_F(OrderTest, LrpoMultisetWithManyArguments)
{
    // More arguments than fit the small on-stack set.
    set_lex_abfg();
    std::string s = "wide_m(", t = "wide_m(";
    for (int i = 0; i < 100; i++) {
        s += i ? "," : "";
        t += i ? "," : "";
        // One term has 99 times a and a single b, the other 100 times a. Cancelling the common
        // arguments leaves {b} against {a}.
        s += i == 57 ? "b" : "a";
        t += "a";
    }
    s += ")";
    t += ")";
    sym_ent *e = nullptr;
    term *st = parse(s.c_str());
    term *tt = parse(t.c_str());
    e = symbol_entry(st->sym_num);
    // Left to right status would give the same two answers here, so this line is what sends the
    // comparison through the multiset code.
    e->lrpo_status = 0;
    EXPECT_EQ(lrpo_greater(st, tt), 1);
    EXPECT_EQ(lrpo_greater(tt, st), 0);
}

// One clause from literal texts; each literal: atom, its literal type and its sign.
struct lit_spec
{
    const char *atom;
    int type;
    int sign;
};

// The caller must release the clause with free_made_clause, as the atoms are not put in the
// fixture's owned list. Each atom is parsed on its own, so variable numbers start afresh in each
// literal.
clause *make_clause(std::initializer_list<lit_spec> lits)
{
    clause *c = get_clause();
    // tail points at the link to fill next, which keeps the literals in list order without a
    // special case for the first one.
    literal **tail = &c->literals;
    for (const lit_spec &s : lits) {
        literal *l = get_literal();
        l->clause = c;
        l->atom = parse_test_term(s.atom);
        // An atom carries its literal type in var_num, so the number given in the table is stored
        // there.
        l->atom->var_num = static_cast<unsigned short>(s.type);
        l->sign = static_cast<unsigned char>(s.sign);
        *tail = l;
        tail = &l->next;
    }
    // The counts are set once the chain of literals is complete.
    set_literal_counts(c);
    return c;
}

// The clause must already be off any list, because its links are not touched here. Each next
// pointer is read before its literal is freed.
void free_made_clause(clause *c)
{
    for (literal *l = c->literals; l;) {
        literal *next = l->next;
        zap_term(l->atom);
        free_literal(l);
        l = next;
    }
    free_clause(c);
}

struct orient_case
{
    const char *atom;
    int type;
    int symbol_elim;
    const char *result;
    // The exact flag word expected on the atom, so an additional bit fails the check as well.
    int flags;
};

// The ordering function is a parameter, so the weight and lex version and the LRPO version share
// the same checks.
void check_orientation(const orient_case &c, void (*order)(clause *))
{
    // The flag is not reset here. It keeps the value of the last row until the next call or
    // TearDown.
    Flags[SYMBOL_ELIM].val = c.symbol_elim;
    clause *cl = make_clause({{c.atom, c.type, c.type != NEG_EQUALITY}});
    order(cl);
    EXPECT_EQ(term_text(cl->literals->atom), c.result) << c.atom;
    EXPECT_EQ(cl->literals->atom->flags, c.flags) << c.atom;
    // Links and terms stay consistent after a swap.
    EXPECT_EQ(term_arity(cl->literals->atom), 2) << c.atom;
    free_made_clause(cl);
}

// ORIENTED_EQ_BIT says the left side is the greater one, and SCRATCH_BIT is added when the sides
// had to be swapped to get there. An equality already in the right order has only the former.
constexpr int BOTH_BITS = SCRATCH_BIT | ORIENTED_EQ_BIT;

TEST_F(OrderTest, OrderEqualities)
{
    set_lex_abfg();
    // With symbol_elim on, k(x) = h(x, a) keeps the lighter k(x) on the left because it defines k.
    // The later rows lack a condition for that: in k(x, x) a variable is repeated, in h(x, y) the
    // y is missing from k(x), in g(k(a), x) k occurs in its own definition, and in k(a) the
    // argument is no variable. They are ordered by weight, except that h(x) = k(x, x) defines h.
    const orient_case cases[] = {
        {"a = f(a)", POS_EQUALITY, 0, "f(a)=a", BOTH_BITS},
        {"f(a) = a", POS_EQUALITY, 0, "f(a)=a", ORIENTED_EQ_BIT},
        {"a = f(a)", NEG_EQUALITY, 0, "f(a)=a", BOTH_BITS},
        {"x = y", POS_EQUALITY, 0, "x=y", 0},
        {"a = a", POS_EQUALITY, 0, "a=a", 0},
        {"x = f(x, y)", POS_EQUALITY, 0, "f(x,y)=x", BOTH_BITS},
        {"g(a) = f(a, b)", POS_EQUALITY, 0, "f(a,b)=g(a)", BOTH_BITS},
        {"f(a, b) = f(b, a)", POS_EQUALITY, 0, "f(b,a)=f(a,b)", BOTH_BITS},
        {"f(b, a) = f(a, b)", POS_EQUALITY, 0, "f(b,a)=f(a,b)", ORIENTED_EQ_BIT},
        {"f(x, y) = f(y, x)", POS_EQUALITY, 0, "f(x,y)=f(y,x)", 0},
        {"p(a, f(a))", PLAIN_ATOM, 0, "p(a,f(a))", 0},
        // Definitions with symbol_elim: the defined side goes left.
        {"k(x) = h(x, a)", POS_EQUALITY, 0, "h(x,a)=k(x)", BOTH_BITS},
        {"k(x) = h(x, a)", POS_EQUALITY, 1, "k(x)=h(x,a)", ORIENTED_EQ_BIT},
        {"h(x, a) = k(x)", POS_EQUALITY, 1, "k(x)=h(x,a)", BOTH_BITS},
        {"k(x, x) = h(x)", POS_EQUALITY, 0, "k(x,x)=h(x)", ORIENTED_EQ_BIT},
        {"k(x, x) = h(x)", POS_EQUALITY, 1, "h(x)=k(x,x)", BOTH_BITS},
        {"k(x) = h(x, y)", POS_EQUALITY, 1, "h(x,y)=k(x)", BOTH_BITS},
        {"k(x) = g(k(a), x)", POS_EQUALITY, 1, "g(k(a),x)=k(x)", BOTH_BITS},
        {"k(a) = h(b, a)", POS_EQUALITY, 1, "h(b,a)=k(a)", BOTH_BITS},
    };
    for (const orient_case &c : cases)
        check_orientation(c, order_equalities);

    // Every equality literal of the clause is oriented, others left alone.
    clause *cl = make_clause(
        {{"p(a)", PLAIN_ATOM, 1}, {"a = f(a)", NEG_EQUALITY, 0}, {"f(a) = a", POS_EQUALITY, 1}});
    // SYMBOL_ELIM is still 1 from the last row. Neither equality is a definition, since a occurs
    // in f(a) and the argument of f(a) is no variable, so the usual order applies.
    order_equalities(cl);
    literal *l = cl->literals;
    EXPECT_EQ(l->atom->flags, 0);
    EXPECT_EQ(term_text(l->next->atom), "f(a)=a");
    EXPECT_EQ(l->next->atom->flags, BOTH_BITS);
    EXPECT_EQ(l->next->next->atom->flags, ORIENTED_EQ_BIT);
    free_made_clause(cl);
}

TEST_F(OrderTest, OrderEqualitiesLrpo)
{
    set_lex_abfg();
    // Here g(x) goes to the left of f(x, x) because g has the higher precedence, although it is
    // the lighter side. f(x, y) = g(x) stays unoriented: f is below g, and y does not occur in
    // g(x).
    const orient_case cases[] = {
        {"a = f(a)", POS_EQUALITY, 0, "f(a)=a", BOTH_BITS},
        {"f(a) = a", POS_EQUALITY, 0, "f(a)=a", ORIENTED_EQ_BIT},
        {"a = f(a)", NEG_EQUALITY, 0, "f(a)=a", BOTH_BITS},
        {"x = y", POS_EQUALITY, 0, "x=y", 0},
        {"a = a", POS_EQUALITY, 0, "a=a", 0},
        {"f(x, x) = g(x)", POS_EQUALITY, 0, "g(x)=f(x,x)", BOTH_BITS},
        {"f(x, y) = g(x)", POS_EQUALITY, 0, "f(x,y)=g(x)", 0},
        {"f(a, b) = f(b, a)", POS_EQUALITY, 0, "f(b,a)=f(a,b)", BOTH_BITS},
        {"p(a, f(a))", PLAIN_ATOM, 0, "p(a,f(a))", 0},
    };
    for (const orient_case &c : cases)
        check_orientation(c, order_equalities_lrpo);
    // As multisets the arguments of both sides are equal, so the equality that was swapped in the
    // table above now stays as written without a flag.
    sym("f", 2)->lrpo_status = 0;
    check_orientation({"f(a, b) = f(b, a)", POS_EQUALITY, 0, "f(a,b)=f(b,a)", 0},
                      order_equalities_lrpo);
}

TEST_F(OrderTest, PrecedenceRules)
{
    // The order of the units matters: pq_cy is defined by pq_dz first, so that definition is
    // accepted and the reverse one is refused.
    const char *units[] = {
        "pq_sg(x) = pq_up(x, x)",                            // pq_sg defined by pq_up
        "pq_op(x, y) = pq_up(pq_sg(x), pq_up(x, pq_sg(y)))", // pq_op above both
        "pq_cy(x) = pq_dz(x)",
        "pq_dz(x) = pq_cy(x)", // the second closes a cycle
        "pq_fa(pq_kb) = pq_kb",
        "pq_hx(x, y) = pq_hx(y, x)", // no definitions
        "pq_kb = pq_ka",
    };
    list *l = get_list();
    for (const char *u : units)
        append_clause(l, make_clause({{u, POS_EQUALITY, 1}}));
    // Not a unit: no definition, but its symbols count.
    append_clause(l, make_clause({{"pq_ga(x) = pq_kb", POS_EQUALITY, 1}, {"p(x)", PLAIN_ATOM, 1}}));
    // The array of lists ends with a null pointer.
    const list *const lists[] = {l, nullptr};
    auto lex = [](const char *name, int arity) { return sym(name, arity)->lex_val; };

    auto_lex_order();
    // The automatic order folds pq_op's definition (pq_op below pq_up by name) and puts
    // pq_ka below pq_kb by name, pq_fa and pq_ga (unary) above the binary pq_hx.
    EXPECT_LT(lex("pq_op", 2), lex("pq_up", 2));
    EXPECT_LT(lex("pq_ka", 0), lex("pq_kb", 0));
    EXPECT_LT(lex("pq_hx", 2), lex("pq_up", 2));
    // Definitions may shift the values themselves, so what is compared later is only which of the
    // two is lower.
    int fa = lex("pq_fa", 1), ga = lex("pq_ga", 1);
    // Predicates (p/1 and the equality) keep their places under every rule.
    const int p_place = lex("p", 1), eq_place = lex("=", 2);

    symbol_precedence = precedence_rule::DEFINITIONS;
    precedence_lex_order(lists);
    EXPECT_GT(lex("pq_sg", 1), lex("pq_up", 2));
    EXPECT_GT(lex("pq_op", 2), lex("pq_sg", 1));
    EXPECT_GT(lex("pq_cy", 1), lex("pq_dz", 1));
    // Symbols without definitions keep their order among themselves.
    EXPECT_LT(lex("pq_ka", 0), lex("pq_kb", 0));
    EXPECT_LT(lex("pq_hx", 2), lex("pq_fa", 1));
    EXPECT_LT(lex("pq_hx", 2), lex("pq_ga", 1));
    EXPECT_EQ(lex("pq_fa", 1) < lex("pq_ga", 1), fa < ga);
    EXPECT_EQ(lex("p", 1), p_place);
    EXPECT_EQ(lex("=", 2), eq_place);
    // LRPO now orients every accepted definition to unfold its symbol.
    for (int i = 0; i < 3; i++) {
        // A new clause is used because order_equalities_lrpo may swap the sides in place, and the
        // listed clauses are still needed for the next rules. The first three units are the
        // accepted definitions; unchanged text with ORIENTED_EQ_BIT alone means the defined side
        // was already the greater one.
        clause *c = make_clause({{units[i], POS_EQUALITY, 1}});
        std::string before = term_text(c->literals->atom);
        order_equalities_lrpo(c);
        EXPECT_EQ(term_text(c->literals->atom), before) << units[i];
        EXPECT_EQ(c->literals->atom->flags, ORIENTED_EQ_BIT) << units[i];
        free_made_clause(c);
    }

    // By frequency: pq_kb (four occurrences) below pq_ka (one), pq_up (three) below
    // pq_op (one) and pq_hx (two), whatever the definitions.
    auto_lex_order();
    // The automatic order was computed again just before, so that this rule starts from it and not
    // from the result of the previous rule.
    symbol_precedence = precedence_rule::FREQUENCY;
    precedence_lex_order(lists);
    EXPECT_LT(lex("pq_kb", 0), lex("pq_ka", 0));
    EXPECT_LT(lex("pq_up", 2), lex("pq_op", 2));
    EXPECT_LT(lex("pq_up", 2), lex("pq_hx", 2));
    EXPECT_EQ(lex("p", 1), p_place);
    EXPECT_EQ(lex("=", 2), eq_place);

    // Both: the definition levels first, frequency within a level.
    auto_lex_order();
    symbol_precedence = precedence_rule::DEFINITIONS_FREQUENCY;
    precedence_lex_order(lists);
    // pq_kb = pq_ka puts neither constant on a higher level, so frequency decides between them:
    // four occurrences against one.
    EXPECT_LT(lex("pq_kb", 0), lex("pq_ka", 0));
    // pq_op occurs once and pq_sg three times, yet pq_op is above because its definition uses
    // pq_sg.
    EXPECT_GT(lex("pq_op", 2), lex("pq_sg", 1));
    EXPECT_GT(lex("pq_sg", 1), lex("pq_up", 2));
    EXPECT_GT(lex("pq_sg", 1), lex("pq_ka", 0));

    // AUTO leaves the order alone.
    auto_lex_order();
    int before = lex("pq_op", 2);
    symbol_precedence = precedence_rule::AUTO;
    precedence_lex_order(lists);
    EXPECT_EQ(lex("pq_op", 2), before);

    precedence_rule r;
    EXPECT_TRUE(parse_precedence_rule("definitions_frequency", &r));
    EXPECT_EQ(r, precedence_rule::DEFINITIONS_FREQUENCY);
    // A name must match in full; the beginning of a valid one is refused.
    EXPECT_FALSE(parse_precedence_rule("definition", &r));
    for (clause *c = l->first; c;) {
        clause *next = c->next_in_list;
        // The links are cleared by hand before the clause is freed, and next is read first because
        // clearing them cuts the chain.
        c->next_in_list = nullptr;
        c->prev_in_list = nullptr;
        free_made_clause(c);
        c = next;
    }
    free_list(l);
}

// f(f(...f(leaf)...)) with depth applications of f, built without recursion.
term *nest(const char *f, int depth, term *leaf)
{
    // The term is built from the inside out, each pass wrapping the previous result. The new term
    // takes over leaf, so zapping the outermost one releases everything; depth 0 returns leaf
    // itself.
    int s = find_or_add_symbol(f, 1);
    term *t = leaf;
    for (int i = 0; i < depth; i++) {
        term *n = new_term();
        n->kind = COMPLEX;
        n->sym_num = static_cast<unsigned short>(s);
        n->first_arg = new_rel();
        n->first_arg->arg = t;
        t = n;
    }
    return t;
}

TEST_F(OrderTest, DeepTermsFitTheStack)
{
    set_lex_abfg();
    const int depth = 5000;
    term *fx = nest("g", depth, parse_test_term("x"));
    // The call returns the number of distinct variables, which is 1 here. With x and y both
    // numbered 0, the two towers compare as SAME.
    ASSERT_EQ(assign_var_numbers(fx), 1);
    term *fy = nest("g", depth, parse_test_term("y"));
    ASSERT_EQ(assign_var_numbers(fy), 1); // y becomes variable 0 as well
    term *fa = nest("g", depth, parse_test_term("a"));
    // One g fewer than in fa, so that after 4999 common levels g(a) meets b and the whole depth is
    // walked before anything is decided.
    term *fb = nest("g", depth - 1, parse_test_term("b"));
    // From here on the fixture owns the four towers, and TearDown zaps them.
    owned.insert(owned.end(), {fx, fy, fa, fb});
    EXPECT_EQ(lex_compare_terms(fx, fy), SAME);
    EXPECT_EQ(lex_compare_terms(fa, fb), GREATER); // g(a) against b at the bottom
    EXPECT_EQ(lex_compare_terms(fx, term_arg(fx, 0)), GREATER);
    EXPECT_EQ(lrpo_greater(fa, term_arg(fa, 0)), 1);
    EXPECT_EQ(lrpo_greater(fb, fa), 0);
    // The mark is set only after the comparisons above, because it reverses the result for fa and
    // fb: with every g skipped, a meets b.
    sym("g", 1)->special_unary = 1;
    special_unary_seen = 1;
    EXPECT_EQ(lex_compare_terms(fa, fb), LESS); // a against b under all the g
}

} // namespace
} // namespace tarlo
