// Evaluation of one $ term. Values are constants whose names carry them: integers
// (32-bit, arithmetic wraps), $T/$F, bit strings (32-bit unsigned) and quoted floats.
// Arithmetic is done wide or unsigned so that no operand gives undefined behaviour.
#include "simplify/eval.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/order.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/term_print.h"
#include "simplify/demod.h"
#include "simplify/imd_tree.h"

namespace tarlo {

// Evaluates one $ term at its root: dollar_contract looks up the evaluation code of the symbol and
// passes the term to the helper for that family, or to the foreign function table for codes up to
// 1000. The helpers read operands out of constant names and give a new constant, or null to leave
// the term alone; the old term is released only once a value exists. declare_foreign_functions has
// to run before foreign functions can be called, since it fills the table and gives the symbols
// their codes. evaluate_truth_literals and only_false_literals then read the resulting $T and $F
// at clause level.
foreign_function foreign_function_table[MAX_FOREIGN_CODE + 1];

namespace {

// Evaluation codes of the built-in symbols.
enum eval_code {
    // The built-in codes start just above MAX_FOREIGN_CODE, so one comparison in dollar_contract
    // tells the two kinds apart. A new built-in needs a code above 1000 and a case in that switch.
    SUM_CODE = 1001,
    PROD_CODE = 1002,
    DIFF_CODE = 1003,
    DIV_CODE = 1004,
    MOD_CODE = 1005,
    EQ_CODE = 1006,
    NE_CODE = 1007,
    LT_CODE = 1008,
    LE_CODE = 1009,
    GT_CODE = 1010,
    GE_CODE = 1011,
    AND_CODE = 1012,
    OR_CODE = 1013,
    NOT_CODE = 1014,
    IF_CODE = IF_EVAL_CODE,
    ID_CODE = 1016,
    LNE_CODE = 1017,
    LLT_CODE = 1018,
    LLE_CODE = 1019,
    LGT_CODE = 1020,
    LGE_CODE = 1021,
    T_CODE = 1022,
    F_CODE = 1023,
    NEXT_CL_NUM_CODE = 1024,
    ATOMIC_CODE = 1025,
    INT_CODE = 1026,
    VAR_CODE = 1027,
    TRUE_CODE = 1028,
    OUT_CODE = 1029,
    BIT_AND_CODE = 1030,
    BIT_OR_CODE = 1031,
    BIT_XOR_CODE = 1032,
    BIT_NOT_CODE = 1033,
    SHIFT_LEFT_CODE = 1034,
    SHIFT_RIGHT_CODE = 1035,
    GROUND_CODE = 1036,
    FSUM_CODE = 1037,
    FPROD_CODE = 1038,
    FDIFF_CODE = 1039,
    FDIV_CODE = 1040,
    FEQ_CODE = 1041,
    FNE_CODE = 1042,
    FLT_CODE = 1043,
    FLE_CODE = 1044,
    FGT_CODE = 1045,
    FGE_CODE = 1046,
    COMMON_EXPRESSION_CODE = 1047,
    BITS_CODE = 1048,
    INT_TO_BITS_CODE = 1049,
    BITS_TO_INT_CODE = 1050,
    RENAME_CODE = RENAME_EVAL_CODE,
    UNIQUE_NUM_CODE = 1052
};

// Numbers given out by $UNIQUE_NUM so far.
long unique_num_count = 0;

// --- Value texts ---

const char *name_text(const term *t)
{
    return symbol_name(t->sym_num);
}

// A variable or a complex term is no integer, so an operand that is not yet evaluated makes the
// calling operation give no value.
bool int_value(const term *t, int *out)
{
    return t->kind == NAME && str_to_int(name_text(t), out);
}

// Only the exact names $T and $F count. *out is left unset on failure, so callers read it only
// after a true result.
bool truth_value(const term *t, int *out)
{
    if (t->kind != NAME)
        return false;
    const char *s = name_text(t);
    if (std::strcmp(s, "$T") == 0) {
        *out = 1;
        return true;
    }
    if (std::strcmp(s, "$F") == 0) {
        *out = 0;
        return true;
    }
    return false;
}

bool float_value(const term *t, double *out)
{
    return t->kind == NAME && str_to_double(name_text(t), out);
}

// A new constant with this name; null when the name is too long to be a symbol.
term *constant_named(const char *text)
{
    // A name of exactly MAX_NAME characters still passes. The null for a longer one travels up as
    // "no value", and the term being evaluated stays as it is.
    if (std::strlen(text) > static_cast<std::size_t>(MAX_NAME))
        return nullptr;
    term *t = new_term();
    t->kind = NAME;
    t->sym_num = static_cast<unsigned short>(find_or_add_symbol(text, 0));
    return t;
}

term *truth_term(bool b)
{
    return constant_named(b ? "$T" : "$F");
}

term *int_term(long n)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters and the final null, so
    // 32 are enough.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", n);
    return constant_named(buf);
}

// Null when the formatted value does not fit a symbol name (it would be cut).
term *float_term(double x)
{
    // There is room for MAX_NAME + 2 characters and the null, so a text too long for a symbol
    // still measures longer than MAX_NAME here and constant_named turns it down.
    char buf[MAX_NAME + 3];
    double_to_str(x, buf, static_cast<int>(sizeof buf));
    return constant_named(buf);
}

term *bits_term(unsigned v)
{
    // bits_text writes at most 32 digits and a null.
    char buf[40];
    return constant_named(bits_text(v, buf));
}

// The 32-bit wrapped value of a wide result.
int wrap32(long long v)
{
    // The narrowing goes through unsigned types, where reduction modulo 2^32 is defined:
    // 2147483647 + 1 is 2147483648 as a wide value and comes out as -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(v)));
}

bool both_ints(const term *t, int *a, int *b)
{
    return int_value(term_arg(t, 0), a) && int_value(term_arg(t, 1), b);
}

bool both_floats(const term *t, double *a, double *b)
{
    return float_value(term_arg(t, 0), a) && float_value(term_arg(t, 1), b);
}

bool both_bits(const term *t, unsigned *a, unsigned *b)
{
    return bits_value(term_arg(t, 0), a) && bits_value(term_arg(t, 1), b);
}

// Prints the offending term before ending the run. Because it does not return, the callers can
// divide right after their zero test.
[[noreturn]] void divide_by_zero(const term *t, const char *message)
{
    print_term_period(stdout, t);
    abnormal_end(message);
}

// --- The built-in operations: each gives the value, or null for none ---

term *integer_op(term *t, int code)
{
    int a, b;
    if (!both_ints(t, &a, &b))
        return nullptr;
    // Operands are widened before the operation: a product of two 32-bit values fits 64 bits, and
    // -2147483648 / -1 gives 2147483648 here, where a 32-bit division would overflow.
    long long x = a, y = b;
    switch (code) {
    case SUM_CODE:
        return int_term(wrap32(x + y));
    case PROD_CODE:
        return int_term(wrap32(x * y));
    case DIFF_CODE:
        return int_term(wrap32(x - y));
    case DIV_CODE:
        if (b == 0)
            divide_by_zero(t, "integer divide by 0.");
        // The one quotient without a 32-bit value wraps like the other operations.
        return int_term(wrap32(x / y));
    default: // MOD_CODE
        if (b == 0)
            divide_by_zero(t, "integer divide by 0.");
        // As in C++, the quotient is cut toward zero and the remainder takes the sign of the
        // dividend: -7 and 3 give quotient -2 and remainder -1.
        return int_term(wrap32(x % y));
    }
}

// Compares by numeric value, so both operands must already be integer constants; otherwise the
// result is null and the comparison stays in the term.
term *integer_compare(const term *t, int code)
{
    int a, b;
    if (!both_ints(t, &a, &b))
        return nullptr;
    switch (code) {
    case EQ_CODE:
        return truth_term(a == b);
    case NE_CODE:
        return truth_term(a != b);
    case LT_CODE:
        return truth_term(a < b);
    case LE_CODE:
        return truth_term(a <= b);
    case GT_CODE:
        return truth_term(a > b);
    default: // GE_CODE
        return truth_term(a >= b);
    }
}

// Unlike the integer comparisons, this gives a truth value for arbitrary terms, variables and
// complex terms included. A result of term_order that is neither SAME, LESS nor GREATER makes LNE
// true and the other five tests false.
term *lex_compare(const term *t, int code)
{
    int r = term_order(term_arg(t, 0), term_arg(t, 1));
    switch (code) {
    case ID_CODE:
        return truth_term(r == SAME);
    case LNE_CODE:
        return truth_term(r != SAME);
    case LLT_CODE:
        return truth_term(r == LESS);
    case LLE_CODE:
        return truth_term(r == LESS || r == SAME);
    case LGT_CODE:
        return truth_term(r == GREATER);
    default: // LGE_CODE
        return truth_term(r == GREATER || r == SAME);
    }
}

// Tests the argument as it stands now, so the answer can change once variables are instantiated. n
// and v only receive the converted values; whether the conversion succeeded is the answer. The
// tests overlap: the name 101 is both an integer and a bit string.
term *test_op(const term *t, int code)
{
    const term *x = term_arg(t, 0);
    int n;
    unsigned v;
    switch (code) {
    case ATOMIC_CODE:
        return truth_term(x->kind == NAME);
    case INT_CODE:
        return truth_term(int_value(x, &n));
    case VAR_CODE:
        return truth_term(x->kind == VARIABLE);
    case GROUND_CODE:
        return truth_term(is_ground(x) != 0);
    default: // BITS_CODE
        return truth_term(bits_value(x, &v));
    }
}

term *bit_op(const term *t, int code)
{
    unsigned a, b;
    int n;
    switch (code) {
    case BIT_AND_CODE:
    case BIT_OR_CODE:
    case BIT_XOR_CODE:
        if (!both_bits(t, &a, &b))
            return nullptr;
        return bits_term(code == BIT_AND_CODE ? a & b : code == BIT_OR_CODE ? a | b : a ^ b);
    case BIT_NOT_CODE:
        if (!bits_value(term_arg(t, 0), &a))
            return nullptr;
        // All 32 bits are flipped, not just the digits written: 101 becomes 29 ones followed by
        // 010.
        return bits_term(~a);
    case SHIFT_LEFT_CODE:
    case SHIFT_RIGHT_CODE: {
        if (!bits_value(term_arg(t, 0), &a) || !int_value(term_arg(t, 1), &n))
            return nullptr;
        // n mod 32 taken as 0..31, so a negative count is no out-of-range shift.
        unsigned k = static_cast<unsigned>(((n % 32) + 32) % 32);
        // A count of 33 shifts by 1, 32 leaves the value unchanged, and -1 shifts by 31, not one
        // place the other way.
        return bits_term(code == SHIFT_LEFT_CODE ? a << k : a >> k);
    }
    case INT_TO_BITS_CODE:
        if (!int_value(term_arg(t, 0), &n))
            return nullptr;
        // A negative integer keeps its two's complement pattern, so -1 becomes 32 ones, and
        // BITS_TO_INT_CODE turns those back into -1.
        return bits_term(static_cast<unsigned>(n));
    default: // BITS_TO_INT_CODE
        if (!bits_value(term_arg(t, 0), &a))
            return nullptr;
        return int_term(static_cast<int>(a));
    }
}

term *float_op(const term *t, int code)
{
    double a, b;
    if (!both_floats(t, &a, &b))
        return nullptr;
    switch (code) {
    case FSUM_CODE:
        return float_term(a + b);
    case FPROD_CODE:
        return float_term(a * b);
    case FDIFF_CODE:
        return float_term(a - b);
    case FDIV_CODE:
        // Negative zero compares equal to 0.0, so it ends the run too.
        if (b == 0.0)
            divide_by_zero(t, "float divide by 0.");
        return float_term(a / b);
    case FEQ_CODE:
        // The float comparisons are exact, with no tolerance, so two results that differ only by
        // rounding are unequal.
        return truth_term(a == b);
    case FNE_CODE:
        return truth_term(a != b);
    case FLT_CODE:
        return truth_term(a < b);
    case FLE_CODE:
        return truth_term(a <= b);
    case FGT_CODE:
        return truth_term(a > b);
    default: // FGE_CODE
        return truth_term(a >= b);
    }
}

// $CHR(n) with an integer n as that character, anything else as a term.
void print_out_item(const term *x)
{
    int n;
    // The symbol is compared with chr_sym_num first; if its argument is not an integer constant,
    // the whole term is printed in the ordinary way.
    if (x->kind == COMPLEX && x->sym_num == chr_sym_num && int_value(term_arg(x, 0), &n))
        std::fputc(n, stdout);
    else
        print_term(stdout, x);
}

void print_out(const term *x)
{
    // A proper list is printed as a line of text: its items separated by spaces, then a full stop
    // and a blank line. Anything else is printed without a line break.
    if (!is_proper_list(x)) {
        print_out_item(x);
        return;
    }
    std::printf("\n");
    // Each COMPLEX cell holds an item in argument 0 and the rest of the list in argument 1; the
    // constant that closes the list ends the loop and is not printed.
    for (const term *p = x; p->kind == COMPLEX; p = term_arg(p, 1)) {
        if (p != x)
            std::printf(" ");
        print_out_item(term_arg(p, 0));
    }
    std::printf(".\n\n");
}

// t itself made the integer constant n.
term *become_integer(term *t, long n)
{
    // Only the symbol is replaced, so t must be a constant without arguments, which
    // dollar_contract checks first. If t is shared, every holder of it sees the number.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", n);
    t->sym_num = static_cast<unsigned short>(find_or_add_symbol(buf, 0));
    return t;
}

// --- The foreign functions ---

void user_foo(const foreign_args *a, foreign_result *out)
{
    // Values lie at the position of their argument, not packed by type: with the declared types L,
    // D, S the double is in slot 1 and the string in slot 2.
    std::printf("enter foo with args: %ld %f %s.\n", a->longs[0], a->doubles[1], a->strings[2]);
    double sum = a->doubles[1] + static_cast<double>(a->longs[0]);
    // Converting a sum beyond the range of long would be undefined: no value then.
    out->ok = sum > -9.2e18 && sum < 9.2e18;
    // 2^63 is about 9.223e18, so the bounds lie just inside a 64-bit long. A sum that is not a
    // number fails both comparisons and gives no value either.
    if (out->ok)
        out->l = static_cast<long>(sum);
}

// Reads fixed slots, so it suits only functions declared with the five argument types L, D, B, S,
// T in that order.
void print_test_args(const char *fn, const foreign_args *a)
{
    std::printf("enter %s: %ld %f %d %s ", fn, a->longs[0], a->doubles[1], a->bools[2],
                a->strings[3]);
    print_term(stdout, a->terms[4]);
    std::printf("\n");
}

void user_test_long(const foreign_args *a, foreign_result *out)
{
    print_test_args("user_test_long", a);
    out->l = a->longs[0] + 3;
    out->ok = 1;
}

void user_test_double(const foreign_args *a, foreign_result *out)
{
    print_test_args("user_test_double", a);
    out->d = a->doubles[1] + 3.0;
    out->ok = 1;
}

void user_test_bool(const foreign_args *a, foreign_result *out)
{
    print_test_args("user_test_bool", a);
    out->b = !a->bools[2];
    out->ok = 1;
}

void user_test_string(const foreign_args *a, foreign_result *out)
{
    print_test_args("user_test_string", a);
    // The double quotes belong to the name of the resulting constant. The text is a literal, so
    // the pointer stays valid after the function returns.
    out->s = "\"Returned string\"";
    out->ok = 1;
}

void user_test_term(const foreign_args *a, foreign_result *out)
{
    print_test_args("user_test_term", a);
    // The new term passes to the caller, which returns it as the value without copying it.
    out->t = constant_named("new_term");
    out->ok = 1;
}

// The code is the index into foreign_function_table, so it must be unique and lie in
// 1..MAX_FOREIGN_CODE.
struct foreign_entry
{
    int code;
    foreign_function f;
};

constexpr int L = FOREIGN_LONG, D = FOREIGN_DOUBLE, B = FOREIGN_BOOL, S = FOREIGN_STRING,
              T = FOREIGN_TERM;

// Each row gives code, name, arity, argument types, result type and function. The arity must equal
// the number of types listed: a type left out is 0, and get_args ends the run on it.
const foreign_entry foreign_entries[] = {
    {1, {"$FOO", 3, {L, D, S}, L, user_foo}},
    {2, {"$TEST_LONG", 5, {L, D, B, S, T}, L, user_test_long}},
    {3, {"$TEST_DOUBLE", 5, {L, D, B, S, T}, D, user_test_double}},
    {4, {"$TEST_BOOL", 5, {L, D, B, S, T}, B, user_test_bool}},
    {5, {"$TEST_STRING", 5, {L, D, B, S, T}, S, user_test_string}},
    {6, {"$TEST_TERM", 5, {L, D, B, S, T}, T, user_test_term}},
};

// Name and arity must both agree, since the same name with another arity is a different symbol.
// The walk goes on after a hit, and the test of found keeps the first one.
sym_ent *existing_symbol(const char *name, int arity)
{
    sym_ent *found = nullptr;
    for_each_symbol([&](sym_ent *p) {
        if (!found && p->arity == arity && std::strcmp(p->name, name) == 0)
            found = p;
    });
    return found;
}

} // namespace

