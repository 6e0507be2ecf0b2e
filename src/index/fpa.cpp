// The FPA path index. A path is kept as bytes packed little-endian into 32-bit
// words and ended by a zero word; every walk works in one fixed buffer of
// FPA_PATH_WORDS words on the stack, so nothing is allocated per path step.
#include "index/fpa.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/limits.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "core/pool.h"
#include "core/share.h"
#include "core/symbols.h"
#include "core/term.h"

namespace tarlo {

namespace {

// Stand-ins until start-up makes the real tables: empty and usable.
fpa_table early_tables[7];
fpa_table unit_table;

} // namespace

fpa_table *pos_lit_index = &early_tables[0];
fpa_table *neg_lit_index = &early_tables[1];
fpa_table *clash_pos_index = &early_tables[2];
fpa_table *clash_neg_index = &early_tables[3];
fpa_table *para_into_index = &early_tables[4];
fpa_table *para_from_index = &early_tables[5];
fpa_table *back_demod_index = &early_tables[6];
fpa_table *neg_unit_index = &unit_table;
bool fpa_unit_indexes = false;

int atom_id_counter = 0;
int term_id_counter = 0;
int fpa_lane_threshold = 48;
int fpa_copy_threshold = 256;

namespace {

typed_pool<fpa_head, POOL_FPA_HEAD> fpa_head_pool;
typed_pool<fpa_tree, POOL_FPA_TREE> fpa_tree_pool;

// A path of the deepest walk: 1 + 2 * MAX_FPA_DEPTH bytes, padding and the zero word.
constexpr int MAX_PATH_BYTES = 1 + 2 * MAX_FPA_DEPTH;
static_assert((MAX_PATH_BYTES + 8) / 4 <= FPA_PATH_WORDS, "path buffer too small");

// Released path copies, by length in words, for reuse by later entries of the same
// length: an index that keeps emptying and refilling paths does not grow.
void *free_paths[FPA_PATH_WORDS + 1];

// ---- paths

int symbol_code(const term *t)
{
    return t->kind == VARIABLE ? 0 : (t->sym_num & 0xff);
}

// Writes byte b at position i.
void put_byte(int *w, int i, int b)
{
    unsigned shift = 8u * static_cast<unsigned>(i & 3);
    std::uint32_t x = static_cast<std::uint32_t>(w[i >> 2]);
    x = (x & ~(0xffu << shift)) | ((static_cast<std::uint32_t>(b) & 0xffu) << shift);
    w[i >> 2] = static_cast<int>(x);
}

// Writes byte b at position i as the last byte of the path and pads after it: to the
// end of its word and one more zero word when that word is not full, else one zero
// word. Bytes left over from a longer path written earlier are cleared this way.
void end_path_with(int *w, int i, int b)
{
    put_byte(w, i, b);
    static const std::uint32_t keep[4] = {0u, 0xffu, 0xffffu, 0xffffffu};
    int len = i + 1;
    int k = len >> 2;
    w[k] = static_cast<int>(static_cast<std::uint32_t>(w[k]) & keep[len & 3]);
    if (len & 3)
        w[k + 1] = 0;
}

// Words of the path including its zero word.
int path_words(const int *p)
{
    int n = 1;
    while (*p++)
        n++;
    return n;
}

int path_bucket(const int *p)
{
    std::uint32_t sum = 0;
    for (; *p; p++)
        sum += static_cast<std::uint32_t>(*p);
    return static_cast<int>(sum % FPA_SIZE);
}

// Word by word as signed numbers, up to the first zero word of either path.
int path_compare(const int *p, const int *q)
{
    for (;; p++, q++) {
        if (*p != *q)
            return *p < *q ? -1 : 1;
        if (*p == 0)
            return 0;
    }
}

int *copy_path(const int *p)
{
    int n = path_words(p);
    int *c;
    if (free_paths[n]) {
        c = static_cast<int *>(free_paths[n]);
        void *next;
        std::memcpy(&next, c, sizeof next);
        free_paths[n] = next;
    } else {
        // Room for the free link also in a one-word path.
        int bytes =
            n * 4 < static_cast<int>(sizeof(void *)) ? static_cast<int>(sizeof(void *)) : n * 4;
        c = static_cast<int *>(tp_alloc(bytes));
    }
    std::memcpy(c, p, static_cast<std::size_t>(n) * sizeof(int));
    return c;
}

void release_path(int *p)
{
    int n = path_words(p);
    void *next = free_paths[n];
    std::memcpy(p, &next, sizeof next);
    free_paths[n] = p;
}

// ---- finding the entry of a path
//
// Beside its buckets (whose order the walks and the checks read) each table has an
// open-addressed table of its entries by their whole path (linear probing, at most
// half full), so that no operation walks a bucket to find an entry. It is the
// process's own bookkeeping, outside the accounted blocks, like the lanes. Each slot
// keeps its path's hash, so a probe reads a path only when the hashes agree.
struct finder_entry
{
    fpa_head *head;
    std::size_t hash;
};
struct head_finder
{
    const fpa_table *table;
    std::vector<finder_entry> slots;
    std::size_t count = 0;
};
std::deque<head_finder> head_finders;
// The finder found last, tried first.
head_finder *last_finder = nullptr;

head_finder *finder_of(const fpa_table *table)
{
    head_finder *&last = last_finder;
    if (last && last->table == table)
        return last;
    for (head_finder &f : head_finders)
        if (f.table == table)
            return last = &f;
    head_finders.push_back(
        head_finder{table, std::vector<finder_entry>(64, finder_entry{nullptr, 0}), 0});
    return last = &head_finders.back();
}

std::size_t path_hash(const int *p)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (; *p; p++)
        h = (h ^ static_cast<std::uint32_t>(*p)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

// The slot of the entry of path (whose path_hash is h) in f, or the empty slot where
// it goes.
std::size_t finder_slot(const head_finder *f, const int *path, std::size_t h)
{
    std::size_t mask = f->slots.size() - 1;
    std::size_t i = h & mask;
    while (f->slots[i].head &&
           !(f->slots[i].hash == h && path_compare(f->slots[i].head->path, path) == 0))
        i = (i + 1) & mask;
    return i;
}

void finder_add(head_finder *f, fpa_head *h)
{
    if (2 * (f->count + 1) > f->slots.size()) {
        std::vector<finder_entry> old(f->slots.size() * 2, finder_entry{nullptr, 0});
        old.swap(f->slots);
        std::size_t mask = f->slots.size() - 1;
        for (const finder_entry &e : old) {
            if (!e.head)
                continue;
            // The paths are all different: the first empty slot of the run.
            std::size_t i = e.hash & mask;
            while (f->slots[i].head)
                i = (i + 1) & mask;
            f->slots[i] = e;
        }
    }
    std::size_t hash = path_hash(h->path);
    f->slots[finder_slot(f, h->path, hash)] = {h, hash};
    f->count++;
}

// Takes h out, moving back the entries of its run that would be lost.
void finder_remove(head_finder *f, const fpa_head *h)
{
    std::size_t mask = f->slots.size() - 1;
    std::size_t i = finder_slot(f, h->path, path_hash(h->path));
    if (f->slots[i].head != h)
        return;
    f->count--;
    for (std::size_t j = (i + 1) & mask; f->slots[j].head; j = (j + 1) & mask) {
        std::size_t home = f->slots[j].hash & mask;
        // Entry j stays unless its home lies cyclically outside (i, j].
        bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!stays) {
            f->slots[i] = f->slots[j];
            i = j;
        }
    }
    f->slots[i] = {nullptr, 0};
}

// The entry of exactly this path, or null.
fpa_head *find_head(const fpa_table *table, const int *path)
{
    const head_finder *f = finder_of(table);
    return f->slots[finder_slot(f, path, path_hash(path))].head;
}

// ---- skip lanes of long lists
//
// Level 0 is the term list itself. A term_ptr node rises to lane level k (1 to
// LANE_LEVELS) with chance 16^-k, decided by a hash of the node; each lane is a list
// of stubs in the order of the list (decreasing path_index_id), each stub pointing
// at its node. Lanes are the process's own bookkeeping, taken outside the accounted
// blocks, so the memory figures (and what the search decides from them) stay those
// of the lists.
constexpr int LANE_LEVELS = 7;
// Steps a leaf walks towards a bound before it jumps by the lanes.
constexpr int LEAF_JUMP_STEPS = 64;
// Terms of a list without lanes counted for an estimate.
constexpr long ESTIMATE_WALK = 64;

struct lane_stub
{
    lane_stub *next;
    lane_stub *down; // the stub of the same node one level lower (null on level 1)
    term_ptr *at;
    int id;
};

struct head_lanes
{
    const fpa_head *head;        // null: free slot
    long count;                  // terms in the list
    lane_stub *top[LANE_LEVELS]; // first stub of each level, level 1 first
};

int lane_level(const term_ptr *p)
{
    std::uint64_t h =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    h >>= 36;
    int k = 0;
    while (k < LANE_LEVELS && (h & 15u) == 0) {
        k++;
        h >>= 4;
    }
    return k;
}

// Stubs come in slabs from operator new (a refusal takes the out-of-memory path)
// and are reused through a free list; slabs stay reachable from slab_chain.
struct stub_slab
{
    stub_slab *next;
    lane_stub stubs[1023];
};
stub_slab *slab_chain = nullptr;
lane_stub *free_stubs = nullptr;

lane_stub *new_stub()
{
    if (!free_stubs) {
        stub_slab *s = static_cast<stub_slab *>(::operator new(sizeof(stub_slab)));
        s->next = slab_chain;
        slab_chain = s;
        for (lane_stub &x : s->stubs) {
            x.next = free_stubs;
            free_stubs = &x;
        }
    }
    lane_stub *x = free_stubs;
    free_stubs = x->next;
    return x;
}

void free_stub(lane_stub *x)
{
    x->next = free_stubs;
    free_stubs = x;
}

// The entries that carry lanes: open addressing on the entry's address with linear
// probing, at most half full.
head_lanes *lane_slots = nullptr;
std::size_t lane_capacity = 0; // a power of two, or 0
std::size_t lane_used = 0;

std::size_t lane_slot_of(const fpa_head *h)
{
    std::uint64_t x =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x >> 32) & (lane_capacity - 1);
}

head_lanes *find_lanes(const fpa_head *h)
{
    if (lane_used == 0)
        return nullptr;
    for (std::size_t i = lane_slot_of(h);; i = (i + 1) & (lane_capacity - 1)) {
        if (lane_slots[i].head == h)
            return &lane_slots[i];
        if (!lane_slots[i].head)
            return nullptr;
    }
}

void place_lanes(const head_lanes &e)
{
    std::size_t i = lane_slot_of(e.head);
    while (lane_slots[i].head)
        i = (i + 1) & (lane_capacity - 1);
    lane_slots[i] = e;
}

// A new empty entry for h (which has none); valid until the next change of the table.
head_lanes *add_lanes(const fpa_head *h)
{
    if (2 * (lane_used + 1) > lane_capacity) {
        head_lanes *old = lane_slots;
        std::size_t old_capacity = lane_capacity;
        lane_capacity = old_capacity ? 2 * old_capacity : 64;
        lane_slots = static_cast<head_lanes *>(::operator new(lane_capacity * sizeof(head_lanes)));
        for (std::size_t i = 0; i < lane_capacity; i++)
            lane_slots[i] = head_lanes{};
        for (std::size_t i = 0; i < old_capacity; i++)
            if (old[i].head)
                place_lanes(old[i]);
        ::operator delete(old);
    }
    head_lanes e{};
    e.head = h;
    place_lanes(e);
    lane_used++;
    return find_lanes(h);
}

// Drops h's entry (its lanes are empty: the list is).
void drop_lanes(const fpa_head *h)
{
    head_lanes *e = find_lanes(h);
    if (!e)
        return;
    std::size_t i = static_cast<std::size_t>(e - lane_slots);
    lane_slots[i] = head_lanes{};
    lane_used--;
    // Entries after the gap that would no longer be found move back into it.
    for (std::size_t j = (i + 1) & (lane_capacity - 1); lane_slots[j].head;
         j = (j + 1) & (lane_capacity - 1)) {
        head_lanes moved = lane_slots[j];
        lane_slots[j] = head_lanes{};
        place_lanes(moved);
    }
}

// Lanes over h's whole list.
void build_lanes(const fpa_head *h)
{
    head_lanes *e = add_lanes(h);
    lane_stub **tail[LANE_LEVELS];
    for (int k = 0; k < LANE_LEVELS; k++)
        tail[k] = &e->top[k];
    for (term_ptr *p = h->terms; p; p = p->next) {
        e->count++;
        lane_stub *below = nullptr;
        for (int k = 0, n = lane_level(p); k < n; k++) {
            lane_stub *x = new_stub();
            x->at = p;
            x->id = p->t->path_index_id;
            x->down = below;
            x->next = nullptr;
            *tail[k] = x;
            tail[k] = &x->next;
            below = x;
        }
    }
}

// Descends the lanes towards id: pred[k] is the last stub of level k + 1 whose id is
// greater (null: none). Returns the link of the list from which a walk past the
// greater ids goes on: after the node of pred[0], or the head's first link.
term_ptr **lane_descend(fpa_head *h, head_lanes *e, int id, lane_stub **pred)
{
    lane_stub *p = nullptr;
    for (int k = LANE_LEVELS - 1; k >= 0; k--) {
        if (p)
            p = p->down;
        lane_stub *n = p ? p->next : e->top[k];
        while (n && n->id > id) {
            p = n;
            n = n->next;
        }
        pred[k] = p;
    }
    return p ? &p->at->next : &h->terms;
}

// The new node n, just linked after the nodes of greater id and before those of its
// own id, enters the lanes of its level at the same place.
void lane_insert(head_lanes *e, term_ptr *n, lane_stub **pred)
{
    e->count++;
    lane_stub *below = nullptr;
    for (int k = 0, top = lane_level(n); k < top; k++) {
        lane_stub *x = new_stub();
        x->at = n;
        x->id = n->t->path_index_id;
        x->down = below;
        lane_stub **link = pred[k] ? &pred[k]->next : &e->top[k];
        x->next = *link;
        *link = x;
        below = x;
    }
}

// Node gone, about to be unlinked, leaves the lanes.
void lane_remove(head_lanes *e, const term_ptr *gone, lane_stub **pred)
{
    e->count--;
    int id = gone->t->path_index_id;
    for (int k = 0; k < LANE_LEVELS; k++) {
        lane_stub **link = pred[k] ? &pred[k]->next : &e->top[k];
        while (*link && (*link)->id == id && (*link)->at != gone)
            link = &(*link)->next;
        if (!*link || (*link)->at != gone)
            return; // not on this level, so on none above
        lane_stub *x = *link;
        *link = x->next;
        free_stub(x);
    }
}

// For a leaf over h, which gets lanes if it has none: the node of the last level-1
// stub with an id above bound, or null.
[[gnu::noinline]] term_ptr *lane_floor(fpa_head *h, int bound)
{
    head_lanes *e = find_lanes(h);
    if (!e) {
        if (fpa_lane_threshold == INT_MAX)
            return nullptr;
        // Reading the list leaves it as it is, so a running query may add lanes.
        build_lanes(h);
        e = find_lanes(h);
    }
    lane_stub *pred[LANE_LEVELS];
    lane_descend(h, e, bound, pred);
    return pred[0] ? pred[0]->at : nullptr;
}

// A leaf at p over h, still above bound: p, or a later node still above it. Kept out
// of line, so that the retrieval's own frames stay small.
[[gnu::noinline]] term_ptr *leaf_jump(fpa_head *h, term_ptr *p, int bound)
{
    term_ptr *q = lane_floor(h, bound);
    return q && q->t->path_index_id < p->t->path_index_id ? q : p;
}

// Whether h's lanes, if it has any, are exactly the nodes of each level in the
// order of the list, with their ids and their links down; the fault, or null.
const char *lanes_fault(const fpa_head *h)
{
    head_lanes *e = find_lanes(h);
    if (!e)
        return nullptr;
    long n = 0;
    for (const term_ptr *p = h->terms; p; p = p->next)
        n++;
    if (n != e->count)
        return "lanes with another count of terms";
    for (int k = 0; k < LANE_LEVELS; k++) {
        const lane_stub *x = e->top[k];
        for (const term_ptr *p = h->terms; p; p = p->next) {
            if (lane_level(p) <= k)
                continue;
            if (!x || x->at != p)
                return "lane without a node of its level";
            if (x->id != p->t->path_index_id)
                return "lane stub with another id";
            if ((k == 0) != (x->down == nullptr) || (x->down && x->down->at != p))
                return "lane stub linked down wrongly";
            x = x->next;
        }
        if (x)
            return "lane stub of a node not listed";
    }
    return nullptr;
}

// ---- compact copies of long lists for instance queries
//
// An instance query reads one whole list and tests each term on the query's other
// paths, which means reading the term. For a list that such queries read, a copy
// beside it keeps per term the symbol codes of its top positions: the root and
// arguments 1 and 2 down to four levels, numbered as in a heap (children of slot
// k at 2k+1 and 2k+2; 0 where the term has no such position). Most candidates are
// refused from the copy alone. The copy is in increasing path_index_id, the list's
// order reversed, so a new term mostly goes at its end; a removed term leaves a gap
// until the copy is packed. Like the lanes, copies are the process's own memory.
constexpr int CODE_SLOTS = 31;

struct copy_entry
{
    term *t;                // null: removed, and then codes[0] is its path_index_id
    std::uint64_t codes[4]; // one byte per slot
};

int entry_id(const copy_entry &e)
{
    return e.t ? e.t->path_index_id : static_cast<int>(e.codes[0]);
}

struct list_copy
{
    std::vector<copy_entry> entries;
    std::size_t gaps = 0;
};

std::unordered_map<const fpa_head *, list_copy> list_copies;

void fill_codes(const term *t, int slot, unsigned char *codes)
{
    codes[slot] = static_cast<unsigned char>(symbol_code(t));
    int child = 2 * slot + 1;
    if (t->kind != COMPLEX || child >= CODE_SLOTS)
        return;
    const rel *r = t->first_arg;
    for (int k = 0; r && k < 2; r = r->next_arg, k++)
        fill_codes(r->arg, child + k, codes);
}

copy_entry entry_of(term *t)
{
    unsigned char codes[32] = {};
    fill_codes(t, 0, codes);
    copy_entry e;
    e.t = t;
    std::memcpy(e.codes, codes, sizeof e.codes);
    return e;
}

list_copy *find_copy(const fpa_head *h)
{
    if (list_copies.empty())
        return nullptr;
    auto it = list_copies.find(h);
    return it == list_copies.end() ? nullptr : &it->second;
}

list_copy *build_copy(const fpa_head *h)
{
    list_copy &c = list_copies[h];
    c.entries.clear();
    c.gaps = 0;
    for (const term_ptr *p = h->terms; p; p = p->next)
        c.entries.push_back(entry_of(p->t));
    std::reverse(c.entries.begin(), c.entries.end());
    return &c;
}

// t was just listed before the terms of its own number: in the copy it goes after them.
void copy_insert(list_copy *c, term *t)
{
    std::vector<copy_entry> &v = c->entries;
    int id = t->path_index_id;
    if (v.empty() || entry_id(v.back()) <= id) {
        v.push_back(entry_of(t));
        return;
    }
    auto at = std::upper_bound(v.begin(), v.end(), id,
                               [](int x, const copy_entry &e) { return x < entry_id(e); });
    v.insert(at, entry_of(t));
}

void copy_remove(list_copy *c, const term *t)
{
    std::vector<copy_entry> &v = c->entries;
    int id = t->path_index_id;
    auto at = std::lower_bound(v.begin(), v.end(), id,
                               [](const copy_entry &e, int x) { return entry_id(e) < x; });
    for (; at != v.end() && entry_id(*at) == id; ++at) {
        if (at->t == t) {
            std::memset(at->codes, 0, sizeof at->codes);
            at->codes[0] = static_cast<std::uint64_t>(id);
            at->t = nullptr;
            c->gaps++;
            break;
        }
    }
    if (c->gaps > 64 && 2 * c->gaps > v.size()) {
        v.erase(std::remove_if(v.begin(), v.end(), [](const copy_entry &e) { return !e.t; }),
                v.end());
        c->gaps = 0;
    }
}

// Whether h's copy, if it has one, lists exactly its terms with their codes; the
// fault, or null.
const char *copy_fault(const fpa_head *h)
{
    const list_copy *c = find_copy(h);
    if (!c)
        return nullptr;
    for (std::size_t i = 1; i < c->entries.size(); i++)
        if (entry_id(c->entries[i - 1]) > entry_id(c->entries[i]))
            return "list copy out of order";
    std::size_t gaps = 0;
    auto e = c->entries.rbegin();
    for (const term_ptr *p = h->terms; p; p = p->next, ++e) {
        while (e != c->entries.rend() && !e->t) {
            gaps++;
            ++e;
        }
        if (e == c->entries.rend() || e->t != p->t)
            return "list copy with other terms";
        copy_entry want = entry_of(p->t);
        if (std::memcmp(e->codes, want.codes, sizeof want.codes) != 0)
            return "list copy with other codes";
    }
    for (; e != c->entries.rend(); ++e) {
        if (e->t)
            return "list copy with terms not listed";
        gaps++;
    }
    if (gaps != c->gaps)
        return "list copy with another count of gaps";
    return nullptr;
}

// ---- insertion and removal

void insert_under_path(term *t, const int *path, fpa_table *table)
{
    if (fpa_head *h = find_head(table, path)) {
        int id = t->path_index_id;
        head_lanes *e = find_lanes(h);
        lane_stub *pred[LANE_LEVELS];
        term_ptr **tp = e ? lane_descend(h, e, id, pred) : &h->terms;
        int steps = 0;
        while (*tp && (*tp)->t->path_index_id > id) {
            tp = &(*tp)->next;
            steps++;
        }
        // Terms of one number (only if a table mixes atoms and other terms) are all
        // looked at, so that a term is never listed twice.
        for (term_ptr *q = *tp; q && q->t->path_index_id == id; q = q->next) {
            if (q->t == t) {
                stats[FPA_OVERLOAD_COUNT]++;
                return;
            }
        }
        term_ptr *n = new_term_ptr();
        n->t = t;
        n->next = *tp;
        *tp = n;
        if (e)
            lane_insert(e, n, pred);
        else if (steps >= fpa_lane_threshold)
            build_lanes(h);
        if (list_copy *c = find_copy(h))
            copy_insert(c, t);
        return;
    }
    fpa_head **link = &table->buckets[path_bucket(path)];
    while (*link && path_compare((*link)->path, path) < 0)
        link = &(*link)->next;
    fpa_head *h = get_fpa_head();
    h->path = copy_path(path);
    h->terms = new_term_ptr();
    h->terms->t = t;
    h->next = *link;
    *link = h;
    finder_add(finder_of(table), h);
}

void remove_from_path(term *t, const int *path, fpa_table *table)
{
    if (fpa_head *h = find_head(table, path)) {
        int id = t->path_index_id;
        head_lanes *e = find_lanes(h);
        lane_stub *pred[LANE_LEVELS];
        term_ptr **tp = e ? lane_descend(h, e, id, pred) : &h->terms;
        int steps = 0;
        while (*tp && (*tp)->t->path_index_id > id) {
            tp = &(*tp)->next;
            steps++;
        }
        for (; *tp && (*tp)->t->path_index_id == id; tp = &(*tp)->next) {
            if ((*tp)->t == t) {
                term_ptr *gone = *tp;
                if (e)
                    lane_remove(e, gone, pred);
                *tp = gone->next;
                free_term_ptr(gone);
                list_copy *c = find_copy(h);
                if (c && h->terms)
                    copy_remove(c, t);
                if (!h->terms) {
                    if (e)
                        drop_lanes(h);
                    if (c)
                        list_copies.erase(h);
                    fpa_head **link = &table->buckets[path_bucket(h->path)];
                    while (*link != h)
                        link = &(*link)->next;
                    *link = h->next;
                    finder_remove(finder_of(table), h);
                    release_path(h->path);
                    free_fpa_head(h);
                } else if (!e && steps >= fpa_lane_threshold) {
                    build_lanes(h);
                }
                return;
            }
        }
    }
    stats[FPA_UNDERLOAD_COUNT]++;
}

// One walk over the paths of a term, inserting or removing it at each.
struct path_walk
{
    int path[FPA_PATH_WORDS] = {};
    term *stored;
    fpa_table *table;
    int insert;
};

// The subterm t of the stored term, reached by the path bytes before pos, with
// depth more levels below it to record. Recursion is bounded by the depth.
void walk_paths(path_walk *w, const term *t, int pos, int depth)
{
    end_path_with(w->path, pos, symbol_code(t));
    if (w->insert)
        insert_under_path(w->stored, w->path, w->table);
    else
        remove_from_path(w->stored, w->path, w->table);
    if (t->kind != COMPLEX || depth <= 0)
        return;
    int i = 1;
    for (const rel *r = t->first_arg; r; r = r->next_arg, i++) {
        put_byte(w->path, pos + 1, i);
        walk_paths(w, r->arg, pos + 2, depth - 1);
    }
}

int clamp_depth(int depth)
{
    return depth > MAX_FPA_DEPTH ? MAX_FPA_DEPTH : depth;
}

// ---- retrieval trees

fpa_tree *new_node(fpa_node_kind kind, fpa_tree *left, fpa_tree *right)
{
    fpa_tree *n = get_fpa_tree();
    n->kind = kind;
    n->left = left;
    n->right = right;
    return n;
}

fpa_tree *leaf_for_path(const int *path, const fpa_table *table)
{
    fpa_head *h = find_head(table, path);
    if (!h)
        return nullptr;
    fpa_tree *n = get_fpa_tree();
    n->kind = LEAF_NODE;
    n->terms = h->terms;
    n->head = h;
    return n;
}

bool all_args_variables(const term *t)
{
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        if (r->arg->kind != VARIABLE)
            return false;
    return true;
}

// The tree of the query subterm t, reached by the len path bytes already in path.
// Recursion is bounded by the depth.
fpa_tree *build_tree_local(const term *t, query_kind kind, int *path, int len, int depth,
                           const fpa_table *table)
{
    if (t->kind == VARIABLE) {
        if (kind != QUERY_GENERALIZATIONS)
            abnormal_end("build_tree_local, var and not more general.");
        end_path_with(path, len, 0);
        return leaf_for_path(path, table);
    }
    end_path_with(path, len, symbol_code(t));
    fpa_tree *q = nullptr;
    if (t->kind == NAME || !t->first_arg || depth <= 0 ||
        (kind != QUERY_GENERALIZATIONS && all_args_variables(t))) {
        q = leaf_for_path(path, table);
    } else {
        int i = 1;
        for (const rel *r = t->first_arg; r; r = r->next_arg, i++) {
            if (r->arg->kind == VARIABLE && kind != QUERY_GENERALIZATIONS)
                continue;
            put_byte(path, len + 1, i);
            fpa_tree *a = build_tree_local(r->arg, kind, path, len + 2, depth - 1, table);
            if (!a) {
                fpa_discard_query(q);
                q = nullptr;
                break;
            }
            q = q ? new_node(INTERSECT_NODE, q, a) : a;
        }
    }
    fpa_tree *v = nullptr;
    if (kind != QUERY_INSTANCES) {
        end_path_with(path, len, 0);
        v = leaf_for_path(path, table);
    }
    if (!v)
        return q;
    if (!q)
        return v;
    return new_node(UNION_NODE, q, v);
}

// Takes the next term from one side of a node; a side that runs dry has released
// itself and is detached.
term *next_from(fpa_tree **side, int bound)
{
    if (!*side)
        return nullptr;
    term *t = fpa_next_candidate(*side, bound);
    if (!t)
        *side = nullptr;
    return t;
}

void update_back_demod_terms(term *t, bool add)
{
    if (add)
        fpa_add_term(t, parm(FPA_TERMS), back_demod_index);
    else
        fpa_remove_term(t, parm(FPA_TERMS), back_demod_index);
}

// The shared store keeps the back-demodulation index up to date through this.
[[maybe_unused]] const bool store_index_installed =
    (back_demod_index_update = update_back_demod_terms, true);

} // namespace

