// Binary, hyper and negative hyper resolution and the clash engine.
#include "inference/resolve.h"

#include <cstring>
#include <iterator>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "clause/sink.h"
#include "core/pool.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

typed_pool<clash_nd, POOL_CLASH_ND> clash_nd_pool;

void pre_process_into_sos(clause *c)
{
    hand_new_clause(c, 0, sos);
}

// Context numbers of the clause roles.
constexpr int GIVEN_MULT = 0;
constexpr int PARTNER_MULT = 1;

inline literal *literal_of(const term *atom)
{
    return static_cast<literal *>(atom->contained_in);
}

inline int lex_val_of(int sym_num)
{
    const sym_ent *e = symbol_entry(sym_num);
    return e ? e->lex_val : 0;
}

// Number of l among all literals of its clause, from 1.
int literal_number(const literal *l)
{
    int n = 1;
    for (const literal *m = l->clause->literals; m != l; m = m->next)
        n++;
    return n;
}

// What belongs to each resolution rule, in the order of resolution_rule.
struct rule_entry
{
    resolution_rule rule;
    history_code code;
    stat_index counter;
    clock_index clock;
};
constexpr rule_entry rule_entries[] = {
    {resolution_rule::BINARY, BINARY_RES_RULE, BINARY_RES_GENERATED, BINARY_TIME},
    {resolution_rule::HYPER, HYPER_RES_RULE, HYPER_RES_GENERATED, HYPER_TIME},
    {resolution_rule::NEG_HYPER, NEG_HYPER_RES_RULE, NEG_HYPER_RES_GENERATED, NEG_HYPER_TIME},
    {resolution_rule::UR, UR_RES_RULE, UR_RES_GENERATED, UR_TIME},
};

constexpr bool entries_in_rule_order()
{
    for (int i = 0; i < static_cast<int>(std::size(rule_entries)); i++)
        if (static_cast<int>(rule_entries[i].rule) != i)
            return false;
    return std::size(rule_entries) == static_cast<int>(resolution_rule::UR) + 1;
}
static_assert(entries_in_rule_order(), "one rule entry per resolution_rule, in order");

const rule_entry &entry_of(resolution_rule rule)
{
    return rule_entries[static_cast<int>(rule)];
}

// Counts the resolvent and passes it on with the rule's clock stopped meanwhile.
void hand_over(clause *r, const clause *given, resolution_rule rule)
{
    const rule_entry &e = entry_of(rule);
    stats[GENERATED_COUNT]++;
    stats[e.counter]++;
    if (hot_inference_test && hot_inference_test())
        r->heat = static_cast<signed char>(given->heat + 1);
    clock_pause outside(e.clock);
    resolvent_sink(r);
}

// Appends to r, at *tail, the instance of l in ctx with l's sign and literal type.
literal **append_instance(clause *r, literal **tail, const literal *l, context *ctx)
{
    literal *n = get_literal();
    n->clause = r;
    n->sign = l->sign;
    n->atom = apply(l->atom, ctx);
    set_atom_type(n->atom, atom_type(l->atom));
    n->atom->contained_in = n;
    *tail = n;
    return &n->next;
}

// A one-item position group.
void push_position(history_tail *h, int value)
{
    history_push(h, position_group(1));
    history_push(h, value);
}

// Literals of c other than skip, each instantiated in ctx, appended at *tail.
// *answer gets the instance of c's answer literal (the last one if several).
literal **append_clause_instance(clause *r, literal **tail, const clause *c, const literal *skip,
                                 context *ctx, literal **answer)
{
    for (const literal *l = c->literals; l; l = l->next) {
        if (l == skip)
            continue;
        literal **next = append_instance(r, tail, l, ctx);
        if (lit_type(l) == ANSWER_LIT)
            *answer = *tail;
        tail = next;
    }
    return tail;
}

bool single_argument_answer(const clause *c)
{
    if (answer_literal_total(c) != 1)
        return false;
    for (const literal *l = c->literals; l; l = l->next)
        if (lit_type(l) == ANSWER_LIT)
            return term_arity(l->atom) == 1;
    return false;
}

