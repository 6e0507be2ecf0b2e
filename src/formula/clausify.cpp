// Clausification of formulas. The walks recurse once per nesting level with small
// frames; per-symbol state lives in static tables indexed by symbol number, so no
// walk keeps arrays on the stack. Every node and term comes from its pool, so a
// distribution that outgrows max_mem ends through the allocator's orderly stop.
#include "formula/clausify.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "base/limits.h"
#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/symbols.h"
#include "core/term.h"
#include "formula/formula.h"

namespace tarlo {

int skolem_constant_count = 0;
int skolem_function_count = 0;
int variable_name_count = 0;
bool definitional_cnf = false;
int definitional_limit = 32;
int definition_count = 0;
bool tight_skolem = false;
bool eliminate_disequalities = false;

namespace {

// How many enclosing quantifiers bind each name during one walk (back to 0 after it).
unsigned short bound_count[MAX_SYM_NUM + 1];

// The universal variables in scope during Skolemization, outermost first.
term_ptr *scope_first = nullptr;
term_ptr *scope_last = nullptr;
int scope_size = 0;

// The existential quantifiers around the one being Skolemized, innermost last: the
// name each binds and the number of universal variables in scope there. Their
// variables are replaced after the inner ones, by terms over (some of) those.
struct pending_existential
{
    int sym;
    int scope;
};
std::vector<pending_existential> pending_existentials;

// Names met by unique_universal_vars; the list remembers which marks to clear.
unsigned char met[MAX_SYM_NUM + 1];
int_ptr *met_list = nullptr;

// The formula whose atoms check_variable_names is walking.
formula *checked_root = nullptr;

// Definition clauses made during one cnf walk, chained by next, waiting to be joined
// to the formula's conjunction.
formula *pending_definitions = nullptr;
formula *pending_last = nullptr;

// The names met by the variable numbering of one clause; the slot is the var_num.
int clause_var_sym[MAX_VARS];
int clause_var_count = 0;

formula *new_node(unsigned char type)
{
    formula *f = get_formula();
    f->type = type;
    return f;
}

// --- negation normal form ---

// A -> B becomes (-A | B) in the same node.
void imp_to_or(formula *f)
{
    f->type = OR;
    f->first_child = negate_formula(f->first_child); // keeps B as its sibling
}

// The two disjunctions that replace A <-> B (negated = 0) or -(A <-> B) (negated = 1)
// under a node that becomes their AND; A and B are copied for the second one.
void iff_to_and(formula *f, int negated)
{
    formula *a = f->first_child;
    formula *b = a->next;
    formula *a2 = copy_formula(a);
    formula *b2 = copy_formula(b);
    formula *or1 = new_node(OR);
    formula *or2 = new_node(OR);
    if (negated) {
        or1->first_child = a; // A | B
        a2 = negate_formula(a2);
        a2->next = negate_formula(b2);
        or2->first_child = a2; // -A | -B
    } else {
        or1->first_child = negate_formula(a); // -A | B
        a2->next = negate_formula(b2);
        or2->first_child = a2; // A | -B
    }
    or1->next = or2;
    f->type = AND;
    f->first_child = or1;
}

formula *nnf_node(formula *f)
{
    for (;;) {
        switch (f->type) {
        case IMP:
            imp_to_or(f);
            continue;
        case IFF:
            iff_to_and(f, 0);
            continue;
        case AND:
        case OR:
        case QUANT:
            for (formula **link = &f->first_child; *link; link = &(*link)->next)
                *link = nnf(*link);
            return f;
        case NOT:
            break;
        default:
            return f;
        }
        formula *g = f->first_child;
        switch (g->type) {
        case NOT: // --A is A
            free_formula(f);
            f = g->first_child;
            free_formula(g);
            continue;
        case IMP:
            imp_to_or(g);
            continue;
        case IFF:
            iff_to_and(g, 1);
            free_formula(f);
            f = g;
            continue;
        case QUANT:
            g->quant_type = g->quant_type == ALL ? EXISTS : ALL;
            g->first_child = nnf(negate_formula(g->first_child));
            free_formula(f);
            return g;
        case AND:
        case OR:
            g->type = g->type == AND ? OR : AND;
            for (formula **link = &g->first_child; *link; link = &(*link)->next)
                *link = nnf(negate_formula(*link));
            free_formula(f);
            return g;
        default: // a negated atom
            return f;
        }
    }
}

// --- renaming and substitution below quantifiers ---

void rename_names(term *t, int old_sym, int new_sym)
{
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        term *a = r->arg;
        if (a->kind == NAME && a->sym_num == old_sym)
            a->sym_num = static_cast<unsigned short>(new_sym);
        else if (a->kind == COMPLEX)
            rename_names(a, old_sym, new_sym);
    }
}

int binds_name(const formula *f, int sym)
{
    return f->type == QUANT && f->atom->kind == NAME && f->atom->sym_num == sym;
}

// The NAME arguments old_sym of the atoms of f become new_sym, except below a
// quantifier that binds old_sym again.
void rename_bound_name(formula *f, int old_sym, int new_sym)
{
    if (f->type == ATOM) {
        rename_names(f->atom, old_sym, new_sym);
        return;
    }
    if (binds_name(f, old_sym))
        return;
    for (formula *g = f->first_child; g; g = g->next)
        rename_bound_name(g, old_sym, new_sym);
}

void replace_args(term *t, const term *x, const term *sk)
{
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        if (terms_identical(r->arg, x)) {
            zap_term(r->arg);
            r->arg = term_copy(sk);
        } else if (r->arg->kind == COMPLEX) {
            replace_args(r->arg, x, sk);
        }
    }
}

