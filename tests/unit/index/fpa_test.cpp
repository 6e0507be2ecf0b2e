// The path index: paths and their packing, insertion and removal with the
// overload/underload counters, and every retrieval kind compared with a plain scan
// over the same terms (by the path rules, and by real unification and matching).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/stats.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "support/parse_support.h"

namespace tarlo {
namespace {

// ---- terms by symbol number, so that symbols sharing a code can be used

term *mk_var(int n)
{
    term *t = new_term();
    t->kind = VARIABLE;
    t->var_num = static_cast<unsigned short>(n);
    return t;
}

term *mk_name(int sym)
{
    term *t = new_term();
    t->kind = NAME;
    t->sym_num = static_cast<unsigned short>(sym);
    return t;
}

term *mk_app(int sym, const std::vector<term *> &args)
{
    term *t = new_term();
    t->kind = COMPLEX;
    t->sym_num = static_cast<unsigned short>(sym);
    rel *last = nullptr;
    for (term *a : args) {
        rel *r = new_rel();
        r->arg = a;
        (last ? last->next_arg : t->first_arg) = r;
        last = r;
    }
    return t;
}

std::vector<term *> args_of(const term *t)
{
    std::vector<term *> v;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        v.push_back(r->arg);
    return v;
}

int code_of(const term *t)
{
    return t->kind == VARIABLE ? 0 : t->sym_num & 0xff;
}

// A new symbol whose low eight bits equal those of sym (at most 255 fillers).
int symbol_with_code_of(int sym, const char *name, int arity)
{
    static int filler = 0;
    for (int i = 0; i < 300; i++) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "fpa_fill_%d", filler++);
        int s = find_or_add_symbol(buf, 0);
        int next = s + 1;
        if ((next & 0xff) == 0)
            next++;
        if ((next & 0xff) == (sym & 0xff))
            return find_or_add_symbol(name, arity);
    }
    return -1;
}

// ---- paths by the rules, independently of the index code

using bytes = std::vector<unsigned char>;
using words = std::vector<int>; // packed path up to and including the zero word

words pack(const bytes &b)
{
    std::size_t len = b.size();
    std::size_t padded = len + (len % 4 ? 8 - len % 4 : 4);
    std::vector<unsigned char> all(b);
    all.resize(padded, 0);
    words w;
    for (std::size_t i = 0; i < padded; i += 4) {
        std::uint32_t x = all[i] | (all[i + 1] << 8) | (all[i + 2] << 16) |
                          (static_cast<std::uint32_t>(all[i + 3]) << 24);
        w.push_back(static_cast<int>(x));
        if (x == 0)
            break; // the first zero word ends the path
    }
    return w;
}

void collect_paths(const term *t, bytes &prefix, int depth, std::set<words> &out)
{
    prefix.push_back(static_cast<unsigned char>(code_of(t)));
    out.insert(pack(prefix));
    if (t->kind == COMPLEX && depth > 0) {
        int i = 1;
        for (const rel *r = t->first_arg; r; r = r->next_arg, i++) {
            prefix.push_back(static_cast<unsigned char>(i));
            collect_paths(r->arg, prefix, depth - 1, out);
            prefix.pop_back();
        }
    }
    prefix.pop_back();
}

std::set<words> paths_of(const term *t, int depth)
{
    std::set<words> out;
    bytes prefix;
    collect_paths(t, prefix, depth, out);
    return out;
}

words head_words(const fpa_head *h)
{
    words w;
    for (int i = 0;; i++) {
        w.push_back(h->path[i]);
        if (h->path[i] == 0)
            return w;
    }
}

int bucket_of(const words &w)
{
    std::uint32_t sum = 0;
    for (int x : w)
        sum += static_cast<std::uint32_t>(x);
    return static_cast<int>(sum % FPA_SIZE);
}

// The whole table: path -> listed terms in list order; checks bucket placement and
// the ascending order of each bucket (signed word comparison) on the way.
std::map<words, std::vector<term *>> dump(const fpa_table *table, int *max_bucket_len = nullptr)
{
    std::map<words, std::vector<term *>> m;
    int longest = 0;
    for (int b = 0; b < FPA_SIZE; b++) {
        const words *prev = nullptr;
        int len = 0;
        for (const fpa_head *h = table->buckets[b]; h; h = h->next) {
            words w = head_words(h);
            EXPECT_EQ(bucket_of(w), b);
            auto [it, fresh] = m.emplace(w, std::vector<term *>{});
            EXPECT_TRUE(fresh) << "path listed twice";
            if (prev) {
                EXPECT_LT(*prev, w) << "bucket " << b << " not ascending";
            }
            for (const term_ptr *p = h->terms; p; p = p->next)
                it->second.push_back(p->t);
            prev = &it->first;
            len++;
        }
        longest = std::max(longest, len);
    }
    if (max_bucket_len)
        *max_bucket_len = longest;
    return m;
}

// What the table must hold for these stored terms: every path of each, with the
// terms in decreasing path_index_id.
// Highest path_index_id first: the order of every list of the index.
void sort_newest_first(std::vector<term *> &v)
{
    std::sort(v.begin(), v.end(),
              [](term *a, term *b) { return a->path_index_id > b->path_index_id; });
}

std::map<words, std::vector<term *>> expected_table(const std::vector<term *> &stored, int depth)
{
    std::map<words, std::vector<term *>> m;
    for (term *t : stored)
        for (const words &w : paths_of(t, depth))
            m[w].push_back(t);
    for (auto &[w, v] : m)
        sort_newest_first(v);
    return m;
}

std::string check_output(const fpa_table *table)
{
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&buf, &size);
    int faults = fpa_check_table(table, fp);
    std::fclose(fp);
    std::string s(buf, size);
    std::free(buf);
    if (faults == 0 && !s.empty())
        s = "no faults counted but output: " + s;
    return s;
}

// ---- the plain scan

// A stored subterm qualifies by the path rules: the candidates an exact index gives.
bool may_qualify(const term *q, const term *s, int depth, query_kind kind)
{
    if (q->kind == VARIABLE)
        return s->kind == VARIABLE;
    if (s->kind == VARIABLE)
        return kind != QUERY_INSTANCES;
    if (code_of(q) != code_of(s))
        return false;
    std::vector<term *> qa = args_of(q);
    bool all_vars = std::all_of(qa.begin(), qa.end(), [](term *a) { return a->kind == VARIABLE; });
    if (q->kind == NAME || depth <= 0 || (kind != QUERY_GENERALIZATIONS && all_vars))
        return true;
    std::vector<term *> sa = args_of(s);
    for (std::size_t i = 0; i < qa.size(); i++) {
        if (qa[i]->kind == VARIABLE && kind != QUERY_GENERALIZATIONS)
            continue;
        if (i >= sa.size() || !may_qualify(qa[i], sa[i], depth - 1, kind))
            return false;
    }
    return true;
}

