// Clause integration and indexing. The paramodulation walks recurse once per nesting
// level with small frames and stop at terms already seen, so shared subterms are
// walked once.
#include "clause/integrate.h"

#include <cstdio>
#include <vector>

#include "base/options.h"
#include "base/stop.h"
#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/order.h"
#include "core/share.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "index/is_tree.h"

namespace tarlo {

// Brings a clause into the shared term store and the indexes, and takes it out again. A kept
// clause goes through cl_integrate, which numbers it and shares its subterms, before its literals
// are indexed; it must be unindexed again before cl_del_int frees the atoms those entries point
// to. Inserting and removing run the same selection code with a switch, so the options and
// ordered_para must have the same values both times, or entries and marks stay behind.
// Paramodulation marks sit on argument links, and since subterms are shared, one link can serve
// many clauses.
bool ordered_para = false;

namespace {

// Atoms whose two top arguments stay out of the store.
bool equality_shaped(const term *atom)
{
    return atom_type(atom) == POS_EQUALITY || atom_type(atom) == LEX_DEP_DEMOD ||
           atom_type(atom) == COND_DEMOD;
}

// Differs from equality_shaped: negative equalities count here although their sides are stored
// like ordinary arguments, while LEX_DEP_DEMOD and COND_DEMOD do not.
bool is_eq_type(const literal *l)
{
    return lit_type(l) == POS_EQUALITY || lit_type(l) == NEG_EQUALITY;
}

void free_history(clause *c)
{
    int_ptr *p = c->history;
    while (p) {
        int_ptr *next = p->next;
        free_int_ptr(p);
        p = next;
    }
    c->history = nullptr;
}

void free_attributes(clause *c)
{
    cl_attribute *a = c->attributes;
    while (a) {
        cl_attribute *next = a->next;
        free_cl_attribute(a);
        a = next;
    }
    c->attributes = nullptr;
}

// Each argument of t becomes its stored version, contained through its link in t.
void share_arguments(term *t)
{
    // The stored version may be another term than the one passed in, so pointers to the old
    // argument must not be kept across this loop. The link itself still belongs to t, which is not
    // looked up in the store.
    for (rel *r = t->first_arg; r; r = r->next_arg) {
        r->arg = integrate_term(r->arg);
        r->arg_of = t;
        link_container(r->arg, r);
    }
}

// 1 if every argument link of t is listed by its argument.
bool arguments_listed(const term *t)
{
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        if (!has_container(r->arg, r))
            return false;
    return true;
}

// Checks the links that cl_del_int will remove, before anything is freed, so that a
// broken clause can still be printed whole.
void check_clause_links(const clause *c)
{
    for (const literal *l = c->literals; l; l = l->next) {
        const term *atom = l->atom;
        // The sides of such an atom were never entered in the store, so the check starts one level
        // lower, at the links from each side to its arguments.
        if (equality_shaped(atom)) {
            for (const rel *r = atom->first_arg; r; r = r->next_arg) {
                if (!arguments_listed(r->arg)) {
                    print_clause(stdout, c);
                    abnormal_end("cl_del_int, bad equality clause.");
                }
            }
        } else if (!arguments_listed(atom)) {
            print_clause(stdout, c);
            abnormal_end("cl_del_int, bad clause.");
        }
    }
}

// Undoes share_arguments and frees the links (checked beforehand).
void release_arguments(term *t)
{
    rel *r = t->first_arg;
    while (r) {
        rel *next = r->next_arg;
        term *a = r->arg;
        // The link has to leave the argument's container list before free_rel, or a stored term
        // would go on pointing to a freed link.
        TARLO_CHECK(unlink_container(a, r), "cl_del_int, bad clause.");
        // The argument leaves the store only with its last container. If g(a) occurs in two
        // clauses, deleting the first leaves it alone and deleting the second disintegrates it.
        if (!a->contained_in)
            disintegrate_term(a);
        free_rel(r);
        r = next;
    }
    t->first_arg = nullptr;
}

// Index (insert != 0) or unindex one side of a positive equality as a from-term.
void from_term(term *t, int insert)
{
    if (t->kind == VARIABLE && !flag(PARA_FROM_VARS))
        return;
    if (insert)
        fpa_add_term(t, parm(FPA_TERMS), para_from_index);
    else
        fpa_remove_term(t, parm(FPA_TERMS), para_from_index);
}

// Whether the marking walk goes on below t: only into COMPLEX terms, and not into
// Skolem terms when para_skip_skolem is set.
bool descend_into(const term *t)
{
    if (t->kind != COMPLEX)
        return false;
    return !(flag(PARA_SKIP_SKOLEM) && is_skolem(t->sym_num));
}

// Only INTO_MARK_ONLY uses the marked vector; para_terms passes null with the other two modes.
enum into_mode { INTO_INSERT, INTO_REMOVE, INTO_MARK_ONLY };

// The marking walk of mark_into_position without the into-index; each link that
// was not marked before is pushed on *marked.
void mark_unindexed(rel *r, std::vector<rel *> *marked)
{
    term *t = r->arg;
    if (t->kind == VARIABLE && (!flag(PARA_INTO_VARS) || ordered_para))
        return;
    // Read before r is marked, because r's own mark would make the answer true and stop the walk
    // at its first term.
    bool already = any_clashable(t);
    // A link that was marked earlier is not pushed, so a caller that clears the pushed links does
    // not wipe out marks set by index_clash_literals.
    if (!r->clashable) {
        set_clashable(r);
        marked->push_back(r);
    }
    if (already || !descend_into(t))
        return;
    for (rel *a = t->first_arg; a; a = a->next_arg) {
        mark_unindexed(a, marked);
        if (flag(PARA_ONES_RULE))
            break;
    }
}

void into_root(rel *r, into_mode mode, std::vector<rel *> *marked)
{
    if (mode == INTO_INSERT)
        mark_into_position(r);
    else if (mode == INTO_REMOVE)
        unmark_into_position(r);
    else
        mark_unindexed(r, marked);
}

// The top into-positions of one literal (its sides that para_into_left/right allow,
// or every argument), each walked down in the given mode.
void into_roots(literal *l, int unit, into_mode mode, std::vector<rel *> *marked)
{
    if (flag(PARA_INTO_UNITS_ONLY) && !unit)
        return;
    term *a = l->atom;
    rel *left = a->first_arg;
    rel *right = left ? left->next_arg : nullptr;
    if (is_eq_type(l) && left && right) {
        // The two sides are tested separately. If the ordering cannot compare them, neither is
        // excluded and both may be walked; if one is greater, only the smaller one is dropped
        // under ordered_para.
        if (flag(PARA_INTO_LEFT) && !para_side_excluded(left->arg, right->arg))
            into_root(left, mode, marked);
        if (flag(PARA_INTO_RIGHT) && !para_side_excluded(right->arg, left->arg))
            into_root(right, mode, marked);
    } else {
        for (rel *r = a->first_arg; r; r = r->next_arg)
            into_root(r, mode, marked);
    }
}

// The paramodulation terms of one literal: into-positions and from-terms.
void para_terms(literal *l, int unit, int insert)
{
    term *a = l->atom;
    rel *left = a->first_arg;
    rel *right = left ? left->next_arg : nullptr;
    bool eq = is_eq_type(l) && left && right;
    // An equality between identical sides, such as a = a, gives neither from-terms nor
    // into-positions.
    if (eq && terms_identical(left->arg, right->arg))
        return;

    // Comes before the test of PARA_FROM_UNITS_ONLY, which restricts from-terms alone; into_roots
    // applies its own unit restriction.
    into_roots(l, unit, insert ? INTO_INSERT : INTO_REMOVE, nullptr);

    if (flag(PARA_FROM_UNITS_ONLY) && !unit)
        return;
    // The flags work crosswise: from-terms are indexed under PARA_INTO, and mark_into_position
    // indexes into-terms under PARA_FROM, as each rule looks for partners of the opposite kind.
    if (eq && lit_type(l) == POS_EQUALITY && flag(PARA_INTO)) {
        if (flag(PARA_FROM_LEFT) && !para_side_excluded(left->arg, right->arg))
            from_term(left->arg, insert);
        if (flag(PARA_FROM_RIGHT) && !para_side_excluded(right->arg, left->arg))
            from_term(right->arg, insert);
    }
}

void clash_literals(clause *c, int insert)
{
    int unit = is_unit(c);
    for (literal *l = c->literals; l; l = l->next) {
        if (lit_type(l) != ANSWER_LIT && lit_type(l) != EVALUABLE_ATOM) {
            fpa_table *index = l->sign ? clash_pos_index : clash_neg_index;
            if (insert)
                fpa_add_term(l->atom, parm(FPA_LITERALS), index);
            else
                fpa_remove_term(l->atom, parm(FPA_LITERALS), index);
        }
        if (flag(PARA_FROM) || flag(PARA_INTO))
            para_terms(l, unit, insert);
        // Stops after the first literal whatever its type, so with this option the later literals
        // enter no clash index.
        if (flag(HYPER_SYMMETRY_KLUDGE))
            break;
    }
}

void literal_indexes(clause *c, int insert)
{
    // Unit deletion alone needs just the unit clauses in the trees. With FOR_SUB clear, a clause
    // of two real literals is therefore left out of them.
    bool tree = (flag(FOR_SUB) && !flag(FOR_SUB_FPA)) ||
                (flag(UNIT_DELETION) && real_literal_total(c) == 1);
    bool negative_unit = fpa_unit_indexes && real_literal_total(c) == 1;
    // The mask is stored on insertion and zeroed on removal, so an unindexed clause keeps no old
    // mask.
    store_sub_mask(c, insert ? symbol_mask(c, true) : 0);
    bool leading = true; // until the first real literal has been passed
    for (literal *l = c->literals; l; l = l->next) {
        if (lit_type(l) == ANSWER_LIT)
            continue;
        if (!flag(l->sign ? NO_FAPL : NO_FANL)) {
            fpa_table *index = l->sign ? pos_lit_index : neg_lit_index;
            if (insert)
                fpa_add_term(l->atom, parm(FPA_LITERALS), index);
            else
                fpa_remove_term(l->atom, parm(FPA_LITERALS), index);
            // Nested under the test of NO_FANL, so setting that option also keeps negative units
            // out of neg_unit_index.
            if (negative_unit && !l->sign) {
                if (insert)
                    fpa_add_term(l->atom, parm(FPA_LITERALS), neg_unit_index);
                else
                    fpa_remove_term(l->atom, parm(FPA_LITERALS), neg_unit_index);
            }
        }
        // The deletion must pass the same root and the same leading value as the insertion did.
        // Answer literals are skipped before leading is cleared, so in a clause with an answer
        // literal first, the second literal is the leading one.
        if (tree) {
            is_tree *root = l->sign ? pos_is_tree : neg_is_tree;
            if (insert)
                is_add_atom(l->atom, root, leading);
            else
                is_delete(l->atom, root, leading);
        }
        leading = false;
    }
}

} // namespace

bool para_side_excluded(const term *side, const term *other)
{
    // The arguments are swapped on purpose: a side is excluded only when the other one is strictly
    // greater, so incomparable sides both stay.
    return ordered_para && equality_order_greater(other, side);
}

void reset_integrate()
{
    ordered_para = false;
}

void cl_integrate(clause *c)
{
    // An id other than 0 means the clause is already integrated, and sharing its terms again would
    // link them twice.
    if (c->id != 0) {
        std::printf("WARNING, cl_integrate gets clause with ID: ");
        print_clause(stdout, c);
        return;
    }
    assign_clause_id(c);
    set_literal_counts(c);
    for (literal *l = c->literals; l; l = l->next) {
        term *atom = l->atom;
        if (equality_shaped(atom)) {
            for (rel *r = atom->first_arg; r; r = r->next_arg) {
                term *side = r->arg;
                if (flag(BACK_DEMOD))
                    bd_kludge_insert(side);
                if (side->kind == COMPLEX)
                    share_arguments(side);
                r->arg_of = atom;
                // A side is unshared and has this one link as its container, so the field is set
                // directly. Climbing from a subterm to its clause, as clauses_containing does,
                // depends on it.
                side->contained_in = r;
            }
        } else if (atom->kind == COMPLEX) {
            share_arguments(atom);
        }
    }
}

void cl_del_int(clause *c)
{
    // Must come first: once the loop below has begun freeing, a bad clause could no longer be
    // printed.
    check_clause_links(c);
    literal *l = c->literals;
    while (l) {
        literal *next = l->next;
        term *atom = l->atom;
        if (equality_shaped(atom)) {
            rel *r = atom->first_arg;
            while (r) {
                rel *next_r = r->next_arg;
                term *side = r->arg;
                // Done while the side still has its arguments, which release_arguments takes away.
                if (flag(BACK_DEMOD))
                    bd_kludge_delete(side);
                clear_clashable(r);
                release_arguments(side);
                free_term(side);
                free_rel(r);
                r = next_r;
            }
        } else {
            release_arguments(atom);
        }
        free_term(atom);
        free_literal(l);
        l = next;
    }
    c->literals = nullptr;
    free_history(c);
    // The clause leaves the table before its record is freed, so that the table does not keep a
    // pointer to it.
    cl_delete_tab(c);
    free_attributes(c);
    free_clause(c);
}

void free_unintegrated_clause(clause *c)
{
    literal *l = c->literals;
    while (l) {
        literal *next = l->next;
        // An atom's contained_in holds its literal rather than an argument link, so it is cleared
        // before the term is handed to zap_term. No table entry or container link has to be undone
        // here, since the clause was never integrated.
        l->atom->contained_in = nullptr;
        zap_term(l->atom);
        free_literal(l);
        l = next;
    }
    c->literals = nullptr;
    free_history(c);
    free_attributes(c);
    free_clause(c);
}

void index_literals(clause *c)
{
    literal_indexes(c, 1);
}

void unindex_literals(clause *c)
{
    literal_indexes(c, 0);
}

void index_clash_literals(clause *c)
{
    clash_literals(c, 1);
}

void unindex_clash_literals(clause *c)
{
    clash_literals(c, 0);
}

void mark_into_positions_unindexed(clause *c, std::vector<rel *> *marked)
{
    int unit = is_unit(c);
    for (literal *l = c->literals; l; l = l->next) {
        if (lit_type(l) == ANSWER_LIT)
            continue;
        rel *left = l->atom->first_arg;
        rel *right = left ? left->next_arg : nullptr;
        if (is_eq_type(l) && left && right && terms_identical(left->arg, right->arg))
            continue;
        into_roots(l, unit, INTO_MARK_ONLY, marked);
    }
}

void mark_into_position(rel *r)
{
    term *t = r->arg;
    if (t->kind == VARIABLE && (!flag(PARA_INTO_VARS) || ordered_para))
        return;
    // Taken before the mark is set. Suppose g(a) occurs at two positions: the first call marks its
    // link, indexes g(a) and goes down to a; the second marks the other link and stops here, as
    // the term and its subterms are already done.
    bool already = any_clashable(t);
    set_clashable(r);
    if (already)
        return;
    if (flag(PARA_FROM))
        fpa_add_term(t, parm(FPA_TERMS), para_into_index);
    if (!descend_into(t))
        return;
    for (rel *a = t->first_arg; a; a = a->next_arg) {
        mark_into_position(a);
        if (flag(PARA_ONES_RULE))
            break;
    }
}

void unmark_into_position(rel *r)
{
    term *t = r->arg;
    if (t->kind == VARIABLE && (!flag(PARA_INTO_VARS) || ordered_para))
        return;
    // The reverse order of mark_into_position: the mark goes first, and only if no other marked
    // link to the term remains does it leave the index and the walk go on below. With two marked
    // positions of g(a), the first call stops at the next test and the second removes the term.
    clear_clashable(r);
    if (any_clashable(t))
        return;
    if (flag(PARA_FROM))
        fpa_remove_term(t, parm(FPA_TERMS), para_into_index);
    if (!descend_into(t))
        return;
    for (rel *a = t->first_arg; a; a = a->next_arg) {
        unmark_into_position(a);
        if (flag(PARA_ONES_RULE))
            break;
    }
}

} // namespace tarlo
