#!/usr/bin/env python3
"""Converts a TPTP cnf/fof problem into a Tarlo input file.

    tptp2in.py PROBLEM.p [--root DIR] [--auto] > problem.in

Axioms and hypotheses go to usable, conjectures and negated conjectures to sos
(a fof conjecture is negated first); with --auto everything goes to usable, where
the automatic mode wants it. Variables are TPTP's upper-case names, so
the output sets prolog_style_variables. Equality is written equal(s,t) under
tptp_eq, so that predicates whose names begin with "eq" stay ordinary predicates
(a predicate named equal is renamed). Includes are read relative to --root
(default: the folder above the problem's domain folder).
"""
import os
import re
import sys

TOKEN = re.compile(r"""
    (?P<ws>\s+|%[^\n]*|/\*.*?\*/)
  | (?P<quoted>'(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*")
  | (?P<word>[A-Za-z0-9_$]+)
  | (?P<op><=>|<~>|=>|<=|~\||~&|!=|[()\[\],.:!?&|~=])
""", re.S | re.X)


def tokens(text):
    pos = 0
    out = []
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            raise SystemExit("tptp2in: cannot read at: " + text[pos:pos + 40])
        pos = m.end()
        if m.lastgroup != "ws":
            out.append(m.group())
    return out


class Parser:
    def __init__(self, toks):
        self.t = toks
        self.i = 0

    def peek(self):
        return self.t[self.i] if self.i < len(self.t) else None

    def take(self, want=None):
        tok = self.peek()
        if want is not None and tok != want:
            raise SystemExit("tptp2in: expected %s, found %s" % (want, tok))
        self.i += 1
        return tok

    # Formulas, as Tarlo text with full parentheses.
    def formula(self):
        left = self.unitary()
        tok = self.peek()
        if tok in ("&", "|"):
            parts = [left]
            while self.peek() == tok:
                self.take()
                parts.append(self.unitary())
            return "(" + (" %s " % tok).join(parts) + ")"
        if tok in ("=>", "<=", "<=>", "<~>", "~|", "~&"):
            self.take()
            right = self.unitary()
            if tok == "=>":
                return "(%s -> %s)" % (left, right)
            if tok == "<=":
                return "(%s -> %s)" % (right, left)
            if tok == "<=>":
                return "(%s <-> %s)" % (left, right)
            if tok == "<~>":
                return "-(%s <-> %s)" % (left, right)
            if tok == "~|":
                return "-(%s | %s)" % (left, right)
            return "-(%s & %s)" % (left, right)
        return left

    def unitary(self):
        tok = self.peek()
        if tok == "(":
            self.take()
            f = self.formula()
            self.take(")")
            return f
        if tok == "~":
            self.take()
            return "-(%s)" % self.unitary()
        if tok in ("!", "?"):
            self.take()
            self.take("[")
            names = [self.take()]
            while self.peek() == ",":
                self.take()
                names.append(self.take())
            self.take("]")
            self.take(":")
            body = self.unitary()
            word = "all" if tok == "!" else "exists"
            return "(%s %s (%s))" % (word, " ".join(names), body)
        return self.atom()

    def atom(self):
        left = self.term()
        if self.peek() == "=":
            self.take()
            return "equal(%s,%s)" % (left, self.term())
        if self.peek() == "!=":
            self.take()
            return "-(equal(%s,%s))" % (left, self.term())
        if left == "$true":
            return "$T"
        if left == "$false":
            return "$F"
        return left

    def term(self):
        name = self.take()
        if self.peek() == "(":
            self.take()
            args = [self.term()]
            while self.peek() == ",":
                self.take()
                args.append(self.term())
            self.take(")")
            return "%s(%s)" % (fix_name(name), ",".join(args))
        return fix_name(name)


def fix_name(name):
    # Tarlo's variables and constants share one name space; TPTP's are apart.
    if name[0] == '"':
        return "'" + name[1:-1].replace("'", "_") + "'"
    if name in ("equal", "'equal'"):
        return "user_equal"
    return name


def read_units(path, root, out):
    text = open(path).read()
    p = Parser(tokens(text))
    while p.peek() is not None:
        kind = p.take()
        p.take("(")
        if kind == "include":
            inc = p.take().strip("'")
            if p.peek() == ",":  # a selection: take all, it is a superset
                while p.take() != "]":
                    pass
            p.take(")")
            p.take(".")
            read_units(os.path.join(root, inc), root, out)
            continue
        name = p.take()
        p.take(",")
        role = p.take()
        p.take(",")
        f = p.formula()
        while p.peek() != ".":  # annotations
            p.take()
        p.take(".")
        out.append((kind, name, role, f))


def main():
    args = sys.argv[1:]
    auto = "--auto" in args
    args = [a for a in args if a != "--auto"]
    root = None
    if "--root" in args:
        k = args.index("--root")
        root = args[k + 1]
        del args[k:k + 2]
    path = args[0]
    if root is None:
        root = os.path.dirname(os.path.dirname(os.path.abspath(path)))
    units = []
    read_units(path, root, units)
    # cnf units are clauses (free upper-case variables); fof units are formulas.
    lists = {}
    for kind, name, role, f in units:
        if role == "conjecture":
            f = "-(%s)" % f
        # The automatic mode takes every clause in usable and picks the sos itself.
        goal = role in ("conjecture", "negated_conjecture")
        where = "sos" if goal and not auto else "usable"
        lists.setdefault((kind, where), []).append(f)
    print("% " + os.path.basename(path))
    print("set(prolog_style_variables).")
    print("set(tptp_eq).")
    if auto:
        print("set(auto).")
    for kind in ("cnf", "fof"):
        for where in ("usable", "sos"):
            items = lists.get((kind, where))
            if not items:
                continue
            print(("list(%s)." if kind == "cnf" else "formula_list(%s).") % where)
            for f in items:
                print(f + ".")
            print("end_of_list.")


if __name__ == "__main__":
    main()
