// Linked UR resolution.
#include "inference/linked_ur.h"

#include <cstdio>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "inference/resolve.h"
#include "language/term_print.h"
#include "unify/context.h"
#include "unify/unify.h"

namespace tarlo {

namespace {

// Nodes are taken and returned throughout a search, as clashes are made and withdrawn, so they are
// recycled through a pool.
typed_pool<link_node, POOL_LINK_NODE> link_node_pool;

// Role named by a tag predicate, or NOT_SPECIFIED when the atom is no link tag.
linked_role_kind tag_role(const term *atom)
{
    // A variable atom carries no predicate symbol, so it is ruled out before sym_num is looked up.
    if (atom->kind == VARIABLE)
        return NOT_SPECIFIED;
    const char *name = symbol_name(atom->sym_num);
    if (str_equal(name, "$NUCLEUS"))
        return NUCLEUS;
    if (str_equal(name, "$LINK"))
        return LINK;
    if (str_equal(name, "$BOTH"))
        return BOTH;
    return str_equal(name, "$SATELLITE") ? SATELLITE : NOT_SPECIFIED;
}

} // namespace

// The first literal is taken as the tag if its predicate is one of the four names; its sign is not
// looked at. A clause without a tag becomes a SATELLITE with the default target marks. If the
// tag's argument is not a list, the role is already set, the tag literal stays in the clause and 1
// is returned.
int process_link_tag(clause *c, std::FILE *fp)
{
    literal *tag = c->literals;
    if (!tag)
        return 0;
    // The flag sets the default mark and the tag's list names the exceptions. For three literals
    // and the list [2], only literal 2 is a target with the flag off, and only literals 1 and 3
    // with it on.
    int target_all = flag(LINKED_TARGET_ALL) ? 1 : 0;
    for (literal *l = tag; l; l = l->next)
        l->is_target = static_cast<unsigned char>(target_all);
    term *atom = tag->atom;
    linked_role_kind role = tag_role(atom);
    if (role == NOT_SPECIFIED) {
        c->linked_role = SATELLITE;
        return 0;
    }
    c->linked_role = role;
    if (term_arity(atom) != 1 || !is_proper_list(atom->first_arg->arg)) {
        std::fprintf(fp, "ERROR, argument of link tag is not a list: ");
        print_term(fp, atom);
        std::fprintf(fp, "\n");
        return 1;
    }

    // The tag is unlinked before counting, so literal numbers in the list run from 1 over the
    // remaining literals.
    c->literals = tag->next;
    set_literal_counts(c);
    int count = 0;
    for (literal *l = c->literals; l; l = l->next)
        count++;
    int errors = 0;
    for (const term *m = atom->first_arg->arg; m->kind == COMPLEX && m->sym_num == cons_sym_num;
         m = m->first_arg->next_arg->arg) {
        const term *member = m->first_arg->arg;
        int n;
        if (member->kind == NAME && str_to_int(symbol_name(member->sym_num), &n) && n >= 1 &&
            n <= count) {
            literal *l = c->literals;
            for (int i = 1; i < n; i++)
                l = l->next;
            // The mark is set to the opposite of the default, not toggled, so a number listed
            // twice has the same effect as once.
            l->is_target = static_cast<unsigned char>(!target_all);
        } else {
            std::fprintf(fp, "ERROR, list member has bad literal number: %s\n",
                         symbol_name(member->sym_num));
            errors++;
        }
    }
    atom->contained_in = nullptr;
    zap_term(atom);
    free_literal(tag);
    return errors;
}

// The value -1 stands for "none yet": bound_ok then falls back from near_poss_nuc to farthest_sat,
// and take_farthest_sat can tell a sibling whose subtree was not finished.
link_node *get_link_node()
{
    link_node *p = link_node_pool.get();
    p->first = 1;
    p->near_poss_nuc = -1;
    p->back_up = -1;
    return p;
}

// Only the node itself goes back; its context, trail, query and goal instance must have been
// released first, as free_node does.
void free_link_node(link_node *p)
{
    link_node_pool.put(p);
}

} // namespace tarlo

// ---- The inference

