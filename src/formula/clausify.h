// Clausification: formulas to clauses through negation normal form, Skolemization,
// variable renaming, quantifier removal and conjunctive normal form. Owns the Skolem
// constant and function counters and the fresh variable-name counter.
#pragma once

#include "core/forward.h"

namespace tarlo {

// Globals
// Numbers of the last Skolem constant ($cN) and Skolem function ($fN) made; 0 at start.
extern int skolem_constant_count;
extern int skolem_function_count;
// Number of the last fresh variable name (xN, or XN with prolog_style_variables) made.
extern int variable_name_count;
// Definitional clausification, off unless a front end turns it on (the classic input
// language never does): where distributing a disjunction would give more than
// definitional_limit clauses, its largest conjunctive children are replaced by new
// atoms $defN(vars) and one clause -$defN(vars) | Ci is added per conjunct Ci. In
// negation normal form every subformula occurs positively, so that one direction of
// the definition keeps satisfiability.
extern bool definitional_cnf;
extern int definitional_limit;
// Number of the last definition symbol made; 0 at start.
extern int definition_count;
// Off unless a front end turns it on (the classic input language never does): a
// Skolem term takes as arguments only the universal variables in scope that occur in
// the existential's body, so that a witness independent of them is a constant.
extern bool tight_skolem;
// Off unless a front end turns it on: in a clause made from a formula, a literal
// x != t (x a variable not occurring in t) is removed and x replaced by t in the other
// literals, as resolution with x = x would do; a clause of that literal alone stays.
extern bool eliminate_disequalities;
// Back to start-up: Skolem, variable-name and definition counters at 0, definitional
// clausification, tight Skolem terms and disequality elimination off, no watcher.
void reset_clausify();

// The whole conversion.
// The clauses of all formulas, in order, in a new list; the formulas and the list
// nodes are consumed. With formula_history each formula is also kept as a hidden
// numbered clause and its clauses get the history [clausify, that id].
list *clausify_formula_list(formula_ptr *p);
// Globals
// When set, clausify_formula_list calls it for every clause it makes, with the
// position (0, 1, ...) of the clause's formula in the list.
extern void (*clausify_watch)(int formula_position, const clause *c);
// The clauses of one formula, in a new list; f is consumed.
list *clausify(formula *f);

// The steps, in the order clausify applies them. Each consumes its argument and
// returns the transformed tree, which takes over the argument's next link.
// Negation normal form: no IMP or IFF, NOT only above atoms.
formula *nnf(formula *f);
// Existential quantifiers replaced by Skolem terms over the universal variables in
// scope (with tight_skolem, those of them occurring below the quantifier); a universal
// variable bound again inside its own scope is renamed.
formula *skolemize(formula *f);
// Every quantifier renamed, where needed, to bind a name of its own.
formula *unique_universal_vars(formula *f);
// The quantifiers removed, their names in the atoms below them made VARIABLEs.
formula *remove_universal_quantifiers(formula *f);
// Warns on standard error about constants named like variables; renames variables
// named like constants to fresh variable names.
formula *check_variable_names(formula *f);
// Conjunctive normal form by distribution; with simplify_fol, complementary and
// redundant children are eliminated along the way.
formula *cnf(formula *f);
// One clause per conjunct of a top-level AND, otherwise one clause, in a new list.
list *cnf_to_clauses(formula *f);
// The clause of a disjunction of literals (or of one literal): variables numbered by
// name (after eliminate_disequalities), duplicate literals merged. Past 64 variables the run ends
// (abnormal end).
clause *disj_to_clause(formula *f);

// Helpers.
// Whether a entails b by the propositional shape of the two formulas.
bool entails(const formula *a, const formula *b);
// A new Skolem symbol for n arguments ($cN for none, else $fN/n), marked as Skolem.
int new_skolem_symbol(int n);
// The symbol (arity 0, created) of the next variable name not used by any symbol.
int new_variable_name();

} // namespace tarlo
