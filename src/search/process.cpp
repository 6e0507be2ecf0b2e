// Input list processing and the order of the inference rules.
#include "search/process.h"

#include <cstdio>

#include "options/options.h"

namespace tarlo {

void apply_inference_rules(clause *)
{
    // The rules join here, in their fixed order, as they are built.
}

void process_input_lists()
{
    if (input_error_count == 0)
        warn_option_conflicts();
    std::printf("\n======= end of input processing =======\n");
    std::fflush(stdout);
}

} // namespace tarlo
