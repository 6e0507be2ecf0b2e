// Linked UR resolution.
#include "inference/linked_ur.h"

#include "clause/clause.h"
#include "core/pool.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/term_print.h"
#include "options/options.h"

namespace tarlo {

namespace {

typed_pool<link_node, POOL_LINK_NODE> link_node_pool;

// Role named by a tag predicate, or 0 when the atom is no link tag.
int tag_role(const term *atom)
{
    if (atom->kind == VARIABLE)
        return 0;
    const char *name = symbol_name(atom->sym_num);
    if (str_equal(name, "$NUCLEUS"))
        return NUCLEUS;
    if (str_equal(name, "$LINK"))
        return LINK;
    if (str_equal(name, "$BOTH"))
        return BOTH;
    return str_equal(name, "$SATELLITE") ? SATELLITE : 0;
}

} // namespace

int process_link_tag(clause *c, std::FILE *fp)
{
    literal *tag = c->literals;
    if (!tag)
        return 0;
    int target_all = flag(LINKED_TARGET_ALL) ? 1 : 0;
    for (literal *l = tag; l; l = l->next)
        l->is_target = static_cast<unsigned char>(target_all);
    term *atom = tag->atom;
    int role = tag_role(atom);
    if (!role) {
        c->linked_role = SATELLITE;
        return 0;
    }
    c->linked_role = static_cast<signed char>(role);
    if (term_arity(atom) != 1 || !is_proper_list(atom->first_arg->arg)) {
        std::fprintf(fp, "ERROR, argument of link tag is not a list: ");
        print_term(fp, atom);
        std::fprintf(fp, "\n");
        return 1;
    }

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

link_node *get_link_node()
{
    link_node *p = link_node_pool.get();
    p->first = 1;
    p->near_poss_nuc = -1;
    p->back_up = -1;
    return p;
}

void free_link_node(link_node *p)
{
    link_node_pool.put(p);
}

} // namespace tarlo
