#!/usr/bin/env bash
# Runs one transcript case: <case>.in on standard input, compared with <case>.out,
# <case>.err and <case>.code after masking what varies (mask.sed).
set -u
bin=$1
case_in=$2
dir=$(dirname "$case_in")
base=${case_in%.in}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Command-line options of the case, if any, one line in <case>.args.
args=()
if [ -f "$base.args" ]; then
    read -r -a args <"$base.args"
fi

# Run from the case's folder so that include paths are relative to it, with the
# command line reading "tarlo" and the case's options.
(cd "$dir" && exec -a tarlo "$bin" "${args[@]}" <"$case_in" >"$work/out" 2>"$work/err")
code=$?

status=0
for stream in out err; do
    expected="$base.$stream"
    [ -f "$expected" ] || expected=/dev/null
    sed -f "$here/mask.sed" "$expected" >"$work/expected.$stream"
    sed -f "$here/mask.sed" "$work/$stream" >"$work/actual.$stream"
    if ! cmp -s "$work/expected.$stream" "$work/actual.$stream"; then
        echo "standard $stream differs (expected, actual):"
        diff -a "$work/expected.$stream" "$work/actual.$stream" | cat -A | head -n 60
        status=1
    fi
done
want=$(cat "$base.code" 2>/dev/null || echo 0)
if [ "$code" != "$want" ]; then
    echo "exit code $code, expected $want"
    status=1
fi
exit $status