// Program synthesis: the first answer literal goes, the second's argument becomes
// if(P, t_neg, t_pos), P being the clashed atom instance of the negative parent.
void merge_answers(clause *r, literal *ans1, literal *ans2, bool first_is_negative, term *neg_atom,
                   context *neg_ctx)
{
    rel *arg1 = ans1->atom->first_arg;
    rel *arg2 = ans2->atom->first_arg;
    term *t_neg = first_is_negative ? arg1->arg : arg2->arg;
    term *t_pos = first_is_negative ? arg2->arg : arg1->arg;

    term *ift = new_term();
    ift->kind = COMPLEX;
    ift->sym_num = static_cast<unsigned short>(find_or_add_symbol("if", 3));
    term *args[3] = {apply(neg_atom, neg_ctx), t_neg, t_pos};
    rel **link = &ift->first_arg;
    for (term *a : args) {
        rel *nr = new_rel();
        nr->arg = a;
        *link = nr;
        link = &nr->next_arg;
    }
    arg2->arg = ift;

    // Only the shell of the first answer atom is left to free; its argument moved.
    literal **lp = &r->literals;
    while (*lp != ans1)
        lp = &(*lp)->next;
    *lp = ans1->next;
    free_rel(arg1);
    free_term(ans1->atom);
    free_literal(ans1);
}

// Starts the node: its query (or its evaluation) from nuc_atom instantiated in the
// nucleus context as it now is.
void enter_node(clash_nd *n, context *nucleus_context)
{
    term *inst = apply(n->nuc_atom, nucleus_context);
    if (n->is_evaluable) {
        if (imd_condition_normal_form)
            inst = imd_condition_normal_form(inst);
        const char *wanted = literal_of(n->nuc_atom)->sign ? "$F" : "$T";
        n->eval_true = inst->kind == NAME && std::strcmp(symbol_name(inst->sym_num), wanted) == 0;
        n->eval_done = false;
    } else {
        n->retrieval = fpa_build_query(inst, QUERY_UNIFY, parm(FPA_LITERALS), n->search_index);
    }
    zap_term(inst);
}

// Takes back the node's current choice and looks for the next one; whether found.
bool next_choice(clash_nd *n, context *nucleus_context, bool (*filter)(const clause *),
                 bool check_order)
{
    if (n->bindings) {
        undo_trail(n->bindings);
        n->bindings = nullptr;
    }
    n->sat_atom = nullptr;
    if (n->is_evaluable) {
        if (n->eval_true && !n->eval_done) {
            n->eval_done = true;
            n->chosen = 1;
            return true;
        }
        return false;
    }
    while (n->retrieval) {
        term *a = fpa_next_candidate(n->retrieval, 0);
        if (!a) {
            n->retrieval = nullptr; // the tree has released itself
            return false;
        }
        const literal *sl = literal_of(a);
        if (!filter(sl->clause))
            continue;
        if (check_order && !satellite_literal_maximal(sl))
            continue;
        if (unify(a, n->sat_context, n->nuc_atom, nucleus_context, &n->bindings)) {
            n->sat_atom = a;
            n->chosen = 1;
            return true;
        }
    }
    return false;
}

// Position (from 1) of the node from first on, before stop, whose bindings hold
// slot v of c; 0 when none does (bound before the clash).
int binder_of(const clash_nd *first, const clash_nd *stop, const context *c, int v)
{
    int k = 1;
    for (const clash_nd *n = first; n != stop; n = n->next, k++)
        for (const trail *t = n->bindings; t; t = t->next)
            if (t->context == c && t->var_num == v)
                return k;
    return 0;
}

// Raises *deepest to the position of the latest node before stop that made a binding
// which reading t in c follows; stops looking once *deepest reaches limit.
void deepest_binder(const term *t, const context *c, const clash_nd *first, const clash_nd *stop,
                    int *deepest, int limit)
{
    while (*deepest < limit) {
        if (t->kind == VARIABLE) {
            if (!c)
                return;
            int v = t->var_num;
            const term *b = c->terms[v];
            if (!b)
                return;
            int k = binder_of(first, stop, c, v);
            if (k > *deepest)
                *deepest = k;
            t = b;
            c = c->contexts[v];
            continue;
        }
        const rel *r = t->first_arg;
        if (!r)
            return;
        for (; r->next_arg; r = r->next_arg)
            deepest_binder(r->arg, c, first, stop, deepest, limit);
        t = r->arg;
    }
}

