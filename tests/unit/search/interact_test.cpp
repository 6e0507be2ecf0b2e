// The terminal dialogues on given streams, the answer words, the options refused at
// the terminal, and the display-tool log.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/options.h"
#include "search/interact.h"

namespace tarlo {
namespace {

// A read stream over text (kept alive by the caller).
std::FILE *input_of(std::string &text)
{
    return fmemopen(text.data(), text.size(), "r");
}

struct captured
{
    char *buf = nullptr;
    std::size_t len = 0;
    std::FILE *fp = open_memstream(&buf, &len);
    ~captured() { std::free(buf); }
    // Valid once the stream is closed (the dialogues close it themselves).
    std::string text() const { return std::string(buf, len); }
};

int count(const std::string &s, const std::string &what)
{
    int n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        n++;
    return n;
}

TEST(AnswerWord, BlankDelimitedAndBoundedTo255Characters)
{
    std::string text = "  12\t-1\n" + std::string(300, '7') + " " + std::string(255, 'y') + "\n";
    std::FILE *fp = input_of(text);
    char word[MAX_ANSWER_WORD + 1];
    int too_long = -1;
    ASSERT_EQ(read_answer_word(fp, word, &too_long), 1);
    EXPECT_STREQ(word, "12");
    EXPECT_EQ(too_long, 0);
    ASSERT_EQ(read_answer_word(fp, word, &too_long), 1);
    EXPECT_STREQ(word, "-1");
    // The whole over-long word is consumed; what is kept fills the buffer exactly.
    ASSERT_EQ(read_answer_word(fp, word, &too_long), 1);
    EXPECT_EQ(std::string(word), std::string(255, '7'));
    EXPECT_EQ(too_long, 1);
    ASSERT_EQ(read_answer_word(fp, word, &too_long), 1);
    EXPECT_EQ(std::string(word), std::string(255, 'y'));
    EXPECT_EQ(too_long, 0);
    EXPECT_EQ(read_answer_word(fp, word, &too_long), 0);
    EXPECT_EQ(read_answer_word(fp, word, &too_long), 0);
    std::fclose(fp);
}

// End of file at the prompt ends the dialogue with no clause, once; it is not read
// as a word that is not an integer, again and again.
TEST(AskGivenClause, EndOfFileAtThePromptGivesNoClause)
{
    Flags[INTERACTIVE_GIVEN].val = 1;
    std::string text = "abc 2147483648 " + std::string(256, '5') + "\n";
    captured out;
    EXPECT_EQ(ask_given_clause_on(input_of(text), out.fp), nullptr);
    std::string s = out.text();
    EXPECT_EQ(count(s, "\n? "), 4);
    EXPECT_EQ(count(s, "Not an integer: "), 3);
    EXPECT_NE(s.find("\nNot an integer: \"2147483648\", try again.\n"), std::string::npos);
    EXPECT_NE(s.find("\nNot an integer: \"" + std::string(255, '5') + "\", try again.\n"),
              std::string::npos);
    // The mode stays on: only the answer 0 turns it off.
    EXPECT_EQ(flag(INTERACTIVE_GIVEN), 1);
    Flags[INTERACTIVE_GIVEN].val = 0;
}

TEST(AskGivenClause, ZeroTurnsTheModeOff)
{
    Flags[INTERACTIVE_GIVEN].val = 1;
    std::string text = "0\n";
    captured out;
    EXPECT_EQ(ask_given_clause_on(input_of(text), out.fp), nullptr);
    EXPECT_EQ(flag(INTERACTIVE_GIVEN), 0);
    EXPECT_NE(out.text().find("\nTurning off interactive_given mode.\n"), std::string::npos);
}

TEST(Interaction, OptionsThatShapeTheIndexesAreNamed)
{
    for (const char *name : {"for_sub",
                             "back_sub",
                             "for_sub_fpa",
                             "unit_deletion",
                             "no_fapl",
                             "no_fanl",
                             "para_into",
                             "para_from",
                             "para_from_left",
                             "para_into_right",
                             "para_from_vars",
                             "para_into_units_only",
                             "para_skip_skolem",
                             "para_ones_rule",
                             "back_demod",
                             "index_for_back_demod",
                             "really_delete_clauses",
                             "hyper_symmetry_kludge",
                             "demod_linear",
                             "fpa_literals",
                             "fpa_terms"})
        EXPECT_EQ(shapes_indexes(name), 1) << name;
    for (const char *name : {"print_kept", "binary_res", "max_weight", "stats_level", "para_nosuch",
                             "paramodulation", ""})
        EXPECT_EQ(shapes_indexes(name), 0) << name;
}

// A refused option keeps its value and is not recorded; an accepted one is changed;
// a malformed command and end of file end nothing but the dialogue.
TEST(Interaction, RefusesIndexOptionsAndEndsAtEndOfFile)
{
    int for_sub = flag(FOR_SUB);
    int fpa_terms = parm(FPA_TERMS);
    int print_kept = flag(PRINT_KEPT);
    std::string text = "set(for_sub).\nclear(for_sub).\nassign(fpa_terms, 3).\n"
                       "clear(print_kept).\np(.\n";
    captured out;
    interact_on(input_of(text), out.fp);
    std::string s = out.text();
    EXPECT_EQ(flag(FOR_SUB), for_sub);
    EXPECT_EQ(parm(FPA_TERMS), fpa_terms);
    EXPECT_EQ(flag(PRINT_KEPT), 0);
    EXPECT_EQ(count(s, " for_sub cannot be changed during the search: it shapes the indexes.\n"),
              2);
    EXPECT_EQ(count(s, " fpa_terms cannot be changed during the search"), 1);
    EXPECT_EQ(count(s, " Malformed term.\n"), 1);
    EXPECT_EQ(count(s, " Received end-of-file character.\n"), 1);
    EXPECT_EQ(count(s, " ok.\n> "), 5);
    Flags[PRINT_KEPT].val = print_kept;
}

// Runs f in a fresh empty folder, then comes back.
template <typename F> void in_empty_folder(F f)
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char dir[] = "/tmp/tarlo_vlog_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    f();
    ASSERT_EQ(chdir(cwd), 0);
    std::string cleanup = std::string("rm -rf ") + dir;
    ASSERT_EQ(std::system(cleanup.c_str()), 0);
}

std::string read_all(const char *path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(VizorLog, PlantedLinkOrFileIsNeverWrittenThrough)
{
    in_empty_folder([] {
        std::string name = "Vlog_" + std::to_string(getpid());
        {
            std::ofstream("victim") << "keep\n";
        }
        ASSERT_EQ(symlink("victim", name.c_str()), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(open_vizor_log(), nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(err, "WARNING"), 1);
        EXPECT_NE(err.find(name), std::string::npos);
        EXPECT_EQ(read_all("victim"), "keep\n");

        // A dangling link is not followed either.
        ASSERT_EQ(unlink(name.c_str()), 0);
        ASSERT_EQ(symlink("nowhere", name.c_str()), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(open_vizor_log(), nullptr);
        testing::internal::GetCapturedStderr();
        struct stat st;
        EXPECT_NE(stat("nowhere", &st), 0);

        // Without records there is nothing to write.
        write_vizor_record(nullptr);
    });
}

TEST(VizorLog, FreshLogHasTwelveLinesPerRecord)
{
    in_empty_folder([] {
        std::string name = "Vlog_" + std::to_string(getpid());
        std::FILE *fp = open_vizor_log();
        ASSERT_NE(fp, nullptr);
        write_vizor_record(fp);
        write_vizor_record(fp);
        std::fclose(fp);
        std::string log = read_all(name.c_str());
        EXPECT_EQ(count(log, "\n"), 24);
        EXPECT_EQ(log.rfind("given ", 0), 0u);
        EXPECT_EQ(count(log, "\nsys-time "), 2);
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777 & ~0644, 0u);
    });
}

} // namespace
} // namespace tarlo
