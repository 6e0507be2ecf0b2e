// The symbol table: one entry per (name, arity), with the built-in $ symbols. Owns
// the table, the symbol number counter, evaluable_symbols_seen, arity_check_active and
// the sym_ent pool. Lookups by name and by number go through private indexes that give
// the same answers as a walk of the 50 buckets.
#pragma once

#include <cstdio>
#include <cstring>

#include "core/forward.h"

namespace tarlo {

constexpr int MAX_NAME = 255;    // longest name read from the input
constexpr int SYM_TAB_SIZE = 50; // buckets
constexpr int MAX_SYM_NUM = 65535;

struct sym_ent
{
    sym_ent *next;
    int sym_num;
    int arity;
    int lex_val;
    int eval_code;
    int skolem;
    int special_unary;
    int lrpo_status;
    char name[MAX_NAME + 2]; // one more for a signed number made by the input rewrites
    int is_op;
    int op_type;
    int op_prec;
    sym_ent *hash_next; // next entry in the same chain of the by-name index
};

// Globals
extern int evaluable_symbols_seen;
extern int arity_check_active;
// Numbers of the list and marker symbols, for quick comparison.
extern int cons_sym_num;
extern int nil_sym_num;
extern int ignore_sym_num;
extern int chr_sym_num;
extern int dots_sym_num;
// Back to start-up: no symbols, numbering from the start (the pool owns the entries).
void reset_symbols();

// The next symbol number (never a multiple of 256); abnormal end past 65535.
int new_sym_num();
// A new entry for (name, arity) at the front of its bucket, without any search.
// The name is cut to MAX_NAME + 1 characters.
sym_ent *add_symbol(const char *name, int arity);
// The number of (name, arity), created if new, with the multiple-arity and $ warnings.
int find_or_add_symbol(const char *name, int arity);
// Symbol numbers new_sym_num can still give out.
int symbols_left();
// The greatest symbol number given out so far (0: none yet).
int last_sym_num();
// 1 if (name, arity) is in the table.
bool symbol_known(const char *name, int arity);
// Name of symbol n, or "" when there is none.
const char *symbol_name(int n);
// Arity of symbol n, or -1 when there is none.
int symbol_arity(int n);
// Entry of symbol n, or null.
sym_ent *symbol_entry(int n);
// eval_code of symbol n, or -1 when there is none.
int symbol_eval_code(int n);
// 1 if some symbol of any arity has this name.
bool symbol_name_used(const char *name);
// Set / read the Skolem mark; abnormal end for a number without an entry.
void mark_as_skolem(int n);
bool is_skolem(int n);
// One line per symbol, buckets 0..49, each front to back.
void print_symbols(std::FILE *fp);
// Every entry back to its pool; the table is empty afterwards.
void free_symbol_table();
// Enters the built-in $ symbols with their evaluation codes (start-up); does nothing
// when they are already in the table.
void declare_builtin_symbols();
// Calls f(entry) for every entry, buckets 0..49, each front to back.
template <typename F> void for_each_symbol(F f);

// Calls f(entry) for every entry with this (cut) name, in no fixed order.
template <typename F> void for_each_symbol_named(const char *name, F f);

// Table walk support for for_each_symbol.
sym_ent *symbol_bucket(int b);
// The chain of the name index that entries with this (cut) name are on.
sym_ent *name_chain(const char *name);

template <typename F> void for_each_symbol(F f)
{
    for (int b = 0; b < SYM_TAB_SIZE; b++)
        for (sym_ent *p = symbol_bucket(b); p; p = p->next)
            f(p);
}

template <typename F> void for_each_symbol_named(const char *name, F f)
{
    for (sym_ent *p = name_chain(name); p; p = p->hash_next)
        if (std::strcmp(p->name, name) == 0)
            f(p);
}

} // namespace tarlo
