// The hot list. Its clauses are numbered but not shared and live only in the hot
// indexes; hot-list inference swaps those in for the inference indexes, so that the
// ordinary rules find hot clauses as their only partners.
#include "strategy/hot.h"

#include <cstdio>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "core/share.h"
#include "core/term.h"
#include "index/fpa.h"
#include "inference/para.h"
#include "inference/resolve.h"
#include "inference/ur.h"

namespace tarlo {

fpa_table *hot_clash_pos_index = nullptr;
fpa_table *hot_clash_neg_index = nullptr;
fpa_table *hot_para_into_index = nullptr;
fpa_table *hot_para_from_index = nullptr;

namespace {

// The inference indexes, their hot counterparts and the inference indexes saved
// while the hot ones are current, side by side.
constexpr int INDEX_COUNT = 4;
fpa_table **const inference_index[INDEX_COUNT] = {&clash_pos_index, &clash_neg_index,
                                                  &para_into_index, &para_from_index};
fpa_table **const hot_index[INDEX_COUNT] = {&hot_clash_pos_index, &hot_clash_neg_index,
                                            &hot_para_into_index, &hot_para_from_index};
fpa_table *saved_index[INDEX_COUNT];
bool installed = false;

// Links marked for paramodulation into the clause of hot-list inference, cleared
// afterwards. Kept between calls so that it stops allocating once it has grown.
std::vector<rel *> into_marks;

int_ptr *copy_history(const int_ptr *h)
{
    int_ptr *first = nullptr;
    int_ptr **link = &first;
    for (; h; h = h->next) {
        int_ptr *p = new_int_ptr();
        p->i = h->i;
        *link = p;
        link = &p->next;
    }
    return first;
}

// Paramodulation into c with c's into-positions marked for the walk only.
void para_into_unindexed(clause *c)
{
    into_marks.clear();
    mark_into_positions_unindexed(c, &into_marks);
    para_into_given(c);
    for (rel *r : into_marks)
        clear_clashable(r);
    into_marks.clear();
}

// Resolvents made while the hot indexes are in place take the given clause's heat.
[[maybe_unused]] const bool hot_test_installed = (hot_inference_test = hot_indexes_installed, true);

} // namespace

void hot_indexes_create()
{
    if (hot_clash_pos_index)
        return;
    for (int i = 0; i < INDEX_COUNT; i++)
        saved_index[i] = *inference_index[i];
    for (int i = 0; i < INDEX_COUNT; i++)
        *hot_index[i] = fpa_new_table();
}

void hot_indexes_install()
{
    for (int i = 0; i < INDEX_COUNT; i++)
        *inference_index[i] = *hot_index[i];
    installed = true;
}

void hot_indexes_restore()
{
    for (int i = 0; i < INDEX_COUNT; i++)
        *inference_index[i] = saved_index[i];
    installed = false;
}

bool hot_indexes_installed()
{
    return installed;
}

void hot_index_clause(clause *c)
{
    if (installed) {
        index_clash_literals(c);
        return;
    }
    hot_indexes_install();
    index_clash_literals(c);
    hot_indexes_restore();
}

void hot_list_add(clause *c)
{
    clause *copy = duplicate_clause(c);
    copy->history = copy_history(c->history);
    copy->heat = c->heat;
    register_clause_id(copy);
    if (!first_clause(hot))
        hot_indexes_create();
    hot_index_clause(copy);
    append_clause(hot, copy);
    stats[HOT_SIZE]++;
    std::printf("\nHOT NEW CLAUSE!: ");
    print_clause(stdout, copy);
    std::printf("\n");
}

void hot_inference(clause *c)
{
    if (c->heat >= parm(HEAT))
        return;
    clock_guard timing(HOT_TIME);
    hot_indexes_install();
    if (flag(BINARY_RES))
        resolve_binary(c);
    if (flag(HYPER_RES))
        resolve_hyper(c);
    if (flag(NEG_HYPER_RES))
        resolve_neg_hyper(c);
    if (flag(UR_RES))
        resolve_ur(c);
    if (flag(PARA_INTO))
        para_into_unindexed(c);
    if (flag(PARA_FROM))
        para_from_given(c);
    hot_indexes_restore();
}

void reset_hot()
{
    hot_clash_pos_index = nullptr;
    hot_clash_neg_index = nullptr;
    hot_para_into_index = nullptr;
    hot_para_from_index = nullptr;
    for (fpa_table *&t : saved_index)
        t = nullptr;
    installed = false;
    into_marks.clear();
    hot_inference_test = hot_indexes_installed;
}

} // namespace tarlo
