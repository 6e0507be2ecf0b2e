// Clause lists and the lists of clause references.
#include "clause/lists.h"

#include "clause/clause.h"
#include "core/pool.h"
#include "search/stats.h"

namespace tarlo {

list *usable = nullptr;
list *sos = nullptr;
list *demodulators = nullptr;
list *passive = nullptr;
list *hot = nullptr;
list *hints = nullptr;

typed_pool<list, POOL_LIST> list_pool;
typed_pool<clause_ptr, POOL_CLAUSE_PTR> clause_ptr_pool;

namespace {

// The size counter of a global list, or null for any other list.
long *size_counter(const list *l)
{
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

} // namespace

void append_cl(list *l, clause *c)
{
    c->owner_list = l;
    c->next_in_list = nullptr;
    c->prev_in_list = l->last;
    if (l->last)
        l->last->next_in_list = c;
    else
        l->first = c;
    l->last = c;
    if (long *n = size_counter(l))
        (*n)++;
}

void rem_from_list(clause *c)
{
    list *l = c->owner_list;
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
    if (long *n = size_counter(l))
        (*n)--;
}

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

} // namespace tarlo
