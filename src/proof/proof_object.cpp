// Proof objects.
#include "proof/proof_object.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "clause/order.h"
#include "core/symbols.h"
#include "core/term.h"
#include "inference/factor.h"
#include "language/term_print.h"
#include "proof/proof.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

// The object being built: its steps in order of creation, and the three tables.
std::vector<proof_step *> steps;
// Filled for the whole proof before the first step is translated, since the replay looks up parent
// clauses and the type of demodulators here.
std::map<int, clause *> proof_clauses;   // by prover id
// The step whose clause stands for a prover clause. Two ids may share a step: a new_demod clause
// is entered with the step of its parent.
std::map<int, proof_step *> final_steps; // by prover id
// Holds the same pointers as steps; clear_object deletes the records through steps and merely
// empties this table.
std::map<int, proof_step *> steps_by_id; // by step id

// emplace leaves an existing entry untouched and reports it, so a key entered twice ends the run
// instead of replacing a step silently.
template <typename T> void insert_into_gen_tab(std::map<int, T> &tab, int key, T value)
{
    if (!tab.emplace(key, value).second)
        abnormal_end("insert_into_gen_tab, key already there");
}

// T has to be a pointer type, as a missing key is answered with null. The callers decide whether
// that is an error.
template <typename T> T lookup(const std::map<int, T> &tab, int key)
{
    auto it = tab.find(key);
    return it == tab.end() ? nullptr : it->second;
}

// --- Step clauses: private copies in no list ---

void add_literal(clause *c, int sign, term *atom, literal_type type)
{
    // The new literal goes to the end of the list, so positions already handed out stay valid. The
    // clause takes the atom itself, not a copy, so callers pass a freshly made term; the type is
    // set here because it comes from the source literal, not from that term.
    literal *l = get_literal();
    l->clause = c;
    l->sign = static_cast<unsigned char>(sign);
    l->atom = atom;
    set_atom_type(atom, type);
    literal **tail = &c->literals;
    while (*tail)
        tail = &(*tail)->next;
    *tail = l;
    set_literal_counts(c);
}

// Counts the list as it stands. The replay compares this with literal_total of the prover clause
// to see whether merges are still due.
int literal_count(const clause *c)
{
    int n = 0;
    for (const literal *l = c->literals; l; l = l->next)
        n++;
    return n;
}

// Positions count from 1, as in the histories. A position past the end gives null, which most
// callers do not expect: they pass positions that new_literal_index has already found.
literal *literal_at(const clause *c, int pos)
{
    literal *l = c->literals;
    for (int i = 1; l && i < pos; i++)
        l = l->next;
    return l;
}

// Compares addresses, not contents, so x has to be a literal of c itself; an equal literal of a
// copy gives 0.
int position_of(const clause *c, const literal *x)
{
    int i = 1;
    for (const literal *l = c->literals; l; l = l->next, i++)
        if (l == x)
            return i;
    return 0;
}

// The literals of c other than the one at skip (0: none), instantiated in ctx (copied
// when ctx is null), appended to d.
void append_literals(clause *d, const clause *c, int skip, context *ctx)
{
    // Counting starts at 1, which is why a skip of 0 leaves nothing out. The order of the
    // remaining literals is kept, and the replay relies on this when it reuses a position on an
    // instantiated copy.
    int i = 1;
    for (const literal *l = c->literals; l; l = l->next, i++)
        if (i != skip)
            add_literal(d, l->sign, ctx ? apply(l->atom, ctx) : term_copy(l->atom), lit_type(l));
}

// Literal k of the copy comes from literal k of c, with or without a context.
clause *copy_of(const clause *c, context *ctx = nullptr)
{
    clause *d = get_clause();
    append_literals(d, c, 0, ctx);
    return d;
}

// An empty clause counts as ground, so it is neither instantiated nor renamed.
bool clause_is_ground(const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next)
        if (!is_ground(l->atom))
            return false;
    return true;
}

// The start value -1 makes the loops from 0 to the maximum run zero times for an empty clause.
int max_variable(const clause *c)
{
    int m = -1;
    for (const literal *l = c->literals; l; l = l->next) {
        int v = max_var_num(l->atom);
        if (v > m)
            m = v;
    }
    return m;
}

// The caller owns the result: it is either freed after apply or handed to a substitution slot.
term *variable_term(int n)
{
    term *v = new_term();
    v->kind = VARIABLE;
    v->var_num = static_cast<unsigned short>(n);
    return v;
}

// --- Steps ---

proof_step *new_step(int rule, clause *cl)
{
    // Ids run 1, 2, 3 in order of creation. A parent step exists before the step that names it, so
    // printing the steps in this order never refers forward.
    auto *s = new proof_step{};
    s->id = static_cast<int>(steps.size()) + 1;
    s->rule = rule;
    s->cl = cl;
    steps.push_back(s);
    insert_into_gen_tab(steps_by_id, s->id, s);
    return s;
}

void set_slot(proof_step *s, int var, term *t)
{
    set_subst_slot(s, var, t);
}

proof_step *instantiate_step(proof_step *parent, clause *cl);

} // namespace

// A null slot means that the variable has no recorded binding, and the printer skips it. The
// vector is sized at the first use, and the step keeps the term pointer it is given.
void set_subst_slot(proof_step *s, int var, term *t)
{
    if (var < 0 || var >= PROOF_SUBST_SLOTS)
        abnormal_end("build_proof_object, variable number beyond the 128 slots of a substitution");
    if (s->subst.empty())
        s->subst.assign(PROOF_SUBST_SLOTS, nullptr);
    s->subst[static_cast<std::size_t>(var)] = t;
}

