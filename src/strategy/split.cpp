// Case-splitting requests are answered by a notice.
#include "strategy/split.h"

#include <cstdio>

#include "base/options.h"

namespace tarlo {

term *split_atom_list = nullptr;

void case_splitting_notice()
{
    std::printf("\nCase splitting is not compiled into this Tarlo.\n");
    std::fprintf(stderr, "%c\nCase splitting is not compiled into this Tarlo.\n", alert_char);
}

void reset_split()
{
    split_atom_list = nullptr;
}

} // namespace tarlo