// Takes back the node's choice and drops the rest of its retrieval.
void release_node(clash_nd *n)
{
    if (n->bindings) {
        undo_trail(n->bindings);
        n->bindings = nullptr;
    }
    fpa_discard_query(n->retrieval);
    n->retrieval = nullptr;
    n->sat_atom = nullptr;
}

// Clash nodes, nucleus_rest and the clash of nucleus N for the given clause as a
// satellite through given_lit, N's literal a being the one resolved with it.
void clash_given_satellite(const given_satellite &given, term *a, context *nuc_ctx,
                           bool positive_nodes, resolution_rule rule)
{
    const literal *al = literal_of(a);
    clause *nucleus = al->clause;
    fpa_table *index = positive_nodes ? clash_neg_index : clash_pos_index;
    bool (*filter)(const clause *) = positive_nodes ? is_negative : is_positive;
    int node_sign = positive_nodes ? 1 : 0;

    literal *rest = nullptr;
    literal **rest_tail = &rest;
    clash_nd *first = nullptr;
    clash_nd *last = nullptr;
    int given_position = 0;
    int resolved = 0; // clashable literals of the node sign seen so far
    int mult = 2;
    for (const literal *l = nucleus->literals; l; l = l->next) {
        if (l->sign != node_sign || lit_type(l) == ANSWER_LIT) {
            rest_tail = add_rest_literal(rest_tail, l);
            continue;
        }
        resolved++;
        if (l == al) {
            given_position = resolved;
            continue;
        }
        clash_nd *n = new_clash_node(l->atom, index, mult++);
        n->prev = last;
        if (last)
            last->next = n;
        else
            first = n;
        last = n;
    }
    run_clash({first, nuc_ctx, rest, nucleus, &given, filter, rule, given_position, 0});
    free_clash_nodes(first);
    free_rest_literals(rest);
}

// Hyper (positive_nodes false) or negative hyper (positive_nodes true) resolution.
void resolve_hyper_kind(clause *given, bool positive_nodes)
{
    resolution_rule rule = positive_nodes ? resolution_rule::NEG_HYPER : resolution_rule::HYPER;
    if (real_literal_total(given) == 0)
        return;
    clock_guard timing(entry_of(rule).clock);
    int node_sign = positive_nodes ? 1 : 0;
    bool is_satellite = positive_nodes ? is_negative(given) : is_positive(given);
    bool (*filter)(const clause *) = positive_nodes ? is_negative : is_positive;

    if (is_satellite) {
        // Nuclei have a literal of the node sign: look in the index of that sign.
        fpa_table *nucleus_index = positive_nodes ? clash_pos_index : clash_neg_index;
        context *given_ctx = get_context();
        given_ctx->multiplier = GIVEN_MULT;
        context *nuc_ctx = get_context();
        nuc_ctx->multiplier = PARTNER_MULT;
        for (literal *s = given->literals; s; s = s->next) {
            if (lit_type(s) == ANSWER_LIT)
                continue;
            if (flag(ORDER_HYPER) && !satellite_literal_maximal(s))
                continue;
            literal *given_rest = nullptr;
            literal **tail = &given_rest;
            for (const literal *l = given->literals; l; l = l->next)
                if (l != s)
                    tail = add_rest_literal(tail, l);
            fpa_tree *q = fpa_build_query(s->atom, QUERY_UNIFY, parm(FPA_LITERALS), nucleus_index);
            for (term *a; (a = fpa_next_candidate(q, 0)) != nullptr;) {
                const clause *n = literal_of(a)->clause;
                if (positive_nodes ? is_negative(n) : is_positive(n))
                    continue;
                trail *tr = nullptr;
                if (!unify(s->atom, given_ctx, a, nuc_ctx, &tr))
                    continue;
                clash_given_satellite({s, given_rest, given_ctx}, a, nuc_ctx, positive_nodes, rule);
                undo_trail(tr);
            }
            free_rest_literals(given_rest);
        }
        free_context(nuc_ctx);
        free_context(given_ctx);
    } else {
        fpa_table *index = positive_nodes ? clash_neg_index : clash_pos_index;
        context *nuc_ctx = get_context();
        nuc_ctx->multiplier = GIVEN_MULT;
        literal *rest = nullptr;
        literal **rest_tail = &rest;
        clash_nd *first = nullptr;
        clash_nd *last = nullptr;
        int mult = 1;
        for (const literal *l = given->literals; l; l = l->next) {
            if (l->sign != node_sign || lit_type(l) == ANSWER_LIT) {
                rest_tail = add_rest_literal(rest_tail, l);
                continue;
            }
            clash_nd *n = new_clash_node(l->atom, index, mult++);
            n->prev = last;
            if (last)
                last->next = n;
            else
                first = n;
            last = n;
        }
        run_clash({first, nuc_ctx, rest, given, nullptr, filter, rule, 0, 0});
        free_clash_nodes(first);
        free_rest_literals(rest);
        free_context(nuc_ctx);
    }
}

} // namespace