// Can be run again without adding symbols twice, because each name is looked up with its arity
// before it is added.
void declare_foreign_functions()
{
    for (const foreign_entry &e : foreign_entries) {
        foreign_function_table[e.code] = e.f;
        sym_ent *p = existing_symbol(e.f.name, e.f.arity);
        if (!p)
            p = add_symbol(e.f.name, e.f.arity);
        // Set for a symbol that was already there as well as for a new one; dollar_contract
        // reaches the table entry through this code.
        p->eval_code = e.code;
    }
}

int bits_value(const term *t, unsigned *out)
{
    if (t->kind != NAME)
        return 0;
    const char *s = name_text(t);
    // An empty name has no digits and is refused, not read as zero.
    if (!*s)
        return 0;
    // Digits are shifted in from the left: 0110 gives 0, 1, 3 and then 6. *out is written only
    // when the whole name has been accepted.
    unsigned v = 0;
    for (; *s; s++) {
        if (*s != '0' && *s != '1')
            return 0;
        v = (v << 1) | static_cast<unsigned>(*s - '0'); // leading bits beyond 32 drop out
    }
    *out = v;
    return 1;
}

// With v = 5, a minimum width of 8 gives 00000101 and a minimum width of 1 gives 101, since the
// width pads but does not cut.
char *bits_text(unsigned v, char *buf)
{
    int significant = 0;
    for (unsigned w = v; w; w >>= 1)
        significant++;
    // The lower limit makes zero, which has no significant digits, come out as 0 and not as an
    // empty text that bits_value would refuse. The upper limit keeps the shifts below 32 and the
    // text within 33 characters.
    int width = parm(MIN_BIT_WIDTH);
    if (width < 1)
        width = 1;
    if (width > 32)
        width = 32;
    int n = significant > width ? significant : width;
    for (int i = 0; i < n; i++)
        buf[i] = (v >> (n - 1 - i)) & 1u ? '1' : '0';
    buf[n] = '\0';
    return buf;
}

