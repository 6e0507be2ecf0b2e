// The set, clear and assign commands, dependent options, the options listing and the
// consistency warnings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/options.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/reader.h"
#include "language/term_print.h"
#include "options/option_commands.h"

using namespace tarlo;

namespace {

// Everything f writes to its stream.
std::string captured(const std::function<void(std::FILE *)> &f)
{
    // The stream fills buf and len, but they are only dependable after a flush or close, so the
    // fclose has to come before the string is built. The buffer is malloc memory that belongs to
    // the caller, hence the free after copying.
    char *buf = nullptr;
    size_t len = 0;
    std::FILE *fp = open_memstream(&buf, &len);
    f(fp);
    std::fclose(fp);
    // The length is passed explicitly, so a NUL byte written by f, which alert_char can be, would
    // not cut the text short.
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// Builds a constant: a NAME term whose symbol is looked up, or entered, with arity 0. The caller
// owns the result; the tests hand it to zap_term, or hang it below another term and zap that one.
term *name_term(const char *name)
{
    term *t = new_term();
    t->kind = NAME;
    t->sym_num = static_cast<unsigned short>(find_or_add_symbol(name, 0));
    return t;
}

// name(args...) where every argument is given as a term.
term *complex_term(const char *name, std::initializer_list<term *> args)
{
    term *t = new_term();
    t->kind = COMPLEX;
    // The arity is part of the symbol lookup, so set with one argument and set with two are asked
    // for separately. Terms of unusual arity are built on purpose in the rejection tests, which
    // clear check_arity first.
    t->sym_num =
        static_cast<unsigned short>(find_or_add_symbol(name, static_cast<int>(args.size())));
    // The tail of the argument list, so that arguments are appended in the order given. It is null
    // only before the first argument, which is hung on first_arg instead of on a predecessor.
    rel *last = nullptr;
    for (term *a : args) {
        rel *r = new_rel();
        // The argument term itself is linked in, not a copy. Callers zap just the outermost term,
        // so an argument must not be used twice or zapped on its own.
        r->arg = a;
        r->arg_of = t;
        r->next_arg = nullptr;
        if (last)
            last->next_arg = r;
        else
            t->first_arg = r;
        last = r;
    }
    return t;
}

// name(a1, a2, ...) with every argument a constant; just the name without arguments.
term *command(const char *name, std::initializer_list<const char *> args)
{
    // Without arguments the result is a plain NAME, not a COMPLEX term with an empty argument
    // list. This is how the bare command clear, which must be rejected, is made.
    if (args.size() == 0)
        return name_term(name);
    term *t = new_term();
    t->kind = COMPLEX;
    t->sym_num =
        static_cast<unsigned short>(find_or_add_symbol(name, static_cast<int>(args.size())));
    // Same tail-pointer building as in complex_term, except that the constant for each argument is
    // created here from its text.
    rel *last = nullptr;
    for (const char *a : args) {
        rel *r = new_rel();
        r->arg = name_term(a);
        r->arg_of = t;
        if (last)
            last->next_arg = r;
        else
            t->first_arg = r;
        last = r;
    }
    return t;
}

// A copy of the option values alone. Names and ranges are left out, so two snapshots are equal
// when every flag and parameter holds the same value.
struct option_values
{
    std::vector<int> flags;
    std::vector<int> parms;
    bool operator==(const option_values &o) const { return flags == o.flags && parms == o.parms; }
};

option_values snapshot()
{
    // Walks all slots, free ones included, so a stray write into an unnamed slot shows up in a
    // comparison too.
    option_values v;
    for (const auto &f : Flags)
        v.flags.push_back(f.val);
    for (const auto &p : Parms)
        v.parms.push_back(p.val);
    return v;
}

// Options, symbols, alert_char and the error counter are globals shared by the tests. SetUp puts
// the options and the counter back before each test; nothing is restored afterwards, so a test may
// leave its changes behind.
class OptionsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        option_defaults();
        // The tests compare input_error_count with absolute numbers, so errors counted by an
        // earlier test must not carry over.
        input_error_count = 0;
        declare_builtin_symbols();
        declare_builtin_operators();
    }

    // set(name) / clear(name): what it writes to its stream, with *result.
    static std::string flag_cmd(const char *name, int value, int *result)
    {
        // The value is used twice: it picks the word in the term and is passed to flag_command.
        // The two have to agree, since the messages quote the term while the value says what to
        // store.
        term *t = command(value ? "set" : "clear", {name});
        std::string out = captured([&](std::FILE *fp) { *result = flag_command(fp, t, value); });
        zap_term(t);
        return out;
    }
    // A successful command followed by its dependents, as the input reader does.
    static std::string flag_with_dependents(const char *name, int value)
    {
        // The start value -2 is neither a slot number nor the -1 of a rejected command, so a
        // result that was never written cannot pass for either of them.
        int r = -2;
        std::string out = flag_cmd(name, value, &r);
        EXPECT_GE(r, 0) << name;
        // Dependents are applied after the command and their lines appended, so the returned text
        // has the order a user would see. A command that only warned still gets this step, because
        // its result is a slot as well.
        out += captured([&](std::FILE *fp) { apply_flag_dependents(fp, r); });
        return out;
    }
    static std::string assign_cmd(const char *name, const char *value, int *result)
    {
        // Both arguments are built as constants, numbers included: the value reaches
        // parameter_command as a name such as "+5" or "12x", and it is up to that function to
        // parse it.
        term *t = command("assign", {name, value});
        std::string out = captured([&](std::FILE *fp) { *result = parameter_command(fp, t); });
        zap_term(t);
        return out;
    }
};

TEST_F(OptionsTest, DefaultsFillOnlyTheListedSlots)
{
    // A slot counts as used when its name is not empty. Free slots stay in the arrays with an
    // empty name, which is why the totals below differ from the array sizes.
    int flags = 0, parms = 0;
    for (const auto &f : Flags)
        if (f.name[0] != '\0')
            flags++;
    for (const auto &p : Parms)
        if (p.name[0] != '\0')
            parms++;
    // These 110 flags include match_filters. The options listing shows 109 while that flag is
    // clear, so adding a flag means changing both numbers and the line counts of the listing test.
    EXPECT_EQ(flags, 110);
    EXPECT_EQ(parms, 46);
    EXPECT_STREQ(Flags[SPLIT_NONHORN].name, "split_nonhorn");
    // Pins the end of the table: match_filters sits directly behind split_nonhorn, and the slot
    // after it is free.
    EXPECT_STREQ(Flags[SPLIT_NONHORN + 1].name, "match_filters");
    EXPECT_EQ(flag(MATCH_FILTERS), 0);
    EXPECT_EQ(Flags[MATCH_FILTERS + 1].name[0], '\0');
    // The default of max_weight is its upper bound, and the lower bound is -2147483647, one above
    // the smallest 32-bit integer. An assign of -2147483648 is therefore out of range, as the
    // assign test checks.
    EXPECT_EQ(parm(MAX_WEIGHT), 2147483647);
    EXPECT_EQ(Parms[MAX_WEIGHT].min, -2147483647);
    EXPECT_EQ(parm(DYNAMIC_HEAT_WEIGHT), -2147483647);
    EXPECT_EQ(parm(NEW_SYMBOL_LEX_POSITION), 1073741823);
    EXPECT_EQ(flag(PRINT_GIVEN), 1);
    // The default of bell and the value of alert_char must match: a set flag goes with character
    // 7, a cleared one with NUL.
    EXPECT_EQ(flag(BELL), 1);
    EXPECT_EQ(alert_char, 7);
}

