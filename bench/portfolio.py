#!/usr/bin/env python3
"""Runs the prover's portfolio on every benchmark problem and counts the answers.

    bench/portfolio.py [--cores N] [--cpu-limit S] [--jobs J] [--out FILE]
                       [--binary PATH] [--problems DIR] [--prover eprover]

Each problem of MANIFEST.tsv (convertible ones) is run as
`tarlo --cpu-limit=S [--cores=N] FILE`; the SZS status, the winning strategy and the
wall time are recorded. With --prover eprover the same is done with
`eprover --auto -s --cpu-limit=S`. Rows already in the output file are kept, so an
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


def run_one(args, root, path):
    full = os.path.join(root, path)
    if args.prover == "eprover":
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
    args = ap.parse_args()
    root = os.path.abspath(args.problems)
    out_path = args.out or os.path.join(
        HERE, "results", "%s-cores%d-%ds.tsv" % (args.prover, args.cores, args.cpu_limit))
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(root, "MANIFEST.tsv"))][1:]
    rows = [r for r in rows if r[7] == "ok"]
    done = {}
    if os.path.exists(out_path):
        for line in open(out_path):
            c = line.rstrip("\n").split("\t")
            if len(c) >= 6 and c[0] != "problem":
                done[c[0]] = c
    todo = [r for r in rows if r[0] not in done]
    if not args.report_only and todo:
        new = not os.path.exists(out_path)
        with open(out_path, "a") as out:
            if new:
                out.write("problem\tform\tstatus\tanswer\tstrategy\tseconds\n")

            def work(r):
                answer, strategy, dt = run_one(args, root, r[0])
                return [r[0], r[1], r[2], answer, strategy, "%.2f" % dt]

            with ThreadPoolExecutor(args.jobs) as ex:
                for c in ex.map(work, todo):
                    out.write("\t".join(c) + "\n")
                    out.flush()
                    done[c[0]] = c
    report(rows, done)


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