// Arguments identical to x in the atoms of f become copies of sk, except below a
// quantifier that binds x again.
void replace_bound_term(formula *f, const term *x, const term *sk)
{
    if (f->type == ATOM) {
        replace_args(f->atom, x, sk);
        return;
    }
    if (f->type == QUANT && terms_identical(f->atom, x))
        return;
    for (formula *g = f->first_child; g; g = g->next)
        replace_bound_term(g, x, sk);
}

// --- Skolemization ---

// Whether a NAME argument sym occurs in t.
bool args_have_name(const term *t, int sym)
{
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        const term *a = r->arg;
        if ((a->kind == NAME && a->sym_num == sym) ||
            (a->kind == COMPLEX && args_have_name(a, sym)))
            return true;
    }
    return false;
}

// Whether the name sym occurs in the atoms of f outside quantifiers binding it again.
bool occurs_free(const formula *f, int sym)
{
    if (f->type == ATOM)
        return args_have_name(f->atom, sym);
    if (binds_name(f, sym))
        return false;
    for (const formula *g = f->first_child; g; g = g->next)
        if (occurs_free(g, sym))
            return true;
    return false;
}

// Whether the scope variable p, at position i of the scope, is an argument of the
// Skolem term of body: always, or with tight_skolem only when the witness may depend on
// it: it occurs in the body, or the body has the variable of an enclosing existential
// whose scope holds it (that variable becomes a term over it later).
bool skolem_argument(const term_ptr *p, int i, const formula *body)
{
    if (!tight_skolem || occurs_free(body, p->t->sym_num))
        return true;
    for (const pending_existential &e : pending_existentials)
        if (i < e.scope && occurs_free(body, e.sym))
            return true;
    return false;
}

