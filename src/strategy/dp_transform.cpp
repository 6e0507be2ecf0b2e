// The transform for the model searcher.
#include "strategy/dp_transform.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"

namespace tarlo {

// Turns the clauses of usable, sos and demodulators into a flat relational listing on standard
// output and then ends the process. dp_transform drives it: symbols are collected into dp_symbols,
// passive entries may override their properties, and each clause is copied, flattened, simplified,
// split, printed and checked against its source. dp_symbols keeps the order of first occurrence
// while dp_symbol_index maps a name to its position there, so the two must grow and be cleared
// together. dp_declare_symbols has to run before graph literals are built or recognized, since
// dp_equality_sym is 0 until then.
std::vector<dp_symbol> dp_symbols;

namespace {

// Table position of each name.
std::unordered_map<std::string, std::size_t> dp_symbol_index;

int dp_equality_sym = 0; // DP_EQUALITY: f(x..) = v as a literal of its own
int dp_eq_sym = 0;       // the equality symbol
const char *dp_eq_name = "=";

// Flattening numbers its new variables from here on, clause by clause.
constexpr int FIRST_TEMP_VARIABLE = 64;

const char *name_of(const term *t)
{
    return symbol_name(t->sym_num);
}

// Holds only for a constant whose name reads as a number of 0 or more, and only under
// DP_INT_DOMAIN; without that flag integers are collected and flattened like other constants.
bool is_domain_integer(const term *t)
{
    int n = 0;
    return flag(DP_INT_DOMAIN) && t->kind == NAME && str_to_int(name_of(t), &n) && n >= 0;
}

term *new_variable(int n)
{
    term *v = new_term();
    v->kind = VARIABLE;
    v->var_num = static_cast<unsigned short>(n);
    return v;
}

bool is_dp_literal(const literal *l)
{
    return l->atom->kind == COMPLEX && l->atom->sym_num == dp_equality_sym;
}

term *first_arg(const term *t)
{
    return t->first_arg ? t->first_arg->arg : nullptr;
}

term *second_arg(const term *t)
{
    return t->first_arg && t->first_arg->next_arg ? t->first_arg->next_arg->arg : nullptr;
}

bool var_occurs(const term *t, int v)
{
    if (t->kind == VARIABLE)
        return t->var_num == v;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        if (var_occurs(r->arg, v))
            return true;
    return false;
}

// Counts occurrences rather than mere presence, because split_clause needs the exact number.
int var_count(const term *t, int v)
{
    if (t->kind == VARIABLE)
        return t->var_num == v ? 1 : 0;
    int n = 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        n += var_count(r->arg, v);
    return n;
}

int clause_var_count(const clause *c, int v)
{
    int n = 0;
    for (const literal *l = c->literals; l; l = l->next)
        n += var_count(l->atom, v);
    return n;
}

// Replaces, below t, every subterm identical to target by a new variable v.
void replace_term(term *t, const term *target, int v)
{
    // Only arguments are compared, not the atom itself. A replaced subterm is not entered again,
    // as it is now a variable.
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        if (terms_identical(r->arg, target)) {
            // The old subterm is freed here, so target must not be part of t; flatten passes a
            // copy for this reason.
            zap_term(r->arg);
            r->arg = new_variable(v);
        } else {
            replace_term(r->arg, target, v);
        }
    }
}

// Replaces, below t, every occurrence of variable v by a copy of s.
void substitute_variable(term *t, int v, const term *s)
{
    // An inserted copy of s is not scanned again, so the walk ends whatever s contains.
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        if (r->arg->kind == VARIABLE) {
            if (r->arg->var_num == v) {
                zap_term(r->arg);
                // Each occurrence gets its own copy, because every argument is freed with its own
                // atom; s itself stays with the caller.
                r->arg = term_copy(s);
            }
        } else {
            substitute_variable(r->arg, v, s);
        }
    }
}

void substitute_in_clause(clause *c, int v, const term *s)
{
    for (literal *l = c->literals; l; l = l->next)
        substitute_variable(l->atom, v, s);
}