fpa_table *fpa_new_table()
{
    void *mem = tp_alloc(static_cast<int>(sizeof(fpa_table)));
    return new (mem) fpa_table{};
}

void init_fpa_indexes()
{
    pos_lit_index = fpa_new_table();
    neg_lit_index = fpa_new_table();
    clash_pos_index = fpa_new_table();
    clash_neg_index = fpa_new_table();
    para_into_index = fpa_new_table();
    para_from_index = fpa_new_table();
    back_demod_index = fpa_new_table();
}

void fpa_add_term(term *t, int depth, fpa_table *table)
{
    if (t->path_index_id == 0) {
        if (t->kind != VARIABLE && t->var_num != 0)
            t->path_index_id = ++atom_id_counter;
        else
            t->path_index_id = ++term_id_counter;
    }
    path_walk w;
    w.stored = t;
    w.table = table;
    w.insert = 1;
    walk_paths(&w, t, 0, clamp_depth(depth));
}

void fpa_remove_term(term *t, int depth, fpa_table *table)
{
    path_walk w;
    w.stored = t;
    w.table = table;
    w.insert = 0;
    walk_paths(&w, t, 0, clamp_depth(depth));
}

fpa_tree *fpa_build_query(term *t, query_kind kind, int depth, fpa_table *table)
{
    int path[FPA_PATH_WORDS] = {};
    return build_tree_local(t, kind, path, 0, clamp_depth(depth), table);
}