TEST_F(OptionsTest, SetAndClearChangeTheFlag)
{
    int r = -2;
    EXPECT_EQ(flag_cmd("hyper_res", 1, &r), "");
    // On success the result is the flag's slot number, which the caller needs in order to apply
    // the dependents.
    EXPECT_EQ(r, HYPER_RES);
    EXPECT_EQ(flag(HYPER_RES), 1);
    EXPECT_EQ(flag_cmd("hyper_res", 0, &r), "");
    EXPECT_EQ(r, HYPER_RES);
    EXPECT_EQ(flag(HYPER_RES), 0);
    EXPECT_EQ(input_error_count, 0);
}

TEST_F(OptionsTest, FlagAlreadyHasValueWarnsWithoutCounting)
{
    int r = -2;
    EXPECT_EQ(flag_cmd("print_given", 1, &r), "WARNING: set(print_given) flag already set.\n");
    // A redundant command still returns the slot instead of -1. It counts as accepted: the value
    // stays, no error is added, and the reader goes on to echo it and apply dependents.
    EXPECT_EQ(r, PRINT_GIVEN);
    EXPECT_EQ(flag(PRINT_GIVEN), 1);
    EXPECT_EQ(flag_cmd("factor", 0, &r), "WARNING: clear(factor) flag already clear.\n");
    EXPECT_EQ(r, FACTOR);
    EXPECT_EQ(input_error_count, 0);
    // The reader still applies the (empty) dependents.
    EXPECT_EQ(captured([&](std::FILE *fp) { apply_flag_dependents(fp, PRINT_GIVEN); }), "");
}

TEST_F(OptionsTest, RejectedFlagCommandsCountAndChangeNothing)
{
    // Each term is made by a function, not stored ready-made, so that its symbols are entered only
    // when the loop runs, after check_arity has been cleared.
    struct bad_case
    {
        std::function<term *()> build;
        const char *out;
    };
    // The first three cases fail on the shape of the command, the others on the name lookup.
    // BINARY_RES shows that the lookup distinguishes upper and lower case.
    const bad_case cases[] = {
        {[] {
             return command("set", {"binary_res", "hyper_res"});
         },
         "ERROR: set(binary_res,hyper_res) must have one simple argument.\n"},
        {[] { return command("clear", {}); }, "ERROR: clear must have one simple argument.\n"},
        {[] { return complex_term("set", {complex_term("f", {name_term("a")})}); },
         "ERROR: set(f(a)) must have one simple argument.\n"},
        {[] { return command("set", {"no_such_flag"}); },
         "ERROR: set(no_such_flag) flag name not found.\n"},
        {[] { return command("set", {"BINARY_RES"}); },
         "ERROR: set(BINARY_RES) flag name not found.\n"},
        // A variable without an input name has an empty print name; free slots have
        // empty names too, and must not match it.
        {[] {
             term *v = new_term();
             v->kind = VARIABLE;
             return complex_term("set", {v});
         },
         "ERROR: set(x) flag name not found.\n"},
    };
    Flags[CHECK_ARITY].val = 0; // odd arities on purpose; no notes about them
    // Taken after check_arity is cleared, so that this change belongs to the expected state and
    // does not make the final comparison fail.
    const option_values before = snapshot();
    // The counter is not reset between cases, so the expected number grows by one for each
    // rejected command.
    long expected_errors = 0;
    for (const auto &c : cases) {
        term *t = c.build();
        int r = -2;
        // An unknown name is reported on the command's own stream. Standard error must stay empty,
        // because it is kept for names that were once valid.
        testing::internal::CaptureStderr();
        std::string out = captured([&](std::FILE *fp) { r = flag_command(fp, t, 1); });
        std::string err = testing::internal::GetCapturedStderr();
        zap_term(t);
        expected_errors++;
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, "");
        EXPECT_EQ(r, -1);
        EXPECT_EQ(input_error_count, expected_errors);
    }
    // One comparison after all cases is enough: any rejected command that changed an option would
    // leave a difference here, whichever case did it.
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(OptionsTest, ObsoleteNamesGetANoteOnStandardError)
{
    // Two texts are expected for each case: out is what goes to the command's stream, err what
    // goes to standard error.
    struct note_case
    {
        const char *cmd;
        const char *name;
        const char *out;
        const char *err;
    };
    // An obsolete name is still a rejected one: the usual "not found" line is written and counted
    // as for any unknown name, and the note comes on top of it.
    const note_case cases[] = {
        {"set", "lex_rpo", "ERROR: set(lex_rpo) flag name not found.\n",
         "\nERROR, flag `lex_rpo' has been changed to `lrpo'.\n"},
        {"clear", "print_level", "ERROR: clear(print_level) flag name not found.\n",
         "\nERROR, flag `print_level' no longer exists.\n"},
        {"set", "new_functions", "ERROR: set(new_functions) flag name not found.\n",
         "\nERROR, flag `new_functions' no longer exists.\n"},
    };
    long expected_errors = 0;
    for (const auto &c : cases) {
        term *t = command(c.cmd, {c.name});
        int r = -2;
        testing::internal::CaptureStderr();
        // The value is derived from the command word, 1 for set and 0 for clear, so the table need
        // not repeat it.
        std::string out = captured(
            [&](std::FILE *fp) { r = flag_command(fp, t, std::strcmp(c.cmd, "set") == 0); });
        std::string err = testing::internal::GetCapturedStderr();
        zap_term(t);
        EXPECT_EQ(r, -1);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
        // The expected count is raised inside the check itself, so this must stay the one place in
        // the loop that touches it.
        EXPECT_EQ(input_error_count, ++expected_errors);
    }

    // The same for a parameter, through parameter_command. The running error count continues from
    // the flag cases, so this is the fourth error.
    term *t = command("assign", {"reduce_weight_limit", "5"});
    int r = -2;
    testing::internal::CaptureStderr();
    std::string out = captured([&](std::FILE *fp) { r = parameter_command(fp, t); });
    std::string err = testing::internal::GetCapturedStderr();
    zap_term(t);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(out, "ERROR: assign(reduce_weight_limit,5) parameter name not found.\n");
    EXPECT_EQ(err, "\nERROR, parameter `reduce_weight_limit' has been changed to\n"
                   "the pair `change_limit_after' and `new_max_weight'.\n");
    EXPECT_EQ(input_error_count, ++expected_errors);
}