// Unlinks l from c and frees it.
void remove_literal(clause *c, literal *l)
{
    // Precondition: l is in c's list, since the search has no test for the end. Working on the
    // link rather than the literal makes the first literal no special case.
    literal **p = &c->literals;
    while (*p != l)
        p = &(*p)->next;
    *p = l->next;
    l->atom->contained_in = nullptr;
    zap_term(l->atom);
    free_literal(l);
    set_literal_counts(c);
}

// The literal comes back unlinked: the caller puts it into c's list and then calls
// set_literal_counts.
literal *new_literal(clause *c, term *atom, int sign)
{
    literal *l = get_literal();
    l->clause = c;
    l->atom = atom;
    l->sign = static_cast<unsigned char>(sign);
    atom->contained_in = l;
    classify_literal(l);
    return l;
}

// Takes a and b over without copying, so callers pass terms that belong to no other atom.
term *binary_atom(int sym, term *a, term *b)
{
    term *t = new_term();
    t->kind = COMPLEX;
    t->sym_num = static_cast<unsigned short>(sym);
    rel *r1 = new_rel();
    rel *r2 = new_rel();
    r1->arg = a;
    r2->arg = b;
    r1->next_arg = r2;
    t->first_arg = r1;
    return t;
}

void set_predicate(literal *l, int sym)
{
    l->atom->sym_num = static_cast<unsigned short>(sym);
    classify_literal(l);
}

// t = x with x a variable found in no other literal becomes the graph literal of t.
void mark_function_graphs(clause *q)
{
    // For example, f(x) = y | p(x) gives the graph literal DP_EQUALITY(f(x), y), while f(x) = y |
    // p(y) stays an equality because y is used elsewhere. Only a variable on the right side is
    // considered, and an occurrence of it inside t does not count as elsewhere.
    for (literal *l = q->literals; l; l = l->next) {
        if (!is_pos_eq(l))
            continue;
        term *t = first_arg(l->atom);
        term *x = second_arg(l->atom);
        if (x->kind != VARIABLE || t->kind == VARIABLE)
            continue;
        bool elsewhere = false;
        for (const literal *m = q->literals; m && !elsewhere; m = m->next)
            elsewhere = m != l && var_occurs(m->atom, x->var_num);
        if (!elsewhere)
            set_predicate(l, dp_equality_sym);
    }
}

// The first term of l to be pulled out into a graph literal: a non-variable argument
// of an ordinary predicate, or of the function term of a graph literal.
term *flatten_candidate(const literal *l)
{
    const term *a = l->atom;
    if (a->kind != COMPLEX)
        return nullptr;
    // A graph literal is entered one level down: its function term is already where it belongs,
    // and only that term's own arguments may still need pulling out.
    if (a->sym_num == dp_equality_sym)
        a = first_arg(a);
    for (const rel *r = a->first_arg; r; r = r->next_arg)
        if (r->arg->kind != VARIABLE)
            return r->arg;
    return nullptr;
}

// Pulls out the outermost terms first and repeats until each remaining argument is a variable. For
// p(f(a)) the first round gives -DP_EQUALITY(f(a), v65) | p(v65), the second -DP_EQUALITY(a, v66)
// | -DP_EQUALITY(f(v66), v65) | p(v65). The first new number is 65, as the counter is raised
// before use.
void flatten(clause *q)
{
    int next_var = FIRST_TEMP_VARIABLE;
    for (;;) {
        term *t = nullptr;
        for (const literal *l = q->literals; l && !t; l = l->next)
            t = flatten_candidate(l);
        if (!t)
            return;
        int v = ++next_var;
        // The copy outlives the replacement, which frees t itself. All identical occurrences in
        // the clause share the one variable, so a repeated term is defined once.
        term *tc = term_copy(t);
        for (literal *l = q->literals; l; l = l->next)
            replace_term(l->atom, tc, v);
        // The definition is negative because it is a condition: if the term equals v, the rest
        // must hold. The literal takes over tc. Putting it in front matters to split_clause, which
        // wants definitions ahead of the equation that uses them.
        literal *d = new_literal(q, binary_atom(dp_equality_sym, tc, new_variable(v)), 0);
        d->next = q->literals;
        q->literals = d;
        set_literal_counts(q);
    }
}