fpa_tree *fpa_query_all(fpa_table *table)
{
    // Leaves are joined into a balanced tree of unions, which yields the same stream
    // as a chain but costs logarithmic, not linear, depth per candidate. Slot k holds
    // a tree of 2^rank[k] leaves; equal ranks merge as in a binary counter.
    fpa_tree *part[64];
    int rank[64];
    int top = 0;
    for (int b = 0; b < FPA_SIZE; b++) {
        for (fpa_head *h = table->buckets[b]; h; h = h->next) {
            fpa_tree *n = get_fpa_tree();
            n->kind = LEAF_NODE;
            n->terms = h->terms;
            n->head = h;
            int r = 0;
            while (top > 0 && rank[top - 1] == r) {
                n = new_node(UNION_NODE, part[--top], n);
                r++;
            }
            part[top] = n;
            rank[top++] = r;
        }
    }
    if (top == 0)
        return nullptr;
    fpa_tree *all = part[--top];
    while (top > 0)
        all = new_node(UNION_NODE, part[--top], all);
    return all;
}

term *fpa_next_candidate(fpa_tree *n, int bound)
{
    limit_tick();
    if (!n)
        return nullptr;
    switch (n->kind) {
    case LEAF_NODE: {
        term_ptr *p = n->terms;
        if (bound != 0 && p && p->t->path_index_id > bound) {
            int steps = 0;
            do {
                // A long way to go: jump by the lanes, never backwards.
                if (++steps == LEAF_JUMP_STEPS)
                    p = leaf_jump(n->head, p, bound);
                p = p->next;
            } while (p && p->t->path_index_id > bound);
        }
        if (!p) {
            free_fpa_tree(n);
            return nullptr;
        }
        n->terms = p->next;
        // The caller reads the next candidate soon: start loading it.
        if (term_ptr *q = p->next) {
            __builtin_prefetch(q->t);
            __builtin_prefetch(q->next);
        }
        return p->t;
    }
    case INTERSECT_NODE: {
        term *a = next_from(&n->left, bound);
        term *b = a ? next_from(&n->right, a->path_index_id) : nullptr;
        while (a && b && a != b) {
            if (b->path_index_id < a->path_index_id)
                a = next_from(&n->left, b->path_index_id);
            else
                b = next_from(&n->right, a->path_index_id);
        }
        if (a && b)
            return a;
        fpa_discard_query(n);
        return nullptr;
    }
    default: { // UNION_NODE
        term *a = n->left_term;
        if (a)
            n->left_term = nullptr;
        else
            a = next_from(&n->left, bound);
        term *b = n->right_term;
        if (b)
            n->right_term = nullptr;
        else
            b = next_from(&n->right, bound);
        if (a && b) {
            if (a == b)
                return a;
            if (b->path_index_id >= a->path_index_id) {
                n->left_term = a;
                return b;
            }
            n->right_term = b;
            return a;
        }
        if (a)
            return a;
        if (b)
            return b;
        free_fpa_tree(n);
        return nullptr;
    }
    }
}