// The Skolem term of an existential quantifier with the given body: a new symbol
// over the scope.
term *skolem_term(const formula *body)
{
    int n = 0;
    int i = 0;
    for (const term_ptr *p = scope_first; p; p = p->next)
        n += skolem_argument(p, i++, body);
    term *t = new_term();
    t->sym_num = static_cast<unsigned short>(new_skolem_symbol(n));
    if (n == 0) {
        t->kind = NAME;
        return t;
    }
    t->kind = COMPLEX;
    rel *last = nullptr;
    i = 0;
    for (const term_ptr *p = scope_first; p; p = p->next) {
        if (!skolem_argument(p, i++, body))
            continue;
        rel *r = new_rel();
        r->arg = term_copy(p->t);
        if (last)
            last->next_arg = r;
        else
            t->first_arg = r;
        last = r;
    }
    return t;
}

formula *skolemize_universal(formula *f)
{
    int sym = f->atom->sym_num;
    if (bound_count[sym]) {
        int fresh = new_variable_name();
        rename_bound_name(f->first_child, sym, fresh);
        f->atom->sym_num = static_cast<unsigned short>(fresh);
        sym = fresh;
    }
    term_ptr *p = new_term_ptr();
    p->t = f->atom;
    term_ptr *before = scope_last;
    if (before)
        before->next = p;
    else
        scope_first = p;
    scope_last = p;
    scope_size++;
    bound_count[sym]++;
    f->first_child = skolemize(f->first_child);
    bound_count[sym]--;
    scope_size--;
    scope_last = before;
    if (before)
        before->next = nullptr;
    else
        scope_first = nullptr;
    free_term_ptr(p);
    return f;
}

formula *skolemize_existential(formula *f)
{
    pending_existentials.push_back({f->atom->sym_num, scope_size});
    f->first_child = skolemize(f->first_child);
    pending_existentials.pop_back();
    formula *body = f->first_child;
    term *sk = skolem_term(body);
    replace_bound_term(body, f->atom, sk);
    zap_term(sk);
    zap_term(f->atom);
    free_formula(f);
    return body;
}

formula *skolemize_node(formula *f)
{
    switch (f->type) {
    case AND:
    case OR:
        for (formula **link = &f->first_child; *link; link = &(*link)->next)
            *link = skolemize(*link);
        return f;
    case NOT:
        if (f->first_child->type != ATOM) {
            std::printf("ERROR, skolem gets negated non-atom: ");
            print_formula(stdout, f);
            std::printf("\n");
        }
        return f;
    case IMP:
    case IFF:
        std::printf("ERROR, skolem gets: ");
        print_formula(stdout, f);
        std::printf("\n");
        return f;
    case QUANT:
        return f->quant_type == EXISTS ? skolemize_existential(f) : skolemize_universal(f);
    default:
        return f;
    }
}

// --- unique names, quantifier removal, name checks ---

void unique_walk(formula *f)
{
    if (f->type == QUANT) {
        int sym = f->atom->sym_num;
        if (met[sym]) {
            int fresh = new_variable_name();
            rename_bound_name(f->first_child, sym, fresh);
            f->atom->sym_num = static_cast<unsigned short>(fresh);
            sym = fresh;
        }
        if (!met[sym]) {
            met[sym] = 1;
            int_ptr *p = new_int_ptr();
            p->i = sym;
            p->next = met_list;
            met_list = p;
        }
    }
    for (formula *g = f->first_child; g; g = g->next)
        unique_walk(g);
}

void make_variables(term *t)
{
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        term *a = r->arg;
        if (a->kind == NAME && bound_count[a->sym_num]) {
            // Until disj_to_clause numbers them per clause, variables are told apart
            // by name, also where terms are compared (complementary and redundant
            // children), so the number is the name's symbol for now.
            a->kind = VARIABLE;
            a->var_num = a->sym_num;
        } else if (a->kind == COMPLEX) {
            make_variables(a);
        }
    }
}

formula *remove_quantifiers_node(formula *f)
{
    if (f->type == ATOM) {
        make_variables(f->atom);
        return f;
    }
    if (f->type == QUANT) {
        int sym = f->atom->sym_num;
        bound_count[sym]++;
        formula *body = remove_universal_quantifiers(f->first_child);
        bound_count[sym]--;
        zap_term(f->atom);
        free_formula(f);
        return body;
    }
    for (formula **link = &f->first_child; *link; link = &(*link)->next)
        *link = remove_universal_quantifiers(*link);
    return f;
}

