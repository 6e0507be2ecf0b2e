// The command line: options, the choice of input kind, and the run of one strategy on
// one problem with the command-line limits, proof mode and SZS answers. main() only
// calls cli_main.
#pragma once

#include <string>

namespace tarlo {

enum class input_kind { DETECT, CLASSIC, TPTP };
enum class proof_mode { CLASSIC, NONE, TSTP };

// Limits from the command line; -1 for none. They win over the input's own.
struct run_limits
{
    long cpu_seconds = -1;  // user and system CPU time
    long wall_seconds = -1; // wall-clock time from the start
    long memory_mb = -1;    // memory obtained for the prover's records
};

struct run_request
{
    const char *problem_path = nullptr;   // null or "-": standard input
    const char *problem_text = nullptr;   // when set, the problem's text (path only names it)
    input_kind kind = input_kind::DETECT; // DETECT: by extension, then content
    proof_mode proof = proof_mode::CLASSIC;
    run_limits limits;
    // Commands of our language read before the problem instead of the automatic mode
    // (for example "set(hyper_res). assign(max_weight, 20)."); null: automatic mode.
    const char *strategy_commands = nullptr;
    const char *proof_graph_path = nullptr; // a Graphviz file for the proof, or null
    const char *proof_graph_part = nullptr; // where to write it first, if not there
    int argc = 0;                           // the command shown in the banner
    char **argv = nullptr;
    // Everything in sos, the conjectures too (with strategy_commands).
    bool all_in_sos = false;
    // When positive, only the items relevant to the goal are read: starting from the
    // goal's symbols, an axiom is taken when one of its triggers is reached, a trigger
    // being a symbol that occurs in at most this many times as many items as the
    // axiom's rarest symbol. Without a goal every item is read.
    double relevance = 0;
    // Literal selection for binary resolution ("heaviest", ...; see
    // parse_literal_selection), or null for none.
    const char *selection = nullptr;
    // Ordered paramodulation (ordered_para): never from or into the smaller side of
    // an equality, never into a variable.
    bool ordered_para = false;
    // Set match_filters (subsumption and demodulation skip candidates that cannot match).
    bool match_filters = false;
    // When positive, clauses without positive literals are picked by this percentage
    // of their pick weight (negative_weight_percent); 0: by their weight.
    int negative_weight = 0;
    // When positive, each literal of a clause beyond its first adds this to its pick
    // weight (literal_pick_weight); 0: off.
    int literal_weight = 0;
    // When set, the rule of the symbol precedence ("definitions", ...; see
    // parse_precedence_rule) applied after the automatic order.
    const char *precedence = nullptr;
    // Called once the input is read, before it is processed (the portfolio's feature
    // scan, or a strategy's fitted weight limit).
    void (*after_input)() = nullptr;
    // The portfolio: processes at a time (0: all cores), a strategy of the table to
    // run alone (null: the schedule), or only print the schedule.
    int cores = 0;
    const char *strategy_name = nullptr;
    bool print_schedule = false;
};

// Runs one strategy on one problem and ends the process with its exit code.
[[noreturn]] void run_single(const run_request &r);
// Whether the request's problem is read as TPTP.
bool is_tptp_request(const run_request &r);
// The problem's name in SZS lines: the file's base name without its extension.
std::string problem_base_name(const char *path);
// Reads the command line into *r; returns -1 to go on, or the exit code to end with
// (after --help, --version or an error, already reported).
int parse_command_line(int argc, char **argv, run_request *r);
// The usage text.
const char *usage_text();
// The whole program.
int cli_main(int argc, char **argv);

// Back to start-up: no request, input or problem name of a run.
void reset_cli();

} // namespace tarlo
