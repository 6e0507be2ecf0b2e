#!/usr/bin/env bash
# The proof checker confirms sound steps and rejects unsound ones: each listing below
# holds one step; the checker must accept the good ones and refuse the bad ones.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../tools/check_proof.py
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
status=0

expect() { # expect accept|reject NAME LISTING-LINES...
    want=$1 name=$2
    shift 2
    { echo "---------------- PROOF ----------------"; echo; printf '%s\n' "$@"; echo
      echo "------------ end of proof -------------"; } >"$work/$name"
    if python3 "$check" --listing "$work/$name" --limit 5 >"$work/$name.log" 2>&1; then got=accept; else got=reject; fi
    if [ "$got" != "$want" ]; then
        echo "$name: expected $want, got $got"; cat "$work/$name.log"; status=1
    fi
}

# Resolution with a variable in the conclusion: sound only if the parent is general.
expect accept general  '1 [] p(x).' '2 [] |(-(p(x)),r(x)).' '3 [binary,1.1,2.1] r(x).'
expect reject instance '1 [] p(a).' '2 [] |(-(p(x)),r(x)).' '3 [binary,1.1,2.1] r(x).'
# Paramodulation and demodulation with equality, and its negation printed as !=.
expect accept para '1 [] =(f(x,e),x).' '2 [] p(f(a,e)).' '3 [para_from,1.1.1,2.1.1] p(a).'
expect reject para_wrong '1 [] =(f(x,e),x).' '2 [] p(f(a,b)).' '3 [para_from,1.1.1,2.1.1] p(a).'
expect accept neq '1 [] !=(g(e),e).' '2 [] =(g(x),x).' '3 [binary,2.1,1.1] $F.'
# A symbol whose name begins with eq is an equality symbol.
expect accept eqname '1 [] eq(a,b).' '2 [] p(b).' '3 [para_from,1.1.1,2.1.1] p(a).'
# The empty clause must come from contradictory parents; a demodulator copy is its unit.
expect reject empty '1 [] p(a).' '2 [] -(p(b)).' '3 [binary,1.1,2.1] $F.'
expect accept copy '4,3 [] =(f(a),b).' '5 [] p(f(a)).' '6 [copy,5,demod,4] p(b).'
expect reject missing_parent '1 [] p(a).' '3 [binary,1.1,2.1] q(a).'
# Factoring: the literal numbers of a detailed history are not parents.
expect accept factor '1 [] |(p(x),p(a)).' '2 [factor,1,1,2] p(a).'
# Unit deletion with an answer literal kept.
expect accept unit_del '1 [] |(p(x),|(q(x),$ans(x))).' '2 [] -(q(a)).' \
    '3 [copy,1,unit_del,2] |(p(a),$ans(a)).'
# TSTP derivations: a resolvent that does not follow is refused.
tstp() { # tstp accept|reject|unchecked NAME UNITS...
    want=$1 name=$2
    shift 2
    { echo "% SZS output start CNFRefutation for $name"; printf '%s\n' "$@"
      echo "% SZS output end CNFRefutation for $name"; } >"$work/$name"
    if python3 "$check" --tstp --listing "$work/$name" --limit 5 >"$work/$name.log" 2>&1; then got=accept; else got=reject; fi
    # A step the checker leaves aside is neither confirmed nor refused.
    [ $got = accept ] && grep -q "not checked: [0-9]* clausify" "$work/$name.log" && got=unchecked
    if [ "$got" != "$want" ]; then
        echo "$name: expected $want, got $got"; cat "$work/$name.log"; status=1
    fi
}
tstp accept tstp_good "cnf(c1,axiom,(p(X0)),file('x.p',c1))." \
    "cnf(c2,axiom,(~ p(X0) | q(X0)),file('x.p',c2))." \
    "cnf(c3,plain,(q(X0)),inference(resolution,[status(thm)],[c1,c2]))."
tstp reject tstp_bad "cnf(c1,axiom,(p(a)),file('x.p',c1))." \
    "cnf(c2,axiom,(~ p(X0) | q(X0)),file('x.p',c2))." \
    "cnf(c3,plain,(q(X0)),inference(resolution,[status(thm)],[c1,c2]))."