void warn_constant(const char *name)
{
    std::fprintf(stderr,
                 "\nWARNING, the following formula has constant '%s', whose\nname may be "
                 "misinterpreted by the user as a variable.\n",
                 name);
    print_formula(stderr, checked_root);
    std::fprintf(stderr, "\n");
}

void rename_variable_in_term(term *t, int old_sym, int new_sym)
{
    if (t->kind == VARIABLE && t->sym_num == old_sym) {
        t->sym_num = static_cast<unsigned short>(new_sym);
        t->var_num = static_cast<unsigned short>(new_sym);
    }
    for (rel *r = t->first_arg; r; r = r->next_arg)
        rename_variable_in_term(r->arg, old_sym, new_sym);
}

void rename_variable(formula *f, int old_sym, int new_sym)
{
    if (f->type == ATOM)
        rename_variable_in_term(f->atom, old_sym, new_sym);
    for (formula *g = f->first_child; g; g = g->next)
        rename_variable(g, old_sym, new_sym);
}

void check_names_in_args(term *t)
{
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        term *a = r->arg;
        if (a->kind == NAME) {
            if (is_variable_name(symbol_name(a->sym_num)))
                warn_constant(symbol_name(a->sym_num));
        } else if (a->kind == VARIABLE) {
            if (!is_variable_name(symbol_name(a->sym_num)))
                rename_variable(checked_root, a->sym_num, new_variable_name());
        } else {
            check_names_in_args(a);
        }
    }
}

void check_names(formula *f)
{
    if (f->type == ATOM) {
        if (f->atom->kind == NAME) {
            if (is_variable_name(symbol_name(f->atom->sym_num)))
                warn_constant(symbol_name(f->atom->sym_num));
        } else {
            check_names_in_args(f->atom);
        }
        return;
    }
    for (formula *g = f->first_child; g; g = g->next)
        check_names(g);
}

// --- conjunctive normal form ---

int has_complementary_children(const formula *f)
{
    for (const formula *a = f->first_child; a; a = a->next)
        if (a->type == NOT)
            for (const formula *b = f->first_child; b; b = b->next)
                if (formulas_identical(a->first_child, b))
                    return 1;
    return 0;
}

// A conjunction with complementary children becomes false (the empty OR), a
// disjunction with them true (the empty AND).
void complementary_elimination(formula *f)
{
    if (!has_complementary_children(f))
        return;
    formula *g = f->first_child;
    while (g) {
        formula *next = g->next;
        zap_formula(g);
        g = next;
    }
    f->first_child = nullptr;
    f->type = f->type == AND ? OR : AND;
}

// Whether the later child c makes the earlier child e redundant (is_conj: in a
// conjunction) or is made redundant by it.
int later_redundant(const formula *e, const formula *c, int is_conj)
{
    return is_conj ? entails(e, c) : entails(c, e);
}

int earlier_redundant(const formula *e, const formula *c, int is_conj)
{
    return is_conj ? entails(c, e) : entails(e, c);
}

// Deletes redundant children of the detached node f; a single survivor replaces f.
formula *redundancy_elimination(formula *f, int is_conj)
{
    formula **link = &f->first_child;
    while (formula *c = *link) {
        int redundant = 0;
        for (const formula *e = f->first_child; e != c && !redundant; e = e->next)
            redundant = later_redundant(e, c, is_conj);
        if (redundant) {
            *link = c->next;
            zap_formula(c);
            continue;
        }
        formula **el = &f->first_child;
        while (*el != c) {
            formula *e = *el;
            if (earlier_redundant(e, c, is_conj)) {
                *el = e->next;
                zap_formula(e);
            } else {
                el = &e->next;
            }
        }
        link = &c->next; // the link to c may have moved when its predecessor went
    }
    formula *only = f->first_child;
    if (only && !only->next) {
        only->next = f->next;
        free_formula(f);
        return only;
    }
    return f;
}

