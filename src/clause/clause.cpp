// Clause and literal records, numbering and the clause table, literal types, and
// the clause-level operations shared by the rules.
#include "clause/clause.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "base/limits.h"
#include "base/options.h"
#include "base/stop.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "clause/order.h"
#include "clause/weight.h"
#include "core/pool.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

// Keeps the clause and literal records and the operations on whole clauses. assign_clause_id
// numbers a clause and enters it in hashed buckets and in a vector indexed by id; find_clause
// reads them, and the derivation measures use it to follow the parent ids that next_parent_id
// picks out of histories. classify_literal stores a type on the atom, which the literal counts,
// the ordering and subsumption read, so it must run before them. reset_clause puts the shared
// state back to its start.
typed_pool<clause, POOL_CLAUSE> clause_pool;
typed_pool<literal, POOL_LITERAL> literal_pool;

// Printed words of the rule codes, from FIRST_RULE_CODE down.
const char *const history_names[] = {
    "binary",      "hyper",     "neg_hyper", "ur",       "para_into",
    "para_from",   "linked_ur", "gL",        "factor",   "new_demod",
    "back_demod",  "demod",     "unit_del",  "eval",     "gL-id",
    "factor_simp", "copy",      "flip",      "clausify", "back_unit_del",
    "split",       "split_neg",
};
// history_code_name indexes the words by FIRST_RULE_CODE - code, so a missing word would shift the
// names or let the index run past the end.
static_assert(std::size(history_names) == FIRST_RULE_CODE - LAST_RULE_CODE + 1,
              "one printed word per rule code");

// The last id given out.
int clause_id_count = 0;

// Each bucket is a list in increasing id order, so a search can stop at the first id not below the
// one wanted.
clause_ptr *clause_tab[CLAUSE_TAB_SIZE];
// The last node of each bucket: ids are given in increasing order, so a new one
// nearly always goes there.
clause_ptr *clause_tab_last[CLAUSE_TAB_SIZE];
// The table's clauses by positive id, for lookups without a walk. An id far beyond
// those given so far is left to the buckets alone.
std::vector<clause *> clause_by_id;
// Set once an id is left out of clause_by_id. From then on a null entry there proves nothing and
// find_clause must walk the bucket.
bool ids_beyond_index = false;

// Bucket of an id; ids are positive once numbered, but a stray one must not index
// outside the table.
int bucket_of(int id)
{
    int b = id % CLAUSE_TAB_SIZE;
    return b < 0 ? b + CLAUSE_TAB_SIZE : b;
}

// --- Walking histories for parent ids ---

// Values per clause id for one walk over a derivation: open addressing with a
// stamp per walk, so that starting a walk costs nothing.
class id_memo
{
  public:
    static constexpr int NONE = INT_MIN;

    // A slot is filled only if its stamp equals stamp_, so raising the stamp empties the table at
    // once. Must run before get or put, since probe needs a table with slots.
    void start()
    {
        if (slots_.empty())
            slots_.resize(256);
        // When the stamp wraps to 0, old slots could carry a stamp about to be used again, so all
        // are cleared and counting restarts at 1.
        if (++stamp_ == 0) {
            for (slot &s : slots_)
                s.stamp = 0;
            stamp_ = 1;
        }
        used_ = 0;
    }
    // The stored value of id, or NONE.
    int get(int id) const
    {
        const slot &s = slots_[probe(id)];
        return s.stamp == stamp_ ? s.value : NONE;
    }
    void put(int id, int value)
    {
        std::size_t i = probe(id);
        if (slots_[i].stamp != stamp_) {
            // The table stays at most half full, so probe always meets a free slot and ends. With
            // 256 slots, the 129th new id gives 258 > 256 and doubles the table; the index found
            // before is then stale.
            if (2 * (used_ + 1) > slots_.size()) {
                grow();
                i = probe(id);
            }
            used_++;
        }
        slots_[i] = {id, stamp_, value};
    }

  private:
    struct slot
    {
        int id;
        unsigned stamp;
        int value;
    };
    std::vector<slot> slots_;
    unsigned stamp_ = 0;
    std::size_t used_ = 0;

    // Linear probing: returns the slot holding id in this walk, or the free slot where it would
    // go. The mask works as a remainder because the size starts at 256 and only doubles.
    std::size_t probe(int id) const
    {
        std::size_t mask = slots_.size() - 1;
        // The product wraps at 32 bits on purpose (a multiplicative hash).
        std::size_t i = static_cast<std::size_t>(static_cast<unsigned>(id) * 2654435761u) & mask;
        while (slots_[i].stamp == stamp_ && slots_[i].id != id)
            i = (i + 1) & mask;
        return i;
    }
    void grow()
    {
        std::vector<slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, slot{0, 0, 0});
        // The new slots have stamp 0, so under stamp 1 they are free. Only entries of the current
        // walk move over, which is why used_ needs no recount.
        unsigned live = stamp_;
        stamp_ = 1;
        for (const slot &s : old)
            if (s.stamp == live) {
                std::size_t i = probe(s.id);
                slots_[i] = {s.id, 1, s.value};
            }
    }
};

