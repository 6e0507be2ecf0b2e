// Weighting.
#include "clause/weight.h"

#include "base/options.h"
#include "clause/clause.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/is_tree.h"
#include "language/reader.h"
#include "language/term_print.h"

namespace tarlo {

term_ptr *purge_weight_list = nullptr;
term_ptr *pick_weight_list = nullptr;
term_ptr *term_weight_list = nullptr;
is_tree *purge_weight_index = nullptr;
is_tree *pick_weight_index = nullptr;
is_tree *term_weight_index = nullptr;
term *quillet_term_list = nullptr;

namespace {

// A running sum saturates here: far outside the int range, so the clamp at the end
// gives the exact answer for any sum a real template can make, and adding one product
// of two clamped weights (below 2^62) to it cannot overflow 64 bits.
constexpr long long SUM_BOUND = 1LL << 62;

long long saturate(long long s)
{
    return s > SUM_BOUND ? SUM_BOUND : (s < -SUM_BOUND ? -SUM_BOUND : s);
}

// The integer value of a NAME's text, clamped to the weight range; 0 if not integer.
int integer_name(const term *t, int *value)
{
    int v;
    if (t->kind != NAME || !str_to_int(symbol_name(t->sym_num), &v))
        return 0;
    *value = clamp_weight(v);
    return 1;
}

// weight(pattern, n) with n an integer name.
int valid_template(const term *t)
{
    int n;
    return t->kind == COMPLEX && term_has_symbol(t, "weight", 2) &&
           integer_name(t->first_arg->next_arg->arg, &n);
}

// Marks every $(k) with an integer k as a multiplier position holding k.
void mark_multipliers(term *p)
{
    if (p->kind != COMPLEX)
        return;
    int k;
    if (term_has_symbol(p, "$", 1) && integer_name(p->first_arg->arg, &k)) {
        p->flags |= SCRATCH_BIT;
        p->path_index_id = k;
        return;
    }
    for (rel *r = p->first_arg; r; r = r->next_arg)
        mark_multipliers(r->arg);
}

// The child of root for terms of this kind and symbol.
is_tree *find_child(const is_tree *root, term_kind kind, int sym_num)
{
    for (is_tree *c = root->kids; c; c = c->next)
        if (c->kind == kind && (kind == VARIABLE || c->label == sym_num))
            return c;
    return nullptr;
}

int template_matches(const term *t, const term *p, const is_tree *index, long long *s);

// p against t itself, then against each subterm of t, depth first.
int template_matches_inside(const term *t, const term *q, const is_tree *index, long long *s)
{
    if (template_matches(t, q, index, s))
        return 1;
    if (t->kind == COMPLEX)
        for (const rel *r = t->first_arg; r; r = r->next_arg)
            if (template_matches_inside(r->arg, q, index, s))
                return 1;
    return 0;
}

// Whether pattern p matches t, adding the multiplier contributions to *s. A failed
// attempt leaves *s as it found it, so only the attempt that matched counts.
int template_matches(const term *t, const term *p, const is_tree *index, long long *s)
{
    if (p->kind == COMPLEX && p->sym_num == dots_sym_num &&
        template_matches_inside(t, p->first_arg->arg, index, s))
        return 1;
    if (t->kind != p->kind)
        return 0;
    if (t->kind == VARIABLE)
        return 1;
    if (t->sym_num != p->sym_num)
        return 0;
    if (t->kind == NAME)
        return 1;
    long long s0 = *s;
    const rel *rt = t->first_arg;
    const rel *rp = p->first_arg;
    for (; rt && rp; rt = rt->next_arg, rp = rp->next_arg) {
        const term *pa = rp->arg;
        if (pa->flags & SCRATCH_BIT) {
            long long w = term_weight(rt->arg, index);
            *s = saturate(*s + static_cast<long long>(pa->path_index_id) * w);
        } else if (!template_matches(rt->arg, pa, index, s)) {
            break;
        }
    }
    if (rt || rp) {
        *s = s0;
        return 0;
    }
    return 1;
}

// One-way match of quillet pattern p onto t where every variable of p is bound to a
// variable or a constant of t.
int quillet_match(const term *p, const term *t, const term **bindings)
{
    if (p->kind == VARIABLE) {
        if (p->var_num >= MAX_VARS || t->kind == COMPLEX)
            return 0;
        const term *b = bindings[p->var_num];
        if (!b) {
            bindings[p->var_num] = t;
            return 1;
        }
        if (b->kind != t->kind)
            return 0;
        return t->kind == VARIABLE ? b->var_num == t->var_num : b->sym_num == t->sym_num;
    }
    if (p->kind != t->kind || p->sym_num != t->sym_num)
        return 0;
    const rel *rp = p->first_arg;
    const rel *rt = t->first_arg;
    for (; rp && rt; rp = rp->next_arg, rt = rt->next_arg)
        if (!quillet_match(rp->arg, rt->arg, bindings))
            return 0;
    return !rp && !rt;
}

// Whether t is an instance of a quillet term by a variable-or-constant substitution.
// Kept out of line so that its binding table is not in every frame of the weight
// recursion.
[[gnu::noinline]] int quillet_instance(const term *t)
{
    const term *bindings[MAX_VARS];
    for (const term *l = quillet_term_list; l->kind == COMPLEX && l->sym_num == cons_sym_num;
         l = l->first_arg->next_arg->arg) {
        for (int i = 0; i < MAX_VARS; i++)
            bindings[i] = nullptr;
        if (quillet_match(l->first_arg->arg, t, bindings))
            return 1;
    }
    return 0;
}

// The weight without a matching template.
int default_weight(const term *t, const is_tree *index)
{
    int atom = term_is_atom(t);
    if (atom && atom_type(t) == ANSWER_LIT)
        return 0;
    if (t->kind != COMPLEX)
        return 1;
    int use_max = atom ? flag(ATOM_WT_MAX_ARGS) : flag(TERM_WT_MAX_ARGS);
    int quillet = atom && quillet_term_list;
    long long acc = 0;
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        long long w = quillet && quillet_instance(r->arg) ? 0 : term_weight(r->arg, index);
        if (!use_max)
            acc = saturate(acc + w);
        else if (r == t->first_arg || w > acc)
            acc = w;
    }
    return clamp_weight(1 + acc);
}

// Frees a weight list and its index unless a global still refers to them.
void release_if_unused(term_ptr *l, is_tree *index)
{
    if (index && index != purge_weight_index && index != pick_weight_index &&
        index != term_weight_index)
        free_weight_index(index);
    if (l && l != purge_weight_list && l != pick_weight_list && l != term_weight_list)
        free_term_list(l);
}

} // namespace