void (*resolvent_sink)(clause *c) = pre_process_into_sos;
bool (*hot_inference_test)() = nullptr;

clash_nd *get_clash_nd()
{
    return clash_nd_pool.get();
}

void free_clash_nd(clash_nd *p)
{
    clash_nd_pool.put(p);
}

bool satellite_literal_maximal(const literal *lit)
{
    int lv = lex_val_of(lit->atom->sym_num);
    for (const literal *m = lit->clause->literals; m; m = m->next) {
        if (m == lit || lit_type(m) == ANSWER_LIT)
            continue;
        if (m->sign && !lit->sign)
            return false;
        if (m->sign == lit->sign && lex_val_of(m->atom->sym_num) > lv)
            return false;
    }
    return true;
}

literal **add_rest_literal(literal **tail, const literal *l)
{
    literal *r = get_literal();
    r->clause = l->clause;
    r->sign = l->sign;
    r->atom = l->atom;
    *tail = r;
    return &r->next;
}

void free_rest_literals(literal *rest)
{
    while (rest) {
        literal *next = rest->next;
        free_literal(rest);
        rest = next;
    }
}

clash_nd *new_clash_node(term *atom, fpa_table *index, int multiplier)
{
    clash_nd *n = get_clash_nd();
    n->nuc_atom = atom;
    n->search_index = index;
    n->sat_context = get_context();
    n->sat_context->multiplier = multiplier;
    n->is_evaluable = atom_type(atom) == EVALUABLE_ATOM;
    return n;
}

void free_clash_nodes(clash_nd *first)
{
    while (first) {
        clash_nd *next = first->next;
        if (first->bindings)
            undo_trail(first->bindings);
        fpa_discard_query(first->retrieval);
        free_context(first->sat_context);
        free_clash_nd(first);
        first = next;
    }
}

clause *build_binary_resolvent(term *a1, context *c1, term *a2, context *c2)
{
    const literal *l1 = literal_of(a1);
    const literal *l2 = literal_of(a2);
    clause *r = get_clause();
    literal *ans1 = nullptr;
    literal *ans2 = nullptr;
    literal **tail = append_clause_instance(r, &r->literals, l1->clause, l1, c1, &ans1);
    append_clause_instance(r, tail, l2->clause, l2, c2, &ans2);

    history_tail h{&r->history};
    history_push(&h, BINARY_RES_RULE);
    history_push(&h, l1->clause->id);
    if (flag(DETAILED_HISTORY))
        push_position(&h, real_literal_index(l1));
    history_push(&h, l2->clause->id);
    if (flag(DETAILED_HISTORY))
        push_position(&h, real_literal_index(l2));

    if (flag(PROG_SYNTHESIS) && single_argument_answer(l1->clause) &&
        single_argument_answer(l2->clause)) {
        bool first_is_negative = !l1->sign;
        merge_answers(r, ans1, ans2, first_is_negative, first_is_negative ? a1 : a2,
                      first_is_negative ? c1 : c2);
    }
    set_literal_counts(r);
    return r;
}

namespace {

// Symbols of t, variables included; its depth into *depth (a name or variable: 0).
int symbols_and_depth(const term *t, int *depth)
{
    *depth = 0;
    if (t->kind != COMPLEX)
        return 1;
    int n = 1;
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        int d;
        n += symbols_and_depth(r->arg, &d);
        if (d + 1 > *depth)
            *depth = d + 1;
    }
    return n;
}