// Real unification of q (side 0) with s (side 1), variables of the sides apart.
struct ref_unifier
{
    std::map<std::pair<int, int>, std::pair<const term *, int>> bound;

    void deref(const term *&t, int &side) const
    {
        while (t->kind == VARIABLE) {
            auto it = bound.find({side, t->var_num});
            if (it == bound.end())
                return;
            t = it->second.first;
            side = it->second.second;
        }
    }
    bool occurs(int v, int vside, const term *t, int side) const
    {
        deref(t, side);
        if (t->kind == VARIABLE)
            return t->var_num == v && side == vside;
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            if (occurs(v, vside, r->arg, side))
                return true;
        return false;
    }
    bool unify(const term *a, int sa, const term *b, int sb)
    {
        deref(a, sa);
        deref(b, sb);
        if (a->kind == VARIABLE && b->kind == VARIABLE && a->var_num == b->var_num && sa == sb)
            return true;
        if (a->kind == VARIABLE) {
            if (occurs(a->var_num, sa, b, sb))
                return false;
            bound[{sa, a->var_num}] = {b, sb};
            return true;
        }
        if (b->kind == VARIABLE)
            return unify(b, sb, a, sa);
        if (a->kind != b->kind || a->sym_num != b->sym_num)
            return false;
        const rel *r = a->first_arg, *p = b->first_arg;
        for (; r && p; r = r->next_arg, p = p->next_arg)
            if (!unify(r->arg, sa, p->arg, sb))
                return false;
        return !r && !p;
    }
};

// One-sided matching: binding variables of pattern makes it identical to target.
bool ref_match(const term *pattern, const term *target, std::map<int, const term *> &b)
{
    if (pattern->kind == VARIABLE) {
        auto it = b.find(pattern->var_num);
        if (it != b.end())
            return terms_identical(it->second, target);
        b[pattern->var_num] = target;
        return true;
    }
    if (pattern->kind != target->kind || pattern->sym_num != target->sym_num)
        return false;
    const rel *r = pattern->first_arg, *p = target->first_arg;
    for (; r && p; r = r->next_arg, p = p->next_arg)
        if (!ref_match(r->arg, p->arg, b))
            return false;
    return !r && !p;
}

bool truly_qualifies(const term *q, const term *s, query_kind kind)
{
    std::map<int, const term *> b;
    switch (kind) {
    case QUERY_UNIFY: {
        ref_unifier u;
        return u.unify(q, 0, s, 1);
    }
    case QUERY_INSTANCES:
        return ref_match(q, s, b);
    default:
        return ref_match(s, q, b);
    }
}

std::vector<term *> run(fpa_tree *tree)
{
    std::vector<term *> out;
    while (term *t = fpa_next_candidate(tree, 0))
        out.push_back(t);
    return out;
}

std::vector<term *> query(term *q, query_kind kind, int depth, fpa_table *table)
{
    return run(fpa_build_query(q, kind, depth, table));
}

long trees_in_use()
{
    return pool_usage[POOL_FPA_TREE].gets - pool_usage[POOL_FPA_TREE].frees;
}

const char *kind_name(query_kind kind)
{
    return kind == QUERY_UNIFY       ? "unify"
           : kind == QUERY_INSTANCES ? "instances"
                                     : "generalizations";
}

// Each test has its own table; terms it stores are removed and freed at the end.
class FpaTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        table = fpa_new_table();
        heads_before = pool_usage[POOL_FPA_HEAD].gets - pool_usage[POOL_FPA_HEAD].frees;
        ptrs_before = pool_usage[POOL_TERM_PTR].gets - pool_usage[POOL_TERM_PTR].frees;
        trees_before = trees_in_use();
    }
    void TearDown() override
    {
        for (term *t : stored)
            fpa_remove_term(t, depth, table);
        for (int b = 0; b < FPA_SIZE; b++)
            EXPECT_EQ(table->buckets[b], nullptr) << "bucket " << b << " left over";
        EXPECT_EQ(pool_usage[POOL_FPA_HEAD].gets - pool_usage[POOL_FPA_HEAD].frees, heads_before);
        EXPECT_EQ(pool_usage[POOL_TERM_PTR].gets - pool_usage[POOL_TERM_PTR].frees, ptrs_before);
        EXPECT_EQ(trees_in_use(), trees_before);
        for (term *t : made)
            zap_term(t);
    }

    term *parse(const char *text)
    {
        term *t = parse_test_term(text);
        EXPECT_NE(t, nullptr) << text;
        if (t)
            made.push_back(t);
        return t;
    }
    term *store(term *t)
    {
        fpa_add_term(t, depth, table);
        stored.push_back(t);
        EXPECT_EQ(check_output(table), "");
        return t;
    }
    term *store(const char *text) { return store(parse(text)); }
    void unstore(term *t)
    {
        fpa_remove_term(t, depth, table);
        stored.erase(std::find(stored.begin(), stored.end(), t));
        EXPECT_EQ(check_output(table), "");
    }
    std::vector<term *> ask(const char *text, query_kind kind)
    {
        return query(parse(text), kind, depth, table);
    }
    void expect_table_exact() { EXPECT_EQ(dump(table), expected_table(stored, depth)); }
    std::string texts(const std::vector<term *> &v)
    {
        std::string s;
        for (term *t : v)
            s += (s.empty() ? "" : " ") + term_text(t);
        return s;
    }

    // The stored terms that qualify for q by the path rules, newest first: what a
    // retrieval must give.
    std::vector<term *> scan(const term *q, query_kind kind) const
    {
        std::vector<term *> v;
        for (term *s : stored)
            if (may_qualify(q, s, depth, kind))
                v.push_back(s);
        sort_newest_first(v);
        return v;
    }

    fpa_table *table = nullptr;
    int depth = 8;
    std::vector<term *> made;
    std::vector<term *> stored;
    long heads_before = 0, ptrs_before = 0, trees_before = 0;
};