TEST_F(OptionsTest, BellFlagDrivesAlertChar)
{
    int r = -2;
    flag_cmd("bell", 0, &r);
    EXPECT_EQ(flag(BELL), 0);
    EXPECT_EQ(alert_char, '\0');
    flag_cmd("bell", 0, &r); // already clear: stays NUL
    EXPECT_EQ(alert_char, '\0');
    flag_cmd("bell", 1, &r);
    EXPECT_EQ(flag(BELL), 1);
    EXPECT_EQ(alert_char, 7);
    // The bell is switched off once more so that alert_char is NUL before the reset. Otherwise the
    // check after option_defaults would pass even if the reset left the character alone.
    flag_cmd("bell", 0, &r);
    option_defaults();
    EXPECT_EQ(alert_char, 7);
}

TEST_F(OptionsTest, AssignChecksIntegersAndRanges)
{
    // One row describes a single assign from the defaults: the command, the expected message tail,
    // and the value that must be in the parameter afterwards.
    struct assign_case
    {
        const char *name;
        const char *value;
        const char *tail; // after "ERROR: assign(name,value)" or "WARNING: ..."; "" when stored
        int stored;       // the parameter's value afterwards
    };
    // Rows sit on both sides of the bounds: for stats_level with range [0,4], 4 is stored, while 5
    // is refused and the default 2 stays. Assigning -1 to max_mem gives the warning, since -1 is
    // its default. Text that is not an integer gets a different message from a number that is too
    // large, however many digits it has.
    const assign_case cases[] = {
        {"max_mem", "12000", "", 12000},
        {"max_mem", "+5", "", 5},
        {"max_mem", "-1", " already has that value.\n", -1},
        {"max_mem", "2147483647", "", 2147483647},
        {"max_mem", "12x", " second argument must be integer.\n", -1},
        {"max_mem", "+", " second argument must be integer.\n", -1},
        {"max_mem", "--5", " second argument must be integer.\n", -1},
        {"max_mem", "5 ", " second argument must be integer.\n", -1},
        {"max_mem", "2147483648", " integer must be in range [-1,2147483647].\n", -1},
        {"max_mem", "-2", " integer must be in range [-1,2147483647].\n", -1},
        {"max_mem", "123456789012345678901234567890",
         " integer must be in range [-1,2147483647].\n", -1},
        // 2^32 + 7 would wrap to 7 if the digits were accumulated in 32 bits.
        {"max_mem", "4294967303", " integer must be in range [-1,2147483647].\n", -1},
        {"max_weight", "-2147483647", "", -2147483647},
        {"max_weight", "-2147483648", " integer must be in range [-2147483647,2147483647].\n",
         2147483647},
        {"max_weight", "-123456789012345678901234567890",
         " integer must be in range [-2147483647,2147483647].\n", 2147483647},
        {"stats_level", "5", " integer must be in range [0,4].\n", 2},
        {"stats_level", "4", "", 4},
        {"split_depth", "256", " integer must be in range [1,255].\n", 255},
        {"split_depth", "0", " integer must be in range [1,255].\n", 255},
        {"fpa_literals", "101", " integer must be in range [0,100].\n", 8},
        {"fpa_literals", "100", "", 100},
        {"new_symbol_lex_position", "1073741824", " integer must be in range [1,1073741823].\n",
         1073741823},
    };
    for (const auto &c : cases) {
        // Every row starts from the defaults. Without this, "max_mem" with "-1" would no longer
        // meet an equal value, and the rejected rows would find the value stored by an earlier
        // row.
        option_defaults();
        input_error_count = 0;
        int r = -2;
        std::string out = assign_cmd(c.name, c.value, &r);
        // The tail decides among three outcomes: empty means stored silently, the "already has
        // that value" text means a warning, and anything else an error.
        const bool stored = c.tail[0] == '\0';
        const bool warning = std::strcmp(c.tail, " already has that value.\n") == 0;
        std::string cmd = std::string("assign(") + c.name + "," + c.value + ")";
        // For stats_level and 5 this gives "ERROR: assign(stats_level,5) integer must be in range
        // [0,4].\n". There is no blank after the comma here, unlike in the options listing and the
        // dependent lines.
        std::string expected = stored ? "" : (warning ? "WARNING: " : "ERROR: ") + cmd + c.tail;
        SCOPED_TRACE(cmd);
        EXPECT_EQ(out, expected);
        // The slot is looked up by name, so the table needs no indices. The ASSERT after the loop
        // ends the test on a misspelt name before Parms is indexed with -1.
        int slot = -1;
        for (int i = 0; i < MAX_PARMS; i++)
            if (std::strcmp(Parms[i].name, c.name) == 0)
                slot = i;
        ASSERT_GE(slot, 0);
        // The condition covers the whole "stored || warning": both outcomes return the slot, and
        // only an error returns -1. The error count below follows the same split.
        EXPECT_EQ(r, stored || warning ? slot : -1);
        EXPECT_EQ(Parms[slot].val, c.stored);
        EXPECT_EQ(input_error_count, stored || warning ? 0 : 1);
    }
}