formula *simplify_conjunction(formula *f)
{
    if (!flag(SIMPLIFY_FOL))
        return f;
    complementary_elimination(f);
    return f->type == AND ? redundancy_elimination(f, 1) : f;
}

// Distributes the detached OR node f (its children in CNF) over its first AND child.
formula *distribute(formula *f)
{
    flatten(f);
    if (flag(SIMPLIFY_FOL)) {
        complementary_elimination(f);
        if (f->type == OR)
            f = redundancy_elimination(f, 0);
    }
    if (f->type != OR)
        return f;
    int i = 0;
    formula **link = &f->first_child;
    while (*link && (*link)->type != AND) {
        link = &(*link)->next;
        i++;
    }
    formula *c = *link;
    if (!c)
        return f;
    *link = c->next;
    c->next = nullptr;
    formula *k = c->first_child;
    c->first_child = nullptr;
    if (!k)
        zap_formula(f); // a true disjunct makes the disjunction true
    formula **out = &c->first_child;
    while (k) {
        limit_tick();
        formula *k_next = k->next;
        formula *d = k_next ? copy_formula(f) : f;
        formula **at = &d->first_child;
        for (int j = 0; j < i; j++)
            at = &(*at)->next;
        k->next = *at;
        *at = k;
        formula *r = distribute(d);
        *out = r;
        out = &r->next;
        k = k_next;
    }
    flatten(c);
    return simplify_conjunction(c);
}

// --- definitional naming ---

// Number of clauses a child in CNF stands for.
long conjunct_count(const formula *f)
{
    if (f->type != AND)
        return 1;
    long n = 0;
    for (const formula *g = f->first_child; g; g = g->next)
        n++;
    return n;
}

// Appends the distinct variables of t (by name) to the list.
void collect_variables(const term *t, term_ptr **first, term_ptr **last, int *count)
{
    if (t->kind == VARIABLE) {
        for (const term_ptr *p = *first; p; p = p->next)
            if (p->t->sym_num == t->sym_num)
                return;
        term_ptr *p = new_term_ptr();
        p->t = const_cast<term *>(t);
        if (*last)
            (*last)->next = p;
        else
            *first = p;
        *last = p;
        (*count)++;
        return;
    }
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        collect_variables(r->arg, first, last, count);
}

void collect_formula_variables(const formula *f, term_ptr **first, term_ptr **last, int *count)
{
    if (f->type == ATOM) {
        collect_variables(f->atom, first, last, count);
        return;
    }
    for (const formula *g = f->first_child; g; g = g->next)
        collect_formula_variables(g, first, last, count);
}

// A new atom $defN over the variables of f, in order of first occurrence.
term *definition_atom(const formula *f)
{
    term_ptr *first = nullptr;
    term_ptr *last = nullptr;
    int n = 0;
    collect_formula_variables(f, &first, &last, &n);
    char name[32];
    do
        std::snprintf(name, sizeof name, "$def%d", ++definition_count);
    while (symbol_name_used(name));
    term *t = new_term();
    // Made directly: the name is new, and a system name needs no unknown-$ warning.
    t->sym_num = static_cast<unsigned short>(add_symbol(name, n)->sym_num);
    t->kind = n ? COMPLEX : NAME;
    rel *prev = nullptr;
    while (first) {
        term_ptr *p = first;
        first = p->next;
        rel *r = new_rel();
        r->arg = term_copy(p->t);
        if (prev)
            prev->next_arg = r;
        else
            t->first_arg = r;
        prev = r;
        free_term_ptr(p);
    }
    return t;
}

formula *atom_formula(term *t)
{
    formula *f = new_node(ATOM);
    f->atom = t;
    return f;
}