// Shared by leaf_count and derivation_length. Each restarts it, so neither may run in the middle
// of the other.
id_memo derivation_memo;

// A clause being summed by leaf_count.
struct leaf_frame
{
    const clause *c;
    const int_ptr *h;
    history_walk_state state;
    long long sum;
};

std::vector<leaf_frame> leaf_stack;
std::vector<const clause *> derivation_stack;

// Marks a clause whose leaf count is still being summed (a cycle adds nothing).
constexpr int IN_PROGRESS = -1;

long long saturated_add(long long a, long long b)
{
    long long s = a + b; // both at most INT_MAX: no 64-bit overflow
    return s > INT_MAX ? INT_MAX : s;
}

// --- Variables ---

struct var_renumbering
{
    int old_num[MAX_VARS]; // old number of each new number
    int count;
};

// Numbers variables by first appearance, in place: 5, 2, 5 become 0, 1, 0. A node reached twice
// would be renumbered twice, so variable nodes must not be shared. Returns 0 when more than
// MAX_VARS distinct variables turn up, with the earlier ones already changed.
int renumber_term(term *t, var_renumbering *r)
{
    if (t->kind == VARIABLE) {
        int i = 0;
        while (i < r->count && r->old_num[i] != t->var_num)
            i++;
        if (i == r->count) {
            if (r->count == MAX_VARS)
                return 0;
            r->old_num[r->count++] = t->var_num;
        }
        t->var_num = static_cast<unsigned short>(i);
        return 1;
    }
    for (rel *a = t->first_arg; a; a = a->next_arg)
        if (!renumber_term(a->arg, r))
            return 0;
    return 1;
}

struct var_count
{
    int seen[MAX_VARS];
    int count;
};

void count_vars(const term *t, var_count *v)
{
    // A full array ends the walk, so MAX_VARS as a result means that many or more.
    if (v->count == MAX_VARS)
        return;
    if (t->kind == VARIABLE) {
        for (int i = 0; i < v->count; i++)
            if (v->seen[i] == t->var_num)
                return;
        v->seen[v->count++] = t->var_num;
        return;
    }
    for (const rel *a = t->first_arg; a; a = a->next_arg)
        count_vars(a->arg, v);
}

void drop_names(term *t)
{
    // A variable's sym_num is only its input name; var_num, which tells variables apart, stays.
    if (t->kind == VARIABLE)
        t->sym_num = 0;
    for (rel *a = t->first_arg; a; a = a->next_arg)
        drop_names(a->arg);
}

// Every argument link of t gets its arg_of, every argument its one container.
void link_unshared(term *t)
{
    // Overwrites the containers recorded before, so it suits only terms whose nodes are used once:
    // a shared argument would keep just its last link.
    for (rel *a = t->first_arg; a; a = a->next_arg) {
        a->arg_of = t;
        a->next_container = nullptr;
        a->arg->contained_in = a;
        link_unshared(a->arg);
    }
}

int is_real(const literal *l)
{
    return !is_answer(l);
}

// Depth-first search of clause_subsumes: the real literals of a from la on, each
// matched in ctx against a literal of b with its sign.
int subsume_from(const literal *la, const clause *b, context *ctx, trail **tr)
{
    // Answer literals of a need no partner. If nothing else is left, the real literals have all
    // been matched, so a clause without real literals subsumes any clause.
    while (la && is_answer(la))
        la = la->next;
    if (!la)
        return 1;
    // Literals of b are not marked as used, so several literals of a may match the same one: p(x)
    // | p(y) subsumes p(a).
    for (const literal *lb = b->literals; lb; lb = lb->next) {
        limit_tick();
        if (lb->sign != la->sign)
            continue;
        // Remembers the trail so that just this choice can be undone. For p(x) | q(x) against p(a)
        // | p(b) | q(b), x = a fails at q and is undone, then x = b succeeds.
        trail *mark = *tr;
        if (match(la->atom, ctx, lb->atom, tr)) {
            if (subsume_from(la->next, b, ctx, tr))
                return 1;
            undo_trail_to(*tr, mark);
            *tr = mark;
        }
    }
    return 0;
}

} // namespace

