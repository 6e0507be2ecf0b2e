/*
 * Checks how process_link_tag turns a leading tag literal into a clause's linked role and the
 * target marks on its other literals. A table test builds each clause from a tag and three fixed
 * literals, sets the target flag, runs the call, and compares error count, messages, role and
 * marks. Pool counters sampled around the call show whether the tag literal was really released. A
 * second test covers a clause with nothing but a tag and one with no literals.
 */
#include "inference/linked_ur.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clause/clause.h"
#include "clause/integrate.h"
#include "core/pool.h"
#include "language/term_print.h"
#include "unit/clause/clause_test_support.h"
#include "unit/language/language_test_support.h"

namespace tarlo {
namespace {

using clause_test::clause_of_atoms;
using language_test::output_capture;

// Prints the atom alone. A literal's sign is not part of it, so -p(x) reads p(x) in the expected
// results.
std::string atom_text(const term *t)
{
    output_capture out;
    print_term(out.fp, t);
    return out.text();
}

// Options are global and the table changes one of them, so the defaults are restored on both sides
// of each test.
class LinkTag : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        language_test::init_language();
        option_defaults();
    }
    void TearDown() override { option_defaults(); }
};

struct tag_case
{
    const char *tag;
    // Value given to LINKED_TARGET_ALL. With 0 the listed literals become targets; with 1 every
    // literal is a target except the listed ones.
    int target_all;
    int role;
    int errors;
    const char *output;
    // The remaining literals, each with its mark: "*" in front for a target.
    std::vector<std::string> result;
};