TEST_F(OptionsTest, RejectedAssignShapesCountAndChangeNothing)
{
    // Terms are again built on demand, for the same reason as in the rejected flag commands:
    // check_arity must be clear before the odd arities are entered.
    struct bad_case
    {
        std::function<term *()> build;
        const char *out;
    };
    // Both arguments have to be simple, so a complex term is tried in each position. A variable
    // passes that shape check and fails only at the name lookup, like the unknown names.
    const bad_case cases[] = {
        {[] { return command("assign", {"max_mem"}); },
         "ERROR: assign(max_mem) must have two simple arguments.\n"},
        {[] {
             return command("assign", {"max_mem", "1", "2"});
         },
         "ERROR: assign(max_mem,1,2) must have two simple arguments.\n"},
        {[] {
             return complex_term("assign",
                                 {name_term("max_mem"), complex_term("f", {name_term("1")})});
         },
         "ERROR: assign(max_mem,f(1)) must have two simple arguments.\n"},
        {[] {
             return complex_term("assign",
                                 {complex_term("g", {name_term("max_mem")}), name_term("1")});
         },
         "ERROR: assign(g(max_mem),1) must have two simple arguments.\n"},
        {[] {
             // No variable number or input name is given to the term. It prints as x, and its
             // empty name must not match a free parameter slot.
             term *v = new_term();
             v->kind = VARIABLE;
             return complex_term("assign", {v, name_term("3")});
         },
         "ERROR: assign(x,3) parameter name not found.\n"},
        {[] {
             return command("assign", {"no_such_parm", "3"});
         },
         "ERROR: assign(no_such_parm,3) parameter name not found.\n"},
        // A flag name is not a parameter name.
        {[] {
             return command("assign", {"binary_res", "1"});
         },
         "ERROR: assign(binary_res,1) parameter name not found.\n"},
    };
    Flags[CHECK_ARITY].val = 0; // odd arities on purpose; no notes about them
    // As for the flags, the snapshot follows the change to check_arity and is compared once, after
    // all the rejected commands.
    const option_values before = snapshot();
    long expected_errors = 0;
    for (const auto &c : cases) {
        term *t = c.build();
        int r = -2;
        testing::internal::CaptureStderr();
        std::string out = captured([&](std::FILE *fp) { r = parameter_command(fp, t); });
        std::string err = testing::internal::GetCapturedStderr();
        zap_term(t);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, "");
        EXPECT_EQ(r, -1);
        EXPECT_EQ(input_error_count, ++expected_errors);
    }
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(OptionsTest, BinaryResDependentsInOrder)
{
    // A dependent is announced only when it changes something, so both lines also show that factor
    // and unit_deletion are clear by default.
    EXPECT_EQ(flag_with_dependents("binary_res", 1), "   dependent: set(factor).\n"
                                                     "   dependent: set(unit_deletion).\n");
    EXPECT_EQ(flag(FACTOR), 1);
    EXPECT_EQ(flag(UNIT_DELETION), 1);
    // Clearing it applies nothing and undoes nothing.
    EXPECT_EQ(flag_with_dependents("binary_res", 0), "");
    EXPECT_EQ(flag(BINARY_RES), 0);
    EXPECT_EQ(flag(FACTOR), 1);
    EXPECT_EQ(flag(UNIT_DELETION), 1);
    // Set again: both dependents are right already, so nothing is announced.
    EXPECT_EQ(flag_with_dependents("binary_res", 1), "");
    // A cleared flag applies no dependents, even ones that would change something.
    Flags[FACTOR].val = 0;
    // With factor cleared by hand, a dependent applied by mistake would show as a line of output
    // and as a set flag. Without that step both mistakes would go unnoticed.
    EXPECT_EQ(flag_with_dependents("binary_res", 0), "");
    EXPECT_EQ(flag(FACTOR), 0);
    // knuth_bendix is still clear here. Calling apply_flag_dependents directly shows that this
    // function itself looks at the flag, and does not rely on its caller to do so.
    EXPECT_EQ(captured([](std::FILE *fp) { apply_flag_dependents(fp, KNUTH_BENDIX); }), "");
}

TEST_F(OptionsTest, KnuthBendixDependentsInOrder)
{
    // Dependents are followed depth first: dynamic_demod_all sets dynamic_demod, which sets
    // order_eq, before back_demod gets its turn. By then both dependents of back_demod hold, so it
    // adds just its own line. The nesting does not show in the indentation.
    EXPECT_EQ(flag_with_dependents("knuth_bendix", 1), "   dependent: set(para_from).\n"
                                                       "   dependent: set(para_into).\n"
                                                       "   dependent: clear(para_from_right).\n"
                                                       "   dependent: clear(para_into_right).\n"
                                                       "   dependent: set(para_from_vars).\n"
                                                       "   dependent: set(eq_units_both_ways).\n"
                                                       "   dependent: set(dynamic_demod_all).\n"
                                                       "   dependent: set(dynamic_demod).\n"
                                                       "   dependent: set(order_eq).\n"
                                                       "   dependent: set(back_demod).\n"
                                                       "   dependent: set(process_input).\n"
                                                       "   dependent: set(lrpo).\n");
    // The two left-side flags are expected to be set although no line above announces them,
    // because they already hold by default. The right sides start set and are announced as
    // cleared.
    for (int f :
         {PARA_FROM, PARA_INTO, PARA_FROM_LEFT, PARA_INTO_LEFT, PARA_FROM_VARS, EQ_UNITS_BOTH_WAYS,
          DYNAMIC_DEMOD_ALL, DYNAMIC_DEMOD, ORDER_EQ, BACK_DEMOD, PROCESS_INPUT, LRPO})
        EXPECT_EQ(Flags[f].val, 1) << Flags[f].name;
    EXPECT_EQ(flag(PARA_FROM_RIGHT), 0);
    EXPECT_EQ(flag(PARA_INTO_RIGHT), 0);
}

TEST_F(OptionsTest, OtherFlagDependents)
{
    // prepare runs after the defaults are restored and before the command, to put single options
    // into a state where a dependent line appears or drops out.
    struct dep_case
    {
        const char *flag_name;
        std::function<void()> prepare;
        const char *out;
    };
    // Pairs of rows show the effect of the starting state. From the defaults back_demod announces
    // dynamic_demod and order_eq; with order_eq set beforehand only dynamic_demod is left.
    // Likewise, split_atom writes the report line because report was raised to 30 and has to go
    // back to -1.
    const dep_case cases[] = {
        {"para_all", [] {}, "   dependent: clear(detailed_history).\n"},
        {"very_verbose", [] {}, ""}, // print_kept is set by default
        {"very_verbose", [] { Flags[PRINT_KEPT].val = 0; }, "   dependent: set(print_kept).\n"},
        {"dynamic_demod", [] {}, "   dependent: set(order_eq).\n"},
        {"dynamic_demod_all", [] {},
         "   dependent: set(dynamic_demod).\n   dependent: set(order_eq).\n"},
        {"back_demod", [] {}, "   dependent: set(dynamic_demod).\n   dependent: set(order_eq).\n"},
        {"back_demod", [] { Flags[ORDER_EQ].val = 1; }, "   dependent: set(dynamic_demod).\n"},
        {"propositional", [] {},
         "   dependent: set(sort_literals).\n   dependent: set(process_input).\n"},
        {"build_proof_object", [] {}, "   dependent: set(order_history).\n"},
        {"build_proof_object", [] { Flags[DETAILED_HISTORY].val = 0; },
         "   dependent: set(order_history).\n   dependent: set(detailed_history).\n"},
        {"back_unit_deletion", [] {}, "   dependent: set(unit_deletion).\n"},
        {"split_clause", [] {},
         "   dependent: set(back_unit_deletion).\n   dependent: set(unit_deletion).\n"},
        {"split_atom", [] { Parms[REPORT].val = 30; },
         "   dependent: set(back_unit_deletion).\n   dependent: set(unit_deletion).\n"
         "   dependent: assign(report, -1).\n"},
        {"split_when_given", [] { Flags[UNIT_DELETION].val = 1; },
         "   dependent: set(back_unit_deletion).\n"},
        {"hyper_res", [] {}, ""},
    };
    for (const auto &c : cases) {
        // Needed for each row, since dependents left set by an earlier row would be in place
        // already and their lines would be missing.
        option_defaults();
        c.prepare();
        SCOPED_TRACE(c.flag_name);
        EXPECT_EQ(flag_with_dependents(c.flag_name, 1), c.out);
    }
    EXPECT_EQ(input_error_count, 0);
}

