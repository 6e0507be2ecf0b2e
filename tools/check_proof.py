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
universally, as E's conjecture). Their other records are checked by their own rules:
- an input record (file source) must follow from the unit of that name in that file;
- the negated conjecture must be the negation of its conjectures (the same text under
  "~ (...)", otherwise E shows the two equivalent);
- the clauses of one formula (clausify, esa) with no new symbol must follow from it;
  those sharing new symbols (Skolem functions and constants) are checked together:
  each new symbol may appear in the clauses of one formula only, and with distinct
  variables as arguments, the same in every place of a clause; the formula must
  entail the clauses with each Skolem term f(X1..Xn) replaced by a variable bound by
  an existential quantifier after the universal ones of X1..Xn. Definition atoms
  (new predicates d(X1..Xn) true where all of their clauses -d(X1..Xn) | C are) are
  replaced by that conjunction first.
With --transcripts, every transcript case (CASE.in) whose expected output holds a proof is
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
TPTP_TOKEN = re.compile(r"\s*('(?:[^'\\]|\\.)*'|\"(?:[^\"\\]|\\.)*\"|[A-Za-z0-9_$]+|"
                        r"<=>|<~>|=>|<=|!=|~\||~&|[()\[\],|&~=!?:])")
CONNECTIVE_WORDS = {"$true", "$false"}


def tptp_tokens(text):
    toks, pos = [], 0
    while pos < len(text):
        m = TPTP_TOKEN.match(text, pos)
        if not m:
            if text[pos:].strip():
                raise ProofError("cannot read the TPTP text %r" % text[pos:pos + 30])
            break
        toks.append(m.group(1))
        pos = m.end()
    return toks


def is_tptp_var(name):
    return name[:1].isupper()


def symbol_names(text):
    """The names of the functions and predicates in a TPTP formula text."""
    return {t for t in tptp_tokens(text)
            if (t[0].islower() or t[0].isdigit() or t[0] in "'\"" or t[0] == "$")
            and t not in CONNECTIVE_WORDS}


def parse_tptp_term(toks, pos):
    name = toks[pos]
    if name in "()[],|&~=!?:":
        raise ProofError("cannot read a term at %r" % " ".join(toks[pos:pos + 5]))
    pos += 1
    args = []
    if pos < len(toks) and toks[pos] == "(":
        pos += 1
        while True:
            a, pos = parse_tptp_term(toks, pos)
            args.append(a)
            if toks[pos] == ",":
                pos += 1
            elif toks[pos] == ")":
                return (name, tuple(args)), pos + 1
            else:
                raise ProofError("expected , or ) in %r" % " ".join(toks))
    return (name, tuple(args)), pos


def parse_cnf(text):
    """A clause text as printed in a TSTP record: literals (sign, atom); an equation's
    atom is ("=", (left, right))."""
    toks = tptp_tokens(text)
    while toks[:1] == ["("] and toks[-1:] == [")"]:
        toks = toks[1:-1]
    if toks == ["$false"]:
        return []
    lits, pos = [], 0
    while True:
        sign = True
        if toks[pos] == "~":
            sign, pos = False, pos + 1
        left, pos = parse_tptp_term(toks, pos)
        if pos < len(toks) and toks[pos] in ("=", "!="):
            if toks[pos] == "!=":
                sign = not sign
            right, pos = parse_tptp_term(toks, pos + 1)
            left = ("=", (left, right))
        lits.append((sign, left))
        if pos == len(toks):
            return lits
        if toks[pos] != "|":
            raise ProofError("cannot read the clause %r" % text)
        pos += 1


def term_vars(t, out):
    if not t[1] and is_tptp_var(t[0]):
        out.setdefault(t[0], None)
    for a in t[1]:
        term_vars(a, out)
    return out


def term_symbols(t, out, top=False):
    if t[0] == "=":
        for a in t[1]:
            term_symbols(a, out)
        return out
    if t[1] or not is_tptp_var(t[0]):
        out.setdefault(t[0], (len(t[1]), top))
    for a in t[1]:
        term_symbols(a, out)
    return out