TEST_F(LinkTag, RolesTargetsAndErrors)
{
    const std::vector<std::string> body = {"-p(x)", "q(x)", "r(x)"};
    // List members count from 1 over the literals left after the tag: [1, 3] means p and r. A
    // repeated number marks once and does not toggle, and a sign on the tag changes nothing. Bad
    // members still let the tag be removed, but an argument that is no proper list keeps it, and
    // the marks then follow the flag alone. 4294967298 is 2^32 + 2, which would hit q(x) if cut to
    // 32 bits.
    const tag_case cases[] = {
        {"$NUCLEUS([1, 3])", 0, NUCLEUS, 0, "", {"*p(x)", "q(x)", "*r(x)"}},
        {"$LINK([2])", 1, LINK, 0, "", {"*p(x)", "q(x)", "*r(x)"}},
        {"$BOTH([])", 0, BOTH, 0, "", {"p(x)", "q(x)", "r(x)"}},
        {"$SATELLITE([])", 1, SATELLITE, 0, "", {"*p(x)", "*q(x)", "*r(x)"}},
        {"$NUCLEUS([2, 2])", 0, NUCLEUS, 0, "", {"p(x)", "*q(x)", "r(x)"}},
        {"-$LINK([3])", 0, LINK, 0, "", {"p(x)", "q(x)", "*r(x)"}},
        // Untagged: satellite, every literal marked by the flag alone.
        {"s(x)", 0, SATELLITE, 0, "", {"s(x)", "p(x)", "q(x)", "r(x)"}},
        {"s(x)", 1, SATELLITE, 0, "", {"*s(x)", "*p(x)", "*q(x)", "*r(x)"}},
        // Bad members are reported one by one; the good ones still count.
        {"$LINK([0, 4, 2, b, f(1), z])",
         0,
         LINK,
         5,
         "ERROR, list member has bad literal number: 0\n"
         "ERROR, list member has bad literal number: 4\n"
         "ERROR, list member has bad literal number: b\n"
         "ERROR, list member has bad literal number: f\n"
         "ERROR, list member has bad literal number: z\n",
         {"p(x)", "*q(x)", "r(x)"}},
        // Numbers past 32 bits are bad, not wrapped onto a literal.
        {"$NUCLEUS([4294967298, 99999999999999999999, 3])",
         0,
         NUCLEUS,
         2,
         "ERROR, list member has bad literal number: 4294967298\n"
         "ERROR, list member has bad literal number: 99999999999999999999\n",
         {"p(x)", "q(x)", "*r(x)"}},
        {"$LINK([4])",
         1,
         LINK,
         1,
         "ERROR, list member has bad literal number: 4\n",
         {"*p(x)", "*q(x)", "*r(x)"}},
        // Not a list: one error, the tag literal stays.
        {"$NUCLEUS(a)",
         0,
         NUCLEUS,
         1,
         "ERROR, argument of link tag is not a list: $NUCLEUS(a)\n",
         {"$NUCLEUS(a)", "p(x)", "q(x)", "r(x)"}},
        {"$BOTH([1|x])",
         1,
         BOTH,
         1,
         "ERROR, argument of link tag is not a list: $BOTH([1|x])\n",
         {"*$BOTH([1|x])", "*p(x)", "*q(x)", "*r(x)"}},
        {"$LINK([1], [2])",
         0,
         LINK,
         1,
         "ERROR, argument of link tag is not a list: $LINK([1],[2])\n",
         {"$LINK([1],[2])", "p(x)", "q(x)", "r(x)"}},
        {"$SATELLITE",
         0,
         SATELLITE,
         1,
         "ERROR, argument of link tag is not a list: $SATELLITE\n",
         {"$SATELLITE", "p(x)", "q(x)", "r(x)"}},
    };
    for (const auto &tc : cases) {
        Flags[LINKED_TARGET_ALL].val = tc.target_all;
        std::vector<std::string> lits = {tc.tag};
        lits.insert(lits.end(), body.begin(), body.end());
        clause *c = clause_of_atoms(lits);
        // Both counts are taken after the clause is built, so only the call itself can change
        // them.
        long literal_frees = pool_usage[POOL_LITERAL].frees;
        long terms_in_use = pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees;
        // Three expected literals mean that the tag is gone, four that it stayed.
        bool removed = tc.result.size() == body.size();

        output_capture out;
        EXPECT_EQ(process_link_tag(c, out.fp), tc.errors) << tc.tag;
        EXPECT_EQ(out.text(), tc.output) << tc.tag;
        EXPECT_EQ(c->linked_role, tc.role) << tc.tag;
        std::vector<std::string> got;
        for (const literal *l = c->literals; l; l = l->next) {
            // Unlinking the first literal must leave the others pointing back to their clause.
            EXPECT_EQ(l->clause, c);
            got.push_back((l->is_target ? "*" : "") + atom_text(l->atom));
        }
        EXPECT_EQ(got, tc.result) << tc.tag;
        // A removed tag goes back to the pools, atom and all.
        EXPECT_EQ(pool_usage[POOL_LITERAL].frees - literal_frees, removed ? 1 : 0) << tc.tag;
        // The number of term nodes differs from tag to tag, so only a drop is required, not an
        // exact figure.
        if (removed) {
            EXPECT_LT(pool_usage[POOL_TERM].gets - pool_usage[POOL_TERM].frees, terms_in_use);
        }
        free_unintegrated_clause(c);
    }
}

TEST_F(LinkTag, TagAloneAndEmptyClause)
{
    output_capture out;
    // Once the tag is removed no literal is left, so even number 1 is out of range. The role is
    // set all the same.
    clause *c = clause_of_atoms({"$NUCLEUS([1])"});
    EXPECT_EQ(process_link_tag(c, out.fp), 1);
    EXPECT_EQ(c->linked_role, NUCLEUS);
    EXPECT_FALSE(c->literals);
    EXPECT_EQ(out.text(), "ERROR, list member has bad literal number: 1\n");
    free_unintegrated_clause(c);

    // Without literals the role stays NOT_SPECIFIED, whereas an untagged clause with literals
    // becomes a satellite.
    clause *empty = get_clause();
    EXPECT_EQ(process_link_tag(empty, out.fp), 0);
    EXPECT_EQ(empty->linked_role, NOT_SPECIFIED);
    free_clause(empty);
}

} // namespace
} // namespace tarlo
