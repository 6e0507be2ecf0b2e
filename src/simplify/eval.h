// Evaluation of the built-in $ functions and of the foreign evaluable functions
// (codes 1..1000), and the removal of $T/$F literals. Owns the foreign function
// table and the $UNIQUE_NUM counter.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Argument and result types of a foreign function.
constexpr int FOREIGN_LONG = 1;
constexpr int FOREIGN_DOUBLE = 2;
constexpr int FOREIGN_BOOL = 3;
constexpr int FOREIGN_STRING = 4;
constexpr int FOREIGN_TERM = 5;

constexpr int MAX_FOREIGN_ARGS = 20;
constexpr int MAX_FOREIGN_CODE = 1000;

// Evaluation codes that the rewriting walk treats specially.
constexpr int IF_EVAL_CODE = 1015;
constexpr int RENAME_EVAL_CODE = 1051;

// The converted arguments of one call, by position (only the slot of each
// argument's declared type is set).
struct foreign_args
{
    long longs[MAX_FOREIGN_ARGS];
    double doubles[MAX_FOREIGN_ARGS];
    int bools[MAX_FOREIGN_ARGS];
    const char *strings[MAX_FOREIGN_ARGS];
    term *terms[MAX_FOREIGN_ARGS];
};

// A result; the slot of the entry's result type is set. ok 0: no value (the term is
// left as it is).
struct foreign_result
{
    long l;
    double d;
    int b;
    const char *s;
    term *t;
    int ok;
};

// One foreign evaluable function.
struct foreign_function
{
    const char *name;
    int arity;
    int arg_types[MAX_FOREIGN_ARGS];
    int result_type;
    void (*fn)(const foreign_args *args, foreign_result *out);
};

// Globals
// Entries by code; code 0 and unused codes have a null name.
extern foreign_function foreign_function_table[MAX_FOREIGN_CODE + 1];
// Back to start-up: no foreign functions declared, $UNIQUE_NUM from the start.
void reset_eval();

// Start-up: enters the symbols of the foreign function table with their arity and
// code (without the $ name warnings); does nothing for a symbol already there.
void declare_foreign_functions();

// The value term of t, or null when t is not evaluable as it stands. On success t has
// been released (zap_term_special), except $NEXT_CL_NUM and $UNIQUE_NUM, which are
// changed in place and returned. Division by zero ends the run.
term *dollar_contract(term *t);
// 1 if every argument of t converts to the declared type of foreign function code
// (values into *args), else 0. Wrong arity or type descriptor ends the run.
int get_args(const term *t, int code, foreign_args *args);
// The result term of foreign function code on t, or null; t is not released.
term *evaluate_user_function(term *t, int code);
// 1 if c has a true evaluable literal ($T positive, $F negative); else 0, with its
// false evaluable literals removed.
bool evaluate_truth_literals(clause *c);
// 1 when every literal of c is an answer literal or an evaluable literal that is
// false ($F positive, $T negative): c says no more than the empty clause.
bool only_false_literals(const clause *c);

// Value texts.
// 1 with the 32-bit value when t is a NAME made only of 0 and 1 (at least one).
int bits_value(const term *t, unsigned *out);
// v as a bit string of its significant digits, at least min_bit_width of them, into
// buf (33 characters or more).
char *bits_text(unsigned v, char *buf);

} // namespace tarlo