def tptp_text(t, rename):
    if not t[1] and is_tptp_var(t[0]):
        return rename(t[0])
    if t[0] == "=":
        return "%s = %s" % tuple(tptp_text(a, rename) for a in t[1])
    if not t[1]:
        return t[0]
    return "%s(%s)" % (t[0], ",".join(tptp_text(a, rename) for a in t[1]))


def literal_text(sign, atom, rename):
    a = tptp_text(atom, rename)
    return a if sign else "~ (%s)" % a


def closed(text, variables):
    return "! [%s] : (%s)" % (",".join(variables), text) if variables else text


class Unchecked(Exception):
    """A clausification the rules below cannot check; the reason is its text."""


def replace_terms(t, subst):
    """t with every term that is a key of subst replaced by its value."""
    if t in subst:
        return subst[t]
    if not t[1]:
        return t
    return (t[0], tuple(replace_terms(a, subst) for a in t[1]))


def definitions(clauses, fresh_preds):
    """For each new predicate d, what its clauses -d(X1..Xn) | C say of d(X1..Xn): a list
    of (names of X1..Xn, the literals C); and the indexes of those clauses."""
    defs, used = {}, set()
    for k, lits in enumerate(clauses):
        for d in fresh_preds:
            negs = [a for s, a in lits if not s and a[0] == d]
            if not negs:
                continue
            atom = negs[0]
            args = [x[0] for x in atom[1]]
            rest = [(s, a) for s, a in lits if a is not atom]
            if len(negs) > 1 or any(a[0] in fresh_preds for _, a in rest) or \
                    any(x[1] or not is_tptp_var(x[0]) for x in atom[1]) or \
                    len(set(args)) != len(args):
                raise Unchecked("definition %s not of the form -%s(X1..Xn) | C" % (d, d))
            defs.setdefault(d, []).append((args, rest))
            used.add(k)
    return defs, used


def definition_text(defs, d, arg_texts, prefix):
    """d(arg_texts) by its definition: the conjunction of its clauses' C, each under
    universal quantifiers of its other variables (named with prefix)."""
    parts = []
    for j, (params, rest) in enumerate(defs.get(d, [])):
        given = dict(zip(params, arg_texts))
        inner = {}
        for _, a in rest:
            term_vars(a, inner)
        local = ["%s%d_%s" % (prefix, j, v) for v in inner if v not in given]

        def rename(v, given=given, j=j):
            return given.get(v) or "%s%d_%s" % (prefix, j, v)
        body = " | ".join(literal_text(s, a, rename) for s, a in rest) or "$false"
        parts.append("(%s)" % closed(body, local))
    return "(%s)" % (" & ".join(parts) or "$true")


