#!/usr/bin/env python3
"""Builds the per-class schedules from strategy measurements and says what each adds.

    bench/schedule.py [results.tsv ...] [--markdown] [--min-gain N] [--max-per-class K]

Reads the rows written by bench/measure.py. For each problem class, strategies are
ordered greedily: first the one with the most proofs, then each time the one that
adds the most proofs not yet found, until none adds anything. Prints, per class,
each strategy's proofs alone, what it adds in that order, and the running total;
then the schedule lines for src/front/strategies.cpp (the rest of a class's order
becomes its first fallbacks): a class keeps the strategies
that add at least N proofs (default 2; one core splits its time among them), at most K
of them (default 4: on one core at 10 s the first gets 4 s and the others 2 s, so no
share falls under the 2 s the strategies are measured with), and the
order for spare cores is the same greedy choice over all problems. Within a class only
the problems measured with every strategy seen in that class count (measurements made in
parts or cut short cover different problems). Proofs of problems whose
known status is Satisfiable or CounterSatisfiable are reported as unsound.
"""
import collections
import sys

SOUND = {"Unsatisfiable", "Theorem"}


def load(paths):
    rows = []
    for path in paths:
        for line in open(path):
            cols = line.rstrip("\n").split("\t")
            if cols[0] == "problem" or len(cols) < 7:
                continue
            rows.append(cols)
    return rows


def main():
    argv = sys.argv[1:]
    min_gain = 2
    if "--min-gain" in argv:
        k = argv.index("--min-gain")
        min_gain = int(argv[k + 1])
        del argv[k:k + 2]
    max_per_class = 4
    if "--max-per-class" in argv:
        k = argv.index("--max-per-class")
        max_per_class = int(argv[k + 1])
        del argv[k:k + 2]
    markdown = "--markdown" in argv
    args = [a for a in argv if not a.startswith("--")]
    rows = load(args or ["bench/results/strategies.tsv"])
    # Measurements cut short or made in parts cover different problems: within a class,
    # only the problems measured with every strategy of that class count.
    measured = collections.defaultdict(lambda: collections.defaultdict(set))
    for problem, form, status, cls, strat, result, secs in rows:
        measured[cls][problem].add(strat)
    complete = set()
    for cls, by_problem in measured.items():
        every = set().union(*by_problem.values())
        complete |= {(cls, p) for p, st in by_problem.items() if st == every}
    rows = [r for r in rows if (r[3], r[0]) in complete]
    proved = collections.defaultdict(lambda: collections.defaultdict(set))
    problems = collections.defaultdict(set)
    unsound = []
    for problem, form, status, cls, strat, result, secs in rows:
        problems[cls].add(problem)
        if result == "proof":
            if status not in SOUND:
                unsound.append((problem, strat, status))
            else:
                proved[cls][strat].add(problem)
    schedules, fallbacks = {}, {}
    out = []
    if markdown:
        out.append("| class | problems | strategy | alone | adds | total |")
        out.append("|---|---|---|---|---|---|")
    for cls in sorted(problems):
        got = set()
        order = []
        left = dict(proved[cls])
        while left:
            best = max(sorted(left), key=lambda s: (len(left[s] - got), len(left[s])))
            gain = len(left[best] - got)
            if gain == 0:
                break
            got |= left[best]
            order.append((best, len(proved[cls][best]), gain, len(got)))
            del left[best]
        schedules[cls] = [s for i, (s, alone, gain, total) in enumerate(order)
                          if i == 0 or gain >= min_gain][:max_per_class]
        # The rest of the order: the class's first fallbacks.
        fallbacks[cls] = [s for s, alone, gain, total in order if s not in schedules[cls]]
        for i, (s, alone, gain, total) in enumerate(order):
            name = cls if i == 0 else ""
            size = str(len(problems[cls])) if i == 0 else ""
            if markdown:
                out.append("| %s | %s | %s | %d | %d | %d |" % (name, size, s, alone, gain, total))
            else:
                out.append("%-12s %5s %-18s alone %4d adds %4d total %4d" %
                           (name, size, s, alone, gain, total))
    print("\n".join(out))
    print()
    for cls in sorted(schedules):
        print('    {"%s", "%s", "%s"},' % (cls, " ".join(schedules[cls]), " ".join(fallbacks[cls])))
    # Spare cores: greedily over all problems.
    every = collections.defaultdict(set)
    for cls in proved:
        for st, ps in proved[cls].items():
            every[st] |= ps
    for problem, form, status, cls, st, result, secs in rows:
        every.setdefault(st, set())
    got, spare = set(), []
    left = dict(every)
    while left:
        best = max(sorted(left), key=lambda k: (len(left[k] - got), len(left[k])))
        got |= left.pop(best)
        spare.append(best)
    print('spare order: "%s"' % " ".join(spare))
    print()
    print("unsound proofs: %d" % len(unsound))
    for u in unsound:
        print("  %s by %s (status %s)" % u)


if __name__ == "__main__":
    main()