TEST_F(FpaTest, PathsArePackedLittleEndianAndPadded)
{
    term *t = store("g(f(a, x))");
    int g = t->sym_num & 0xff;
    int f = t->first_arg->arg->sym_num & 0xff;
    int a = t->first_arg->arg->first_arg->arg->sym_num & 0xff;
    // Written out by hand: 1, 3, 5 and 5 bytes, each padded to a zero word. The
    // variable's code 0 falls into the padding of g-1-f-2-x.
    auto word = [](unsigned b0, unsigned b1, unsigned b2, unsigned b3) {
        return static_cast<int>(b0 | b1 << 8 | b2 << 16 | b3 << 24);
    };
    std::map<words, std::vector<term *>> want = {
        {{g, 0}, {t}},
        {{word(g, 1, f, 0), 0}, {t}},
        {{word(g, 1, f, 1), a, 0}, {t}},
        {{word(g, 1, f, 2), 0}, {t}},
    };
    EXPECT_EQ(dump(table), want);
    // A variable at the root has the empty path: one zero word, in bucket 0.
    term *v = store("x");
    ASSERT_NE(table->buckets[0], nullptr);
    EXPECT_EQ(head_words(table->buckets[0]), words{0});
    EXPECT_EQ(table->buckets[0]->terms->t, v);
}

TEST_F(FpaTest, DepthLimitsTheRecordedSymbols)
{
    term *t = parse("f(g(h(a)), b)");
    for (int d : {0, 1, 2, 3, 8, 100, 1000}) {
        SCOPED_TRACE(d);
        depth = d;
        store(t);
        // f; f1g f2b; f1g1h; f1g1h1a.
        std::size_t want = d == 0 ? 1 : d == 1 ? 3 : d == 2 ? 4 : 5;
        EXPECT_EQ(dump(table).size(), want);
        expect_table_exact();
        unstore(t);
    }
}

TEST_F(FpaTest, RepeatedInsertionCountsOverloadsPerPath)
{
    term *t = store("f(a, a)");
    // f(a, a) is listed under the three different paths f, f-1-a and f-2-a.
    std::map<words, std::vector<term *>> once = dump(table);
    EXPECT_EQ(once.size(), 3u);
    long over = stats[FPA_OVERLOAD_COUNT];
    fpa_add_term(t, depth, table);
    EXPECT_EQ(stats[FPA_OVERLOAD_COUNT] - over, 3);
    EXPECT_EQ(dump(table), once);
    EXPECT_EQ(check_output(table), "");
}

TEST_F(FpaTest, RemovingWhatIsNotListedCountsUnderloadsPerPath)
{
    store("f(a, b)");
    std::map<words, std::vector<term *>> before = dump(table);
    long under = stats[FPA_UNDERLOAD_COUNT];
    // Never inserted: no number, three paths (one of them, f, exists).
    term *other = parse("f(a, c)");
    fpa_remove_term(other, depth, table);
    EXPECT_EQ(stats[FPA_UNDERLOAD_COUNT] - under, 3);
    EXPECT_EQ(other->path_index_id, 0);
    // Inserted and removed already: its paths are gone.
    term *gone = store("g(a)");
    unstore(gone);
    under = stats[FPA_UNDERLOAD_COUNT];
    fpa_remove_term(gone, depth, table);
    EXPECT_EQ(stats[FPA_UNDERLOAD_COUNT] - under, 2);
    EXPECT_EQ(dump(table), before);
    EXPECT_EQ(check_output(table), "");
}

TEST_F(FpaTest, NumbersComeFromTwoCountersAndNeverChange)
{
    term *atom = parse("P(a)");
    atom->var_num = 1; // an atom: its kind is not 0
    term *plain = parse("f(a)");
    term *var = parse("x");
    var->var_num = 5; // a variable is numbered as a term whatever its var_num
    int atoms = atom_id_counter, terms = term_id_counter;
    store(atom);
    store(plain);
    store(var);
    EXPECT_EQ(atom->path_index_id, atoms + 1);
    EXPECT_EQ(plain->path_index_id, terms + 1);
    EXPECT_EQ(var->path_index_id, terms + 2);
    EXPECT_EQ(atom_id_counter, atoms + 1);
    EXPECT_EQ(term_id_counter, terms + 2);
    unstore(plain);
    store(plain);
    EXPECT_EQ(plain->path_index_id, terms + 1);
    EXPECT_EQ(term_id_counter, terms + 2);
}

TEST_F(FpaTest, ReinsertedTermKeepsItsPlaceInTheOrder)
{
    term *t1 = store("f(a, b)");
    term *t2 = store("f(c, b)");
    term *t3 = store("f(a, d)");
    // Found through different paths, each once, newest first.
    EXPECT_EQ(ask("f(x, y)", QUERY_UNIFY), (std::vector<term *>{t3, t2, t1}));
    unstore(t2);
    unstore(t1);
    store(t1);
    store(t2);
    EXPECT_EQ(ask("f(x, y)", QUERY_UNIFY), (std::vector<term *>{t3, t2, t1}));
    EXPECT_EQ(ask("f(a, x)", QUERY_UNIFY), (std::vector<term *>{t3, t1}));
    EXPECT_EQ(ask("f(x, b)", QUERY_UNIFY), (std::vector<term *>{t2, t1}));
    expect_table_exact();
}

TEST_F(FpaTest, StoredVariableQualifiesForUnifyAndGeneralizationsOnly)
{
    term *v = store("x");
    term *fv = store("f(y, b)");
    struct row
    {
        const char *query;
        query_kind kind;
        std::vector<term *> want;
    } rows[] = {
        {"a", QUERY_UNIFY, {v}},
        {"f(a, b)", QUERY_UNIFY, {fv, v}},
        {"g(a)", QUERY_UNIFY, {v}},
        {"a", QUERY_GENERALIZATIONS, {v}},
        {"f(a, b)", QUERY_GENERALIZATIONS, {fv, v}},
        {"x", QUERY_GENERALIZATIONS, {v}},
        {"a", QUERY_INSTANCES, {}},
        {"f(a, b)", QUERY_INSTANCES, {}},
        {"f(x, b)", QUERY_INSTANCES, {fv}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.query) + " " + kind_name(r.kind));
        EXPECT_EQ(ask(r.query, r.kind), r.want);
    }
}

