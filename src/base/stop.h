// Exit codes and the abnormal end. A leaf header: any layer may stop the run.
#pragma once

namespace tarlo {

// Status and exit codes.
constexpr int CONTINUE_SEARCH = 100;
constexpr int INPUT_ERROR_EXIT = 101;
constexpr int ABNORMAL_END_EXIT = 102;
constexpr int MAX_PROOFS_EXIT = 103;
constexpr int SOS_EMPTY_EXIT = 104;
constexpr int MAX_GIVEN_EXIT = 105;
constexpr int MAX_SECONDS_EXIT = 106;
constexpr int MAX_GEN_EXIT = 107;
constexpr int MAX_KEPT_EXIT = 108;
constexpr int MAX_MEM_EXIT = 109;
constexpr int MALLOC_NULL_EXIT = 110;
constexpr int INTERACTIVE_EXIT = 111;
// Standard output could not be written: the transcript is incomplete.
constexpr int WRITE_ERROR_EXIT = 112;

// Globals
// When set, exit_with calls it once first; it may print a closing answer and returns
// the exit code to end with.
extern int (*exit_hook)(int code);
// Writes the closing output of every orderly stop; the given-clause loop installs it
// when the program is loaded.
extern void (*end_of_search_writer)();

// Statistics at level 3, the framed message on both streams, exit 102.
[[noreturn]] void abnormal_end(const char *message);
// Statistics at level 3, the out-of-memory lines on both streams, exit 110.
[[noreturn]] void out_of_memory();
// The closing output of every orderly stop.
void end_of_search_report();
// Back to start-up: no exit hook.
void reset_stop();

// Flushes both streams and ends the process with code, or with WRITE_ERROR_EXIT
// when standard output has failed.
[[noreturn]] void exit_with(int code);
// Ends the process with WRITE_ERROR_EXIT if writing standard output has failed.
void check_output_stream();
// Always-on check: an abnormal end naming the failed condition's operation.
#define TARLO_CHECK(cond, message)                                                                 \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::tarlo::abnormal_end(message);                                                        \
    } while (0)

} // namespace tarlo