long fpa_query_estimate(const fpa_tree *n)
{
    if (!n)
        return 0;
    if (n->kind == LEAF_NODE) {
        if (const head_lanes *e = find_lanes(n->head))
            return e->count;
        long k = 0;
        long most = fpa_lane_threshold == INT_MAX ? LONG_MAX : ESTIMATE_WALK;
        for (const term_ptr *p = n->terms; p && k < most; p = p->next)
            k++;
        if (k < most)
            return k;
        // A long list: lanes, which keep its count, serve this and later queries.
        build_lanes(n->head);
        return find_lanes(n->head)->count;
    }
    long a = fpa_query_estimate(n->left);
    long b = fpa_query_estimate(n->right);
    return n->kind == INTERSECT_NODE ? (a < b ? a : b) : a + b;
}

namespace {

// Whether n is a leaf or an intersection of such trees, and its leaf with the
// shortest list then (into *best, *best_size).
bool shortest_leaf(fpa_tree *n, fpa_tree **best, long *best_size)
{
    if (n->kind == LEAF_NODE) {
        long size = fpa_query_estimate(n);
        if (!*best || size < *best_size) {
            *best = n;
            *best_size = size;
        }
        return true;
    }
    return n->kind == INTERSECT_NODE && shortest_leaf(n->left, best, best_size) &&
           shortest_leaf(n->right, best, best_size);
}

// Releases the nodes of n except keep.
void discard_except(fpa_tree *n, const fpa_tree *keep)
{
    if (!n || n == keep)
        return;
    discard_except(n->left, keep);
    discard_except(n->right, keep);
    free_fpa_tree(n);
}

} // namespace

