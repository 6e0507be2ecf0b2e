// Clause attributes: the table, parsing through the clause reader, and printing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "unit/clause/clause_io_support.h"
#include "unit/clause/clause_test_support.h"

namespace tarlo {
namespace {

using namespace clause_io_test;

// slot=value words of an attribute list.
std::string attribute_words(const cl_attribute *a)
{
    // The separating space depends on s being empty, so the first word has none in front and an
    // empty or null list gives an empty string.
    std::string s;
    for (; a; a = a->next) {
        s += (s.empty() ? "" : " ") + std::to_string(a->slot) + "=";
        // The slot's type decides which member of value may be read: i for INT_ATTR, s otherwise.
        // Slot 1 holding 3 followed by slot 7 holding foo gives "1=3 7=foo".
        s += attribute_type(a->slot) == INT_ATTR ? std::to_string(a->value.i) : a->value.s;
    }
    return s;
}

class Attributes : public ::testing::Test
{
  protected:
    void SetUp() override { init_clause_io(); }
    clause_test::saved_state state_;
};

TEST_F(Attributes, TableNamesAndTypes)
{
    const char *names[] = {
        "bsub_hint_wt",     "fsub_hint_wt",      "equiv_hint_wt", "bsub_hint_add_wt",
        "fsub_hint_add_wt", "equiv_hint_add_wt", "label"};
    // Slots count from 1 while the array counts from 0, hence names[slot - 1]. Slot 7, label, is
    // the single string attribute among the seven.
    for (int slot = 1; slot <= 7; slot++) {
        EXPECT_EQ(attribute_index(names[slot - 1]), slot);
        EXPECT_EQ(attribute_type(slot), slot == 7 ? STRING_ATTR : INT_ATTR);
    }
    // A name that is not in the table gives -1, and the match is case sensitive, so "Label" does
    // not find slot 7.
    EXPECT_EQ(attribute_index(""), -1);
    EXPECT_EQ(attribute_index("colour"), -1);
    EXPECT_EQ(attribute_index("Label"), -1);
}

TEST_F(Attributes, ParsedInOrderAndPrintedAfterTheBody)
{
    // The words column checks the stored list and the printed column its text. A bracketed group
    // is flattened left to right, and a repeated name keeps both entries, so label(a),
    // bsub_hint_add_wt(2), label(b) become 7=a 4=2 7=b. An explicit plus sign is lost, +7 being
    // stored as 7, while quotes stay part of a string value.
    struct acase
    {
        const char *text;
        const char *words;
        const char *printed;
    } cases[] = {
        {"p(x) # bsub_hint_wt(3) # label(foo).", "1=3 7=foo",
         "0 [] p(x)   # bsub_hint_wt(3)   # label(foo).\n"},
        {"P(x) # label(a).", "7=a", "0 [] P(x)   # label(a).\n"},
        {"p | -q # fsub_hint_add_wt(-5) # equiv_hint_wt(+7) # label('a b').", "5=-5 3=7 7='a b'",
         "0 [] p| -q   # fsub_hint_add_wt(-5)   # equiv_hint_wt(7)   # label('a b').\n"},
        {"p # (label(a) # bsub_hint_add_wt(2)) # label(b).", "7=a 4=2 7=b",
         "0 [] p   # label(a)   # bsub_hint_add_wt(2)   # label(b).\n"},
        {"p # label(x).", "7=x", "0 [] p   # label(x).\n"},
    };
    for (const acase &k : cases) {
        clause *c = parse_clause(k.text);
        // Just the texts that start with "p |" have two literals. The attributes must not be
        // counted as literals, although they are read from the same term.
        EXPECT_EQ(literal_total(c), k.text[0] == 'p' && k.text[2] == '|' ? 2 : 1) << k.text;
        EXPECT_EQ(attribute_words(c->attributes), k.words) << k.text;
        EXPECT_EQ(printed(c), k.printed) << k.text;
        free_clause_fully(c);
    }
    // In sequent form the negative literal q moves left of the arrow without its sign, and the
    // attributes still come last, before the period.
    clause_test::set_flag(OUTPUT_SEQUENT, 1);
    clause *c = parse_clause("p | -q # label(s).");
    EXPECT_EQ(printed(c), "0 [] q -> p   # label(s).\n");
    free_clause_fully(c);
}

TEST_F(Attributes, BadValuesRejectTheClause)
{
    // Arity is checked before the name is looked up: colour(a, b) gets the arity message, whereas
    // colour with one argument ends the process in the next test. 99999999999 is written as a
    // number but does not fit a 32-bit int. In the last case label(a) is already good when
    // equiv_hint_wt(z1) fails, so a partly built list has to be released too.
    struct ecase
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"p(x) # fsub_hint_wt(abc).", "attribute value should be integer: fsub_hint_wt(abc)\n"},
        {"p(x) # bsub_hint_wt(99999999999).",
         "attribute value should be integer: bsub_hint_wt(99999999999)\n"},
        {"p(x) # bsub_hint_wt(f(1)).", "attribute value should be integer: bsub_hint_wt(f(1))\n"},
        {"p(x) # bsub_hint_wt(y).", "attribute value should be integer: bsub_hint_wt(y)\n"},
        {"p(x) # label(a, b).", "attributes must have arity 1: label(a,b)\n"},
        {"p(x) # label.", "attributes must have arity 1: label\n"},
        {"p(x) # colour(a, b).", "attributes must have arity 1: colour(a,b)\n"},
        {"p(x) # label(a) # equiv_hint_wt(z1).",
         "attribute value should be integer: equiv_hint_wt(z1)\n"},
    };
    // The baseline is taken after SetUp, so objects made at start-up are not counted as leaks.
    std::vector<long> before = clause_test::live_objects();
    for (const ecase &k : cases) {
        // Starting at -1 shows that the reader really writes 0 and does not just leave ok alone.
        int ok = -1;
        std::string messages;
        testing::internal::CaptureStdout();
        clause *c = read_one(k.text, &ok, &messages);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << k.text;
        EXPECT_EQ(ok, 0) << k.text;
        EXPECT_EQ(c, nullptr) << k.text;
        EXPECT_EQ(messages, k.message) << k.text;
    }
    // Nothing of the rejected clauses stays allocated.
    std::vector<long> after = clause_test::live_objects();
    EXPECT_EQ(after[POOL_CL_ATTRIBUTE], before[POOL_CL_ATTRIBUTE]);
    EXPECT_EQ(after[POOL_LITERAL], before[POOL_LITERAL]);
    EXPECT_EQ(after[POOL_TERM], before[POOL_TERM]);
}

