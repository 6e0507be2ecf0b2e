// Hints.
#include "strategy/hints.h"

#include "base/clocks.h"
#include "base/options.h"
#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "clause/weight.h"
#include "core/pool.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

// A hint's record, chained in the order of attachment. A hint clause has no history,
// and keeping the records here leaves the clause record as it is.
struct hint_record
{
    // The key of the record, compared by address, so two equal hints have separate records and
    // weights.
    const clause *hint;
    hint_weights w;
    hint_record *next;
};

hint_record *first_record = nullptr;
hint_record *last_record = nullptr;
// Where the last successful lookup ended, a shortcut for find_record only.
hint_record *last_found = nullptr;
// Records given up by clear_hint_weights, reused before new ones are allocated.
hint_record *spare_records = nullptr;

hint_record *find_record(const clause *h)
{
    // Hints are mostly looked up one after another, so the record found last and its successor are
    // tried first. A walk in the order of attachment then takes a step or two per hint instead of
    // a scan. A miss leaves last_found as it was.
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

// Sets c's pick weight to weight unless it is "no weight", then adds add (summed wide
// and clamped: two large weights must not wrap).
void apply_hint_weight(clause *c, int weight, int add)
{
    // With weight 5 and add 2 the result is 7; with NO_HINT_WEIGHT, a pick weight of 10 and add -3
    // it is also 7.
    long long w = weight != NO_HINT_WEIGHT ? weight : c->selection_weight;
    c->selection_weight = clamp_weight(w + add);
}

// Appends a label attribute to c sharing the value of the hint's label.
void pass_label(clause *c, const clause *h)
{
    const cl_attribute *label = nullptr;
    // Only the hint's first label is passed on. A label c already has stays, as the new one goes
    // to the end.
    for (const cl_attribute *a = h->attributes; a; a = a->next)
        if (a->slot == LABEL_ATTR) {
            label = a;
            break;
        }
    if (!label)
        return;
    cl_attribute *n = get_cl_attribute();
    n->slot = LABEL_ATTR;
    // Only the pointer is copied; the text belongs to the symbol table. The link needs no setting,
    // since nodes come from the pool zeroed.
    n->value.s = label->value.s;
    cl_attribute **link = &c->attributes;
    while (*link)
        link = &(*link)->next;
    *link = n;
}

// Whether hint h, with weights w, applies to c; if so c's weight has been changed.
bool apply_hint(clause *c, const clause *h, const hint_weights *w)
{
    // a means the hint subsumes c, b that c subsumes the hint. Each costly test runs only if some
    // weight in use depends on it.
    bool a = (w->fsub_used || w->equiv_used) && clause_subsumes(h, c);
    bool b = (w->bsub_used || w->equiv_used) && clause_subsumes(c, h);
    // Equivalence is tried first, as it implies both other cases. If its weights are not in use,
    // an equivalent clause falls through to the fsub weights, then to the bsub weights.
    if (w->equiv_used && a && b)
        apply_hint_weight(c, w->equiv_wt, w->equiv_add_wt);
    else if (w->fsub_used && a)
        apply_hint_weight(c, w->fsub_wt, w->fsub_add_wt);
    else if (w->bsub_used && b)
        apply_hint_weight(c, w->bsub_wt, w->bsub_add_wt);
    else
        return false;
    return true;
}

} // namespace

hint_weights *attach_hint_weights(clause *h)
{
    // A second call for the same hint returns its record with the weights unchanged. Records do
    // not move, so the pointer stays good until the records are cleared or reset.
    if (hint_record *r = find_record(h))
        return &r->w;
    hint_record *r = spare_records;
    if (r)
        spare_records = r->next;
    else
        r = static_cast<hint_record *>(tp_alloc(static_cast<int>(sizeof(hint_record))));
    r->hint = h;
    // A reused record still holds the weights and link of its former hint, so both are set anew; a
    // stale link would join the spare chain to the live one.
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
        // The whole chain goes in front of the spare records in one step. last_found must be
        // dropped too, or a lookup could start from a spare record.
        last_record->next = spare_records;
        spare_records = first_record;
    }
    first_record = last_record = last_found = nullptr;
}

void prepare_hint(clause *h)
{
    hint_weights *w = attach_hint_weights(h);
    // Parameters give the defaults and the hint's own attributes then override them; of a repeated
    // attribute the last one counts.
    w->fsub_wt = parm(FSUB_HINT_WT);
    w->bsub_wt = parm(BSUB_HINT_WT);
    w->equiv_wt = parm(EQUIV_HINT_WT);
    w->fsub_add_wt = parm(FSUB_HINT_ADD_WT);
    w->bsub_add_wt = parm(BSUB_HINT_ADD_WT);
    w->equiv_add_wt = parm(EQUIV_HINT_ADD_WT);
    for (const cl_attribute *a = h->attributes; a; a = a->next) {
        switch (a->slot) {
        case FSUB_HINT_WT_ATTR:
            w->fsub_wt = a->value.i;
            break;
        case BSUB_HINT_WT_ATTR:
            w->bsub_wt = a->value.i;
            break;
        case EQUIV_HINT_WT_ATTR:
            w->equiv_wt = a->value.i;
            break;
        case FSUB_HINT_ADD_WT_ATTR:
            w->fsub_add_wt = a->value.i;
            break;
        case BSUB_HINT_ADD_WT_ATTR:
            w->bsub_add_wt = a->value.i;
            break;
        case EQUIV_HINT_ADD_WT_ATTR:
            w->equiv_add_wt = a->value.i;
            break;
        default:
            break;
        }
    }
    // Worked out after the attributes are read. An add weight alone is enough: no weight with add
    // 5 makes the kind used.
    w->fsub_used = w->fsub_wt != NO_HINT_WEIGHT || w->fsub_add_wt != 0;
    w->bsub_used = w->bsub_wt != NO_HINT_WEIGHT || w->bsub_add_wt != 0;
    w->equiv_used = w->equiv_wt != NO_HINT_WEIGHT || w->equiv_add_wt != 0;
    if (!w->fsub_used && !w->bsub_used && !w->equiv_used) {
        std::printf("\n%cWARNING, hint will not be used, because no weights have been\n"
                    "set for it: ",
                    alert_char);
        print_hint(stdout, h);
    }
}

void adjust_weight_by_hints(clause *c)
{
    // Without hints there is nothing to time.
    if (!first_clause(hints))
        return;
    clock_guard timing(HINTS_TIME);
    // The first hint in list order that applies decides alone: c's weight changes at most once and
    // only that hint's label is passed on.
    for (const clause *h = first_clause(hints); h; h = h->next_in_list) {
        const hint_weights *w = hint_weights_of(h);
        if (w && apply_hint(c, h, w)) {
            pass_label(c, h);
            break;
        }
    }
}

bool subsumes_a_hint(const clause *c)
{
    // Weights are not consulted, so a hint that prepare_hint warned about still counts here.
    for (const clause *h = first_clause(hints); h; h = h->next_in_list)
        if (clause_subsumes(c, h))
            return true;
    return false;
}

void print_hint(std::FILE *fp, const clause *h)
{
    std::fprintf(fp, "%d [", h->id);
    if (const hint_weights *w = hint_weights_of(h)) {
        // Shows the weights of the kinds in use only; add weights are not printed.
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

void reset_hints()
{
    // Forgets the spare records as well, unlike clear_hint_weights, so that no earlier record is
    // reused.
    first_record = nullptr;
    last_record = nullptr;
    last_found = nullptr;
    spare_records = nullptr;
}

} // namespace tarlo