// Real literals that the clash indexes hold.
bool selectable_type(const literal *l)
{
    return lit_type(l) != ANSWER_LIT && lit_type(l) != EVALUABLE_ATOM;
}

// Negative literals that may be selected.
bool selectable(const literal *l)
{
    return !l->sign && selectable_type(l);
}

// The key by which a literal competes for selection: weight and depth of its atom.
struct selection_key
{
    int weight;
    int depth;
};

// Whether key a is to be selected rather than key b (b's literal first in the clause).
bool better_selection(selection_key a, selection_key b)
{
    switch (binary_selection) {
    case literal_selection::HEAVIEST:
        return a.weight > b.weight;
    case literal_selection::LIGHTEST:
        return a.weight < b.weight;
    case literal_selection::DEEPEST:
        return a.depth > b.depth || (a.depth == b.depth && a.weight > b.weight);
    case literal_selection::NONE:
    case literal_selection::MAXIMAL:
        break;
    }
    return false;
}

// The selected negative literal of c, or null when c has none; each literal's key is
// worked out once.
const literal *selected_literal(const clause *c)
{
    const literal *best = nullptr;
    selection_key best_key{0, 0};
    for (const literal *l = c->literals; l; l = l->next) {
        if (!selectable(l))
            continue;
        selection_key k{};
        k.weight = symbols_and_depth(l->atom, &k.depth);
        if (!best || better_selection(k, best_key)) {
            best = l;
            best_key = k;
        }
    }
    return best;
}

// Adds to occ the occurrences of each variable of t; returns its number of symbols.
int symbols_and_variables(const term *t, unsigned char *occ)
{
    if (t->kind == VARIABLE) {
        if (t->var_num < MAX_VARS && occ[t->var_num] < 255)
            occ[t->var_num]++;
        return 1;
    }
    int n = 1;
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        n += symbols_and_variables(r->arg, occ);
    return n;
}

// Whether literal m is greater than literal l in every instance: a predicate of greater
// lex_val, or the same predicate with more symbols and each variable at least as often.
// Predicates come first so that the order agrees with the one binary_positive_maximal
// uses in positive clauses.
bool literal_greater(const literal *m, const literal *l)
{
    int lv_m = lex_val_of(m->atom->sym_num), lv_l = lex_val_of(l->atom->sym_num);
    if (lv_m != lv_l)
        return lv_m > lv_l;
    unsigned char occ_m[MAX_VARS] = {};
    unsigned char occ_l[MAX_VARS] = {};
    int w_m = symbols_and_variables(m->atom, occ_m);
    int w_l = symbols_and_variables(l->atom, occ_l);
    if (w_m <= w_l)
        return false;
    for (int v = 0; v < MAX_VARS; v++)
        if (occ_m[v] < occ_l[v])
            return false;
    return true;
}

// The positive literal of c that is greater than each other real literal in every
// instance. Null when none is.
const literal *dominant_positive(const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next) {
        if (!l->sign || !selectable_type(l))
            continue;
        bool dominates = true;
        for (const literal *m = c->literals; m && dominates; m = m->next)
            if (m != l && selectable_type(m))
                dominates = literal_greater(l, m);
        if (dominates)
            return l;
    }
    return nullptr;
}

// Whether another real literal of l's clause is greater than l in every instance.
bool dominated(const literal *l)
{
    for (const literal *m = l->clause->literals; m; m = m->next)
        if (m != l && selectable_type(m) && literal_greater(m, l))
            return true;
    return false;
}

// What binary_resolvable works out for a clause: its dominant positive literal (under
// the ordering) and its selected negative literal. Kept clauses (id above 0) come up
// again and again as partners, so theirs are kept here, outside the pools, one slot
// per id modulo the table size; an entry holds while the clause, its id, its first
// literal, its literal count and the settings are those it was made for.
struct resolvable_entry
{
    const clause *c;
    const literal *first;
    const literal *dominant;
    const literal *selected;
    int id;
    int literals;
    int settings;
};

constexpr int RESOLVABLE_SLOTS = 4096;
resolvable_entry resolvable_cache[RESOLVABLE_SLOTS];

int selection_settings()
{
    return static_cast<int>(binary_selection) * 4 + (binary_ordered ? 2 : 0) + 1;
}

