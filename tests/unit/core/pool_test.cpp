// The pooled record types and the usage report: every row with its real size, the
// counters of one row, the block limits, alignment, and the records' initial values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/stop.h"
#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "formula/formula.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "inference/linked_ur.h"
#include "inference/resolve.h"
#include "proof/proof.h"
#include "simplify/imd_tree.h"
#include "simplify/subsume.h"
#include "unify/context.h"

namespace tarlo {
namespace {

struct row_case
{
    pool_type type;
    const char *format;
    long size;
};

// The report rows in their order, each with the size of the record it counts.
const row_case report_rows[] = {
    {POOL_SYM_ENT, "sym_ent (%4d)      %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(sym_ent)},
    {POOL_TERM, "term (%4d)         %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(term)},
    {POOL_REL, "rel (%4d)          %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(rel)},
    {POOL_TERM_PTR, "term_ptr (%4d)     %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(term_ptr)},
    {POOL_FORMULA_PTR_2, "formula_ptr_2 (%4d)%11ld%11ld%11ld%11ld%9.1f K\n", sizeof(formula_ptr_2)},
    {POOL_FPA_HEAD, "fpa_head (%4d)     %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(fpa_head)},
    {POOL_FPA_TREE, "fpa_tree (%4d)     %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(fpa_tree)},
    {POOL_CONTEXT, "context (%4d)      %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(context)},
    {POOL_TRAIL, "trail (%4d)        %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(trail)},
    {POOL_IMD_TREE, "imd_tree (%4d)     %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(imd_tree)},
    {POOL_IMD_POS, "imd_pos (%4d)      %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(imd_pos)},
    {POOL_IS_TREE, "is_tree (%4d)      %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(is_tree)},
    {POOL_IS_POS, "is_pos (%4d)       %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(is_pos)},
    {POOL_FSUB_POS, "fsub_pos (%4d)     %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(fsub_pos)},
    {POOL_LITERAL, "literal (%4d)      %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(literal)},
    {POOL_CLAUSE, "clause (%4d)       %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(clause)},
    {POOL_LIST, "list (%4d)         %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(list)},
    {POOL_CLASH_ND, "clash_nd (%4d)     %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(clash_nd)},
    {POOL_CLAUSE_PTR, "clause_ptr (%4d)   %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(clause_ptr)},
    {POOL_INT_PTR, "int_ptr (%4d)      %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(int_ptr)},
    {POOL_LINK_NODE, "link_node (%4d)    %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(link_node)},
    {POOL_ANS_LIT_NODE, "ans_lit_node(%4d)  %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(ans_lit_node)},
    {POOL_FORMULA_BOX, "formula_box(%4d)   %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(formula_box)},
    {POOL_FORMULA, "formula(%4d)       %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(formula)},
    {POOL_FORMULA_PTR, "formula_ptr(%4d)   %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(formula_ptr)},
    {POOL_CL_ATTRIBUTE, "cl_attribute(%4d)  %11ld%11ld%11ld%11ld%9.1f K\n", sizeof(cl_attribute)},
};
static_assert(sizeof report_rows / sizeof report_rows[0] == POOL_TYPE_COUNT);

std::string render_mem()
{
    char *buf = nullptr;
    std::size_t len = 0;
    std::FILE *fp = open_memstream(&buf, &len);
    print_mem(fp);
    std::fclose(fp);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// The row of one type for the given counters, as the report must print it.
std::string expected_row(const row_case &r, long gets, long frees, long avail)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, r.format, static_cast<int>(r.size), gets, frees, gets - frees,
                  avail,
                  static_cast<double>(gets - frees + avail) * static_cast<double>(r.size) / 1024);
    return buf;
}

// text with the characters that mean something in an extended regular expression escaped.
std::string regex_literal(const std::string &text)
{
    std::string out;
    for (char ch : text) {
        if (std::strchr("\\^$.|?*+()[]{}", ch))
            out += '\\';
        out += ch;
    }
    return out;
}

bool aligned(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 8 == 0;
}

// Runs a death-test statement in a newly started copy of this program, so that the
// pools, blocks and counters begin at zero there.
class PoolFreshProcess : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved_style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, saved_style); }

  private:
    std::string saved_style;
};

// Objects taken in this process: no memory limit while the test runs.
class PoolObjects : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved_max_mem = Parms[MAX_MEM].val;
        Parms[MAX_MEM].val = -1;
    }
    void TearDown() override { Parms[MAX_MEM].val = saved_max_mem; }

  private:
    int saved_max_mem = 0;
};

TEST(PoolReport, PrintsEveryRowWithItsRealSize)
{
    std::string want = "\n------------- memory usage ------------\n";
    char line[100];
    std::snprintf(line, sizeof line, "%ld mallocs of 32700 bytes each, %.1f K.\n", tp_blocks(),
                  static_cast<double>(tp_blocks()) * 31.93359375);
    want += line;
    want += "  type (bytes each)        gets      frees     in use      avail      bytes\n";
    for (const row_case &r : report_rows) {
        EXPECT_GT(r.size, 0);
        const pool_stats &s = pool_usage[r.type];
        want += expected_row(r, s.gets, s.frees, s.avail);
    }
    EXPECT_EQ(render_mem(), want);
}

TEST_F(PoolFreshProcess, TermRowAfterTenGetsAndFourFrees)
{
    // gets 10, frees 4, in use 6, avail 4, and the bytes of the 10 objects held.
    const row_case &r = report_rows[POOL_TERM];
    char row[200];
    std::snprintf(row, sizeof row, r.format, static_cast<int>(r.size), 10L, 4L, 6L, 4L,
                  10.0 * static_cast<double>(r.size) / 1024);
    EXPECT_EXIT(
        {
            option_defaults();
            term *t[10];
            for (term *&p : t)
                p = new_term();
            for (int i = 0; i < 4; i++)
                free_term(t[i]);
            print_mem(stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\n" + regex_literal(row));
}

// Two requests of exactly one block each: each is served whole from a block of its
// own, and the header then counts two blocks.
TEST_F(PoolFreshProcess, WholeBlockRequestsAndTheHeaderOfTwoBlocks)
{
    EXPECT_EXIT(
        {
            option_defaults();
            if (tp_blocks() != 0)
                std::exit(3);
            char *a = static_cast<char *>(tp_alloc(TP_BLOCK_SIZE));
            if (tp_blocks() != 1)
                std::exit(4);
            std::memset(a, 1, TP_BLOCK_SIZE);
            char *b = static_cast<char *>(tp_alloc(TP_BLOCK_SIZE));
            if (tp_blocks() != 2 || (b >= a && b < a + TP_BLOCK_SIZE))
                std::exit(5);
            std::memset(b, 2, TP_BLOCK_SIZE);
            if (a[TP_BLOCK_SIZE - 1] != 1)
                std::exit(6);
            print_mem(stderr);
            // The second block is full too: the smallest request needs a third.
            tp_alloc(4);
            std::exit(tp_blocks() == 3 ? 0 : 7);
        },
        testing::ExitedWithCode(0),
        "^\n------------- memory usage ------------\n2 mallocs of 32700 bytes each, 63\\.9 K\\.\n");
}

TEST(PoolBlocks, RequestOverOneBlockIsAnAbnormalEnd)
{
    struct
    {
        int request;
        const char *reported;
    } cases[] = {{32701, "32704"}, {32703, "32704"}, {40000, "40000"}};
    for (const auto &c : cases) {
        std::string message = std::string("tp_alloc, request too big: ") + c.reported + "\n";
        EXPECT_EXIT(tp_alloc(c.request), testing::ExitedWithCode(ABNORMAL_END_EXIT), message)
            << c.request;
    }
}

// One block counts as 31 K: max_mem 31 allows the first and stops at the second,
// max_mem 30 stops at the very first request.
TEST_F(PoolFreshProcess, MaxMemStopsBeforeTheBlockThatWouldPassIt)
{
    struct
    {
        int max_mem;
        const char *stderr_start;
    } cases[] = {
        {31, "^first request served\n\n.Search stopped in tp_alloc by max_mem option\\.\n"},
        {30, "^\n.Search stopped in tp_alloc by max_mem option\\.\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(
            {
                option_defaults();
                Parms[MAX_MEM].val = c.max_mem;
                tp_alloc(8);
                std::fprintf(stderr, "first request served\n");
                tp_alloc(TP_BLOCK_SIZE);
                std::fprintf(stderr, "second request served\n");
                std::exit(0);
            },
            testing::ExitedWithCode(MAX_MEM_EXIT), c.stderr_start)
            << c.max_mem;
    }
}

// Writes the name of every pooled type whose objects are not 8-byte aligned.
int check_alignment()
{
    int bad = 0;
    auto check = [&bad](const char *name, auto get, auto put) {
        // Two objects in a row, so the second comes after an object of the type.
        auto *a = get();
        auto *b = get();
        if (!aligned(a) || !aligned(b)) {
            std::fprintf(stderr, "misaligned %s\n", name);
            bad++;
        }
        put(b);
        put(a);
    };
    check("term", new_term, free_term);
    check("rel", new_rel, free_rel);
    check("term_ptr", new_term_ptr, free_term_ptr);
    check("int_ptr", new_int_ptr, free_int_ptr);
    check("formula_ptr_2", get_formula_ptr_2, free_formula_ptr_2);
    check("fpa_head", get_fpa_head, free_fpa_head);
    check("fpa_tree", get_fpa_tree, free_fpa_tree);
    check("context", get_context, free_context);
    check("trail", get_trail, free_trail);
    check("imd_tree", get_imd_tree, free_imd_tree);
    check("imd_pos", get_imd_pos, free_imd_pos);
    check("is_tree", get_is_tree, free_is_tree);
    check("is_pos", get_is_pos, free_is_pos);
    check("fsub_pos", get_fsub_pos, free_fsub_pos);
    check("literal", get_literal, free_literal);
    check("clause", get_clause, free_clause);
    check("list", get_list, free_list);
    check("clash_nd", get_clash_nd, free_clash_nd);
    check("clause_ptr", get_clause_ptr, free_clause_ptr);
    check("link_node", get_link_node, free_link_node);
    check("ans_lit_node", get_ans_lit_node, free_ans_lit_node);
    check("formula_box", get_formula_box, free_formula_box);
    check("formula", get_formula, free_formula);
    check("formula_ptr", get_formula_ptr, free_formula_ptr);
    check("cl_attribute", get_cl_attribute, free_cl_attribute);
    // Symbol entries have no free of their own; two new ones do.
    if (!aligned(add_symbol("pool_probe_a", 0)) || !aligned(add_symbol("pool_probe_b", 0))) {
        std::fprintf(stderr, "misaligned sym_ent\n");
        bad++;
    }
    return bad;
}

TEST_F(PoolObjects, EveryPoolHandsOutEightByteAlignedObjects)
{
    // In a child: the probe symbols stay out of this process's table.
    EXPECT_EXIT(
        {
            option_defaults();
            // Leave the block at an odd multiple of 4 first.
            tp_alloc(4);
            std::exit(check_alignment());
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PoolObjects, ChainFreesCountEachChoicePoint)
{
    const pool_stats is0 = pool_usage[POOL_IS_POS];
    is_pos *p = nullptr;
    for (int i = 0; i < 3; i++) {
        is_pos *q = get_is_pos();
        q->next = p;
        p = q;
    }
    free_is_pos_list(p);
    EXPECT_EQ(pool_usage[POOL_IS_POS].gets - is0.gets, 3);
    EXPECT_EQ(pool_usage[POOL_IS_POS].frees - is0.frees, 3);
    EXPECT_EQ(pool_usage[POOL_IS_POS].avail, is0.avail + 3);

    const pool_stats imd0 = pool_usage[POOL_IMD_POS];
    imd_pos *m = nullptr;
    for (int i = 0; i < 2; i++) {
        imd_pos *q = get_imd_pos();
        q->next = m;
        m = q;
    }
    free_imd_pos_list(m);
    free_imd_pos_list(nullptr);
    EXPECT_EQ(pool_usage[POOL_IMD_POS].frees - imd0.frees, 2);
    EXPECT_EQ(pool_usage[POOL_IMD_POS].avail, imd0.avail + 2);
}

TEST_F(PoolObjects, ContextStartsUnboundAndKeepsItsSerial)
{
    context *c = get_context();
    EXPECT_EQ(c->multiplier, -1);
    for (int v = 0; v < MAX_VARS; v++) {
        EXPECT_EQ(c->terms[v], nullptr) << v;
        EXPECT_EQ(c->contexts[v], nullptr) << v;
    }
    int serial = c->serial;
    c->multiplier = 5;
    free_context(c);

    context *again = get_context();
    ASSERT_EQ(again, c); // the pool hands back the object freed last
    EXPECT_EQ(again->serial, serial);
    EXPECT_EQ(again->multiplier, -1);

    // Contexts alive at once never share a serial.
    context *other = get_context();
    context *third = get_context();
    EXPECT_NE(other->serial, serial);
    EXPECT_NE(third->serial, serial);
    EXPECT_NE(third->serial, other->serial);
    free_context(third);
    free_context(other);
    free_context(again);
}

TEST_F(PoolObjects, LinkNodeStartsWithItsDepthMarks)
{
    link_node *n = get_link_node();
    n->first = 0;
    n->near_poss_nuc = 4;
    n->back_up = 4;
    n->target_dist = 4;
    free_link_node(n);
    n = get_link_node();
    EXPECT_EQ(n->first, 1);
    EXPECT_EQ(n->unit_deleted, 0);
    EXPECT_EQ(n->near_poss_nuc, -1);
    EXPECT_EQ(n->farthest_sat, 0);
    EXPECT_EQ(n->target_dist, 0);
    EXPECT_EQ(n->back_up, -1);
    EXPECT_EQ(n->node_kind, 0);
    EXPECT_EQ(n->parent, nullptr);
    EXPECT_EQ(n->context, nullptr);
    EXPECT_EQ(n->position, nullptr);
    free_link_node(n);
}

// The figures of random rounds from empty pools: with real objects, or counted as if.
std::vector<long> pool_rounds(bool as_if)
{
    const pool_type types[] = {POOL_TERM, POOL_REL, POOL_LITERAL};
    std::vector<long> figures;
    unsigned seed = 99;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<void *> held[3];
    auto real_get = [&held](int k) {
        if (k == 0)
            held[0].push_back(new_term());
        else if (k == 1)
            held[1].push_back(new_rel());
        else
            held[2].push_back(get_literal());
    };
    auto real_put = [&held](int k) {
        void *p = held[k].back();
        held[k].pop_back();
        if (k == 0)
            free_term(static_cast<term *>(p));
        else if (k == 1)
            free_rel(static_cast<rel *>(p));
        else
            free_literal(static_cast<literal *>(p));
    };
    for (int round = 0; round < 300; round++) {
        // Some real traffic first, the same in both runs.
        for (int i = static_cast<int>(next(40)); i > 0; i--) {
            int k = static_cast<int>(next(3));
            if (next(3) && !held[k].empty())
                real_put(k);
            else
                real_get(k);
        }
        // A batch of gets (beyond the free lists at times), then their puts.
        int batch = static_cast<int>(next(2000));
        std::vector<int> order;
        long count[3] = {0, 0, 0};
        for (int i = 0; i < batch; i++) {
            int k = static_cast<int>(next(3));
            order.push_back(k);
            count[k]++;
        }
        if (as_if) {
            for (int k : order)
                pool_count_get(types[k]);
            for (int k = 0; k < 3; k++)
                pool_count_puts(types[k], count[k]);
        } else {
            std::size_t base[3] = {held[0].size(), held[1].size(), held[2].size()};
            for (int k : order)
                real_get(k);
            for (int k = 0; k < 3; k++)
                while (held[k].size() > base[k])
                    real_put(k);
        }
        for (pool_type t : types) {
            figures.push_back(pool_usage[t].gets);
            figures.push_back(pool_usage[t].frees);
            figures.push_back(pool_usage[t].avail);
        }
        figures.push_back(tp_blocks());
    }
    // Everything free served again: no new block is needed.
    long blocks = tp_blocks();
    for (int k = 0; k < 3; k++)
        for (long i = pool_usage[types[k]].avail; i > 0; i--)
            real_get(k);
    figures.push_back(tp_blocks() - blocks);
    return figures;
}

// Counting as if leaves every figure a real get and put would: gets, frees, free counts
// and blocks, and later real gets are served from the free list as after the real ones.
// The same random rounds run twice from empty pools, once with real objects and once
// counted, and the figures after each round are compared.
TEST_F(PoolFreshProcess, CountingAsIfGivesTheFiguresOfRealGetsAndPuts)
{
    EXPECT_EXIT(
        {
            option_defaults();
            std::vector<long> real = pool_rounds(false);
            reset_pool();
            std::vector<long> counted = pool_rounds(true);
            std::exit(real == counted && real.back() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// After reset_pool every block is returned and no object of before is handed out
// again: a new term comes from a fresh block, not from the old free list.
TEST(PoolReset, ReturnsEveryBlockAndForgetsTheFreeLists)
{
    term *t = new_term();
    free_term(t);
    ASSERT_GT(tp_blocks(), 0);
    ASSERT_EQ(pool_usage[POOL_TERM].avail, 1);

    reset_pool();
    EXPECT_EQ(tp_blocks(), 0);
    EXPECT_EQ(total_kbytes(), 0);
    const pool_stats &s = pool_usage[POOL_TERM];
    EXPECT_EQ(s.gets, 0);
    EXPECT_EQ(s.frees, 0);
    EXPECT_EQ(s.avail, 0);
    EXPECT_EQ(s.size, static_cast<int>(sizeof(term)));

    term *u = new_term();
    EXPECT_EQ(s.gets, 1);
    EXPECT_EQ(s.avail, 0);
    EXPECT_EQ(tp_blocks(), 1);
    free_term(u);
}

} // namespace
} // namespace tarlo