int get_args(const term *t, int code, foreign_args *args)
{
    const foreign_function &f = foreign_function_table[code];
    // Checked before the loop, so that i stays within the types declared for this function.
    if (term_arity(t) != f.arity)
        abnormal_end("get_args, bad arity.");
    int i = 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg, i++) {
        term *a = r->arg;
        int n;
        // The first argument that does not convert stops the call. Slots filled before it keep
        // their values, so args is usable only when the result is 1.
        switch (f.arg_types[i]) {
        case FOREIGN_LONG:
            if (!int_value(a, &n))
                return 0;
            args->longs[i] = n;
            break;
        case FOREIGN_DOUBLE:
            if (!float_value(a, &args->doubles[i]))
                return 0;
            break;
        case FOREIGN_BOOL:
            if (!truth_value(a, &args->bools[i]))
                return 0;
            break;
        case FOREIGN_STRING:
            if (a->kind != NAME)
                return 0;
            // This is the pointer to the symbol's own name, not a copy, so the function may read
            // it but must not free it.
            args->strings[i] = name_text(a);
            break;
        case FOREIGN_TERM:
            // Accepted whatever its form, even a variable. The term still belongs to t.
            args->terms[i] = a;
            break;
        default:
            abnormal_end("get_args, bad arg type.");
        }
    }
    return 1;
}

