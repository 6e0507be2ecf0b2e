// Start-up, the banner, the given-clause loop, the choice of the given clause and the
// end-of-search output. Owns null_stream and the loop state.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

constexpr const char *TARLO_VERSION = "1.0";
constexpr const char *TARLO_DATE = "December 2026";

// Globals
extern std::FILE *null_stream;
// Back to start-up: the null stream closed, no search level, no selection heaps.
void reset_loop();

// The whole run: banner, start-up, input, search; never returns normally.
[[noreturn]] void tarlo_main(int argc, char **argv);
// Runs tarlo_main on a thread with a large reserved stack; returns only on failure.
int run_on_big_stack(int argc, char **argv);
// Runs body(arg), which must end the process, on a thread with a large reserved stack.
int run_body_on_big_stack(void (*body)(void *), void *arg);
// The part of the run after the input: the input-error stop, the given-clause loop
// and the end of the search; never returns.
[[noreturn]] void search_after_input();
// The six global clause lists, empty.
void create_clause_lists();

void print_start_banner(int argc, char **argv);
void initialize_globals();
void prepare_input(int argc, char **argv);
int stop_status();
clause *select_given();
clause *take_given();
clause *lightest_clause(list *l);
clause *lightest_geometric_clause(list *l);
void release_all_memory();
// The closing output of every orderly stop: the lists at the end when asked, the
// statistics and the closing lines. Installed as the end-of-search writer.
void write_end_of_search();
// Always 0: the program runs as one process.
int process_number();

} // namespace tarlo