// The next parent id from *hp, advancing past it, or -1 at the end. Position groups
// are skipped, and so are the literal numbers that follow a factor's parent.
int next_parent_id(const int_ptr **hp, history_walk_state *state)
{
    const int_ptr *h = *hp;
    while (h) {
        int v = h->i;
        h = h->next;
        // Items of a position group could pass for parent ids, so the counted number is stepped
        // over; the test of h ends this on a short list.
        if (is_position_group(v)) {
            for (int n = position_group_items(v); n > 0 && h; n--)
                h = h->next;
            continue;
        }
        // A negative value here is a rule code, and FACTOR_RULE is special only as the first item.
        // [FACTOR_RULE, 12, 1, 2] returns 12, then 1 and 2 are skipped; a later code sets
        // IN_STEPS, after which ids are returned again.
        if (v < 0) {
            *state = *state == AT_FIRST_ITEM && v == FACTOR_RULE ? FACTOR_PARENT_NEXT : IN_STEPS;
            continue;
        }
        if (*state == FACTOR_LITERALS)
            continue;
        *state = *state == FACTOR_PARENT_NEXT ? FACTOR_LITERALS : IN_STEPS;
        *hp = h;
        return v;
    }
    *hp = nullptr;
    return -1;
}

// --- Records ---

clause *get_clause()
{
    return clause_pool.get();
}

void (*clause_free_watch)(const clause *c) = nullptr;

void free_clause(clause *c)
{
    // The watcher runs first, while the record can still be read. The literals and the history are
    // not released here.
    if (clause_free_watch)
        clause_free_watch(c);
    clause_pool.put(c);
}

literal *get_literal()
{
    return literal_pool.get();
}

void free_literal(literal *l)
{
    literal_pool.put(l);
}

const char *history_code_name(int code)
{
    if (code <= FIRST_RULE_CODE && code >= LAST_RULE_CODE)
        return history_names[FIRST_RULE_CODE - code];
    return nullptr;
}

// The tail holds the address of the link to fill, so no walk is needed. It then moves to the new
// node's next, ready for another push.
void history_push(history_tail *h, int value)
{
    int_ptr *p = new_int_ptr();
    p->i = value;
    *h->link = p;
    h->link = &p->next;
}

void append_history(clause *c, int value)
{
    // Walks the whole history to find its end; to add several values, keep one history_tail and
    // call history_push.
    history_tail h{&c->history};
    while (*h.link)
        h.link = &(*h.link)->next;
    history_push(&h, value);
}

// --- Ids and the clause table ---

int next_clause_id()
{
    return clause_id_count + 1;
}

void assign_clause_id(clause *c)
{
    clause_id_count++;
    c->id = clause_id_count;
    cl_insert_tab(c);
    // With debug_first 10 the mode goes on when id 9 is given, so the making of clause 10 is
    // already traced; with debug_last 12 it goes off at id 13.
    if (c->id == parm(DEBUG_FIRST) - 1 && !flag(VERY_VERBOSE)) {
        Flags[VERY_VERBOSE].val = 1;
        std::printf("\n\n***** Turn Debugging Mode ON *****\n\n");
    }
    // id - 1 cannot overflow where debug_last + 1 would (debug_last = 2147483647).
    if (c->id - 1 == parm(DEBUG_LAST) && flag(VERY_VERBOSE)) {
        Flags[VERY_VERBOSE].val = 0;
        std::printf("\n\n***** Turn Debugging Mode OFF *****\n\n");
    }
}

void register_clause_id(clause *c)
{
    assign_clause_id(c);
    // Sets the upward links for terms that are not shared: from argument to containing term, and
    // from atom to literal.
    for (literal *l = c->literals; l; l = l->next) {
        link_unshared(l->atom);
        l->atom->contained_in = l;
    }
}

void cl_insert_tab(clause *c)
{
    int b = bucket_of(c->id);
    clause_ptr **pp = &clause_tab[b];
    clause_ptr *last = clause_tab_last[b];
    // An id above the bucket's last is linked straight after it. Any other walks to its place, and
    // an id already present ends the run.
    if (last && last->c->id < c->id) {
        pp = &last->next;
    } else {
        while (*pp && (*pp)->c->id < c->id)
            pp = &(*pp)->next;
        if (*pp && (*pp)->c->id == c->id) {
            print_clause(stdout, c);
            abnormal_end("cl_insert_tab, clause already there.");
        }
    }
    clause_ptr *p = get_clause_ptr();
    p->c = c;
    p->next = *pp;
    *pp = p;
    // A node without a successor is the new tail, whichever way its place was found; a stale tail
    // would misplace the next append.
    if (!p->next)
        clause_tab_last[b] = p;
    if (c->id > 0) {
        std::size_t i = static_cast<std::size_t>(c->id);
        // The index grows only for ids within reach. When empty it takes id 1 by growing to 1025
        // entries, but id 70000 is not below 65536, so it stays in its bucket and sets
        // ids_beyond_index.
        if (i >= clause_by_id.size() && i < 2 * clause_by_id.size() + 65536)
            clause_by_id.resize(i + i / 2 + 1024, nullptr);
        if (i < clause_by_id.size())
            clause_by_id[i] = c;
        else
            ids_beyond_index = true;
    }
}

