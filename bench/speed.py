#!/usr/bin/env python3
"""Speed benchmark: six problems, each for a fixed amount of work, next to E.

    bench/run.sh [--tarlo PATH] [--tptp DIR] [--scale F] [--repeat K] [--no-e]
                 [--only NAME,...] [--match-filters]

Each problem is converted with tools/tptp2in.py and run to a fixed number of
generated clauses (max_gen), so the work is the same whatever the speed. The
automatic mode's memory control is switched off (control_memory cleared, no
max_mem): it lowers the weight limit when memory runs short, which would make the
work depend on the size of the records. Printed per problem: generated clauses per
CPU second (user + system), microseconds per generated clause, peak memory per
kept clause (peak resident memory less that of an empty run, from GNU time where
installed), and, where eprover is installed, E's figures on the same problem with
the same generated-clause limit (--auto, its own strategy) and the ratio.
The long run (GRP237-1) also gives the rate of its first 10% of generated clauses
over that of its last 10%, from two shorter runs of the same deterministic search.
Every run is made K times (--repeat, default 3) and its fastest CPU time is taken,
since the machine's noise only ever adds time. With --match-filters each problem is
also run with set(match_filters) (a second line, "+filters", with its own ratio to
E's figures and its own median): the same search, with candidates that cannot match
refused before matching.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# name, domain, converted in automatic mode, extra options, max_gen
PROBLEMS = [
    ("LCL365-1", "LCL", True, "", 100000),
    ("LCL062-1", "LCL", True, "", 100000),
    ("GRP666-4", "GRP", True, "", 15000),
    ("COM005-1", "COM", True, "", 30000),
    ("SYN067-2", "SYN", True, "", 5000),
    ("GRP237-1", "GRP", False,
     "set(binary_res). set(para_from). set(para_into). set(knuth_bendix).", 300000),
]
LONG_RUN = "GRP237-1"


# A child's peak RSS as wait4 gives it includes the pages it shared with this Python
# process when it was forked (some 14 MB), which swamps a small run and, subtracted as
# the "empty run" base, undercounts a large one. GNU time forks the prover from a
# small process of its own and reports the prover's own peak.
GNU_TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def run_measured(cmd, stdin_path=None, env=None):
    """Runs cmd; returns (stdout text, user+sys CPU seconds, peak RSS in KB)."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile("r") as peak:
        full = [GNU_TIME, "-f", "%M", "-o", peak.name] + cmd if GNU_TIME else cmd
        p = subprocess.Popen(full, stdin=stdin, stdout=out, stderr=subprocess.DEVNULL, env=env)
        _, _, ru = os.wait4(p.pid, 0)
        p.returncode = 0
        if stdin_path:
            stdin.close()
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
        maxrss = ru.ru_maxrss
        if GNU_TIME:
            m = re.search(r"(\d+)\s*$", peak.read())
            if m:
                maxrss = int(m.group(1))
    return text, ru.ru_utime + ru.ru_stime, maxrss


def fastest(cmd, stdin_path, repeat, env=None):
    """The fastest of repeat runs of cmd: (stdout text, CPU seconds, peak RSS in KB)."""
    best = None
    for _ in range(max(1, repeat)):
        run = run_measured(cmd, stdin_path, env)
        if best is None or run[1] < best[1]:
            best = run
    return best


def stat(text, label):
    m = None
    for m in re.finditer(r"^%s +(\d+)$" % re.escape(label), text, re.M):
        pass
    return int(m.group(1)) if m else 0


def e_stat(text, label):
    m = re.search(r"^# %s *: *(\d+)" % re.escape(label), text, re.M)
    return int(m.group(1)) if m else 0


def tarlo_input(tmp, name, domain, auto, extra, max_gen, tptp, filters=False):
    problem = os.path.join(tptp, domain, name + ".p")
    conv = [sys.executable, os.path.join(ROOT, "tools", "tptp2in.py"), problem]
    if auto:
        conv.append("--auto")
    text = subprocess.run(conv, check=True, capture_output=True, text=True).stdout
    path = os.path.join(tmp, "%s.%d%s.in" % (name, max_gen, ".filters" if filters else ""))
    with open(path, "w") as f:
        if filters:
            f.write("set(match_filters).\n")
        if extra:
            f.write(extra + "\n")
        f.write(text)
        f.write("clear(control_memory). assign(max_mem, -1). assign(max_seconds, -1).\n")
        f.write("assign(max_gen, %d).\n" % max_gen)
    return path, problem


