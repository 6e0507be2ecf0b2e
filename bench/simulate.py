#!/usr/bin/env python3
"""Replays one-core schedules over strategy measurements, to compare time slicings.

    bench/simulate.py results.tsv ... [--limit S] [--classes c,...] [--max K]
                      [--schedule CLASS=a,b,...] [--first-weight W]

Reads the rows of bench/measure.py. For each class it builds schedules greedily as
bench/schedule.py does, keeps the first k strategies (k = 1 .. K) and follows the
remaining ones as fallbacks, then replays the portfolio on one core the way
run_portfolio shares the time: the first strategy weighs 2, the others 1; a strategy
that ends early (a proof, or sos empty) leaves its time to those after it; fallbacks
start once the class's own have, each with a third of what is left. A strategy proves
a problem when its measured proof time fits its share. Measurements stop at their own
limit, so a share longer than that proves nothing more than the measurement did: the
counts are a lower bound, fairest for shares near the measured limit.

Prints, per class and k, the proofs of the replay, and the best k; --schedule replays
a given schedule of a class as well (the current one, say), with the same fallbacks.
"""
import argparse
import collections

from schedule import SOUND, load

WEIGHT = {"first": 2.0}
FALLBACK_SLOTS = 3


def greedy(proved, problems):
    got, order, left = set(), [], dict(proved)
    while left:
        best = max(sorted(left), key=lambda s: (len(left[s] - got), len(left[s])))
        if not left[best] - got and order:
            break
        got |= left.pop(best)
        order.append(best)
    return order


def replay(schedule, scheduled, runs, limit):
    """Proves the problem? runs: strategy -> (result, seconds)."""
    left = limit
    for pos, s in enumerate(schedule):
        if left <= 0.01:
            return False
        if pos < scheduled:
            weights = [WEIGHT["first"] if i == 0 else 1.0 for i in range(pos, scheduled)]
            share = left * weights[0] / sum(weights)
        else:
            waiting = min(len(schedule) - pos, FALLBACK_SLOTS)
            share = left / waiting
        result, secs = runs.get(s, ("limit", 1e9))
        if result == "proof" and secs <= share:
            return True
        used = secs if result in ("proof", "sos_empty") and secs < share else share
        left -= used
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("files", nargs="+")
    ap.add_argument("--limit", type=float, default=10)
    ap.add_argument("--classes", default="")
    ap.add_argument("--max", type=int, default=8)
    ap.add_argument("--schedule", action="append", default=[])
    ap.add_argument("--first-weight", type=float, default=WEIGHT["first"])
    args = ap.parse_args()
    WEIGHT["first"] = args.first_weight
    rows = load(args.files)
    by = collections.defaultdict(lambda: collections.defaultdict(dict))
    status = {}
    for problem, form, st, cls, strat, result, secs in rows:
        by[cls][problem][strat] = (result, float(secs))
        status[problem] = st
    wanted = set(args.classes.split(",")) if args.classes else None
    for cls in sorted(by):
        if wanted and cls not in wanted:
            continue
        every = set().union(*(set(r) for r in by[cls].values()))
        problems = {p: r for p, r in by[cls].items() if set(r) == every}
        proved = collections.defaultdict(set)
        for p, r in problems.items():
            for s, (result, secs) in r.items():
                if result == "proof" and status[p] in SOUND:
                    proved[s].add(p)
        order = greedy(proved, problems)
        rest = [s for s in sorted(every) if s not in order]
        any_proof = len(set().union(*proved.values())) if proved else 0
        best = None
        for k in range(1, min(args.max, len(order)) + 1):
            schedule = order + rest
            got = sum(replay(schedule, k, r, args.limit) for r in problems.values())
            alone = sum(replay(order[:k], k, r, args.limit) for r in problems.values())
            print("%-12s %4d problems  k=%d %-60s proofs %4d (without fallbacks %4d, any %4d)"
                  % (cls, len(problems), k, " ".join(order[:k]), got, alone, any_proof))
            if best is None or got > best[0]:
                best = (got, k)
        if best:
            print("%-12s best k=%d: %d" % (cls, best[1], best[0]))
        # Greedy on the replay itself: each time the strategy whose addition proves most.
        chosen, score = [], -1
        while len(chosen) < args.max:
            trials = []
            for cand in sorted(every - set(chosen)):
                own = chosen + [cand]
                schedule = own + [s for s in order + rest if s not in own]
                got = sum(replay(schedule, len(own), r, args.limit) for r in problems.values())
                trials.append((got, cand))
            if not trials:
                break
            got, cand = max(trials, key=lambda t: (t[0], -sorted(every).index(t[1])))
            if got <= score:
                break
            chosen.append(cand)
            score = got
            print("%-12s replay-greedy %-60s proofs %4d" % (cls, " ".join(chosen), got))
        for given in args.schedule:
            name, _, names = given.partition("=")
            if name != cls:
                continue
            own = names.split(",")
            schedule = own + [s for s in order + rest if s not in own]
            got = sum(replay(schedule, len(own), r, args.limit) for r in problems.values())
            alone = sum(replay(own, len(own), r, args.limit) for r in problems.values())
            print("%-12s given %-60s proofs %4d (without fallbacks %4d)"
                  % (cls, " ".join(own), got, alone))


if __name__ == "__main__":
    main()