namespace {

// The slots are laid out even when no binding follows, as in a forced instantiation that changes
// nothing. The caller supplies the finished clause and then fills the slots.
proof_step *instantiate_step(proof_step *parent, clause *cl)
{
    proof_step *s = new_step(P_INSTANTIATE, cl);
    s->parent1 = parent->id;
    s->subst.assign(PROOF_SUBST_SLOTS, nullptr);
    return s;
}

// The parent instantiated by the bindings of ctx when some variable of its clause is
// bound to something other than itself; the parent itself otherwise.
proof_step *instantiate_first(proof_step *parent, context *ctx, bool always = false)
{
    // The bindings must still be in place here, so callers undo the trail after this returns.
    // Example: for p(v0,v1) with v0 bound to a, v0 gives the term a and is recorded, v1 gives
    // itself and is dropped, and the step carries the one pair v0 to a.
    int top = max_variable(parent->cl);
    std::vector<std::pair<int, term *>> bound;
    for (int v = 0; v <= top; v++) {
        term *var = variable_term(v);
        term *t = apply(var, ctx);
        free_term(var);
        // This test for "unchanged" fits a context with multiplier 0, where an unbound variable
        // keeps its number.
        if (t->kind == VARIABLE && t->var_num == v)
            zap_term(t);
        else
            bound.emplace_back(v, t);
    }
    // With no real binding the parent is used directly, which saves an empty step; always
    // overrides this for callers that want the step in the object regardless.
    if (bound.empty() && !always)
        return parent;
    proof_step *s = instantiate_step(parent, copy_of(parent->cl, ctx));
    for (auto &[v, t] : bound)
        set_slot(s, v, t);
    return s;
}

// The second parent of a binary step, its variables offset: always instantiated
// unless ground.
proof_step *instantiate_second(proof_step *parent, context *ctx)
{
    if (clause_is_ground(parent->cl))
        return parent;
    // No variable is tested for being unchanged here: under the offset of the second context even
    // an unbound variable comes out with another number, so every number up to the maximum gets a
    // slot.
    proof_step *s = instantiate_step(parent, copy_of(parent->cl, ctx));
    int top = max_variable(parent->cl);
    for (int v = 0; v <= top; v++) {
        term *var = variable_term(v);
        set_slot(s, v, apply(var, ctx));
        free_term(var);
    }
    return s;
}

// Walks the term left to right and appends a variable number the first time it is met. Meeting 5,
// 2, 5 leaves order as 5, 2.
void collect_first_occurrences(const term *t, std::vector<int> &order)
{
    if (t->kind == VARIABLE) {
        for (int v : order)
            if (v == t->var_num)
                return;
        order.push_back(t->var_num);
        return;
    }
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        collect_first_occurrences(r->arg, order);
}

// A renaming step when numbering the variables from 0 by first occurrence changes
// the clause (or always, with force).
proof_step *rename_if_needed(proof_step *s, bool force = false)
{
    if (clause_is_ground(s->cl))
        return s;
    // The numbering is done on a copy, since the clause of s belongs to a step that is already
    // recorded.
    clause *r = copy_of(s->cl);
    if (!number_variables(r))
        abnormal_end("build_proof_object, more than 64 variables in a step's clause");
    if (!force && same_clause(r, s->cl))
        return s;
    // The order is read from the old clause, not from r: order[i] is the old number of the
    // variable that is now i. With order 5, 2 the step records v5 to v0 and v2 to v1.
    std::vector<int> order;
    for (const literal *l = s->cl->literals; l; l = l->next)
        collect_first_occurrences(l->atom, order);
    proof_step *n = instantiate_step(s, r);
    for (std::size_t i = 0; i < order.size(); i++)
        set_slot(n, order[i], variable_term(static_cast<int>(i)));
    return n;
}

// Position lists have one entry each here, since resolution acts on whole literals. Callers put
// the parent with the negative literal first, except where a chain of resolutions is replayed from
// a nucleus.
proof_step *resolve_step(proof_step *p1, int pos1, proof_step *p2, int pos2, clause *cl)
{
    proof_step *s = new_step(P_RESOLVE, cl);
    s->parent1 = p1->id;
    s->list1 = {pos1};
    s->parent2 = p2->id;
    s->list2 = {pos2};
    return s;
}

// Serves merge, where pos is the literal dropped, and flip, where pos is the equality turned.
proof_step *one_parent_step(int rule, proof_step *parent, int pos, clause *cl)
{
    proof_step *s = new_step(rule, cl);
    s->parent1 = parent->id;
    s->list1 = {pos};
    return s;
}

// The clause as the prover holds it, whose literal order may differ from that of its final step;
// histories count positions in this one.
const clause *prover_clause(int id)
{
    const clause *c = lookup(proof_clauses, id);
    if (!c)
        abnormal_end("build_proof_object, a parent is not in the proof");
    return c;
}

// Depends on the proof being translated in increasing id order, so that the parents come first. A
// parent without a step ends the run.
proof_step *final_step_of(int id)
{
    proof_step *s = lookup(final_steps, id);
    if (!s)
        abnormal_end("build_proof_object, a parent has no step");
    return s;
}

// --- Terms at argument paths ---

term *subterm_at(term *atom, const std::vector<int> &path, std::size_t from)
{
    // Path entries count arguments from 1 while term_arg counts from 0. With from at 1 the literal
    // position at the head of the path is skipped. The result points into the atom and is not a
    // copy.
    term *t = atom;
    for (std::size_t i = from; i < path.size(); i++) {
        t = term_arg(t, path[i] - 1);
        if (!t)
            abnormal_end("build_proof_object, bad term path");
    }
    return t;
}

// A copy of t with the subterm at path (from index from on) replaced by a copy of s.
term *replace_at(const term *t, const std::vector<int> &path, std::size_t from, const term *s)
{
    // At the end of the path the replacement goes in; above it, one argument per level is
    // descended into and its siblings are copied. For path 2, 1, 2 started at index 1, the second
    // argument of the first argument of the atom is replaced.
    if (from == path.size())
        return term_copy(s);
    term *n = new_term();
    n->kind = t->kind;
    n->sym_num = t->sym_num;
    n->var_num = t->var_num;
    // link points at the place where the next argument cell belongs, so the first and the later
    // cells are attached the same way.
    rel **link = &n->first_arg;
    int i = 1;
    for (const rel *r = t->first_arg; r; r = r->next_arg, i++) {
        rel *nr = new_rel();
        nr->arg = i == path[from] ? replace_at(r->arg, path, from + 1, s) : term_copy(r->arg);
        *link = nr;
        link = &nr->next_arg;
    }
    return n;
}

// c with the term at path (literal position first) replaced by s.
clause *replaced_clause(const clause *c, const std::vector<int> &path, const term *s)
{
    // Literals other than path[0] are copied unchanged, and all keep their positions, signs and
    // types.
    clause *d = get_clause();
    int i = 1;
    for (const literal *l = c->literals; l; l = l->next, i++)
        add_literal(d, l->sign, i == path[0] ? replace_at(l->atom, path, 1, s) : term_copy(l->atom),
                    lit_type(l));
    return d;
}

// The printed path: a negative literal is entered through its "not".
std::vector<int> printed_path(const clause *c, const std::vector<int> &path)
{
    // Example: 2, 1, 2 in a negative second literal becomes 2, 1, 1, 2. The unprinted form of the
    // path must be used for work on the clause, since there the sign is not a level of the term.
    std::vector<int> p = path;
    if (!literal_at(c, path[0])->sign)
        p.insert(p.begin() + 1, 1);
    return p;
}

// The atoms are printed first because the messages passed here speak of "the preceding".
void print_atoms_and_end(const term *a, const term *b, const char *message)
{
    print_term(stdout, a);
    std::printf("\n");
    print_term(stdout, b);
    std::printf("\n");
    abnormal_end(message);
}

// --- History reading ---

struct history_reader
{
    // A cursor over the list that owns nothing, so it can be passed by value: finish_translating
    // goes on from where the rule's own reader stopped. Rule codes are negative, ids and positions
    // are not, and a position group opens with a marker at or below position_group(1).
    const int_ptr *p;
    bool at_end() const { return !p; }
    // Returns 0 at the end, which cannot be mistaken for a rule code, as those are negative.
    int peek() const { return p ? p->i : 0; }
    int next()
    {
        if (!p)
            abnormal_end("build_proof_object, history ends too soon");
        int v = p->i;
        p = p->next;
        return v;
    }
    // A position group; empty (nothing read) when the next item is not a marker.
    bool group(std::vector<int> &out)
    {
        // The marker itself encodes how many items follow, so exactly that many are read. A rule
        // code lies above position_group(1) and is left in place for the caller.
        out.clear();
        if (!p || p->i > position_group(1))
            return false;
        int n = position_group_items(next());
        for (int i = 0; i < n; i++)
            out.push_back(next());
        return true;
    }
    // Plain ids up to the next rule code.
    std::vector<int> ids()
    {
        // Stops at any negative item without consuming it, so the next call to next() yields the
        // following rule code.
        std::vector<int> out;
        while (p && p->i >= 0)
            out.push_back(next());
        return out;
    }
};

void finish_translating(clause *c, history_reader rest, proof_step *step);

// --- Demodulation replayed ---

struct rewrite_site
{
    literal *lit;
    std::vector<int> path; // literal position, then argument numbers
    term *sub;
};

// Lex-dependent demodulators rewrite only when the result is smaller, so the replay must know
// them. The type is read from the prover clause; a missing or empty clause gives false.
bool lex_dependent(int demod_id)
{
    const clause *d = lookup(proof_clauses, demod_id);
    return d && d->literals && atom_type(d->literals->atom) == LEX_DEP_DEMOD;
}

// Whether demodulator step d rewrites t; the bindings stay in ctx (on *tr) when so.
bool rewrites(const proof_step *d, bool lex_dep, term *t, context *ctx, trail **tr)
{
    // Matching binds variables of the demodulator alone; t is left as it is. The equality is taken
    // from the first literal, left side to right side.
    const term *atom = d->cl->literals->atom;
    term *lhs = atom->first_arg->arg;
    term *rhs = atom->first_arg->next_arg->arg;
    if (!match(lhs, ctx, t, tr))
        return false;
    if (!lex_dep)
        return true;
    term *inst = apply(rhs, ctx);
    // Under LRPO the old term has to be greater than the instantiated right side; otherwise the
    // right side has to come out LESS in term_order.
    bool smaller = flag(LRPO) ? lrpo_greater(t, inst) != 0 : term_order(inst, t) == LESS;
    zap_term(inst);
    if (!smaller) {
        // A refused match has already bound variables. They are released so that the next
        // demodulator or subterm tried with the same context starts from no bindings.
        undo_trail(*tr);
        *tr = nullptr;
    }
    return smaller;
}

// The first subterm (innermost first, arguments left to right) that one of the
// demodulators rewrites; which one in *which.
bool find_in_term(term *t, std::vector<int> &path, const std::vector<proof_step *> &demods,
                  const std::vector<bool> &lex, context *ctx, trail **tr, std::size_t *which,
                  rewrite_site *site)
{
    // The arguments of t are searched before t's caller tests t itself, and the atom at the top is
    // never a candidate. For p(f(a),b) the order is a, f(a), b. When several demodulators fit one
    // subterm, the earlier in the list wins.
    int i = 1;
    for (rel *r = t->first_arg; r; r = r->next_arg, i++) {
        // path is extended for the descent and cut back after a failure; on success it is left as
        // it stands, since the search is over.
        path.push_back(i);
        if (find_in_term(r->arg, path, demods, lex, ctx, tr, which, site))
            return true;
        if (r->arg->kind != VARIABLE)
            for (std::size_t k = 0; k < demods.size(); k++)
                if (rewrites(demods[k], lex[k], r->arg, ctx, tr)) {
                    *which = k;
                    site->path = path;
                    site->sub = r->arg;
                    return true;
                }
        path.pop_back();
    }
    return false;
}

// Literals are tried from left to right, and the path starts with the literal position. On success
// the bindings remain in ctx for demod_paramod, which is why the trail is handed back to the
// caller.
bool find_rewrite(const clause *c, const std::vector<proof_step *> &demods,
                  const std::vector<bool> &lex, context *ctx, trail **tr, std::size_t *which,
                  rewrite_site *site)
{
    int pos = 1;
    for (literal *l = c->literals; l; l = l->next, pos++) {
        std::vector<int> path{pos};
        if (find_in_term(l->atom, path, demods, lex, ctx, tr, which, site)) {
            site->lit = l;
            return true;
        }
    }
    return false;
}

// One rewrite of the current clause as a paramod step from the demodulator.
proof_step *demod_paramod(proof_step *current, proof_step *demod, context *ctx, trail *tr,
                          const rewrite_site &site)
{
    // The instantiated demodulator and its right side are both built before the trail is undone,
    // since they need the bindings. The caller frees the context afterwards.
    proof_step *d = instantiate_first(demod, ctx);
    term *inst_rhs = apply(demod->cl->literals->atom->first_arg->next_arg->arg, ctx);
    undo_trail(tr);
    proof_step *s = new_step(P_PARAMOD, replaced_clause(current->cl, site.path, inst_rhs));
    zap_term(inst_rhs);
    s->parent1 = d->id;
    // The equality is literal 1 of the demodulator and its left side is argument 1. The rewritten
    // clause goes in as the second parent.
    s->list1 = {1, 1};
    s->parent2 = current->id;
    s->list2 = printed_path(current->cl, site.path);
    return s;
}

// For a unit result the ids name the rewrites in order, so each id is searched for alone and must
// account for one rewrite. This is stricter than the search for nonunits, where any of the listed
// demodulators may apply next.
proof_step *translate_demod_unit(proof_step *current, const std::vector<int> &ids)
{
    for (int id : ids) {
        std::vector<proof_step *> demods{final_step_of(id)};
        std::vector<bool> lex{lex_dependent(id)};
        context *ctx = get_context();
        ctx->multiplier = 0;
        trail *tr = nullptr;
        std::size_t which = 0;
        rewrite_site site{};
        if (!find_rewrite(current->cl, demods, lex, ctx, &tr, &which, &site))
            abnormal_end("translate_demod_unit: cannot rewrite");
        current = demod_paramod(current, demods[0], ctx, tr, site);
        free_context(ctx);
    }
    return current;
}

// Here the listed ids serve as a set: every round looks for the first subterm that one of them
// rewrites, and the number of rounds is compared with the number of ids at the end.
proof_step *translate_demod_nonunit(proof_step *current, const std::vector<int> &ids)
{
    std::vector<proof_step *> demods;
    std::vector<bool> lex;
    for (int id : ids) {
        demods.push_back(final_step_of(id));
        lex.push_back(lex_dependent(id));
    }
    std::size_t count = 0;
    for (;;) {
        context *ctx = get_context();
        ctx->multiplier = 0;
        trail *tr = nullptr;
        std::size_t which = 0;
        rewrite_site site{};
        // The search may run once more than there are ids, to catch a surplus. With 3 ids, a
        // fourth rewrite makes count 4, the next round does not search, and 4 against 3 ends the
        // run; with no fourth rewrite count stays 3.
        bool found =
            count <= ids.size() && find_rewrite(current->cl, demods, lex, ctx, &tr, &which, &site);
        if (found) {
            current = demod_paramod(current, demods[which], ctx, tr, site);
            count++;
        }
        free_context(ctx);
        if (!found)
            break;
    }
    if (count != ids.size())
        abnormal_end("translate_demod_nonunit, wrong number of rewrites");
    return current;
}

// --- Simplifications replayed ---

proof_step *translate_unit_deletion(proof_step *current, int unit_id)
{
    // The deleted literal is not named in the history, so it is found again: the first literal of
    // opposite sign that the unit's atom matches. Only the unit is instantiated, which is why
    // matching is used and not unification.
    proof_step *unit = final_step_of(unit_id);
    const literal *ul = unit->cl->literals;
    context *ctx = get_context();
    ctx->multiplier = 0;
    trail *tr = nullptr;
    int pos = 1;
    literal *found = nullptr;
    for (literal *l = current->cl->literals; l; l = l->next, pos++)
        if (l->sign != ul->sign && match(ul->atom, ctx, l->atom, &tr)) {
            found = l;
            break;
        }
    if (!found)
        abnormal_end("translate_unit_deletion, unit deletion not found");
    // After the break pos is still the position of the literal found, and it is used below both to
    // leave the literal out and as the resolution position.
    proof_step *u = instantiate_first(unit, ctx);
    undo_trail(tr);
    free_context(ctx);
    clause *cl = get_clause();
    append_literals(cl, current->cl, pos, nullptr);
    // The parent that holds the negative literal comes first: the current clause when the unit is
    // positive, the unit when it is negative.
    if (ul->sign)
        return resolve_step(current, pos, u, 1, cl);
    return resolve_step(u, 1, current, pos, cl);
}

proof_step *translate_factor_simp(proof_step *current)
{
    // Variable numbers left by an earlier offset can exceed 63, so the clause is renumbered before
    // factors are formed from it.
    if (max_variable(current->cl) > 63)
        current = rename_if_needed(current, true);
    literal *l1 = nullptr;
    literal *l2 = nullptr;
    clause *f = nullptr;
    // l1 and l2 carry the position of the search from call to call and must not be changed between
    // calls. The factor wanted is the first that subsumes the clause, because then it can replace
    // the clause.
    while ((f = next_factor(current->cl, &l1, &l2)) != nullptr)
        if (clause_subsumes(f, current->cl))
            break;
    if (!f)
        abnormal_end("translate_factor_simp, factor not found");
    context *ctx = get_context();
    ctx->multiplier = 0;
    trail *tr = nullptr;
    // Both literals belong to the same clause and share its variables, hence the single context
    // for both sides.
    if (!unify(l1->atom, ctx, l2->atom, ctx, &tr))
        abnormal_end("translate_factor_simp, literals don't unify");
    // The position is taken while l2 still points into the current clause. The instantiated copy
    // keeps the literal order, so the number holds there too.
    int pos2 = position_of(current->cl, l2);
    proof_step *inst = instantiate_first(current, ctx);
    undo_trail(tr);
    free_context(ctx);
    clause *cl = get_clause();
    append_literals(cl, inst->cl, pos2, nullptr);
    // Confirms that exactly one literal went, which would not be so if l2 had not been found in
    // the clause.
    if (literal_count(cl) != literal_count(inst->cl) - 1)
        abnormal_end("translate_factor_simp: merge failed");
    return one_parent_step(P_MERGE, inst, pos2, cl);
}

// Flip steps for the equalities that orientation turns in the current clause.
proof_step *flip_turned_equalities(proof_step *current)
{
    // The ordering routine works on a scratch copy and is used just to learn which equalities it
    // turns. The flags are cleared first so that a SCRATCH_BIT found later was set by this call.
    clause *probe = copy_of(current->cl);
    for (literal *l = probe->literals; l; l = l->next)
        l->atom->flags = 0;
    if (flag(LRPO))
        order_equalities_lrpo(probe);
    else
        order_equalities(probe);
    int pos = 1;
    for (const literal *l = probe->literals; l; l = l->next, pos++) {
        if (!(l->atom->flags & SCRATCH_BIT))
            continue;
        // Each turned equality gets a step of its own, built from the clause after the previous
        // flip. Flips do not move literals, so positions counted in the probe stay valid.
        clause *cl = get_clause();
        int i = 1;
        for (const literal *m = current->cl->literals; m; m = m->next, i++) {
            term *a = term_copy(m->atom);
            if (i == pos && a->first_arg && a->first_arg->next_arg)
                std::swap(a->first_arg->arg, a->first_arg->next_arg->arg);
            add_literal(cl, m->sign, a, lit_type(m));
        }
        current = one_parent_step(P_FLIP, current, pos, cl);
    }
    return current;
}

// The first pair of identical literals: the duplicate's position, or 0.
int duplicate_position(const clause *c)
{
    // Returns the later one of the pair, so that the first occurrence keeps its place. For p, q, p
    // the result is 3.
    int i = 1;
    for (const literal *a = c->literals; a; a = a->next, i++) {
        int j = i + 1;
        for (const literal *b = a->next; b; b = b->next, j++)
            if (a->sign == b->sign && terms_identical(a->atom, b->atom))
                return j;
    }
    return 0;
}

// prover_id is what the printed step shows at its end. A clause entered in final_steps directly,
// as for new_demod, leaves the number in the step unchanged.
void register_final(proof_step *s, clause *c)
{
    s->prover_id = c->id;
    insert_into_gen_tab(final_steps, c->id, s);
}

// The common tail of the replay. It takes the step produced by the main inference, applies the
// remaining history items in order, renames, merges duplicates, and finally checks the result
// against c before c's children may use it.
void finish_translating(clause *c, history_reader rest, proof_step *current)
{
    // Demodulation that directly follows the inference is replayed before equalities are oriented,
    // as its paths refer to terms on their original sides.
    if (rest.peek() == DEMOD_RULE) {
        rest.next();
        std::vector<int> ids = rest.ids();
        // The choice depends on the finished prover clause, not on the current step clause, which
        // may still hold literals that are deleted or merged later.
        current = literal_total(c) == 1 ? translate_demod_unit(current, ids)
                                        : translate_demod_nonunit(current, ids);
    }
    if (flag(ORDER_EQ))
        current = flip_turned_equalities(current);
    while (!rest.at_end()) {
        int code = rest.next();
        std::vector<int> positions;
        // The positions are read only to move past them; the turning itself is worked out from the
        // clause by flip_turned_equalities and by the unit case below.
        if (code == FLIP_EQ_RULE) {
            rest.group(positions);
        } else if (code == FACTOR_SIMP_RULE) {
            current = translate_factor_simp(current);
        } else if (code == UNIT_DEL_RULE) {
            // One history item may list several units. They are used in the order given, each
            // working on the clause left by the one before.
            for (int id : rest.ids())
                current = translate_unit_deletion(current, id);
        } else if (code == DEMOD_RULE) {
            std::vector<int> ids = rest.ids();
            current = literal_total(c) == 1 ? translate_demod_unit(current, ids)
                                            : translate_demod_nonunit(current, ids);
        } else {
            abnormal_end("finish_translating, bad rule");
        }
    }
    // Comes after all rewriting, so that merging and matching see variables numbered from 0.
    current = rename_if_needed(current);
    // The prover drops repeated literals without a history item, so the surplus is removed here
    // one merge at a time. With p, q, p against a total of 2, one merge of position 3 ends the
    // loop.
    while (literal_count(current->cl) > literal_total(c)) {
        int dup = duplicate_position(current->cl);
        if (!dup)
            abnormal_end("finish_translating, merge not found.\n");
        clause *cl = get_clause();
        append_literals(cl, current->cl, dup, nullptr);
        current = one_parent_step(P_MERGE, current, dup, cl);
    }
    // Entry k of the map is the position in c of literal k+1 of the step, negative when the
    // equality stands the other way round. Positions in later histories refer to c and are
    // translated through it.
    std::vector<int> map = match_clauses(c, current->cl);
    // For a unit equality the mismatch of sides is repaired by one more flip, after which the
    // literal corresponds directly and the entry becomes 1.
    if (map.size() == 1 && map[0] < 0 && is_eq_literal(current->cl->literals)) {
        clause *cl = copy_of(current->cl);
        term *a = cl->literals->atom;
        std::swap(a->first_arg->arg, a->first_arg->next_arg->arg);
        current = one_parent_step(P_FLIP, current, 1, cl);
        map[0] = 1;
    }
    current->map = map;
    register_final(current, c);
    // In a longer clause a turned equality is not repaired but ends the run: argument paths in
    // later histories would otherwise lead into the wrong side.
    for (int m : map)
        if (m < 0)
            abnormal_end("finish_translating, literal flipped");
    // The map was built atom by atom; subsumption both ways also checks that the variables agree
    // across the literals of the whole clause.
    if (!clause_subsumes(current->cl, c) || !clause_subsumes(c, current->cl))
        abnormal_end("finish_translating, subsumption failure");
}

// --- The inference rules replayed ---

std::vector<int> expect_group(history_reader &h, const char *missing)
{
    // For places where the history must give positions; the message names the caller's missing
    // list.
    std::vector<int> g;
    if (!h.group(g) || g.empty())
        abnormal_end(missing);
    return g;
}

// The resolve step on the literal at i1 of s1 and the one at i2 of s2 (whose
// variables are offset), the parents instantiated as needed. Opposite signs and
// unifiable atoms are required; otherwise both atoms are printed and the run ends.
proof_step *resolve_pair(proof_step *s1, int i1, proof_step *s2, int i2, const char *fails)
{
    // The two multipliers keep the variables of the parents apart, even when both use the same
    // numbers or both are the same step.
    const literal *l1 = literal_at(s1->cl, i1);
    const literal *l2 = literal_at(s2->cl, i2);
    context *c1 = get_context();
    context *c2 = get_context();
    c1->multiplier = 0;
    c2->multiplier = 1;
    trail *tr = nullptr;
    if (l1->sign == l2->sign || !unify(l1->atom, c1, l2->atom, c2, &tr))
        print_atoms_and_end(l1->atom, l2->atom, fails);
    // Both instances are taken before the trail is undone, as they read the bindings.
    proof_step *a = instantiate_first(s1, c1);
    proof_step *b = instantiate_second(s2, c2);
    undo_trail(tr);
    free_context(c1);
    free_context(c2);
    clause *cl = get_clause();
    // The remaining literals of the first parent come before those of the second. The replays of
    // hyper and UR resolution depend on this order to know where the next literal stands.
    append_literals(cl, a->cl, i1, nullptr);
    append_literals(cl, b->cl, i2, nullptr);
    return resolve_step(a, i1, b, i2, cl);
}

void translate_resolution(clause *c)
{
    // The history reads: rule code, parent id, position group, parent id, position group. Of each
    // group the first number, the literal position, is used.
    history_reader h{c->history};
    h.next();
    proof_step *s1 = final_step_of(h.next());
    int p1 = expect_group(h, "translate_resolution, can't find first list")[0];
    proof_step *s2 = final_step_of(h.next());
    int p2 = expect_group(h, "translate_resolution, can't find second list")[0];
    // Histories count literals in the prover clauses, so both positions are converted to those of
    // the step clauses before use.
    int i1 = new_literal_index(s1->map, p1);
    int i2 = new_literal_index(s2->map, p2);
    // Arranges the pair so that the first parent holds the negative literal; the positions are
    // exchanged along with the steps.
    if (literal_at(s2->cl, i2)->sign == 0) {
        std::swap(s1, s2);
        std::swap(i1, i2);
    }
    const literal *l1 = literal_at(s1->cl, i1);
    const literal *l2 = literal_at(s2->cl, i2);
    if (l1->sign != 0 || l2->sign != 1)
        abnormal_end("translate_resolution: signs wrong.\n");
    finish_translating(
        c, h,
        resolve_pair(s1, i1, s2, i2, "translate_resolution: unify fails on the preceding.\n"));
}

// Resolves the literal at pos of current with the literal at spos of satellite sat;
// the resolvent renamed when needed.
proof_step *resolve_with(proof_step *current, int pos, proof_step *sat, int spos, const char *fails)
{
    // Renaming after each resolution brings the numbers back to 0 and up, so the next one can
    // offset its second parent again without the numbers growing.
    return rename_if_needed(resolve_pair(current, pos, sat, spos, fails));
}

void translate_hyper(clause *c)
{
    // The history reads: rule code, nucleus id, then a satellite id with its position group for
    // each negative literal, up to the next rule code.
    history_reader h{c->history};
    h.next();
    int nucleus_id = h.next();
    proof_step *nucleus = final_step_of(nucleus_id);
    std::vector<std::pair<int, int>> sats; // satellite id, literal position
    while (!h.at_end() && h.peek() >= 0) {
        int id = h.next();
        std::vector<int> g;
        if (!h.group(g) || g.empty())
            abnormal_end("translate_hyper, can't find satellite list");
        sats.emplace_back(id, g[0]);
    }
    // Satellites are listed in the order of the negative literals of the prover's nucleus. The
    // step clause may order them differently, so this list links a satellite to its prover
    // position.
    const clause *pn = prover_clause(nucleus_id);
    std::vector<int> negatives; // prover positions of the nucleus's negative literals
    int i = 1;
    for (const literal *l = pn->literals; l; l = l->next, i++)
        if (!l->sign)
            negatives.push_back(i);
    proof_step *current = nucleus;
    int j = 1;
    for (const literal *l = nucleus->cl->literals; l; l = l->next, j++) {
        if (l->sign)
            continue;
        // The sign in a map entry marks a turned equality and plays no part in the position. The
        // index k then serves both negatives and sats.
        int p = std::abs(nucleus->map[static_cast<std::size_t>(j - 1)]);
        std::size_t k = 0;
        while (k < negatives.size() && negatives[k] != p)
            k++;
        if (k >= sats.size())
            abnormal_end("translate_hyper, satellite not found");
        proof_step *sat = final_step_of(sats[k].first);
        int spos = new_literal_index(sat->map, sats[k].second);
        // The literal just resolved is gone and the rest of the nucleus stays in front, so the
        // next one is again the first negative literal. For r, -p, -q the position is 2 both
        // times; for -p, -q, r it is 1 both times.
        int first_negative = 1;
        for (const literal *m = current->cl->literals; m && m->sign; m = m->next)
            first_negative++;
        current = resolve_with(current, first_negative, sat, spos,
                               "translate_hyper: unify fails on the preceding.\n");
    }
    finish_translating(c, h, current);
}

void translate_ur(clause *c)
{
    // The history reads: rule code, nucleus id, a group with the position of the literal that is
    // kept (the box), then the satellite ids.
    history_reader h{c->history};
    h.next();
    int nucleus_id = h.next();
    proof_step *nucleus = final_step_of(nucleus_id);
    int box = expect_group(h, "translate_ur, can't find box")[0];
    std::vector<int> sat_ids = h.ids();
    const clause *pn = prover_clause(nucleus_id);
    // Satellite id of each prover literal position (0 for the box).
    std::vector<int> by_position(static_cast<std::size_t>(literal_count(pn)) + 1, 0);
    // Ids are dealt out to the positions in order, passing over the box. With three literals, box
    // 2 and ids 7 and 9, position 1 gets 7, position 2 keeps 0 and position 3 gets 9.
    std::size_t k = 0;
    for (int p = 1; p <= literal_count(pn); p++)
        if (p != box && k < sat_ids.size())
            by_position[static_cast<std::size_t>(p)] = sat_ids[k++];

    // This trace goes to standard output while steps are being made, and so ahead of the object,
    // which is printed after the last translation.
    std::printf("\ntranslate_ur: sat_map for box=%d, orig= ", box);
    print_clause(stdout, c);
    // Rearranges the ids into the literal order of the step clause, so that paired[j] belongs to
    // literal j+1 of the nucleus step.
    std::vector<int> paired;
    for (int m : nucleus->map) {
        std::size_t p = static_cast<std::size_t>(std::abs(m));
        paired.push_back(p < by_position.size() ? by_position[p] : 0);
        std::printf("%d ", paired.back());
    }
    print_clause(stdout, nucleus->cl);

    proof_step *current = nucleus;
    // The satellites are units and add no literals, so the next literal to resolve stands first
    // until the box has been passed; from then on the box occupies position 1 and the next one is
    // at 2. With the box in the middle of three literals the positions are 1, then 2.
    bool passed_box = false;
    for (std::size_t j = 0; j < nucleus->map.size(); j++) {
        if (std::abs(nucleus->map[j]) == box) {
            passed_box = true;
            continue;
        }
        proof_step *sat = final_step_of(paired[j]);
        current = resolve_with(current, passed_box ? 2 : 1, sat, 1,
                               "translate_ur: unify fails on the preceding.\n");
    }
    finish_translating(c, h, current);
}

void translate_factor(clause *c)
{
    // The two literal positions follow the parent id as plain numbers without a group marker, so
    // they are read with next().
    history_reader h{c->history};
    h.next();
    proof_step *parent = final_step_of(h.next());
    int a = new_literal_index(parent->map, h.next());
    int b = new_literal_index(parent->map, h.next());
    context *ctx = get_context();
    ctx->multiplier = 0;
    trail *tr = nullptr;
    if (!unify(literal_at(parent->cl, a)->atom, ctx, literal_at(parent->cl, b)->atom, ctx, &tr))
        abnormal_end("translate_factor, literals  don't unify");
    // The instantiation step is forced, so a factor appears as instantiate and then merge even
    // when the two literals were already identical.
    proof_step *inst = instantiate_first(parent, ctx, true);
    undo_trail(tr);
    free_context(ctx);
    clause *cl = get_clause();
    // Under the unifier the literals at a and b are the same, so dropping the one at b loses
    // nothing.
    append_literals(cl, inst->cl, b, nullptr);
    finish_translating(c, h, one_parent_step(P_MERGE, inst, b, cl));
}

void translate_paramod(clause *c, int code)
{
    history_reader h{c->history};
    h.next();
    proof_step *s1 = final_step_of(h.next());
    std::vector<int> g1 = expect_group(h, "translate_paramod, can't find first list");
    proof_step *s2 = final_step_of(h.next());
    std::vector<int> g2 = expect_group(h, "translate_paramod, can't find second list");
    // The two rules differ in which parent is listed first: the one paramodulated into for
    // PARA_INTO_RULE, the one holding the equality for PARA_FROM_RULE. From here on the code
    // speaks of from and into alone.
    bool into_first = code == PARA_INTO_RULE;
    proof_step *from = into_first ? s2 : s1;
    proof_step *into = into_first ? s1 : s2;
    std::vector<int> from_pos = into_first ? g2 : g1;
    std::vector<int> into_path = into_first ? g1 : g2;
    // The equality's group needs two numbers, the literal and the side used.
    if (from_pos.size() < 2)
        abnormal_end("translate_paramod, can't find first list");
    // Only the first number is a literal position and needs converting. The rest are argument
    // numbers, which hold because finish_translating accepts no clause whose equalities are
    // turned.
    from_pos[0] = new_literal_index(from->map, from_pos[0]);
    into_path[0] = new_literal_index(into->map, into_path[0]);

    const term *eq = literal_at(from->cl, from_pos[0])->atom;
    term *alpha = term_arg(eq, from_pos[1] - 1);
    // The search starts at index 1, since index 0 was used to pick the literal. With a path of one
    // entry this is the whole atom.
    term *into_term = subterm_at(literal_at(into->cl, into_path[0])->atom, into_path, 1);
    context *c1 = get_context();
    context *c2 = get_context();
    c1->multiplier = 0;
    c2->multiplier = 1;
    trail *tr = nullptr;
    if (!alpha || !unify(alpha, c1, into_term, c2, &tr))
        print_atoms_and_end(alpha ? alpha : eq, into_term,
                            "translate_paramod: unify fails on the preceding.\n");
    proof_step *f = instantiate_first(from, c1);
    proof_step *t = instantiate_second(into, c2);
    undo_trail(tr);
    free_context(c1);
    free_context(c2);

    // The other side of the equality is read from the instantiated clause, so it needs no bindings
    // any more. Side 1 was matched, so argument index 1 replaces it; otherwise index 0 does.
    const term *ieq = literal_at(f->cl, from_pos[0])->atom;
    const term *beta = term_arg(ieq, from_pos[1] == 1 ? 1 : 0);
    clause *cl = get_clause();
    // The result holds the other literals of the equality's clause first, then the whole clause
    // paramodulated into, with the term replaced.
    append_literals(cl, f->cl, from_pos[0], nullptr);
    clause *replaced = replaced_clause(t->cl, into_path, beta);
    append_literals(cl, replaced, 0, nullptr);
    proof_step *s = new_step(P_PARAMOD, cl);
    s->parent1 = f->id;
    s->list1 = from_pos;
    s->parent2 = t->id;
    s->list2 = printed_path(t->cl, into_path);
    finish_translating(c, h, s);
}

void translate_input(clause *c)
{
    // Made from a copy, so later work on step clauses cannot alter the prover's clause. The map
    // comes from the same matching as for derived clauses.
    proof_step *s = new_step(P_INPUT, copy_of(c));
    s->map = match_clauses(c, s->cl);
    register_final(s, c);
}

// 1, or 0 when the first step of c's history is not handled.
int translate_step(clause *c)
{
    // A clause without history is an input clause; otherwise the first history item picks the
    // replay, and items after it are handled by finish_translating.
    if (!c->history) {
        translate_input(c);
        return 1;
    }
    int code = c->history->i;
    switch (code) {
    case BINARY_RES_RULE:
    case BACK_UNIT_DEL_RULE:
        translate_resolution(c);
        return 1;
    case COPY_RULE:
    case BACK_DEMOD_RULE: {
        history_reader h{c->history};
        h.next();
        // No step of its own for the first item: the work starts from the parent's final step, and
        // the rest of the history supplies the changes.
        proof_step *parent = final_step_of(h.next());
        finish_translating(c, h, parent);
        return 1;
    }
    case NEW_DEMOD_RULE: {
        history_reader h{c->history};
        h.next();
        // The demodulator is the same clause under another id, so it gets the parent's step
        // instead of a new one.
        insert_into_gen_tab(final_steps, c->id, final_step_of(h.next()));
        return 1;
    }
    case FACTOR_RULE:
        translate_factor(c);
        return 1;
    case PARA_INTO_RULE:
    case PARA_FROM_RULE:
        translate_paramod(c, code);
        return 1;
    case UR_RES_RULE:
        translate_ur(c);
        return 1;
    case HYPER_RES_RULE:
        translate_hyper(c);
        return 1;
    default:
        // Returning 0 makes build_proof_object stop translating; the steps made so far are still
        // printed.
        std::fprintf(stderr, "translate_step: rule %d not handled.\n", code);
        return 0;
    }
}

// --- Checks before translating ---

bool history_has(const clause *c, int code)
{
    // Looks through the whole history and not just its head, since a refused rule may also appear
    // as a later simplification.
    for (const int_ptr *h = c->history; h; h = h->next)
        if (h->i == code)
            return true;
    return false;
}

// Runs before any step is built, so a proof that cannot be translated ends the run without a
// partial object.
void refuse_unsupported(const clause_ptr *proof)
{
    static const std::pair<int, const char *> refused[] = {
        {NEG_HYPER_RES_RULE, "build_proof_object: neg_hyper_res not allowed"},
        {GL_RULE, "build_proof_object: gL rule not allowed"},
        {GL_ID_RULE, "build_proof_object: gL-id not allowed"},
        {LINKED_UR_RES_RULE, "build_proof_object: linked_ur_res not allowed"},
        {EVAL_RULE, "build_proof_object: eval rule not allowed"},
        {CLAUSIFY_RULE, "build_proof_object: clausify rule not allowed"},
    };
    for (const clause_ptr *p = proof; p; p = p->next) {
        for (const literal *l = p->c->literals; l; l = l->next)
            if (is_answer(l))
                abnormal_end("build_proof_object: proof objects cannot contain answer literals");
        for (const auto &[code, message] : refused)
            if (history_has(p->c, code))
                abnormal_end(message);
    }
}

// --- Output ---

const char *rule_name(int rule)
{
    // Indexed by rule code minus 1, so the order has to follow the codes. print_proof_object_node
    // checks the range before calling.
    static const char *const names[] = {"input",   "instantiate", "merge",
                                        "resolve", "paramod",     "flip"};
    return names[rule - 1];
}

// Writes prefix form with parentheses around constants too: f(v0,a) comes out as (f v0 (a)).
void print_object_term(std::FILE *fp, const term *t)
{
    if (t->kind == VARIABLE) {
        std::fprintf(fp, "v%d", t->var_num);
        return;
    }
    std::fprintf(fp, "(%s", symbol_name(t->sym_num));
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        std::fprintf(fp, " ");
        print_object_term(fp, r->arg);
    }
    std::fprintf(fp, ")");
}

