#!/usr/bin/env bash
# The converter keeps TPTP's equality apart from symbols whose names begin with eq:
# equally_directed/2 is an ordinary predicate, so p(b) does not follow (the problem
# is satisfiable), while = still is the equality and q(b) follows from a = b.
set -u
tarlo=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

run() { # run NAME WANT-PROOF(yes/no) TPTP-TEXT
    printf '%s\n' "$3" >"$work/$1.p"
    python3 "$here/../../tools/tptp2in.py" "$work/$1.p" --auto >"$work/$1.in" || { status=1; return; }
    "$tarlo" <"$work/$1.in" >"$work/$1.out" 2>/dev/null
    if grep -q -- '---------------- PROOF ----------------' "$work/$1.out"; then got=yes; else got=no; fi
    if [ "$got" != "$2" ]; then
        echo "$1: proof $got, expected $2"; cat "$work/$1.in"; status=1
    fi
}

run eq_prefix no 'fof(a, axiom, equally_directed(a,b)). fof(b, axiom, p(a)). fof(c, conjecture, p(b)).'
run equality yes 'fof(a, axiom, a = b). fof(b, axiom, q(a)). fof(c, conjecture, q(b)).'
run own_equal no 'fof(a, axiom, equal(a,b)). fof(b, axiom, q(a)). fof(c, conjecture, q(b)).'
exit $status
