// Term orderings: symbol precedence (lex_val) with the automatic symbol order, the
// lexical term comparison and its variable-ordering variant, weight-then-lex, LRPO,
// and the orientation of the equality literals of a clause. Owns the two marks the lex
// and special_unary commands leave.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Globals
// Set by lex; without it the symbols get the automatic order after input.
extern int lex_command_given;
// Set by special_unary; read by the term comparison.
extern int special_unary_seen;

// Comparison results; s GREATER t means s is the larger term.
enum order_result : int { LESS = 1, GREATER = 2, SAME = 3, INCOMPARABLE = 4 };

// Symbol precedence.
// Gives every symbol lex_val 2, 4, 6, ... in ascending compare_for_auto_lex_order.
void auto_lex_order();
// Strategy settings of the precedence, applied after the automatic order (never
// after a lex command). DEFINITIONS: a symbol f defined by an input unit equality
// f(x1,...,xn) = t (the xi distinct variables, f not in t, every variable of t among
// them; definitions that would make a cycle are skipped) is put above every symbol of
// t, so that LRPO orients the definition to unfold f. FREQUENCY: symbols occurring more
// often in the input come lower. DEFINITIONS_FREQUENCY: both, the definition levels
// first. Ties keep the automatic order, and the symbols of atoms (predicates) keep
// their places.
enum class precedence_rule { AUTO, DEFINITIONS, FREQUENCY, DEFINITIONS_FREQUENCY };
extern precedence_rule symbol_precedence;
// The rule named auto, definitions, frequency or definitions_frequency; false for
// any other name.
bool parse_precedence_rule(const char *name, precedence_rule *rule);
// Reassigns lex_val 2, 4, 6, ... by symbol_precedence over the clauses of the lists
// (ends of the array: a null entry); the present lex_vals break ties.
void precedence_lex_order(const list *const *lists);
// LESS or GREATER: constants first, then higher arities before lower, unary last;
// equal arities by name. Abnormal end on equal names.
order_result compare_for_auto_lex_order(const sym_ent *a, const sym_ent *b);
// SAME only when a = b; else by lex_val, ties broken by compare_for_auto_lex_order.
order_result lex_compare_symbols(int a, int b);
// SAME when a = b or the lex_vals are equal; else by lex_val.
order_result lrpo_compare_symbols(int a, int b);

// Term comparisons.
// Lexical comparison; a variable is below only the terms containing it.
order_result lex_compare_terms(const term *s, const term *t);
// The same with variables ordered by number and below every non-variable.
order_result lex_compare_terms_vars(const term *s, const term *t);
// lex_compare_terms_vars when the flag lex_order_vars is set, else lex_compare_terms.
order_result term_order(const term *s, const term *t);
// By weight under the terms weight list (heavier GREATER), ties by lex_compare_terms.
order_result weight_lex_compare(const term *s, const term *t);
// Whether s > t in the lexicographic recursive path ordering.
bool lrpo_greater(const term *s, const term *t);
// Whether s is greater than t in the ordering that orients equalities: LRPO with the
// flag lrpo; otherwise a term is above its proper subterms, then weight_lex_compare.
bool equality_order_greater(const term *s, const term *t);

// Equality orientation: a swapped equality atom gets scratch_bit, an oriented one
// oriented_eq_bit.
// By symbol_elim definitions, occurrence and weight_lex_compare.
void order_equalities(clause *c);
// By LRPO.
void order_equalities_lrpo(clause *c);

} // namespace tarlo