void print_list(std::FILE *fp, const std::vector<int> &l)
{
    for (std::size_t i = 0; i < l.size(); i++)
        std::fprintf(fp, "%d%s", l[i], i + 1 < l.size() ? " " : "");
}

void clear_object()
{
    // Deletes the records alone; a step does not free its clause or its substitution terms. No
    // step pointer may be kept across this call.
    for (proof_step *s : steps)
        delete s;
    steps.clear();
    proof_clauses.clear();
    final_steps.clear();
    steps_by_id.clear();
}

// Variables of a in b's positions: a bijection kept in the two maps.
bool variant_terms(const term *a, const term *b, std::map<int, int> &ab, std::map<int, int> &ba)
{
    if (a->kind != b->kind)
        return false;
    if (a->kind == VARIABLE) {
        // emplace keeps an earlier pairing, so a conflict shows up as a different value. p(v0,v0)
        // against p(v1,v2) fails as v0 is already paired with v1; p(v0,v1) against p(v2,v2) fails
        // through the reverse map.
        auto [i, new_a] = ab.emplace(a->var_num, b->var_num);
        auto [j, new_b] = ba.emplace(b->var_num, a->var_num);
        return i->second == b->var_num && j->second == a->var_num;
    }
    if (a->sym_num != b->sym_num)
        return false;
    const rel *r = a->first_arg;
    const rel *s = b->first_arg;
    for (; r && s; r = r->next_arg, s = s->next_arg)
        if (!variant_terms(r->arg, s->arg, ab, ba))
            return false;
    // Both lists must end together, so terms with the same symbol but different numbers of
    // arguments do not match.
    return !r && !s;
}

