/*
 * Checks the symbol table: how numbers are issued, which entry a name and arity lead to, and which
 * warnings a new symbol causes. A symbol's number decides its bucket, and the order of a bucket
 * walk decides which earlier symbol a multiple arity warning names, so several tests steer the
 * number counter first. Table and counter live on from test to test within the process, which is
 * why tests use names of their own and compare numbers relative to one another. Checks that end
 * the run, empty the table or need a fresh counter are done in child processes.
 */
#include "core/symbols.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/options.h"
#include "base/stop.h"

namespace tarlo {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

class SymbolsTest : public testing::Test
{
  protected:
    // Options and the arity switch are reset for each test, but symbols entered by earlier tests
    // stay. Declaring the built-ins again is harmless because those already present are found, not
    // added.
    void SetUp() override
    {
        option_defaults();
        declare_builtin_symbols();
        arity_check_active = 0;
    }
    void TearDown() override { arity_check_active = 0; }
};

// The first pair is the symbol already in the table, the second the one just entered. Tests
// compare the whole captured text, so the alert character and blank lines count too.
std::string multiple_arity_warning(const char *n1, int a1, const char *n2, int a2)
{
    char buf[600];
    std::snprintf(buf, sizeof buf, "%c\n\nWARNING, multiple arity: %s/%d, %s/%d.\n\n", alert_char,
                  n1, a1, n2, a2);
    return buf;
}

std::string unrecognized_warning(const char *name)
{
    char buf[600];
    std::snprintf(buf, sizeof buf, "%c\n\nWARNING, unrecognized $ symbol: %s.\n\n", alert_char,
                  name);
    return buf;
}

// The last entry of another arity with this name in a walk of the buckets.
const sym_ent *last_same_name_by_scan(const char *name, int arity)
{
    const sym_ent *last = nullptr;
    // The walk is not stopped at the first match: each later match replaces the one before, which
    // leaves the entry met last.
    for_each_symbol([&](const sym_ent *p) {
        if (std::strcmp(p->name, name) == 0 && p->arity != arity)
            last = p;
    });
    return last;
}

// Takes numbers until the next one issued would be in the given bucket.
void advance_to_bucket(int bucket)
{
    // A trial number is consumed; that is fine, numbers need not be dense.
    for (;;) {
        // The number just taken cannot be used for the target, so the test is on its successor,
        // with the same skip over multiples of 256 that new_sym_num makes. If 255 is taken, for
        // example, the next is 257, not 256. The caller must enter its symbol straight away,
        // before anything else takes a number.
        int n = new_sym_num();
        int next = n + 1;
        if ((next & 0xff) == 0)
            next++;
        if (next % SYM_TAB_SIZE == bucket)
            return;
    }
}

TEST_F(SymbolsTest, NumbersSkipMultiplesOf256)
{
    int n = new_sym_num();
    // Stops two short of a multiple of 256, so the next two numbers show the skip: after 254 come
    // 255 and then 257.
    while ((n & 0xff) != 254)
        n = new_sym_num();
    EXPECT_EQ(new_sym_num(), n + 1);
    EXPECT_EQ(new_sym_num(), n + 3);
    int prev = n + 3;
    // 600 numbers cross at least two multiples of 256, wherever the counter stands.
    for (int i = 0; i < 600; i++) {
        int m = new_sym_num();
        EXPECT_NE(m & 0xff, 0) << m;
        EXPECT_EQ(m, (prev & 0xff) == 255 ? prev + 2 : prev + 1);
        prev = m;
    }
}

TEST_F(SymbolsTest, NumbersStopAt65535)
{
    // In a child, so the shared counter of this process is untouched.
    EXPECT_EXIT(
        {
            int last = 0;
            for (;;) {
                last = new_sym_num();
                // 65535 has low byte 255, so it is a number that can be issued, and it must be
                // handed out before the next call ends the run. The printed line proves that the
                // limit was reached and not missed by one.
                if (last == MAX_SYM_NUM) {
                    std::fprintf(stderr, "reached %d\n", last);
                    new_sym_num();
                }
            }
        },
        testing::ExitedWithCode(ABNORMAL_END_EXIT), "reached 65535\n(.|\n)*too many symbols");
}

struct builtin_case
{
    const char *name;
    int arity;
    int eval_code;
};

// The order of the rows matters: each symbol must have the number following that of the row
// before. An eval code of 0 marks a symbol that is not evaluated.
const builtin_case builtin_cases[] = {
    {"$cons", 2, 0},           {"$nil", 0, 0},
    {"$IGNORE", 1, 0},         {"$CHR", 1, 0},
    {"$dots", 1, 0},           {"$", 1, 0},
    {"$SUM", 2, 1001},         {"$PROD", 2, 1002},
    {"$DIFF", 2, 1003},        {"$DIV", 2, 1004},
    {"$MOD", 2, 1005},         {"$EQ", 2, 1006},
    {"$NE", 2, 1007},          {"$LT", 2, 1008},
    {"$LE", 2, 1009},          {"$GT", 2, 1010},
    {"$GE", 2, 1011},          {"$AND", 2, 1012},
    {"$OR", 2, 1013},          {"$NOT", 1, 1014},
    {"$TRUE", 1, 1028},        {"$T", 0, 1022},
    {"$F", 0, 1023},           {"$ID", 2, 1016},
    {"$LNE", 2, 1017},         {"$LLT", 2, 1018},
    {"$LLE", 2, 1019},         {"$LGT", 2, 1020},
    {"$LGE", 2, 1021},         {"$BIT_AND", 2, 1030},
    {"$BIT_OR", 2, 1031},      {"$BIT_XOR", 2, 1032},
    {"$BIT_NOT", 1, 1033},     {"$SHIFT_LEFT", 2, 1034},
    {"$SHIFT_RIGHT", 2, 1035}, {"$INT_TO_BITS", 1, 1049},
    {"$BITS_TO_INT", 1, 1050}, {"$IF", 3, 1015},
    {"$NEXT_CL_NUM", 0, 1024}, {"$ATOMIC", 1, 1025},
    {"$INT", 1, 1026},         {"$BITS", 1, 1048},
    {"$VAR", 1, 1027},         {"$GROUND", 1, 1036},
    {"$OUT", 1, 1029},         {"$FSUM", 2, 1037},
    {"$FPROD", 2, 1038},       {"$FDIFF", 2, 1039},
    {"$FDIV", 2, 1040},        {"$FEQ", 2, 1041},
    {"$FNE", 2, 1042},         {"$FLT", 2, 1043},
    {"$FLE", 2, 1044},         {"$FGT", 2, 1045},
    {"$FGE", 2, 1046},         {"$COMMON_EXPRESSION", 3, 1047},
    {"$RENAME", 2, 1051},      {"$UNIQUE_NUM", 0, 1052},
};

TEST_F(SymbolsTest, BuiltinsInOrderWithEvalCodes)
{
    // The list symbols are the first built-ins; the rest follow in order.
    int prev = 0;
    for (const builtin_case &b : builtin_cases) {
        int n = find_or_add_symbol(b.name, b.arity);
        SCOPED_TRACE(b.name);
        EXPECT_EQ(symbol_eval_code(n), b.eval_code);
        // The first row has no predecessor. Its own number is not fixed here, since it depends on
        // what this process issued before.
        if (prev != 0) {
            EXPECT_EQ(n, (prev & 0xff) == 255 ? prev + 2 : prev + 1);
        }
        prev = n;
    }
    EXPECT_EQ(cons_sym_num, find_or_add_symbol("$cons", 2));
    EXPECT_EQ(nil_sym_num, find_or_add_symbol("$nil", 0));
    EXPECT_EQ(ignore_sym_num, find_or_add_symbol("$IGNORE", 1));
    EXPECT_EQ(chr_sym_num, find_or_add_symbol("$CHR", 1));
    EXPECT_EQ(dots_sym_num, find_or_add_symbol("$dots", 1));
    EXPECT_STREQ(symbol_name(cons_sym_num), "$cons");

    // A second declaration makes no twins.
    int before = new_sym_num();
    // Had the second declaration entered even one symbol, it would have taken a number, and the
    // next number issued would be further from the one taken before it.
    declare_builtin_symbols();
    EXPECT_EQ(new_sym_num(), before + ((before & 0xff) == 255 ? 2 : 1));
}

// The duplicated descriptor shares its file offset with the temporary file, so ftell on that file
// tells how many bytes went to stderr during the declaration. Zero means the $ names passed
// without an unrecognized symbol warning. The result is printed only after the real stderr is
// back, where the death test can match it.
TEST_F(SymbolsTest, BuiltinsEnteredWithoutNameChecks)
{
    // In a child with an empty table; its stderr goes to a file we read back, since
    // the death test holds the usual capture.
    EXPECT_EXIT(
        {
            free_symbol_table();
            std::FILE *tmp = std::tmpfile();
            int saved = dup(fileno(stderr));
            std::fflush(stderr);
            dup2(fileno(tmp), fileno(stderr));
            declare_builtin_symbols();
            std::fflush(stderr);
            dup2(saved, fileno(stderr));
            long written = std::ftell(tmp);
            std::fprintf(stderr, "written=%ld %s/%d\n", written, symbol_name(cons_sym_num),
                         symbol_arity(cons_sym_num));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^written=0 \\$cons/2\n$");
}

// The program replaces itself with a new run limited to the SymbolsFresh test, so exit code 0
// means that test passed. Codes 3 and 4 tell a failed path lookup from a failed exec. The
// environment variable is what keeps the inner test from skipping itself.
TEST_F(SymbolsTest, FirstBuiltinNumbersInFreshProcess)
{
    // A child started afresh from this executable sees the counter at 0.
    EXPECT_EXIT(
        {
            // Re-run only this check in a brand new image of the program.
            char self[4096];
            ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
            if (len <= 0)
                std::exit(3);
            self[len] = '\0';
            setenv("TARLO_CORE_FRESH_CHECK", "1", 1);
            execl(self, self, "--gtest_filter=SymbolsFresh.*", static_cast<char *>(nullptr));
            std::exit(4);
        },
        testing::ExitedWithCode(0), "");
}

// Runs as a test of its own only when started by the check above.
TEST(SymbolsFresh, BuiltinsGetFirstNumbers)
{
    // In an ordinary run other tests may already have taken numbers, and the absolute values below
    // would not hold.
    if (!std::getenv("TARLO_CORE_FRESH_CHECK"))
        GTEST_SKIP() << "runs only in a fresh process";
    option_defaults();
    declare_builtin_symbols();
    EXPECT_EQ(cons_sym_num, 1);
    EXPECT_EQ(nil_sym_num, 2);
    EXPECT_EQ(ignore_sym_num, 3);
    EXPECT_EQ(chr_sym_num, 4);
    EXPECT_EQ(dots_sym_num, 5);
    // $SUM is the seventh built-in and $UNIQUE_NUM the 58th. No multiple of 256 lies below them,
    // so number and position agree.
    EXPECT_EQ(find_or_add_symbol("$SUM", 2), 7);
    EXPECT_EQ(find_or_add_symbol("$UNIQUE_NUM", 0), 58);
    // The 255th number issued is 255; the next is 257.
    int n = 0;
    while (n < 255)
        n = new_sym_num();
    EXPECT_EQ(n, 255);
    EXPECT_EQ(new_sym_num(), 257);
}

TEST_F(SymbolsTest, NewSymbolFieldsAndLookup)
{
    Parms[NEW_SYMBOL_LEX_POSITION].val = 5;
    int n = find_or_add_symbol("sy_fresh", 3);
    sym_ent *e = symbol_entry(n);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sym_num, n);
    EXPECT_EQ(e->arity, 3);
    // The lex value is twice the parameter less one: 2 * 5 - 1 = 9.
    EXPECT_EQ(e->lex_val, 9);
    EXPECT_EQ(e->lrpo_status, 1);
    EXPECT_EQ(e->eval_code, 0);
    EXPECT_EQ(e->skolem, 0);
    EXPECT_EQ(e->is_op, 0);
    EXPECT_STREQ(symbol_name(n), "sy_fresh");
    EXPECT_EQ(symbol_arity(n), 3);
    EXPECT_EQ(find_or_add_symbol("sy_fresh", 3), n);
    EXPECT_TRUE(symbol_name_used("sy_fresh"));
    // A name counts as used only when it matches in full, not as a prefix of another.
    EXPECT_FALSE(symbol_name_used("sy_fres"));

    option_defaults();
    int m = find_or_add_symbol("sy_fresh_default", 0);
    // With the default parameter the same rule gives 2147483645, which still fits in an int.
    EXPECT_EQ(symbol_entry(m)->lex_val, 2 * 1073741823 - 1);
}

TEST_F(SymbolsTest, MissingNumbers)
{
    // Multiples of 256 are never issued, and -1 and 70000 lie outside the range of symbol numbers.
    // These lookups answer with null, an empty name or -1 and do not end the run, unlike the
    // skolem calls tested next.
    for (int n : {0, 256, 512, -1, 70000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(symbol_entry(n), nullptr);
        EXPECT_STREQ(symbol_name(n), "");
        EXPECT_EQ(symbol_arity(n), -1);
        EXPECT_EQ(symbol_eval_code(n), -1);
    }
}

TEST_F(SymbolsTest, SkolemMark)
{
    int n = find_or_add_symbol("sy_sk", 1);
    EXPECT_EQ(is_skolem(n), 0);
    mark_as_skolem(n);
    EXPECT_EQ(is_skolem(n), 1);
    // For the skolem calls a number without a symbol is fatal, so both are run in a child.
    EXPECT_EXIT(is_skolem(256), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "is_skolem, no symbol for 256\\.");
    EXPECT_EXIT(mark_as_skolem(512), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                "mark_as_skolem, no symbol for 512\\.");
}

TEST_F(SymbolsTest, MultipleArityWarningNeedsFlagAndActiveList)
{
    struct mode
    {
        int check_arity;
        int active;
        bool warns;
    };
    const mode modes[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    int k = 0;
    for (const mode &m : modes) {
        // Each mode needs a new name. With a reused one, the second arity would already be in the
        // table and the lookup would find it without any check.
        std::string name = "sy_ma" + std::to_string(k++);
        SCOPED_TRACE(name);
        Flags[CHECK_ARITY].val = m.check_arity;
        arity_check_active = 0;
        // The first arity goes in with the check off, so that only the second lookup is under
        // test.
        int f1 = find_or_add_symbol(name.c_str(), 1);
        arity_check_active = m.active;
        CaptureStderr();
        int f2 = find_or_add_symbol(name.c_str(), 2);
        std::string err = GetCapturedStderr();
        // The warning is advice only: the second symbol is entered whether or not it is given.
        EXPECT_NE(f1, f2);
        EXPECT_EQ(symbol_arity(f2), 2);
        EXPECT_EQ(err, m.warns ? multiple_arity_warning(name.c_str(), 1, name.c_str(), 2) : "");
        // Finding either again says nothing.
        CaptureStderr();
        EXPECT_EQ(find_or_add_symbol(name.c_str(), 1), f1);
        EXPECT_EQ(find_or_add_symbol(name.c_str(), 2), f2);
        EXPECT_EQ(GetCapturedStderr(), "");
    }
}

TEST_F(SymbolsTest, MultipleArityExceptions)
{
    arity_check_active = 1;
    // A declared operator of the same name.
    int op1 = find_or_add_symbol("sy_op", 1);
    // The mark sits on the entry already in the table, and that is enough to silence the check
    // when another arity of the name is entered.
    symbol_entry(op1)->is_op = 1;
    CaptureStderr();
    find_or_add_symbol("sy_op", 3);
    EXPECT_EQ(GetCapturedStderr(), "");

    // The sequent and quantifier heads; no $ warning either.
    for (const char *name : {"$Quantified", "$Hyps", "$Concs"}) {
        // The check is still active here, so the silence comes from the names themselves. Arities
        // 11 and 12 are both new, so each lookup enters a symbol.
        SCOPED_TRACE(name);
        CaptureStderr();
        int a = find_or_add_symbol(name, 11);
        int b = find_or_add_symbol(name, 12);
        EXPECT_NE(a, b);
        EXPECT_EQ(GetCapturedStderr(), "");
    }
}

// A number modulo SYM_TAB_SIZE gives the bucket, buckets are walked from 0 upwards, and a new
// entry goes to the front of its chain. The warning names the last entry met that way, which need
// not be the newest or the one with the highest number. The three parts cover a wrap to a lower
// bucket, a shared bucket and a rising bucket.
TEST_F(SymbolsTest, MultipleArityNamesLastSameNameInBucketWalk)
{
    // Entered quietly; only the last lookup of each name checks arities.
    // Lower number in the later bucket: it is met last.
    advance_to_bucket(49);
    int a1 = find_or_add_symbol("sy_walk_a", 1);
    int a2 = find_or_add_symbol("sy_walk_a", 2);
    ASSERT_EQ(a1 % SYM_TAB_SIZE, 49);
    // The second number has wrapped round to a low bucket, so the walk meets arity 2 first and
    // arity 1 last, and the warning names arity 1.
    ASSERT_LT(a2 % SYM_TAB_SIZE, 49);
    arity_check_active = 1;
    CaptureStderr();
    find_or_add_symbol("sy_walk_a", 3);
    arity_check_active = 0;
    EXPECT_EQ(GetCapturedStderr(), multiple_arity_warning("sy_walk_a", 1, "sy_walk_a", 3));

    // Both in one bucket: the older one is behind the newer and is met last.
    advance_to_bucket(7);
    int b1 = find_or_add_symbol("sy_walk_b", 1);
    advance_to_bucket(7);
    int b2 = find_or_add_symbol("sy_walk_b", 2);
    // Without a shared bucket the case would test the order of buckets again, not the order within
    // a chain.
    ASSERT_EQ(b1 % SYM_TAB_SIZE, b2 % SYM_TAB_SIZE);
    arity_check_active = 1;
    CaptureStderr();
    find_or_add_symbol("sy_walk_b", 5);
    arity_check_active = 0;
    EXPECT_EQ(GetCapturedStderr(), multiple_arity_warning("sy_walk_b", 1, "sy_walk_b", 5));

    // Higher number in the later bucket.
    advance_to_bucket(3);
    find_or_add_symbol("sy_walk_c", 1);
    advance_to_bucket(20);
    find_or_add_symbol("sy_walk_c", 2);
    arity_check_active = 1;
    CaptureStderr();
    find_or_add_symbol("sy_walk_c", 0);
    // Bucket 20 comes after bucket 3, so this time the newer symbol, of arity 2, is the one named.
    // TearDown switches the check off again.
    EXPECT_EQ(GetCapturedStderr(), multiple_arity_warning("sy_walk_c", 2, "sy_walk_c", 0));
}

TEST_F(SymbolsTest, ManySameNameSymbolsAgreeWithBucketWalk)
{
    arity_check_active = 1;
    // Arities spread over every bucket, several per bucket.
    for (int arity = 0; arity < 160; arity++) {
        // The expected entry is looked up before the insertion, as the new symbol would change the
        // walk. For arity 0 there is no earlier symbol of the name, so no warning is due.
        const sym_ent *expect = last_same_name_by_scan("sy_many", arity);
        CaptureStderr();
        int n = find_or_add_symbol("sy_many", arity);
        std::string err = GetCapturedStderr();
        ASSERT_EQ(err,
                  expect ? multiple_arity_warning("sy_many", expect->arity, "sy_many", arity) : "")
            << arity;
        EXPECT_EQ(symbol_arity(n), arity);
    }
    // Every pair is found again.
    for (int arity = 0; arity < 160; arity++) {
        int n = find_or_add_symbol("sy_many", arity);
        EXPECT_STREQ(symbol_name(n), "sy_many");
        EXPECT_EQ(symbol_arity(n), arity);
    }
}

TEST_F(SymbolsTest, DollarNames)
{
    // Three kinds of name pass without a warning: fixed names such as $NUCLEUS; names that begin
    // with $Quantified, $ANS, $Ans or $ans; and $, $c or $f followed by an integer with an
    // optional sign. The last entry shows that the integer may be too large for an int.
    const char *silent[] = {"$Quantified", "$QuantifiedX", "$ANSWER",
                            "$Ans",        "$ans_1",       "$NUCLEUS",
                            "$BOTH",       "$LINK",        "$SATELLITE",
                            "$FSUB",       "$BSUB",        "$EQUIV",
                            "$Concs",      "$Hyps",        "$c12",
                            "$f3",         "$c-4",         "$f+0",
                            "$7",          "$-7",          "$c99999999999999999999"};
    for (const char *name : silent) {
        SCOPED_TRACE(name);
        CaptureStderr();
        int n = find_or_add_symbol(name, 0);
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_STREQ(symbol_name(n), name);
    }
    // Near misses of the silent names: $c and $f without digits, digits with a tail, a sign alone,
    // a longer $NUCLEUSX, and names in the wrong case.
    const char *warned[] = {"$BAR",      "$c",       "$f",   "$c1x", "$x12",
                            "$NUCLEUSX", "$nucleus", "$1.5", "$+",   "$hyps"};
    for (const char *name : warned) {
        SCOPED_TRACE(name);
        CaptureStderr();
        int n = find_or_add_symbol(name, 1);
        EXPECT_EQ(GetCapturedStderr(), unrecognized_warning(name));
        EXPECT_STREQ(symbol_name(n), name);
        // Usable all the same, and warned about only once.
        CaptureStderr();
        // The check belongs to entering a symbol, so finding it again prints nothing.
        EXPECT_EQ(find_or_add_symbol(name, 1), n);
        EXPECT_EQ(GetCapturedStderr(), "");
    }
}

TEST_F(SymbolsTest, EvaluableSymbolsSeen)
{
    // Cleared by hand so that the assertions below depend only on the lookups made here.
    evaluable_symbols_seen = 0;
    find_or_add_symbol("$cons", 2);
    find_or_add_symbol("sy_plain", 2);
    EXPECT_EQ(evaluable_symbols_seen, 0);
    // Another arity of an evaluable name is a different, plain symbol.
    CaptureStderr();
    find_or_add_symbol("$SUM", 3);
    GetCapturedStderr();
    EXPECT_EQ(evaluable_symbols_seen, 0);
    // $SUM with arity 2 is in the table since SetUp, so the flag must be set when an evaluable
    // symbol is found, not just when one is entered.
    find_or_add_symbol("$SUM", 2);
    EXPECT_EQ(evaluable_symbols_seen, 1);
    evaluable_symbols_seen = 0;
}

TEST_F(SymbolsTest, LongNamesAreCutNotOverflowed)
{
    std::string longname(400, 'q');
    longname += "_sy";
    int n = find_or_add_symbol(longname.c_str(), 0);
    // The 403 characters are cut to what the name array holds, less one for the terminator.
    EXPECT_EQ(std::strlen(symbol_name(n)), sizeof(sym_ent::name) - 1);
    EXPECT_EQ(std::string(symbol_name(n)), longname.substr(0, sizeof(sym_ent::name) - 1));
    // The same long name finds the same entry.
    EXPECT_EQ(find_or_add_symbol(longname.c_str(), 0), n);
    EXPECT_TRUE(symbol_name_used(longname.c_str()));

    // 256 characters, the most an input rewrite makes, are kept whole.
    std::string signed_name = "-" + std::string(255, '9');
    int m = find_or_add_symbol(signed_name.c_str(), 0);
    // A sign and 255 digits make 256 characters, so the name array needs at least 257 bytes.
    EXPECT_EQ(std::string(symbol_name(m)), signed_name);
}

TEST_F(SymbolsTest, PrintSymbolsWalksBuckets)
{
    Parms[NEW_SYMBOL_LEX_POSITION].val = 3;
    int n = find_or_add_symbol("sy_printed", 2);
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&text, &size);
    print_symbols(fp);
    // The stream's buffer and size are final only once it is closed, and the caller then owns the
    // buffer and frees it.
    std::fclose(fp);
    std::string out(text, size);
    std::free(text);

    std::string expected;
    for (int b = 0; b < SYM_TAB_SIZE; b++)
        for (const sym_ent *p = symbol_bucket(b); p; p = p->next) {
            // Checked for each entry on the way, since the expected text takes the buckets as they
            // are and would not show an entry in the wrong chain.
            EXPECT_EQ(p->sym_num % SYM_TAB_SIZE, b);
            expected += std::to_string(p->sym_num) + "  " + p->name + "/" +
                        std::to_string(p->arity) + ", lex_val=" + std::to_string(p->lex_val) + "\n";
        }
    EXPECT_EQ(out, expected);
    // Searched for separately, so that an empty table and empty output could not pass as equal.
    // The lex value is 2 * 3 - 1 = 5.
    EXPECT_NE(out.find(std::to_string(n) + "  sy_printed/2, lex_val=5\n"), std::string::npos);
}

TEST_F(SymbolsTest, FreeSymbolTableEmptiesIt)
{
    // The table is emptied in a child, so the parent keeps its symbols. Afterwards the old number
    // gives an empty name, the name no longer counts as used and the walk meets no entry.
    EXPECT_EXIT(
        {
            int n = find_or_add_symbol("sy_gone", 1);
            free_symbol_table();
            int left = 0;
            for_each_symbol([&](const sym_ent *) { left++; });
            std::fprintf(stderr, "left=%d name=[%s] used=%d\n", left, symbol_name(n),
                         symbol_name_used("sy_gone"));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^left=0 name=\\[\\] used=0\n$");
}

} // namespace
} // namespace tarlo