// A clause x != s | C says the same as C with x replaced by s, provided x does not occur in s. For
// x != f(y) | p(x), flattening leaves -DP_EQUALITY(f(y), v65) | x != v65 | p(x), and this step
// makes it -DP_EQUALITY(f(y), v65) | p(v65). An equation x != x fails both occurrence tests and
// stays.
void eliminate_variable_equations(clause *q)
{
    literal *l = q->literals;
    while (l) {
        // Read before the literal may be freed below.
        literal *next = l->next;
        if (is_neg_eq(l)) {
            term *a = first_arg(l->atom);
            term *b = second_arg(l->atom);
            int v = -1;
            term *s = nullptr;
            if (a->kind == VARIABLE && !var_occurs(b, a->var_num)) {
                v = a->var_num;
                // Copied because removing the literal frees both sides before the substitution
                // uses s.
                s = term_copy(b);
            } else if (b->kind == VARIABLE && !var_occurs(a, b->var_num)) {
                v = b->var_num;
                s = term_copy(a);
            }
            if (s) {
                remove_literal(q, l);
                substitute_in_clause(q, v, s);
                zap_term(s);
            }
        }
        l = next;
    }
}

// Undoes flattening for domain integers, which may stand as arguments: -DP_EQUALITY(3, v65) |
// p(v65) becomes p(3). Must follow flatten, which would pull the integer out again.
void eliminate_integer_definitions(clause *q)
{
    literal *l = q->literals;
    while (l) {
        literal *next = l->next;
        if (!l->sign && is_dp_literal(l)) {
            term *n = first_arg(l->atom);
            term *v = second_arg(l->atom);
            if (is_domain_integer(n) && v->kind == VARIABLE) {
                int var = v->var_num;
                term *s = term_copy(n);
                remove_literal(q, l);
                substitute_in_clause(q, var, s);
                zap_term(s);
            }
        }
        l = next;
    }
}

// Counts from 0 and gives null past the end. Positions identify a literal across duplicates, where
// pointers into the source clause are of no use.
literal *literal_at(const clause *c, int i)
{
    literal *l = c->literals;
    for (; l && i > 0; i--)
        l = l->next;
    return l;
}

void free_private_clause(clause *c)
{
    while (c->literals)
        remove_literal(c, c->literals);
    free_clause(c);
}

// Splits d at its first equation x = y between two variables that both have graph
// literals before it: the two results make one or the other graph literal positive.
bool split_clause(const clause *d, clause **r1, clause **r2)
{
    // Per variable, the position of the graph literal that defines it, or -1. The size is why
    // variables numbered 64 or more are skipped, and why the clause must have been renumbered
    // before.
    int defined_at[64];
    for (int &p : defined_at)
        p = -1;
    int pos = 0;
    for (const literal *l = d->literals; l; l = l->next, pos++) {
        if (is_dp_literal(l)) {
            const term *v = second_arg(l->atom);
            // Two occurrences in the whole clause mean this one and a single further one. If the
            // further one is in the equation, the variable can be merged away without touching
            // other literals.
            if (v->kind == VARIABLE && v->var_num < 64 && clause_var_count(d, v->var_num) == 2)
                defined_at[v->var_num] = pos;
            continue;
        }
        if (!is_pos_eq(l))
            continue;
        const term *x = first_arg(l->atom);
        const term *y = second_arg(l->atom);
        if (x->kind != VARIABLE || y->kind != VARIABLE || x->var_num >= 64 || y->var_num >= 64 ||
            defined_at[x->var_num] < 0 || defined_at[y->var_num] < 0)
            continue;
        int px = defined_at[x->var_num];
        int py = defined_at[y->var_num];
        // Take -DP_EQUALITY(a, x) | -DP_EQUALITY(b, y) | x = y, with pos 2, px 0 and py 1.
        // Dropping the equation and renaming y to x gives -DP_EQUALITY(a, x) | -DP_EQUALITY(b, x);
        // then r1 makes the literal for a positive and r2 the one for b. Both px and py are below
        // pos, so the removal does not shift them.
        clause *e = duplicate_clause(d);
        remove_literal(e, literal_at(e, pos));
        second_arg(literal_at(e, py)->atom)->var_num = x->var_num;
        *r1 = duplicate_clause(e);
        *r2 = duplicate_clause(e);
        literal_at(*r1, px)->sign = 1;
        literal_at(*r2, py)->sign = 1;
        set_literal_counts(*r1);
        set_literal_counts(*r2);
        free_private_clause(e);
        return true;
    }
    // Here *r1 and *r2 are left unset. On success d is untouched and still the caller's to free.
    return false;
}