def skolem_abstraction(clauses, fresh_funcs, fresh_preds):
    """The formula that states the clauses with their Skolem terms as existentially
    quantified variables and their definition atoms by their definitions; raises
    Unchecked where the shape does not allow it."""
    defs, definition_clauses = definitions(clauses, fresh_preds)
    for d, entries in defs.items():
        for _, rest in entries:
            syms = {}
            for _, a in rest:
                term_symbols(a, syms)
            if set(syms) & set(fresh_funcs):
                raise Unchecked("definition %s holds Skolem symbols" % d)
    arity = {}
    parts = []
    for k, lits in enumerate(clauses):
        if k in definition_clauses:
            continue  # true by the definition
        mapping, subst = {}, {}
        for _, atom in lits:
            stack = [atom]
            while stack:
                t = stack.pop()
                stack.extend(t[1])
                if t[0] not in fresh_funcs:
                    continue
                if any(x[1] or not is_tptp_var(x[0]) for x in t[1]):
                    raise Unchecked("Skolem term %s with an argument that is not a variable"
                                    % t[0])
                if t not in subst and any(u[0] == t[0] for u in subst):
                    raise Unchecked("Skolem symbol %s with two argument lists in a clause" % t[0])
                arity[t[0]] = len(t[1])
                subst[t] = ("Z_" + t[0], ())
                for i, x in enumerate(t[1]):
                    if mapping.setdefault(x[0], "U%d" % (i + 1)) != "U%d" % (i + 1):
                        raise Unchecked("Skolem arguments in different places")
        if len(set(mapping.values())) != len(mapping):
            raise Unchecked("Skolem arguments in different places")

        def rename(v, mapping=mapping, k=k):
            if v.startswith("Z_"):
                return v
            return mapping.get(v) or "L%d_%s" % (k, v)
        texts, local = [], []
        for sign, a in lits:
            for v in term_vars(a, {}):
                if v not in mapping and rename(v) not in local:
                    local.append(rename(v))
            a = replace_terms(a, subst)
            if a[0] in fresh_preds:
                if not sign:
                    raise Unchecked("definition %s not of the form -%s(X1..Xn) | C" %
                                    (a[0], a[0]))
                texts.append(definition_text(defs, a[0], [tptp_text(x, rename) for x in a[1]],
                                             "B%d_" % k))
            else:
                texts.append(literal_text(sign, a, rename))
        parts.append("(%s)" % closed(" | ".join(texts) or "$false", local))
    formula = " & ".join(parts) or "$true"
    top = max(arity.values(), default=0)
    for n in range(top, -1, -1):
        zs = sorted("Z_" + f for f, a in arity.items() if a == n)
        if zs:
            formula = "? [%s] : (%s)" % (",".join(zs), formula)
        if n > 0:
            formula = "! [U%d] : (%s)" % (n, formula)
    return formula


def clausification_steps(units):
    """The checks of the clausify records: (names, rule, problem or None, skip reason)."""
    groups = {}
    for lang, name, role, formula, source in units:
        m = re.match(r"inference\(clausify,\[status\(esa\)\],\[(.*)\]\)$", source)
        if m:
            groups.setdefault(tuple(split_top(m.group(1))), []).append((name, formula))
    by_name = {u[1]: u for u in units}
    # Symbols of the records that are not clauses of a formula: a new symbol of a
    # clausification must not be among them, nor in the clauses of another formula.
    elsewhere = set()
    for lang, name, role, formula, source in units:
        if not source.startswith("inference("):
            elsewhere |= symbol_names(formula)
    owner = {}
    for parents, members in groups.items():
        for p in parents:
            if p not in by_name:
                raise ProofError("%s names %s, not in the derivation" % (members[0][0], p))
        known = set()
        for p in parents:
            known |= symbol_names(by_name[p][3])
        for name, formula in members:
            for sym in symbol_names(formula) - known:
                if owner.setdefault(sym, parents) != parents or sym in elsewhere:
                    raise ProofError("%s: the new symbol %s is also used elsewhere" % (name, sym))
    for parents, members in groups.items():
        premises = "".join("%s(parent%d, axiom, %s).\n" % (by_name[p][0], k, by_name[p][3])
                           for k, p in enumerate(parents))
        clauses = [(name, formula, parse_cnf(formula)) for name, formula in members]
        # Components: clauses linked through shared new symbols.
        comp_of, comps = {}, []
        for name, formula, lits in clauses:
            syms = {}
            for _, a in lits:
                term_symbols(a, syms, top=True)
            new = {sym: ar for sym, ar in syms.items() if sym in owner}
            joined = {comp_of[sym] for sym in new if sym in comp_of}
            comp = {"names": [name], "clauses": [lits], "texts": [formula], "syms": dict(new)}
            for j in sorted(joined, reverse=True):
                other = comps[j]
                comp["names"] = other["names"] + comp["names"]
                comp["clauses"] = other["clauses"] + comp["clauses"]
                comp["texts"] = other["texts"] + comp["texts"]
                comp["syms"].update(other["syms"])
                comps[j] = None
            comps.append(comp)
            for sym in comp["syms"]:
                comp_of[sym] = len(comps) - 1
        for comp in comps:
            if comp is None:
                continue
            names = ",".join(comp["names"])
            if not comp["syms"]:
                lits = comp["clauses"][0]
                variables = list(term_vars(("", tuple(a for _, a in lits)), {}))
                goal = closed(comp["texts"][0], variables)
                yield names, "clausify", premises + "fof(goal, conjecture, %s).\n" % goal, None
                continue
            preds, funcs = set(), set()
            for lits in comp["clauses"]:
                for _, a in lits:
                    if a[0] in comp["syms"]:
                        preds.add(a[0])
                    stack = list(a[1])
                    while stack:
                        t = stack.pop()
                        stack.extend(t[1])
                        if t[0] in comp["syms"]:
                            funcs.add(t[0])
            try:
                goal = skolem_abstraction(comp["clauses"], funcs, preds)
            except Unchecked as e:
                yield names, "clausify", None, "clausify (%s)" % e
                continue
            yield names, "clausify", premises + "fof(goal, conjecture, %s).\n" % goal, None


