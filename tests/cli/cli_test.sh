#!/usr/bin/env bash
# Command-line checks, one group per call: cli_test.sh TARLO GROUP. Each check states
# what the run must print or exit with; the first failure ends the group with a message.
set -u
tarlo=$1
group=$2
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
    echo "FAIL [$group]: $*"
    exit 1
}

# run EXPECTED_CODE ARGS...: runs tarlo with stdout in out, stderr in err.
run() {
    local want=$1
    shift
    "$tarlo" "$@" >out 2>err </dev/null
    local code=$?
    [ "$code" = "$want" ] || fail "tarlo $* exited with $code, expected $want; stderr: $(head -c 600 err)"
}

has() { grep -qF -- "$2" "$1" || fail "$1 of the last run lacks: $2"; }
lacks() { ! grep -qF -- "$2" "$1" || fail "$1 of the last run has: $2"; }
lines() { [ "$(wc -l <"$1")" = "$2" ] || fail "$1 of the last run has $(wc -l <"$1") lines, expected $2"; }

problem() { printf '%s\n' "$2" >"$1"; }

case $group in
flags)
    run 0 --help
    has out "usage: tarlo [OPTION]... [FILE]"
    has out "--cpu-limit=N"
    lines err 0
    run 0 --version
    has out "Tarlo 1.0"
    run 2 --frobnicate
    has err "tarlo: unknown option --frobnicate"
    has err "usage: tarlo"
    lines out 0
    run 2 no_such_file.p
    has err "tarlo: cannot open no_such_file.p: No such file or directory"
    run 2 --cpu-limit=ten x.p
    has err "option --cpu-limit needs a positive whole number"
    run 2 --wall-limit=0 x.p
    run 2 --memory-limit= x.p
    run 2 --proof=pretty x.p
    has err "option --proof takes none, classic or tstp"
    run 2 --input=xml x.p
    run 2 --proof-graph= x.p
    run 2 a.p b.p
    has err "more than one problem file"
    run 2 --selection=biggest x.p
    has err "option --selection takes none, heaviest, lightest or deepest"
    run 2 --selection=none_max x.p
    run 2 --precedence=alphabetic x.p
    has err "option --precedence takes auto, definitions, frequency or definitions_frequency"
    ;;
classic)
    # A file in our language runs exactly as on standard input (the banner's command
    # line aside), with the classic exit code.
    "$tarlo" <"$examples/first.in" >stdin.out 2>stdin.err
    want=$?
    run "$want" "$examples/first.in"
    [ "$want" = 103 ] || fail "first.in on standard input exited with $want"
    mask=$here/../transcripts/mask.sed
    diff <(grep -v '^The command was' stdin.out | sed -f "$mask") \
        <(grep -v '^The command was' out | sed -f "$mask") >/dev/null ||
        fail "the transcript of a file differs from standard input's"
    has out "The command was \"$tarlo $examples/first.in\"."
    lacks out "SZS"
    # Options in front of a file in our language.
    run 103 --proof=none "$examples/first.in"
    lacks out "PROOF"
    # A word-like name that our language takes for a variable: a warning on standard
    # error only, once, and none for short names or under prolog_style_variables.
    problem zero.in 'list(sos). even(zero). -even(x) | odd(s(x)). -odd(zero) | p(zero). end_of_list.'
    run 104 zero.in
    has err "WARNING, zero is a variable (names starting with u to z are variables;"
    [ "$(grep -c 'is a variable' err)" = 1 ] || fail "warned more than once or about x"
    lacks out "is a variable"
    printf 'set(prolog_style_variables).\n' | cat - zero.in >zero2.in
    run 104 zero2.in
    lacks err "is a variable"
    # Nothing on standard input: no clauses, which have a model.
    run 0 --input=tptp -
    has out "% SZS status Satisfiable for stdin"
    ;;
