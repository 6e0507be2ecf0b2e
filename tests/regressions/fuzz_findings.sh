#!/usr/bin/env bash
# The smallest inputs of faults the fuzz targets found, each with the end it must
# have. Run under the sanitizer build too, where the faults showed as reports.
set -u
tarlo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# check NAME WANT-CODE WANT-TEXT ARGS... (input on standard input from $work/NAME)
check() {
    local name=$1 want=$2 text=$3
    shift 3
    "$tarlo" "$@" <"$work/$name" >"$work/$name.out" 2>"$work/$name.err"
    local code=$?
    if [ "$code" != "$want" ] || ! grep -qF -- "$text" "$work/$name.out"; then
        echo "$name: exit $code (expected $want), output has \"$text\": $(grep -cF -- "$text" "$work/$name.out")"
        head -c 2000 "$work/$name.err"
        status=1
    fi
}

# A TPTP formula whose clauses are all dropped while they are processed: the input
# clauses noted for TSTP names were looked up through freed records.
printf 'fof(main,conjecture, ~ ? [X] : ~ ( $false | $false ) ).\n' >"$work/dropped_input_clause"
check dropped_input_clause 0 "SZS status CounterSatisfiable" --input=tptp --proof=tstp -
check dropped_input_clause 0 "SZS status CounterSatisfiable" --input=tptp -

# set(auto) lifts max_seconds to 10800; the CPU limit of the command line must still
# end a clausification that distributes 22 conjunctions (2^22 clauses) long before
# max_mem does. read_fuzz holds the same limit.
{ echo 'set(auto).'; echo 'formula_list(usable).'; f=""
  for i in $(seq 1 22); do f="$f${f:+ | }(p$i(x) & q$i(x))"; done
  echo "all x ($f)."; echo 'end_of_list.'; } >"$work/exploding_clausification"
check exploding_clausification 106 "Search stopped by --cpu-limit option." --cpu-limit=1

exit $status