TEST_F(FpaTest, AllVariableArgumentsLookOnlyAtTheRootPath)
{
    store("f(a, b)");
    store("f(g(c), d)");
    store("x");
    store("g(a)");
    for (int d : {1, 2, 8}) {
        SCOPED_TRACE(d);
        long gets = pool_usage[POOL_FPA_TREE].gets;
        fpa_tree *tree = fpa_build_query(parse("f(x, y)"), QUERY_UNIFY, d, table);
        // The leaf of f and the leaf of stored root variables under one union.
        EXPECT_EQ(pool_usage[POOL_FPA_TREE].gets - gets, 3);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->kind, UNION_NODE);
        EXPECT_EQ(tree->left->kind, LEAF_NODE);
        EXPECT_EQ(tree->right->kind, LEAF_NODE);
        EXPECT_EQ(texts(run(tree)), "x f(g(c),d) f(a,b)");
    }
}

TEST_F(FpaTest, DepthZeroDoesNotTellArgumentsApart)
{
    depth = 0;
    term *fa = store("f(a)");
    term *fb = store("f(b)");
    store("g(a)");
    for (query_kind kind : {QUERY_UNIFY, QUERY_INSTANCES, QUERY_GENERALIZATIONS}) {
        SCOPED_TRACE(kind_name(kind));
        EXPECT_EQ(ask("f(a)", kind), (std::vector<term *>{fb, fa}));
        EXPECT_EQ(ask("f(b)", kind), (std::vector<term *>{fb, fa}));
    }
}

TEST_F(FpaTest, BucketsAreOrderedBySignedWords)
{
    // In f-1-w-i-c the position i is the top byte of the first word: from 128 on the
    // word is negative and must sort before the positive words of its bucket.
    int f = find_or_add_symbol("f", 1);
    int w = find_or_add_symbol("w_fpa", 200);
    std::vector<int> consts;
    for (int k = 0; k < 20; k++)
        consts.push_back(find_or_add_symbol(("c_fpa_" + std::to_string(k)).c_str(), 0));
    std::mt19937 rng(7);
    for (int n = 0; n < 25; n++) {
        std::vector<term *> args;
        for (int i = 0; i < 200; i++)
            args.push_back(mk_name(consts[rng() % consts.size()]));
        term *t = mk_app(f, {mk_app(w, args)});
        made.push_back(t);
        store(t);
    }
    int mixed = 0;
    for (int b = 0; b < FPA_SIZE; b++) {
        bool neg = false, pos = false;
        for (const fpa_head *h = table->buckets[b]; h; h = h->next)
            (h->path[0] < 0 ? neg : pos) = true;
        mixed += neg && pos;
    }
    EXPECT_GT(mixed, 0);  // the order check below meets both signs in one bucket
    expect_table_exact(); // includes the ascending check of every bucket
    for (term *t : stored)
        EXPECT_EQ(query(t, QUERY_INSTANCES, depth, table), std::vector<term *>{t});
}

TEST_F(FpaTest, EmptyFirstIntersectionStopsTheBuild)
{
    store("f(a, g(c))");
    long gets = pool_usage[POOL_FPA_TREE].gets;
    // No f-1-b: the second argument (whose leaf f-2-g exists) is never looked at.
    EXPECT_EQ(fpa_build_query(parse("f(b, g(c))"), QUERY_UNIFY, depth, table), nullptr);
    EXPECT_EQ(pool_usage[POOL_FPA_TREE].gets, gets);
    // An empty later argument releases what the earlier ones built.
    EXPECT_EQ(fpa_build_query(parse("f(a, g(d))"), QUERY_UNIFY, depth, table), nullptr);
    EXPECT_GT(pool_usage[POOL_FPA_TREE].gets, gets);
    EXPECT_EQ(trees_in_use(), trees_before);
}

TEST_F(FpaTest, VariableQueryOfUnifyOrInstancesIsFatal)
{
    for (query_kind kind : {QUERY_UNIFY, QUERY_INSTANCES}) {
        SCOPED_TRACE(kind_name(kind));
        term *x = parse("x");
        // The statistics of the abnormal end go to standard output: silenced.
        EXPECT_EXIT(
            {
                if (!std::freopen("/dev/null", "w", stdout))
                    std::abort();
                fpa_build_query(x, kind, depth, table);
            },
            ::testing::ExitedWithCode(102), "build_tree_local, var and not more general\\.");
    }
    // Below the root a variable constrains nothing for these kinds.
    store("f(a)");
    EXPECT_EQ(ask("f(x)", QUERY_INSTANCES).size(), 1u);
}

TEST_F(FpaTest, SymbolsSharingACodeAreNotToldApart)
{
    term *f = parse("f(a, b)");
    int k = symbol_with_code_of(f->sym_num, "k_fpa_same_code", 2);
    ASSERT_GT(k, 0);
    ASSERT_EQ(k & 0xff, f->sym_num & 0xff);
    ASSERT_NE(k, f->sym_num);
    term *kab = mk_app(
        k, {mk_name(f->first_arg->arg->sym_num), mk_name(f->first_arg->next_arg->arg->sym_num)});
    made.push_back(kab);
    store(f);
    store(kab);
    EXPECT_EQ(ask("f(a, b)", QUERY_UNIFY), (std::vector<term *>{kab, f}));
    EXPECT_EQ(dump(table).size(), 3u); // both share all three paths
}

TEST_F(FpaTest, LeafHonoursABound)
{
    // Three distinct nodes of the same constant share one path.
    term *a1 = store("a");
    term *a2 = store("a");
    term *a3 = store("a");
    fpa_tree *tree = fpa_build_query(parse("a"), QUERY_INSTANCES, depth, table);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->kind, LEAF_NODE);
    EXPECT_EQ(fpa_next_candidate(tree, a2->path_index_id), a2);
    EXPECT_EQ(fpa_next_candidate(tree, a1->path_index_id), a1);
    EXPECT_EQ(fpa_next_candidate(tree, 0), nullptr); // released
    EXPECT_EQ(trees_in_use(), trees_before);
    (void)a3;
}

TEST_F(FpaTest, QueryAllYieldsEveryTermOnceNewestFirst)
{
    EXPECT_EQ(fpa_query_all(table), nullptr);
    std::vector<term *> all;
    const char *texts_in[] = {"f(a, b)", "x", "g(f(a, y))", "a", "h(a, b, c)", "f(g(a), g(b))"};
    for (const char *s : texts_in)
        all.push_back(store(s));
    std::reverse(all.begin(), all.end());
    EXPECT_EQ(run(fpa_query_all(table)), all);
    // Discarded halfway, every node goes back.
    fpa_tree *tree = fpa_query_all(table);
    EXPECT_EQ(fpa_next_candidate(tree, 0), all[0]);
    fpa_discard_query(tree);
    EXPECT_EQ(trees_in_use(), trees_before);
}