szs)
    problem thm.p 'fof(a,axiom,p(a)). fof(b,axiom,![X]:(p(X)=>q(X))). fof(c,conjecture,q(a)).'
    run 0 thm.p
    has out "% SZS status Theorem for thm"
    problem uns.p 'cnf(a,axiom,p(a)). cnf(b,axiom,~p(X)|q(X)). cnf(c,negated_conjecture,~q(a)).'
    run 0 uns.p
    has out "% SZS status Unsatisfiable for uns"
    # Horn, no equality: unordered hyperresolution saturates, complete.
    problem sat.p 'cnf(a,axiom,p(a)). cnf(b,axiom,~p(X)|q(X)). cnf(c,axiom,~q(b)).'
    run 0 sat.p
    has out "% SZS status Satisfiable for sat"
    # Non-Horn, no equality: hyperresolution ordered by predicates, with factoring.
    problem nonhorn.p 'cnf(a,axiom,p(X)|q(X)). cnf(b,axiom,~p(a)|r(a)). cnf(c,axiom,~q(b)).'
    run 0 nonhorn.p
    has out "% SZS status Satisfiable for nonhorn"
    problem csa.p 'fof(a,axiom,p). fof(b,axiom,p=>q). fof(c,conjecture,r).'
    run 0 csa.p
    has out "% SZS status CounterSatisfiable for csa"
    # Equality: paramodulation here is not complete, so an empty sos gives up.
    problem eq.p 'cnf(a,axiom,f(a)=b). cnf(c,axiom,p(b)).'
    run 1 eq.p
    has out "% SZS status GaveUp for eq"
    # Binary resolution without factoring is not complete either.
    run 1 --strategy='set(binary_res). clear(factor).' sat.p
    has out "% SZS status GaveUp for sat"
    run 0 --strategy='set(binary_res).' sat.p
    has out "% SZS status Satisfiable for sat"
    # A weight limit that deleted clauses: no model claimed.
    problem grow.p 'cnf(a,axiom,p(a)). cnf(b,axiom,~p(X)|p(f(X))).'
    run 1 --strategy='set(hyper_res). assign(max_weight, 6).' grow.p
    has out "% SZS status GaveUp for grow"
    # A search that never ends under any strategy: the conclusion of transitivity is no
    # heavier than its premises, so ordered selection does not confine the rule to it.
    problem wide.p 'cnf(a,axiom,p(X,f(X))). cnf(b,axiom,~p(X,Y)|~p(Y,Z)|p(X,Z)).'
    run 3 --cpu-limit=1 wide.p
    has out "% SZS status Timeout for wide"
    run 3 --wall-limit=1 wide.p
    has out "% SZS status Timeout for wide"
    # Wide resolvents fill memory fast: hyperresolution alone never saturates this one.
    problem fill.p 'cnf(a,axiom,p(a)). cnf(b,axiom,~p(X)|~p(Y)|p(h(X,Y))).'
    run 4 --memory-limit=1 --strategy='set(hyper_res).' fill.p
    has out "% SZS status MemoryOut for fill"
    problem bad.p 'cnf(a,axiom,p(X).'
    run 5 bad.p
    has out "% SZS status SyntaxError for bad"
    has err "tarlo: bad.p:1:17: syntax error, expected ')', found '.'"
    problem inc.p "include('Axioms/none.ax')."
    run 5 inc.p
    has out "% SZS status InputError for inc"
    problem thf.p 'thf(a,axiom,p).'
    run 6 thf.p
    has out "% SZS status Inappropriate for thf"
    # A clause far longer than an item of our language (over 10000 characters) is
    # read whole (its 299 copies of one literal merge to one).
    lit=a_predicate_with_a_rather_long_name_xyz
    long=$(printf "$lit(X)%.0s | " $(seq 1 299))
    problem long.p "cnf(a,axiom,${long}$lit(b)). cnf(b,axiom,~$lit(b))."
    [ "$(wc -c <long.p)" -gt 10000 ] || fail "long.p is too short to test the item limit"
    run 0 long.p
    has out "% SZS status Unsatisfiable for long"
    # So is a clause of more literals than a term of our language has items (600
    # literals, 1199 items), up to a bound that keeps the parser's recursion safe.
    wide=$(printf "w%d | " $(seq 1 599))
    problem wide.p "cnf(a,axiom,${wide}w600). $(printf "cnf(n%d,axiom,~w%d). " $(seq 1 600 | sed 's/.*/& &/'))"
    run 0 --cores=1 wide.p
    has out "% SZS status Unsatisfiable for wide"
    huge=$(printf "w%d | " $(seq 1 20000))
    problem huge.p "cnf(a,axiom,${huge}w0)."
    run 5 --cores=1 huge.p
    has out "% SZS status InputError for huge"
    ;;
