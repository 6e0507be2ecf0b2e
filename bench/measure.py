#!/usr/bin/env python3
"""Runs strategies over the benchmark problems and records what each proves.

    bench/measure.py [--strategies a,b,...] [--limit SECONDS] [--jobs N]
                     [--problems DIR] [--out results.tsv] [--binary PATH] [--classes c,...]
                     [--shuffle] [--only FILE]

Strategies come from the table in src/front/strategies.cpp. By default each
strategy runs as `build/tarlo --strategy=NAME --cpu-limit=S FILE`, the very run a
portfolio child makes. With --via classic each problem is instead converted by
tools/tptp2in.py, its clauses placed as the strategy says, the strategy's commands
and max_seconds put in front, and the classic program run on it (by default
build/tarlo_definitional: the classic program with definitional clausification; a
strategy's weight margin is then not applied). The problem class is computed here
from the converted clauses either way, for --classes. Rows already in the output
file are not run again, so an interrupted measurement goes on where it stopped.
--shuffle takes the problems in a fixed random order, so a run cut short is a fair
sample of the classes. --only FILE runs only the problems listed in FILE (paths as
in the manifest, one a line).

Output rows: problem, form, status, class, strategy, result, seconds.
result is proof, sos_empty, limit (a time, memory or given limit), or error.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tools"))
import tptp2in  # noqa: E402


def strategy_table():
    """(name, placement, commands) from the C++ table, in table order."""
    text = open(os.path.join(REPO, "src", "front", "strategies.cpp")).read()
    macros = {name: "".join(re.findall(r'"([^"]*)"', body)) for name, body in
              re.findall(r'#define (\w+)((?:\s*\\?\s*"[^"]*")+)', text)}
    table = []
    for m in re.finditer(r'\{"(\w+)", PLACE_(\w+), ([^}]*)\},', text):
        # The commands are the first field; the weight margin, tolerance and selection follow.
        first = re.split(r',(?=(?:[^"]*"[^"]*")*[^"]*$)', m.group(3))[0]
        parts = re.findall(r'"([^"]*)"|(\w+)', first)
        commands = "".join(s if s else macros.get(w, "") for s, w in parts)
        table.append((m.group(1), m.group(2).lower(), commands))
    return table


def split_top(s, sep):
    out, depth, start, i = [], 0, 0, 0
    while i < len(s):
        ch = s[i]
        if ch == "'":
            j = s.index("'", i + 1)
            i = j + 1
            continue
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif depth == 0 and s.startswith(sep, i):
            out.append(s[start:i])
            start = i + len(sep)
            i += len(sep)
            continue
        i += 1
    out.append(s[start:])
    return out


def unwrap(s):
    s = s.strip()
    while s.startswith("(") and s.endswith(")"):
        depth = 0
        for i, ch in enumerate(s):
            depth += ch == "("
            depth -= ch == ")"
            if depth == 0 and i < len(s) - 1:
                return s
        s = s[1:-1].strip()
    return s


def literals(f):
    return [unwrap(x) for x in split_top(unwrap(f), " | ")]


def negative(lit):
    return lit.startswith("-(")


EQUAL = re.compile(r"(?<![\w'])equal\(")


def is_equality(lit):
    inner = unwrap(lit[2:-1]) if lit.startswith("-(") else lit
    return inner.startswith("equal(")


VAR = re.compile(r"(?<![\w'$])[A-Z]\w*")


def features(units, form):
    """The features the C++ schedule uses, as far as they show in the clauses."""
    feats = {"fof": form == "fof", "equality": False, "unit": True, "horn": True,
             "ground": True, "clauses": len(units)}
    for kind, _, _, f in units:
        if kind == "fof":
            feats["equality"] |= bool(EQUAL.search(f))
            feats["unit"] = False
            continue
        lits = literals(f)
        feats["unit"] &= len(lits) == 1
        feats["horn"] &= sum(not negative(x) for x in lits) <= 1
        feats["equality"] |= any(is_equality(x) for x in lits)
        feats["ground"] &= not VAR.search(f.replace("'", " '"))
    return feats


def problem_class(ft):
    """Mirrors problem_class in src/front/strategies.cpp."""
    if ft["fof"]:
        return "fof_eq" if ft["equality"] else "fof_neq"
    if ft["equality"]:
        if ft["unit"]:
            return "cnf_ueq"
        return "cnf_heq" if ft["horn"] else "cnf_eq"
    return "cnf_horn" if ft["horn"] else "cnf_nonhorn"


def problem_text(units, placement):
    lists = {}
    goal_seen = any(role in ("conjecture", "negated_conjecture") for _, _, role, _ in units)
    for kind, _, role, f in units:
        if role == "conjecture":
            f = "-(%s)" % f
        goal = role in ("conjecture", "negated_conjecture")
        if placement == "auto":
            where = "usable"
        elif placement == "all":
            where = "sos"
        elif placement == "pos" and kind == "cnf":
            where = "usable" if any(negative(x) for x in literals(f)) else "sos"
        else:  # goal, and pos for formulas
            where = "sos" if goal or not goal_seen else "usable"
        lists.setdefault((kind, where), []).append(f)
    out = ["set(prolog_style_variables).", "set(tptp_eq)."]
    for kind in ("cnf", "fof"):
        for where in ("usable", "sos"):
            items = lists.get((kind, where))
            if items:
                out.append(("list(%s)." if kind == "cnf" else "formula_list(%s).") % where)
                out.extend(f + "." for f in items)
                out.append("end_of_list.")
    return "\n".join(out) + "\n"


RESULT = {103: "proof", 104: "sos_empty"}


def run_cli(binary, name, path, limit, root):
    t0 = time.time()
    try:
        p = subprocess.run([binary, "--strategy=" + name, "--cpu-limit=%d" % limit, "--proof=none",
                            path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           timeout=limit + 5, cwd=root)
        out = p.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired:
        out = ""
    dt = time.time() - t0
    m = re.search(r"SZS status (\w+)", out)
    status = m.group(1) if m else ""
    if status in ("Unsatisfiable", "Theorem"):
        return "proof", dt
    if status in ("Satisfiable", "CounterSatisfiable", "GaveUp"):
        return "sos_empty", dt
    if status in ("Timeout", "MemoryOut", "ResourceOut", ""):
        return "limit", dt
    return "error", dt


def run_one(binary, commands, text, limit):
    head = "%s assign(max_seconds, %d).\n" % (commands, limit)
    t0 = time.time()
    try:
        p = subprocess.run([binary], input=(head + text).encode(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=limit + 3)
        code = p.returncode
    except subprocess.TimeoutExpired:
        code = -1
    dt = time.time() - t0
    if code in RESULT:
        return RESULT[code], dt
    if code in (-1, 105, 106, 107, 108, 109, 110):
        return "limit", dt
    return "error", dt


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--strategies", default="")
    ap.add_argument("--limit", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--problems", default=os.path.join(REPO, "..", "..", "shared", "problems", "tptp"))
    ap.add_argument("--out", default=os.path.join(HERE, "results", "strategies.tsv"))
    ap.add_argument("--via", choices=["cli", "classic"], default="cli")
    ap.add_argument("--binary", default="")
    ap.add_argument("--classes", default="")
    ap.add_argument("--only", default="", help="a file of problem paths, one a line: only those")
    ap.add_argument("--shuffle", action="store_true",
                    help="problems in a fixed random order, so a cut-short run is a fair sample")
    args = ap.parse_args()
    root = os.path.abspath(args.problems)
    if not args.binary:
        args.binary = os.path.join(REPO, "build",
                                   "tarlo" if args.via == "cli" else "tarlo_definitional")
    table = strategy_table()
    wanted = args.strategies.split(",") if args.strategies else [t[0] for t in table]
    strategies = [t for t in table if t[0] in wanted]
    classes = set(args.classes.split(",")) if args.classes else None
    only = set(line.strip() for line in open(args.only) if line.strip()) if args.only else None
    done = set()
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    if os.path.exists(args.out):
        for line in open(args.out):
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 5:
                done.add((cols[0], cols[4]))
    else:
        with open(args.out, "w") as f:
            f.write("problem\tform\tstatus\tclass\tstrategy\tresult\tseconds\n")
    rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(root, "MANIFEST.tsv"))][1:]
    if args.shuffle:
        random.Random(12).shuffle(rows)
    jobs = []
    for row in rows:
        path, form, status, convert = row[0], row[1], row[2], row[7]
        if convert != "ok" or (only is not None and path not in only):
            continue
        units = []
        try:
            tptp2in.read_units(os.path.join(root, path), root, units)
        except SystemExit:
            continue  # the converter cannot read it
        ft = features(units, form)
        cls = problem_class(ft)
        if classes and cls not in classes:
            continue
        for name, placement, commands in strategies:
            if (path, name) not in done:
                jobs.append((path, form, status, cls, name, commands,
                             problem_text(units, placement)))
    out = open(args.out, "a")

    def work(job):
        path, form, status, cls, name, commands, text = job
        if args.via == "cli":
            result, dt = run_cli(args.binary, name, os.path.join(root, path), args.limit, root)
        else:
            result, dt = run_one(args.binary, commands, text, args.limit)
        return "\t".join([path, form, status, cls, name, result, "%.2f" % dt])

    with ThreadPoolExecutor(args.jobs) as ex:
        for line in ex.map(work, jobs):
            out.write(line + "\n")
            out.flush()


if __name__ == "__main__":
    main()