TEST_F(FpaTest, WalkerReportsBrokenOrder)
{
    term *t1 = store("f(a)");
    term *t2 = store("f(b)");
    // Swap the two terms of the path f by hand.
    words f = {t1->sym_num & 0xff, 0};
    fpa_head *h = table->buckets[bucket_of(f)];
    while (h && head_words(h) != f)
        h = h->next;
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->terms->t, t2);
    std::swap(h->terms->t, h->terms->next->t);
    EXPECT_NE(check_output(table).find("not in decreasing path_index_id"), std::string::npos);
    std::swap(h->terms->t, h->terms->next->t);
    // A term listed twice.
    term *keep = h->terms->next->t;
    h->terms->next->t = h->terms->t;
    EXPECT_NE(check_output(table).find("listed twice"), std::string::npos);
    h->terms->next->t = keep;
    EXPECT_EQ(check_output(table), "");
}

TEST_F(FpaTest, ChurnDoesNotGrowMemory)
{
    std::vector<term *> ts;
    for (const char *s : {"f(a, g(b))", "h(x, y, g(g(c)))", "g(f(a, b))", "k(a)"})
        ts.push_back(parse(s));
    auto cycle = [&] {
        for (term *t : ts)
            fpa_add_term(t, depth, table);
        for (term *t : ts)
            fpa_remove_term(t, depth, table);
    };
    cycle();
    long blocks = tp_blocks();
    for (int i = 0; i < 5000; i++)
        cycle();
    EXPECT_EQ(tp_blocks(), blocks);
    EXPECT_EQ(check_output(table), "");
}

TEST_F(FpaTest, DeepAndWideTerms)
{
    // 5,000 nested levels: only the top 101 symbols are recorded at the largest depth.
    term *deep = mk_name(find_or_add_symbol("a", 0));
    int g = find_or_add_symbol("g", 1);
    for (int i = 0; i < 5000; i++)
        deep = mk_app(g, {deep});
    made.push_back(deep);
    depth = MAX_FPA_DEPTH;
    store(deep);
    EXPECT_EQ(dump(table).size(), static_cast<std::size_t>(MAX_FPA_DEPTH + 1));
    EXPECT_EQ(query(deep, QUERY_UNIFY, depth, table), std::vector<term *>{deep});
    EXPECT_EQ(query(deep, QUERY_GENERALIZATIONS, depth, table), std::vector<term *>{deep});
    unstore(deep);

    // 3,000 arguments: positions are one byte, so they repeat past 255 (overloads),
    // and a query intersects over every argument.
    depth = 8;
    int w = find_or_add_symbol("wide_fpa", 3000);
    int b = find_or_add_symbol("b", 0);
    std::vector<term *> args;
    for (int i = 0; i < 3000; i++)
        args.push_back(mk_name(b));
    term *wide = mk_app(w, args);
    made.push_back(wide);
    args.clear();
    for (int i = 0; i < 3000; i++)
        args.push_back(mk_name(b));
    term *wide2 = mk_app(w, args);
    made.push_back(wide2);
    long over = stats[FPA_OVERLOAD_COUNT];
    store(wide);
    EXPECT_EQ(stats[FPA_OVERLOAD_COUNT] - over, 3000 - 256); // byte values 0..255
    EXPECT_EQ(query(wide2, QUERY_INSTANCES, depth, table), std::vector<term *>{wide});
    EXPECT_EQ(query(wide2, QUERY_GENERALIZATIONS, depth, table), std::vector<term *>{wide});
}

// ---- random terms against the plain scan

struct random_terms
{
    std::mt19937 rng;
    std::vector<int> names, unary, binary;

    explicit random_terms(unsigned seed) : rng(seed) {}
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    term *make(int levels, int var_count)
    {
        int r = below(10);
        if (levels == 0 || r < 3)
            return r < 2 ? mk_var(below(var_count))
                         : mk_name(names[below(static_cast<int>(names.size()))]);
        if (r < 6)
            return mk_app(unary[below(static_cast<int>(unary.size()))],
                          {make(levels - 1, var_count)});
        return mk_app(binary[below(static_cast<int>(binary.size()))],
                      {make(levels - 1, var_count), make(levels - 1, var_count)});
    }
};

TEST_F(FpaTest, RandomRetrievalsMatchThePlainScan)
{
    random_terms gen(4711);
    gen.names = {find_or_add_symbol("a", 0), find_or_add_symbol("b", 0),
                 find_or_add_symbol("c", 0)};
    gen.unary = {find_or_add_symbol("g", 1), find_or_add_symbol("h", 1)};
    gen.binary = {find_or_add_symbol("f", 2)};
    // Symbols with the code of f: one of another arity and one of the same.
    int j = symbol_with_code_of(gen.binary[0], "j_fpa_code_f", 1);
    int k = symbol_with_code_of(gen.binary[0], "k_fpa_code_f", 2);
    ASSERT_GT(j, 0);
    ASSERT_GT(k, 0);
    gen.unary.push_back(j);
    gen.binary.push_back(k);

    int longest_bucket = 0;
    long queries_with_hits = 0, candidates_false = 0;
    for (int d : {0, 1, 2, 3, 8}) {
        SCOPED_TRACE(d);
        depth = d;
        std::vector<term *> pool;
        for (int i = 0; i < 70; i++) {
            term *t = gen.make(4, 3);
            made.push_back(t);
            pool.push_back(t);
        }
        for (int step = 0; step < 300 && !HasFailure(); step++) {
            // Change the stored set: insert a term not stored, or remove one.
            term *t = pool[gen.below(static_cast<int>(pool.size()))];
            if (std::find(stored.begin(), stored.end(), t) == stored.end())
                store(t);
            else if (gen.below(3) == 0)
                unstore(t);
            if (step % 25 == 0) {
                int longest = 0;
                EXPECT_EQ(dump(table, &longest), expected_table(stored, depth));
                longest_bucket = std::max(longest_bucket, longest);
            }
            // Queries: the candidate stream equals the scan by the path rules, in
            // decreasing path_index_id, and includes every term that truly qualifies.
            for (int n = 0; n < 3; n++) {
                term *q = gen.make(3, 3);
                for (query_kind kind : {QUERY_UNIFY, QUERY_INSTANCES, QUERY_GENERALIZATIONS}) {
                    if (q->kind == VARIABLE && kind != QUERY_GENERALIZATIONS)
                        continue;
                    std::vector<term *> got = query(q, kind, depth, table);
                    std::vector<term *> want = scan(q, kind);
                    EXPECT_EQ(got, want) << term_text(q) << " " << kind_name(kind);
                    std::set<term *> got_set(got.begin(), got.end());
                    for (term *s : stored) {
                        if (truly_qualifies(q, s, kind)) {
                            EXPECT_TRUE(got_set.count(s)) << term_text(s) << " missed for "
                                                          << term_text(q) << " " << kind_name(kind);
                        }
                    }
                    for (term *s : got)
                        if (!truly_qualifies(q, s, kind))
                            candidates_false++;
                    if (!got.empty())
                        queries_with_hits++;
                    EXPECT_EQ(trees_in_use(), trees_before);
                }
                zap_term(q);
            }
        }
        std::vector<term *> all = stored;
        sort_newest_first(all);
        EXPECT_EQ(run(fpa_query_all(table)), all);
        while (!stored.empty())
            unstore(stored.back());
    }
    // The comparison was not vacuous: buckets held several paths, queries found
    // terms, and some candidates were only candidates.
    EXPECT_GE(longest_bucket, 2);
    EXPECT_GT(queries_with_hits, 500);
    EXPECT_GT(candidates_false, 0);
}