TEST_F(OptionsTest, AutoModesDependents)
{
    // These lines are in the order of application. Each of them is a real change from the
    // defaults, so changing a default to one of these values removes its line here.
    const std::string auto1_lines = "   dependent: set(process_input).\n"
                                    "   dependent: clear(print_kept).\n"
                                    "   dependent: clear(print_new_demod).\n"
                                    "   dependent: clear(print_back_demod).\n"
                                    "   dependent: clear(print_back_sub).\n"
                                    "   dependent: set(control_memory).\n"
                                    "   dependent: assign(max_mem, 12000).\n"
                                    "   dependent: assign(pick_given_ratio, 4).\n"
                                    "   dependent: assign(stats_level, 1).\n"
                                    "   dependent: assign(max_seconds, 10800).\n";
    EXPECT_EQ(flag_with_dependents("auto1", 1), auto1_lines);
    EXPECT_EQ(parm(MAX_MEM), 12000);
    EXPECT_EQ(parm(PICK_GIVEN_RATIO), 4);
    EXPECT_EQ(parm(STATS_LEVEL), 1);
    EXPECT_EQ(parm(MAX_SECONDS), 10800);
    EXPECT_EQ(flag(PRINT_KEPT), 0);
    EXPECT_EQ(flag(CONTROL_MEMORY), 1);

    // Without a reset, auto2 would find nearly all of its settings in place and announce only
    // max_mem, as the last check of this test shows.
    option_defaults();
    std::string auto2_lines = auto1_lines;
    // auto2 is expected to write the same lines as auto1 except for max_mem. Both numbers have
    // five characters, and 12000 occurs once in the text, so a single replacement is enough.
    auto2_lines.replace(auto2_lines.find("12000"), 5, "20000");
    EXPECT_EQ(flag_with_dependents("auto2", 1), auto2_lines);
    EXPECT_EQ(parm(MAX_MEM), 20000);

    // auto chains into auto1; a second auto1 after it finds everything in place.
    option_defaults();
    // The line for auto1 comes first and its own dependents follow, again because a dependent is
    // set before its dependents are visited.
    EXPECT_EQ(flag_with_dependents("auto", 1), "   dependent: set(auto1).\n" + auto1_lines);
    EXPECT_EQ(flag(AUTO1), 1);
    // auto2 on top of auto1 changes only max_mem.
    EXPECT_EQ(flag_with_dependents("auto2", 1), "   dependent: assign(max_mem, 20000).\n");
}

TEST_F(OptionsTest, DependentSettersAnnounceRealChangesOnly)
{
    // print_given is 1 and max_proofs is 1 by default, so both calls ask for the value already
    // there and must stay silent.
    EXPECT_EQ(captured([](std::FILE *fp) { set_dependent_flag(fp, PRINT_GIVEN, 1); }), "");
    EXPECT_EQ(captured([](std::FILE *fp) { set_dependent_parameter(fp, MAX_PROOFS, 1); }), "");
    EXPECT_EQ(captured([](std::FILE *fp) { set_dependent_parameter(fp, MAX_PROOFS, -1); }),
              "   dependent: assign(max_proofs, -1).\n");
    EXPECT_EQ(parm(MAX_PROOFS), -1);
    // A set dependent applies its own dependents.
    EXPECT_EQ(captured([](std::FILE *fp) { set_dependent_flag(fp, BINARY_RES, 1); }),
              "   dependent: set(binary_res).\n   dependent: set(factor).\n"
              "   dependent: set(unit_deletion).\n");
    // A cleared one applies nothing further.
    EXPECT_EQ(captured([](std::FILE *fp) { set_dependent_flag(fp, BINARY_RES, 0); }),
              "   dependent: clear(binary_res).\n");
    EXPECT_EQ(flag(FACTOR), 1);
    // Bell changed as a dependent still drives alert_char.
    captured([](std::FILE *fp) { set_dependent_flag(fp, BELL, 0); });
    // Guards against a setter that writes the flag directly: the character has to follow the flag
    // on this path as well as through flag_command.
    EXPECT_EQ(alert_char, '\0');
    EXPECT_EQ(input_error_count, 0);
}

std::vector<std::string> split_lines(const std::string &s)
{
    // The piece after the last newline is kept even when empty: "a\nb\n" gives "a", "b" and "",
    // and an empty text gives one empty line. The line counts in the listing tests rely on this.
    std::vector<std::string> lines;
    size_t start = 0;
    // The newline position is found in the condition, and the next search starts just behind it,
    // so consecutive newlines yield empty lines instead of being merged.
    for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(s.substr(start, nl - start));
    lines.push_back(s.substr(start));
    return lines;
}

// Splits a listing line "cmd(a). cmd(b, 3). " into its commands.
std::vector<std::string> line_commands(const std::string &line)
{
    // Commands are cut at "). ": the parenthesis stays and the period and blank are dropped. In
    // "cmd(a). cmd(b, 3). " the first hit is at 5, giving "cmd(a)" and a new start at 8; the
    // second is at 16, giving "cmd(b, 3)" and a start at 19, the length of the line.
    std::vector<std::string> cmds;
    size_t start = 0;
    for (size_t end; (end = line.find("). ", start)) != std::string::npos; start = end + 3)
        cmds.push_back(line.substr(start, end + 1 - start));
    // After the last command the start must be exactly the end of the line, so a missing final
    // blank or stray text fails. An empty line passes with no commands.
    EXPECT_EQ(start, line.size()) << "trailing text in: " << line;
    return cmds;
}

