// The strategy portfolio: strategies run in forked processes over the cores, each with
// its share of the time limit; the first answer wins and every other process is stopped
// at once. Owns the records of the running children and the stop-signal flag.
#pragma once

#include <cstdio>

#include "front/strategies.h"

namespace tarlo {

struct run_request;

struct portfolio_settings
{
    int cores = 1;             // processes at a time
    double seconds = 10;       // wall time of the whole run
    int proof_exit_code = 103; // how a child says it found an answer
    // Positions from this one on are fallbacks: they start only once every earlier one
    // has started, take no part in the shares of those, and share among themselves the
    // time the others leave, FALLBACK_SLOTS at a time (-1: no fallbacks).
    int scheduled = -1;
};

// How many waiting fallbacks a fallback's share counts: on one core each takes a third
// of what is left, the last ones all of it.
constexpr int FALLBACK_SLOTS = 3;

// Runs strategy s in this (child) process with a time share of seconds; never returns.
using strategy_runner = void (*)(const strategy *s, double seconds, void *data);

struct portfolio_outcome
{
    const strategy *winner = nullptr; // null when no strategy found an answer
    const strategy *shown = nullptr;  // whose output was copied, or null
    int exit_code = 0;                // the exit code of the one shown
    bool timed_out = false;           // no answer, and some strategy ran out of time
    int stop_signal = 0;              // the stop signal that ended the run, or 0
    int started = 0;                  // number of children started
};

// A runner for problems in the classic input language: data is the problem text (a
// NUL-terminated string); the strategy's commands and its time share as max_seconds
// are read before it, as standard input of the classic program.
[[noreturn]] void run_classic_input(const strategy *s, double seconds, void *data);

// Processors online, at least 1.
int available_cores();
// The time share of a strategy of the given weight started when left seconds remain,
// with count strategies running or not yet started (this one included) of weight_sum
// together: all the time when they fit the cores, else the weight's part of cores
// times what is left (the first strategy of a schedule weighs 2, the others 1).
double time_share(double left, double weight, double weight_sum, int count, int cores);
// Runs the n strategies of the schedule in order, at most ps.cores at a time, each
// stopped at its time share. The first child that ends with ps.proof_exit_code wins:
// its standard output is copied to out after a line naming it, its standard error to
// err. Without a winner, the output of the first strategy is shown when all of them
// ended by themselves; after a stop signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT) the
// running children are asked to stop, and the output of the first of them is shown;
// the caller then ends with that signal. Fallbacks (ps.scheduled) use the time that
// strategies ending early leave unused. Every child is stopped and reaped before
// this returns.
portfolio_outcome run_portfolio(const strategy *const *schedule, int n,
                                const portfolio_settings &ps, strategy_runner run, void *data,
                                std::FILE *out, std::FILE *err);

// The command line's run of a TPTP problem: the features of its clauses choose the
// schedule (or the one strategy asked for), which runs over the cores within the
// command-line limit; prints the winner's transcript and ends with its exit code.
[[noreturn]] void run_portfolio_request(const run_request &r);

// Back to start-up: no runs recorded, the stop handlers of before restored.
void reset_portfolio();

} // namespace tarlo