tstp)
    run 0 --proof=tstp "$examples/group.p"
    has out "% SZS status Theorem for group"
    has out "% SZS output start CNFRefutation for group"
    has out "% SZS output end CNFRefutation for group"
    has out "fof(commutativity,conjecture,"
    has out "inference(clausify,[status(esa)],[associativity])"
    has out ",\$false,inference("
    lacks out "PROOF"
    sed -n '/SZS output start/,/SZS output end/p' out >proof.p
    # Our own reader reads it back: the conjecture with its negation and the steps.
    run 0 proof.p
    has out "% SZS status Theorem for proof"
    if command -v eprover >/dev/null; then
        eprover --auto -s --cpu-limit=10 proof.p >e.out 2>&1 || fail "eprover failed on the proof: $(head -c 400 e.out)"
        has e.out "SZS status"
    fi
    # A cnf problem: input clauses keep their names, roles and file.
    problem uns.p 'cnf(a1,axiom,p(a)). cnf(b_2,axiom,~p(X)|q(X)). cnf(goal,negated_conjecture,~q(a)).'
    run 0 --proof=tstp uns.p
    has out "cnf(goal,negated_conjecture,(~ q(a)),file('uns.p',goal))."
    has out "cnf(a1,axiom,(p(a)),file('uns.p',a1))."
    # A contradiction met while the input is processed: the proof still names the
    # input units it came from, in both input forms.
    problem early.p 'cnf(ax,axiom,p(a)). cnf(goal,negated_conjecture,~p(a)).'
    run 0 --proof=tstp --strategy=auto --cores=1 early.p
    has out "cnf(ax,axiom,(p(a)),file('early.p',ax))."
    has out "cnf(goal,negated_conjecture,(~ p(a)),file('early.p',goal))."
    lacks out "introduced(assumption)"
    # The tautology t is freed while the input is processed and its record is reused
    # for the form of y as read: the proof must name y, never t.
    problem reuse.p 'cnf(t,axiom,p(X) | ~p(X)). cnf(n,axiom,~s(b)). cnf(x,axiom,~r1(X) | s(b)).
cnf(y,axiom,~r2(X) | s(b)). cnf(z,axiom,z1 | z2). cnf(g,axiom,r2(a)).'
    run 0 --proof=tstp --strategy=auto --cores=1 reuse.p
    has out "cnf(y,axiom,(~ r2(X0) | s(b)),file('reuse.p',y))."
    has out "inference(unit_deletion,[status(thm)],[y,n])"
    lacks out "file('reuse.p',t)"
    problem early_fof.p 'fof(ax,axiom,p(a)). fof(goal,conjecture,p(a)).'
    run 0 --proof=tstp --strategy=auto --cores=1 early_fof.p
    has out "fof(ax,axiom,p(a),file('early_fof.p',ax))."
    has out ",plain,(p(a)),inference(clausify,[status(esa)],[ax]))."
    has out "fof(c_negated_conjecture,negated_conjecture,~ (p(a)),inference(assume_negation,[status(cth)],[goal]))."
    has out ",negated_conjecture,(~ p(a)),inference(clausify,[status(esa)],[c_negated_conjecture]))."
    lacks out "introduced(assumption)"
    ;;
graph)
    run 0 --proof-graph=g.dot "$examples/group.p"
    has g.dot "digraph proof {"
    has g.dot '[label="24: $false"];'
    has g.dot ' -> c24 [label="resolution"];'
    has err "g.dot"
    problem sat.p 'cnf(a,axiom,p).'
    run 0 --proof-graph=none.dot sat.p
    has err "no proof, so no proof graph was written"
    [ ! -e none.dot ] || fail "a graph was written without a proof"
    ;;
