// Input list processing and the order of the inference rules.
#include "search/process.h"

#include <cstdio>

#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "options/options.h"
#include "search/commands.h"
#include "simplify/weight.h"
#include "unify/order.h"

namespace tarlo {

void apply_inference_rules(clause *)
{
    // The rules join here, in their fixed order, as they are built.
}

void process_input_lists()
{
    if (input_error_count == 0) {
        if (!lex_command_given)
            auto_lex_order();
        warn_option_conflicts();
        for (clause *c = first_clause(passive); c; c = c->next_in_list)
            index_literals(c);
        if (!flag(PROCESS_INPUT)) {
            for (clause *c = first_clause(usable); c; c = c->next_in_list) {
                index_clash_literals(c);
                index_literals(c);
            }
            for (clause *c = first_clause(sos); c; c = c->next_in_list)
                index_literals(c);
        }
        for (clause *c = first_clause(sos); c; c = c->next_in_list)
            c->selection_weight = flag(INPUT_SOS_FIRST)
                                      ? -MAX_INT
                                      : selection_weight_of(c, pick_weight_index);
    }
    std::printf("\n======= end of input processing =======\n");
    std::fflush(stdout);
}

} // namespace tarlo