TEST_F(OptionsTest, ListingHasThreeCommandsPerLine)
{
    std::string out = captured(write_options);
    std::vector<std::string> lines = split_lines(out);
    // "", header, 37 flag lines, "", 16 parameter lines, "" after the final newline.
    ASSERT_EQ(lines.size(), 1u + 1 + 37 + 1 + 16 + 1);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "--------------- options ---------------");
    // The line numbers come from three commands per line: 109 flags are 36 full lines and one
    // single, and 46 parameters are 15 full lines and one single. The ASSERT on the size above
    // keeps the fixed indices below within the vector.
    int flag_cmds = 0, parm_cmds = 0;
    for (size_t i = 2; i < 2 + 37; i++) {
        std::vector<std::string> cmds = line_commands(lines[i]);
        // Flag lines have the indices 2 to 38. Those up to 37 are full, and 38 holds the one flag
        // left over.
        EXPECT_EQ(cmds.size(), i < 2 + 36 ? 3u : 1u) << lines[i];
        for (const auto &c : cmds) {
            EXPECT_TRUE(c.rfind("set(", 0) == 0 || c.rfind("clear(", 0) == 0) << c;
            flag_cmds++;
        }
    }
    // Index 39 is the blank line between the flags and the parameters, which start at 40.
    EXPECT_EQ(lines[39], "");
    for (size_t i = 40; i < 40 + 16; i++) {
        std::vector<std::string> cmds = line_commands(lines[i]);
        // Parameter lines run from 40 to 55, and only 55 is short, with a single command.
        EXPECT_EQ(cmds.size(), i < 40 + 15 ? 3u : 1u) << lines[i];
        for (const auto &c : cmds) {
            EXPECT_EQ(c.rfind("assign(", 0), 0u) << c;
            parm_cmds++;
        }
    }
    EXPECT_EQ(lines.back(), "");
    // One less than the number of named flags, because match_filters is clear and therefore not
    // listed.
    EXPECT_EQ(flag_cmds, 109);
    EXPECT_EQ(parm_cmds, 46);
    // These fixed lines pin the order of the slots as well as the defaults, so moving an option
    // within the table shows up here.
    EXPECT_EQ(lines[2], "clear(sos_queue). clear(sos_stack). clear(input_sos_first). ");
    EXPECT_EQ(lines[3], "clear(interactive_given). set(print_given). clear(print_lists_at_end). ");
    EXPECT_EQ(lines[38], "clear(split_nonhorn). ");
    EXPECT_EQ(lines[40], "assign(report, -1). assign(max_seconds, -1). assign(max_gen, -1). ");
    EXPECT_EQ(lines[42], "assign(max_literals, -1). assign(max_weight, 2147483647). "
                         "assign(max_distinct_vars, -1). ");
    EXPECT_EQ(lines[55], "assign(split_depth, 255). ");
}

// match_filters, beyond the classic table, is listed only while set: after
// split_nonhorn, on the last flag line.
TEST_F(OptionsTest, ListingShowsMatchFiltersOnlyWhenSet)
{
    // The listing with the flag clear is kept as the reference for the last comparison.
    const std::string classic = captured(write_options);
    EXPECT_EQ(classic.find("match_filters"), std::string::npos);
    int r = -2;
    EXPECT_EQ(flag_cmd("match_filters", 1, &r), "");
    EXPECT_EQ(r, MATCH_FILTERS);
    std::vector<std::string> lines = split_lines(captured(write_options));
    ASSERT_GT(lines.size(), 39u);
    // With the flag set there are 110 entries, 36 full lines and a line of two, so the flags still
    // end at index 38 and the parameter lines do not move.
    EXPECT_EQ(lines[38], "clear(split_nonhorn). set(match_filters). ");
    EXPECT_EQ(flag_cmd("match_filters", 0, &r), "");
    // Clearing the flag must bring back the earlier listing byte for byte, not just drop the name.
    EXPECT_EQ(captured(write_options), classic);
    EXPECT_EQ(input_error_count, 0);
}

// Reads "set(x)", "clear(x)" or "assign(x, n)" back into a command term.
term *listing_command(const std::string &c)
{
    // For "assign(max_gen, -1)" the parenthesis is at 6, so the head is "assign" and the inner
    // text is the 11 characters "max_gen, -1". The 2 subtracted from the length stands for the two
    // parentheses.
    size_t open = c.find('(');
    std::string head = c.substr(0, open);
    std::string inner = c.substr(open + 1, c.size() - open - 2);
    size_t comma = inner.find(", ");
    // The separator is a comma with a blank, as the listing writes it. Without one the command is
    // a set or clear with a single argument.
    if (comma == std::string::npos)
        return command(head.c_str(), {inner.c_str()});
    // The two strings are named variables because command receives pointers into them, which have
    // to stay valid until it has built the term.
    std::string a = inner.substr(0, comma), b = inner.substr(comma + 2);
    return command(head.c_str(), {a.c_str(), b.c_str()});
}

TEST_F(OptionsTest, ListingRestoresEveryOption)
{
    // The changes go both ways, a default-clear flag set and a default-set flag cleared, and
    // include the lower bounds of two parameters, so a listing that only handled defaults would
    // fail.
    Flags[SOS_QUEUE].val = 1;
    Flags[PRINT_GIVEN].val = 0;
    Flags[SPLIT_NONHORN].val = 1;
    Parms[MAX_WEIGHT].val = -2147483647;
    Parms[REPORT].val = 60;
    Parms[SPLIT_DEPTH].val = 1;
    const option_values changed = snapshot();
    std::string out = captured(write_options);
    option_defaults();
    // Makes sure that the reset really undid the changes. Otherwise the comparison at the end
    // would pass without the listing having restored anything.
    ASSERT_FALSE(snapshot() == changed);

    std::vector<std::string> lines = split_lines(out);
    // Replaying the listing repeats many values that already hold, and each of those writes a
    // warning. The text is kept only to be shown if an error was counted.
    std::string log = captured([&](std::FILE *fp) {
        // The first two lines are the blank one and the header, which is no command and would fail
        // the check in line_commands. Later blank lines yield no commands and need no special
        // case.
        for (size_t i = 2; i < lines.size(); i++)
            for (const auto &c : line_commands(lines[i])) {
                term *t = listing_command(c);
                // Dependents are deliberately not applied in this replay: every option then gets
                // just the value in its own listing entry, whatever the order of the entries.
                if (c.rfind("assign(", 0) == 0)
                    parameter_command(fp, t);
                else
                    flag_command(fp, t, c.rfind("set(", 0) == 0);
                zap_term(t);
            }
    });
    EXPECT_TRUE(snapshot() == changed);
    EXPECT_EQ(input_error_count, 0) << log;
}