# Clausification: the clauses of one formula, Skolem terms and definitions by their
# own rules; input records against the file they name.
printf '%s\n' 'fof(f,axiom,![X]:?[Y]:p(X,Y)).' 'fof(g,conjecture,?[Y]:q(Y)).' \
    'cnf(h,axiom,~p(X,a)|r(X)).' >"$work/x.p"
fof_f="fof(f,axiom,( ! [X] : ( ? [Y] : p(X,Y))),file('x.p',f))."
tstp accept skolem_function "$fof_f" \
    "cnf(c1,plain,(p(X0,skf1(X0))),inference(clausify,[status(esa)],[f]))."
# The same clause from a formula where the witness may depend on X only: refused
# when it claims one witness for every X.
tstp reject skolem_swapped "$fof_f" \
    "cnf(c1,plain,(p(X0,skc1)),inference(clausify,[status(esa)],[f]))."
# One Skolem symbol for two formulas, or one that an input record already uses.
tstp reject skolem_shared "$fof_f" "fof(g,axiom,( ? [Y] : q(Y)),file('y.p',g))." \
    "cnf(c1,plain,(p(X0,skf1(X0))),inference(clausify,[status(esa)],[f]))." \
    "cnf(c2,plain,(q(skf1(a))),inference(clausify,[status(esa)],[g]))."
tstp reject skolem_in_input "$fof_f" "cnf(h,axiom,(~ p(X0,skf1(X0))),file('y.p',h))." \
    "cnf(c1,plain,(p(X0,skf1(X0))),inference(clausify,[status(esa)],[f]))."
tstp unchecked skolem_argument "$fof_f" \
    "cnf(c1,plain,(p(X0,skf1(a))),inference(clausify,[status(esa)],[f]))."
# Definitions: d stands for q & r where the disjunction is p | (q & r).
fof_d="fof(d,axiom,(p | (q & r)),file('y.p',d))."
tstp accept definition "$fof_d" \
    "cnf(c1,plain,(p | skdef1),inference(clausify,[status(esa)],[d]))." \
    "cnf(c2,plain,(~ skdef1 | q),inference(clausify,[status(esa)],[d]))." \
    "cnf(c3,plain,(~ skdef1 | r),inference(clausify,[status(esa)],[d]))."
tstp reject definition_wrong "$fof_d" \
    "cnf(c1,plain,(p | skdef1),inference(clausify,[status(esa)],[d]))." \
    "cnf(c2,plain,(~ skdef1 | q),inference(clausify,[status(esa)],[d]))." \
    "cnf(c3,plain,(skdef1 | r),inference(clausify,[status(esa)],[d]))."
tstp reject clause_not_entailed "$fof_d" "cnf(c1,plain,(p),inference(clausify,[status(esa)],[d]))."
# The negated conjecture: its text, or an equivalent one; anything else is refused.
fof_g="fof(g,conjecture,( ? [Y] : q(Y)),file('x.p',g))."
k=0
for neg in "accept ~ (( ? [Y] : q(Y)))" "accept ! [Y] : ~ q(Y)" "reject ( ? [Y] : q(Y))" \
           "reject ~ (q(a))"; do
    k=$((k + 1))
    tstp "${neg%% *}" "negation_$k" "$fof_g" \
        "fof(n,negated_conjecture,${neg#* },inference(assume_negation,[status(cth)],[g]))."
done
# Input records must follow from the unit they name in the file.
tstp accept input_unit "cnf(h,axiom,(~ p(X0,a) | r(X0)),file('x.p',h))."
tstp reject input_wrong_unit "cnf(h,axiom,(p(X0,a)),file('x.p',h))."
# A conjecture record may not be weaker than the file's conjecture.
tstp reject input_weaker_conjecture "fof(g,conjecture,( ? [Y] : (q(Y) | r(Y))),file('x.p',g))."
tstp reject input_missing_unit "cnf(k,axiom,(p(X0,a)),file('x.p',k))."
tstp reject assumption "cnf(c1,axiom,(p(a,a)),introduced(assumption))."
exit $status