void cl_delete_tab(clause *c)
{
    int b = bucket_of(c->id);
    clause_ptr **pp = &clause_tab[b];
    clause_ptr *prev = nullptr;
    // prev stays one node behind: if the last node is removed, prev becomes the tail, or null when
    // the bucket is left empty.
    while (*pp && (*pp)->c->id < c->id) {
        prev = *pp;
        pp = &(*pp)->next;
    }
    if (!*pp || (*pp)->c->id != c->id) {
        print_clause(stdout, c);
        abnormal_end("cl_delete_tab, clause not found.");
    }
    clause_ptr *p = *pp;
    *pp = p->next;
    if (clause_tab_last[b] == p)
        clause_tab_last[b] = prev;
    free_clause_ptr(p);
    std::size_t i = static_cast<std::size_t>(c->id);
    if (c->id > 0 && i < clause_by_id.size())
        clause_by_id[i] = nullptr;
}

clause *find_clause(int id)
{
    // A clause found in the index is final. A null is final only while ids_beyond_index is false,
    // because the vector may later grow over an id that was entered in its bucket alone.
    std::size_t i = static_cast<std::size_t>(id);
    if (id > 0 && i < clause_by_id.size() && (clause_by_id[i] || !ids_beyond_index))
        return clause_by_id[i];
    if (id > 0 && !ids_beyond_index)
        return nullptr;
    const clause_ptr *p = clause_tab[bucket_of(id)];
    while (p && p->c->id < id)
        p = p->next;
    return p && p->c->id == id ? p->c : nullptr;
}

clause_ptr *clause_tab_bucket(int b)
{
    return clause_tab[b];
}

// --- Literal classification ---

bool is_equality_symbol(int sym_num)
{
    if (symbol_arity(sym_num) != 2)
        return false;
    const char *name = symbol_name(sym_num);
    // With TPTP_EQ set, "equal" is the one equality name. Otherwise a prefix is enough, so eq,
    // EQUAL and eq_set all count when they take two arguments.
    if (flag(TPTP_EQ))
        return str_equal(name, "equal");
    return str_is_prefix("EQ", name) || str_is_prefix("Eq", name) || str_is_prefix("eq", name) ||
           str_equal(name, "=");
}

void classify_literal(literal *l)
{
    term *atom = l->atom;
    // A variable's var_num is its number; the reader never lets one be an atom.
    if (atom->kind == VARIABLE)
        return;
    int sym = atom->sym_num;
    const char *name = symbol_name(sym);
    literal_type type = PLAIN_ATOM;
    // The first test that fits decides, so an answer name wins whatever its arity. The equality
    // types depend on the sign: a literal whose sign changes must be classified again.
    if (str_is_prefix("$ANS", name) || str_is_prefix("$Ans", name) || str_is_prefix("$ans", name)) {
        type = ANSWER_LIT;
    } else if (is_equality_symbol(sym)) {
        type = l->sign ? POS_EQUALITY : NEG_EQUALITY;
    } else if (symbol_eval_code(sym) > 0) {
        type = EVALUABLE_ATOM;
    } else if (atom->kind == COMPLEX && symbol_arity(sym) == 2 && str_equal(name, "->")) {
        // A variable has no symbol, only its input name in sym_num.
        const term *second = term_arg(atom, 1);
        if (second && second->kind != VARIABLE && is_equality_symbol(second->sym_num))
            type = COND_DEMOD;
    }
    set_atom_type(atom, type);
}

bool is_answer(const literal *l)
{
    return atom_type(l->atom) == ANSWER_LIT;
}

bool is_pos_eq(const literal *l)
{
    return atom_type(l->atom) == POS_EQUALITY;
}

bool is_neg_eq(const literal *l)
{
    return atom_type(l->atom) == NEG_EQUALITY;
}

bool is_eq_literal(const literal *l)
{
    return is_pos_eq(l) || is_neg_eq(l);
}

// --- Counts and shapes ---

