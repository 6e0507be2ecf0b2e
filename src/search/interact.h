// Following and steering a running search: the command dialogue on the terminal, the
// choice of given clauses at the terminal, and the progress log for the display tool.
// Owns the display-tool log stream.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Longest word read as an answer at the terminal.
constexpr int MAX_ANSWER_WORD = 255;

// Globals
// The display-tool log; null until opened, and when it could not be created.
extern std::FILE *vizor_log;
// Back to start-up: the display-tool log closed.
void reset_interact();

// The command dialogue on /dev/tty; returns to the search, or exits with 111 on kill.
// Without a terminal, a notice on both streams and an immediate return.
void interact();
// The dialogue on the given terminal streams (interact() opens and closes them).
void interact_on(std::FILE *tty_in, std::FILE *tty_out);

// The next given clause as named at the terminal; null when the user ends the mode,
// when no terminal can be opened, or at end of file on the terminal.
clause *ask_given_clause();
// The same dialogue on the given terminal streams.
clause *ask_given_clause_on(std::FILE *tty_in, std::FILE *tty_out);

// Reads one blank-delimited word of at most MAX_ANSWER_WORD characters into word
// (MAX_ANSWER_WORD + 1 bytes); the rest of a longer word is consumed and *too_long set.
// 0 at end of file before any word.
int read_answer_word(std::FILE *fp, char *word, int *too_long);

// Opens "Vlog_<pid>" in the current folder, never following or replacing an existing
// file; on failure warns once on standard error and leaves the log null.
std::FILE *open_vizor_log();
// The progress record of one given clause (nothing when fp is null).
void write_vizor_record(std::FILE *fp);

// 1 when the option named shapes what the indexes hold, so that changing it in the
// middle of a search would later remove entries that were never made.
int shapes_indexes(const char *name);

} // namespace tarlo