term *evaluate_user_function(term *t, int code)
{
    foreign_args args;
    // Slots that do not match an argument's declared type therefore read as zero or null.
    std::memset(&args, 0, sizeof args);
    if (!get_args(t, code, &args))
        return nullptr;
    const foreign_function &f = foreign_function_table[code];
    if (!f.fn)
        abnormal_end("evaluate_user_function, bad code.");
    foreign_result r;
    // With ok starting at 0, a function that sets nothing counts as having no value.
    std::memset(&r, 0, sizeof r);
    f.fn(&args, &r);
    if (!r.ok)
        return nullptr;
    switch (f.result_type) {
    case FOREIGN_LONG:
        return int_term(r.l);
    case FOREIGN_DOUBLE:
        return float_term(r.d);
    case FOREIGN_BOOL:
        return truth_term(r.b != 0);
    case FOREIGN_STRING:
        return r.s ? constant_named(r.s) : nullptr;
    case FOREIGN_TERM:
        // Handed on as it is, so it must outlive the release of t by dollar_contract. A function
        // that returns one of its argument terms would have to add a reference first, as the
        // IF_CODE case does.
        return r.t;
    default:
        abnormal_end("evaluate_user_function, bad result type.");
    }
}

term *dollar_contract(term *t)
{
    if (t->kind == VARIABLE)
        return nullptr;
    int k = symbol_eval_code(t->sym_num);
    // Symbols without a positive code are not evaluable and are left to the other rewriting steps.
    if (k <= 0)
        return nullptr;
    term *u = nullptr;
    if (k <= MAX_FOREIGN_CODE) {
        u = evaluate_user_function(t, k);
    } else {
        switch (k) {
        case SUM_CODE:
        case PROD_CODE:
        case DIFF_CODE:
        case DIV_CODE:
        case MOD_CODE:
            u = integer_op(t, k);
            break;
        case EQ_CODE:
        case NE_CODE:
        case LT_CODE:
        case LE_CODE:
        case GT_CODE:
        case GE_CODE:
            u = integer_compare(t, k);
            break;
        case AND_CODE:
        case OR_CODE: {
            int a, b;
            // Both operands must be truth values already; there is no short cut, so an AND with
            // one $F and one undecided operand stays as it is.
            if (truth_value(term_arg(t, 0), &a) && truth_value(term_arg(t, 1), &b))
                u = truth_term(k == AND_CODE ? a && b : a || b);
            break;
        }
        case NOT_CODE:
        case TRUE_CODE: {
            int a;
            if (truth_value(term_arg(t, 0), &a))
                u = truth_term(k == NOT_CODE ? !a : a);
            break;
        }
        case IF_CODE: {
            int a;
            if (truth_value(term_arg(t, 0), &a)) {
                // Argument 1 is the branch for $T and argument 2 the one for $F. With the extra
                // reference, releasing t only lowers the count of this branch, while t gives up
                // the condition and the other branch.
                u = term_arg(t, a ? 1 : 2);
                u->path_index_id++; // kept when t goes
            }
            break;
        }
        case ID_CODE:
        case LNE_CODE:
        case LLT_CODE:
        case LLE_CODE:
        case LGT_CODE:
        case LGE_CODE:
            u = lex_compare(t, k);
            break;
        case T_CODE:
        case F_CODE:
            // These are values already; giving a result for them would count as another rewrite
            // with no progress.
            return nullptr;
        case NEXT_CL_NUM_CODE:
            // The result is t itself, so it is returned here, past the release below. With
            // arguments the term is not changed.
            return t->kind == NAME ? become_integer(t, next_clause_id()) : nullptr;
        case UNIQUE_NUM_CODE:
            // Incremented before use, so the first number after start-up is 1.
            return t->kind == NAME ? become_integer(t, ++unique_num_count) : nullptr;
        case ATOMIC_CODE:
        case INT_CODE:
        case VAR_CODE:
        case GROUND_CODE:
        case BITS_CODE:
            u = test_op(t, k);
            break;
        case OUT_CODE:
            print_out(term_arg(t, 0));
            // Printing is the whole effect. The term stays in place and is printed again if it is
            // evaluated again.
            return nullptr;
        case BIT_AND_CODE:
        case BIT_OR_CODE:
        case BIT_XOR_CODE:
        case BIT_NOT_CODE:
        case SHIFT_LEFT_CODE:
        case SHIFT_RIGHT_CODE:
        case INT_TO_BITS_CODE:
        case BITS_TO_INT_CODE:
            u = bit_op(t, k);
            break;
        case FSUM_CODE:
        case FPROD_CODE:
        case FDIFF_CODE:
        case FDIV_CODE:
        case FEQ_CODE:
        case FNE_CODE:
        case FLT_CODE:
        case FLE_CODE:
        case FGT_CODE:
        case FGE_CODE:
            u = float_op(t, k);
            break;
        case RENAME_CODE:
            u = truth_term(same_shape(term_arg(t, 0), term_arg(t, 1)) != 0);
            break;
        default: // COMMON_EXPRESSION_CODE and codes nobody defined
            std::printf("ERROR, dollar_contract, bad op_code: %d.\n", k);
            return nullptr;
        }
    }
    // Released last, because the helpers read the arguments of t while they compute the value.
    if (u)
        zap_term_special(t);
    return u;
}