namespace {

// salt separates a symbol inside a term (0) from the atom's own symbol under a positive (1) or
// negative (2) sign. Multiplying by 31 and keeping the high word scales h to a bit number: 0 gives
// 0, the largest h gives 30.
unsigned symbol_bit(unsigned sym, unsigned salt)
{
    // Fibonacci hashing onto bits 0..30 (bit 31 is SYMBOL_MASK_SET).
    std::uint32_t h = (sym * 4u + salt) * 2654435769u;
    return 1u << ((static_cast<std::uint64_t>(h) * 31u) >> 32);
}

// Symbols below t; variables add nothing. Recursion follows the term's depth.
unsigned term_symbol_mask(const term *t)
{
    if (t->kind == VARIABLE)
        return 0;
    unsigned m = symbol_bit(t->sym_num, 0);
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        m |= term_symbol_mask(r->arg);
    return m;
}

// A symbol at a place: the argument of the atom it is in (the first four apart) for
// the atom's arguments, else its depth (4 and deeper together).
unsigned place_bit(unsigned sym, unsigned place)
{
    std::uint32_t h = (sym * 8u + place) * 2246822519u + 0x9E3779B9u;
    return 1u << ((static_cast<std::uint64_t>(h) * 31u) >> 32);
}

// In p(f(a), b), f has place 0, b place 1 and a, one level down, place 4. Substituting for
// variables moves none of these symbols, so an instance has at least the bits of the general term.
void add_place_bits(const term *t, unsigned depth, unsigned place, unsigned *m)
{
    if (t->kind == VARIABLE)
        return;
    *m |= place_bit(t->sym_num, place);
    unsigned below = depth + 1 < 4 ? depth + 3 : 7; // depth 2: 4, 3: 5, deeper: 7
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        add_place_bits(r->arg, depth + 1, below, m);
}

// Which kind of atom masks this run stores: decided at the first one, from
// match_filters, so that every atom mask of a run is of the same kind.
int atom_mask_kind = -1;

unsigned atom_mask(const literal *l)
{
    // The kind is held until reset_atom_masks even if the flag changes, since masks of the two
    // kinds set different bits and cannot be compared.
    if (atom_mask_kind < 0)
        atom_mask_kind = flag(MATCH_FILTERS) ? 1 : 0;
    return atom_mask_kind ? literal_place_mask(l) : literal_symbol_mask(l);
}

} // namespace

unsigned literal_place_mask(const literal *l)
{
    const term *a = l->atom;
    // SYMBOL_MASK_SET keeps a computed mask from being 0, the value with which store_sub_mask
    // clears.
    unsigned m = SYMBOL_MASK_SET | symbol_bit(a->sym_num, l->sign ? 1u : 2u);
    unsigned arg = 0;
    // Arguments from the fourth on share place 3, which keeps them out of the places used for
    // deeper symbols.
    for (const rel *r = a->first_arg; r; r = r->next_arg, arg++)
        add_place_bits(r->arg, 1, arg < 3 ? arg : 3, &m);
    return m;
}

bool atom_masks_by_place()
{
    // Also false before the first atom mask has fixed the kind.
    return atom_mask_kind == 1;
}

void reset_atom_masks()
{
    atom_mask_kind = -1;
}

// Goes by the stored atom type: an answer literal not yet classified would be counted by its sign.
literal_counts walk_literal_counts(const clause *c)
{
    literal_counts k{0, 0, 0};
    for (const literal *l = c->literals; l; l = l->next) {
        if (!is_real(l))
            k.ans++;
        else if (l->sign)
            k.pos++;
        else
            k.neg++;
    }
    return k;
}

void check_literal_counts(const clause *c)
{
    // Code that adds, removes or flips literals must call set_literal_counts, or this comparison
    // with a fresh walk aborts the process.
    literal_counts w = walk_literal_counts(c);
    if (w.pos != c->pos_lits || w.neg != c->neg_lits || w.ans != c->ans_lits) {
        std::fprintf(stderr, "literal counts of clause %d out of date: %d %d %d, walk %d %d %d\n",
                     c->id, c->pos_lits, c->neg_lits, c->ans_lits, w.pos, w.neg, w.ans);
        std::abort();
    }
}

// Takes no account of where a symbol stands, unlike the place mask: p(a, b) and p(b, a) get the
// same mask.
unsigned literal_symbol_mask(const literal *l)
{
    const term *a = l->atom;
    unsigned m = SYMBOL_MASK_SET | symbol_bit(a->sym_num, l->sign ? 1u : 2u);
    for (const rel *r = a->first_arg; r; r = r->next_arg)
        m |= term_symbol_mask(r->arg);
    return m;
}

void set_literal_counts(clause *c)
{
    literal_counts k = walk_literal_counts(c);
    // Beyond 65535 literals of one sign, or with COUNTS_UNKNOWN or more answers, the counts do not
    // fit. The zeros stored then say nothing about the clause; ans_lits must be tested first.
    if (k.pos > 0xFFFF || k.neg > 0xFFFF || k.ans >= COUNTS_UNKNOWN) {
        c->pos_lits = 0;
        c->neg_lits = 0;
        c->ans_lits = COUNTS_UNKNOWN;
        return;
    }
    c->pos_lits = static_cast<unsigned short>(k.pos);
    c->neg_lits = static_cast<unsigned short>(k.neg);
    c->ans_lits = static_cast<unsigned char>(k.ans);
}

