// The strategy portfolio: strategies run in forked processes over the cores, each with
// its share of the time limit; the first proof wins and every other process is stopped
// at once. Owns the table of running children, which the signal handlers use to stop
// them when the portfolio itself is told to stop.
#pragma once

#include <cstdio>

#include "front/strategies.h"

namespace tarlo {

struct portfolio_settings
{
    int cores = 1;             // processes at a time
    double seconds = 10;       // wall time of the whole run
    int proof_exit_code = 103; // how a child says it found a proof
};

// Runs strategy s in this (child) process with a time share of seconds; never returns.
using strategy_runner = void (*)(const strategy *s, double seconds, void *data);

struct portfolio_outcome
{
    const strategy *winner = nullptr; // null when no strategy found a proof
    int exit_code = 0;                // the winner's exit code, or the last child's
    bool timed_out = false;           // the whole run's time was used up
    int started = 0;                  // number of children started
};

// A runner for problems in the classic input language: data is the problem text (a
// NUL-terminated string); the strategy's commands and its time share as max_seconds
// are read before it, as standard input of the classic program.
[[noreturn]] void run_classic_input(const strategy *s, double seconds, void *data);

// Processors online, at least 1.
int available_cores();
// The time share of a strategy started when left seconds remain, with waiting strategies
// not yet started (this one included) and running others on the given cores.
double time_share(double left, int waiting, int running, int cores);
// Runs the n strategies of the schedule in order, at most ps.cores at a time. The
// winner's standard output is copied to out after a line naming it, its standard
// error to err; the outputs of the others are dropped. Every child is stopped and
// reaped before this returns.
portfolio_outcome run_portfolio(const strategy *const *schedule, int n,
                                const portfolio_settings &ps, strategy_runner run, void *data,
                                std::FILE *out, std::FILE *err);

} // namespace tarlo