// Long lists get skip lanes: removal, reinsertion with an old number (in the middle
// of a list) and the jumps of intersections to a bound find the same terms in the
// same order as the plain scan, with lanes on every list or on none, and the lanes
// stay exactly the nodes of their levels. Query estimates bound the candidates.
TEST_F(FpaTest, LanedListsMatchThePlainScan)
{
    int saved_threshold = fpa_lane_threshold;
    random_terms gen(99);
    gen.names = {find_or_add_symbol("a", 0), find_or_add_symbol("b", 0)};
    gen.unary = {find_or_add_symbol("g", 1)};
    gen.binary = {find_or_add_symbol("f", 2)};
    depth = 3;
    std::vector<term *> pool;
    for (int i = 0; i < 2500; i++) {
        term *t = gen.make(4, 2);
        made.push_back(t);
        pool.push_back(t);
    }
    std::vector<term *> queries;
    for (int i = 0; i < 40; i++) {
        term *q = gen.make(3, 2);
        made.push_back(q);
        queries.push_back(q);
    }
    std::vector<std::vector<term *>> first_answers;
    for (int threshold : {48, 1, INT_MAX}) {
        SCOPED_TRACE(threshold);
        fpa_lane_threshold = threshold;
        std::vector<std::vector<term *>> answers;
        std::vector<char> in(pool.size(), 0);
        std::mt19937 rng(5);
        for (int step = 0; step < 6000 && !HasFailure(); step++) {
            std::size_t i = rng() % pool.size();
            if (!in[i]) {
                fpa_add_term(pool[i], depth, table);
                stored.push_back(pool[i]);
            } else if (step > 2500) {
                fpa_remove_term(pool[i], depth, table);
                stored.erase(std::find(stored.begin(), stored.end(), pool[i]));
            } else {
                continue;
            }
            in[i] = !in[i];
            if (step % 1000 != 999)
                continue;
            EXPECT_EQ(check_output(table), "");
            if (threshold == INT_MAX)
                EXPECT_EQ(fpa_laned_entries(table), 0);
            else
                EXPECT_GT(fpa_laned_entries(table), 0);
            for (term *q : queries) {
                for (query_kind kind : {QUERY_UNIFY, QUERY_INSTANCES, QUERY_GENERALIZATIONS}) {
                    if (q->kind == VARIABLE && kind != QUERY_GENERALIZATIONS)
                        continue;
                    std::vector<term *> got = query(q, kind, depth, table);
                    std::vector<term *> want = scan(q, kind);
                    EXPECT_EQ(got, want) << term_text(q) << " " << kind_name(kind);
                    answers.push_back(got);
                    // The estimate bounds the candidates.
                    fpa_tree *tree = fpa_build_query(q, kind, depth, table);
                    EXPECT_GE(fpa_query_estimate(tree), static_cast<long>(got.size()));
                    fpa_discard_query(tree);
                }
            }
        }
        if (first_answers.empty())
            first_answers = answers;
        else
            EXPECT_EQ(answers, first_answers);
        while (!stored.empty()) {
            fpa_remove_term(stored.back(), depth, table);
            stored.pop_back();
        }
        EXPECT_EQ(fpa_laned_entries(table), 0);
        for (term *t : pool)
            t->path_index_id = 0; // the next round numbers them afresh, in the same way
    }
    fpa_lane_threshold = saved_threshold;
}

TEST_F(FpaTest, EstimateAddsUnionsAndTakesTheSmallerOfIntersections)
{
    store("f(a, b)");
    store("f(a, c)");
    store("f(b, b)");
    store("f(x, b)");
    // Instances of f(a, b): paths f.1.a (2 terms) and f.2.b (3 terms) intersected.
    fpa_tree *t = fpa_build_query(parse("f(a, b)"), QUERY_INSTANCES, depth, table);
    EXPECT_EQ(fpa_query_estimate(t), 2);
    EXPECT_EQ(run(t).size(), 1u);
    // Unifiers of g-free f(a, y)... f.1.a (2) united with f.1.x (1).
    t = fpa_build_query(parse("f(a, y)"), QUERY_UNIFY, depth, table);
    EXPECT_EQ(fpa_query_estimate(t), 3);
    EXPECT_EQ(run(t).size(), 3u);
    EXPECT_EQ(fpa_query_estimate(nullptr), 0);
}