// Replaces the conjunction c (detached, in CNF) by a new atom; its definition clauses
// go to the pending list. Returns the atom's formula.
formula *name_conjunction(formula *c)
{
    term *a = definition_atom(c);
    formula *k = c->first_child;
    while (k) {
        formula *k_next = k->next;
        k->next = nullptr;
        formula *d = new_node(OR);
        formula *neg = new_node(NOT);
        neg->first_child = atom_formula(term_copy(a));
        neg->next = k;
        d->first_child = neg;
        flatten(d);
        if (pending_last)
            pending_last->next = d;
        else
            pending_definitions = d;
        pending_last = d;
        k = k_next;
    }
    free_formula(c);
    return atom_formula(a);
}

// Names the largest conjunctive children of the OR node f (children in CNF) until
// distributing it gives at most definitional_limit clauses.
void name_big_children(formula *f)
{
    flatten(f);
    double product = 1;
    for (const formula *g = f->first_child; g; g = g->next)
        product *= static_cast<double>(conjunct_count(g));
    while (product > definitional_limit) {
        formula **best = nullptr;
        long best_count = 1;
        for (formula **link = &f->first_child; *link; link = &(*link)->next) {
            long n = conjunct_count(*link);
            if (n > best_count) {
                best = link;
                best_count = n;
            }
        }
        if (!best)
            return;
        formula *c = *best;
        formula *after = c->next;
        c->next = nullptr;
        formula *a = name_conjunction(c);
        a->next = after;
        *best = a;
        product /= static_cast<double>(best_count);
    }
}

formula *cnf_node(formula *f)
{
    if (f->type != AND && f->type != OR)
        return f;
    for (formula **link = &f->first_child; *link; link = &(*link)->next)
        *link = cnf(*link);
    if (f->type == OR) {
        if (definitional_cnf)
            name_big_children(f);
        return distribute(f);
    }
    flatten(f);
    return simplify_conjunction(f);
}

// --- clauses ---

// Moves the literal formula g (consumed) into a new literal at *lp.
void add_literal(clause *c, literal ***lp, formula *g)
{
    literal *l = get_literal();
    l->clause = c;
    if (g->type == NOT) {
        formula *a = g->first_child;
        TARLO_CHECK(a->type == ATOM, "disj_to_clause, formula is not a literal.");
        l->sign = 0;
        l->atom = a->atom;
        free_formula(a);
    } else {
        TARLO_CHECK(g->type == ATOM, "disj_to_clause, formula is not a literal.");
        l->sign = 1;
        l->atom = g->atom;
    }
    free_formula(g);
    l->atom->contained_in = l;
    **lp = l;
    *lp = &l->next;
    classify_literal(l);
}

// 0 when a 65th distinct name is met.
int number_clause_variables(term *t)
{
    if (t->kind == VARIABLE) {
        int i = 0;
        while (i < clause_var_count && clause_var_sym[i] != t->sym_num)
            i++;
        if (i == clause_var_count) {
            if (clause_var_count == MAX_VARS)
                return 0;
            clause_var_sym[clause_var_count++] = t->sym_num;
        }
        t->var_num = static_cast<unsigned short>(i);
        return 1;
    }
    for (rel *r = t->first_arg; r; r = r->next_arg)
        if (!number_clause_variables(r->arg))
            return 0;
    return 1;
}

// Replaces the variables numbered v in the arguments of t by copies of s.
void substitute_variable(term *t, int v, const term *s)
{
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        if (r->arg->kind == VARIABLE && r->arg->var_num == v) {
            zap_term(r->arg);
            r->arg = term_copy(s);
        } else if (r->arg->kind == COMPLEX) {
            substitute_variable(r->arg, v, s);
        }
    }
}

