// Clause lists, reference lists by id and the hidden clauses.
#include "clause/lists.h"

#include "base/stats.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "core/pool.h"
#include "core/term.h"

namespace tarlo {

// Keeps clauses on doubly linked lists, together with size counters and, for sos, stamps that
// record the order of appending. Linking and unlinking go through append_clause,
// insert_clause_after and remove_clause, which keep these records in step; changing the link
// fields directly would leave them wrong. Global lists are recognised by pointer, so assigning
// another list to a global changes what is counted and stamped. A deleted clause is first removed
// from its list, then waits on the hidden stack until flush_deferred_frees passes it to
// cl_del_int.
list *usable = nullptr;
list *sos = nullptr;
list *demodulators = nullptr;
list *passive = nullptr;
list *hot = nullptr;
list *hints = nullptr;

namespace {

typed_pool<list, POOL_LIST> list_pool;
typed_pool<clause_ptr, POOL_CLAUSE_PTR> clause_ptr_pool;

// Clauses deleted from the search and not yet freed, the latest on top.
clause *hidden_top = nullptr;

// The size counter of a global list, or null for any other list.
long *size_counter(const list *l)
{
    // Without this test a null list would match a global that is still null and move its counter.
    if (l == nullptr)
        return nullptr;
    if (l == usable)
        return &stats[USABLE_SIZE];
    if (l == sos)
        return &stats[SOS_SIZE];
    if (l == demodulators)
        return &stats[DEMODULATORS_SIZE];
    return nullptr;
}

void count_in(const list *l)
{
    if (long *n = size_counter(l))
        (*n)++;
}

void count_out(const list *l)
{
    if (long *n = size_counter(l))
        (*n)--;
}

// Stamps of the clauses in sos by id (0: not in sos), the next stamp to give, and the
// appends not yet taken; they refer to the list object stamped_list (sos is replaced
// by a fresh list when the input is processed).
std::vector<std::uint32_t> sos_stamps;
// Zero means the stamps have run out: after 4294967295 the increment wraps to 0, and from then on
// stamp_sos_append reports the order as lost instead of reusing numbers.
std::uint32_t next_sos_stamp = 1;
bool sos_in_order = true;
std::vector<sos_entry> sos_appends;
bool sos_appends_dropped = false;
const list *stamped_list = nullptr;

void restamp_if_new(const list *l)
{
    if (l == stamped_list)
        return;
    stamped_list = l;
    sos_in_order = true;
    sos_appends.clear();
    // Makes the next take_sos_appends return false, so that the caller reads the new list itself.
    sos_appends_dropped = true;
}

void stamp_sos_append(clause *c)
{
    restamp_if_new(sos);
    if (c->id <= 0 || next_sos_stamp == 0) {
        sos_in_order = false;
        return;
    }
    std::size_t id = static_cast<std::size_t>(c->id);
    // Grows past the id with room to spare, so that rising ids seldom cause a resize: id 1000
    // gives 1000 + 500 + 1024 = 2524 entries.
    if (id >= sos_stamps.size())
        sos_stamps.resize(id + id / 2 + 1024, 0);
    std::uint32_t stamp = next_sos_stamp++;
    sos_stamps[id] = stamp;
    // When nobody takes them (selection by queue or stack), they are not worth keeping.
    if (sos_appends.size() > 2 * static_cast<std::size_t>(stats[SOS_SIZE]) + 4096) {
        // With 100 clauses in sos the limit is 2 * 100 + 4096 = 4296 waiting entries. The current
        // clause is still pushed below, but the flag tells the taker that earlier ones are gone.
        sos_appends.clear();
        sos_appends_dropped = true;
    }
    sos_appends.push_back({c, c->id, stamp});
}

void unstamp_sos(const clause *c)
{
    std::size_t id = static_cast<std::size_t>(c->id);
    // Entries for this clause still waiting in sos_appends become stale, as their stamp no longer
    // matches. Appending it again gives a new stamp, so the old entry stays stale.
    if (c->id > 0 && id < sos_stamps.size())
        sos_stamps[id] = 0;
}

bool searched_list(const list *l)
{
    return l != nullptr && (l == usable || l == sos || l == demodulators);
}

} // namespace

list *get_list()
{
    return list_pool.get();
}

void free_list(list *l)
{
    list_pool.put(l);
}

clause_ptr *get_clause_ptr()
{
    return clause_ptr_pool.get();
}

void free_clause_ptr(clause_ptr *p)
{
    clause_ptr_pool.put(p);
}

void free_clause_ptr_list(clause_ptr *p)
{
    while (p) {
        clause_ptr *next = p->next;
        free_clause_ptr(p);
        p = next;
    }
}

void append_clause(list *l, clause *c)
{
    c->owner_list = l;
    c->next_in_list = nullptr;
    c->prev_in_list = l->last;
    if (l->last)
        l->last->next_in_list = c;
    else
        l->first = c;
    l->last = c;
    // Counted before stamping, because stamp_sos_append reads the size counter for its limit.
    count_in(l);
    if (l == sos)
        stamp_sos_append(c);
}

void insert_clause_after(clause *a, clause *c)
{
    list *l = a->owner_list;
    c->owner_list = l;
    c->prev_in_list = a;
    c->next_in_list = a->next_in_list;
    if (a->next_in_list)
        a->next_in_list->prev_in_list = c;
    else
        l->last = c;
    a->next_in_list = c;
    count_in(l);
    if (l == sos) {
        restamp_if_new(sos);
        // The clause gets no stamp, since none would fit between its neighbours. The order stays
        // marked as lost until sos is another list object or reset_lists runs.
        sos_in_order = false;
    }
}

list *remove_clause(clause *c)
{
    list *l = c->owner_list;
    if (l == nullptr)
        return nullptr;
    if (c->prev_in_list)
        c->prev_in_list->next_in_list = c->next_in_list;
    else
        l->first = c->next_in_list;
    if (c->next_in_list)
        c->next_in_list->prev_in_list = c->prev_in_list;
    else
        l->last = c->prev_in_list;
    c->owner_list = nullptr;
    c->prev_in_list = c->next_in_list = nullptr;
    count_out(l);
    if (l == sos)
        unstamp_sos(c);
    return l;
}

std::uint32_t sos_stamp_of(int id)
{
    std::size_t i = static_cast<std::size_t>(id);
    return id > 0 && i < sos_stamps.size() ? sos_stamps[i] : 0;
}

bool sos_stamps_in_order()
{
    // The second test covers the time between the replacement of sos and the first append to the
    // new list, when the flag still describes the old one.
    return sos_in_order && stamped_list == sos;
}

bool take_sos_appends(std::vector<sos_entry> *out)
{
    bool complete = !sos_appends_dropped;
    // A loss is reported once; the next call is complete again unless more entries are dropped.
    sos_appends_dropped = false;
    out->insert(out->end(), sos_appends.begin(), sos_appends.end());
    sos_appends.clear();
    return complete;
}

clause *first_clause(const list *l)
{
    return l ? l->first : nullptr;
}

clause *last_clause(const list *l)
{
    return l ? l->last : nullptr;
}

void insert_by_id(clause *c, clause_ptr **lp)
{
    clause_ptr *prev = nullptr;
    clause_ptr *p = *lp;
    // In a list with ids 9, 5, 2, inserting 7 stops at 5 and links the node after 9; inserting 5
    // finds the equal id and changes nothing.
    while (p && p->c->id > c->id) {
        prev = p;
        p = p->next;
    }
    if (p && p->c->id == c->id)
        return;
    clause_ptr *n = get_clause_ptr();
    n->c = c;
    n->next = p;
    if (prev)
        prev->next = n;
    else
        *lp = n;
}

void clauses_containing(term *t, clause_ptr **lp)
{
    if (term_is_atom(t)) {
        // For an atom contained_in is its literal, for other terms the first link of a container
        // chain. Hidden clauses have no owner list and are passed over, and a clause reached by
        // several paths is entered once by insert_by_id.
        const literal *l = static_cast<const literal *>(t->contained_in);
        if (l && searched_list(l->clause->owner_list))
            insert_by_id(l->clause, lp);
        return;
    }
    for (rel *r = static_cast<rel *>(t->contained_in); r; r = r->next_container)
        clauses_containing(r->arg_of, lp);
}

void defer_clause_free(clause *c)
{
    c->owner_list = nullptr;
    c->prev_in_list = nullptr;
    // The list link is reused for the stack, so c must already have been unlinked with
    // remove_clause, or its old neighbours would still point to it.
    c->next_in_list = hidden_top;
    hidden_top = c;
}

void flush_deferred_frees()
{
    while (hidden_top) {
        clause *c = hidden_top;
        // The clause is popped before cl_del_int frees the record that holds the link to the next
        // one.
        hidden_top = c->next_in_list;
        c->next_in_list = nullptr;
        cl_del_int(c);
    }
}

clause *hidden_clauses()
{
    return hidden_top;
}

void reset_lists()
{
    usable = nullptr;
    sos = nullptr;
    demodulators = nullptr;
    passive = nullptr;
    hot = nullptr;
    hints = nullptr;
    hidden_top = nullptr;
    sos_stamps.clear();
    next_sos_stamp = 1;
    sos_in_order = true;
    sos_appends.clear();
    sos_appends_dropped = false;
    stamped_list = nullptr;
}

} // namespace tarlo