// The dominant positive literal of c (null when not ordered, c has no negative literal
// or none dominates) and its selected negative literal.
struct resolvable_choice
{
    const literal *dominant;
    const literal *selected;
};

resolvable_choice choice_of(const clause *c)
{
    int neg = literal_counts_of(c).neg;
    if (c->id <= 0)
        return {binary_ordered && neg > 0 ? dominant_positive(c) : nullptr,
                neg > 0 ? selected_literal(c) : nullptr};
    resolvable_entry &e = resolvable_cache[c->id % RESOLVABLE_SLOTS];
    int literals = neg + literal_counts_of(c).pos;
    int settings = selection_settings();
    if (e.c != c || e.id != c->id || e.first != c->literals || e.literals != literals ||
        e.settings != settings) {
        e.c = c;
        e.id = c->id;
        e.first = c->literals;
        e.literals = literals;
        e.settings = settings;
        e.dominant = binary_ordered && neg > 0 ? dominant_positive(c) : nullptr;
        e.selected = neg > 0 ? selected_literal(c) : nullptr;
    }
    return {e.dominant, e.selected};
}

} // namespace

literal_selection binary_selection = literal_selection::NONE;
bool binary_positive_maximal = false;
bool binary_ordered = false;

bool binary_resolvable(const literal *l)
{
    if (binary_selection == literal_selection::NONE)
        return true;
    if (binary_selection == literal_selection::MAXIMAL)
        return selectable_type(l) && !dominated(l);
    const clause *c = l->clause;
    resolvable_choice k = choice_of(c);
    if (k.dominant)
        return k.dominant == l;
    if (!l->sign)
        return k.selected == l;
    if (k.selected)
        return false;
    // No negative literal is selected: any literal, or only the maximal ones.
    if (!binary_positive_maximal)
        return true;
    int lv = lex_val_of(l->atom->sym_num);
    for (const literal *m = c->literals; m; m = m->next)
        if (m != l && m->sign && selectable_type(m) && lex_val_of(m->atom->sym_num) > lv)
            return false;
    return true;
}

bool parse_literal_selection(const char *text, literal_selection *rule, bool *positive_maximal,
                             bool *ordered)
{
    static const struct
    {
        const char *name;
        literal_selection rule;
    } names[] = {{"none", literal_selection::NONE},
                 {"heaviest", literal_selection::HEAVIEST},
                 {"lightest", literal_selection::LIGHTEST},
                 {"deepest", literal_selection::DEEPEST},
                 {"maximal", literal_selection::MAXIMAL}};
    std::size_t n = std::strlen(text);
    bool maximal = false, dominant = false;
    // The suffixes "_max" and "_ord", each at most once, in either order.
    for (;;) {
        if (!maximal && n > 4 && std::strncmp(text + n - 4, "_max", 4) == 0)
            maximal = true;
        else if (!dominant && n > 4 && std::strncmp(text + n - 4, "_ord", 4) == 0)
            dominant = true;
        else
            break;
        n -= 4;
    }
    for (const auto &e : names)
        if (std::strlen(e.name) == n && std::strncmp(e.name, text, n) == 0) {
            if ((maximal || dominant) &&
                (e.rule == literal_selection::NONE || e.rule == literal_selection::MAXIMAL))
                return false;
            *rule = e.rule;
            *positive_maximal = maximal;
            *ordered = dominant;
            return true;
        }
    return false;
}

void resolve_binary(clause *given)
{
    clock_guard timing(BINARY_TIME);
    context *c1 = get_context();
    c1->multiplier = GIVEN_MULT;
    context *c2 = get_context();
    c2->multiplier = PARTNER_MULT;
    for (literal *l = given->literals; l; l = l->next) {
        if (lit_type(l) == ANSWER_LIT || !binary_resolvable(l))
            continue;
        fpa_table *index = l->sign ? clash_neg_index : clash_pos_index;
        fpa_tree *q = fpa_build_query(l->atom, QUERY_UNIFY, parm(FPA_LITERALS), index);
        for (term *a; (a = fpa_next_candidate(q, 0)) != nullptr;) {
            if (!binary_resolvable(literal_of(a)))
                continue;
            trail *tr = nullptr;
            if (!unify(l->atom, c1, a, c2, &tr))
                continue;
            clause *r = build_binary_resolvent(l->atom, c1, a, c2);
            undo_trail(tr);
            hand_over(r, given, resolution_rule::BINARY);
        }
    }
    free_context(c2);
    free_context(c1);
}

