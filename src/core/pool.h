// The block allocator and the per-type object pools. Owns the allocator state,
// the usage counters of every pooled type and the usage report.
#pragma once

#include <cstddef>
#include <cstdio>
#include <new>

#include "core/forward.h"

#if defined(TARLO_SANITIZE)
#include <sanitizer/asan_interface.h>
#define TARLO_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TARLO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TARLO_POISON(p, n) ((void)(p), (void)(n))
#define TARLO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tarlo {

constexpr int TP_BLOCK_SIZE = 32700;
// Objects are carved at this alignment, enough for pointers and 64-bit integers.
constexpr std::size_t TP_ALIGN = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;

// The pooled types, in the order of the usage report.
enum pool_type {
    POOL_SYM_ENT,
    POOL_TERM,
    POOL_REL,
    POOL_TERM_PTR,
    POOL_FORMULA_PTR_2,
    POOL_FPA_HEAD,
    POOL_FPA_TREE,
    POOL_CONTEXT,
    POOL_TRAIL,
    POOL_IMD_TREE,
    POOL_IMD_POS,
    POOL_IS_TREE,
    POOL_IS_POS,
    POOL_FSUB_POS,
    POOL_LITERAL,
    POOL_CLAUSE,
    POOL_LIST,
    POOL_CLASH_ND,
    POOL_CLAUSE_PTR,
    POOL_INT_PTR,
    POOL_LINK_NODE,
    POOL_ANS_LIT_NODE,
    POOL_FORMULA_BOX,
    POOL_FORMULA,
    POOL_FORMULA_PTR,
    POOL_CL_ATTRIBUTE,
    POOL_TYPE_COUNT
};

// Usage counters of one pooled type.
struct pool_stats
{
    long gets;
    long frees;
    long avail;
    int size; // bytes of one object, set by the type's pool
};

// A freed pool object, chained through its own storage.
struct pool_free_link
{
    pool_free_link *next;
};

// Globals
extern pool_stats pool_usage[POOL_TYPE_COUNT];
// The free list of each type's pool, entered by the pool when it is constructed.
extern pool_free_link **pool_free_lists[POOL_TYPE_COUNT];
// Kbytes that replace max_mem when not -1 (a limit from the command line, which the
// input and the automatic mode cannot change).
extern int max_mem_override;

// n bytes (accounted rounded up to 4) from the current block; ends the process on the
// limits (max_mem: exit 109; system refusal: exit 110; over 32700: abnormal end).
void *tp_alloc(int n);
// Blocks obtained from the system so far.
long tp_blocks();
// Blocks x 32700 / 1024, truncated.
long long total_kbytes();
// The usage report.
void print_mem(std::FILE *fp);
// Five short usage lines on standard output.
void print_mem_short();
// Makes std::bad_alloc anywhere take the out-of-memory end.
void install_new_handler();
// Back to start-up: every block returned to the system, every pool's free list and
// counters emptied (object sizes kept). Every pooled object becomes invalid.
void reset_pool();

// Counting as if: the figures an object taken from pool P and put back later would
// leave, without handing one out. A get that the free list could not serve carves
// its object (as a real get would, in the same order) and leaves it on the free list,
// so blocks, gets, frees and free counts come out as for the real gets and puts.
// Every pool_count_get is balanced by a pool_count_puts before the figures are read.
void pool_count_get(pool_type p);
void pool_count_puts(pool_type p, long n);
// n gets at once, when the free list of p serves them all (then their order among the
// gets of other types does not matter); false, and nothing counted, when it does not.
inline bool pool_count_gets_served(pool_type p, long n)
{
    pool_stats &s = pool_usage[p];
    if (s.avail < n)
        return false;
    s.gets += n;
    s.avail -= n;
    return true;
}

// A pool of objects of type T. Freed objects are chained through their own storage
// and handed out again only as T; a new object is value-initialised (all zero).
template <typename T, pool_type P> struct typed_pool
{
    using free_link = pool_free_link;
    static_assert(sizeof(T) >= sizeof(free_link), "pooled type too small for its free link");
    static_assert(alignof(T) <= TP_ALIGN, "pooled type needs stronger alignment");

    free_link *free_list = nullptr;

    typed_pool()
    {
        pool_usage[P].size = static_cast<int>(sizeof(T));
        pool_free_lists[P] = &free_list;
    }

    // A new object, every field zero.
    T *get() { return new (take()) T{}; }

    // A new object whose fields are left as they lie: only for large records whose
    // owner sets every field it later reads (the counting is the same as get's).
    T *get_uninitialized() { return new (take()) T; }

    void *take()
    {
        pool_stats &s = pool_usage[P];
        s.gets++;
        if (free_list) {
            s.avail--;
            free_link *f = free_list;
            TARLO_UNPOISON(f, sizeof(T));
            free_list = f->next;
            return f;
        }
        return tp_alloc(static_cast<int>(sizeof(T)));
    }

    void put(T *p)
    {
        pool_stats &s = pool_usage[P];
        s.frees++;
        s.avail++;
        free_link *f = new (static_cast<void *>(p)) free_link{free_list};
        free_list = f;
        TARLO_POISON(p, sizeof(T));
    }
};

} // namespace tarlo
