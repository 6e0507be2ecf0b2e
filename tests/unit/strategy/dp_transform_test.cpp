// The transform for the model searcher: the ends it stops with, and the steps of one
// clause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "strategy/dp_transform.h"
#include "unit/clause/clause_io_support.h"

namespace tarlo {
namespace {

using clause_io_test::capture;
using clause_io_test::parse_clause;

void fill(list *l, const std::vector<std::string> &texts)
{
    for (const std::string &t : texts)
        append_clause(l, parse_clause(t));
}

// The transform of these lists, in a child process (it never returns).
void transform(const std::vector<std::string> &input, const std::vector<std::string> &passive_texts)
{
    // The global list pointers are replaced with new empty lists before anything is filled, so the
    // transform sees only the clauses given here.
    for (list **l : {&usable, &sos, &demodulators, &passive, &hot, &hints})
        *l = get_list();
    fill(sos, input);
    fill(passive, passive_texts);
    dp_transform();
}

// One input with the error it must end in. The message is used as part of a regular expression, so
// a character special there needs escaping.
struct refusal
{
    std::vector<std::string> input;
    std::vector<std::string> passive;
    const char *message;
};

TEST(DpTransform, RefusalsEndTheRunWithTheirMessage)
{
    // The clause has 63 variables of its own, x0 to x62. Flattening f(a) needs two more, one for a
    // and one for f(a), which makes 65.
    std::string many_vars = "P(";
    for (int i = 0; i < 63; i++)
        many_vars += "x" + std::to_string(i) + ",";
    many_vars += "f(a)).";
    const refusal cases[] = {
        {{"P(a).", "P(a,b)."}, {}, "collect_symbols, multiple arity"},
        {{"f(a)=b."}, {"f(a)."}, "dp_transform, wrong arity in passive list\\."},
        {{"f(a)=b."}, {"assign(g(0),1)."}, "dp_transform, symbol not found"},
        {{"f(a)=b."}, {"value(f(0),1)."}, "dp_transform, passive command not understood"},
        {{"f(a)=b."}, {"assign(f(0),one)."}, "dp_transform, bad integer in passive assignment"},
        {{"f(a)=b."}, {"assign(f(zero),1)."}, "dp_transform, bad integer in passive assignment"},
        {{"P(a)."}, {"assign(P(1),maybe)."}, "dp_transform, bad truth value in passive assignment"},
        {{"P(x)|$ANS(x)."}, {}, "answer literals not allowed in ZOLT input"},
        {{"$LT(x,2)|P(x)."}, {}, "evaluable literals not allowed in ZOLT input"},
        {{many_vars}, {}, "dp_transform, too many variables"},
    };
    // Each case runs in its own child process, so neither the exit nor the replaced lists reach
    // the next case. The pattern is ten literal asterisks, a space and the message, matched
    // against stderr.
    for (const refusal &r : cases)
        EXPECT_EXIT(transform(r.input, r.passive), testing::ExitedWithCode(ABNORMAL_END_EXIT),
                    std::string("\\*\\*\\*\\*\\*\\*\\*\\*\\*\\* ") + r.message)
            << r.message;
}

// Parses one clause, makes its relational clauses and returns the printed text of each, in order.
// Unlike transform, it runs in the test's own process.
std::vector<std::string> relational(const std::string &text)
{
    std::vector<std::string> out;
    clause_io_test::init_clause_io();
    dp_declare_symbols();
    for (clause *r : dp_relational_clauses(parse_clause(text))) {
        number_variables(r);
        // A new capture for each clause keeps the texts apart, one string per clause.
        capture c;
        print_dp_clause(c.fp, r);
        out.push_back(c.text());
    }
    return out;
}

// A function becomes a relation with its value as the last argument, and a constant becomes a
// relation of one argument: a is v0, f(v0) is v1, so P(f(a)) ends in P v1.
TEST(DpTransform, FlattensOutsideInAndSplitsEquationsBetweenTerms)
{
    using v = std::vector<std::string>;
    EXPECT_EQ(relational("P(f(a))."), v{"-a v0   -f v0 v1   P v1 .\n"});
    EXPECT_EQ(relational("-Q(x,y)|Q(y,x)."), v{"-Q v0 v1   Q v1 v0 .\n"});
    // An equation between two compound terms gives two clauses, one per direction; the signs of f
    // and g are swapped between them while both share the value v1.
    EXPECT_EQ(relational("f(a)=g(b)."), (v{"-b v0   -g v0 v1   -a v2   f v2 v1 .\n",
                                           "-b v0   g v0 v1   -a v2   -f v2 v1 .\n"}));
    // A graph literal from the input, and a shared subterm pulled out once.
    EXPECT_EQ(relational("f(x)=y|P(x)."), v{"f v0 v1   P v0 .\n"});
    EXPECT_EQ(relational("P(g(a),g(a))."), v{"-a v0   -g v0 v1   P v1 v1 .\n"});
    // Integers stay domain elements; without the integer domain they are constants.
    EXPECT_EQ(relational("P(f(3))."), v{"-f 3 v0   P v0 .\n"});
    // The flag is global, so it is set back to 1 afterwards for later tests.
    Flags[DP_INT_DOMAIN].val = 0;
    EXPECT_EQ(relational("P(3)."), v{"-3 v0   P v0 .\n"});
    Flags[DP_INT_DOMAIN].val = 1;
}

TEST(DpTransform, SymbolTableGrowsPastAHundred)
{
    // R is collected first and takes index 0, then k0 to k299 take 1 to 300, hence 301 entries.
    // The child reports the outcome through its exit code.
    EXPECT_EXIT(
        {
            std::vector<std::string> input;
            for (int i = 0; i < 300; i++)
                input.push_back("R(k" + std::to_string(i) + ").");
            for (list **l : {&usable, &sos, &demodulators, &passive, &hot, &hints})
                *l = get_list();
            fill(sos, input);
            for (const clause *c = first_clause(sos); c; c = c->next_in_list)
                collect_symbols(c->literals->atom, true);
            if (dp_symbols.size() != 301 || dp_symbols[300].name != "k299" ||
                dp_symbols[300].arity != 0 || !dp_symbols[0].is_relation)
                std::_Exit(1);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tarlo