def normalized(text):
    return re.sub(r"\s+", "", text)


def negation_step(formula, parents, by_name):
    """The check of an assume_negation record: its formula must be ~ (the conjunction of
    its conjectures); the same text settles it, otherwise E shows the two equivalent."""
    conj = " & ".join(by_name[p][3] for p in parents)
    if normalized(formula) == normalized("~ (%s)" % conj):
        return None
    return "fof(goal, conjecture, (%s) <=> ~ (%s)).\n" % (formula, conj)


def unit_texts(path, cache={}):
    """The units of a TPTP file by name: (language, role, formula text)."""
    if path not in cache:
        units = {}
        try:
            text = open(path, encoding="latin-1").read()
        except OSError:
            text = ""
        # Comments out; quoted names keep their % signs.
        text = re.sub(r"/\*.*?\*/|'(?:[^'\\]|\\.)*'|%[^\n]*",
                      lambda m: m.group(0) if m.group(0).startswith("'") else "", text,
                      flags=re.S)
        for m in re.finditer(r"\b(fof|cnf|tff)\(", text):
            depth, quote, i = 0, None, m.end() - 1
            while i < len(text):
                c = text[i]
                if quote:
                    if c == quote and text[i - 1] != "\\":
                        quote = None
                elif c in "'\"":
                    quote = c
                elif c == "(":
                    depth += 1
                elif c == ")":
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            args = split_top(text[m.end():i])
            if len(args) >= 3:
                units[normalized(args[0])] = (m.group(1), args[1], args[2])
        cache[path] = units
    return cache[path]


def input_step(lang, name, role, formula, source, cwd):
    """The check of an input record file(F, N): F's unit N must entail it, or for a
    conjecture be entailed by it (a weaker conjecture would be proved in its place)."""
    m = re.match(r"file\('((?:[^'\\]|\\.)*)',\s*(.*)\)$", source)
    if not m:
        return None, "input record with the source %s" % source
    path = re.sub(r"\\(.)", r"\1", m.group(1))
    if cwd and not os.path.isabs(path):
        path = os.path.join(cwd, path)
    if not os.path.exists(path):
        return None, "input record of a file not at hand"
    unit = unit_texts(path).get(normalized(m.group(2)))
    if unit is None:
        raise ProofError("%s: %s has no unit named %s" % (name, path, m.group(2)))
    premise = unit[2]
    if unit[0] == "cnf":
        premise = closed(premise, sorted(set(TPTP_VAR.findall(re.sub(r"'[^']*'", "", premise)))))
    variables = sorted(set(TPTP_VAR.findall(re.sub(r"'[^']*'", "", formula))))
    goal = formula if lang == "fof" else closed(formula, variables)
    if role == "conjecture":
        premise, goal = goal, premise
    return "fof(unit, axiom, %s).\nfof(goal, conjecture, %s).\n" % (premise, goal), None