// The side (0 or 1) of the negative equality l that is a variable not occurring in
// the other side, or -1.
int variable_side(const literal *l)
{
    if (l->sign || !is_eq_literal(l) || term_arity(l->atom) != 2)
        return -1;
    for (int i = 0; i < 2; i++) {
        const term *x = term_arg(l->atom, i);
        if (x->kind == VARIABLE && !term_occurs_in(x, term_arg(l->atom, 1 - i)))
            return i;
    }
    return -1;
}

// While c has a literal x != t, x a variable not in t, and some other literal: the
// literal is removed and x replaced by t in the rest (resolution with x = x), which
// leaves an equivalent clause. Returns whether c changed.
bool eliminate_variable_disequalities(clause *c)
{
    bool changed = false;
    for (;;) {
        if (!c->literals || !c->literals->next)
            return changed;
        literal **link = &c->literals;
        int side = -1;
        while (*link && (side = variable_side(*link)) < 0)
            link = &(*link)->next;
        if (!*link)
            return changed;
        literal *l = *link;
        *link = l->next;
        term *x = term_arg(l->atom, side);
        term *t = term_copy(term_arg(l->atom, 1 - side));
        int v = x->var_num;
        l->atom->contained_in = nullptr;
        zap_term(l->atom);
        free_literal(l);
        for (literal *k = c->literals; k; k = k->next)
            substitute_variable(k->atom, v, t);
        zap_term(t);
        changed = true;
    }
}

// step applied to f alone, its next link kept out of the way; the result takes
// f's place in the list.
formula *transform_alone(formula *f, formula *(*step)(formula *))
{
    formula *next = f->next;
    f->next = nullptr;
    formula *r = step(f);
    r->next = next;
    return r;
}

} // namespace

formula *nnf(formula *f)
{
    return transform_alone(f, nnf_node);
}

formula *skolemize(formula *f)
{
    return transform_alone(f, skolemize_node);
}

formula *unique_universal_vars(formula *f)
{
    unique_walk(f);
    while (met_list) {
        int_ptr *p = met_list;
        met_list = p->next;
        met[p->i] = 0;
        free_int_ptr(p);
    }
    return f;
}

formula *remove_universal_quantifiers(formula *f)
{
    return transform_alone(f, remove_quantifiers_node);
}

formula *check_variable_names(formula *f)
{
    formula *outer = checked_root;
    checked_root = f;
    check_names(f);
    checked_root = outer;
    return f;
}

formula *cnf(formula *f)
{
    return transform_alone(f, cnf_node);
}

bool entails(const formula *a, const formula *b)
{
    limit_tick();
    if (a->type == OR) {
        for (const formula *c = a->first_child; c; c = c->next)
            if (!entails(c, b))
                return false;
        return true;
    }
    if (b->type == AND) {
        for (const formula *c = b->first_child; c; c = c->next)
            if (!entails(a, c))
                return false;
        return true;
    }
    if (a->type == AND) {
        for (const formula *c = a->first_child; c; c = c->next)
            if (entails(c, b))
                return true;
        return false;
    }
    if (b->type == OR) {
        for (const formula *c = b->first_child; c; c = c->next)
            if (entails(a, c))
                return true;
        return false;
    }
    return formulas_identical(a, b);
}

list *cnf_to_clauses(formula *f)
{
    list *l = get_list();
    if (f->type == AND) {
        formula *g = f->first_child;
        while (g) {
            formula *next = g->next;
            g->next = nullptr;
            append_clause(l, disj_to_clause(g));
            g = next;
        }
        free_formula(f);
    } else {
        f->next = nullptr;
        append_clause(l, disj_to_clause(f));
    }
    return l;
}