// Writes prefix form without parentheses, so f(x, g(y)) with variables 0 and 1 becomes "f v0 g
// v1"; a reader needs the arities from the symbol table printed earlier.
void print_dp_term(std::FILE *fp, const term *t)
{
    if (t->kind == VARIABLE) {
        std::fprintf(fp, "v%d", t->var_num);
        return;
    }
    std::fprintf(fp, "%s", name_of(t));
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        std::fprintf(fp, " ");
        print_dp_term(fp, r->arg);
    }
}

// The pointer leads into dp_symbols, so it must not be kept across a collect_symbols call, which
// may move the entries.
dp_symbol *find_dp_symbol(const char *name)
{
    auto it = dp_symbol_index.find(name);
    return it == dp_symbol_index.end() ? nullptr : &dp_symbols[it->second];
}

// Compares with dp_eq_name, so dp_declare_symbols must have set the equality name first. A
// properties entry in passive can replace the result later.
const char *initial_property(const char *name)
{
    if (std::strcmp(name, dp_eq_name) == 0)
        return "equality";
    if (std::strcmp(name, "<") == 0)
        return "order";
    return "-----";
}

term *first_passive_atom(const clause *c)
{
    return c->literals ? c->literals->atom : nullptr;
}

bool print_name_is(const term *t, const char *name)
{
    return t && std::strcmp(name_of(t), name) == 0;
}

// A missing term ends the run just as a name that is not an integer does.
int integer_or_end(const term *t)
{
    int n = 0;
    if (!t || !str_to_int(name_of(t), &n))
        abnormal_end("dp_transform, bad integer in passive assignment");
    return n;
}

// The symbol entry named by the first argument of a passive atom.
dp_symbol *passive_entry(const term *atom)
{
    const term *s = first_arg(atom);
    return s ? find_dp_symbol(name_of(s)) : nullptr;
}

void check_passive_entries()
{
    // Must run after the symbols of the clauses are collected, since a name not found there ends
    // the run, and before the table is printed, since properties entries change it. For assign
    // only the symbol is checked here; the values are checked when printed.
    for (const clause *c = first_clause(passive); c; c = c->next_in_list) {
        const term *atom = first_passive_atom(c);
        if (!atom || term_arity(atom) != 2)
            abnormal_end("dp_transform, wrong arity in passive list.");
        dp_symbol *e = passive_entry(atom);
        if (!e)
            abnormal_end("dp_transform, symbol not found");
        if (print_name_is(atom, "properties"))
            e->property = name_of(second_arg(atom));
        else if (!print_name_is(atom, "assign"))
            abnormal_end("dp_transform, passive command not understood");
    }
}

void print_assignments()
{
    // For example, assign(f(0,1), 2) prints "f 0 1 2", and assign(p(0), F) prints "-p 0".
    for (const clause *c = first_clause(passive); c; c = c->next_in_list) {
        const term *atom = first_passive_atom(c);
        if (!print_name_is(atom, "assign"))
            continue;
        // Not tested for null, because check_passive_entries has already ended the run for unknown
        // symbols.
        const dp_symbol *e = passive_entry(atom);
        const term *s = first_arg(atom);
        const term *v = second_arg(atom);
        int value = 0;
        bool relation = e->is_relation;
        if (!relation)
            value = integer_or_end(v);
        else if (!print_name_is(v, "T") && !print_name_is(v, "F"))
            abnormal_end("dp_transform, bad truth value in passive assignment");
        std::printf("%s%s", relation && print_name_is(v, "F") ? "-" : "", e->name.c_str());
        for (const rel *r = s->first_arg; r; r = r->next_arg)
            std::printf(" %d", integer_or_end(r->arg));
        if (relation)
            std::printf("\n");
        else
            std::printf(" %d\n", value);
    }
}