def tstp_steps(units, cwd=None):
    """Yields (name, rule, problem text or None, skip reason); a step with neither is
    confirmed by its own rule without E."""
    by_name = {u[1]: u for u in units}
    for lang, name, role, formula, source in units:
        m = re.match(r"inference\((\w+),\[status\((\w+)\)\],\[(.*)\]\)$", source)
        if not m:
            if source.startswith("file("):
                problem, skip = input_step(lang, name, role, formula, source, cwd)
                yield name, "input", problem, skip
            elif source == "theory(equality)" or source == "introduced(tautology)":
                variables = sorted(set(TPTP_VAR.findall(formula)))
                yield name, source, "fof(goal, conjecture, %s).\n" % closed(formula, variables), \
                    None
            else:
                # An input clause must name the unit it was read from.
                raise ProofError("%s: a record with the source %s" % (name, source))
            continue
        rule, status, parents = m.group(1), m.group(2), split_top(m.group(3))
        for p in parents:
            if p not in by_name:
                raise ProofError("%s names %s, not in the derivation" % (name, p))
        if rule == "clausify" and status == "esa":
            continue  # checked below, all clauses of a formula together
        if rule == "assume_negation" and status == "cth":
            yield name, rule, negation_step(formula, parents, by_name), None
            continue
        if status != "thm":
            yield name, rule, None, "%s (%s)" % (rule, status)
            continue
        lines = []
        for k, p in enumerate(parents):
            lines.append("%s(parent%d, axiom, %s)." % (by_name[p][0], k, by_name[p][3]))
        variables = sorted(set(TPTP_VAR.findall(re.sub(r"'[^']*'", "", formula))))
        goal = formula if lang == "fof" or not variables else \
            "! [%s] : (%s)" % (",".join(variables), formula)
        lines.append("fof(goal, conjecture, %s)." % goal)
        yield name, rule, "\n".join(lines) + "\n", None
    for step in clausification_steps(units):
        yield step


def check_tstp(name, transcript, eprover, limit, pool, cwd=None):
    tally = Tally()
    try:
        units = read_tstp(transcript)
        tally.proofs = 1 if units else 0
        jobs = []
        for uname, rule, problem, skip in tstp_steps(units, cwd):
            if skip:
                tally.skipped[skip] = tally.skipped.get(skip, 0) + 1
            elif problem is None:
                tally.steps += 1
                tally.confirmed += 1
                tally.by_rule[rule] = tally.by_rule.get(rule, 0) + 1
            else:
                jobs.append((uname, rule, problem, pool.submit(run_e, eprover, problem, limit)))
        for uname, rule, problem, fut in jobs:
            tally.steps += 1
            tally.by_rule[rule] = tally.by_rule.get(rule, 0) + 1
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
        self.by_rule = {}
        self.failures = []

    def add(self, other):
        self.proofs += other.proofs
        self.steps += other.steps
        self.confirmed += other.confirmed
        for k, v in other.skipped.items():
            self.skipped[k] = self.skipped.get(k, 0) + v
        for k, v in other.by_rule.items():
            self.by_rule[k] = self.by_rule.get(k, 0) + v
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
                    print("%s: %d of %d steps confirmed%s" % (
                        rel, t.confirmed, t.steps,
                        "; not checked: " + ", ".join(sorted(t.skipped)) if t.skipped else ""),
                        flush=True)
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
                t = check_tstp(a.listing, listing, eprover, a.limit, e_pool,
                               os.path.dirname(os.path.abspath(a.listing)))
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
    rules = ", ".join("%d %s" % (v, k) for k, v in sorted(total.by_rule.items()))
    print("%d runs, %d proofs, %d steps: %d confirmed, %d not%s%s" % (
        runs_done, total.proofs, total.steps, total.confirmed, total.steps - total.confirmed,
        " (%s)" % rules if rules else "", "; not checked: " + skipped if skipped else ""))
    sys.exit(1 if total.failures else 0)


if __name__ == "__main__":
    main()