// An instance query narrowed to its shortest list, filtered by real matching, gives
// the very instances of the whole intersection in the same order; it reads fewer
// candidates than a list of another path; unions are left as they are.
TEST_F(FpaTest, ShortestLeafKeepsTheInstancesAndTheirOrder)
{
    random_terms gen(321);
    gen.names = {find_or_add_symbol("a", 0), find_or_add_symbol("b", 0)};
    gen.unary = {find_or_add_symbol("g", 1)};
    gen.binary = {find_or_add_symbol("f", 2)};
    depth = 3;
    for (int i = 0; i < 400; i++) {
        term *t = gen.make(4, 2);
        made.push_back(t);
        if (std::none_of(stored.begin(), stored.end(), [&](term *s) { return s == t; }))
            store(t);
    }
    auto instances = [&](const std::vector<term *> &v, term *q) {
        std::vector<term *> out;
        for (term *s : v)
            if (truly_qualifies(q, s, QUERY_INSTANCES))
                out.push_back(s);
        return out;
    };
    long narrowed = 0, found = 0;
    for (int n = 0; n < 300 && !HasFailure(); n++) {
        term *q = gen.make(3, 2);
        made.push_back(q);
        if (q->kind == VARIABLE)
            continue;
        std::vector<term *> whole = query(q, QUERY_INSTANCES, depth, table);
        fpa_tree *tree = fpa_build_query(q, QUERY_INSTANCES, depth, table);
        fpa_tree *leaf = fpa_shortest_leaf(tree);
        if (leaf && leaf != tree) {
            narrowed++;
            EXPECT_EQ(leaf->kind, LEAF_NODE);
        }
        std::vector<term *> wide = run(leaf);
        EXPECT_GE(wide.size(), whole.size());
        std::vector<term *> want = instances(whole, q);
        EXPECT_EQ(instances(wide, q), want) << term_text(q);
        found += static_cast<long>(want.size());
        EXPECT_EQ(trees_in_use(), trees_before);
    }
    EXPECT_GT(narrowed, 20);
    EXPECT_GT(found, 100);

    // f(a, b): f.1.a lists f(a, ...) terms, f.2.b the f(..., b) ones; the shorter is read.
    store("f(a, c)");
    store("f(b, c)");
    fpa_tree *tree = fpa_build_query(parse("f(b, c)"), QUERY_INSTANCES, depth, table);
    std::vector<term *> c_side = query(parse("f(x, c)"), QUERY_INSTANCES, depth, table);
    std::vector<term *> b_side = query(parse("f(b, x)"), QUERY_INSTANCES, depth, table);
    std::vector<term *> got = run(fpa_shortest_leaf(tree));
    EXPECT_EQ(got, c_side.size() < b_side.size() ? c_side : b_side);

    // A unify query holds unions: it stays whole.
    tree = fpa_build_query(parse("f(a, y)"), QUERY_UNIFY, depth, table);
    EXPECT_EQ(fpa_shortest_leaf(tree), tree);
    fpa_discard_query(tree);
}

// The path test of one candidate, plain and compiled, agrees with the whole instance
// query at each depth, symbols sharing a code and stored terms of another arity included;
// the constant-time pre-test never refuses a listed term and refuses most others.
TEST_F(FpaTest, InstancePathsTellTheWholeQuerysTerms)
{
    random_terms gen(77);
    gen.names = {find_or_add_symbol("a", 0), find_or_add_symbol("b", 0)};
    gen.unary = {find_or_add_symbol("g", 1)};
    gen.binary = {find_or_add_symbol("f", 2)};
    gen.binary.push_back(symbol_with_code_of(gen.binary[0], "k_fpa_code_f", 2));
    gen.unary.push_back(symbol_with_code_of(gen.binary[0], "j_fpa_code_f", 1));
    long in = 0, out = 0, refused = 0;
    // Numbers that cross from one page of the stored signatures into the next.
    term_id_counter = (term_id_counter / 1024 + 2) * 1024 - 300;
    for (int d : {0, 1, 2, 8}) {
        SCOPED_TRACE(d);
        depth = d;
        for (int i = 0; i < 150; i++) {
            term *t = gen.make(4, 2);
            made.push_back(t);
            store(t);
        }
        for (int n = 0; n < 150 && !HasFailure(); n++) {
            term *q = gen.make(3, 2);
            made.push_back(q);
            if (q->kind == VARIABLE)
                continue;
            std::vector<term *> whole = query(q, QUERY_INSTANCES, depth, table);
            std::set<term *> listed(whole.begin(), whole.end());
            fpa_instance_probe probe;
            fpa_probe_set(&probe, q, depth);
            for (term *s : stored) {
                bool got = fpa_instance_paths(q, s, depth);
                EXPECT_EQ(got, listed.count(s) == 1) << term_text(q) << " / " << term_text(s);
                EXPECT_EQ(fpa_probe_passes(&probe, s), got)
                    << term_text(q) << " / " << term_text(s);
                bool may = fpa_probe_may_pass(&probe, s);
                EXPECT_TRUE(may || !got) << term_text(q) << " / " << term_text(s);
                refused += !may;
                (got ? in : out)++;
            }
        }
        while (!stored.empty())
            unstore(stored.back());
    }
    EXPECT_GT(in, 1000);
    EXPECT_GT(out, 1000);
    EXPECT_GT(refused, out / 2);
}

// Levels below t of its deepest non-variable node (0: t itself, -1: a variable).
int deepest_symbol(const term *t)
{
    if (t->kind == VARIABLE)
        return -1;
    int d = 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        d = std::max(d, deepest_symbol(r->arg) + 1);
    return d;
}

void collect_symbols(const term *t, std::multiset<int> *out)
{
    if (t->kind == VARIABLE)
        return;
    out->insert(t->sym_num);
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        collect_symbols(r->arg, out);
}

// A probe reads the whole query exactly when no symbol of it lies below the depth and
// codes still name one symbol each; then every stored term it passes holds each of the
// query's symbols (what lets a symbol mask refuse a term before the probe is run).
TEST_F(FpaTest, ProbeReadingTheWholeQueryPassesOnlyTermsWithItsSymbols)
{
    random_terms gen(91);
    gen.names = {find_or_add_symbol("a", 0), find_or_add_symbol("b", 0)};
    gen.unary = {find_or_add_symbol("g", 1)};
    gen.binary = {find_or_add_symbol("f", 2), find_or_add_symbol("h", 2)};
    // In a process that has not given out 256 symbols (a test of its own) codes are
    // unique, and the first part is checked; otherwise no probe may claim to read all.
    const bool unique_codes = last_sym_num() < 256;
    long whole = 0, partial = 0, passed = 0;
    for (int d : {0, 1, 2, 8}) {
        SCOPED_TRACE(d);
        depth = d;
        for (int i = 0; i < 150; i++)
            store(made.emplace_back(gen.make(4, 2)));
        for (int n = 0; n < 150 && !HasFailure(); n++) {
            term *q = made.emplace_back(gen.make(4, 2));
            if (q->kind == VARIABLE)
                continue;
            fpa_instance_probe probe;
            fpa_probe_set(&probe, q, depth);
            EXPECT_EQ(probe.reads_all, unique_codes && deepest_symbol(q) <= d) << term_text(q);
            (probe.reads_all ? whole : partial)++;
            if (!probe.reads_all)
                continue;
            std::multiset<int> want;
            collect_symbols(q, &want);
            for (term *s : stored) {
                if (!fpa_probe_passes(&probe, s))
                    continue;
                passed++;
                std::multiset<int> have;
                collect_symbols(s, &have);
                for (int sym : want)
                    EXPECT_EQ(have.count(sym) > 0, true) << term_text(q) << " / " << term_text(s);
            }
        }
        while (!stored.empty())
            unstore(stored.back());
    }
    EXPECT_GT(partial, 50);
    if (unique_codes) {
        EXPECT_GT(whole, 100);
        EXPECT_GT(passed, 300);
    }
}