void append_all(list *to, list *from)
{
    // Takes the head each time, so order is kept. The two lists must differ, or the loop would not
    // end.
    while (clause *c = first_clause(from)) {
        remove_clause(c);
        append_clause(to, c);
    }
}

} // namespace

void dp_declare_symbols()
{
    dp_eq_name = flag(TPTP_EQ) ? "equal" : "=";
    dp_equality_sym = find_or_add_symbol("DP_EQUALITY", 2);
    dp_eq_sym = find_or_add_symbol(dp_eq_name, 2);
    // The number is not kept, since initial_property recognizes this symbol by name.
    find_or_add_symbol("<", 2);
}

void collect_symbols(const term *t, bool is_relation)
{
    if (t->kind == VARIABLE || is_domain_integer(t))
        return;
    const char *name = name_of(t);
    int arity = symbol_arity(t->sym_num);
    // The table is keyed by name alone, so one name with two arities cannot be represented and
    // ends the run.
    if (dp_symbol *e = find_dp_symbol(name)) {
        if (e->arity != arity)
            abnormal_end("collect_symbols, multiple arity");
    } else {
        // The index entry comes first, while size() is still the position the new symbol will get.
        dp_symbol_index.emplace(name, dp_symbols.size());
        dp_symbols.push_back({is_relation, name, arity, initial_property(name)});
    }
    // Whatever the top symbol is, its arguments are functions: p(f(a)) enters p as given, then f
    // and a as functions.
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        collect_symbols(r->arg, false);
}

std::vector<clause *> dp_relational_clauses(const clause *c)
{
    clause *q = duplicate_clause(c);
    // Marking comes before flattening so that f(x) = y stays one positive graph literal; otherwise
    // f(x) would be pulled out into a negative definition and leave an equation between variables.
    mark_function_graphs(q);
    flatten(q);
    eliminate_variable_equations(q);
    if (flag(DP_INT_DOMAIN))
        eliminate_integer_definitions(q);
    // Brings the flattening variables, numbered from 65, back into the range split_clause can
    // handle.
    if (!number_variables(q))
        abnormal_end("dp_transform, too many variables");

    std::vector<clause *> work{q};
    // Both results take the place of their source, which keeps the order. The index stays put
    // after a split, so r1 is tried again; each split removes an equation, so this ends.
    for (std::size_t i = 0; i < work.size();) {
        clause *r1, *r2;
        if (split_clause(work[i], &r1, &r2)) {
            free_private_clause(work[i]);
            work[i] = r1;
            work.insert(work.begin() + static_cast<long>(i) + 1, r2);
        } else {
            i++;
        }
    }
    // Only earlier clauses are used to drop later ones; a kept clause stays even if a later one
    // subsumes it. The caller owns the clauses returned.
    std::vector<clause *> kept;
    for (clause *d : work) {
        bool subsumed = false;
        for (const clause *e : kept)
            if (clause_subsumes(e, d)) {
                subsumed = true;
                break;
            }
        if (subsumed)
            free_private_clause(d);
        else
            kept.push_back(d);
    }
    return kept;
}

void print_dp_clause(std::FILE *fp, const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next) {
        if (l != c->literals)
            std::fprintf(fp, "   ");
        if (!l->sign)
            std::fprintf(fp, "-");
        // A graph literal is written without its predicate: -DP_EQUALITY(f(v0), v1) becomes "-f v0
        // v1".
        if (is_dp_literal(l)) {
            print_dp_term(fp, first_arg(l->atom));
            std::fprintf(fp, " ");
            print_dp_term(fp, second_arg(l->atom));
        } else {
            print_dp_term(fp, l->atom);
        }
    }
    std::fprintf(fp, " .\n");
}

