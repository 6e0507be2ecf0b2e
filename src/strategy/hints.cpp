// Hints.
#include "strategy/hints.h"

#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/term_print.h"
#include "strategy/attributes.h"

namespace tarlo {

namespace {

// A hint's record, chained in the order of attachment. A hint clause has no history,
// and keeping the records here leaves the clause record as it is.
struct hint_record {
    const clause *hint;
    hint_weights w;
    hint_record *next;
};

hint_record *first_record = nullptr;
hint_record *last_record = nullptr;
hint_record *last_found = nullptr;
hint_record *spare_records = nullptr;

hint_record *find_record(const clause *h)
{
    if (last_found) {
        if (last_found->hint == h)
            return last_found;
        if (last_found->next && last_found->next->hint == h)
            return last_found = last_found->next;
    }
    for (hint_record *r = first_record; r; r = r->next)
        if (r->hint == h)
            return last_found = r;
    return nullptr;
}

} // namespace

hint_weights *attach_hint_weights(clause *h)
{
    if (hint_record *r = find_record(h))
        return &r->w;
    hint_record *r = spare_records;
    if (r)
        spare_records = r->next;
    else
        r = static_cast<hint_record *>(tp_alloc(static_cast<int>(sizeof(hint_record))));
    r->hint = h;
    r->w = hint_weights{0, 0, 0, NO_HINT_WEIGHT, NO_HINT_WEIGHT, NO_HINT_WEIGHT, 0, 0, 0};
    r->next = nullptr;
    if (last_record)
        last_record->next = r;
    else
        first_record = r;
    last_record = r;
    return &r->w;
}

hint_weights *hint_weights_of(const clause *h)
{
    hint_record *r = find_record(h);
    return r ? &r->w : nullptr;
}

void clear_hint_weights()
{
    if (last_record) {
        last_record->next = spare_records;
        spare_records = first_record;
    }
    first_record = last_record = last_found = nullptr;
}

void print_hint(std::FILE *fp, const clause *h)
{
    std::fprintf(fp, "%d [", h->id);
    if (const hint_weights *w = hint_weights_of(h)) {
        if (w->fsub_used)
            std::fprintf(fp, " fsub_wt=%d", w->fsub_wt);
        if (w->bsub_used)
            std::fprintf(fp, " bsub_wt=%d", w->bsub_wt);
        if (w->equiv_used)
            std::fprintf(fp, " equiv_wt=%d", w->equiv_wt);
    }
    std::fprintf(fp, "] ");
    term *t = output_rewrite(clause_to_term(h));
    print_term(fp, t);
    zap_term(t);
    if (h->attributes)
        print_attributes(fp, h->attributes);
    std::fprintf(fp, ".\n");
}

void print_hint_list(std::FILE *fp, const list *l)
{
    if (!l) {
        std::fprintf(fp, "(hints list nil)\n");
        return;
    }
    for (const clause *c = l->first; c; c = c->next_in_list)
        print_hint(fp, c);
    std::fprintf(fp, "end_of_list.\n");
}

} // namespace tarlo
