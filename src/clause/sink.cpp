// The hooks through which the lower layers hand work upward.
#include "clause/sink.h"

#include "base/stop.h"

namespace tarlo {

void (*new_clause_sink)(clause *c, int input_flag, list *l) = nullptr;
term *(*imd_condition_normal_form)(term *t) = nullptr;

void hand_new_clause(clause *c, int input_flag, list *l)
{
    TARLO_CHECK(new_clause_sink, "hand_new_clause, no clause pipeline installed.");
    new_clause_sink(c, input_flag, l);
}

} // namespace tarlo