limits)
    # One given clause that makes many: the limit holds inside it.
    problem gen.in 'set(sos_queue). set(binary_res). set(prolog_style_variables).
list(usable).
-quotient(X,Y,V1) | -quotient(Y,Z,V2) | -quotient(X,Z,V3) | -quotient(V3,V2,V4) | -quotient(V1,Z,V5) | less_equal(V4,V5).
-less_equal(X,Y) | -less_equal(Y,X) | X = Y.
end_of_list.
list(sos).
idQa_Q__idQ_idQb != idQb_Q__idQ_idQa.
end_of_list.'
    # The CPU limit is judged by the CPU time used, the wall limit by the wall time,
    # so that a loaded machine does not fail the first.
    for limit in --cpu-limit=1 --wall-limit=1; do
        start=$(date +%s%N)
        run 106 "$limit" gen.in
        took=$((($(date +%s%N) - start) / 1000000))
        if [ "$limit" = --cpu-limit=1 ] && [ -x /usr/bin/time ]; then
            /usr/bin/time -o cpu.txt -f '%U %S' "$tarlo" "$limit" gen.in >/dev/null 2>&1
            took=$(awk '{ printf "%d", ($1 + $2) * 1000 }' cpu.txt)
        fi
        has out "Search stopped by ${limit%=1} option."
        has err "Search stopped by ${limit%=1} option."
        has out "Process 0 finished"
        [ "$took" -lt 2500 ] || fail "$limit took $took ms"
        [ "$took" -ge 950 ] || fail "$limit stopped after $took ms"
    done
    # The command line wins over the input's max_seconds.
    printf 'assign(max_seconds, 1).\n' | cat - gen.in >gen2.in
    start=$(date +%s%N)
    run 106 --cpu-limit=3 gen2.in
    took=$((($(date +%s%N) - start) / 1000000))
    [ "$took" -ge 2900 ] || fail "max_seconds won over --cpu-limit ($took ms)"
    ;;
signal)
    problem grow.p 'cnf(a,axiom,p(X,f(X))). cnf(b,axiom,~p(X,Y)|~p(Y,Z)|p(X,Z)).'
    for sig in TERM INT; do
        "$tarlo" --cpu-limit=60 grow.p >out 2>err </dev/null &
        pid=$!
        sleep 1
        kill -$sig $pid
        wait $pid
        code=$?
        want=$([ $sig = TERM ] && echo 143 || echo 130)
        [ "$code" = "$want" ] || fail "SIG$sig: exit $code, expected $want"
        has out "Search stopped by SIG$sig."
        has err "Search stopped by SIG$sig."
        has out "clauses given"
        has out "Process 0 finished"
        has out "% SZS status GaveUp for grow"
        [ "$(tail -n 1 out)" = "% SZS status GaveUp for grow" ] || fail "the SZS line is not last"
    done
    ;;