bool variant_atoms(const term *a, const term *b, bool flipped)
{
    // The maps start empty for each pair of atoms, so the pairing of variables holds within one
    // literal and is not carried over to the next.
    std::map<int, int> ab, ba;
    if (!flipped)
        return variant_terms(a, b, ab, ba);
    const term *a1 = term_arg(a, 0);
    const term *a2 = term_arg(a, 1);
    const term *b1 = term_arg(b, 0);
    const term *b2 = term_arg(b, 1);
    // Compares the sides crosswise with the same maps for both halves: a=b matches b=a, and a
    // variable found on both sides must be paired alike in each.
    return a->sym_num == b->sym_num && a1 && a2 && b1 && b2 && variant_terms(a1, b2, ab, ba) &&
           variant_terms(a2, b1, ab, ba);
}

bool equality_kind(const literal *l)
{
    // Turning the sides makes sense for these types alone; other atoms are compared straight.
    literal_type t = lit_type(l);
    return t == POS_EQUALITY || t == NEG_EQUALITY || t == LEX_DEP_DEMOD;
}

// Pairs c's literals from index i on with unpaired literals of d; partner[k] is the
// signed position in d of c's k-th literal.
bool pair_from(const std::vector<const literal *> &cl, const std::vector<const literal *> &dl,
               std::size_t i, std::vector<int> &partner, std::vector<bool> &used)
{
    // Plain backtracking: a choice that leaves a later literal without a partner is taken back and
    // the next candidate is tried. The straight reading comes before the turned one, so a negative
    // number appears only when that is needed.
    if (i == cl.size())
        return true;
    for (std::size_t j = 0; j < dl.size(); j++) {
        if (used[j] || cl[i]->sign != dl[j]->sign)
            continue;
        for (int flipped = 0; flipped < 2; flipped++) {
            if (flipped && !(equality_kind(cl[i]) && equality_kind(dl[j])))
                break;
            if (!variant_atoms(cl[i]->atom, dl[j]->atom, flipped != 0))
                continue;
            used[j] = true;
            partner[i] = flipped ? -static_cast<int>(j + 1) : static_cast<int>(j + 1);
            if (pair_from(cl, dl, i + 1, partner, used))
                return true;
            // Releases the literal for other partners. The entry in partner needs no clearing, as
            // the next choice overwrites it.
            used[j] = false;
        }
    }
    return false;
}

} // namespace

