// Clause and literal records, literal types, clause roles and history codes, and the
// small clause-level operations shared by the rules. Owns the clause and literal
// pools, the clause id counter and the clause table (1000 buckets by id).
#pragma once

#include "clause/order.h"
#include "core/forward.h"
#include "core/term.h"

namespace tarlo {

// Literal types. An atom has no variable number of its own, so its var_num holds its
// type (0: not an atom); atom_type and set_atom_type are the typed way to it.
enum literal_type : unsigned short {
    PLAIN_ATOM = 1,
    POS_EQUALITY = 2,
    NEG_EQUALITY = 3,
    ANSWER_LIT = 4,
    LEX_DEP_DEMOD = 5,
    EVALUABLE_ATOM = 6,
    COND_DEMOD = 7
};

inline literal_type atom_type(const term *atom)
{
    return static_cast<literal_type>(atom->var_num);
}
inline void set_atom_type(term *atom, literal_type type)
{
    atom->var_num = type;
}

// Roles of a clause for linked UR resolution.
enum linked_role_kind : signed char {
    NOT_SPECIFIED = 0,
    NUCLEUS = 1,
    LINK = 2,
    BOTH = 3,
    SATELLITE = 4
};

// History rule codes; a value at or below POSITION_GROUP opens a position group (see
// position_group below).
enum history_code {
    BINARY_RES_RULE = -1,
    HYPER_RES_RULE = -2,
    NEG_HYPER_RES_RULE = -3,
    UR_RES_RULE = -4,
    PARA_INTO_RULE = -5,
    PARA_FROM_RULE = -6,
    LINKED_UR_RES_RULE = -7,
    GL_RULE = -8,
    FACTOR_RULE = -9,
    NEW_DEMOD_RULE = -10,
    BACK_DEMOD_RULE = -11,
    DEMOD_RULE = -12,
    UNIT_DEL_RULE = -13,
    EVAL_RULE = -14,
    GL_ID_RULE = -15,
    FACTOR_SIMP_RULE = -16,
    COPY_RULE = -17,
    FLIP_EQ_RULE = -18,
    CLAUSIFY_RULE = -19,
    BACK_UNIT_DEL_RULE = -20,
    SPLIT_RULE = -21,
    SPLIT_NEG_RULE = -22,
    POSITION_GROUP = -1000
};

// The rule codes run from FIRST_RULE_CODE down to LAST_RULE_CODE.
constexpr int FIRST_RULE_CODE = BINARY_RES_RULE;
constexpr int LAST_RULE_CODE = SPLIT_NEG_RULE;

// The history value that opens a position group of n items.
constexpr int position_group(int n)
{
    return POSITION_GROUP - n;
}
// Whether history value v opens a position group, and of how many items.
constexpr bool is_position_group(int v)
{
    return v <= POSITION_GROUP;
}
constexpr int position_group_items(int v)
{
    return POSITION_GROUP - v;
}

// Bit of clause::marks: move the clause back to usable after post-processing.
constexpr unsigned char MOVE_TO_USABLE_MARK = 1;

// Buckets of the clause table.
constexpr int CLAUSE_TAB_SIZE = 1000;

struct clause
{
    int_ptr *history; // parent ids and rule codes; empty for input clauses
    list *owner_list; // the list holding the clause, or null
    clause *prev_in_list;
    clause *next_in_list;
    literal *literals;    // chained through literal::next
    int id;               // 0 until numbered
    int selection_weight; // pick weight
    cl_attribute *attributes;
    // Literal counts, set by set_literal_counts whenever the literals are built or
    // change: real positive, real negative, answer. ans_lits == COUNTS_UNKNOWN when a
    // count does not fit; the counting functions then walk the literals.
    unsigned short pos_lits;
    unsigned short neg_lits;
    unsigned char ans_lits;
    linked_role_kind linked_role;
    unsigned char marks;
    signed char heat; // hot-list heat level, 0 for ordinary clauses
};

// clause::ans_lits when the counts are too large for their fields.
constexpr unsigned char COUNTS_UNKNOWN = 0xFF;

struct literal
{
    struct clause *clause; // the clause containing the literal
    literal *next;
    term *atom;              // its contained_in refers back to this literal
    unsigned char sign;      // 1 positive, 0 negated
    unsigned char is_target; // linked UR target mark
    // While the clause is in the literal indexes (these fill the record's padding):
    // 1 on its first real literal, the number of its real literals, and the
    // symbol_mask of its real literals, the same in each of its literals.
    unsigned char first_real;
    unsigned char real_count; // real literals of the clause, 255 for 255 or more
    unsigned int sub_mask;
};

inline literal_type lit_type(const literal *l)
{
    return atom_type(l->atom);
}

// Records.
// A clause from the pool, all zero (id 0, in no list).
clause *get_clause();
// Returns the clause record to its pool (its literals and history are the caller's).
void free_clause(clause *c);
// Globals
// When set, free_clause calls it with each record before the pool may hand it out
// again: whoever keys data by clause address forgets the clause there.
extern void (*clause_free_watch)(const clause *c);
// A literal from the pool, all zero.
literal *get_literal();
// Returns the literal record to its pool (its atom is the caller's).
void free_literal(literal *l);

// History.
// Printed word of a rule code, or null for a value that has none.
const char *history_code_name(int code);
// A history being built: values go on at its end.
struct history_tail
{
    int_ptr **link;
};
// Appends value at the end of h and moves the end past it.
void history_push(history_tail *h, int value);
// Appends one value at the end of c's history.
void append_history(clause *c, int value);

// Ids and the clause table.
// Where a walk over a history stands with respect to a leading factor step.
enum history_walk_state {
    AT_FIRST_ITEM,
    IN_STEPS,
    FACTOR_PARENT_NEXT, // the history began with factor; its parent id comes next
    FACTOR_LITERALS     // plain values after factor's parent are literal numbers
};
// The next parent id from *hp, advancing past it, or -1 at the end. Position groups
// are skipped, and so are the literal numbers that follow a factor's parent.
int next_parent_id(const int_ptr **hp, history_walk_state *state);
// The id the next numbered clause will receive.
int next_clause_id();
// Gives c the next id, enters it in the table and drives the very_verbose window.
void assign_clause_id(clause *c);
// assign_clause_id for an unshared (hot-list) clause, then sets every arg_of and
// contained_in link of its atoms.
void register_clause_id(clause *c);
// Enters c in its bucket in id order; abnormal end when its id is already there.
void cl_insert_tab(clause *c);
// Takes c's id out of the table; abnormal end when it is not there.
void cl_delete_tab(clause *c);
// The clause with this id, or null.
clause *find_clause(int id);
// Head of bucket b's chain, ascending ids (read only, for checks).
clause_ptr *clause_tab_bucket(int b);

// Subsumption filters.
// Marks a computed mask (no symbol bit uses it).
constexpr unsigned SYMBOL_MASK_SET = 1u << 31;
// One bit per symbol of the literals of c (real literals only, or all), the
// predicate's bit depending on the sign. If s subsumes t, every real literal of s
// becomes a literal of t under one substitution and keeps all of its symbols: the
// real-literal mask of s lies within the mask of t.
unsigned symbol_mask(const clause *c, bool real_only);
// The mask of one literal (its sign and symbols), as symbol_mask counts it.
unsigned literal_symbol_mask(const literal *l);
// A stricter atom mask, taken under match_filters: each symbol of the atom's arguments
// by its place (argument of the atom, or depth below it). A pattern's symbols keep
// their places in each instance, so the mask of an atom lies within that of each of
// its instances.
unsigned literal_place_mask(const literal *l);
// Whether this run's atom masks are place masks (decided at the first one stored,
// from match_filters); else they are literal_symbol_mask.
bool atom_masks_by_place();
// The next atom mask stored decides the kind again (only with no atom mask stored).
void reset_atom_masks();
// Stores the mask of each atom of c in the atom, mask in each literal and marks the
// first real literal (with 0: clears all three).
void store_sub_mask(clause *c, unsigned mask);
// Stores the mask of each atom of c in the atom (for a clause that is not indexed).
void store_atom_masks(clause *c);
// The real-literal mask of l's clause: stored, or computed now when not set. Inline:
// subsumption reads it for every candidate.
inline unsigned sub_mask_of(const literal *l)
{
    return l->sub_mask ? l->sub_mask : symbol_mask(l->clause, true);
}
// Whether mask s can lie within mask t.
inline bool mask_within(unsigned s, unsigned t)
{
    return (s & ~t & ~SYMBOL_MASK_SET) == 0;
}

// Literal classification.
// Binary symbol named "equal" (tptp_eq), or EQ/Eq/eq... or "=" (otherwise).
bool is_equality_symbol(int sym_num);
// Works out l's literal type and stores it in its atom.
void classify_literal(literal *l);
bool is_answer(const literal *l);
bool is_pos_eq(const literal *l);
bool is_neg_eq(const literal *l);
bool is_eq_literal(const literal *l);

// Counts and shapes; a real literal is one that is not an answer literal. All but
// the walks by position are constant time from the counts in the record.
// Counts c's literals into its record; called whenever its literals are built,
// added, removed, retyped or change sign.
void set_literal_counts(clause *c);
// Real positive, real negative and answer literals of a clause.
struct literal_counts
{
    int pos;
    int neg;
    int ans;
};
// The counts by walking the literals.
literal_counts walk_literal_counts(const clause *c);
// Ends the run when the counts in c's record differ from the walk (debug builds).
void check_literal_counts(const clause *c);
inline literal_counts literal_counts_of(const clause *c)
{
    if (c->ans_lits == COUNTS_UNKNOWN) [[unlikely]]
        return walk_literal_counts(c);
#ifndef NDEBUG
    check_literal_counts(c);
#endif
    return {c->pos_lits, c->neg_lits, c->ans_lits};
}
inline int literal_total(const clause *c)
{
    literal_counts k = literal_counts_of(c);
    return k.pos + k.neg + k.ans;
}
inline int real_literal_total(const clause *c)
{
    literal_counts k = literal_counts_of(c);
    return k.pos + k.neg;
}
inline int answer_literal_total(const clause *c)
{
    return literal_counts_of(c).ans;
}
inline bool is_unit(const clause *c)
{
    return real_literal_total(c) == 1;
}
inline bool is_horn(const clause *c)
{
    return literal_counts_of(c).pos < 2;
}
inline bool is_positive(const clause *c)
{
    return literal_counts_of(c).neg == 0;
}
inline bool is_negative(const clause *c)
{
    return literal_counts_of(c).pos == 0;
}
bool has_equality(const clause *c);
// The n-th real literal (from 1), or null.
literal *real_literal_at(const clause *c, int n);
// 1 + the number of real literals before l in its clause.
int real_literal_index(const literal *l);
bool is_propositional(const clause *c);
bool is_symmetry_clause(const clause *c);
bool is_xx_resolvable(const clause *c);

// Variables.
// Renumbers the variables 0, 1, ... by first occurrence; 0 on a 65th distinct one
// (those met before stay renumbered).
bool number_variables(clause *c);
// Distinct variables, counting at most 64.
int count_distinct_variables(const clause *c);
// Clears the input print names of the variables.
void drop_variable_names(clause *c);

// Copying and comparing.
// A fresh unnumbered copy with the same literals, linked role and target marks.
clause *duplicate_clause(const clause *c);
bool same_clause(const clause *a, const clause *b);
// Deletes every literal equal (sign and atom) to an earlier one, keeping the order.
void merge_duplicate_literals(clause *c);
// 1 when two literals of opposite signs have identical atoms.
bool has_complementary_pair(const clause *c);

// Ordering of literals.
// LESS, GREATER, SAME or INCOMPARABLE: sign, then answer, then the atoms.
order_result literal_order(const literal *a, const literal *b);
// Insertion sort of c's literals by literal_order.
void sort_literal_list(clause *c);
// 1 when a's literals occur in b, in order, each SAME as its match.
bool ordered_sub_clause(const clause *a, const clause *b);
// The first clause of usable, then sos, that is an ordered_sub_clause of c, or null.
clause *find_ordered_subsumer(const clause *c);

// Subsumption: 1 when one substitution of a's variables maps every real literal of
// a onto some literal of b with the same sign. No bindings remain afterwards.
bool clause_subsumes(const clause *a, const clause *b);

// Weights and measures.
// Sum of the atoms' weights under the index plus neg_weight per negative real literal.
int selection_weight_of(const clause *c, const is_tree *weights);
// Largest weight of a real literal's atom; -2147483647 when there is none.
int heaviest_literal_weight(const clause *c, const is_tree *weights);
// Leaves of the derivation tree of c (each use of a sub-proof counted), at most
// 2147483647.
int leaf_count(const clause *c);
// Distinct clauses of c's derivation, c included, made by a rule other than new_demod.
int derivation_length(const clause *c);

// Back to start-up: an empty clause table, ids from 1, no free watcher (the pools own
// the clauses).
void reset_clause();

} // namespace tarlo
