// The symbol table, its by-name and by-number indexes, and the built-in $ symbols.
#include "core/symbols.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "base/options.h"
#include "base/stop.h"
#include "core/pool.h"
#include "core/strings.h"

namespace tarlo {

// Raised to 1 by find_or_add_symbol when a lookup finds an entry with a non-zero eval_code.
// Entering the built-ins goes through add_symbol and leaves it alone.
int evaluable_symbols_seen = 0;
int arity_check_active = 0;
// Zero in these five means the built-ins have not been entered yet, since symbol numbers start at
// 1.
int cons_sym_num = 0;
int nil_sym_num = 0;
int ignore_sym_num = 0;
int chr_sym_num = 0;
int dots_sym_num = 0;

namespace {

typed_pool<sym_ent, POOL_SYM_ENT> sym_ent_pool;

// An entry sits in bucket sym_num % 50 and is linked through next; the same entry is also on a
// by-name chain through hash_next, so both structures must be emptied together.
sym_ent *sym_tab[SYM_TAB_SIZE];
// The last number given out, not the next one.
int sym_counter = 0;

// By number: one slot per possible symbol number.
sym_ent *sym_by_num[MAX_SYM_NUM + 1];

// By name: chains of entries whose names hash alike.
constexpr unsigned NAME_INDEX_SIZE = 8192;
// The size must stay a power of two, because name_hash picks the chain with a bit mask.
sym_ent *name_index[NAME_INDEX_SIZE];

// Longest name an entry holds.
constexpr std::size_t NAME_CAPACITY = sizeof(sym_ent::name) - 1;

struct builtin_symbol
{
    // Must fit an entry uncut. A name starting with $ that is listed here draws no
    // unrecognized-symbol warning when used with the same arity, because the lookup finds it
    // first.
    const char *name;
    int arity;
    int eval_code;
};

// Entered in this order at start-up, so they get the first symbol numbers.
constexpr builtin_symbol builtin_symbols[] = {
    {"$cons", 2, 0},           {"$nil", 0, 0},
    {"$IGNORE", 1, 0},         {"$CHR", 1, 0},
    {"$dots", 1, 0},           {"$", 1, 0},
    {"$SUM", 2, 1001},         {"$PROD", 2, 1002},
    {"$DIFF", 2, 1003},        {"$DIV", 2, 1004},
    {"$MOD", 2, 1005},         {"$EQ", 2, 1006},
    {"$NE", 2, 1007},          {"$LT", 2, 1008},
    {"$LE", 2, 1009},          {"$GT", 2, 1010},
    {"$GE", 2, 1011},          {"$AND", 2, 1012},
    {"$OR", 2, 1013},          {"$NOT", 1, 1014},
    {"$TRUE", 1, 1028},        {"$T", 0, 1022},
    {"$F", 0, 1023},           {"$ID", 2, 1016},
    {"$LNE", 2, 1017},         {"$LLT", 2, 1018},
    {"$LLE", 2, 1019},         {"$LGT", 2, 1020},
    {"$LGE", 2, 1021},         {"$BIT_AND", 2, 1030},
    {"$BIT_OR", 2, 1031},      {"$BIT_XOR", 2, 1032},
    {"$BIT_NOT", 1, 1033},     {"$SHIFT_LEFT", 2, 1034},
    {"$SHIFT_RIGHT", 2, 1035}, {"$INT_TO_BITS", 1, 1049},
    {"$BITS_TO_INT", 1, 1050}, {"$IF", 3, 1015},
    {"$NEXT_CL_NUM", 0, 1024}, {"$ATOMIC", 1, 1025},
    {"$INT", 1, 1026},         {"$BITS", 1, 1048},
    {"$VAR", 1, 1027},         {"$GROUND", 1, 1036},
    {"$OUT", 1, 1029},         {"$FSUM", 2, 1037},
    {"$FPROD", 2, 1038},       {"$FDIFF", 2, 1039},
    {"$FDIV", 2, 1040},        {"$FEQ", 2, 1041},
    {"$FNE", 2, 1042},         {"$FLT", 2, 1043},
    {"$FLE", 2, 1044},         {"$FGT", 2, 1045},
    {"$FGE", 2, 1046},         {"$COMMON_EXPRESSION", 3, 1047},
    {"$RENAME", 2, 1051},      {"$UNIQUE_NUM", 0, 1052},
};

// $ names the system uses as prefixes, and exactly.
constexpr const char *system_dollar_prefixes[] = {"$Quantified", "$ANS", "$Ans", "$ans"};
// These match as a whole, not as prefixes: $LINK is accepted, while a new $LINKS would draw the
// warning.
constexpr const char *system_dollar_names[] = {
    "$NUCLEUS", "$BOTH", "$LINK", "$SATELLITE", "$FSUB", "$BSUB", "$EQUIV", "$Concs", "$Hyps"};
// Names exempt from the multiple-arity warning.
constexpr const char *multi_arity_names[] = {"$Quantified", "$Hyps", "$Concs"};

// Copies name into dst (NAME_CAPACITY + 1 bytes), cut to NAME_CAPACITY characters.
void copy_name(char *dst, const char *name)
{
    std::size_t n = std::strlen(name);
    // Names that agree in their first 256 characters end up as the same key, so with equal arity
    // they share one entry.
    if (n > NAME_CAPACITY)
        n = NAME_CAPACITY;
    std::memcpy(dst, name, n);
    dst[n] = '\0';
}

unsigned name_hash(const char *s)
{
    std::uint32_t h = 2166136261u;
    for (; *s; s++) {
        // The cast makes bytes above 127 hash alike whether char is signed or not; the unsigned
        // 32-bit product simply wraps.
        h ^= static_cast<unsigned char>(*s);
        h *= 16777619u;
    }
    return h & (NAME_INDEX_SIZE - 1);
}

// Whether a comes before b in the walk of buckets 0..49, each front to back.
// Entries enter at the front and numbers only grow, so within a bucket the
// higher number is nearer the front.
bool scanned_before(const sym_ent *a, const sym_ent *b)
{
    // For example, 50 is in bucket 0 and comes before 51 and 1, which share bucket 1; there 51
    // comes before 1.
    int ba = a->sym_num % SYM_TAB_SIZE;
    int bb = b->sym_num % SYM_TAB_SIZE;
    if (ba != bb)
        return ba < bb;
    return a->sym_num > b->sym_num;
}

bool in_list(const char *name, const char *const *names, std::size_t count)
{
    for (std::size_t i = 0; i < count; i++)
        if (std::strcmp(name, names[i]) == 0)
            return true;
    return false;
}

bool is_int_text(const char *s)
{
    // Digits too large for 32 bits still count as integer text here, so a name like $99999999999
    // is accepted as a system name.
    return parse_int_text(s, nullptr) != NOT_INTEGER;
}

// Whether a name beginning with '$' is one the system itself uses.
bool system_dollar_name(const char *name)
{
    for (const char *p : system_dollar_prefixes)
        if (str_is_prefix(p, name))
            return true;
    if (in_list(name, system_dollar_names, std::size(system_dollar_names)))
        return true;
    // Covers names such as $c12 and $f3. Reading from name + 2 is within the string because
    // name[1] is known to be a letter by then.
    if ((name[1] == 'c' || name[1] == 'f') && is_int_text(name + 2))
        return true;
    return is_int_text(name + 1);
}

} // namespace

int new_sym_num()
{
    sym_counter++;
    // After 255 the counter steps to 256 and at once to 257, so no symbol number has a zero low
    // byte.
    if ((sym_counter & 0xff) == 0)
        sym_counter++;
    // The limit keeps every number inside sym_by_num and within the unsigned short that a term
    // stores it in.
    if (sym_counter > MAX_SYM_NUM)
        abnormal_end("new_sym_num: too many symbols requested.");
    return sym_counter;
}

// Makes no check for an existing entry, so a caller that needs (name, arity) to be unique must
// look it up first, as find_or_add_symbol does.
sym_ent *add_symbol(const char *name, int arity)
{
    sym_ent *p = sym_ent_pool.get();
    p->sym_num = new_sym_num();
    p->arity = arity;
    // A parameter of 3 gives 5. The product is formed in long long, so doubling a large parameter
    // cannot overflow an int.
    p->lex_val = static_cast<int>(2LL * parm(NEW_SYMBOL_LEX_POSITION) - 1);
    p->lrpo_status = 1;
    copy_name(p->name, name);

    int b = p->sym_num % SYM_TAB_SIZE;
    p->next = sym_tab[b];
    sym_tab[b] = p;
    sym_by_num[p->sym_num] = p;
    // Hashes the stored, already cut name. Lookups cut their key in the same way, so a long name
    // reaches the same chain.
    unsigned h = name_hash(p->name);
    p->hash_next = name_index[h];
    name_index[h] = p;
    return p;
}

int find_or_add_symbol(const char *name, int arity)
{
    // Entries hold cut names, so compare with the name cut the same way.
    char key[sizeof(sym_ent::name)];
    copy_name(key, name);

    sym_ent *found = nullptr;
    sym_ent *other = nullptr;
    // One pass over the chain gathers both answers: the exact match that comes first in bucket
    // order, and the same name with another arity that comes last in it. The chain's own order is
    // therefore irrelevant.
    for (sym_ent *p = name_index[name_hash(key)]; p; p = p->hash_next) {
        if (std::strcmp(p->name, key) != 0)
            continue;
        if (p->arity == arity) {
            if (!found || scanned_before(p, found))
                found = p;
        } else if (!other || scanned_before(other, p)) {
            // With f/1 numbered 51 and f/2 numbered 3, bucket 1 is walked before bucket 3, so a
            // new f/3 is reported against f/2.
            other = p;
        }
    }
    if (found) {
        if (found->eval_code != 0)
            evaluable_symbols_seen = 1;
        return found->sym_num;
    }

    // Only a warning: the new arity is still entered below. Operators are exempt, and so is
    // everything until arity_check_active is set.
    if (other && !other->is_op && flag(CHECK_ARITY) && arity_check_active &&
        !in_list(key, multi_arity_names, std::size(multi_arity_names)))
        std::fprintf(stderr, "%c\n\nWARNING, multiple arity: %s/%d, %s/%d.\n\n", alert_char,
                     other->name, other->arity, key, arity);

    sym_ent *p = add_symbol(key, arity);

    // Reached only when the entry is new, so each (name, arity) is reported once for as long as it
    // stays in the table.
    if (key[0] == '$' && !system_dollar_name(key))
        std::fprintf(stderr, "%c\n\nWARNING, unrecognized $ symbol: %s.\n\n", alert_char, key);

    return p->sym_num;
}

sym_ent *symbol_entry(int n)
{
    // Number 0 and the multiples of 256 pass this test but are never given out, so their slots
    // stay null.
    if (n < 0 || n > MAX_SYM_NUM)
        return nullptr;
    return sym_by_num[n];
}

const char *symbol_name(int n)
{
    sym_ent *p = symbol_entry(n);
    // The empty string lets callers read the first character without a null test. Otherwise the
    // pointer is into the entry itself and lasts only as long as the entry does.
    return p ? p->name : "";
}

int symbol_arity(int n)
{
    sym_ent *p = symbol_entry(n);
    // A missing symbol gives -1 so that it cannot be taken for a constant, whose arity is 0.
    return p ? p->arity : -1;
}

int symbol_eval_code(int n)
{
    sym_ent *p = symbol_entry(n);
    // Zero means the symbol exists without an evaluation code, while -1 means there is no symbol;
    // a plain non-zero test would mix up the two.
    return p ? p->eval_code : -1;
}

int last_sym_num()
{
    return sym_counter;
}

int symbols_left()
{
    // Every 256th number is skipped.
    int left = MAX_SYM_NUM - sym_counter;
    // At the start this gives 65535 - 255 = 65280. At counter 65000 it gives 535 - 2 = 533, the
    // two skipped numbers being 65024 and 65280.
    return left - left / 256;
}

bool symbol_known(const char *name, int arity)
{
    char key[sizeof(sym_ent::name)];
    copy_name(key, name);
    // Unlike find_or_add_symbol, this neither creates an entry nor touches evaluable_symbols_seen.
    for (sym_ent *p = name_index[name_hash(key)]; p; p = p->hash_next)
        if (p->arity == arity && std::strcmp(p->name, key) == 0)
            return true;
    return false;
}

sym_ent *name_chain(const char *name)
{
    // The name is hashed as given, so it must already be cut to the stored length. The chain can
    // also hold other names with the same hash, so the caller has to compare, as
    // for_each_symbol_named does.
    return name_index[name_hash(name)];
}

bool symbol_name_used(const char *name)
{
    char key[sizeof(sym_ent::name)];
    copy_name(key, name);
    for (sym_ent *p = name_index[name_hash(key)]; p; p = p->hash_next)
        if (std::strcmp(p->name, key) == 0)
            return true;
    return false;
}

void mark_as_skolem(int n)
{
    sym_ent *p = symbol_entry(n);
    if (!p) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "mark_as_skolem, no symbol for %d.", n);
        abnormal_end(msg);
    }
    p->skolem = 1;
}