// Pairs the literals of two clauses that are equal up to order, variable names and the sides of
// equalities, then returns the pairing seen from d. A difference in length or a literal without
// partner ends the run.
std::vector<int> match_clauses(const clause *c, const clause *d)
{
    std::vector<const literal *> cl, dl;
    for (const literal *l = c->literals; l; l = l->next)
        cl.push_back(l);
    for (const literal *l = d->literals; l; l = l->next)
        dl.push_back(l);
    if (cl.size() != dl.size())
        abnormal_end("match_clauses, different numbers of literals");
    std::vector<int> partner(cl.size(), 0);
    std::vector<bool> used(dl.size(), false);
    if (!pair_from(cl, dl, 0, partner, used))
        abnormal_end("match_clauses, literals don't match");
    // partner runs from c to d and is inverted here. Partners 2, 3, 1 give the map 3, 1, 2. A
    // turned pair keeps its sign: partner -2 for literal 1 puts -1 at the second place.
    std::vector<int> map(dl.size(), 0);
    for (std::size_t i = 0; i < cl.size(); i++) {
        int p = partner[i];
        int sign = p < 0 ? -1 : 1;
        map[static_cast<std::size_t>(std::abs(p) - 1)] = sign * static_cast<int>(i + 1);
    }
    return map;
}

