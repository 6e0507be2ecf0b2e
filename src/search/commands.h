// The input command reader: reads commands up to the end of a stream, echoes and
// carries them out, and counts every error in input_error_count.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Globals
// Set by lex; without it the symbols get the automatic order after input.
extern int lex_command_given;
// Set by special_unary; read by the term comparison.
extern int special_unary_seen;
// Back to start-up: no include open, no lex command or special unary operator seen.
void reset_commands();

// Reads and carries out every command of input; echoes and messages go to output.
void read_input_commands(std::FILE *input, std::FILE *output);
// The command term, then ".\n".
void echo_command(std::FILE *fp, const term *t);

} // namespace tarlo