// The candidates of a narrowed instance query, read from a list's compact copy, are
// those of the whole query in its order, while terms come and go (old numbers
// coming back into the middle of a list) and with what the copy cannot tell: a
// third argument, positions below its three levels, and symbols sharing a code.
TEST_F(FpaTest, CopiedListsGiveTheWholeQuerysCandidates)
{
    std::mt19937 rng(2024);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int a = find_or_add_symbol("a", 0), b = find_or_add_symbol("b", 0);
    int g = find_or_add_symbol("g", 1), f = find_or_add_symbol("f", 2);
    int k = symbol_with_code_of(f, "k_fpa_copy_f", 2);
    int h3 = find_or_add_symbol("h_fpa_copy", 3);
    ASSERT_GT(k, 0);
    std::function<term *(int)> make = [&](int levels) -> term * {
        int r = below(20);
        if (levels == 0 || r < 5)
            return r < 3 ? mk_var(below(3)) : mk_name(r == 3 ? a : b);
        if (r < 7)
            return mk_app(g, {make(levels - 1)});
        if (r < 9)
            return mk_app(h3, {make(levels - 1), make(levels - 1), make(levels - 1)});
        return mk_app(r < 11 ? k : f, {make(levels - 1), make(levels - 1)});
    };
    int saved_threshold = fpa_copy_threshold;
    long copied = 0, found = 0;
    for (int d : {1, 3, 8}) {
        SCOPED_TRACE(d);
        depth = d;
        fpa_copy_threshold = d == 8 ? 1 : saved_threshold;
        std::vector<term *> pool;
        for (int i = 0; i < 500; i++) {
            // A third of them alike at the top, told apart only further down.
            term *t = make(i % 3 ? 6 : 2);
            if (i % 3 == 0)
                for (int n = 4 + below(4); n > 0; n--)
                    t = n % 2 ? mk_app(g, {t}) : mk_app(f, {t, mk_name(a)});
            pool.push_back(t);
            made.push_back(t);
        }
        // Queries: random terms, and stored ones with some subterms made variables, so
        // that many terms nearly match.
        std::function<term *(const term *, int)> generalize = [&](const term *t,
                                                                  int level) -> term * {
            if (level > 0 && below(5) == 0)
                return mk_var(below(3));
            if (t->kind == VARIABLE)
                return mk_var(t->var_num);
            if (t->kind == NAME)
                return mk_name(t->sym_num);
            std::vector<term *> args;
            for (const rel *r = t->first_arg; r; r = r->next_arg)
                args.push_back(generalize(r->arg, level + 1));
            return mk_app(t->sym_num, args);
        };
        std::vector<term *> queries;
        for (int i = 0; i < 60; i++) {
            term *q = i % 2 ? make(4) : generalize(pool[below(static_cast<int>(pool.size()))], 0);
            made.push_back(q);
            if (q->kind != VARIABLE)
                queries.push_back(q);
        }
        for (int step = 0; step < 1500 && !HasFailure(); step++) {
            term *t = pool[below(static_cast<int>(pool.size()))];
            bool in = std::find(stored.begin(), stored.end(), t) != stored.end();
            if (!in) {
                fpa_add_term(t, depth, table);
                stored.push_back(t);
            } else if (step > 600 && below(2) == 0) {
                fpa_remove_term(t, depth, table);
                stored.erase(std::find(stored.begin(), stored.end(), t));
            }
            if (step % 50 != 49)
                continue;
            EXPECT_EQ(check_output(table), "");
            for (term *q : queries) {
                std::vector<term *> want = query(q, QUERY_INSTANCES, depth, table);
                fpa_instance_probe probe;
                fpa_probe_set(&probe, q, depth);
                std::vector<term *> got;
                fpa_instance_candidates(
                    fpa_shortest_leaf(fpa_build_query(q, QUERY_INSTANCES, depth, table)), &probe,
                    &got);
                EXPECT_EQ(got, want) << term_text(q);
                EXPECT_EQ(trees_in_use(), trees_before);
                found += static_cast<long>(got.size());
            }
            copied += fpa_copied_entries(table);
        }
        while (!stored.empty()) {
            fpa_remove_term(stored.back(), depth, table);
            stored.pop_back();
        }
        EXPECT_EQ(fpa_copied_entries(table), 0);
    }
    fpa_copy_threshold = saved_threshold;
    EXPECT_GT(copied, 100);
    EXPECT_GT(found, 10000);
}

TEST(FpaIndexes, StartUpCreatesSevenEmptyTables)
{
    fpa_table *before[] = {pos_lit_index,   neg_lit_index,   clash_pos_index, clash_neg_index,
                           para_into_index, para_from_index, back_demod_index};
    for (fpa_table *t : before)
        EXPECT_NE(t, nullptr);
    init_fpa_indexes();
    fpa_table *after[] = {pos_lit_index,   neg_lit_index,   clash_pos_index, clash_neg_index,
                          para_into_index, para_from_index, back_demod_index};
    std::set<fpa_table *> distinct(std::begin(after), std::end(after));
    EXPECT_EQ(distinct.size(), 7u);
    for (fpa_table *t : after) {
        EXPECT_EQ(std::count(std::begin(before), std::end(before), t), 0);
        for (int b = 0; b < FPA_SIZE; b++)
            ASSERT_EQ(t->buckets[b], nullptr);
    }
}

} // namespace
} // namespace tarlo