TEST_F(OptionsTest, ConsistencyWarnings)
{
    // Used by the rows where no inference rule is set. Most other rows switch a rule on, often
    // binary_res, just to keep this line out of their expected text.
    const char *no_rules = "\nWARNING: no inference rules are set.\n";
    struct warn_case
    {
        const char *what;
        std::function<void()> prepare;
        std::string err;
    };
    // Writes the flags directly, without dependents. That makes combinations reachable which the
    // commands would repair, such as knuth_bendix with lrpo still clear.
    auto on = [](std::initializer_list<int> flags) {
        for (int f : flags)
            Flags[f].val = 1;
    };
    // Each row names the case, prepares it from the defaults, and gives the complete text expected
    // on standard error, so an extra warning fails as surely as a missing one.
    const warn_case cases[] = {
        {"defaults", [] {}, no_rules},
        {"binary_res", [&] { on({BINARY_RES}); }, ""},
        {"hyper_res", [&] { on({HYPER_RES}); }, ""},
        {"neg_hyper_res", [&] { on({NEG_HYPER_RES}); }, ""},
        {"ur_res", [&] { on({UR_RES}); }, ""},
        {"para_from", [&] { on({PARA_FROM}); }, ""},
        {"para_into", [&] { on({PARA_INTO}); }, ""},
        {"demod_inf", [&] { on({DEMOD_INF}); }, ""},
        {"geometric_rule", [&] { on({GEOMETRIC_RULE}); }, ""},
        {"linked_ur_res", [&] { on({LINKED_UR_RES}); }, ""},
        {"linked_hyper_res is no rule here", [&] { on({LINKED_HYPER_RES}); }, no_rules},
        {"para_from without sides",
         [&] {
             on({PARA_FROM});
             Flags[PARA_FROM_LEFT].val = Flags[PARA_FROM_RIGHT].val = 0;
         },
         "\nWARNING: PARA_FROM is set, but PARA_FROM_LEFT and\nPARA_FROM_RIGHT are both clear.\n"},
        {"para_from with one side",
         [&] {
             // Only the left side is cleared. The right side is still set by default, and one side
             // is enough to avoid the warning.
             on({PARA_FROM});
             Flags[PARA_FROM_LEFT].val = 0;
         },
         ""},
        {"para_into without from-sides",
         [&] {
             // para_into also depends on the from-sides, so it is warned about with its own text.
             // The next row shows that clearing the into-sides gives no warning.
             on({PARA_INTO});
             Flags[PARA_FROM_LEFT].val = Flags[PARA_FROM_RIGHT].val = 0;
         },
         "\nWARNING: PARA_INTO is set, but PARA_FROM_LEFT and\nPARA_FROM_RIGHT are both clear.\n"},
        {"para_into without into-sides",
         [&] {
             on({PARA_INTO});
             Flags[PARA_INTO_LEFT].val = Flags[PARA_INTO_RIGHT].val = 0;
         },
         ""},
        {"para_ones_rule",
         [&] {
             on({BINARY_RES, PARA_ONES_RULE});
         },
         "\nWARNING: PARA_FROM, PARA_INTO rules are clear, but PARA_ONES_RULE is set.\n"},
        {"para_ones_rule with para_into",
         [&] {
             on({PARA_INTO, PARA_ONES_RULE});
         },
         ""},
        {"no_fapl, back_sub by default",
         [&] {
             // back_sub is set by default, so this row gets the second warning without naming the
             // flag. The next row has to clear back_sub to see the for_sub_fpa warning alone.
             on({BINARY_RES, NO_FAPL});
         },
         "\nWARNING: NO_FAPL is set, but HYPER_RES is clear.\n"
         "\nWARNING: NO_FAPL and BACK_SUB are both set.\n"},
        {"no_fapl with hyper_res and for_sub_fpa",
         [&] {
             on({HYPER_RES, NO_FAPL, FOR_SUB_FPA});
             Flags[BACK_SUB].val = 0;
         },
         "\nWARNING: NO_FAPL and FOR_SUB_FPA are both set.\n"},
        {"knuth_bendix without lrpo",
         [&] {
             on({PARA_FROM, KNUTH_BENDIX});
         },
         "\nWARNING: KNUTH_BENDIX is set and LRPO is clear.\n"},
        {"knuth_bendix with lrpo",
         [&] {
             on({PARA_FROM, KNUTH_BENDIX, LRPO});
         },
         ""},
        {"demod_limit 0",
         [&] {
             // A limit of 0 is taken literally, not as "no limit", which is -1; the warning points
             // to that. The same holds for the two rows that follow.
             on({BINARY_RES});
             Parms[DEMOD_LIMIT].val = 0;
         },
         "\nWARNING: demod_limit=0; set it to -1 for no limit.\n"},
        {"max_literals 0",
         [&] {
             on({BINARY_RES});
             Parms[MAX_LITERALS].val = 0;
         },
         "\nWARNING: max_literals=0; set it to -1 for no limit.\n"},
        {"max_proofs 0",
         [&] {
             on({BINARY_RES});
             Parms[MAX_PROOFS].val = 0;
         },
         "\nWARNING: max_proofs=0; set it to -1 for no limit.\n"},
        {"interactive_given alone",
         [&] {
             on({BINARY_RES, INTERACTIVE_GIVEN});
         },
         ""},
        {"interactive_given with pick_given_ratio",
         [&] {
             on({BINARY_RES, INTERACTIVE_GIVEN});
             Parms[PICK_GIVEN_RATIO].val = 3;
         },
         "WARNING: INTERACTIVE_GIVEN has highest precedence\n         for picking given clause.\n"},
        {"interactive_given with sos_queue",
         [&] {
             on({BINARY_RES, INTERACTIVE_GIVEN, SOS_QUEUE});
         },
         "WARNING: INTERACTIVE_GIVEN has highest precedence\n         for picking given clause.\n"},
        {"interactive_given with sos_stack",
         [&] {
             on({BINARY_RES, INTERACTIVE_GIVEN, SOS_STACK});
         },
         "WARNING: INTERACTIVE_GIVEN has highest precedence\n         for picking given clause.\n"},
        {"pick_given_ratio alone",
         [&] {
             on({BINARY_RES});
             Parms[PICK_GIVEN_RATIO].val = 3;
         },
         ""},
        {"pick_given_ratio with sos_queue",
         [&] {
             on({BINARY_RES, SOS_QUEUE});
             Parms[PICK_GIVEN_RATIO].val = 3;
         },
         "\nWARNING: SOS_QUEUE has priority over PICK_GIVEN_RATIO.\n"},
        {"pick_given_ratio with sos_stack and sos_queue",
         [&] {
             // Both flags compete with the ratio, but only sos_stack is named in the first
             // warning. The second then reports the conflict between the two flags.
             on({BINARY_RES, SOS_STACK, SOS_QUEUE});
             Parms[PICK_GIVEN_RATIO].val = 3;
         },
         "\nWARNING: SOS_STACK has priority over PICK_GIVEN_RATIO.\n"
         "\nWARNING, SOS_QUEUE has priority over SOS_STACK.\n"},
        {"sos_stack with input_sos_first",
         [&] {
             on({BINARY_RES, SOS_STACK, INPUT_SOS_FIRST});
         },
         "\nWARNING, INPUT_SOS_FIRST ignored, because SOS_STACK is set.\n"},
        {"input_sos_first alone",
         [&] {
             on({BINARY_RES, INPUT_SOS_FIRST});
         },
         ""},
        {"para_all with detailed_history",
         [&] {
             // detailed_history is set by default, so it need not be switched on here; the next
             // row clears it to silence the warning.
             on({PARA_FROM, PARA_ALL});
         },
         "\nWARNING, detailed paramod history is ignored when para_all is set.\n"},
        {"para_all without detailed_history",
         [&] {
             on({PARA_FROM, PARA_ALL});
             Flags[DETAILED_HISTORY].val = 0;
         },
         ""},
        {"split_clause with max_seconds",
         [&] {
             on({BINARY_RES, SPLIT_CLAUSE});
             Parms[MAX_SECONDS].val = 10;
         },
         "\nWARNING, with splitting, max_seconds is checked against the wall clock.\n"},
        {"split_atom with max_seconds",
         [&] {
             on({BINARY_RES, SPLIT_ATOM});
             // A limit of 0 seconds still counts as a limit here. Only the default of -1 means
             // none, as the later row without max_seconds shows.
             Parms[MAX_SECONDS].val = 0;
         },
         "\nWARNING, with splitting, max_seconds is checked against the wall clock.\n"},
        {"split_when_given with max_seconds",
         [&] {
             on({BINARY_RES, SPLIT_WHEN_GIVEN});
             Parms[MAX_SECONDS].val = 10;
         },
         "\nWARNING, with splitting, max_seconds is checked against the wall clock.\n"},
        {"split_pos with max_seconds",
         [&] {
             // split_pos by itself does not trigger the wall-clock warning, unlike split_clause,
             // split_atom and split_when_given.
             on({BINARY_RES, SPLIT_POS});
             Parms[MAX_SECONDS].val = 10;
         },
         ""},
        {"split_clause without max_seconds",
         [&] {
             on({BINARY_RES, SPLIT_CLAUSE});
         },
         ""},
        {"several, in order",
         [&] {
             // The warnings appear in the order of the checks, not in the order in which the
             // options are set here: max_proofs is changed before demod_limit but reported after
             // it.
             on({SOS_STACK, INPUT_SOS_FIRST, INTERACTIVE_GIVEN, KNUTH_BENDIX});
             Parms[MAX_PROOFS].val = 0;
             Parms[DEMOD_LIMIT].val = 0;
         },
         std::string(no_rules) + "\nWARNING: KNUTH_BENDIX is set and LRPO is clear.\n"
                                 "\nWARNING: demod_limit=0; set it to -1 for no limit.\n"
                                 "\nWARNING: max_proofs=0; set it to -1 for no limit.\n"
                                 "WARNING: INTERACTIVE_GIVEN has highest precedence\n         for "
                                 "picking given clause.\n"
                                 "\nWARNING, INPUT_SOS_FIRST ignored, because SOS_STACK is set.\n"},
    };
    for (const auto &c : cases) {
        option_defaults();
        c.prepare();
        // Taken after prepare, so the comparison below shows that warn_option_conflicts only
        // reports and does not repair the options it complains about.
        const option_values before = snapshot();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        warn_option_conflicts();
        // Text still waiting in the stdout buffer has to be written out before the captured output
        // is read, or a message on the wrong stream could be missed.
        std::fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(snapshot() == before);
        // These warnings are not input errors, so even a row with several of them leaves the
        // counter at zero.
        EXPECT_EQ(input_error_count, 0);
    }
}

