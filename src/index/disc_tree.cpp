// The parts of the discrimination trees that need no knowledge of the node type.
#include "index/disc_tree.h"

namespace tarlo {

void disc_push_atom(term_ptr **atoms, term *atom)
{
    term_ptr *tp = new_term_ptr();
    tp->t = atom;
    tp->next = *atoms;
    *atoms = tp;
}

bool disc_unlink_atom(term_ptr **atoms, const term *atom)
{
    term_ptr **link = atoms;
    while (*link && (*link)->t != atom)
        link = &(*link)->next;
    if (!*link)
        return false;
    term_ptr *gone = *link;
    *link = gone->next;
    free_term_ptr(gone);
    return true;
}

void disc_faults::report(const char *what, const void *n, int label, int kind)
{
    count++;
    if (fp)
        std::fprintf(fp, "%s: %s (node %p, label %d, kind %d)\n", check, what, n, label, kind);
}

} // namespace tarlo
