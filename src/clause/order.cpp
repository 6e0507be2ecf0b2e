// Symbol precedence, the lexical and LRPO term orderings and equality orientation.
// The comparisons recurse once per argument level with small frames.
#include "clause/order.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "clause/weight.h"
#include "core/symbols.h"
#include "core/term.h"

namespace tarlo {

int lex_command_given = 0;
int special_unary_seen = 0;
precedence_rule symbol_precedence = precedence_rule::AUTO;

namespace {

// lrpo_status of a symbol whose arguments compare left to right.
constexpr int LRPO_LR_STATUS = 1;
// Argument counts up to this size their multiset difference on the stack.
constexpr int SMALL_ARITY = 64;

[[noreturn]] [[gnu::noinline]] void no_entry(const char *op, int n)
{
    char message[100];
    std::snprintf(message, sizeof message, "%s, symbol %d not in the table.", op, n);
    abnormal_end(message);
}

inline const sym_ent *entry_of(int n, const char *op)
{
    const sym_ent *e = symbol_entry(n);
    if (!e)
        no_entry(op, n);
    return e;
}

// Sorts a[lo, hi) ascending by compare_for_auto_lex_order; stable.
void merge_sort(std::vector<sym_ent *> &a, std::vector<sym_ent *> &tmp, std::size_t lo,
                std::size_t hi)
{
    if (hi - lo < 2)
        return;
    std::size_t mid = lo + (hi - lo) / 2;
    merge_sort(a, tmp, lo, mid);
    merge_sort(a, tmp, mid, hi);
    std::size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi)
        tmp[k++] = compare_for_auto_lex_order(a[j], a[i]) == LESS ? a[j++] : a[i++];
    while (i < mid)
        tmp[k++] = a[i++];
    while (j < hi)
        tmp[k++] = a[j++];
    for (k = lo; k < hi; k++)
        a[k] = tmp[k];
}

inline int is_special_unary(const term *t)
{
    if (t->kind != COMPLEX)
        return 0;
    const sym_ent *e = symbol_entry(t->sym_num);
    return e && e->special_unary;
}

// lex_compare_terms, with variables ordered by number when vars is set.
order_result lex_compare(const term *s, const term *t, bool vars)
{
    // Special unary symbols are looked through.
    while (special_unary_seen) {
        int su = is_special_unary(s);
        int tu = is_special_unary(t);
        if (su && !tu) {
            if (terms_identical(s->first_arg->arg, t))
                return GREATER;
            s = s->first_arg->arg;
        } else if (tu && !su) {
            if (terms_identical(t->first_arg->arg, s))
                return LESS;
            t = t->first_arg->arg;
        } else if (su && tu) {
            order_result r = lex_compare(s->first_arg->arg, t->first_arg->arg, vars);
            if (r != SAME)
                return r;
            break;
        } else {
            break;
        }
    }
    if (s->kind == VARIABLE) {
        if (t->kind == VARIABLE) {
            if (s->var_num == t->var_num)
                return SAME;
            if (vars)
                return s->var_num > t->var_num ? GREATER : LESS;
            return INCOMPARABLE;
        }
        if (vars)
            return LESS;
        return term_occurs_in(s, t) ? LESS : INCOMPARABLE;
    }
    if (t->kind == VARIABLE) {
        if (vars)
            return GREATER;
        return term_occurs_in(t, s) ? GREATER : INCOMPARABLE;
    }
    if (s->sym_num != t->sym_num)
        return lex_compare_symbols(s->sym_num, t->sym_num);
    for (const rel *rs = s->first_arg, *rt = t->first_arg; rs && rt;
         rs = rs->next_arg, rt = rt->next_arg) {
        order_result r = lex_compare(rs->arg, rt->arg, vars);
        if (r != SAME)
            return r;
    }
    return SAME;
}

// 1 if some argument from r on is identical to t or LRPO-greater than t.
int some_arg_at_least(const rel *r, const term *t)
{
    for (; r; r = r->next_arg)
        if (terms_identical(r->arg, t) || lrpo_greater(r->arg, t))
            return 1;
    return 0;
}

// 1 if s is LRPO-greater than every argument from r on.
int greater_than_all(const term *s, const rel *r)
{
    for (; r; r = r->next_arg)
        if (!lrpo_greater(s, r->arg))
            return 0;
    return 1;
}

// Same symbol, left-to-right status.
int lrpo_lex(const term *s, const term *t)
{
    const rel *rs = s->first_arg;
    const rel *rt = t->first_arg;
    while (rs && rt && terms_identical(rs->arg, rt->arg)) {
        rs = rs->next_arg;
        rt = rt->next_arg;
    }
    if (!rs || !rt)
        return 0;
    if (lrpo_greater(rs->arg, rt->arg))
        return greater_than_all(s, rt->next_arg);
    return some_arg_at_least(rs->next_arg, t);
}

int count_identical(const term *x, const rel *r)
{
    int n = 0;
    for (; r; r = r->next_arg)
        if (terms_identical(x, r->arg))
            n++;
    return n;
}

// 1 if no argument before at is identical to at's.
int first_occurrence(const rel *at, const rel *args)
{
    for (const rel *r = args; r != at; r = r->next_arg)
        if (terms_identical(r->arg, at->arg))
            return 0;
    return 1;
}

// Multiset case: A = arguments of s in excess over t, B = those of t in excess over s;
// s > t when B is not empty and each element of B is below some element of A.
[[gnu::noinline]] int lrpo_multiset(const term *s, const term *t)
{
    int ns = term_arity(s);
    unsigned char small[SMALL_ARITY];
    std::vector<unsigned char> large;
    unsigned char *in_a = small;
    if (ns > SMALL_ARITY) {
        large.resize(static_cast<std::size_t>(ns));
        in_a = large.data();
    }
    int i = 0;
    for (const rel *r = s->first_arg; r; r = r->next_arg, i++)
        in_a[i] = first_occurrence(r, s->first_arg) &&
                  count_identical(r->arg, s->first_arg) > count_identical(r->arg, t->first_arg);

    int b_empty = 1;
    for (const rel *ry = t->first_arg; ry; ry = ry->next_arg) {
        const term *y = ry->arg;
        if (!first_occurrence(ry, t->first_arg) ||
            count_identical(y, t->first_arg) <= count_identical(y, s->first_arg))
            continue;
        b_empty = 0;
        int covered = 0;
        i = 0;
        for (const rel *rx = s->first_arg; rx && !covered; rx = rx->next_arg, i++)
            covered = in_a[i] && lrpo_greater(rx->arg, y);
        if (!covered)
            return 0;
    }
    return !b_empty;
}

inline int is_equality_literal(const literal *l)
{
    const term *a = l->atom;
    return a && (atom_type(a) == POS_EQUALITY || atom_type(a) == NEG_EQUALITY) &&
           a->kind == COMPLEX && a->first_arg && a->first_arg->next_arg;
}

// Exchanges the two sides of an equality atom. The argument links trade places rather
// than their terms, so each link keeps the term it holds.
void swap_sides(term *atom)
{
    rel *r1 = atom->first_arg;
    rel *r2 = r1->next_arg;
    r1->next_arg = r2->next_arg;
    r2->next_arg = r1;
    atom->first_arg = r2;
    atom->flags |= SCRATCH_BIT;
}

// 1 if symbol n is the symbol of some non-variable subterm of t.
int nonvar_symbol_occurs(int n, const term *t)
{
    if (t->kind == VARIABLE)
        return 0;
    if (t->sym_num == n)
        return 1;
    if (t->kind == COMPLEX)
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            if (nonvar_symbol_occurs(n, r->arg))
                return 1;
    return 0;
}

// 1 if every variable of t is an argument of d (whose arguments are variables).
int variables_among_args(const term *t, const term *d)
{
    if (t->kind == VARIABLE) {
        for (const rel *r = d->first_arg; r; r = r->next_arg)
            if (r->arg->var_num == t->var_num)
                return 1;
        return 0;
    }
    if (t->kind == COMPLEX)
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            if (!variables_among_args(r->arg, d))
                return 0;
    return 1;
}

// d is a definition of e: d is f(distinct variables), f does not occur in e, and every
// variable of e is one of d's.
int is_definition(const term *d, const term *e)
{
    if (d->kind != COMPLEX)
        return 0;
    for (const rel *r = d->first_arg; r; r = r->next_arg) {
        if (r->arg->kind != VARIABLE)
            return 0;
        for (const rel *q = d->first_arg; q != r; q = q->next_arg)
            if (q->arg->var_num == r->arg->var_num)
                return 0;
    }
    return !nonvar_symbol_occurs(d->sym_num, e) && variables_among_args(e, d);
}

} // namespace

