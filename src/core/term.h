// Terms, argument links and the plain term and integer list nodes, with the small
// utilities nearly every layer calls. Owns the term, rel, term_ptr and int_ptr pools.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Term kinds (0 in a node not yet made into a term).
enum term_kind : unsigned char { NAME = 1, VARIABLE = 2, COMPLEX = 3 };

// Term flag bits.
constexpr unsigned char SCRATCH_BIT = 1;
constexpr unsigned char ORIENTED_EQ_BIT = 2;
// On an atom in a subsumption tree: entered there as a leading one (index/is_tree).
constexpr unsigned char LEADING_BIT = 4;

// Most distinct variables of one clause or input term.
constexpr int MAX_VARS = 64;

struct term
{
    rel *first_arg;
    // Shared store: head of the rel links whose arg is this node. An atom: its literal.
    void *contained_in;
    int path_index_id;
    unsigned short sym_num;
    unsigned short var_num; // variable number; for an atom, its kind
    term_kind kind;
    unsigned char flags;
    // The atom of the first real literal of a clause in the literal indexes: the
    // clause's number of real literals (255 for 255 or more); 0 on any other term.
    unsigned char lead_count;
    union {
        // Atoms under subsumption: one bit per symbol (symbol_mask), 0 when not known.
        unsigned sub_mask;
        // Any other term: the first of its clashable containers (a slot of the share
        // module's clash list), 0 when none is clashable. Atoms are never contained
        // through a rel, so the two uses never meet.
        std::uint32_t clash_head;
    };
};

struct rel
{
    term *arg;
    term *arg_of;
    rel *next_arg;
    rel *next_container;
    unsigned char path_mark;
    // Set and cleared only through set_clashable/clear_clashable (core/share).
    unsigned char clashable;
    // This link's slot in its argument's clash list, 0 when not listed.
    std::uint32_t clash_slot;
};

struct term_ptr
{
    term *t;
    term_ptr *next;
};

struct int_ptr
{
    int_ptr *next;
    int i;
};

// Globals
// How the warnings of this layer write a term; the term printer installs itself when
// the program is loaded.
extern void (*core_term_writer)(std::FILE *fp, const term *t);

// Writes t in a warning or fault message (through core_term_writer).
void print_core_term(std::FILE *fp, const term *t);

// Creation and freeing.
term *new_term();
void free_term(term *t);
rel *new_rel();
void free_rel(rel *r);
term_ptr *new_term_ptr();
void free_term_ptr(term_ptr *p);
int_ptr *new_int_ptr();
void free_int_ptr(int_ptr *p);
// Frees an unshared term with all its subterms; warns and frees nothing if contained.
void zap_term(term *t);
// Zaps every term of the list and frees the nodes.
void free_term_list(term_ptr *p);

// Copying and comparison.
term *term_copy(const term *t);
bool terms_identical(const term *t1, const term *t2);
bool term_occurs_in(const term *s, const term *t);
int count_occurrences(const term *s, const term *t);
bool symbol_occurs_in(int sym_num, const term *t);

// Variables.
int max_var_num(const term *t);
bool is_ground(const term *t);
bool is_variable_name(const char *s);
// Turns variable-like NAME nodes into numbered VARIABLEs; 0 past 64 names.
int assign_var_numbers(term *t);

// Other tests.
bool term_has_symbol(const term *t, const char *name, int arity);
bool term_is_atom(const term *t);
bool is_proper_list(const term *t);
bool has_nested_skolem(const term *t);

// Number of arguments of a term (0 unless COMPLEX).
int term_arity(const term *t);
// The i-th argument (from 0) of a COMPLEX term, or null.
term *term_arg(const term *t, int i);

} // namespace tarlo