clause *disj_to_clause(formula *f)
{
    clause *c = get_clause();
    literal **lp = &c->literals;
    if (f->type == OR) {
        formula *g = f->first_child;
        while (g) {
            formula *next = g->next;
            add_literal(c, &lp, g);
            g = next;
        }
        free_formula(f);
    } else {
        add_literal(c, &lp, f);
    }
    for (int pass = 0; pass < 2; pass++) {
        clause_var_count = 0;
        for (literal *l = c->literals; l; l = l->next) {
            if (!number_clause_variables(l->atom)) {
                print_clause(stdout, c);
                char msg[80];
                std::snprintf(msg, sizeof msg,
                              "disj_to_clause, too many variables in clause, max is %d.", MAX_VARS);
                abnormal_end(msg);
            }
        }
        // Numbered again after the elimination, which leaves fewer variables.
        if (pass == 1 || !eliminate_disequalities || !eliminate_variable_disequalities(c))
            break;
    }
    merge_duplicate_literals(c);
    return c;
}

int new_skolem_symbol(int n)
{
    char name[32];
    if (n > 0)
        std::snprintf(name, sizeof name, "$f%d", ++skolem_function_count);
    else
        std::snprintf(name, sizeof name, "$c%d", ++skolem_constant_count);
    int sym = find_or_add_symbol(name, n);
    mark_as_skolem(sym);
    return sym;
}

int new_variable_name()
{
    char name[32];
    const char *letter = flag(PROLOG_STYLE_VARIABLES) ? "X" : "x";
    do
        std::snprintf(name, sizeof name, "%s%d", letter, ++variable_name_count);
    while (symbol_name_used(name));
    return find_or_add_symbol(name, 0);
}

list *clausify(formula *f)
{
    f = nnf(f);
    f = skolemize(f);
    f = unique_universal_vars(f);
    f = remove_universal_quantifiers(f);
    f = check_variable_names(f);
    f = cnf(f);
    if (pending_definitions) {
        // The formula's clauses first, then the definitions in the order made.
        formula *top = new_node(AND);
        top->first_child = f;
        f->next = pending_definitions;
        pending_definitions = nullptr;
        pending_last = nullptr;
        flatten(top);
        f = top;
    }
    return cnf_to_clauses(f);
}

void (*clausify_watch)(int formula_position, const clause *c) = nullptr;

list *clausify_formula_list(formula_ptr *p)
{
    list *result = get_list();
    for (int position = 0; p; position++) {
        formula *f = p->formula;
        formula_ptr *next = p->next;
        free_formula_ptr(p);
        p = next;
        f->next = nullptr;
        int id = 0;
        if (flag(FORMULA_HISTORY)) {
            // Integrated rather than only numbered, so that freeing the hidden clauses
            // later finds its terms where it expects them.
            clause *h = get_clause();
            literal *l = get_literal();
            l->clause = h;
            l->sign = 1;
            l->atom = formula_to_term(f);
            l->atom->contained_in = l;
            h->literals = l;
            classify_literal(l);
            cl_integrate(h);
            defer_clause_free(h);
            id = h->id;
        }
        list *part = clausify(f);
        while (clause *c = first_clause(part)) {
            remove_clause(c);
            if (id) {
                int_ptr *code = new_int_ptr();
                int_ptr *parent = new_int_ptr();
                code->i = CLAUSIFY_RULE;
                parent->i = id;
                code->next = parent;
                c->history = code;
            }
            if (clausify_watch)
                clausify_watch(position, c);
            append_clause(result, c);
        }
        free_list(part);
    }
    return result;
}

void reset_clausify()
{
    skolem_constant_count = 0;
    skolem_function_count = 0;
    variable_name_count = 0;
    definitional_cnf = false;
    definitional_limit = 32;
    definition_count = 0;
    tight_skolem = false;
    eliminate_disequalities = false;
    std::fill(std::begin(bound_count), std::end(bound_count), 0);
    scope_first = nullptr;
    scope_last = nullptr;
    scope_size = 0;
    pending_existentials.clear();
    std::fill(std::begin(met), std::end(met), 0);
    met_list = nullptr;
    checked_root = nullptr;
    pending_definitions = nullptr;
    pending_last = nullptr;
    clause_var_count = 0;
    clausify_watch = nullptr;
}

} // namespace tarlo
