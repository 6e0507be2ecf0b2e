// The shared term store. Walks recurse once per nesting level with small frames.
#include "core/share.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stop.h"
#include "core/term.h"

namespace tarlo {

void (*back_demod_index_update)(term *t, bool add) = nullptr;

namespace {

// The end mark alone, until the first node is needed.
clash_node clash_end_only[1] = {{nullptr, 0, 0}};
// The clash-list nodes (outside the pools); slot 0 is the end mark. Freed slots are
// chained through next from clash_free.
std::vector<clash_node> clash_store;
std::uint32_t clash_free = 0;

std::uint32_t take_clash_slot(rel *r)
{
    std::uint32_t s = clash_free;
    if (s) {
        clash_free = clash_nodes[s].next;
    } else {
        if (clash_store.empty()) {
            clash_store.reserve(4096);
            clash_store.push_back({nullptr, 0, 0});
        }
        s = static_cast<std::uint32_t>(clash_store.size());
        clash_store.push_back({nullptr, 0, 0});
        clash_nodes = clash_store.data();
    }
    clash_nodes[s] = {r, 0, 0};
    r->clash_slot = s;
    return s;
}

// Enters slot s in the clash list of t after slot pred (0: at the front).
void insert_clash_node(term *t, std::uint32_t pred, std::uint32_t s)
{
    clash_node &n = clash_nodes[s];
    std::uint32_t head = t->clash_head;
    if (!head) {
        n.prev = s;
        t->clash_head = s;
    } else if (!pred) {
        n.next = head;
        n.prev = clash_nodes[head].prev;
        clash_nodes[head].prev = s;
        t->clash_head = s;
    } else {
        n.next = clash_nodes[pred].next;
        n.prev = pred;
        clash_nodes[pred].next = s;
        clash_nodes[n.next ? n.next : head].prev = s;
    }
}

// Takes r's node out of the clash list of t and frees it.
void remove_clash_node(term *t, rel *r)
{
    std::uint32_t s = r->clash_slot;
    clash_node &n = clash_nodes[s];
    std::uint32_t head = t->clash_head;
    if (s == head) {
        t->clash_head = n.next;
        if (n.next)
            clash_nodes[n.next].prev = n.prev;
    } else {
        clash_nodes[n.prev].next = n.next;
        clash_nodes[n.next ? n.next : head].prev = n.prev;
    }
    n = {nullptr, clash_free, 0};
    clash_free = s;
    r->clash_slot = 0;
}

// The term table: each bucket a list of stored terms, oldest first, and its last entry.
term_ptr *term_tab[TERM_TAB_SIZE];
term_ptr *term_tab_last[TERM_TAB_SIZE];
// Equality sides of kept clauses, most recent first (when not indexed).
term_ptr *bd_kludge = nullptr;

void update_back_demod_index(term *t, bool add)
{
    if (back_demod_index_update)
        back_demod_index_update(t, add);
}

bool back_demod_indexed()
{
    return flag(BACK_DEMOD) && flag(INDEX_FOR_BACK_DEMOD);
}

// Same kind and symbol, and for the kinds that have them the same variable number
// or the very same argument nodes. Arguments are stored, so no deeper look is needed.
bool top_identical(const term *a, const term *b)
{
    if (a->kind != b->kind || a->sym_num != b->sym_num)
        return false;
    if (a->kind == VARIABLE)
        return a->var_num == b->var_num;
    if (a->kind == NAME)
        return true;
    const rel *r = a->first_arg;
    const rel *s = b->first_arg;
    while (r && s) {
        if (r->arg != s->arg)
            return false;
        r = r->next_arg;
        s = s->next_arg;
    }
    return r == nullptr && s == nullptr;
}

// A second way to the stored terms, for finding them: an open-addressed table
// (linear probing, at most half full) keyed by what top_identical compares. The
// buckets above stay what scans of the store read, in their order. The table lives
// outside the pools, so the memory figures are those of the buckets alone. Each slot
// keeps its term's hash, so a probe reads a term only when the hashes agree.
struct finder_entry
{
    term *t;
    std::size_t hash;
};
std::vector<finder_entry> finder;
std::size_t finder_count = 0;

std::size_t identity_hash(const term *t)
{
    std::uint64_t h =
        (static_cast<std::uint64_t>(t->kind) << 16 | t->sym_num) * 0x9E3779B97F4A7C15ull;
    if (t->kind == VARIABLE) {
        h ^= t->var_num;
        h *= 0xC2B2AE3D27D4EB4Full;
    } else if (t->kind != NAME) {
        for (const rel *r = t->first_arg; r; r = r->next_arg) {
            h ^= reinterpret_cast<std::uintptr_t>(r->arg);
            h *= 0xC2B2AE3D27D4EB4Full;
        }
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// The slot holding the stored term top-identical to t (whose identity_hash is h), or
// the empty slot where it goes.
std::size_t finder_slot(const term *t, std::size_t h)
{
    std::size_t mask = finder.size() - 1;
    std::size_t i = h & mask;
    while (finder[i].t && !(finder[i].hash == h && top_identical(finder[i].t, t)))
        i = (i + 1) & mask;
    return i;
}

std::size_t finder_slot(const term *t)
{
    return finder_slot(t, identity_hash(t));
}

void finder_grow()
{
    std::vector<finder_entry> old(finder.empty() ? 1024 : finder.size() * 2, {nullptr, 0});
    old.swap(finder);
    std::size_t mask = finder.size() - 1;
    for (const finder_entry &e : old) {
        if (!e.t)
            continue;
        // The stored terms are all different: the first empty slot of the run.
        std::size_t i = e.hash & mask;
        while (finder[i].t)
            i = (i + 1) & mask;
        finder[i] = e;
    }
}

// Takes the stored t out, moving back the entries of its run that would be lost.
void finder_remove(const term *t)
{
    std::size_t mask = finder.size() - 1;
    std::size_t i = identity_hash(t) & mask;
    while (finder[i].t != t) {
        if (!finder[i].t)
            return;
        i = (i + 1) & mask;
    }
    finder_count--;
    for (std::size_t j = (i + 1) & mask; finder[j].t; j = (j + 1) & mask) {
        std::size_t home = finder[j].hash & mask;
        // Entry j stays unless its home lies cyclically outside (i, j].
        bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!stays) {
            finder[i] = finder[j];
            i = j;
        }
    }
    finder[i] = {nullptr, 0};
}

rel *first_container(const term *t)
{
    return static_cast<rel *>(t->contained_in);
}

void print_error_line(std::FILE *fp, const char *what, const term *t)
{
    std::fprintf(fp, "check_shared_store: %s: ", what);
    print_core_term(fp, t);
    std::fprintf(fp, "\n");
}

} // namespace

clash_node *clash_nodes = clash_end_only;

void link_container(term *t, rel *r)
{
    r->next_container = first_container(t);
    t->contained_in = r;
    if (r->clashable && !r->clash_slot)
        insert_clash_node(t, 0, take_clash_slot(r));
}

int unlink_container(term *t, rel *r)
{
    rel *prev = nullptr;
    for (rel *p = first_container(t); p; prev = p, p = p->next_container) {
        if (p == r) {
            if (r->clash_slot)
                remove_clash_node(t, r);
            if (prev)
                prev->next_container = p->next_container;
            else
                t->contained_in = p->next_container;
            p->next_container = nullptr;
            return 1;
        }
    }
    return 0;
}

void set_clashable(rel *r)
{
    if (r->clashable)
        return;
    r->clashable = 1;
    term *t = r->arg;
    // A term that lists no container (an unshared copy's) gets no list. Otherwise r is
    // in t's containment list, and goes before the first clashable link behind it.
    if (!t->contained_in)
        return;
#ifndef NDEBUG
    TARLO_CHECK(has_container(t, r), "set_clashable, link not listed by its argument.");
#endif
    const rel *q = r->next_container;
    while (q && !q->clash_slot)
        q = q->next_container;
    std::uint32_t s = take_clash_slot(r);
    if (q)
        insert_clash_node(t, q->clash_slot == t->clash_head ? 0 : clash_nodes[q->clash_slot].prev,
                          s);
    else
        insert_clash_node(t, t->clash_head ? clash_nodes[t->clash_head].prev : 0, s);
}

void clear_clashable(rel *r)
{
    r->clashable = 0;
    if (r->clash_slot)
        remove_clash_node(r->arg, r);
}

int has_container(const term *t, const rel *r)
{
    for (const rel *p = first_container(t); p; p = p->next_container)
        if (p == r)
            return 1;
    return 0;
}

int term_hash(const term *t)
{
    // Unsigned and as wide as an address, so that node identities neither overflow
    // nor lose bits on the way into the bucket number.
    std::uintptr_t h;
    if (t->kind == NAME) {
        h = t->sym_num;
    } else if (t->kind == VARIABLE) {
        h = static_cast<std::uintptr_t>(t->sym_num) + t->var_num + 25;
    } else {
        h = t->sym_num;
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            h = (h >> 1) ^ reinterpret_cast<std::uintptr_t>(r->arg);
    }
    return static_cast<int>(h % TERM_TAB_SIZE);
}

term *integrate_term(term *t)
{
    for (rel *r = t->first_arg; r; r = r->next_arg)
        r->arg = integrate_term(r->arg);

    if (2 * (finder_count + 1) > finder.size())
        finder_grow();
    std::size_t hash = identity_hash(t);
    std::size_t slot = finder_slot(t, hash);
    if (term *s = finder[slot].t) {
        if (s == t) {
            print_core_term(stdout, t);
            std::fputs(".\n", stdout);
            abnormal_end("integrate_term, already integrated.");
        }
        // The arguments are stored nodes that s holds too: only t's own node goes.
        rel *r = t->first_arg;
        while (r) {
            rel *next = r->next_arg;
            free_rel(r);
            r = next;
        }
        free_term(t);
        return s;
    }
    finder[slot] = {t, hash};
    finder_count++;

    for (rel *r = t->first_arg; r; r = r->next_arg) {
        r->arg_of = t;
        link_container(r->arg, r);
    }
    int b = term_hash(t);
    term_ptr *n = new_term_ptr();
    n->t = t;
    if (term_tab[b])
        term_tab_last[b]->next = n;
    else
        term_tab[b] = n;
    term_tab_last[b] = n;
    if (back_demod_indexed())
        update_back_demod_index(t, true);
    return t;
}

void disintegrate_term(term *t)
{
    if (t->contained_in) {
        std::fprintf(stderr, "WARNING, disintegrate_term, contained term.\n");
        std::printf("WARNING, disintegrate_term, contained term: ");
        print_core_term(stdout, t);
        std::printf(".\n");
        return;
    }
    int b = term_hash(t);
    term_ptr *prev = nullptr;
    term_ptr *p = term_tab[b];
    while (p && p->t != t) {
        prev = p;
        p = p->next;
    }
    if (!p)
        abnormal_end("disintegrate_term, cannot find term.");
    if (prev)
        prev->next = p->next;
    else
        term_tab[b] = p->next;
    if (term_tab_last[b] == p)
        term_tab_last[b] = prev;
    free_term_ptr(p);
    finder_remove(t);

    if (back_demod_indexed()) {
        clock_start(UN_INDEX_TIME);
        update_back_demod_index(t, false);
        clock_stop(UN_INDEX_TIME);
    }

    // Every link is checked before any is removed, so that t is still whole when
    // it has to be printed.
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        if (!has_container(r->arg, r)) {
            print_core_term(stdout, t);
            std::fputs(".\n", stdout);
            abnormal_end("disintegrate_term, bad containment.");
        }
    }
    rel *r = t->first_arg;
    while (r) {
        rel *next = r->next_arg;
        term *a = r->arg;
        TARLO_CHECK(unlink_container(a, r), "disintegrate_term, bad containment.");
        if (!a->contained_in)
            disintegrate_term(a);
        free_rel(r);
        r = next;
    }
    free_term(t);
}

void bd_kludge_insert(term *t)
{
    if (flag(INDEX_FOR_BACK_DEMOD)) {
        update_back_demod_index(t, true);
        return;
    }
    term_ptr *n = new_term_ptr();
    n->t = t;
    n->next = bd_kludge;
    bd_kludge = n;
}

void bd_kludge_delete(term *t)
{
    if (flag(INDEX_FOR_BACK_DEMOD)) {
        clock_start(UN_INDEX_TIME);
        update_back_demod_index(t, false);
        clock_stop(UN_INDEX_TIME);
        return;
    }
    term_ptr *prev = nullptr;
    term_ptr *p = bd_kludge;
    while (p && p->t != t) {
        prev = p;
        p = p->next;
    }
    if (!p) {
        std::fprintf(stderr, "WARNING, bd_kludge_delete, term not found.\n");
        std::printf("WARNING, bd_kludge_delete, term not found: ");
        print_core_term(stdout, t);
        std::printf(".\n");
        return;
    }
    if (prev)
        prev->next = p->next;
    else
        bd_kludge = p->next;
    free_term_ptr(p);
}

term_ptr *term_tab_bucket(int b)
{
    return term_tab[b];
}

term_ptr *bd_kludge_list()
{
    return bd_kludge;
}

share_check_result check_shared_store(std::FILE *fp)
{
    share_check_result res = {0, 0, 0, 0};
    // Every stored node with the number of times it occurs in the table.
    std::unordered_map<const term *, int> stored;
    for (int b = 0; b < TERM_TAB_SIZE; b++) {
        for (const term_ptr *p = term_tab[b]; p; p = p->next) {
            if (++stored[p->t] == 2) {
                print_error_line(fp, "stored twice", p->t);
                res.errors++;
            }
            if (term_hash(p->t) != b) {
                print_error_line(fp, "in the wrong bucket", p->t);
                res.errors++;
            }
            for (const term_ptr *q = p->next; q; q = q->next)
                if (q->t != p->t && top_identical(p->t, q->t)) {
                    print_error_line(fp, "two nodes for one term", p->t);
                    res.errors++;
                }
        }
    }
    res.terms = static_cast<long>(stored.size());
    for (const auto &entry : stored)
        if (finder.empty() || finder[finder_slot(entry.first)].t != entry.first) {
            print_error_line(fp, "not found by its identity", entry.first);
            res.errors++;
        }
    if (finder_count != stored.size()) {
        std::fprintf(fp, "check_shared_store: %zu terms by identity, %zu in the table\n",
                     finder_count, stored.size());
        res.errors++;
    }

    // Which containment list holds each link; a link may sit in one list only, and a
    // chain that comes back on itself stops the walk.
    std::unordered_map<const rel *, const term *> holder;
    for (const auto &entry : stored) {
        const term *t = entry.first;
        if (!t->contained_in)
            res.uncontained++;
        for (const rel *c = first_container(t); c; c = c->next_container) {
            if (!holder.emplace(c, t).second) {
                print_error_line(fp, "link in a containment list twice", t);
                res.errors++;
                break;
            }
            res.links++;
            if (c->arg != t) {
                print_error_line(fp, "container link of another term", t);
                res.errors++;
            }
            if (!c->arg_of) {
                print_error_line(fp, "container link without arg_of", t);
                res.errors++;
            } else if (stored.count(c->arg_of)) {
                bool is_arg = false;
                for (const rel *a = c->arg_of->first_arg; a && !is_arg; a = a->next_arg)
                    is_arg = a == c;
                if (!is_arg) {
                    print_error_line(fp, "container link not among its term's arguments", t);
                    res.errors++;
                }
            }
        }
    }

    for (const auto &entry : stored) {
        const term *t = entry.first;
        if ((t->kind != COMPLEX) != (t->first_arg == nullptr)) {
            print_error_line(fp, "arguments do not fit the kind", t);
            res.errors++;
        }
        for (const rel *r = t->first_arg; r; r = r->next_arg) {
            if (r->arg_of != t) {
                print_error_line(fp, "argument link not pointing back", t);
                res.errors++;
            }
            if (!stored.count(r->arg)) {
                print_error_line(fp, "argument not stored", t);
                res.errors++;
                continue;
            }
            auto h = holder.find(r);
            if (h == holder.end() || h->second != r->arg) {
                print_error_line(fp, "argument link missing from the containment list", t);
                res.errors++;
            }
        }
    }

    // Each clash list holds the clashable links of its term's containment list, in
    // that order, with the last node as the first one's prev.
    for (const auto &entry : stored) {
        const term *t = entry.first;
        std::uint32_t s = t->clash_head;
        std::uint32_t last = 0;
        bool ok = true;
        std::size_t steps = 0; // a chain that comes back on itself stops the walk
        for (const rel *c = first_container(t); c && ok; c = c->next_container) {
            if (++steps > holder.size())
                break;
            if (!c->clashable && !c->clash_slot)
                continue;
            ok = c->clashable && s && c->clash_slot == s && clash_nodes[s].r == c &&
                 (last == 0 || clash_nodes[s].prev == last);
            last = s;
            s = clash_nodes[s].next;
        }
        if (!ok || s != 0 || (t->clash_head && clash_nodes[t->clash_head].prev != last)) {
            print_error_line(fp, "clash list out of step with the containment list", t);
            res.errors++;
        }
    }

    std::unordered_set<const term *> sides;
    for (const term_ptr *p = bd_kludge; p; p = p->next) {
        if (!sides.insert(p->t).second) {
            print_error_line(fp, "equality side listed twice", p->t);
            res.errors++;
        }
        if (stored.count(p->t)) {
            print_error_line(fp, "equality side is a stored term", p->t);
            res.errors++;
        }
    }
    return res;
}

void reset_share()
{
    clash_store = std::vector<clash_node>();
    clash_nodes = clash_end_only;
    clash_free = 0;
    std::fill(std::begin(term_tab), std::end(term_tab), nullptr);
    std::fill(std::begin(term_tab_last), std::end(term_tab_last), nullptr);
    finder = std::vector<finder_entry>();
    finder_count = 0;
    bd_kludge = nullptr;
}

} // namespace tarlo
