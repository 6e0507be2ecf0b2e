// The input command reader: reads commands up to the end of a stream, echoes and
// carries them out, and counts every error in input_error_count.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Back to start-up: no include open, no lex command or special unary operator seen.
void reset_commands();

// Reads and carries out every command of input; echoes and messages go to output.
void read_input_commands(std::FILE *input, std::FILE *output);
// The command term, then ".\n".
void echo_command(std::FILE *fp, const term *t);

} // namespace tarlo