void auto_lex_order()
{
    // Sized by the symbol table, so ordinary heap storage rather than the pools.
    std::vector<sym_ent *> syms;
    for_each_symbol([&](sym_ent *p) { syms.push_back(p); });
    std::vector<sym_ent *> tmp(syms.size());
    merge_sort(syms, tmp, 0, syms.size());
    for (std::size_t i = 0; i < syms.size(); i++)
        syms[i]->lex_val = static_cast<int>(2 * (i + 1));
}

bool parse_precedence_rule(const char *name, precedence_rule *rule)
{
    static const struct
    {
        const char *name;
        precedence_rule rule;
    } rules[] = {{"auto", precedence_rule::AUTO},
                 {"definitions", precedence_rule::DEFINITIONS},
                 {"frequency", precedence_rule::FREQUENCY},
                 {"definitions_frequency", precedence_rule::DEFINITIONS_FREQUENCY}};
    for (const auto &r : rules)
        if (std::strcmp(name, r.name) == 0) {
            *rule = r.rule;
            return true;
        }
    return false;
}

namespace {

// Adds the occurrences of every non-variable symbol of t to count.
void count_symbols(const term *t, std::vector<long> &count)
{
    if (t->kind == VARIABLE)
        return;
    count[t->sym_num]++;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        count_symbols(r->arg, count);
}

// Adds the symbols of the non-variable subterms of t to out (once each).
void collect_symbols(const term *t, std::vector<int> &out)
{
    if (t->kind == VARIABLE)
        return;
    bool seen = false;
    for (int s : out)
        seen = seen || s == t->sym_num;
    if (!seen)
        out.push_back(t->sym_num);
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        collect_symbols(r->arg, out);
}

// Whether symbol to is reached from symbol from through the accepted definitions;
// symbols already stamped with stamp were searched and do not reach it.
bool reaches(int from, int to, const std::vector<std::vector<int>> &body, std::vector<int> &seen,
             int stamp)
{
    if (from == to)
        return true;
    if (seen[from] == stamp)
        return false;
    seen[from] = stamp;
    for (int s : body[from])
        if (reaches(s, to, body, seen, stamp))
            return true;
    return false;
}

// 0 for a symbol without a definition, else one more than the greatest level of the
// symbols of its definition (the accepted definitions make no cycle).
int definition_level(int s, const std::vector<std::vector<int>> &body, std::vector<int> &level)
{
    if (level[s] >= 0)
        return level[s];
    int l = 0;
    for (int b : body[s]) {
        int k = definition_level(b, body, level) + 1;
        if (k > l)
            l = k;
    }
    level[s] = l;
    return l;
}

} // namespace

