// The clause reader in ordinary and sequent form, clause lists, and the clause
// printer's forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "core/symbols.h"
#include "core/term.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"

namespace tarlo {
namespace {

using namespace clause_io_test;
using clause_test::saved_state;
using clause_test::set_flag;

// Outcome of reading all of a text clause by clause until the end of input.
struct read_outcome
{
    std::vector<std::string> clauses; // printed, or "error"
    // Everything the reader reported over the whole text, joined in order.
    std::string messages;
};

read_outcome read_every(const std::string &text)
{
    init_clause_io();
    read_outcome r;
    input in(text);
    capture out;
    // The bound stops the loop if a reader keeps failing without consuming input; the texts used
    // here need far fewer rounds.
    for (int guard = 0; guard < 100; guard++) {
        int ok = -1;
        clause *c = read_clause(in.fp, &ok, out.fp);
        // ok has to be tested before c, because a failed read also returns null. Null with ok set
        // means the end of input. After an error the loop goes on with the next clause in the same
        // stream.
        if (!ok) {
            r.clauses.push_back("error");
            continue;
        }
        if (!c)
            break;
        r.clauses.push_back(printed(c));
        free_clause_fully(c);
    }
    r.messages = out.text();
    return r;
}

// name(args) with raw symbol names, for the shape of clause_to_term.
std::string prefix(const term *t)
{
    // Variables are shown by number, so the result does not depend on how they were spelled in the
    // input.
    if (t->kind == VARIABLE)
        return "#" + std::to_string(t->var_num);
    std::string s = symbol_name(t->sym_num);
    if (t->kind == COMPLEX) {
        s += "(";
        // Arguments are followed along next_arg and a comma is added only when another one
        // follows. The term for -(a = b) comes out as "-(=(a,b))", with no infix form or operator
        // spacing.
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            s += prefix(r->arg) + (r->next_arg ? "," : "");
        s += ")";
    }
    return s;
}

class ClauseIo : public ::testing::Test
{
  protected:
    void SetUp() override { init_clause_io(); }
    saved_state state_;
};

TEST_F(ClauseIo, OrdinaryClausesReadInLiteralOrder)
{
    clause *c = parse_clause("P(x) | -Q(x,y) | x = y.");
    ASSERT_EQ(literal_total(c), 3);
    const literal *l1 = c->literals, *l2 = l1->next, *l3 = l2->next;
    EXPECT_EQ(l1->sign, 1);
    EXPECT_EQ(l2->sign, 0);
    EXPECT_EQ(l3->sign, 1);
    // On an equality atom var_num carries the equality kind, so here it is compared with
    // POS_EQUALITY and not with a variable number.
    EXPECT_EQ(l3->atom->var_num, POS_EQUALITY);
    // The links must hold in both directions: a literal points to its clause, and its atom points
    // back to the literal.
    for (const literal *l = c->literals; l; l = l->next) {
        EXPECT_EQ(l->clause, c);
        EXPECT_EQ(l->atom->contained_in, l);
    }
    // A clause fresh from the reader has no number and belongs to no list, which is why the
    // printed forms begin with "0 []".
    EXPECT_EQ(c->id, 0);
    EXPECT_EQ(c->owner_list, nullptr);
    EXPECT_EQ(printed(c), "0 [] P(x)| -Q(x,y)|x=y.\n");
    free_clause_fully(c);

    // A negated equality prints as !=, whichever way it was written. A double negation is not
    // cancelled, and the infix minus in a - b is part of a single atom, not a sign.
    struct rcase
    {
        const char *text, *printed;
    } cases[] = {
        {"-(a = b).", "0 [] a!=b.\n"},
        {"a != b.", "0 [] a!=b.\n"},
        {"(p | q) | (r | s).", "0 [] p|q|r|s.\n"}, // any nesting, left to right
        {"-(-p).", "0 [] -(-p).\n"},
        {"a - b.", "0 [] a-b.\n"},
    };
    for (const rcase &k : cases) {
        clause *d = parse_clause(k.text);
        EXPECT_EQ(printed(d), k.printed) << k.text;
        free_clause_fully(d);
    }
    // Both spellings must end up as the same literal: sign 0, with the atom marked NEG_EQUALITY.
    for (const char *text : {"a != b.", "-(a = b)."}) {
        clause *d = parse_clause(text);
        ASSERT_EQ(literal_total(d), 1) << text;
        EXPECT_EQ(d->literals->sign, 0) << text;
        EXPECT_EQ(d->literals->atom->var_num, NEG_EQUALITY) << text;
        free_clause_fully(d);
    }
}

TEST_F(ClauseIo, BadClausesAreReportedOnTheGivenStream)
{
    std::string vars;
    // Builds x0 to x64, which is 65 different variables and more than a clause may hold.
    for (int i = 0; i < 65; i++)
        vars += (i ? "," : "") + std::string("x") + std::to_string(i);
    struct ecase
    {
        std::string text;
        std::string message;
    } cases[] = {
        {"x | P.", "\nERROR, clause contains variable literal:\nx|P.\n\n"},
        {"-x.", "\nERROR, clause contains variable literal:\n-x.\n\n"},
        {"P($c1).", "\nERROR, input clause contains Skolem symbol:\nP($c1).\n\n"},
        {"$f23(a) = b.", "\nERROR, input clause contains Skolem symbol:\n$f23(a)=b.\n\n"},
        {"P(" + vars + ").",
         "\nERROR, input clause contains too many variables:\nP(" + vars + ").\n\n"},
    };
    // For each case the error must go to the stream passed in, so standard output is captured and
    // has to stay empty.
    for (const ecase &k : cases) {
        int ok = -1;
        std::string messages;
        testing::internal::CaptureStdout();
        clause *c = read_one(k.text, &ok, &messages);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << k.text;
        EXPECT_EQ(ok, 0) << k.text;
        EXPECT_EQ(c, nullptr) << k.text;
        EXPECT_EQ(messages, k.message) << k.text;
    }
    // Not Skolem names: no number, or not a whole number, after the prefix.
    for (const char *text : {"P($c).", "P($cx).", "P($c1x).", "P($g1)."}) {
        int ok = -1;
        clause *c = read_one(text, &ok);
        EXPECT_EQ(ok, 1) << text;
        ASSERT_NE(c, nullptr) << text;
        free_clause_fully(c);
    }
    // A syntax error comes from the term reader, also on the given stream.
    int ok = -1;
    // The wording belongs to the term reader, so the test looks just for "ERROR" in it.
    std::string messages;
    EXPECT_EQ(read_one("P(a.", &ok, &messages), nullptr);
    EXPECT_EQ(ok, 0);
    EXPECT_NE(messages.find("ERROR"), std::string::npos);
    // The end of input.
    EXPECT_EQ(read_one("  \n", &ok), nullptr);
    // A null clause with ok at 1 is the end of input; the syntax error above gave null with ok at
    // 0.
    EXPECT_EQ(ok, 1);
}

TEST_F(ClauseIo, ListsEndAtEndOfListOrTheInputAndCountErrors)
{
    init_clause_io();
    // P(a) and the R clause enter the list, x | Q is counted as one error and skipped, and
    // end_of_list stops the reading. T is left in the stream.
    input in("P(a).\nx | Q.\n-R(b) | S.\nend_of_list.\nT.\n");
    capture out;
    int errors = -1;
    list *l = read_clause_list(in.fp, &errors, out.fp);
    EXPECT_EQ(errors, 1);
    // Reading a list must leave arity_check_active at 0.
    EXPECT_EQ(arity_check_active, 0);
    capture listing;
    print_clause_list(listing.fp, l);
    EXPECT_EQ(listing.text(), "0 [] P(a).\n0 [] -R(b)|S.\nend_of_list.\n");
    for (clause *c = l->first; c; c = c->next_in_list)
        EXPECT_EQ(c->owner_list, l);
    // The clause after end_of_list is still to be read.
    int ok = -1;
    // The read continues on the same stream, which shows that the list reader took nothing beyond
    // the period of end_of_list.
    clause *t = read_clause(in.fp, &ok, out.fp);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(printed(t), "0 [] T.\n");
    free_clause_fully(t);
    // Each clause is unlinked before it is freed, so first_clause moves on to the next and finally
    // returns null. The list itself goes last, once it is empty.
    while (clause *c = first_clause(l)) {
        remove_clause(c);
        free_clause_fully(c);
    }
    free_list(l);

    input no_end("P(a).\nQ(b).\n");
    l = read_clause_list(no_end.fp, &errors, out.fp);
    // errors still held 1 from the first list, so 0 here shows that the count is set afresh.
    // Reaching the end of input without end_of_list is no error.
    EXPECT_EQ(errors, 0);
    capture listing2;
    print_clause_list(listing2.fp, l);
    // The closing end_of_list line is written by the printer, even though this input had none.
    EXPECT_EQ(listing2.text(), "0 [] P(a).\n0 [] Q(b).\nend_of_list.\n");
    while (clause *c = first_clause(l)) {
        remove_clause(c);
        free_clause_fully(c);
    }
    free_list(l);

    capture nil;
    print_clause_list(nil.fp, nullptr);
    EXPECT_EQ(nil.text(), "(list nil)\n");
}

TEST_F(ClauseIo, PrintedForms)
{
    // A clause without literals prints as $F in ordinary form and as a bare arrow in sequent form.
    clause *empty = get_clause();
    EXPECT_EQ(printed(empty), "0 [] $F.\n");
    set_flag(OUTPUT_SEQUENT, 1);
    EXPECT_EQ(printed(empty), "0 []  -> .\n");
    set_flag(OUTPUT_SEQUENT, 0);
    free_clause(empty);

    clause *c = parse_clause("P(a).");
    c->id = 12;
    c->heat = 2;
    // The first history value is printed as a rule name and the following ones as numbers, giving
    // [para_from,5,7]. The heat part appears for 2 and is left out for 0.
    set_history(c, {PARA_FROM_RULE, 5, 7});
    EXPECT_EQ(printed(c), "12 (heat=2) [para_from,5,7] P(a).\n");
    c->heat = 0;
    EXPECT_EQ(printed(c), "12 [para_from,5,7] P(a).\n");
    c->id = 0;
    free_clause_fully(c);

    set_flag(OUTPUT_SEQUENT, 1);
    // Negative literals go left of the arrow without their sign and positive ones go right, each
    // side keeping its order. An empty side still leaves its space, hence the two spaces before
    // the arrow in "0 []  -> P(x), Q."
    struct scase
    {
        const char *text, *printed;
    } sequents[] = {
        {"P | -Q.", "0 [] Q -> P.\n"},
        {"-P | -Q.", "0 [] P, Q -> .\n"},
        {"P(x) | Q.", "0 []  -> P(x), Q.\n"},
        {"-$Ans(x) | a = b | -(c = d).", "0 [] $Ans(x), c=d -> a=b.\n"},
    };
    for (const scase &k : sequents) {
        clause *d = parse_clause(k.text);
        EXPECT_EQ(printed(d), k.printed) << k.text;
        free_clause_fully(d);
    }
    set_flag(OUTPUT_SEQUENT, 0);

    // Pretty: a negated operator atom is bracketed, literals on their own lines.
    set_flag(PRETTY_PRINT, 1);
    // The ordinary printer would write a!=b for the first literal; here the minus and the brackets
    // are kept.
    clause *p = parse_clause("-(a = b) | -P(x) | Q.");
    EXPECT_EQ(printed(p), "0 [] \n-(a=b) |\n-P(x) |\nQ.\n");
    free_clause_fully(p);
    set_flag(PRETTY_PRINT, 0);

    // With this flag the clause is shown as one prefix term, and the negated equality appears
    // under the symbol !=.
    set_flag(DISPLAY_TERMS, 1);
    clause *q = parse_clause("P(x) | -(a = b).");
    EXPECT_EQ(printed(q), "0 [] |(P(x),!=(a,b)).\n");
    free_clause_fully(q);
}

TEST_F(ClauseIo, ClauseToTermNestsToTheRight)
{
    clause *c = parse_clause("P(x) | -Q | R | -(a = b).");
    term *t = clause_to_term(c);
    // The last literal is the right argument of the innermost |, with no terminator after it. A
    // negated equality becomes a minus around =, unlike the != of the display above.
    EXPECT_EQ(prefix(t), "|(P(#0),|(-(Q),|(R,-(=(a,b)))))");
    zap_term(t);
    free_clause_fully(c);
    clause *one = parse_clause("-p.");
    t = clause_to_term(one);
    // A single literal gets no | around it, and the empty clause below becomes the constant $F.
    EXPECT_EQ(prefix(t), "-(p)");
    zap_term(t);
    free_clause_fully(one);
    clause *empty = get_clause();
    t = clause_to_term(empty);
    EXPECT_EQ(prefix(t), "$F");
    zap_term(t);
    free_clause(empty);
}

TEST_F(ClauseIo, SequentsReadAsHypothesesThenConclusions)
{
    set_flag(INPUT_SEQUENT, 1);
    // The pieces join into one text read from one stream, so each sequent also depends on the one
    // before it stopping exactly after its period.
    read_outcome r = read_every("-> P(a).\n"
                                "P(a) -> .\n"
                                "a, b -> c, d.\n"
                                "-> Q(b).\n"       // a leading arrow after the first item
                                "  \n  -> R(c).\n" // and after more white space
                                "p('->') -> q.\n"  // arrows and periods inside quotes
                                "p('a.b') -> q('x->y', '.').\n"
                                "P(x,y) -> Q(y,x).\n"
                                "->.\n"
                                "a -> b -> c.\n"
                                "end_of_list.\n");
    // Hypotheses become negative literals and conclusions positive ones, in the order written. In
    // a -> b -> c the first arrow divides the sides and b->c is one conclusion. end_of_list is
    // accepted without an arrow and comes back as an ordinary clause, since only the list reader
    // treats it as an end.
    std::vector<std::string> expected = {
        "0 [] P(a).\n",
        "0 [] -P(a).\n",
        "0 [] -a| -b|c|d.\n",
        "0 [] Q(b).\n",
        "0 [] R(c).\n",
        "0 [] -p('->')|q.\n",
        "0 [] -p('a.b')|q('x->y','.').\n",
        "0 [] -P(x,y)|Q(y,x).\n",
        "0 [] $F.\n",
        "0 [] -a| (b->c).\n",
        "0 [] end_of_list.\n",
    };
    EXPECT_EQ(r.clauses, expected);
    EXPECT_EQ(r.messages, "");

    clause *c = parse_clause("a = b -> c = d.");
    // The side of the arrow decides the equality kind: a = b is a hypothesis and so is marked as
    // negative.
    EXPECT_EQ(c->literals->atom->var_num, NEG_EQUALITY);
    EXPECT_EQ(c->literals->next->atom->var_num, POS_EQUALITY);
    free_clause_fully(c);
}

TEST_F(ClauseIo, BadSequents)
{
    set_flag(INPUT_SEQUENT, 1);
    // The marker ***HERE*** shows where reading stopped. The sides are wrapped as
    // $Hyps(...)->$Concs(...) before the term is read, so a) | (b -> c would otherwise become the
    // balanced but different $Hyps(a) | (b)->$Concs(c).
    struct ecase
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"P(a) Q(b).", "\nERROR, arrow not found in sequent:\nP(a) Q(b) ***HERE*** .\n"},
        {"p('->').", "\nERROR, arrow not found in sequent:\np('->') ***HERE*** .\n"},
        // The sides must stay the arguments of $Hyps and $Concs.
        {"a) | (b -> c.", "\nERROR, arrow not found in sequent:\na) | (b  ***HERE*** -> c.\n"},
        {"a -> b)).", "\nERROR, text after term:\n$Hyps(a )->$Concs(b) ***HERE*** )).\n"},
        {"x -> P.", "\nERROR, clause contains variable literal:\n$Hyps(x)->$Concs(P).\n\n"},
        {"P($c2) -> Q.",
         "\nERROR, input clause contains Skolem symbol:\n$Hyps(P($c2))->$Concs(Q).\n\n"},
    };
    for (const ecase &k : cases) {
        read_outcome r = read_every(k.text);
        // Exactly one "error" is expected, so a failed read must use up the whole bad sequent and
        // leave nothing to be read as a second clause.
        EXPECT_EQ(r.clauses, std::vector<std::string>{"error"}) << k.text;
        EXPECT_EQ(r.messages, k.message) << k.text;
    }
    // Reading goes on after a bad sequent.
    read_outcome r = read_every("P(a) Q(b).\n-> R.\n");
    EXPECT_EQ(r.clauses, (std::vector<std::string>{"error", "0 [] R.\n"}));
    // A list in sequent form ends at end_of_list, with white space before its period.
    input in("a -> b.\nbad.\n end_of_list .\nc -> d.\n");
    capture out;
    int errors = -1;
    list *l = read_clause_list(in.fp, &errors, out.fp);
    // "bad." has no arrow and counts as the one error. The list still goes on to end_of_list, and
    // c -> d after it is not taken in.
    EXPECT_EQ(errors, 1);
    capture listing;
    print_clause_list(listing.fp, l);
    EXPECT_EQ(listing.text(), "0 [] -a|b.\nend_of_list.\n");
    while (clause *c = first_clause(l)) {
        remove_clause(c);
        free_clause_fully(c);
    }
    free_list(l);
}

} // namespace
} // namespace tarlo