unsigned symbol_mask(const clause *c, bool real_only)
{
    unsigned m = SYMBOL_MASK_SET;
    for (const literal *l = c->literals; l; l = l->next)
        if (!real_only || is_real(l))
            m |= literal_symbol_mask(l);
    return m;
}

void store_sub_mask(clause *c, unsigned mask)
{
    // A mask of 0 clears: the counts, the atom masks and first_real all become 0 or false.
    bool first = mask != 0;
    int real = mask ? real_literal_total(c) : 0;
    for (literal *l = c->literals; l; l = l->next) {
        l->sub_mask = mask;
        l->real_count = static_cast<unsigned char>(real < 255 ? real : 255);
        l->atom->sub_mask = mask ? atom_mask(l) : 0;
        // The first real literal alone carries the real count on its atom: in $ans(x) | p | q the
        // lead counts are 0, 2, 0. The count is capped at 255 to fit an unsigned char.
        l->first_real = first && is_real(l);
        l->atom->lead_count = l->first_real ? l->real_count : 0;
        if (l->first_real)
            first = false;
    }
}

void store_atom_masks(clause *c)
{
    for (literal *l = c->literals; l; l = l->next)
        l->atom->sub_mask = atom_mask(l);
}

bool has_equality(const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next)
        if (is_eq_literal(l))
            return true;
    return false;
}

literal *real_literal_at(const clause *c, int n)
{
    // Real literals are numbered from 1 and answers passed over: in p | $ans(x) | q, n = 2 gives
    // q. Null if there are fewer than n.
    for (literal *l = c->literals; l; l = l->next)
        if (is_real(l) && --n == 0)
            return l;
    return nullptr;
}

int real_literal_index(const literal *l)
{
    // The inverse of real_literal_at for a real literal; it needs l->clause to be set.
    int n = 1;
    for (const literal *k = l->clause->literals; k && k != l; k = k->next)
        if (is_real(k))
            n++;
    return n;
}

bool is_propositional(const clause *c)
{
    // A clause without literals passes as well.
    for (const literal *l = c->literals; l; l = l->next)
        if (l->atom->kind != NAME)
            return false;
    return true;
}

bool is_symmetry_clause(const clause *c)
{
    if (real_literal_total(c) != 2)
        return false;
    // Two real literals guarantee that the list is not empty, so l1->next may be read.
    const literal *l1 = c->literals;
    const literal *l2 = l1->next;
    if (!l2 || l1->sign == l2->sign || !is_eq_literal(l1))
        return false;
    const term *a1 = l1->atom;
    const term *a2 = l2->atom;
    if (a1->sym_num != a2->sym_num || term_arity(a1) != 2 || term_arity(a2) != 2)
        return false;
    // One equality must be the other turned round, as in x != y | y = x, compared without
    // substitution.
    return terms_identical(term_arg(a1, 0), term_arg(a2, 1)) &&
           terms_identical(term_arg(a1, 1), term_arg(a2, 0));
}

bool is_xx_resolvable(const clause *c)
{
    if (is_unit(c))
        return false;
    for (const literal *l = c->literals; l; l = l->next) {
        // A literal x != t with x not in t resolves with x = x by binding x to t. In x != f(x) no
        // such binding exists.
        if (l->sign || !is_neg_eq(l) || term_arity(l->atom) != 2)
            continue;
        const term *a = term_arg(l->atom, 0);
        const term *b = term_arg(l->atom, 1);
        if (a->kind == VARIABLE && !term_occurs_in(a, b))
            return true;
        if (b->kind == VARIABLE && !term_occurs_in(b, a))
            return true;
    }
    return false;
}

// --- Variables ---

bool number_variables(clause *c)
{
    // One map serves the whole clause, so a variable shared by several literals keeps a single
    // number.
    var_renumbering r;
    r.count = 0;
    for (literal *l = c->literals; l; l = l->next)
        if (!renumber_term(l->atom, &r))
            return false;
    return true;
}

int count_distinct_variables(const clause *c)
{
    var_count v;
    v.count = 0;
    for (const literal *l = c->literals; l; l = l->next)
        count_vars(l->atom, &v);
    return v.count;
}

void drop_variable_names(clause *c)
{
    for (literal *l = c->literals; l; l = l->next)
        drop_names(l->atom);
}

// --- Copying and comparing ---