int clamp_weight(long long w)
{
    if (w > MAX_WEIGHT_VALUE)
        return MAX_WEIGHT_VALUE;
    if (w < MIN_WEIGHT_VALUE)
        return MIN_WEIGHT_VALUE;
    return static_cast<int>(w);
}

term_ptr *read_weight_list(std::FILE *fp, int *errors, std::FILE *fp_out)
{
    int saved = arity_check_active;
    arity_check_active = 1;
    term_ptr *l = read_term_list(fp, errors, fp_out);
    arity_check_active = saved;
    for (term_ptr *p = l; p; p = p->next)
        if (!assign_var_numbers(p->t)) {
            std::fprintf(fp_out, "ERROR, too many variables, max is %d: ", MAX_VARS);
            print_term(fp_out, p->t);
            std::fprintf(fp_out, ".\n");
            (*errors)++;
        }
    return l;
}

void build_weight_index(term_ptr *list, is_tree *root, int *errors, std::FILE *fp_out)
{
    *errors = 0;
    for (term_ptr *p = list; p; p = p->next) {
        term *t = p->t;
        if (!valid_template(t)) {
            std::fprintf(fp_out, "ERROR, weight template: ");
            print_term(fp_out, t);
            std::fprintf(fp_out, ".\n");
            (*errors)++;
            continue;
        }
        term *pattern = t->first_arg->arg;
        term *n = t->first_arg->next_arg->arg;
        integer_name(n, &n->path_index_id);
        mark_multipliers(pattern);

        term_ptr *tp = new_term_ptr();
        tp->t = t;
        is_tree *child = find_child(root, pattern->kind, pattern->sym_num);
        if (!child) {
            child = get_is_tree();
            child->kind = pattern->kind;
            child->label = pattern->kind == VARIABLE ? 0 : pattern->sym_num;
            child->atoms = tp;
            child->next = root->kids;
            root->kids = child;
        } else {
            term_ptr *last = child->atoms;
            while (last->next)
                last = last->next;
            last->next = tp;
        }
    }
}