void precedence_lex_order(const list *const *lists)
{
    if (symbol_precedence == precedence_rule::AUTO)
        return;
    std::vector<sym_ent *> syms;
    std::size_t top = 0;
    for_each_symbol([&](sym_ent *p) {
        syms.push_back(p);
        if (static_cast<std::size_t>(p->sym_num) >= top)
            top = static_cast<std::size_t>(p->sym_num) + 1;
    });
    bool by_definitions = symbol_precedence == precedence_rule::DEFINITIONS ||
                          symbol_precedence == precedence_rule::DEFINITIONS_FREQUENCY;
    bool by_frequency = symbol_precedence == precedence_rule::FREQUENCY ||
                        symbol_precedence == precedence_rule::DEFINITIONS_FREQUENCY;
    std::vector<long> count(top, 0);
    std::vector<std::vector<int>> body(top);
    std::vector<char> defined(top, 0);
    std::vector<char> predicate(top, 0);
    std::vector<int> seen(top, 0);
    int stamp = 0;
    for (const list *const *l = lists; *l; l++)
        for (const clause *c = (*l)->first; c; c = c->next_in_list) {
            for (const literal *lit = c->literals; lit; lit = lit->next)
                if (lit->atom && lit->atom->kind != VARIABLE) {
                    predicate[lit->atom->sym_num] = 1;
                    for (const rel *r = lit->atom->first_arg; r; r = r->next_arg)
                        count_symbols(r->arg, count);
                }
            const literal *lit = c->literals;
            if (!by_definitions || !lit || lit->next || !lit->sign || !is_equality_literal(lit))
                continue;
            const term *left = lit->atom->first_arg->arg;
            const term *right = lit->atom->first_arg->next_arg->arg;
            const term *d = is_definition(left, right) ? left : nullptr;
            const term *e = right;
            if (!d && is_definition(right, left)) {
                d = right;
                e = left;
            }
            if (!d || defined[d->sym_num])
                continue;
            std::vector<int> uses;
            collect_symbols(e, uses);
            bool cycle = false;
            stamp++;
            for (int u : uses)
                cycle = cycle || reaches(u, d->sym_num, body, seen, stamp);
            if (cycle)
                continue;
            defined[d->sym_num] = 1;
            body[d->sym_num] = uses;
        }
    std::vector<int> level(top, -1);
    std::vector<int> key(top, 0);
    for (sym_ent *p : syms)
        key[p->sym_num] = by_definitions ? definition_level(p->sym_num, body, level) : 0;
    // Predicates keep their places (literal selection reads their order); the other
    // symbols are sorted among the remaining places.
    std::sort(syms.begin(), syms.end(),
              [](const sym_ent *a, const sym_ent *b) { return a->lex_val < b->lex_val; });
    std::vector<sym_ent *> terms;
    for (sym_ent *p : syms)
        if (!predicate[p->sym_num])
            terms.push_back(p);
    std::stable_sort(terms.begin(), terms.end(), [&](const sym_ent *a, const sym_ent *b) {
        if (key[a->sym_num] != key[b->sym_num])
            return key[a->sym_num] < key[b->sym_num];
        if (by_frequency && count[a->sym_num] != count[b->sym_num])
            return count[a->sym_num] > count[b->sym_num];
        return false;
    });
    std::size_t next = 0;
    for (sym_ent *&p : syms)
        if (!predicate[p->sym_num])
            p = terms[next++];
    for (std::size_t i = 0; i < syms.size(); i++)
        syms[i]->lex_val = static_cast<int>(2 * (i + 1));
}