bool is_skolem(int n)
{
    sym_ent *p = symbol_entry(n);
    if (!p) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "is_skolem, no symbol for %d.", n);
        abnormal_end(msg);
    }
    return p->skolem;
}

void print_symbols(std::FILE *fp)
{
    // The listing is by bucket, not by number: with symbols 1 to 60 it starts 50, 51, 1, 52, 2.
    for_each_symbol([fp](const sym_ent *p) {
        std::fprintf(fp, "%d  %s/%d, lex_val=%d\n", p->sym_num, p->name, p->arity, p->lex_val);
    });
}

// The number counter is kept, so symbols added later get fresh numbers. The held globals keep
// their old values too, but their entries are gone, which lets declare_builtin_symbols fill the
// table again.
void free_symbol_table()
{
    for (int b = 0; b < SYM_TAB_SIZE; b++) {
        sym_ent *p = sym_tab[b];
        while (p) {
            // Read before put, since the entry belongs to the pool afterwards.
            sym_ent *next = p->next;
            sym_by_num[p->sym_num] = nullptr;
            sym_ent_pool.put(p);
            p = next;
        }
        sym_tab[b] = nullptr;
    }
    // The chains run through the entries just given back, so a head left standing would lead
    // lookups into them.
    for (sym_ent *&h : name_index)
        h = nullptr;
}