clause *duplicate_clause(const clause *c)
{
    clause *d = get_clause();
    // The id and history of c are not carried over, and the copy is not entered in the clause
    // table.
    d->linked_role = c->linked_role;
    literal **link = &d->literals;
    for (const literal *l = c->literals; l; l = l->next) {
        literal *n = get_literal();
        n->clause = d;
        n->sign = l->sign;
        n->is_target = l->is_target;
        n->atom = term_copy(l->atom);
        drop_names(n->atom);
        // Carrying the type over spares a call of classify_literal; the counts set at the end
        // depend on it.
        set_atom_type(n->atom, atom_type(l->atom));
        n->atom->contained_in = n;
        *link = n;
        link = &n->next;
    }
    set_literal_counts(d);
    return d;
}

bool same_clause(const clause *a, const clause *b)
{
    const literal *la = a->literals;
    const literal *lb = b->literals;
    // Goes place by place: p | q and q | p differ, and so do clauses that are equal only after
    // renaming variables.
    for (; la && lb; la = la->next, lb = lb->next)
        if (la->sign != lb->sign || !terms_identical(la->atom, lb->atom))
            return false;
    return !la && !lb;
}

void merge_duplicate_literals(clause *c)
{
    literal *prev = c->literals;
    if (!prev)
        return;
    literal *l = prev->next;
    while (l) {
        literal *next = l->next;
        bool duplicate = false;
        // Compares with the literals kept so far, so the first of equal ones stays: p | q | p
        // becomes p | q. The head of the list is never removed and c->literals stays valid.
        for (const literal *k = c->literals; k != l; k = k->next)
            if (k->sign == l->sign && terms_identical(k->atom, l->atom)) {
                duplicate = true;
                break;
            }
        if (duplicate) {
            prev->next = next;
            l->atom->contained_in = nullptr;
            zap_term(l->atom);
            free_literal(l);
        } else {
            prev = l;
        }
        l = next;
    }
    set_literal_counts(c);
}

bool has_complementary_pair(const clause *c)
{
    // The atoms must be identical as they stand: p(x) | -p(x) is found, p(x) | -p(y) is not.
    for (const literal *a = c->literals; a; a = a->next)
        for (const literal *b = a->next; b; b = b->next)
            if (a->sign != b->sign && terms_identical(a->atom, b->atom))
                return true;
    return false;
}

// --- Ordering of literals ---

order_result literal_order(const literal *a, const literal *b)
{
    // The sign decides first, so negative literals lead a sorted clause; within one sign, answers
    // come last.
    if (a->sign != b->sign)
        return a->sign ? GREATER : LESS;
    int answer_a = is_answer(a);
    if (answer_a != is_answer(b))
        return answer_a ? GREATER : LESS;
    // Only symbol numbers are compared, which suffices as long as atoms have no arguments.
    if (flag(PROPOSITIONAL)) {
        if (a->atom->sym_num == b->atom->sym_num)
            return SAME;
        return a->atom->sym_num < b->atom->sym_num ? LESS : GREATER;
    }
    return lex_compare_terms_vars(a->atom, b->atom);
}

void sort_literal_list(clause *c)
{
    literal *rest = c->literals;
    literal *sorted = nullptr;
    // Insertion into an ascending list. A literal goes before the first one it is not greater
    // than, so equal literals end up in reverse order.
    while (rest) {
        literal *l = rest;
        rest = rest->next;
        literal **pp = &sorted;
        while (*pp && literal_order(l, *pp) == GREATER)
            pp = &(*pp)->next;
        l->next = *pp;
        *pp = l;
    }
    c->literals = sorted;
}

bool ordered_sub_clause(const clause *a, const clause *b)
{
    // A merge walk that needs both clauses sorted in ascending order. For q against p | q, with p
    // below q, p is passed and q found. On LESS, the rest of b is greater still, so the literal is
    // missing. Each match uses up one literal of b.
    const literal *la = a->literals;
    const literal *lb = b->literals;
    while (la && lb) {
        switch (literal_order(la, lb)) {
        case SAME:
            la = la->next;
            lb = lb->next;
            break;
        case GREATER:
            lb = lb->next;
            break;
        case LESS:
            return false;
        default:
            abnormal_end("ordered_sub_clause: not total.");
        }
    }
    return la == nullptr;
}

clause *find_ordered_subsumer(const clause *c)
{
    // Searches usable before sos and takes the first hit. If c itself is on one of these lists, it
    // can be that hit.
    for (const list *l : {usable, sos}) {
        if (!l)
            continue;
        for (clause *d = l->first; d; d = d->next_in_list) {
            // A scan over every kept clause: long enough to need the limit checks.
            limit_tick();
            if (ordered_sub_clause(d, c))
                return d;
        }
    }
    return nullptr;
}

// --- Subsumption ---

