// Clause and literal records, literal types and clause roles. Owns the clause and
// literal pools.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Literal types, held in the atom's var_num.
constexpr int PLAIN_ATOM = 1;
constexpr int POS_EQUALITY = 2;
constexpr int NEG_EQUALITY = 3;
constexpr int ANSWER_LIT = 4;
constexpr int LEX_DEP_DEMOD = 5;
constexpr int EVALUABLE_ATOM = 6;
constexpr int COND_DEMOD = 7;

// Roles of a clause for linked UR resolution.
constexpr int NOT_SPECIFIED = 0;
constexpr int NUCLEUS = 1;
constexpr int LINK = 2;
constexpr int BOTH = 3;
constexpr int SATELLITE = 4;

// History rule codes; a value below -999 opens a position group of -(code + 1000) items.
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

// Bit of clause::marks: move the clause back to usable after post-processing.
constexpr unsigned char MOVE_TO_USABLE_MARK = 1;

struct clause {
    int_ptr *history;        // parent ids and rule codes; empty for input clauses
    list *owner_list;        // the list holding the clause, or null
    clause *prev_in_list;
    clause *next_in_list;
    literal *literals;       // chained through literal::next
    int id;                  // 0 until numbered
    int selection_weight;    // pick weight
    cl_attribute *attributes;
    short linked_role;       // NOT_SPECIFIED .. SATELLITE
    unsigned char marks;
    signed char heat;        // hot-list heat level, 0 for ordinary clauses
};

struct literal {
    struct clause *clause; // the clause containing the literal
    literal *next;
    term *atom;            // its contained_in refers back to this literal
    unsigned char sign;    // 1 positive, 0 negated
    unsigned char is_target; // linked UR target mark
};

// A clause from the pool, all zero (id 0, in no list).
clause *get_clause();
// Returns the clause record to its pool (its literals and history are the caller's).
void free_clause(clause *c);
// A literal from the pool, all zero.
literal *get_literal();
// Returns the literal record to its pool (its atom is the caller's).
void free_literal(literal *l);

// Printed word of a rule code, or null for a value that has none.
const char *history_code_name(int code);
// The id the next numbered clause will receive.
int next_clause_id();

} // namespace tarlo