order_result compare_for_auto_lex_order(const sym_ent *a, const sym_ent *b)
{
    if (a->arity != b->arity) {
        if (a->arity == 0)
            return LESS;
        if (b->arity == 0)
            return GREATER;
        return a->arity < b->arity ? GREATER : LESS;
    }
    int r = std::strcmp(a->name, b->name);
    if (r > 0)
        return GREATER;
    if (r < 0)
        return LESS;
    char message[MAX_NAME + 80];
    std::snprintf(message, sizeof message, "compare_for_auto_lex_order, strings the same: %s.",
                  a->name);
    abnormal_end(message);
}

order_result lex_compare_symbols(int a, int b)
{
    if (a == b)
        return SAME;
    const sym_ent *ea = entry_of(a, "lex_compare_symbols");
    const sym_ent *eb = entry_of(b, "lex_compare_symbols");
    if (ea->lex_val != eb->lex_val)
        return ea->lex_val < eb->lex_val ? LESS : GREATER;
    return compare_for_auto_lex_order(ea, eb);
}

order_result lrpo_compare_symbols(int a, int b)
{
    if (a == b)
        return SAME;
    int va = entry_of(a, "lrpo_compare_symbols")->lex_val;
    int vb = entry_of(b, "lrpo_compare_symbols")->lex_val;
    if (va == vb)
        return SAME;
    return va < vb ? LESS : GREATER;
}

