#!/usr/bin/env python3
"""Runs the prover on every Satisfiable and CounterSatisfiable problem of a TPTP
problem folder (its MANIFEST.tsv gives the statuses) and fails on any proof: a
proof of a satisfiable clause set is an unsound answer.

    soundness_sweep.py TARLO [--problems DIR] [--seconds N] [--jobs N]
                       [--native] [--portfolio] [--strategy NAME]... [--only PATTERN]
                       [--list FILE]

Each problem is converted with tools/tptp2in.py --auto and run in the automatic
mode with max_seconds N (default 10) and a generous wall-clock bound (a loaded
machine stretches CPU seconds). With --native, each problem file is also run as it
is through the TPTP front end with its schedule (tarlo --cores=2 --cpu-limit=N
FILE); with --portfolio, with each strategy of the table alone (--strategy=NAME
--cores=1), with --strategy NAME with that one. Their SZS answers must not claim a
proof. --list FILE sweeps only the problems it names (paths relative to the folder),
each of which must be Satisfiable or CounterSatisfiable. Prints one line per run that ends in a
proof, a summary of the endings, and exits 1 if any proof was found.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXIT_NAMES = {101: "input error", 102: "abnormal end", 103: "proof (max_proofs)",
              104: "sos empty", 105: "max_given", 106: "max_seconds", 107: "max_gen",
              108: "max_kept", 109: "max_mem", 110: "out of memory"}


def convert(problems, rel):
    out = subprocess.run([sys.executable, os.path.join(HERE, "tptp2in.py"),
                          os.path.join(problems, rel), "--root", problems, "--auto"],
                         capture_output=True, text=True)
    return out.stdout if out.returncode == 0 else None


def portfolio_strategies():
    """The names of the strategy table (src/front/strategies.cpp, as bench/measure.py reads it)."""
    sys.path.insert(0, os.path.join(HERE, "..", "bench"))
    import measure
    return [t[0] for t in measure.strategy_table()]


def run_native(tarlo, problems, rel, seconds, strategy):
    """The problem file as it is, through the TPTP front end: its schedule on two
    processes, or one strategy of the table."""
    argv = [tarlo, "--cpu-limit=%d" % seconds]
    argv += ["--cores=2"] if strategy == "schedule" else ["--strategy=" + strategy, "--cores=1"]
    wall = seconds * 10 + 30
    try:
        run = subprocess.run(argv + [os.path.join(problems, rel)], capture_output=True,
                             timeout=wall)
    except subprocess.TimeoutExpired:
        return rel, strategy, "no end within %d s" % wall, False
    out = run.stdout.decode("latin-1")
    m = re.search(r"SZS status (\w+)", out)
    status = m.group(1) if m else "exit %d" % run.returncode
    proved = status in ("Theorem", "Unsatisfiable", "ContradictoryAxioms") or \
        "SZS output start CNFRefutation" in out
    return rel, strategy, "SZS " + status, proved


def run_one(tarlo, problems, rel, seconds, strategy):
    if strategy is not None:
        return run_native(tarlo, problems, rel, seconds, strategy)
    text = convert(problems, rel)
    if text is None:
        return rel, strategy, "not converted", False
    # After the input: set(auto) assigns its own max_seconds.
    tail = "assign(max_seconds, %d).\n" % seconds
    wall = seconds * 10 + 30
    try:
        run = subprocess.run([tarlo], input=(text + tail).encode(), capture_output=True,
                             timeout=wall)
    except subprocess.TimeoutExpired:
        return rel, strategy, "no end within %d s" % wall, False
    out = run.stdout.decode("latin-1")
    proved = "---------------- PROOF ----------------" in out or run.returncode == 103
    return rel, strategy, EXIT_NAMES.get(run.returncode, "exit %d" % run.returncode), proved


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarlo")
    ap.add_argument("--problems", default=os.path.join(HERE, "..", "..", "..", "shared",
                                                       "problems", "tptp"))
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--portfolio", action="store_true")
    ap.add_argument("--native", action="store_true",
                    help="also run each problem file as it is (tarlo --cpu-limit=N FILE)")
    ap.add_argument("--strategy", action="append", default=[])
    ap.add_argument("--only", default="")
    ap.add_argument("--list")
    ap.add_argument("--verbose", action="store_true", help="one line per run")
    a = ap.parse_args()
    if not os.path.isdir(a.problems):
        a.problems = "/work/shared/problems/tptp"
    rows = [l.rstrip("\n").split("\t") for l in open(os.path.join(a.problems, "MANIFEST.tsv"))][1:]
    todo = [r[0] for r in rows if r[2] in ("Satisfiable", "CounterSatisfiable")
            and r[7] == "ok" and a.only in r[0]]
    if a.list:
        wanted = [w for w in open(a.list).read().split() if a.only in w]
        missing = [w for w in wanted if w not in todo]
        if missing:
            sys.exit("soundness_sweep: not satisfiable problems of the folder: " + " ".join(missing))
        todo = wanted
    known = portfolio_strategies()
    unknown = [n for n in a.strategy if n not in known]
    if unknown:
        sys.exit("soundness_sweep: no strategy named " + " ".join(unknown))
    strategies = [None] + (["schedule"] if a.native else []) + \
        (known if a.portfolio else a.strategy)
    counts = collections.Counter()
    unsound = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        futures = [pool.submit(run_one, os.path.abspath(a.tarlo), a.problems, rel, a.seconds, s)
                   for rel in todo for s in strategies]
        for f in concurrent.futures.as_completed(futures):
            rel, strategy, how, proved = f.result()
            counts[how] += 1
            if a.verbose:
                print("%s %s: %s" % (rel, strategy or "classic", how), flush=True)
            if proved:
                unsound.append((rel, strategy))
                print("UNSOUND: %s%s: a proof of a satisfiable problem" %
                      (rel, " (strategy %s)" % strategy if strategy else ""), flush=True)
            elif how.startswith("no end"):
                # Not unsound, but a run its limit did not end: worth a look.
                print("NO END: %s%s: %s" % (rel, " (strategy %s)" % strategy if strategy else "",
                                           how), flush=True)
    print("%d satisfiable problems, %d runs: %s" % (
        len(todo), sum(counts.values()),
        ", ".join("%s %d" % (k, v) for k, v in sorted(counts.items()))))
    print("%d proofs (unsound answers)" % len(unsound))
    sys.exit(1 if unsound else 0)


if __name__ == "__main__":
    main()