// The reverse look-up: in the map 3, 1, 2, prover position 3 is literal 1 of the step. The sign is
// ignored, and a position not in the map ends the run.
int new_literal_index(const std::vector<int> &map, int p)
{
    for (std::size_t i = 0; i < map.size(); i++)
        if (std::abs(map[i]) == p)
            return static_cast<int>(i + 1);
    abnormal_end("new_literal_index, bad map");
}

void print_proof_object_node(std::FILE *fp, const proof_step *s)
{
    // Guards both the switch and the index into the rule names.
    if (s->rule < P_INPUT || s->rule > P_FLIP)
        abnormal_end("print_proof_object_node, bad rule");
    std::fprintf(fp, "(%d ", s->id);
    // The parenthesis opened here is closed in each branch of the switch. A resolution to the
    // empty clause, known to the prover as 5, prints as (3 (resolve 1 (1) 2 (1)) () (5)).
    std::fprintf(fp, "(%s", rule_name(s->rule));
    switch (s->rule) {
    case P_INPUT:
        std::fprintf(fp, ") ");
        break;
    case P_INSTANTIATE:
        std::fprintf(fp, " %d (", s->parent1);
        // The index is the variable number. A single binding of v0 to the constant a gives the
        // list ((v0 . (a))).
        for (std::size_t i = 0; i < s->subst.size(); i++)
            if (s->subst[i]) {
                std::fprintf(fp, "(v%d . ", static_cast<int>(i));
                print_object_term(fp, s->subst[i]);
                std::fprintf(fp, ")");
            }
        std::fprintf(fp, ")) ");
        break;
    case P_RESOLVE:
        std::fprintf(fp, " %d (%d) %d (%d)) ", s->parent1, s->list1[0], s->parent2, s->list2[0]);
        break;
    case P_PARAMOD:
        std::fprintf(fp, " %d (", s->parent1);
        print_list(fp, s->list1);
        std::fprintf(fp, ")");
        std::fprintf(fp, " %d (", s->parent2);
        print_list(fp, s->list2);
        std::fprintf(fp, ")) ");
        break;
    // Merge and flip share this form: the parent and one literal position.
    default:
        std::fprintf(fp, " %d (%d)) ", s->parent1, s->list1[0]);
    }
    std::fprintf(fp, "(");
    for (const literal *l = s->cl->literals; l; l = l->next) {
        if (l != s->cl->literals)
            std::fprintf(fp, " ");
        if (!l->sign)
            std::fprintf(fp, "(not ");
        print_object_term(fp, l->atom);
        if (!l->sign)
            std::fprintf(fp, ")");
    }
    std::fprintf(fp, ")");
    // Empty parentheses mark a step made on the way, which corresponds to no clause of the prover;
    // real ids are therefore expected to be nonzero.
    if (s->prover_id)
        std::fprintf(fp, " (%d)", s->prover_id);
    else
        std::fprintf(fp, " ()");
    std::fprintf(fp, ")\n");
}