bool fpa_instance_paths(const term *query, const term *stored, int depth)
{
    // Each level compares the codes of one path node. A variable argument of the
    // query reads no path; a query node whose arguments are all variables is a leaf.
    depth = clamp_depth(depth);
    if (symbol_code(query) != symbol_code(stored))
        return false;
    if (query->kind == NAME || !query->first_arg || depth <= 0 || all_args_variables(query))
        return true;
    const rel *s = stored->kind == COMPLEX ? stored->first_arg : nullptr;
    for (const rel *r = query->first_arg; r; r = r->next_arg, s = s ? s->next_arg : nullptr) {
        if (r->arg->kind == VARIABLE)
            continue;
        // No such argument in the stored term: it has no such path.
        if (!s || !fpa_instance_paths(r->arg, s->arg, depth - 1))
            return false;
    }
    return true;
}

namespace {

// Whether no non-variable node of t lies more than depth levels below it.
bool nodes_within(const term *t, int depth)
{
    if (t->kind == VARIABLE)
        return true;
    if (depth < 0)
        return false;
    for (const rel *r = t->kind == COMPLEX ? t->first_arg : nullptr; r; r = r->next_arg)
        if (!nodes_within(r->arg, depth - 1))
            return false;
    return true;
}

// Appends to work each path from query to a leaf below it, as its length and then
// the pairs; prefix holds the pairs from the root down to query.
void probe_paths(std::vector<int> &work, std::vector<int> &prefix, const term *query, int depth)
{
    if (query->kind == NAME || !query->first_arg || depth <= 0 || all_args_variables(query)) {
        work.push_back(static_cast<int>(prefix.size() / 2));
        work.insert(work.end(), prefix.begin(), prefix.end());
        return;
    }
    int i = 1;
    for (const rel *r = query->first_arg; r; r = r->next_arg, i++) {
        if (r->arg->kind == VARIABLE)
            continue;
        prefix.push_back(i);
        prefix.push_back(symbol_code(r->arg));
        probe_paths(work, prefix, r->arg, depth - 1);
        prefix.resize(prefix.size() - 2);
    }
}

// A path below the root, extended by argument i with symbol code: a hash of the
// pairs from the root down.
std::uint64_t extend_path_hash(std::uint64_t h, int i, int code)
{
    h = (h ^ (static_cast<std::uint64_t>(i) << 8 | static_cast<std::uint64_t>(code))) *
        0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

std::uint64_t path_signature_bit(std::uint64_t h)
{
    return std::uint64_t{1} << ((h * 0xBF58476D1CE4E5B9ull) >> 58);
}

// The bits of every path below t that the query's walk reads: non-variable nodes
// down to depth levels below the root.
std::uint64_t query_signature(const term *t, std::uint64_t h, int depth)
{
    if (t->kind != COMPLEX || depth <= 0)
        return 0;
    std::uint64_t bits = 0;
    int i = 1;
    for (const rel *r = t->first_arg; r; r = r->next_arg, i++) {
        if (r->arg->kind == VARIABLE)
            continue;
        std::uint64_t g = extend_path_hash(h, i, symbol_code(r->arg));
        bits |= path_signature_bit(g) | query_signature(r->arg, g, depth - 1);
    }
    return bits;
}

// The bits of every node path below t, down to depth levels below the root, variables
// included (a variable's code may equal a symbol's).
std::uint64_t stored_signature(const term *t, std::uint64_t h, int depth)
{
    if (t->kind != COMPLEX || depth <= 0)
        return 0;
    std::uint64_t bits = 0;
    int i = 1;
    for (const rel *r = t->first_arg; r; r = r->next_arg, i++) {
        std::uint64_t g = extend_path_hash(h, i, symbol_code(r->arg));
        bits |= path_signature_bit(g) | stored_signature(r->arg, g, depth - 1);
    }
    return bits;
}

// Signatures of indexed terms by path_index_id, for one depth; the term is kept with
// its signature, so an id that now names another term is recomputed. The entries
// come in pages of consecutive ids, each taken when an id of it is first looked up:
// the table grows by one page at a time, without copies, and ids never looked up
// cost nothing.
struct signature_entry
{
    const term *t;
    std::uint64_t bits;
};
constexpr std::size_t SIGNATURE_PAGE = 1024;
struct signature_page
{
    signature_entry entries[SIGNATURE_PAGE];
};
std::vector<std::unique_ptr<signature_page>> signature_pages;
int signature_depth = -1;

void drop_signatures()
{
    signature_pages = std::vector<std::unique_ptr<signature_page>>();
}

std::uint64_t signature_of(const term *t, int depth)
{
    if (depth != signature_depth) {
        drop_signatures();
        signature_depth = depth;
    }
    if (t->path_index_id <= 0)
        return stored_signature(t, 0, depth);
    auto id = static_cast<std::size_t>(t->path_index_id);
    std::size_t n = id / SIGNATURE_PAGE;
    if (n >= signature_pages.size())
        signature_pages.resize(std::max(n + 1, 2 * signature_pages.size()));
    std::unique_ptr<signature_page> &page = signature_pages[n];
    if (!page)
        page = std::make_unique<signature_page>();
    signature_entry &e = page->entries[id % SIGNATURE_PAGE];
    if (e.t != t) {
        e.t = t;
        e.bits = stored_signature(t, 0, depth);
    }
    return e.bits;
}

} // namespace

namespace {

// Records the codes the instance probe reads at the top positions of a list copy;
// clears *whole where it reads one that the copy does not keep (or keeps as 0).
void mask_codes(const term *query, int slot, int len, int depth, unsigned char *want,
                unsigned char *mask, bool *whole)
{
    if (query->kind == VARIABLE)
        return;
    int code = symbol_code(query);
    if (slot >= CODE_SLOTS || code == 0) {
        *whole = false;
        if (slot >= CODE_SLOTS)
            return;
    } else {
        want[slot] = static_cast<unsigned char>(code);
        mask[slot] = 0xff;
    }
    if (query->kind == NAME || !query->first_arg || len >= depth)
        return;
    int i = 1;
    for (const rel *r = query->first_arg; r; r = r->next_arg, i++) {
        if (r->arg->kind == VARIABLE)
            continue;
        if (i > 2)
            *whole = false;
        else
            mask_codes(r->arg, 2 * slot + i, len + 1, depth, want, mask, whole);
    }
}

} // namespace

void fpa_probe_set(fpa_instance_probe *probe, const term *query, int depth)
{
    unsigned char want[32] = {}, mask[32] = {};
    bool whole = true;
    mask_codes(query, 0, 0, clamp_depth(depth), want, mask, &whole);
    std::memcpy(probe->code_want, want, sizeof probe->code_want);
    std::memcpy(probe->code_mask, mask, sizeof probe->code_mask);
    probe->codes_whole = whole;
    probe->root_code = symbol_code(query);
    probe->depth = clamp_depth(depth);
    probe->signature = query_signature(query, 0, probe->depth);
    // Codes are symbol numbers below 256, so they tell symbols apart until then.
    probe->reads_all = last_sym_num() < 256 && nodes_within(query, probe->depth);
    probe->work.clear();
    probe->prefix.clear();
    probe_paths(probe->work, probe->prefix, query, clamp_depth(depth));
    // Deepest first; paths of one length in the query's order.
    const int *w = probe->work.data();
    const int *w_end = w + probe->work.size();
    int longest = 0;
    for (const int *p = w; p < w_end; p += 1 + 2 * *p)
        longest = std::max(longest, *p);
    probe->steps.clear();
    for (int n = longest; n >= 1; n--)
        for (const int *p = w; p < w_end; p += 1 + 2 * *p)
            if (*p == n)
                probe->steps.insert(probe->steps.end(), p, p + 1 + 2L * n);
}

bool fpa_probe_passes(const fpa_instance_probe *probe, const term *stored)
{
    if (symbol_code(stored) != probe->root_code)
        return false;
    const int *p = probe->steps.data();
    const int *end = p + probe->steps.size();
    while (p < end) {
        int n = *p++;
        const term *t = stored;
        for (; n > 0; n--, p += 2) {
            const rel *r = t->kind == COMPLEX ? t->first_arg : nullptr;
            for (int i = 1; r && i < p[0]; i++)
                r = r->next_arg;
            if (!r || symbol_code(r->arg) != p[1])
                return false;
            t = r->arg;
        }
    }
    return true;
}

void fpa_instance_candidates(fpa_tree *tree, const fpa_instance_probe *probe,
                             std::vector<term *> *out)
{
    out->clear();
    list_copy *c = nullptr;
    if (tree && tree->kind == LEAF_NODE && tree->terms == tree->head->terms) {
        c = find_copy(tree->head);
        if (!c) {
            long n = 0;
            for (const term_ptr *p = tree->terms; p && n < fpa_copy_threshold; p = p->next)
                n++;
            if (n >= fpa_copy_threshold)
                c = build_copy(tree->head);
        }
    }
    if (!c) {
        while (term *t = fpa_next_candidate(tree, 0))
            if (fpa_probe_passes(probe, t))
                out->push_back(t);
        return;
    }
    // The leaf is done with as its last candidate would have left it.
    free_fpa_tree(tree);
    const std::uint64_t *w = probe->code_want, *m = probe->code_mask;
    const bool whole = probe->codes_whole;
    for (auto e = c->entries.rbegin(); e != c->entries.rend(); ++e) {
        limit_tick();
        if ((e->codes[0] & m[0]) != w[0] || (e->codes[1] & m[1]) != w[1] ||
            (e->codes[2] & m[2]) != w[2] || (e->codes[3] & m[3]) != w[3] || !e->t)
            continue;
        if (whole || fpa_probe_passes(probe, e->t))
            out->push_back(e->t);
    }
}

bool fpa_probe_may_pass(const fpa_instance_probe *probe, const term *stored)
{
    if (symbol_code(stored) != probe->root_code)
        return false;
    return (probe->signature & ~signature_of(stored, probe->depth)) == 0;
}

fpa_tree *fpa_shortest_leaf(fpa_tree *tree)
{
    fpa_tree *best = nullptr;
    long best_size = 0;
    if (!tree || tree->kind == LEAF_NODE || !shortest_leaf(tree, &best, &best_size))
        return tree;
    discard_except(tree, best);
    return best;
}

void fpa_discard_query(fpa_tree *n)
{
    if (!n)
        return;
    fpa_discard_query(n->left);
    fpa_discard_query(n->right);
    free_fpa_tree(n);
}

int fpa_check_table(const fpa_table *table, std::FILE *fp)
{
    int faults = 0;
    auto fault = [&](int b, const char *what) {
        faults++;
        std::fprintf(fp, "fpa_check_table, bucket %d: %s\n", b, what);
    };
    std::size_t heads = 0;
    for (int b = 0; b < FPA_SIZE; b++) {
        const fpa_head *prev = nullptr;
        for (const fpa_head *h = table->buckets[b]; h; prev = h, h = h->next) {
            if (!h->path) {
                fault(b, "entry without a path");
                continue;
            }
            int n = 0;
            while (n < FPA_PATH_WORDS && h->path[n] != 0)
                n++;
            if (n == FPA_PATH_WORDS) {
                fault(b, "path without its zero word");
                continue;
            }
            if (path_bucket(h->path) != b)
                fault(b, "path hashed to another bucket");
            if (prev && prev->path && path_compare(prev->path, h->path) >= 0)
                fault(b, "paths not in ascending order");
            if (!h->terms)
                fault(b, "entry with an empty term list");
            for (const term_ptr *p = h->terms; p; p = p->next) {
                if (!p->t) {
                    fault(b, "null term listed");
                    break;
                }
                if (p->t->path_index_id <= 0)
                    fault(b, "term listed without a path_index_id");
                if (p->next && p->next->t && p->next->t->path_index_id > p->t->path_index_id)
                    fault(b, "term list not in decreasing path_index_id");
                for (const term_ptr *q = p->next;
                     q && q->t && q->t->path_index_id == p->t->path_index_id; q = q->next)
                    if (q->t == p->t)
                        fault(b, "term listed twice under one path");
            }
            if (const char *why = lanes_fault(h))
                fault(b, why);
            if (const char *why = copy_fault(h))
                fault(b, why);
            if (find_head(table, h->path) != h)
                fault(b, "entry not found by its path");
            heads++;
        }
    }
    if (heads != finder_of(table)->count)
        fault(-1, "entries found by path and entries in the buckets differ in number");
    return faults;
}

int fpa_laned_entries(const fpa_table *table)
{
    int n = 0;
    for (const fpa_head *first : table->buckets)
        for (const fpa_head *h = first; h; h = h->next)
            if (find_lanes(h))
                n++;
    return n;
}

int fpa_copied_entries(const fpa_table *table)
{
    int n = 0;
    for (const fpa_head *first : table->buckets)
        for (const fpa_head *h = first; h; h = h->next)
            if (find_copy(h))
                n++;
    return n;
}

fpa_head *get_fpa_head()
{
    return fpa_head_pool.get();
}

void free_fpa_head(fpa_head *p)
{
    fpa_head_pool.put(p);
}

fpa_tree *get_fpa_tree()
{
    return fpa_tree_pool.get();
}

void free_fpa_tree(fpa_tree *p)
{
    fpa_tree_pool.put(p);
}

void reset_fpa()
{
    for (fpa_table &t : early_tables)
        t = fpa_table{};
    pos_lit_index = &early_tables[0];
    neg_lit_index = &early_tables[1];
    clash_pos_index = &early_tables[2];
    clash_neg_index = &early_tables[3];
    para_into_index = &early_tables[4];
    para_from_index = &early_tables[5];
    back_demod_index = &early_tables[6];
    unit_table = fpa_table{};
    neg_unit_index = &unit_table;
    fpa_unit_indexes = false;
    atom_id_counter = 0;
    term_id_counter = 0;
    fpa_lane_threshold = 48;
    fpa_copy_threshold = 256;
    for (void *&p : free_paths)
        p = nullptr;
    while (slab_chain) {
        stub_slab *s = slab_chain;
        slab_chain = s->next;
        ::operator delete(s);
    }
    free_stubs = nullptr;
    ::operator delete(lane_slots);
    lane_slots = nullptr;
    lane_capacity = 0;
    lane_used = 0;
    head_finders.clear();
    last_finder = nullptr;
    list_copies.clear();
    drop_signatures();
    signature_depth = -1;
}

} // namespace tarlo
