#!/usr/bin/env python3
"""Checks Tarlo's proofs step by step with an independent prover (E, `eprover`).

    check_proof.py INPUT.in [--tarlo BIN] [--cwd DIR] [--limit S] [--jobs N]
    check_proof.py --tptp-list FILE [--problems DIR] [--seconds N] [--tarlo BIN] ...
    check_proof.py --transcripts DIR [--tarlo BIN] ...
    check_proof.py --listing TRANSCRIPT [--prolog-vars]
    check_proof.py --tstp --tptp-list FILE ... | --tstp --listing TSTP-OUTPUT

The prover is run on the input with display_terms set (clauses printed in prefix
form, which reads back without the operator table). Every proof of the transcript is
taken from its listing; every clause of it that an inference or a simplification made
(binary, hyper, negative hyper, UR and linked UR resolution, paramodulation, factoring,
demodulation, unit deletion, copies, flips, demodulator copies) is a step: E must show
that the step's parents, each with its own variables, together with the Skolemised
negation of the conclusion, are unsatisfiable within the limit (default 10 s). Steps
that evaluated built-in $ functions are counted apart (E does not know them), as are
clausification and case-splitting steps, which are not entailments.

With --tptp-list, each listed problem (a path relative to --problems) is converted
with tools/tptp2in.py --auto and run with max_seconds; it must end in a proof. With
--tstp, each problem file is run as it is with --proof=tstp and every inference of
the TSTP derivation with status thm is checked the same way (the conclusion, closed
universally, as E's conjecture); clausification (esa) and negation (cth) steps are
counted apart. With --transcripts, every transcript case (CASE.in) whose expected output holds a proof is
run from its folder. Exits 1 if any step is not confirmed or a proof is missing.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROOF_START = "---------------- PROOF ----------------"
PROOF_END = "------------ end of proof -------------"
NOT_ENTAILMENT = {"clausify", "split", "split_neg"}
ANSWER_PREFIXES = ("$ANS", "$Ans", "$ans")
SYMBOL_CHARS = set("+-*/\\^<>=`~:?@&|!#;")


class ProofError(Exception):
    pass


# ---- Terms in prefix form -------------------------------------------------------

def tokenize(s):
    toks, i = [], 0
    while i < len(s):
        c = s[i]
        if c.isspace():
            i += 1
        elif c in "(),":
            toks.append(c)
            i += 1
        elif c in "'\"":
            j = i + 1
            while j < len(s) and s[j] != c:
                j += 1
            toks.append(s[i:j + 1])
            i = j + 1
        elif c.isalnum() or c in "_$":
            j = i
            while j < len(s) and (s[j].isalnum() or s[j] in "_$"):
                j += 1
            toks.append(s[i:j])
            i = j
        elif c in SYMBOL_CHARS:
            j = i
            while j < len(s) and s[j] in SYMBOL_CHARS:
                j += 1
            toks.append(s[i:j])
            i = j
        else:
            toks.append(c)
            i += 1
    return toks


def parse_term(toks, pos):
    """A term is (name, [args]); returns (term, next position)."""
    if pos >= len(toks) or toks[pos] in "(),":
        raise ProofError("cannot read a term at %r" % toks[pos:pos + 5])
    name = toks[pos]
    pos += 1
    args = []
    if pos < len(toks) and toks[pos] == "(":
        pos += 1
        while True:
            a, pos = parse_term(toks, pos)
            args.append(a)
            if pos < len(toks) and toks[pos] == ",":
                pos += 1
                continue
            if pos < len(toks) and toks[pos] == ")":
                return (name, args), pos + 1
            raise ProofError("expected , or ) in %r" % " ".join(toks))
    return (name, args), pos


def read_term_text(text):
    toks = tokenize(text)
    t, pos = parse_term(toks, 0)
    if pos != len(toks):
        raise ProofError("text after the term: %r" % " ".join(toks[pos:]))
    return t


def clause_literals(t):
    """Literals (sign, atom) of a clause term: | joins, unary - negates."""
    if t == ("$F", []):
        return []
    out = []
    stack = [t]
    while stack:
        u = stack.pop()
        if u[0] == "|" and len(u[1]) == 2:
            stack.append(u[1][1])
            stack.append(u[1][0])
        elif u[0] == "-" and len(u[1]) == 1:
            out.append((False, u[1][0]))
        elif u[0] == "!=" and len(u[1]) == 2:
            out.append((False, ("=", u[1])))
        else:
            out.append((True, u))
    return out


# ---- The proof listing ------------------------------------------------------------

LINE = re.compile(r"^(\d+)(?:,(\d+))? (?:\(heat=\d+\) )?\[([^\]]*)\] (.*)\.$")


def strip_attributes(body):
    # Attributes follow the clause after "   # "; quoted names are not split.
    q = None
    for i, c in enumerate(body):
        if q:
            if c == q:
                q = None
        elif c in "'\"":
            q = c
        elif c == "#" and body[i - 1:i] == " ":
            return body[:i].rstrip()
    return body


def read_proofs(transcript):
    proofs, cur = [], None
    for line in transcript.splitlines():
        if line == PROOF_START:
            cur = []
        elif line == PROOF_END:
            if cur is not None:
                proofs.append(cur)
            cur = None
        elif cur is not None and line.strip():
            m = LINE.match(line)
            if not m:
                raise ProofError("cannot read the proof line %r" % line)
            ids = [int(m.group(1))] + ([int(m.group(2))] if m.group(2) else [])
            hist = [h for h in m.group(3).split(",") if h]
            term = read_term_text(strip_attributes(m.group(4)))
            cur.append((ids, hist, clause_literals(term)))
    return proofs


def history_parents(hist):
    rules, parents = [], []
    for item in hist:
        head = item.split(".")[0]
        if re.fullmatch(r"\d+", head):
            parents.append(int(head))
        elif not re.fullmatch(r"-\d+", head):
            rules.append(head)
    return rules, parents


# ---- Steps as TPTP problems --------------------------------------------------------

class Naming:
    def __init__(self, prolog_vars, tptp_eq):
        self.prolog_vars = prolog_vars
        self.tptp_eq = tptp_eq
        self.symbols = {}

    def is_var(self, t):
        if t[1]:
            return False
        c = t[0][:1]
        if self.prolog_vars:
            return ("A" <= c <= "Z") or c == "_"
        return "u" <= c <= "z"

    def is_equality(self, atom):
        name, args = atom
        if len(args) != 2:
            return False
        if self.tptp_eq:
            return name == "equal"
        return name == "=" or name[:2] in ("EQ", "Eq", "eq")

    def sym(self, name, arity):
        key = (name, arity)
        if key not in self.symbols:
            self.symbols[key] = "s%d" % len(self.symbols)
        return self.symbols[key]

    def term(self, t, var_names):
        if self.is_var(t):
            return var_names(t[0])
        s = self.sym(t[0], len(t[1]))
        if not t[1]:
            return s
        return "%s(%s)" % (s, ",".join(self.term(a, var_names) for a in t[1]))

    def literal(self, sign, atom, var_names):
        if self.is_equality(atom):
            a, b = (self.term(x, var_names) for x in atom[1])
            return "%s %s %s" % (a, "=" if sign else "!=", b)
        a = self.term(atom, var_names)
        return a if sign else "~" + a


def uses_evaluation(rules, clauses):
    if not {"demod", "back_demod", "eval"} & set(rules):
        return False

    def has_builtin(t):
        # Skolem symbols ($c1, $f2) and answer literals are not evaluated.
        if t[0].startswith("$") and not t[0].startswith(ANSWER_PREFIXES) \
                and t[0] not in ("$cons", "$nil", "$F", "$T") \
                and not re.fullmatch(r"\$[cf]\d+", t[0]):
            return True
        return any(has_builtin(a) for a in t[1])
    return any(has_builtin(atom) for lits in clauses for _, atom in lits)


def step_problem(naming, parents, conclusion):
    lines = []
    for k, lits in enumerate(parents):
        vars_of = {}

        def v(name, vars_of=vars_of):
            return vars_of.setdefault(name, "X%d" % len(vars_of))
        body = " | ".join(naming.literal(s, a, v) for s, a in lits) or "$false"
        lines.append("cnf(parent%d, axiom, (%s))." % (k, body))
    skolem = {}

    def sk(name):
        return skolem.setdefault(name, "sk%d" % len(skolem))
    for k, (s, a) in enumerate(conclusion):
        lines.append("cnf(goal%d, negated_conjecture, (%s))." % (k, naming.literal(not s, a, sk)))
    return "\n".join(lines) + "\n"


def run_e(eprover, problem, limit):
    with tempfile.NamedTemporaryFile("w", suffix=".p", delete=False) as f:
        f.write(problem)
        path = f.name
    # E's single automatic strategy can lose its way on a deep condensed-detachment
    # step that one hyperresolution settles; its strategy schedule is tried next.
    answer = "no answer"
    try:
        for mode in ("--auto", "--auto-schedule"):
            try:
                out = subprocess.run([eprover, mode, "-s", "--cpu-limit=%d" % limit, path],
                                     capture_output=True, text=True,
                                     timeout=limit * 3 + 10).stdout
            except subprocess.TimeoutExpired:
                out = ""
            m = re.search(r"SZS status (\w+)", out)
            answer = m.group(1) if m else "no answer"
            if answer in ("Theorem", "Unsatisfiable", "ContradictoryAxioms"):
                break
    finally:
        os.unlink(path)
    return answer


def proof_steps(proofs, naming):
    """Yields (proof number, clause id, rules, problem text or skip reason)."""
    for n, proof in enumerate(proofs, 1):
        by_id = {}
        for ids, hist, lits in proof:
            for i in ids:
                by_id[i] = lits
        for ids, hist, lits in proof:
            rules, parent_ids = history_parents(hist)
            if not hist:
                continue
            if NOT_ENTAILMENT & set(rules):
                yield n, ids[0], rules, None, "not an entailment (" + "/".join(rules) + ")"
                continue
            missing = [p for p in parent_ids if p not in by_id]
            if missing and rules[:1] == ["factor"]:
                parent_ids = [p for p in parent_ids if p in by_id]  # literal numbers
            elif missing:
                raise ProofError("proof %d: clause %d names %s, not in the proof" %
                                 (n, ids[0], missing))
            parents = [by_id[p] for p in dict.fromkeys(parent_ids)]
            if uses_evaluation(rules, parents + [lits]):
                yield n, ids[0], rules, None, "built-in evaluation"
                continue
            yield n, ids[0], rules, step_problem(naming, parents, lits), None


# ---- TSTP derivations ----------------------------------------------------------------

def split_top(text, sep=","):
    """Splits at sep outside brackets and quotes."""
    parts, depth, quote, start = [], 0, None, 0
    for i, c in enumerate(text):
        if quote:
            if c == quote and text[i - 1] != "\\":
                quote = None
        elif c in "'\"":
            quote = c
        elif c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c == sep and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [x.strip() for x in parts]


def read_tstp(transcript):
    """The units between the SZS output lines: (language, name, role, formula, source)."""
    units, inside = [], False
    for line in transcript.splitlines():
        if line.startswith("% SZS output start"):
            inside = True
        elif line.startswith("% SZS output end"):
            inside = False
        elif inside and re.match(r"(cnf|fof)\(", line):
            if not line.endswith(")."):
                raise ProofError("cannot read the TSTP line %r" % line)
            args = split_top(line[4:-2])
            if len(args) < 4:
                raise ProofError("a TSTP unit without a source: %r" % line)
            units.append((line[:3], args[0], args[1], ",".join(args[2:-1]), args[-1]))
    return units


TPTP_VAR = re.compile(r"(?<![\w'$])[A-Z]\w*")


def tstp_steps(units):
    """Yields (name, rule, problem text or None, skip reason)."""
    by_name = {u[1]: u for u in units}
    for lang, name, role, formula, source in units:
        m = re.match(r"inference\((\w+),\[status\((\w+)\)\],\[(.*)\]\)$", source)
        if not m:
            continue  # an input unit
        rule, status, parents = m.group(1), m.group(2), split_top(m.group(3))
        if status != "thm":
            yield name, rule, None, "%s (%s)" % (rule, status)
            continue
        lines = []
        for k, p in enumerate(parents):
            if p not in by_name:
                raise ProofError("%s names %s, not in the derivation" % (name, p))
            lines.append("%s(parent%d, axiom, %s)." % (by_name[p][0], k, by_name[p][3]))
        variables = sorted(set(TPTP_VAR.findall(re.sub(r"'[^']*'", "", formula))))
        goal = formula if lang == "fof" or not variables else \
            "! [%s] : (%s)" % (",".join(variables), formula)
        lines.append("fof(goal, conjecture, %s)." % goal)
        yield name, rule, "\n".join(lines) + "\n", None


def check_tstp(name, transcript, eprover, limit, pool):
    tally = Tally()
    try:
        units = read_tstp(transcript)
        tally.proofs = 1 if units else 0
        jobs = []
        for uname, rule, problem, skip in tstp_steps(units):
            if skip:
                tally.skipped[skip] = tally.skipped.get(skip, 0) + 1
            else:
                jobs.append((uname, rule, problem, pool.submit(run_e, eprover, problem, limit)))
        for uname, rule, problem, fut in jobs:
            tally.steps += 1
            status = fut.result()
            if status in ("Theorem", "Unsatisfiable", "ContradictoryAxioms"):
                tally.confirmed += 1
            else:
                tally.failures.append("%s: %s [%s]: E says %s\n%s" % (name, uname, rule, status,
                                                                   problem))
    except ProofError as e:
        tally.failures.append("%s: %s" % (name, e))
    return tally


class Tally:
    def __init__(self):
        self.proofs = self.steps = self.confirmed = 0
        self.skipped = {}
        self.failures = []

    def add(self, other):
        self.proofs += other.proofs
        self.steps += other.steps
        self.confirmed += other.confirmed
        for k, v in other.skipped.items():
            self.skipped[k] = self.skipped.get(k, 0) + v
        self.failures += other.failures


def check_transcript(name, transcript, input_text, eprover, limit, pool):
    tally = Tally()
    naming = Naming("set(prolog_style_variables)" in input_text, "set(tptp_eq)" in input_text)
    try:
        proofs = read_proofs(transcript)
        tally.proofs = len(proofs)
        jobs = []
        for n, cid, rules, problem, skip in proof_steps(proofs, naming):
            if skip:
                tally.skipped[skip] = tally.skipped.get(skip, 0) + 1
            else:
                jobs.append((n, cid, rules, problem, pool.submit(run_e, eprover, problem, limit)))
        for n, cid, rules, problem, fut in jobs:
            tally.steps += 1
            status = fut.result()
            if status == "Unsatisfiable":
                tally.confirmed += 1
            else:
                tally.failures.append("%s: proof %d, clause %d [%s]: E says %s\n%s" %
                                      (name, n, cid, ",".join(rules), status, problem))
    except ProofError as e:
        tally.failures.append("%s: %s" % (name, e))
    return tally


def run_tarlo(tarlo, text, cwd, seconds):
    try:
        run = subprocess.run([tarlo], input=("set(display_terms).\n" + text).encode(),
                             capture_output=True, cwd=cwd, timeout=seconds * 2 + 20)
    except subprocess.TimeoutExpired:
        return None, None
    return run.stdout.decode("latin-1"), run.returncode


def run_tarlo_tstp(tarlo, path, seconds):
    try:
        run = subprocess.run([tarlo, "--proof=tstp", "--cpu-limit=%d" % seconds, path],
                             capture_output=True, timeout=seconds * 4 + 20)
    except subprocess.TimeoutExpired:
        return None, None
    return run.stdout.decode("latin-1"), run.returncode


def ensure_eprover(path):
    if shutil.which(path):
        return shutil.which(path)
    if path == "eprover" and shutil.which("apt-get"):
        subprocess.run(["apt-get", "install", "-y", "eprover"], check=False,
                       stdout=subprocess.DEVNULL)
        if shutil.which("eprover"):
            return shutil.which("eprover")
    sys.exit("check_proof: %s not found" % path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("input", nargs="*")
    ap.add_argument("--tarlo", default=os.path.join(HERE, "..", "build", "tarlo"))
    ap.add_argument("--eprover", default="eprover")
    ap.add_argument("--cwd", default=None)
    ap.add_argument("--limit", type=int, default=10, help="E's CPU limit per step")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seconds", type=int, default=10, help="max_seconds of each run")
    ap.add_argument("--tptp-list")
    ap.add_argument("--problems", default="/work/shared/problems/tptp")
    ap.add_argument("--transcripts")
    ap.add_argument("--listing", help="check a transcript already made with display_terms")
    ap.add_argument("--tstp", action="store_true",
                    help="with --tptp-list: run each problem file as it is with --proof=tstp "
                    "and check the TSTP derivation")
    ap.add_argument("--prolog-vars", action="store_true", help="with --listing")
    ap.add_argument("--verbose", action="store_true")
    a = ap.parse_args()
    eprover = ensure_eprover(a.eprover)
    tarlo = os.path.abspath(a.tarlo)

    total = Tally()
    runs_done = 0
    runs = []  # (name, input text, working folder, must prove)
    for path in a.input:
        runs.append((path, open(path, encoding="latin-1").read(),
                     a.cwd or os.path.dirname(os.path.abspath(path)), False))
    if a.tptp_list and a.tstp:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool, \
                concurrent.futures.ThreadPoolExecutor(a.jobs) as e_pool:
            rels = open(a.tptp_list).read().split()
            futures = [(rel, pool.submit(run_tarlo_tstp, tarlo, os.path.join(a.problems, rel),
                                         a.seconds)) for rel in rels]
            for rel, fut in futures:
                transcript, code = fut.result()
                runs_done += 1
                if transcript is None:
                    total.failures.append("%s: the run did not end" % rel)
                    continue
                t = check_tstp(rel, transcript, eprover, a.limit, e_pool)
                if t.proofs == 0:
                    t.failures.append("%s: no TSTP derivation (exit %d)" % (rel, code))
                if a.verbose:
                    print("%s: %d of %d steps confirmed" % (rel, t.confirmed, t.steps), flush=True)
                total.add(t)
    elif a.tptp_list:
        for rel in open(a.tptp_list).read().split():
            conv = subprocess.run([sys.executable, os.path.join(HERE, "tptp2in.py"),
                                   os.path.join(a.problems, rel), "--root", a.problems, "--auto"],
                                  capture_output=True, text=True)
            # After the input: set(auto) assigns its own max_seconds.
            text = conv.stdout + "assign(max_seconds, %d).\n" % a.seconds
            runs.append((rel, text, a.problems, True))
    if a.transcripts:
        for folder, _, files in sorted(os.walk(a.transcripts)):
            for f in sorted(files):
                if f.endswith(".out") and PROOF_START in open(os.path.join(folder, f),
                                                              encoding="latin-1").read():
                    case_in = os.path.join(folder, f[:-4] + ".in")
                    runs.append((os.path.relpath(case_in, a.transcripts),
                                 open(case_in, encoding="latin-1").read(), folder, True))

    if a.listing:
        text = "set(prolog_style_variables)" if a.prolog_vars else ""
        listing = open(a.listing, encoding="latin-1").read()
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as e_pool:
            if a.tstp:
                t = check_tstp(a.listing, listing, eprover, a.limit, e_pool)
            else:
                t = check_transcript(a.listing, listing, text, eprover, a.limit, e_pool)
        if t.proofs == 0:
            t.failures.append("%s: no proof" % a.listing)
        total.add(t)
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool, \
            concurrent.futures.ThreadPoolExecutor(a.jobs) as e_pool:
        futures = [(r, pool.submit(run_tarlo, tarlo, r[1], r[2], a.seconds)) for r in runs]
        for (name, text, _, must_prove), fut in futures:
            transcript, code = fut.result()
            runs_done += 1
            if transcript is None:
                total.failures.append("%s: the run did not end" % name)
                continue
            t = check_transcript(name, transcript, text, eprover, a.limit, e_pool)
            if must_prove and t.proofs == 0:
                t.failures.append("%s: no proof (exit %d)" % (name, code))
            if a.verbose:
                print("%s: %d proofs, %d of %d steps confirmed" %
                      (name, t.proofs, t.confirmed, t.steps), flush=True)
            total.add(t)
    for f in total.failures:
        print("FAILED: " + f)
    skipped = ", ".join("%d %s" % (v, k) for k, v in sorted(total.skipped.items()))
    print("%d runs, %d proofs, %d steps: %d confirmed by E, %d not%s" % (
        runs_done, total.proofs, total.steps, total.confirmed, total.steps - total.confirmed,
        "; not checked: " + skipped if skipped else ""))
    sys.exit(1 if total.failures else 0)


if __name__ == "__main__":
    main()