// Both flags are needed because the replay reads parents, positions and simplifications from the
// histories in order. Printing comes last, so a replay that ends the run midway leaves no
// half-printed object.
void build_proof_object(clause *e)
{
    if (!flag(ORDER_HISTORY))
        abnormal_end("build_proof_object: flag order_history must be set");
    if (!flag(DETAILED_HISTORY))
        abnormal_end("build_proof_object: flag detailed_history must be set");
    clause_ptr *proof = nullptr;
    int_ptr *levels = nullptr;
    collect_proof(e, &proof, &levels);
    refuse_unsupported(proof);

    // Step ids restart from 1 and the tables refuse duplicate keys, so what an earlier object left
    // has to go first.
    clear_object();
    for (const clause_ptr *p = proof; p; p = p->next)
        insert_into_gen_tab(proof_clauses, p->c->id, p->c);
    // The list is in increasing id order, which puts parents ahead of their children. The loop
    // ends early at a rule that translate_step does not handle.
    for (const clause_ptr *p = proof; p; p = p->next)
        if (!translate_step(p->c))
            break;

    std::printf("\nProof object:\n");
    std::printf("(\n");
    for (const proof_step *s : steps)
        print_proof_object_node(stdout, s);
    std::printf(")\n");
    std::printf("End of proof object.\n");
    std::fflush(stdout);
    // The step records go; their clauses and terms stay in their pools.
    clear_object();

    // The list cells and level entries belong to this call; the clauses they refer to remain the
    // prover's.
    free_clause_ptr_list(proof);
    while (levels) {
        int_ptr *next = levels->next;
        free_int_ptr(levels);
        levels = next;
    }
}

void reset_proof_object()
{
    clear_object();
}

} // namespace tarlo