// Commands read from text, run the way the input reader runs them: the message of the
// command, the echo of an accepted one, then its dependents.
std::string run_commands(const char *text)
{
    std::FILE *in = std::tmpfile();
    std::fputs(text, in);
    // Goes back to the start for reading. Switching a stream from writing to reading also requires
    // such a repositioning in between.
    std::rewind(in);
    std::string out = captured([&](std::FILE *fp) {
        // The loop ends when read_term returns null. The check of rc after the loop then tells a
        // normal end of the input from a failed read, which would also end the loop.
        int rc = 1;
        for (term *t; (t = read_term(in, &rc, fp)) != nullptr;) {
            const char *name = symbol_name(t->sym_num);
            int slot = -1;
            // Everything that is not assign goes to flag_command, and any word but set counts as
            // clear. The text must therefore consist of these three commands.
            if (std::strcmp(name, "assign") == 0)
                slot = parameter_command(fp, t);
            else
                slot = flag_command(fp, t, std::strcmp(name, "set") == 0);
            // A command that only warned has a slot too, so it is echoed after its warning; a
            // rejected one leaves just its error line.
            if (slot >= 0) {
                print_term_period(fp, t);
                // Parameters have no dependents to apply, and a parameter's slot number would mean
                // an unrelated flag here.
                if (std::strcmp(name, "assign") != 0)
                    apply_flag_dependents(fp, slot);
            }
            zap_term(t);
        }
        EXPECT_EQ(rc, 1);
    });
    std::fclose(in);
    return out;
}

TEST_F(OptionsTest, CommandsReadFromText)
{
    // Standard error is captured to check the note for lex_rpo, which does not go to the stream
    // that run_commands collects.
    testing::internal::CaptureStderr();
    std::string out = run_commands("set(binary_res).\n"
                                   "set(print_given).\n"
                                   "assign(max_mem, +50000).\n"
                                   "assign(max_weight, -2147483647).\n"
                                   "assign(max_weight, -2147483648).\n"
                                   "assign(max_gen, 99999999999).\n"
                                   "assign(max_mem, 12x).\n"
                                   "set(lex_rpo).\n"
                                   "clear(binary_res).\n");
    std::string err = testing::internal::GetCapturedStderr();
    // The echo prints the term as it was read, so "+50000" keeps its sign although the stored
    // value is 50000, and the blank after the comma is gone.
    EXPECT_EQ(out, "set(binary_res).\n"
                   "   dependent: set(factor).\n"
                   "   dependent: set(unit_deletion).\n"
                   "WARNING: set(print_given) flag already set.\n"
                   "set(print_given).\n"
                   "assign(max_mem,+50000).\n"
                   "assign(max_weight,-2147483647).\n"
                   "ERROR: assign(max_weight,-2147483648) integer must be in range "
                   "[-2147483647,2147483647].\n"
                   "ERROR: assign(max_gen,99999999999) integer must be in range [-1,2147483647].\n"
                   "ERROR: assign(max_mem,12x) second argument must be integer.\n"
                   "ERROR: set(lex_rpo) flag name not found.\n"
                   "clear(binary_res).\n");
    EXPECT_EQ(err, "\nERROR, flag `lex_rpo' has been changed to `lrpo'.\n");
    // The four errors are max_weight below its range, max_gen above its range, max_mem with 12x,
    // and the unknown lex_rpo. The warning for print_given is not counted.
    EXPECT_EQ(input_error_count, 4);
    EXPECT_EQ(parm(MAX_MEM), 50000);
    // The rejected assign of -2147483648 comes after the accepted one and must leave its value in
    // place. In the same way max_mem keeps 50000 after 12x, and max_gen keeps its default.
    EXPECT_EQ(parm(MAX_WEIGHT), -2147483647);
    EXPECT_EQ(parm(MAX_GEN), -1);
    EXPECT_EQ(flag(BINARY_RES), 0);
    EXPECT_EQ(flag(FACTOR), 1);
    EXPECT_EQ(flag(UNIT_DELETION), 1);
}

} // namespace