namespace tarlo {

namespace {

// The state of one run of the search over the inference tree.
struct lur_state
{
    // open_lits counts the goals still to be resolved, the target excluded, and res_count the
    // clashes now in force. Both must be adjusted in step with the tree: expand changes them, and
    // back_up and after_conclusion reverse that change exactly.
    clause *given;
    link_node *root;
    link_node *target;
    int open_lits;
    int res_count;
    int depth_hits;
    int size_hits;
    bool trace;
};

// Runs on from one given clause to the next, so node numbers in a trace stay distinct until
// reset_linked_ur.
int node_counter = 0;

// Works for atoms that sit in a clause, whose contained_in leads to their literal. Sign and clause
// are therefore read through goal_literal, not through goal_instance, which is a separate copy.
inline literal *literal_of(const term *atom)
{
    return static_cast<literal *>(atom->contained_in);
}

int literal_count(const clause *c)
{
    int n = 0;
    for (const literal *l = c->literals; l; l = l->next)
        n++;
    return n;
}

// A tree inconsistency: the message on standard output and exit 102, no report.
[[noreturn]] void tree_fault(const char *message)
{
    std::printf("%s", message);
    exit_with(ABNORMAL_END_EXIT);
}

link_node *new_node(const char *node_message, const char *context_message)
{
    link_node *n = get_link_node();
    if (!n) {
        std::printf("%s", node_message);
        tree_fault("ERROR: unable to initialize linked UR inference tree\n");
    }
    n->number = ++node_counter;
    n->context = get_context();
    if (!n->context) {
        std::printf("%s", context_message);
        tree_fault("ERROR: unable to initialize linked UR inference tree\n");
    }
    n->context->multiplier = n->context->serial;
    return n;
}

// The goal is the clause's own atom, not a copy; its variables are read in the parent's context.
// The caller links the node to its siblings.
link_node *new_child(link_node *parent, term *goal)
{
    link_node *n = get_link_node();
    n->number = ++node_counter;
    n->context = get_context();
    n->context->multiplier = n->context->serial;
    n->parent = parent;
    n->goal_literal = goal;
    return n;
}

int trail_length(const trail *t)
{
    int n = 0;
    for (; t; t = t->next)
        n++;
    return n;
}

// Undoes the node's clash and drops its retrieval and goal instance.
void reset_node(link_node *n)
{
    // A clash binds variables in the parent's context as well as in the node's own, so dropping
    // the node without undoing the trail would leave bindings behind in the parent.
    undo_trail(n->trail);
    n->trail = nullptr;
    fpa_discard_query(n->position);
    n->position = nullptr;
    if (n->goal_instance) {
        zap_term(n->goal_instance);
        n->goal_instance = nullptr;
    }
}

// The bindings are undone first because they may refer to the context that is released next.
void free_node(link_node *n)
{
    reset_node(n);
    free_context(n->context);
    free_link_node(n);
}

// Frees the children of n and their subtrees; their bindings are undone first.
void free_children(link_node *n)
{
    link_node *c = n->first_child;
    while (c) {
        // The link is read before c goes back to the pool.
        link_node *next = c->next_sibling;
        free_children(c);
        free_node(c);
        c = next;
    }
    n->first_child = nullptr;
}

link_node *last_child(const link_node *n)
{
    link_node *c = n->first_child;
    while (c && c->next_sibling)
        c = c->next_sibling;
    return c;
}

// The last node of n's subtree in depth-first order.
link_node *last_in_subtree(link_node *n)
{
    while (n->first_child)
        n = last_child(n);
    return n;
}

// ---- Tracing

const char *role_name(linked_role_kind role)
{
    switch (role) {
    case NOT_SPECIFIED:
        return "NOT_SPECIFIED: ";
    case NUCLEUS:
        return "NUCLEUS: ";
    case LINK:
        return "LINK: ";
    case BOTH:
        return "BOTH: ";
    case SATELLITE:
        return "SATELLITE: ";
    default:
        return "** UNKNOWN **: ";
    }
}

void print_link_clause(const clause *c)
{
    if (!c) {
        std::printf("(NIL)");
        return;
    }
    std::printf("at %x >>%s", static_cast<unsigned>(c->id), role_name(c->linked_role));
    for (const literal *l = c->literals; l; l = l->next) {
        if (l->is_target)
            std::printf("**");
        if (!l->sign)
            std::printf("-");
        print_term(stdout, l->atom);
        if (l->is_target)
            std::printf("**");
        std::printf("  ");
    }
    std::printf("<< ");
}

// Numbering starts at 1, so 0 in a trace means no node.
unsigned node_id(const link_node *n)
{
    return static_cast<unsigned>(n ? n->number : 0);
}

void indent(int level)
{
    for (int i = 0; i < level; i++)
        std::printf("   ");
}

void dump_node(const link_node *n, int level)
{
    indent(level);
    std::printf("-----start node at %x------\n", node_id(n));
    indent(level);
    std::printf("parent = %x prev_sibling = %x next_sibling = %x first_child = %x\n",
                node_id(n->parent), node_id(n->prev_sibling), node_id(n->next_sibling),
                node_id(n->first_child));
    indent(level);
    std::printf("current_clause >> ");
    print_link_clause(n->current_clause);
    std::printf(" <<\n");
    indent(level);
    std::printf("first = %c unit_deleted = %c near_poss_nuc = %d farthest_sat = %d "
                "target_dist = %d back_up = %d\n",
                n->first ? 'T' : 'F', n->unit_deleted ? 'T' : 'F', n->near_poss_nuc,
                n->farthest_sat, n->target_dist, n->back_up);
    if (n->goal_literal) {
        indent(level);
        std::printf("goal to resolve ");
        if (n->goal_instance)
            print_term(stdout, n->goal_instance);
        else
            std::printf("(NIL)");
        std::printf(" ... from literal ");
        print_term(stdout, n->goal_literal);
        std::printf("\n");
        indent(level);
        std::printf("from clause ");
        print_link_clause(literal_of(n->goal_literal)->clause);
        std::printf("\n");
    }
    // The context is shown by its serial, the trail by its length and the retrieval as 1 or 0, so
    // no memory addresses appear in the trace.
    indent(level);
    std::printf("subst = %x subst->multiplier = %d tr = %x unif_position = %x\n",
                static_cast<unsigned>(n->context->serial), n->context->multiplier,
                static_cast<unsigned>(trail_length(n->trail)), n->position ? 1u : 0u);
    indent(level);
    std::printf("-----end node at %x------\n", node_id(n));
    for (const link_node *c = n->first_child; c; c = c->next_sibling)
        dump_node(c, level + 1);
}

void dump_tree(const lur_state *s)
{
    std::printf("***********\n");
    if (s->root)
        dump_node(s->root, 0);
    std::printf("***********\n");
}

// ---- Depth measures and the bound test

bool bound_ok(link_node *n, lur_state *s)
{
    int d =
        s->target ? n->target_dist : (n->near_poss_nuc != -1 ? n->near_poss_nuc : n->farthest_sat);
    if (d >= parm(MAX_UR_DEPTH)) {
        s->depth_hits++;
        if (s->trace)
            std::printf("max ur depth hit # %d  ", s->depth_hits);
        return false;
    }
    // Each open goal needs at least one more clash, so the sum is the least size the finished
    // deduction can have. With 3 clashes made, 2 goals open and a maximum of 4, 5 > 4 ends the
    // branch now.
    if (s->res_count + s->open_lits > parm(MAX_UR_DEDUCTION_SIZE)) {
        s->size_hits++;
        if (s->trace)
            std::printf("max ur ded size hit # %d  ", s->size_hits);
        return false;
    }
    return true;
}

// Every node of n's subtree gets value + its depth below n.
void set_subtree_dist(link_node *n, int value)
{
    n->target_dist = value;
    for (link_node *c = n->first_child; c; c = c->next_sibling)
        set_subtree_dist(c, value + 1);
}

// A target was made among n's children: distances to it on the way up.
void recompute_target_dist(link_node *n, const lur_state *s)
{
    int level = 0;
    for (link_node *x = n; x && x != s->root; x = x->parent, level++) {
        x->target_dist = level;
        for (link_node *later = x->next_sibling; later; later = later->next_sibling)
            later->target_dist = level;
        for (link_node *earlier = x->prev_sibling; earlier; earlier = earlier->prev_sibling)
            set_subtree_dist(earlier, level);
    }
}

// ---- Finding a clash

// Renumbers the variables of t from 0 in order of first occurrence.
bool renumber_goal(term *t, int *map, int *count)
{
    if (t->kind == VARIABLE) {
        for (int i = 0; i < *count; i++)
            if (map[i] == t->var_num) {
                t->var_num = static_cast<unsigned short>(i);
                return true;
            }
        if (*count == MAX_VARS)
            return false;
        map[*count] = t->var_num;
        t->var_num = static_cast<unsigned short>((*count)++);
        return true;
    }
    for (rel *r = t->first_arg; r; r = r->next_arg)
        if (!renumber_goal(r->arg, map, count))
            return false;
    return true;
}

// Whether a stored atom of root that matches onto t belongs to a one-literal clause
// accepted by the filter; the first such atom is returned.
term *unit_matching(term *t, is_tree *root, bool (*accept)(const clause *))
{
    context *ctx = get_context();
    fsub_pos *pos = nullptr;
    term *found = nullptr;
    // A one-literal clause's atom is the leading one.
    for (term *a = is_next_candidate(t, ctx, root, &pos, true); a;
         a = is_next_candidate(nullptr, ctx, root, &pos, true)) {
        if (accept(literal_of(a)->clause)) {
            found = a;
            // Leaving the loop early abandons a retrieval in progress, which has to be cancelled
            // before its context is freed.
            is_cancel_retrieval(pos, ctx);
            break;
        }
    }
    free_context(ctx);
    return found;
}

bool subsuming_unit(const clause *c)
{
    if (literal_count(c) != 1)
        return false;
    return (flag(LINKED_SUB_UNIT_USABLE) && c->owner_list == usable) ||
           (flag(LINKED_SUB_UNIT_SOS) && c->owner_list == sos);
}

// Unlike subsuming_unit, it accepts a unit from whichever list it is on.
bool deleting_unit(const clause *c)
{
    return literal_count(c) == 1;
}

// The clashed literal is left out because it is resolved away and cannot become the conclusion.
bool other_target(const clause *c, const literal *clashed)
{
    for (const literal *l = c->literals; l; l = l->next)
        if (l != clashed && l->is_target)
            return true;
    return false;
}

// The role test of a candidate literal; sets *target_here.
bool role_accepts(const literal *cand, const link_node *n, lur_state *s, bool *target_here)
{
    const clause *k = cand->clause;
    *target_here = false;
    if (k->linked_role == LINK)
        return true;
    if (s->target) {
        if (k->linked_role == NUCLEUS) {
            if (s->trace)
                std::printf("brought NUC is TRASHED .. already have tar\n");
            return false;
        }
        return true;
    }
    bool has_target = other_target(k, cand);
    // A target brought in here must lie within reach of the deepest satellite already built, which
    // is what farthest_sat measures once take_farthest_sat has raised it.
    bool depth_ok = n->farthest_sat < parm(MAX_UR_DEPTH);
    if (k->linked_role == NUCLEUS) {
        if (!has_target) {
            if (s->trace)
                std::printf("NUC in on only tar TRASHED\n");
            return false;
        }
        if (!depth_ok) {
            s->depth_hits++;
            if (s->trace)
                std::printf("NUC failed depth check TRASHED\n");
            return false;
        }
        *target_here = true;
        return true;
    }
    // Past the depth limit the clause is still used, but its target marks are ignored and the hit
    // is counted.
    if (has_target) {
        if (depth_ok)
            *target_here = true;
        else
            s->depth_hits++;
    }
    return true;
}

// The first attempt's checks of n's goal instance: true when a unit subsumes it (the
// branch is pruned); sets *deleter to a unit that deletes it.
bool first_checks(link_node *n, lur_state *s, term **deleter)
{
    *deleter = nullptr;
    int sign = literal_of(n->goal_literal)->sign;
    // With no target and one open goal, that goal is all that is left of the deduction, so a known
    // unit of the same sign that subsumes it makes further work on it pointless. Requiring a clash
    // keeps the given clause itself from being tested.
    if (!s->target && s->open_lits == 1 && s->res_count > 0 &&
        (flag(LINKED_SUB_UNIT_USABLE) || flag(LINKED_SUB_UNIT_SOS))) {
        if (flag(FOR_SUB_FPA))
            std::printf("FPA indexing not supported for linked res subsumable unit");
        else if (unit_matching(n->goal_instance, sign ? pos_is_tree : neg_is_tree, subsuming_unit))
            return true;
    }
    // Deletion looks in the index of the opposite sign, whereas the subsumption test above uses
    // the goal's own sign.
    if (flag(LINKED_UNIT_DEL) && s->res_count > 0) {
        if (flag(FOR_SUB_FPA))
            std::printf("FPA indexing not supported for linked res linked_unit_del");
        else
            *deleter =
                unit_matching(n->goal_instance, sign ? neg_is_tree : pos_is_tree, deleting_unit);
    }
    return false;
}

void trace_attempt(const link_node *n, const lur_state *s)
{
    std::printf("attempting to find clash for term ");
    print_term(stdout, n->goal_instance ? n->goal_instance : n->goal_literal);
    std::printf(" in clause ");
    print_link_clause(literal_of(n->goal_literal)->clause);
    std::printf(" first time = %c res_count = %d\n", n->first ? 'T' : 'F', s->res_count);
}

// Looks for the next clash of n: the literal clashed with (null: none) and whether
// it brings the target.
literal *find_clash(link_node *n, lur_state *s, bool *target_here)
{
    *target_here = false;
    context *parent_ctx = n->parent->context;
    if (n->first) {
        if (n->goal_instance)
            zap_term(n->goal_instance);
        n->goal_instance = apply(n->goal_literal, parent_ctx);
        n->unit_deleted = 0;
        if (s->trace)
            trace_attempt(n, s);
        term *deleter = nullptr;
        if (first_checks(n, s, &deleter))
            return nullptr;
        if (deleter) {
            stats[UNIT_DELETION_COUNT]++;
            n->unit_deleted = 1;
            // The unit matches onto the goal without binding the goal's variables, so no trail is
            // kept and no alternative is needed. The main loop sees unit_deleted and does not
            // search this node again when the search returns to it.
            return literal_of(deleter);
        }
        n->first = 0;
        int map[MAX_VARS];
        int count = 0;
        // Only the copy used for the query is renumbered. The unification below takes goal_literal
        // in the parent's context, so that its bindings reach the rest of the tree.
        if (!renumber_goal(n->goal_instance, map, &count))
            tree_fault("unable to renumber vas in fist_unifiable()\n");
        // Resolution needs a literal of the opposite sign, so a positive goal is looked up among
        // the negative ones.
        fpa_table *index = literal_of(n->goal_literal)->sign ? clash_neg_index : clash_pos_index;
        n->position = fpa_build_query(n->goal_instance, QUERY_UNIFY, parm(FPA_LITERALS), index);
    } else {
        if (s->trace)
            trace_attempt(n, s);
        // The previous clash's bindings must go before another candidate is unified, or they would
        // restrict the new attempt.
        undo_trail(n->trail);
        n->trail = nullptr;
    }
    // The index only proposes candidates. The role test comes first, and unify then decides
    // whether the atoms really clash.
    for (term *a; (a = fpa_next_candidate(n->position, 0)) != nullptr;) {
        literal *cand = literal_of(a);
        bool here = false;
        if (!role_accepts(cand, n, s, &here))
            continue;
        if (unify(n->goal_literal, parent_ctx, a, n->context, &n->trail)) {
            if (s->trace) {
                std::printf("clashed against term: ");
                print_term(stdout, a);
                std::printf("  in clause  ");
                print_link_clause(cand->clause);
                std::printf("\n");
            }
            *target_here = here;
            return cand;
        }
    }
    n->position = nullptr; // run to its end and released
    return nullptr;
}

// ---- Moving through the tree

// n clashed with the literal clashed of clause k: its children, one per other literal.
void expand(link_node *n, literal *clashed, bool target_here, lur_state *s)
{
    clause *k = clashed->clause;
    int lits = literal_count(k);
    s->res_count++;
    // The goal is closed, the clause's other literals are opened, and a target among them is not
    // counted. With 2 goals open, a three-literal clause that brings a target gives 2 - 1 + 2 - 1
    // = 2.
    s->open_lits = s->open_lits - 1 + (lits - 1) - (target_here ? 1 : 0);
    n->current_clause = k;
    if (lits <= 1)
        return;
    link_node *prev = nullptr;
    bool made_target = false;
    for (literal *l = k->literals; l; l = l->next) {
        if (l == clashed)
            continue;
        link_node *c = new_child(n, l->atom);
        if (prev) {
            prev->next_sibling = c;
            c->prev_sibling = prev;
        } else {
            n->first_child = c;
        }
        prev = c;
        // The first marked literal becomes the target; back_up moves on to the later ones.
        if (target_here && !made_target && l->is_target) {
            if (s->target)
                tree_fault("ERROR: constructing children told target here with already "
                           "target set\n");
            s->target = c;
            made_target = true;
        }
    }
    if (target_here && !made_target)
        tree_fault("ERROR: constructing children told target here and target not found here\n");
    int max_depth = parm(MAX_UR_DEPTH);
    for (link_node *c = n->first_child; c; c = c->next_sibling) {
        c->farthest_sat = n->farthest_sat + 1;
        c->back_up = -1;
        if (made_target)
            c->target_dist = -1;
        else if (s->target)
            c->target_dist = n->target_dist + 1;
        // The value is 0 if a later sibling could still take a nucleus, 1 if a later sibling of n
        // could, and otherwise one more than n's own value. If n has 1 and no later sibling, its
        // last child gets 2; if n has -1, that child gets -1 too.
        if (c->next_sibling && c->farthest_sat < max_depth)
            c->near_poss_nuc = 0;
        else if (n->next_sibling && n->farthest_sat < max_depth)
            c->near_poss_nuc = 1;
        else if (n->near_poss_nuc == -1)
            c->near_poss_nuc = -1;
        else
            c->near_poss_nuc = n->near_poss_nuc + 1;
    }
    // The target has changed the measure for nodes already in the tree, so their distances are set
    // again.
    if (made_target)
        recompute_target_dist(n, s);
}

int largest_child_back_up(const link_node *a)
{
    int m = -1;
    for (const link_node *c = a->first_child; c; c = c->next_sibling)
        if (c->back_up > m)
            m = c->back_up;
    return m;
}

// The node after n in depth-first order, the target skipped; the nodes passed on the
// way get their back_up. Null when the climb passes the root.
link_node *next_node(link_node *n, lur_state *s)
{
    link_node *c = n->first_child;
    // The second test keeps a null child from being taken for the target when there is no target.
    if (c == s->target && c)
        c = c->next_sibling;
    if (c)
        return c;
    link_node *m = n;
    for (;;) {
        // m's subtree is done: a leaf gets 0, a node whose only child is the target 0
        // as well (1 + the target's -1).
        m->back_up = m->first_child ? 1 + largest_child_back_up(m) : 0;
        link_node *next = m->next_sibling;
        if (next == s->target && next)
            next = next->next_sibling;
        if (next)
            return next;
        link_node *a = m->parent;
        if (!a)
            return nullptr;
        a->back_up = 1 + largest_child_back_up(a);
        if (a == s->root)
            return nullptr;
        m = a;
    }
}

// Follows bindings from t in c to an unbound variable or a non-variable.
void deref(const term **t, const context **c)
{
    while ((*t)->kind == VARIABLE && *c && (*c)->terms[(*t)->var_num]) {
        const context *next = (*c)->contexts[(*t)->var_num];
        *t = (*c)->terms[(*t)->var_num];
        *c = next;
    }
}

// Compares two terms as instances without building them. Unbound variables are equal only if both
// number and context agree, since the same number in two contexts names two variables.
bool identical_under(const term *t1, const context *c1, const term *t2, const context *c2)
{
    deref(&t1, &c1);
    deref(&t2, &c2);
    if (t1->kind != t2->kind)
        return false;
    if (t1->kind == VARIABLE)
        return t1->var_num == t2->var_num && c1 == c2;
    if (t1->sym_num != t2->sym_num)
        return false;
    const rel *a = t1->first_arg;
    const rel *b = t2->first_arg;
    for (; a && b; a = a->next_arg, b = b->next_arg)
        if (!identical_under(a->arg, c1, b->arg, c2))
            return false;
    return !a && !b;
}

// Whether m's goal is, under the current bindings, the goal of one of its ancestors.
bool in_ancestry(const link_node *m, const lur_state *s)
{
    int sign = literal_of(m->goal_literal)->sign;
    for (const link_node *a = m->parent; a && a != s->root; a = a->parent) {
        if (!a->goal_literal || literal_of(a->goal_literal)->sign != sign)
            continue;
        if (identical_under(m->goal_literal, m->parent->context, a->goal_literal,
                            a->parent->context))
            return true;
    }
    return false;
}

// Raises m's value to the greatest back_up among its earlier siblings, so that a nucleus clashed
// at m is judged against the satellites built beside it. If m has 2 and the siblings have 0 and 4,
// m gets 4. Siblings before m must be finished; only the target is exempt.
void take_farthest_sat(link_node *m, const lur_state *s)
{
    link_node *p = m->parent;
    link_node *c = p->first_child;
    for (; c && c != m; c = c->next_sibling) {
        if (c != s->target && c->back_up < 0)
            tree_fault("ERROR: found non_target back_up < 0\n");
        if (c->back_up > m->farthest_sat)
            m->farthest_sat = c->back_up;
    }
    if (!c)
        tree_fault("ERROR: left_sibling chain to NULL\n");
}

// Back-up from n: the node to go on with, or null when the search is over.
link_node *back_up(link_node *n, lur_state *s)
{
    if (n->first_child)
        tree_fault("attempted to back up from a node with a child\n");
    reset_node(n);
    n->first = 1;
    n->current_clause = nullptr;
    n->unit_deleted = 0;

    link_node *earlier = n->prev_sibling;
    if (earlier && earlier == s->target)
        earlier = earlier->prev_sibling;
    if (earlier) {
        // Drops what take_farthest_sat added, because the earlier siblings are about to change.
        n->farthest_sat = n->parent->farthest_sat + 1;
        link_node *r = last_in_subtree(earlier);
        // The target was not clashed, so there is nothing to retry at it; the search backs up once
        // more from there.
        if (r == s->target)
            return back_up(r, s);
        // The clash at r is withdrawn, so its goal is open again. Its query position is kept, and
        // find_clash goes on from there.
        s->open_lits++;
        s->res_count--;
        r->current_clause = nullptr;
        return r;
    }

    link_node *p = n->parent;
    // With no earlier sibling but the target, this is the parent's first child either way, where
    // work on the siblings restarts.
    link_node *first = n->prev_sibling ? n->prev_sibling : n; // the target, or n
    bool target_among = s->target && s->target->parent == p;
    if (target_among) {
        link_node *t = s->target->next_sibling;
        while (t && !literal_of(t->goal_literal)->is_target)
            t = t->next_sibling;
        if (t) {
            // The old target becomes a goal as the new one stops being one, so open_lits stays the
            // same.
            s->target = t;
            return first;
        }
        s->target = nullptr;
        // A BOTH clause may also serve as a satellite, so its children are tried once more with
        // the former target as an ordinary goal.
        if (p->current_clause->linked_role == BOTH) {
            s->open_lits++;
            return first;
        }
    }
    // Takes back the goals that expand opened. For three literals with a target this adds 1 - 3 +
    // 1 = -1, and reopening p's goal below adds 1, giving 0, the same net change as expand made.
    s->open_lits += (target_among ? 1 : 0) - literal_count(p->current_clause) + 1;
    free_children(p);
    if (p == s->root) {
        free_node(p);
        s->root = nullptr;
        return nullptr;
    }
    s->res_count--;
    s->open_lits++;
    p->current_clause = nullptr;
    return p;
}

// ---- Conclusions

void push_history(int_ptr ***tail, int value)
{
    int_ptr *p = new_int_ptr();
    p->i = value;
    **tail = p;
    *tail = &p->next;
}

// The ids of the clauses used below n: its clash clause, then each child's part.
void node_history(const link_node *n, const lur_state *s, int_ptr ***tail)
{
    if (n->first_child) {
        push_history(tail, n->current_clause->id);
        for (const link_node *c = n->first_child; c; c = c->next_sibling)
            node_history(c, s, tail);
        return;
    }
    if (n == s->target)
        return;
    if (n->unit_deleted)
        push_history(tail, UNIT_DEL_RULE);
    push_history(tail, n->current_clause->id);
}

// Must run while the bindings are still in force, since the target's instance is built from its
// parent's context. Without a target the result is the empty clause.
void conclude(lur_state *s)
{
    clause *r = get_clause();
    if (s->target) {
        const literal *tl = literal_of(s->target->goal_literal);
        literal *l = get_literal();
        l->clause = r;
        l->sign = tl->sign;
        l->atom = apply(s->target->goal_literal, s->target->parent->context);
        set_atom_type(l->atom, atom_type(tl->atom));
        l->atom->contained_in = l;
        r->literals = l;
        set_literal_counts(r);
    }
    set_literal_counts(r);
    int_ptr **tail = &r->history;
    push_history(&tail, LINKED_UR_RES_RULE);
    push_history(&tail, s->given->id);
    node_history(s->root->first_child, s, &tail);
    if (s->trace) {
        std::printf("resolvent =  ");
        if (r->literals) {
            print_term(stdout, r->literals->atom);
            std::printf("\n");
        } else {
            std::printf("[]\n");
        }
    }
    stats[GENERATED_COUNT]++;
    stats[LINKED_UR_RES_GENERATED]++;
    // Stops this clock while the sink works, so its time is not charged to linked UR.
    clock_pause outside(LINKED_UR_TIME);
    resolvent_sink(r);
}

// After a conclusion: the node to go on with.
link_node *after_conclusion(link_node *n, lur_state *s)
{
    link_node *c = n->first_child;
    if (c) {
        if (c != s->target)
            tree_fault("ERROR: forward failed, has first_child that's NOT tar\n");
        if (c->next_sibling || c->prev_sibling || c->first_child)
            tree_fault("ERROR: forward failed with target child (has sibs)\n");
        s->target = nullptr;
        if (n->current_clause->linked_role == BOTH) {
            s->open_lits++;
            return c;
        }
        free_node(c);
        n->first_child = nullptr;
    }
    s->res_count--;
    s->open_lits++;
    n->current_clause = nullptr;
    return n;
}

} // namespace

// A given clause that is not a unit is ignored. The root stands for the given clause and holds the
// context of its variables; its one child has the given literal as goal. Each round then clashes
// the current goal and moves forward, or backs up, until back_up has freed the whole tree.
void linked_ur_res(clause *given)
{
    if (!given->literals || given->literals->next)
        return;
    clock_guard timing(LINKED_UR_TIME);
    lur_state s{};
    s.given = given;
    s.trace = flag(LINKED_UR_TRACE) != 0;
    if (s.trace) {
        std::printf("********entering Linked UR\n");
        print_mem_short();
        std::printf("***********\n");
    }
    s.root = new_node("ERROR: couldn't get link node for dummy\n",
                      "ERROR: couldn't get context for dummy node\n");
    s.root->node_kind = LINK_ROOT_NODE;
    s.root->current_clause = given;
    link_node *g =
        new_node("couldn't get given link_node\n", "ERROR: couldn't get context for given node\n");
    g->node_kind = LINK_GIVEN_NODE;
    g->parent = s.root;
    g->goal_literal = given->literals->atom;
    s.root->first_child = g;
    s.open_lits = 1;
    s.res_count = 0;
    if (s.trace) {
        std::printf("********tree before BIG loop open lit %d nres %d\n", s.open_lits, s.res_count);
        dump_tree(&s);
    }

    link_node *n = g;
    while (n) {
        literal *clashed = nullptr;
        bool target_here = false;
        // A unit-deleted node has no alternatives, and a node beyond the limits is not searched;
        // both count as failures and lead to back_up.
        if (!n->unit_deleted && bound_ok(n, &s))
            clashed = find_clash(n, &s, &target_here);
        if (!clashed) {
            if (s.trace)
                std::printf("-- FAIL --\n");
            n = back_up(n, &s);
        } else {
            expand(n, clashed, target_here, &s);
            link_node *m = next_node(n, &s);
            if (m) {
                // A node reached by moving forward must not have been tried yet, which is why
                // back_up sets first again on the nodes it leaves.
                if (!m->first) {
                    std::printf("ERROR: moved forward to %x first = FALSE\n", node_id(m));
                    exit_with(ABNORMAL_END_EXIT);
                }
                if (in_ancestry(m, &s)) {
                    if (s.trace) {
                        std::printf("did not attempt to resolve ");
                        print_term(stdout, m->goal_literal);
                        std::printf(" ... appears in ancestry\n");
                    }
                    n = back_up(m, &s);
                } else {
                    take_farthest_sat(m, &s);
                    n = m;
                }
            } else {
                if (s.trace)
                    std::printf("***RESOLVED AWAY TREE curr_node at %x target at %x open lit %d "
                                "nres %d\n",
                                node_id(n), node_id(s.target), s.open_lits, s.res_count);
                conclude(&s);
                n = after_conclusion(n, &s);
            }
        }
        if (s.trace) {
            std::printf("***tree end BIG loop curr_node %x tar %x open lit %d\n", node_id(n),
                        node_id(s.target), s.open_lits);
            dump_tree(&s);
        }
    }

    // The root is null by now, so this dump shows an empty tree, and both counters should be read
    // as the state after the last withdrawal.
    if (s.trace) {
        std::printf("********tree leaving linked UR open lit %d nres %d\n", s.open_lits,
                    s.res_count);
        dump_tree(&s);
        print_mem_short();
    }
    if (s.depth_hits > 0)
        std::printf("** HIT maximum linked UR depth %d times\n", s.depth_hits);
    if (s.size_hits > 0)
        std::printf("** HIT maximum linked UR deduction size %d times\n", s.size_hits);
    stats[LINKED_UR_DEPTH_HITS] += s.depth_hits;
    stats[LINKED_UR_DEDUCT_HITS] += s.size_hits;
}

// Call it between runs, not during one, since node numbers identify the nodes in a trace.
void reset_linked_ur()
{
    node_counter = 0;
}

} // namespace tarlo
