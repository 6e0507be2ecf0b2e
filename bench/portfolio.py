#!/usr/bin/env python3
"""Runs the prover's portfolio on every benchmark problem and counts the answers.

    bench/portfolio.py [--cores N] [--cpu-limit S] [--jobs J] [--out FILE]
                       [--binary PATH] [--problems DIR] [--prover tarlo,eprover]
                       [--unproved-in FILE] [--only FILE]

Each problem of MANIFEST.tsv (convertible ones) is run as
`tarlo --cpu-limit=S [--cores=N] FILE`; the SZS status, the winning strategy and the
wall time are recorded. With --prover eprover the same is done with
`eprover --auto -s --cpu-limit=S`; with --prover tarlo,eprover both run in the same
pool, interleaved problem by problem, so the load of the machine hits both alike (one
output file each). --unproved-in FILE runs only the problems that FILE (an earlier
output) ran and did not prove; --only FILE only the problems listed in FILE (paths as
in the manifest, one a line). With more than one prover, a table of proofs by form and
domain side by side ends the report. Rows already in the output file are kept, so an
interrupted run goes on where it stopped. Prints proofs by domain and by form, and
every unsound answer: a proof of a Satisfiable or CounterSatisfiable problem, or a
model claimed for an Unsatisfiable or Theorem one.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
PROOF = {"Theorem", "Unsatisfiable"}
MODEL = {"Satisfiable", "CounterSatisfiable"}


def run_one(args, prover, root, path):
    full = os.path.join(root, path)
    if prover == "eprover":
        cmd = ["eprover", "--auto", "-s", "--cpu-limit=%d" % args.cpu_limit, full]
    else:
        cmd = [args.binary, "--cpu-limit=%d" % args.cpu_limit, "--proof=none"]
        if args.cores:
            cmd.append("--cores=%d" % args.cores)
        cmd.append(full)
    t0 = time.time()
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           timeout=args.cpu_limit + 20, cwd=root)
        out = p.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired:
        out = ""
    dt = time.time() - t0
    m = re.search(r"SZS status (\w+)", out)
    status = m.group(1) if m else "NoAnswer"
    w = re.search(r"% Winning strategy: (\w+)", out)
    return status, (w.group(1) if w else "-"), dt


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cores", type=int, default=0)
    ap.add_argument("--cpu-limit", type=int, default=10)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--binary", default=os.path.join(REPO, "build", "tarlo"))
    ap.add_argument("--problems", default=os.path.join(REPO, "..", "..", "shared", "problems", "tptp"))
    ap.add_argument("--prover", default="tarlo")
    ap.add_argument("--out", default="")
    ap.add_argument("--report-only", action="store_true")
    ap.add_argument("--unproved-in", default="")
    ap.add_argument("--only", default="", help="a file of problem paths, one a line: only those")
    args = ap.parse_args()
    root = os.path.abspath(args.problems)
    provers = args.prover.split(",")
    rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(root, "MANIFEST.tsv"))][1:]
    rows = [r for r in rows if r[7] == "ok"]
    if args.only:
        wanted = set(line.strip() for line in open(args.only) if line.strip())
        rows = [r for r in rows if r[0] in wanted]
    if args.unproved_in:
        earlier = load(args.unproved_in)
        rows = [r for r in rows if r[0] in earlier and earlier[r[0]][3] not in PROOF]
    done, outs = {}, {}
    for prover in provers:
        if args.out and len(provers) == 1:
            path = args.out
        else:
            path = os.path.join(HERE, "results", "%s-cores%d-%ds.tsv" %
                                (prover, args.cores if prover == "tarlo" else 1, args.cpu_limit))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        done[prover] = load(path) if os.path.exists(path) else {}
        if not args.report_only:
            new = not os.path.exists(path)
            outs[prover] = open(path, "a")
            if new:
                outs[prover].write("problem\tform\tstatus\tanswer\tstrategy\tseconds\n")
    todo = [(p, r) for r in rows for p in provers if r[0] not in done[p]]
    if not args.report_only and todo:
        def work(job):
            prover, r = job
            answer, strategy, dt = run_one(args, prover, root, r[0])
            return prover, [r[0], r[1], r[2], answer, strategy, "%.2f" % dt]

        with ThreadPoolExecutor(args.jobs) as ex:
            for prover, c in ex.map(work, todo):
                outs[prover].write("\t".join(c) + "\n")
                outs[prover].flush()
                done[prover][c[0]] = c
    for prover in provers:
        if len(provers) > 1:
            print("== %s" % prover)
        report(rows, done[prover])
    if len(provers) > 1:
        side_by_side(rows, provers, done)


def side_by_side(rows, provers, done):
    """Proofs of each prover by form and by domain, as a markdown table."""
    counts = collections.defaultdict(lambda: collections.Counter())
    for r in rows:
        if any(r[0] not in done[p] for p in provers):
            continue  # not run by all of them yet
        domain = r[0].split("/")[0]
        for key in ("all", r[1], domain):
            counts[key]["problems"] += 1
            for prover in provers:
                c = done[prover].get(r[0])
                if c and c[3] in PROOF and c[2] not in MODEL:
                    counts[key][prover] += 1
    print()
    print("| | problems | " + " | ".join(provers) + " |")
    print("|---|---|" + "---|" * len(provers))
    keys = ["all", "cnf", "fof"] + sorted(k for k in counts if k not in ("all", "cnf", "fof"))
    for k in keys:
        print("| %s | %d | %s |" % (k, counts[k]["problems"],
                                   " | ".join(str(counts[k][p]) for p in provers)))


def load(path):
    done = {}
    for line in open(path):
        c = line.rstrip("\n").split("\t")
        if len(c) >= 6 and c[0] != "problem":
            done[c[0]] = c
    return done


def report(rows, done):
    by_domain = collections.defaultdict(lambda: [0, 0])
    by_form = collections.defaultdict(lambda: [0, 0])
    proofs = models = 0
    unsound = []
    slowest = 0.0
    winners = collections.Counter()
    for r in rows:
        c = done.get(r[0])
        if not c:
            continue
        path, form, status, answer, strategy, secs = c
        domain = path.split("/")[0]
        by_domain[domain][1] += 1
        by_form[form][1] += 1
        slowest = max(slowest, float(secs))
        if answer in PROOF:
            if status in MODEL:
                unsound.append((path, answer, status))
                continue
            proofs += 1
            by_domain[domain][0] += 1
            by_form[form][0] += 1
            winners[strategy] += 1
        elif answer in MODEL:
            if status in PROOF:
                unsound.append((path, answer, status))
                continue
            models += 1
    print("proofs %d, models %d, of %d problems; slowest run %.1f s wall" %
          (proofs, models, len(done), slowest))
    print("by form: " + ", ".join("%s %d/%d" % (f, v[0], v[1]) for f, v in sorted(by_form.items())))
    print("by domain: " + ", ".join("%s %d/%d" % (d, v[0], v[1])
                                    for d, v in sorted(by_domain.items())))
    if winners:
        print("winning strategies: " + ", ".join("%s %d" % kv for kv in winners.most_common()))
    print("unsound answers: %d" % len(unsound))
    for u in unsound:
        print("  %s: answered %s, known %s" % u)


if __name__ == "__main__":
    main()