TEST_F(Attributes, UnknownNameEndsTheRun)
{
    // In this style the child process runs the test again from its start, SetUp included, before
    // it reaches the statement that should exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Standard output joins standard error, so the slot printed first is seen too.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            int ok;
            read_one("p(x) # colour(red).", &ok);
        },
        testing::ExitedWithCode(102), "\n-1 .*attribute_type: unknown attribute name");
    // Slot 8 is the first past the table. The slot is printed before the exit, as -1 was for the
    // unknown name above.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            attribute_type(8);
        },
        testing::ExitedWithCode(102), "\n8 .*attribute_type: unknown attribute name");
}

TEST_F(Attributes, PrinterWritesEveryType)
{
    // The list lives on the stack and is linked by hand, so nothing here is freed. The zero
    // initialiser leaves a[2].next null, which ends the list.
    cl_attribute a[3] = {};
    a[0].slot = 2;
    a[0].value.i = -12;
    a[0].next = &a[1];
    a[1].slot = 7;
    a[1].value.s = "'x.y'";
    a[1].next = &a[2];
    a[2].slot = 6;
    a[2].value.i = 0;
    capture out;
    print_attributes(out.fp, a);
    // Each attribute brings its own three leading spaces, and no period follows, since that
    // belongs to the clause printer. A weight of 0 is still written.
    EXPECT_EQ(out.text(), "   # fsub_hint_wt(-12)   # label('x.y')   # equiv_hint_add_wt(0)");
    capture none;
    print_attributes(none.fp, nullptr);
    EXPECT_EQ(none.text(), "");
}

} // namespace
} // namespace tarlo