def main():
    args = sys.argv[1:]

    def option(name, default):
        if name in args:
            k = args.index(name)
            value = args[k + 1]
            del args[k:k + 2]
            return value
        return default

    tarlo = option("--tarlo", os.path.join(ROOT, "build", "tarlo"))
    tptp = option("--tptp", os.path.join(ROOT, "..", "shared", "problems", "tptp"))
    scale = float(option("--scale", "1"))
    repeat = int(option("--repeat", "3"))
    only = option("--only", "")
    use_e = "--no-e" not in args and shutil.which("eprover") is not None
    variants = [False, True] if "--match-filters" in args else [False]
    if not os.path.exists(tarlo):
        sys.exit("bench: no prover at %s (build it first, or give --tarlo)" % tarlo)
    if not os.path.isdir(tptp):
        sys.exit("bench: no TPTP problems at %s (give --tptp)" % tptp)

    with tempfile.TemporaryDirectory() as tmp:
        empty = os.path.join(tmp, "empty.in")
        open(empty, "w").close()
        _, _, base_kb = run_measured([tarlo], empty)
        if use_e:
            _, _, e_base_kb = run_measured(["eprover", "--version"])

        print("%-9s %9s %8s %9s %8s %9s | %9s %8s %9s %7s" % (
            "problem", "generated", "cpu s", "gen/cpu s", "us/gen", "B/kept",
            "E gen/s", "E us/gen", "E B/live", "ratio"))
        ratios = {v: [] for v in variants}
        for name, domain, auto, extra, max_gen in PROBLEMS:
            if only and name not in only.split(","):
                continue
            n = max(1, int(max_gen * scale))
            erate = None
            for filters in variants:
                path, problem = tarlo_input(tmp, name, domain, auto, extra, n, tptp, filters)
                text, cpu, peak_kb = fastest([tarlo], path, repeat)
                gen = stat(text, "clauses generated")
                kept = stat(text, "clauses kept")
                rate = gen / cpu if cpu > 0 else 0.0
                per_kept = (peak_kb - base_kb) * 1024.0 / kept if kept else 0.0
                line = "%-9s %9d %8.2f %9.0f %8.2f %9.0f" % (
                    "+filters" if filters else name, gen, cpu, rate,
                    1e6 * cpu / gen if gen else 0.0, per_kept)
                if use_e and erate is None:
                    # E finds the included axiom files through TPTP.
                    etext, ecpu, ekb = fastest(
                        ["eprover", "--auto", "--print-statistics", "-s",
                         "--generated-limit=%d" % n, problem], None, repeat,
                        env=dict(os.environ, TPTP=os.path.abspath(tptp)))
                    egen = e_stat(etext, "Generated clauses")
                    live = e_stat(etext, "Current number of processed clauses") + \
                        e_stat(etext, "Current number of unprocessed clauses")
                    erate = egen / ecpu if ecpu > 0 else 0.0
                    e_cols = "%9.0f %8.2f %9.0f" % (
                        erate, 1e6 * ecpu / egen if egen else 0.0,
                        (ekb - e_base_kb) * 1024.0 / live if live else 0.0)
                if use_e:
                    ratio = rate / erate if erate > 0 else 0.0
                    if erate > 0:
                        ratios[filters].append(ratio)
                    line += " | %s %7.2f" % (e_cols if not filters else " " * 28, ratio)
                print(line, flush=True)

                if name == LONG_RUN:
                    # The first and last tenth of the same search, by generated clauses.
                    tenth = n // 10
                    p1, _ = tarlo_input(tmp, name, domain, auto, extra, tenth, tptp, filters)
                    p9, _ = tarlo_input(tmp, name, domain, auto, extra, n - tenth, tptp,
                                        filters)
                    # The last tenth is a difference of two runs, so it needs the
                    # fastest times of both.
                    t1, cpu1, _ = fastest([tarlo], p1, repeat)
                    t9, cpu9, _ = fastest([tarlo], p9, repeat)
                    cpu_all = cpu
                    g1 = stat(t1, "clauses generated")
                    g9 = stat(t9, "clauses generated")
                    first = g1 / cpu1 if cpu1 > 0 else 0.0
                    last = (gen - g9) / (cpu_all - cpu9) if cpu_all > cpu9 else 0.0
                    growth = first / last if last > 0 else float("inf")
                    print("%-9s first 10%%: %.0f gen/cpu s, last 10%%: %.0f gen/cpu s, "
                          "first/last %.2f" % ("+filters" if filters else name, first, last,
                                               growth), flush=True)
        for filters in variants:
            r = sorted(ratios[filters])
            if not r:
                continue
            mid = len(r) // 2
            median = r[mid] if len(r) % 2 else (r[mid - 1] + r[mid]) / 2
            print("Tarlo%s/E generated per CPU second: min %.2f, median %.2f" %
                  (" +filters" if filters else "", r[0], median))


if __name__ == "__main__":
    main()