portfolio)
    # No process of this run may outlive it: the problem files carry this name.
    tag=portfolio_$$
    left() {
        sleep 0.2
        ! pgrep -f "$tag" >/dev/null || fail "processes left behind: $(pgrep -af "$tag")"
    }
    problem ${tag}_uns.p 'cnf(a,axiom,p(a)). cnf(b,axiom,~p(X)|q(X)). cnf(c,negated_conjecture,~q(a)).'
    run 0 --cores=3 ${tag}_uns.p
    has out "% SZS status Unsatisfiable for ${tag}_uns"
    [ "$(head -n 1 out | cut -c1-20)" = "% Winning strategy: " ] || fail "the winner is not named first"
    left
    # One core: the same strategy wins every time.
    run 0 --cores=1 ${tag}_uns.p
    head -n 1 out >first
    for i in 1 2 3; do
        run 0 --cores=1 ${tag}_uns.p
        [ "$(head -n 1 out)" = "$(cat first)" ] || fail "--cores=1 chose $(head -n 1 out), before $(cat first)"
    done
    # One strategy of the table by name: no schedule, so no winner line.
    run 0 --strategy=binary_goal ${tag}_uns.p
    has out "% SZS status Unsatisfiable for ${tag}_uns"
    lacks out "Winning strategy"
    has out "set(binary_res)."
    # The second automatic mode, like the first, gets every clause in usable and picks
    # the sos itself: a positive non-ground goal clause does not keep it from moving.
    problem ${tag}_auto2.p 'cnf(a,axiom,~p(X)|~q(X)). cnf(b,axiom,p(a)). cnf(c,negated_conjecture,q(X)).'
    run 0 --strategy=auto2 ${tag}_auto2.p
    has out "therefore we move all positive usable clauses to sos."
    lacks out "Sos has positive nonground clause"
    has out "% SZS status Unsatisfiable for ${tag}_auto2"
    # A fitted weight limit: the heaviest input clause (-p(X) | p(f(X)), weight 5) plus
    # the strategy's margin of 2; strategies without a margin keep the limit they set.
    problem ${tag}_fit.p 'cnf(a,axiom,p(a)). cnf(b,axiom,~p(X)|p(f(X))). cnf(c,negated_conjecture,~p(f(f(a)))).'
    run 0 --strategy=auto_fit2 ${tag}_fit.p
    has out "dependent: assign(max_weight, 7)."
    has out "% SZS status Unsatisfiable for ${tag}_fit"
    run 0 --strategy=auto ${tag}_fit.p
    lacks out "max_weight"
    # Relevance filtering: r(b) shares no symbol with the goal and is left out; the
    # rest still gives the proof. A saturation without all the input shows no model.
    problem ${tag}_rel.p 'cnf(a,axiom,p(a)). cnf(b,axiom,~p(X)|q(X)). cnf(u,axiom,r(b)). cnf(c,negated_conjecture,~q(a)).'
    run 0 --strategy=sine_auto ${tag}_rel.p
    has out "% 3 of 4 input items are relevant to the goal."
    has out "% SZS status Unsatisfiable for ${tag}_rel"
    problem ${tag}_relsat.p 'cnf(a,axiom,p(a)). cnf(u,axiom,r(b)). cnf(c,negated_conjecture,~q(a)).'
    run 0 --strategy=auto ${tag}_relsat.p
    has out "% SZS status Satisfiable for ${tag}_relsat"
    run 1 --strategy=sine_auto ${tag}_relsat.p
    has out "% 2 of 3 input items are relevant to the goal."
    has out "% SZS status GaveUp for ${tag}_relsat"
    # Literal selection: with the rule, resolving on -p(X) (the first of two equally
    # heavy negative literals) and then on -q(a) leaves nothing to do, and with every
    # clause in sos that saturation is complete. Without it, ~r(b) resolves with r(X).
    problem ${tag}_sel.p 'cnf(a,axiom,p(a)). cnf(b,axiom,~p(X)|~q(X)|r(X)). cnf(c,negated_conjecture,~r(b)).'
    run 0 --strategy=sel_wt ${tag}_sel.p
    has out "given clause #4: "
    lacks out "given clause #5: "
    has out "% SZS status Satisfiable for ${tag}_sel"
    run 0 --strategy=sel_wt --selection=none ${tag}_sel.p
    has out "given clause #5: "
    has out "% SZS status Satisfiable for ${tag}_sel"
    run 0 --schedule --strategy=sel_wt ${tag}_sel.p
    has out "[literal selection heaviest]"
    # The definitions precedence puts op above up and sg, so that the definition of op
    # unfolds it; the automatic order (op below up by name) folds it instead.
    problem ${tag}_def.p 'fof(s,axiom,![X]: sg(X) = up(X,X)). fof(d,axiom,![X,Y]: op(X,Y) = up(sg(X),up(X,Y))). fof(c,conjecture,op(a,b) = up(up(a,a),up(a,b))).'
    run 0 --strategy='set(knuth_bendix).' ${tag}_def.p
    has out "[new_demod,5] up(up(A,A),up(A,B))=op(A,B)."
    run 0 --precedence=definitions --strategy='set(knuth_bendix).' ${tag}_def.p
    has out "[new_demod,5] op(A,B)=up(up(A,A),up(A,B))."
    has out "% SZS status Theorem for ${tag}_def"
    run 0 --schedule --strategy=okb_selmax_def ${tag}_def.p
    has out "[symbol precedence definitions]"
    # Each literal beyond the first adds 4 to the pick weight: the rule of three
    # literals (6 symbols) is given at 14.
    run 0 --strategy=sel_lit4 ${tag}_sel.p
    has out "(wt=14)"
    lacks out "(wt=6)"
    has out "% SZS status Satisfiable for ${tag}_sel"
    run 0 --schedule --strategy=sel_lit4 ${tag}_sel.p
    has out "[each literal beyond the first adds 4 to the pick weight]"
    # Ordered resolution: the same saturation is a model, and -p(X) | p(f(X)) takes
    # the goal apart through its greater literal.
    run 0 --strategy=omax_wt ${tag}_sel.p
    has out "% SZS status Satisfiable for ${tag}_sel"
    run 0 --strategy=omax_wt ${tag}_fit.p
    has out "% SZS status Unsatisfiable for ${tag}_fit"
    # The schedule follows the shape of the clauses.
    run 0 --schedule --cores=2 --cpu-limit=10 ${tag}_uns.p
    has out "% Problem class cnf_horn: cnf, no equality, Horn"
    has out "% Schedule on 2 cores within 10 s:"
    has out "% 1. sel_max_wt ("
    has out "[literal selection heaviest_max]"
    problem ${tag}_ueq.p 'cnf(a,axiom,f(X,e)=X). cnf(c,negated_conjecture,f(a,e)!=a).'
    run 0 --schedule ${tag}_ueq.p
    has out "% Problem class cnf_ueq: cnf, with equality, Horn, unit"
    # The settings that are not option commands are shown too.
    problem ${tag}_feq.p 'fof(a,axiom,![X]:(f(X)=X)). fof(c,conjecture,f(a)=a).'
    run 0 --schedule --cores=64 ${tag}_feq.p
    has out "% 2. sine_auto2: set(auto2)."
    has out "[only the input relevant to the goal, tolerance 2]"
    has out "[max_weight: the heaviest input clause + 2]"
    problem ${tag}_fof.p 'fof(a,axiom,![X]:(p(X)|q(X))). fof(c,conjecture,?[X]:(p(X)|q(X))).'
    run 0 --schedule --cores=1 ${tag}_fof.p
    has out "% Problem class fof_neq: fof, no equality, not Horn"
    # On one core the other strategies follow, in the time the class's own leave.
    has out "% 4. sel_max_wt (in time left over): "
    one=$(grep -v 'in time left over' out | grep -c '^% [0-9]*\. ')
    # Spare cores take further strategies, one each.
    run 0 --schedule --cores=64 ${tag}_fof.p
    many=$(grep -c '^% [0-9]*\. ' out)
    [ "$one" -ge 1 ] && [ "$one" -lt "$many" ] || fail "schedules of $one and $many strategies"
    [ "$(grep -c 'when a core is free' out)" = 0 ] || fail "strategies waiting with spare cores"
    # A limit, then a stop signal: the answer, and nothing left running.
    problem ${tag}_wide.p 'cnf(a,axiom,p(X,f(X))). cnf(b,axiom,~p(X,Y)|~p(Y,Z)|p(X,Z)).'
    run 3 --cpu-limit=1 --cores=4 ${tag}_wide.p
    has out "% SZS status Timeout for ${tag}_wide"
    left
    "$tarlo" --cores=4 --cpu-limit=60 ${tag}_wide.p >out 2>err </dev/null &
    pid=$!
    sleep 1
    kill -TERM $pid
    wait $pid
    code=$?
    [ "$code" = 143 ] || fail "SIGTERM: exit $code, expected 143"
    has out "Search stopped by SIGTERM."
    [ "$(tail -n 1 out)" = "% SZS status GaveUp for ${tag}_wide" ] || fail "the SZS line is not last"
    left
    ;;
*)
    fail "unknown group"
    ;;
esac
echo "ok [$group]"