void resolve_hyper(clause *given)
{
    resolve_hyper_kind(given, false);
}

void resolve_neg_hyper(clause *given)
{
    resolve_hyper_kind(given, true);
}

clause *build_clash_resolvent(const clash_request &q)
{
    clause *r = get_clause();
    literal **tail = &r->literals;
    if (q.given)
        for (const literal *l = q.given->rest; l; l = l->next)
            tail = append_instance(r, tail, l, q.given->ctx);
    for (const literal *l = q.nucleus_rest; l; l = l->next)
        tail = append_instance(r, tail, l, q.nucleus_context);
    for (const clash_nd *n = q.first; n; n = n->next) {
        if (n->is_evaluable)
            continue;
        const literal *acc = literal_of(n->sat_atom);
        for (const literal *l = acc->clause->literals; l; l = l->next)
            if (l != acc)
                tail = append_instance(r, tail, l, n->sat_context);
    }
    set_literal_counts(r);

    const literal *given_literal = q.given ? q.given->lit : nullptr;
    bool proof_positions = flag(BUILD_PROOF_OBJECT) && q.rule != resolution_rule::UR;
    bool ur_target = flag(BUILD_PROOF_OBJECT) && q.rule == resolution_rule::UR;
    bool placed = given_literal && flag(ORDER_HISTORY) && q.given_position != 0;
    history_tail h{&r->history};
    history_push(&h, entry_of(q.rule).code);
    if (given_literal && !placed) {
        history_push(&h, given_literal->clause->id);
        if (ur_target)
            push_position(&h, q.target_position);
    }
    history_push(&h, q.nucleus->id);
    if (ur_target && !(given_literal && !placed))
        push_position(&h, q.target_position);
    int k = 1;
    for (const clash_nd *n = q.first; n; n = n->next, k++) {
        if (placed && q.given_position == k) {
            history_push(&h, given_literal->clause->id);
            if (proof_positions)
                push_position(&h, literal_number(given_literal));
        }
        if (n->is_evaluable) {
            history_push(&h, EVAL_RULE);
            continue;
        }
        const literal *acc = literal_of(n->sat_atom);
        history_push(&h, acc->clause->id);
        if (proof_positions)
            push_position(&h, literal_number(acc));
    }
    if (placed && q.given_position == k) {
        history_push(&h, given_literal->clause->id);
        if (proof_positions)
            push_position(&h, literal_number(given_literal));
    }
    return r;
}

void run_clash(const clash_request &q)
{
    const clause *given = q.given ? q.given->lit->clause : q.nucleus;
    bool check_order = flag(ORDER_HYPER) && q.rule != resolution_rule::UR;
    clash_nd *n = q.first;
    if (!n) {
        hand_over(build_clash_resolvent(q), given, q.rule);
        return;
    }
    bool entering = true;
    int depth = 1; // position of n in the chain
    while (n) {
        if (entering) {
            enter_node(n, q.nucleus_context);
            n->chosen = 0;
        }
        if (!next_choice(n, q.nucleus_context, q.satellite_filter, check_order)) {
            // A node with no satellite at all stays without one whatever the nodes
            // after the latest binder of its atom choose: their bindings can only make
            // its atom more instantiated. Those nodes are skipped; the resolvents stay
            // the same and come in the same order.
            int back = depth - 1;
            if (!n->chosen && !n->is_evaluable) {
                back = 0;
                deepest_binder(n->nuc_atom, q.nucleus_context, q.first, n, &back, depth - 1);
            }
            n = n->prev;
            depth--;
            while (depth > back) {
                release_node(n);
                n = n->prev;
                depth--;
            }
            entering = false;
        } else if (n->next) {
            n = n->next;
            depth++;
            entering = true;
        } else {
            hand_over(build_clash_resolvent(q), given, q.rule);
            entering = false;
        }
    }
}

void reset_resolve()
{
    resolvent_sink = pre_process_into_sos;
    binary_selection = literal_selection::NONE;
    binary_positive_maximal = false;
    binary_ordered = false;
    for (resolvable_entry &e : resolvable_cache)
        e = resolvable_entry{};
}

} // namespace tarlo
