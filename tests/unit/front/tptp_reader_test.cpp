// The TPTP reader: each snippet is read as a whole problem and must give exactly the
// listed items of our language (one a line, a leading * for a negated conjecture), or
// the listed outcome with a message that starts with the listed text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "front/tptp_reader.h"

namespace tarlo {
namespace {

// Feeds short problems to tptp_read and checks what comes back, mostly through a table of snippets
// and otherwise by calls written out in the tests. The return value gives the outcome, error text
// goes into the message argument, and the result of a read is left in the global tptp. items_text
// and the symbol and unit name checks depend on that global, so they must run after the read they
// are about and before the next one. Include handling works on real files in a temporary folder,
// while the extension and content checks need no read at all.
struct reader_case
{
    // Used only in failure messages, where it tells which row went wrong.
    const char *name;
    const char *text;
    tptp_outcome outcome;
    // Compared whole for an OK row but only as a prefix for the others, so an error row may stop
    // before the "found ..." part.
    const char *expected; // the items, or the start of the message
};

// Error positions count lines and columns from 1: in "cnf(a,axiom,p(X)." the period is the 17th
// character, hence t.p:1:17. In OK rows that use = or !=, the reflexivity clause X = X comes after
// the problem's own items; the inequalities made for distinct objects do not bring it in by
// themselves.
const reader_case CASES[] = {
    {"cnf roles", "cnf(a, axiom, p(X) | ~q(X,b)). cnf(g, negated_conjecture, ~p(c)).",
     tptp_outcome::OK, "p(X) | -q(X,b).\n*-p(c).\n"},
    {"cnf in brackets, hypothesis, conjecture role",
     "cnf(a,hypothesis,(p | q)). cnf(c,conjecture,~p).", tptp_outcome::OK, "p | q.\n*-p.\n"},
    {"fof quantifiers", "fof(f, axiom, ! [X] : (p(X) => ? [Y,Z] : r(X,Y,Z))).", tptp_outcome::OK,
     "(all X ((p(X) -> (exists Y Z (r(X,Y,Z)))))).\n"},
    {"fof roles taken as axioms",
     "fof(a,definition,p). fof(b,lemma,q). fof(c,theorem,r). fof(d,corollary,s). "
     "fof(e,assumption,t). fof(f,plain,u). fof(g,unknown,v).",
     tptp_outcome::OK, "p.\nq.\nr.\ns.\nt.\nu.\nv.\n"},
    {"several conjectures are proved together",
     "fof(a,axiom,p). fof(c1,conjecture,q). fof(c2,conjecture,r(a)).", tptp_outcome::OK,
     "p.\n*-(q & r(a)).\n"},
    {"fof negated conjecture as given", "fof(n,negated_conjecture,~p).", tptp_outcome::OK,
     "*-(p).\n"},
    {"connectives",
     "fof(a,axiom,(p <~> q) & (p ~| q) & (p ~& q) & (p <= q) & (p <=> ~q) & $true & ~$false).",
     tptp_outcome::OK,
     "(-(p <-> q) & -(p | q) & -(p & q) & (q -> p) & (p <-> -(q)) & $T & -($F)).\n"},
    {"free variables of a fof formula are closed", "fof(a,axiom,p(X,Y) | q(X)).", tptp_outcome::OK,
     "(all X Y (p(X,Y) | q(X))).\n"},
    {"quoted names", "cnf(a,axiom,'abc'(X) | 'A b'(c) | '\\'q\\''(d)).", tptp_outcome::OK,
     "abc(X) | 'A b'(c) | 'q1'(d).\n"},
    {"names that are ours are quoted",
     "cnf(a,axiom,equal(X,Y) | all(a) | end_of_list | exists | mod(a,b) = c | eq).",
     tptp_outcome::OK,
     "'equal'(X,Y) | 'all'(a) | 'end_of_list' | 'exists' | 'mod'(a,b) = c | 'eq'.\nX = X.\n"},
    {"equality gets reflexivity", "cnf(a,axiom,f(X) != g(X)).", tptp_outcome::OK,
     "f(X) != g(X).\nX = X.\n"},
    {"negated equality in cnf", "cnf(a,axiom,~ a = b | ~ c != d).", tptp_outcome::OK,
     "a != b | c = d.\nX = X.\n"},
    {"distinct objects are pairwise unequal", "cnf(a,axiom,p(\"x\") | p(\"y z\") | p(\"x\")).",
     tptp_outcome::OK, "p(\"x\") | p(\"y z\") | p(\"x\").\n\"x\" != \"y z\".\n"},
    {"$false literals dropped, true clauses left out",
     "cnf(a,axiom,p | $false). cnf(b,axiom,$true | q). cnf(c,axiom,~$false). cnf(d,axiom,$false).",
     tptp_outcome::OK, "p.\n$F.\n"},
    {"comments", "% line\n/* block\n over lines */ cnf(a,axiom,p). % after\n", tptp_outcome::OK,
     "p.\n"},
    {"annotations are skipped",
     "cnf(a,axiom,p,file('x.p',a),[useful(info,[1,2])]). "
     "fof(b,axiom,q,inference(r,[status(thm)],[a])).",
     tptp_outcome::OK, "p.\nq.\n"},
    {"integer formula names", "cnf(17,axiom,p).", tptp_outcome::OK, "p.\n"},
    // Errors: FILE:LINE:COLUMN first.
    {"unclosed bracket", "cnf(a,axiom,p(X).", tptp_outcome::SYNTAX_ERROR,
     "t.p:1:17: syntax error, expected ')', found '.'"},
    {"mixed & and | need brackets", "fof(a,axiom,p & q | r).", tptp_outcome::SYNTAX_ERROR,
     "t.p:1:19: syntax error, expected ')'"},
    {"missing period", "cnf(a,axiom,p)\ncnf(b,axiom,q).", tptp_outcome::SYNTAX_ERROR,
     "t.p:2:1: syntax error, expected '.', found 'cnf'"},
    {"quoted name without end", "cnf(a,axiom,'p).", tptp_outcome::SYNTAX_ERROR,
     "t.p:1:13: quoted name has no end"},
    {"comment without end", "cnf(a,axiom,p).\n  /* open", tptp_outcome::SYNTAX_ERROR,
     "t.p:2:3: comment has no end"},
    {"bad character", "cnf(a,axiom,p # q).", tptp_outcome::SYNTAX_ERROR,
     "t.p:1:15: syntax error, unexpected character '#'"},
    {"unknown role", "cnf(a,axoim,p).", tptp_outcome::SYNTAX_ERROR,
     "t.p:1:7: unknown formula role 'axoim'"},
    {"variable as an atom", "cnf(a,axiom,X).", tptp_outcome::SYNTAX_ERROR,
     "t.p:1:14: syntax error, expected '=' or '!='"},
    {"unknown kind of unit", "cnff(a,axiom,p).", tptp_outcome::SYNTAX_ERROR,
     "t.p:1:1: syntax error, expected cnf, fof or include"},
    {"quantifier in cnf", "cnf(a,axiom,! [X] : p(X)).", tptp_outcome::SYNTAX_ERROR,
     "t.p:1:13: syntax error, expected a term"},
    {"thf refused", "thf(a,axiom,p).", tptp_outcome::INAPPROPRIATE,
     "t.p:1:1: thf problems are not handled"},
    {"tff refused", "cnf(a,axiom,p). tff(t,type,p: $o).", tptp_outcome::INAPPROPRIATE,
     "t.p:1:17: tff problems are not handled"},
    {"arithmetic refused", "fof(a,axiom,p($sum(1,2))).", tptp_outcome::INAPPROPRIATE,
     "t.p:1:15: the defined symbol $sum is not handled"},
    {"numbers refused", "cnf(a,axiom,p(1)).", tptp_outcome::INAPPROPRIATE,
     "t.p:1:15: numbers (arithmetic) are not handled"},
    {"missing include", "include('Axioms/none.ax').", tptp_outcome::INPUT_ERROR,
     "t.p:1:1: cannot find the included file 'Axioms/none.ax'"},
};

std::string items_text()
{
    std::string out;
    // The brackets around the ?: matter: without them the + would bind to the empty string alone,
    // and a goal would come out as a bare "*" with no text or newline.
    for (const tptp_item &i : tptp.items)
        out += (i.goal ? "*" : "") + i.text + "\n";
    return out;
}

TEST(TptpReader, SnippetsGiveTheirItemsOrErrors)
{
    for (const reader_case &k : CASES) {
        std::string message;
        // The snippet itself is passed as the text, and "t.p" is the name that the expected error
        // positions begin with.
        tptp_outcome o = tptp_read("t.p", k.text, &message);
        EXPECT_EQ(static_cast<int>(o), static_cast<int>(k.outcome)) << k.name << ": " << message;
        // Comparing the whole item text makes a surplus or reordered item fail too. For errors,
        // substr takes at most what is there, so a message shorter than expected fails the
        // comparison instead of throwing.
        if (k.outcome == tptp_outcome::OK)
            EXPECT_EQ(items_text(), k.expected) << k.name;
        else
            EXPECT_EQ(message.substr(0, std::string(k.expected).size()), k.expected)
                << k.name << ": " << message;
    }
}

TEST(TptpReader, ProblemFactsAndNamesBack)
{
    std::string message;
    ASSERT_EQ(tptp_read("/x/PUZ001+1.p", "fof(a,axiom,equal(x,'B c')). fof(c,conjecture,p(\"o\")).",
                        &message),
              tptp_outcome::OK);
    // The problem name is the path without its folder and its .p ending.
    EXPECT_EQ(tptp.name, "PUZ001+1");
    EXPECT_TRUE(tptp.has_conjecture);
    // The formula has a predicate called equal but no = sign, and only the latter counts as
    // equality.
    EXPECT_FALSE(tptp.has_equality);
    // Quotes added because a name is a word of our language are taken off again, while 'B c' keeps
    // its own since it is no plain lower word.
    EXPECT_EQ(tptp_symbol_text("'equal'"), "equal");
    EXPECT_EQ(tptp_symbol_text("'B c'"), "'B c'");
    EXPECT_EQ(tptp_symbol_text("\"o\""), "\"o\"");
    EXPECT_EQ(tptp_symbol_text("x"), "x");
    // Our Skolem symbols get lower words no problem symbol has, the same each time.
    ASSERT_EQ(tptp_read("t.p", "cnf(a,axiom,p(skc1) | skc1_ = a).", &message), tptp_outcome::OK);
    // skc1 and skc1_ are both in the problem, so underscores are added until the name is free:
    // skc1, skc1_, skc1__.
    EXPECT_EQ(tptp_symbol_text("$c1"), "skc1__");
    // A second call must not treat the name just given out as taken and add another underscore.
    EXPECT_EQ(tptp_symbol_text("$c1"), "skc1__");
    EXPECT_EQ(tptp_symbol_text("$f2"), "skf2");
    ASSERT_EQ(tptp_read("t.p", "cnf(c_,axiom,p). cnf(c_1,axiom,q).", &message), tptp_outcome::OK);
    // c_ is a unit name here and also the start of c_1; the new name gets an x in front.
    EXPECT_EQ(fresh_unit_name("c_"), "xc_");
}

TEST(TptpReader, IncludesWithSelections)
{
    // Named by process: test runs of other checkouts may share the folder.
    std::string dir = testing::TempDir() + "tptp_reader_includes_" + std::to_string(getpid());
    std::string axioms = dir + "/Axioms";
    ASSERT_EQ(std::system(("mkdir -p " + axioms + " " + dir + "/DOM").c_str()), 0);
    // The unnamed stream is destroyed at the end of the statement, which closes and flushes the
    // file before anything reads it.
    std::ofstream(axioms + "/A.ax")
        << "cnf(a1,axiom,p). cnf(a2,axiom,q).\ninclude('Axioms/B.ax').\n";
    std::ofstream(axioms + "/B.ax") << "cnf(b1,axiom,r).\n";
    std::string problem = dir + "/DOM/T.p";
    // The problem lies in DOM, so Axioms/A.ax is found from the folder above it. The second
    // include selects a2 and b1, and b1 is reached only through the include inside A.ax.
    std::ofstream(problem) << "include('Axioms/A.ax').\ninclude('Axioms/A.ax',[a2,b1]).\n"
                              "cnf(g,negated_conjecture,~p).\n";
    std::string message;
    // With a null text the problem is read from the file at the given path.
    ASSERT_EQ(tptp_read(problem.c_str(), nullptr, &message), tptp_outcome::OK) << message;
    // The first include gives p, q, r and the second q, r without a1; repeated clauses are kept,
    // so with the goal there are 3 + 2 + 1 = 6 units.
    EXPECT_EQ(items_text(), "p.\nq.\nr.\nq.\nr.\n*-p.\n");
    // An ASSERT, because the lines below index up to units[5].
    ASSERT_EQ(tptp.units.size(), 6u);
    EXPECT_EQ(tptp.units[0].file, dir + "/Axioms/A.ax");
    EXPECT_EQ(tptp.units[5].name, "g");
    EXPECT_EQ(tptp.units[5].role, "negated_conjecture");

    // A problem elsewhere finds the axioms under $TPTP.
    std::string elsewhere =
        testing::TempDir() + "tptp_reader_elsewhere_" + std::to_string(getpid()) + ".p";
    std::ofstream(elsewhere) << "include('Axioms/B.ax').\n";
    // Expects that TPTP is not already set to a folder holding this axiom file.
    EXPECT_EQ(tptp_read(elsewhere.c_str(), nullptr, &message), tptp_outcome::INPUT_ERROR);
    setenv("TPTP", dir.c_str(), 1);
    EXPECT_EQ(tptp_read(elsewhere.c_str(), nullptr, &message), tptp_outcome::OK) << message;
    // The variable belongs to the whole process, so it is removed before later reads could find
    // files through it.
    unsetenv("TPTP");
    EXPECT_EQ(items_text(), "r.\n");

    // An include loop is an input error, not a hang.
    std::ofstream(axioms + "/L.ax") << "include('Axioms/L.ax').\n";
    // The text comes from the argument, but the real problem path is still needed for finding
    // Axioms/L.ax.
    EXPECT_EQ(tptp_read(problem.c_str(), "include('Axioms/L.ax').", &message),
              tptp_outcome::INPUT_ERROR);
    EXPECT_NE(message.find("nested too deeply"), std::string::npos) << message;
}

TEST(TptpReader, KindByExtensionAndContent)
{
    EXPECT_TRUE(has_tptp_extension("a/b/GRP001-1.p"));
    EXPECT_TRUE(has_tptp_extension("x.tptp"));
    EXPECT_TRUE(has_tptp_extension("Axioms/SET001-0.ax"));
    EXPECT_FALSE(has_tptp_extension("x.in"));
    // A name that is nothing but the ending does not count as having an extension.
    EXPECT_FALSE(has_tptp_extension(".p"));
    EXPECT_TRUE(looks_like_tptp("% comment\ncnf(a,axiom,p)."));
    EXPECT_TRUE(looks_like_tptp("fof(a,axiom,p)."));
    EXPECT_TRUE(looks_like_tptp("include('Axioms/X.ax')."));
    // A text made up only of includes counts as TPTP.
    EXPECT_TRUE(looks_like_tptp("include('a').\ninclude('b', [x])."));
    // After an include, the next statement decides: cnf makes this one TPTP, while list(usable)
    // below makes the same opening ours.
    EXPECT_TRUE(looks_like_tptp("include('other.in').\ncnf(a,axiom,p)."));
    EXPECT_FALSE(looks_like_tptp("include('other.in').\nlist(usable).\np.\nend_of_list."));
    EXPECT_FALSE(looks_like_tptp("set(auto).\nlist(usable).\np.\nend_of_list."));
    EXPECT_FALSE(looks_like_tptp(""));
}

} // namespace
} // namespace tarlo