bool evaluate_truth_literals(clause *c)
{
    // link points at the pointer that leads to the current literal, so the first literal is
    // unlinked in the same way as a later one.
    literal **link = &c->literals;
    while (literal *l = *link) {
        term *a = l->atom;
        int value;
        if (atom_type(a) == EVALUABLE_ATOM && truth_value(a, &value)) {
            // $T has value 1 and $F value 0, so equality with the sign means a true literal and a
            // true clause. The counts are set on this exit as well, since false literals may have
            // been removed before it.
            if (value == l->sign) {
                set_literal_counts(c);
                return true;
            }
            *link = l->next;
            // Cleared first, so that the atom no longer counts as held by a literal when it is
            // released.
            a->contained_in = nullptr;
            zap_term(a);
            free_literal(l);
            continue;
        }
        link = &l->next;
    }
    // If every literal was false, c is now the empty clause, and the result is still false.
    set_literal_counts(c);
    return false;
}

// Changes nothing in c, unlike evaluate_truth_literals. A clause without literals also gives true.
bool only_false_literals(const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next) {
        int value;
        if (is_answer(l))
            continue;
        if (atom_type(l->atom) == EVALUABLE_ATOM && truth_value(l->atom, &value) &&
            value != l->sign)
            continue;
        return false;
    }
    return true;
}

void reset_eval()
{
    // Clears the table only; the codes stored in the symbols stay, so declare_foreign_functions
    // has to fill the table again before foreign terms are evaluated.
    for (foreign_function &f : foreign_function_table)
        f = foreign_function{};
    unique_num_count = 0;
}

} // namespace tarlo