order_result lex_compare_terms(const term *s, const term *t)
{
    return lex_compare(s, t, false);
}

order_result lex_compare_terms_vars(const term *s, const term *t)
{
    return lex_compare(s, t, true);
}

order_result term_order(const term *s, const term *t)
{
    return lex_compare(s, t, flag(LEX_ORDER_VARS));
}

order_result weight_lex_compare(const term *s, const term *t)
{
    int ws = term_weight(s, term_weight_index);
    int wt = term_weight(t, term_weight_index);
    if (ws != wt)
        return ws > wt ? GREATER : LESS;
    return lex_compare_terms(s, t);
}

bool lrpo_greater(const term *s, const term *t)
{
    if (s->kind == VARIABLE)
        return false;
    if (t->kind == VARIABLE)
        return term_occurs_in(t, s);
    if (s->sym_num == t->sym_num &&
        entry_of(s->sym_num, "lrpo_greater")->lrpo_status == LRPO_LR_STATUS)
        return lrpo_lex(s, t);
    switch (lrpo_compare_symbols(s->sym_num, t->sym_num)) {
    case SAME:
        return lrpo_multiset(s, t);
    case LESS:
        return some_arg_at_least(s->first_arg, t);
    default:
        return greater_than_all(s, t->first_arg);
    }
}

namespace {

enum orient_action { LEAVE, KEEP, EXCHANGE };

// How an equality left = right is oriented; the tests are tried in this order.
orient_action orient_equality(const term *left, const term *right)
{
    if (flag(SYMBOL_ELIM) && is_definition(left, right))
        return KEEP;
    if (flag(SYMBOL_ELIM) && is_definition(right, left))
        return EXCHANGE;
    if (term_occurs_in(right, left))
        return KEEP;
    if (term_occurs_in(left, right))
        return EXCHANGE;
    switch (weight_lex_compare(left, right)) {
    case GREATER:
        return KEEP;
    case LESS:
        return EXCHANGE;
    default:
        return LEAVE;
    }
}

} // namespace

bool equality_order_greater(const term *s, const term *t)
{
    if (flag(LRPO))
        return lrpo_greater(s, t);
    if (terms_identical(s, t))
        return false;
    if (term_occurs_in(t, s))
        return true;
    if (term_occurs_in(s, t))
        return false;
    return weight_lex_compare(s, t) == GREATER;
}

void order_equalities(clause *c)
{
    for (literal *l = c->literals; l; l = l->next) {
        if (!is_equality_literal(l))
            continue;
        term *atom = l->atom;
        const term *left = atom->first_arg->arg;
        const term *right = atom->first_arg->next_arg->arg;
        if (terms_identical(left, right))
            continue;
        orient_action action = orient_equality(left, right);
        if (action == LEAVE)
            continue;
        if (action == EXCHANGE)
            swap_sides(atom);
        atom->flags |= ORIENTED_EQ_BIT;
    }
}

void order_equalities_lrpo(clause *c)
{
    for (literal *l = c->literals; l; l = l->next) {
        if (!is_equality_literal(l))
            continue;
        term *atom = l->atom;
        const term *left = atom->first_arg->arg;
        const term *right = atom->first_arg->next_arg->arg;
        if (lrpo_greater(left, right)) {
            atom->flags |= ORIENTED_EQ_BIT;
        } else if (lrpo_greater(right, left)) {
            swap_sides(atom);
            atom->flags |= ORIENTED_EQ_BIT;
        }
    }
}

} // namespace tarlo