bool clause_subsumes(const clause *a, const clause *b)
{
    // The search state lives on the call stack, one small frame per literal of a,
    // so no table bounds the number of literals.
    context *ctx = get_context();
    trail *tr = nullptr;
    int result = subsume_from(a->literals, b, ctx, &tr);
    // After a success the bindings are still in place, so they are undone before the context is
    // given back.
    undo_trail(tr);
    free_context(ctx);
    return result;
}

// --- Weights and measures ---

int selection_weight_of(const clause *c, const is_tree *weights)
{
    long long sum = 0;
    for (const literal *l = c->literals; l; l = l->next) {
        // Answer literals add their term weight but not NEG_WEIGHT. Literals of weight 3 and 4,
        // one of them negative, with NEG_WEIGHT 2 sum to 9.
        sum += term_weight(l->atom, weights);
        if (!l->sign && is_real(l))
            sum += parm(NEG_WEIGHT);
    }
    return clamp_weight(sum);
}

int heaviest_literal_weight(const clause *c, const is_tree *weights)
{
    // Remains the result when the clause has no real literal.
    int max = -MAX_INT;
    for (const literal *l = c->literals; l; l = l->next)
        if (is_real(l)) {
            int w = term_weight(l->atom, weights);
            if (w > max)
                max = w;
        }
    return max;
}

int leaf_count(const clause *c)
{
    // Iterative, with each clause's count remembered for the rest of this call:
    // derivations can be deep, and shared sub-proofs would make a plain recursion
    // exponential.
    derivation_memo.start();
    leaf_stack.clear();
    if (c->id > 0)
        derivation_memo.put(c->id, IN_PROGRESS);
    leaf_stack.push_back({c, c->history, AT_FIRST_ITEM, 0});
    long long result = 1;
    while (!leaf_stack.empty()) {
        // push_back may move the frames and leave f dangling, so each push in this loop is
        // followed at once by continue.
        leaf_frame &f = leaf_stack.back();
        int id = next_parent_id(&f.h, &f.state);
        if (id >= 0) {
            const clause *p = find_clause(id);
            if (!p)
                continue;
            int known = derivation_memo.get(id);
            if (known == IN_PROGRESS)
                continue;
            if (known != id_memo::NONE) {
                // A shared parent counts each time it is named: a clause that names leaf 4 twice
                // gets 2.
                f.sum = saturated_add(f.sum, known);
                continue;
            }
            derivation_memo.put(id, IN_PROGRESS);
            leaf_stack.push_back({p, p->history, AT_FIRST_ITEM, 0});
            continue;
        }
        // With nothing added by parents, the clause is itself a leaf, worth 1. Finished counts are
        // therefore at least 1 and cannot be confused with IN_PROGRESS or NONE.
        long long value = f.sum == 0 ? 1 : f.sum;
        int done_id = f.c->id;
        bool root = leaf_stack.size() == 1;
        leaf_stack.pop_back();
        if (root) {
            result = value;
        } else {
            derivation_memo.put(done_id, static_cast<int>(value));
            leaf_stack.back().sum = saturated_add(leaf_stack.back().sum, value);
        }
    }
    return static_cast<int>(result);
}

int derivation_length(const clause *c)
{
    // Each clause is visited once, found by id as a proof would collect it.
    derivation_memo.start();
    derivation_stack.clear();
    if (c->id > 0)
        derivation_memo.put(c->id, 1);
    derivation_stack.push_back(c);
    long long count = 0;
    while (!derivation_stack.empty()) {
        const clause *d = derivation_stack.back();
        derivation_stack.pop_back();
        // A clause whose history starts with NEW_DEMOD_RULE adds nothing itself, but its parents
        // are still followed.
        if (d->history && d->history->i != NEW_DEMOD_RULE)
            count++;
        const int_ptr *h = d->history;
        history_walk_state state = AT_FIRST_ITEM;
        for (int id; (id = next_parent_id(&h, &state)) >= 0;) {
            if (derivation_memo.get(id) != id_memo::NONE)
                continue;
            const clause *p = find_clause(id);
            if (!p)
                continue;
            // Marked when pushed, not when popped, so a parent named by several clauses enters the
            // stack once.
            derivation_memo.put(id, 1);
            derivation_stack.push_back(p);
        }
    }
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

void reset_clause()
{
    clause_id_count = 0;
    // Only the links are dropped; the clause records are not released here.
    std::fill(std::begin(clause_tab), std::end(clause_tab), nullptr);
    std::fill(std::begin(clause_tab_last), std::end(clause_tab_last), nullptr);
    clause_by_id.clear();
    ids_beyond_index = false;
    derivation_memo = id_memo{};
    leaf_stack.clear();
    derivation_stack.clear();
    clause_free_watch = nullptr;
    // Lets the next run choose its mask kind from the flag again.
    reset_atom_masks();
}

} // namespace tarlo
