// Block allocator and pool usage report.
#include "core/pool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"

namespace tarlo {

// Hands out memory by moving a pointer through blocks of 32700 usable bytes, and reports how the
// pools built on it use that memory. A typed pool serves a request from its own free list first
// and comes to the allocator only when that list is empty, so a put object goes back to its type
// and never to the block. Blocks are chained through a header and return to the system only
// together, in the reset, which also empties the registered free lists because they point into
// those blocks.
pool_stats pool_usage[POOL_TYPE_COUNT];
// Zeroed before any constructor runs, so a pool with static storage can enter its list whatever
// the order of initialisation.
pool_free_link **pool_free_lists[POOL_TYPE_COUNT];
int max_mem_override = -1;

namespace {

// Every block ever obtained stays chained here, so it stays reachable for leak checkers.
struct block_header
{
    block_header *prev;
};

char *block_start = nullptr;
char *next_free = nullptr;
long block_count = 0;
block_header *last_block = nullptr;

// Room for the header of the chain in front of each block's usable bytes.
constexpr std::size_t BLOCK_HEADER_ROOM = 16;

// Row labels of the usage report; each row's "name (size)" column is 20 wide.
const char *const pool_row_names[POOL_TYPE_COUNT] = {
    "sym_ent ",    "term ",        "rel ",       "term_ptr ",    "formula_ptr_2 ", "fpa_head ",
    "fpa_tree ",   "context ",     "trail ",     "imd_tree ",    "imd_pos ",       "is_tree ",
    "is_pos ",     "fsub_pos ",    "literal ",   "clause ",      "list ",          "clash_nd ",
    "clause_ptr ", "int_ptr ",     "link_node ", "ans_lit_node", "formula_box",    "formula",
    "formula_ptr", "cl_attribute",
};

constexpr int POOL_ROW_LABEL_WIDTH = 20;

// Moves p up to the next multiple of TP_ALIGN; with 8, an address ending in 12 bytes past a
// multiple of 16 moves by 4, and an aligned one stays.
char *align_up(char *p)
{
    // Step the pointer itself, so it keeps its provenance.
    std::size_t off = reinterpret_cast<std::uintptr_t>(p) % TP_ALIGN;
    return off ? p + (TP_ALIGN - off) : p;
}

void max_mem_stop()
{
    std::printf("\nSearch stopped in tp_alloc by max_mem option.\n");
    std::fprintf(stderr, "\n%cSearch stopped in tp_alloc by max_mem option.\n", alert_char);
    // Both flags are cleared before the final report is called, so it runs with them off.
    if (Flags[FREE_ALL_MEM].val) {
        std::printf("    (free_all_mem cleared).\n");
        Flags[FREE_ALL_MEM].val = 0;
    }
    if (Flags[PRINT_LISTS_AT_END].val) {
        std::printf("    (print_lists_at_end cleared).\n");
        Flags[PRINT_LISTS_AT_END].val = 0;
    }
    end_of_search_report();
    exit_with(MAX_MEM_EXIT);
}

void new_handler()
{
    out_of_memory();
}

} // namespace

void *tp_alloc(int n)
{
    // Rounds up to a multiple of 4, in 64 bits so that the addition cannot overflow: 5 gives 8,
    // and 8 stays 8.
    long long size = (static_cast<long long>(n) + 3) / 4 * 4;
    if (block_start) {
        char *p = align_up(next_free);
        if (block_start + TP_BLOCK_SIZE - p >= size) {
            next_free = p + size;
            return p;
        }
    }
    if (size > TP_BLOCK_SIZE) {
        char msg[80];
        std::snprintf(msg, sizeof msg, "tp_alloc, request too big: %lld", size);
        abnormal_end(msg);
    }
    int max_mem = max_mem_override != -1 ? max_mem_override : Parms[MAX_MEM].val;
    // Counts the block about to be obtained, before asking for it; -1 means no limit. With max_mem
    // 63 a second block passes (65400 / 1024 truncates to 63), while a third would make 95 and
    // stops.
    if (max_mem != -1 && max_mem < (static_cast<long long>(block_count) + 1) * TP_BLOCK_SIZE / 1024)
        max_mem_stop();

    // The block's usable bytes start at an aligned offset behind the chain header.
    char *raw = static_cast<char *>(std::malloc(BLOCK_HEADER_ROOM + TP_BLOCK_SIZE));
    if (!raw)
        out_of_memory();
    auto *h = reinterpret_cast<block_header *>(raw);
    h->prev = last_block;
    last_block = h;
    // Whatever was left at the end of the previous block is given up, since only the current block
    // is tried.
    block_start = raw + BLOCK_HEADER_ROOM;
    next_free = block_start;
    block_count++;
    // Recomputed from the total, because adding a truncated 31 per block would drift: two blocks
    // are 63, not 62.
    stats[KBYTES_MALLOCED] =
        static_cast<long>(static_cast<long long>(block_count) * TP_BLOCK_SIZE / 1024);

    char *p = next_free;
    next_free = p + size;
    return p;
}

void pool_count_get(pool_type p)
{
    pool_stats &s = pool_usage[p];
    s.gets++;
    // avail is the free count a real get sees; carved objects wait on the list, uncounted
    // there until their puts.
    if (s.avail > 0) {
        s.avail--;
        return;
    }
    void *o = tp_alloc(s.size);
    // The link is written into the object before poisoning, and take() unpoisons it before reading
    // the link.
    pool_free_link **list = pool_free_lists[p];
    *list = new (o) pool_free_link{*list};
    TARLO_POISON(o, s.size);
}

void pool_count_puts(pool_type p, long n)
{
    pool_usage[p].frees += n;
    pool_usage[p].avail += n;
}

long tp_blocks()
{
    return block_count;
}

long long total_kbytes()
{
    return static_cast<long long>(block_count) * TP_BLOCK_SIZE / 1024;
}

void install_new_handler()
{
    std::set_new_handler(new_handler);
}

void reset_pool()
{
    while (last_block) {
        block_header *h = last_block;
        // The link must be read before the block holding it is freed.
        last_block = h->prev;
        std::free(h);
    }
    block_start = nullptr;
    next_free = nullptr;
    block_count = 0;
    for (int i = 0; i < POOL_TYPE_COUNT; i++) {
        // Null for a type whose pool was never constructed.
        if (pool_free_lists[i])
            *pool_free_lists[i] = nullptr;
        pool_usage[i].gets = 0;
        pool_usage[i].frees = 0;
        pool_usage[i].avail = 0;
    }
    max_mem_override = -1;
}

void print_mem(std::FILE *fp)
{
    std::fprintf(fp, "\n------------- memory usage ------------\n");
    // The factor is 32700 / 1024, so the fraction shows here, unlike in total_kbytes: three blocks
    // print 95.8, not 95.
    std::fprintf(fp, "%ld mallocs of %d bytes each, %.1f K.\n", block_count, TP_BLOCK_SIZE,
                 static_cast<double>(block_count) * 31.93359375);
    std::fprintf(fp,
                 "  type (bytes each)        gets      frees     in use      avail      bytes\n");
    for (int i = 0; i < POOL_TYPE_COUNT; i++) {
        const pool_stats &s = pool_usage[i];
        long in_use = s.gets - s.frees;
        // The 6 is the width of the bracketed size; "term " takes 5, leaving a pad of 9.
        int pad = POOL_ROW_LABEL_WIDTH - static_cast<int>(std::strlen(pool_row_names[i])) - 6;
        std::fprintf(fp, "%s(%4d)%*s%11ld%11ld%11ld%11ld%9.1f K\n", pool_row_names[i], s.size, pad,
                     "", s.gets, s.frees, in_use, s.avail,
                     static_cast<double>(in_use + s.avail) * s.size / 1024);
    }
}

void print_mem_short()
{
    const pool_type rows[] = {POOL_CONTEXT, POOL_TRAIL, POOL_FPA_TREE, POOL_TERM, POOL_LINK_NODE};
    const char *names[] = {"context", "trail", "fpa_tree", "term", "link_node"};
    for (int k = 0; k < 5; k++) {
        const pool_stats &s = pool_usage[rows[k]];
        std::printf("%s gets=%ld frees=%ld inuse=%ld\n", names[k], s.gets, s.frees,
                    s.gets - s.frees);
    }
}

} // namespace tarlo