void check_transformed_clause(const clause *r, const clause *c)
{
    // Works on copies, as both clauses are altered. With graph literals read as equalities again,
    // eliminating variable equations folds the definitions back: -(f(x) = v) | p(v) becomes
    // p(f(x)).
    clause *r1 = duplicate_clause(r);
    for (literal *l = r1->literals; l; l = l->next)
        if (is_dp_literal(l))
            set_predicate(l, dp_eq_sym);
    eliminate_variable_equations(r1);

    clause *c2 = duplicate_clause(c);
    // Adds each equality's mirror image, so that a side swapped in r1 does not cause a warning.
    // The mirror images go in front of the list, behind the walk, and are therefore not mirrored
    // again.
    for (literal *l = c2->literals; l;) {
        literal *next = l->next;
        if (is_eq_literal(l)) {
            term *swapped = binary_atom(l->atom->sym_num, term_copy(second_arg(l->atom)),
                                        term_copy(first_arg(l->atom)));
            literal *s = new_literal(c2, swapped, l->sign);
            s->next = c2->literals;
            c2->literals = s;
        }
        l = next;
    }
    set_literal_counts(c2);
    if (!clause_subsumes(r1, c2)) {
        std::printf("%% WARNING: possible error in check_transformed_clause:\n");
        std::printf("%%    original:    ");
        print_clause(stdout, c);
        std::printf("%%    transformed: ");
        print_clause(stdout, r1);
    }
    free_private_clause(r1);
    free_private_clause(c2);
}

void dp_transform()
{
    Parms[STATS_LEVEL].val = 0;
    // The loops below read only usable, so the other two lists are moved there first, sos before
    // demodulators.
    append_all(usable, sos);
    append_all(usable, demodulators);
    dp_declare_symbols();

    std::printf("%% =======START OF DP INPUT=======.\n\n");

    for (const clause *c = first_clause(usable); c; c = c->next_in_list)
        for (const literal *l = c->literals; l; l = l->next)
            collect_symbols(l->atom, true);

    check_passive_entries();

    // A function counts one place more than its arity, for its value: a function f of 2 arguments
    // is listed with 3, as its graph literals are printed.
    for (const dp_symbol &e : dp_symbols)
        std::printf("%s %s %d %s\n", e.is_relation ? "relation" : "function", e.name.c_str(),
                    e.is_relation ? e.arity : e.arity + 1, e.property.c_str());
    std::printf("end_of_symbols\n\n");

    for (const clause *c = first_clause(usable); c; c = c->next_in_list) {
        std::printf("\n%% ");
        print_clause(stdout, c);
        // The clause has been printed just before, so an error message follows the clause it
        // concerns.
        for (const literal *l = c->literals; l; l = l->next)
            if (is_answer(l))
                abnormal_end("answer literals not allowed in ZOLT input");
        for (const literal *l = c->literals; l; l = l->next)
            if (l->atom->kind != VARIABLE && atom_type(l->atom) == EVALUABLE_ATOM)
                abnormal_end("evaluable literals not allowed in ZOLT input");
        for (clause *r : dp_relational_clauses(c)) {
            // Splitting merges one variable into another and can leave a gap in the numbers, which
            // this closes. It adds no variables, so the result needs no test here.
            number_variables(r);
            std::printf("%d relational %d      ", c->id, literal_total(r));
            print_dp_clause(stdout, r);
            check_transformed_clause(r, c);
            free_private_clause(r);
        }
        std::printf("%d ordinary   %d      ", c->id, literal_total(c));
        print_dp_clause(stdout, c);
    }
    std::printf("end_of_clauses\n\n");

    print_assignments();
    std::printf("end_of_assignments\n%% =======END OF DP INPUT=======.\n");
    exit_with(0);
}

void reset_dp_transform()
{
    // Cleared together with the index, whose positions would otherwise point past the end of the
    // table.
    dp_symbols.clear();
    dp_symbol_index.clear();
    dp_equality_sym = 0;
    dp_eq_sym = 0;
    dp_eq_name = "=";
}

} // namespace tarlo