sym_ent *symbol_bucket(int b)
{
    // No range check: b must be 0 to 49.
    return sym_tab[b];
}

void declare_builtin_symbols()
{
    // Once per table, so a second call cannot make twins of the list symbols.
    if (cons_sym_num != 0 && symbol_entry(cons_sym_num))
        return;
    // The first five entries of the table are the ones held in globals.
    int *const held[] = {&cons_sym_num, &nil_sym_num, &ignore_sym_num, &chr_sym_num, &dots_sym_num};
    // Ties the rows of builtin_symbols to the globals by position, so moving one of the first five
    // rows means changing held as well. On a fresh table they get numbers 1 to 5.
    std::size_t i = 0;
    for (const builtin_symbol &b : builtin_symbols) {
        sym_ent *p = add_symbol(b.name, b.arity);
        p->eval_code = b.eval_code;
        if (i < std::size(held))
            *held[i] = p->sym_num;
        i++;
    }
}

void reset_symbols()
{
    evaluable_symbols_seen = 0;
    arity_check_active = 0;
    cons_sym_num = 0;
    nil_sym_num = 0;
    ignore_sym_num = 0;
    chr_sym_num = 0;
    dots_sym_num = 0;
    // Unlike free_symbol_table, this drops the pointers without giving the entries back to the
    // pool.
    std::fill(std::begin(sym_tab), std::end(sym_tab), nullptr);
    std::fill(std::begin(sym_by_num), std::end(sym_by_num), nullptr);
    std::fill(std::begin(name_index), std::end(name_index), nullptr);
    // Numbering restarts at 1, so a symbol number kept from before the reset may come to mean
    // another symbol.
    sym_counter = 0;
}

} // namespace tarlo