void free_weight_index(is_tree *root)
{
    is_tree *c = root->kids;
    while (c) {
        is_tree *next_child = c->next; // read before the pool's free link overwrites it
        term_ptr *tp = c->atoms;
        while (tp) {
            term_ptr *next = tp->next;
            free_term_ptr(tp);
            tp = next;
        }
        free_is_tree(c);
        c = next_child;
    }
    free_is_tree(root);
}

int term_weight(const term *t, const is_tree *index)
{
    if (index) {
        const is_tree *child = find_child(index, t->kind, t->sym_num);
        for (const term_ptr *tp = child ? child->atoms : nullptr; tp; tp = tp->next) {
            const term *tmpl = tp->t;
            long long s = 0;
            if (template_matches(t, tmpl->first_arg->arg, index, &s))
                return clamp_weight(tmpl->first_arg->next_arg->arg->path_index_id + s);
        }
    }
    return default_weight(t, index);
}

int install_weight_list(weight_list_kind kind, term_ptr *list, std::FILE *fp_out)
{
    is_tree *index = get_is_tree();
    int errors = 0;
    build_weight_index(list, index, &errors, fp_out);
    term_ptr *old_list = nullptr;
    is_tree *old_index = nullptr;
    term_ptr *old_list2 = nullptr;
    is_tree *old_index2 = nullptr;
    switch (kind) {
    case WEIGHT_LIST_PURGE_GEN:
        old_list = purge_weight_list;
        old_index = purge_weight_index;
        purge_weight_list = list;
        purge_weight_index = index;
        break;
    case WEIGHT_LIST_PICK_GIVEN:
        old_list = pick_weight_list;
        old_index = pick_weight_index;
        pick_weight_list = list;
        pick_weight_index = index;
        break;
    case WEIGHT_LIST_PICK_AND_PURGE:
        old_list = pick_weight_list;
        old_index = pick_weight_index;
        if (purge_weight_list != pick_weight_list)
            old_list2 = purge_weight_list;
        if (purge_weight_index != pick_weight_index)
            old_index2 = purge_weight_index;
        pick_weight_list = purge_weight_list = list;
        pick_weight_index = purge_weight_index = index;
        break;
    case WEIGHT_LIST_TERMS:
        old_list = term_weight_list;
        old_index = term_weight_index;
        term_weight_list = list;
        term_weight_index = index;
        break;
    }
    release_if_unused(old_list, old_index);
    release_if_unused(old_list2, old_index2);
    return errors;
}

void set_quillet_term_list(const term *list_term)
{
    term *copy = term_copy(list_term);
    assign_var_numbers(copy);
    if (quillet_term_list)
        zap_term(quillet_term_list);
    quillet_term_list = copy;
}

void free_weight_lists()
{
    term_ptr *lists[3] = {purge_weight_list, pick_weight_list, term_weight_list};
    is_tree *indexes[3] = {purge_weight_index, pick_weight_index, term_weight_index};
    purge_weight_list = pick_weight_list = term_weight_list = nullptr;
    purge_weight_index = pick_weight_index = term_weight_index = nullptr;
    for (int i = 0; i < 3; i++) {
        bool seen = false;
        for (int j = 0; j < i; j++)
            seen = seen || indexes[j] == indexes[i];
        if (indexes[i] && !seen)
            free_weight_index(indexes[i]);
        seen = false;
        for (int j = 0; j < i; j++)
            seen = seen || lists[j] == lists[i];
        if (lists[i] && !seen)
            free_term_list(lists[i]);
    }
    if (quillet_term_list)
        zap_term(quillet_term_list);
    quillet_term_list = nullptr;
}

void reset_weight()
{
    purge_weight_list = nullptr;
    pick_weight_list = nullptr;
    term_weight_list = nullptr;
    purge_weight_index = nullptr;
    pick_weight_index = nullptr;
    term_weight_index = nullptr;
    quillet_term_list = nullptr;
}

} // namespace tarlo
