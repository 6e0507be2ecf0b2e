// The set, clear and assign commands of the input language, read from a command term
// and applied to the option tables.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// set(name) / clear(name): slot index, or -1 after a counted error.
int flag_command(std::FILE *fp, term *command, int value);
// assign(name, n): slot index, or -1 after a counted error.
int parameter_command(std::FILE *fp, term *command);

} // namespace tarlo
