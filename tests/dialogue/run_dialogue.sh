#!/usr/bin/env bash
# Runs one dialogue case: <case>.in on standard input, with <case>.tty typed at the
# program's own pseudo-terminal (no terminal at all when there is no .tty file), in an
# empty folder. Compares standard output, standard error and the terminal output
# (<case>.tty-out) after masking, the exit code, and, when <case>.vlog exists, the
# display-tool log with its numbers of kilobytes and seconds masked.
set -u
bin=$1
pty_run=$2
case_in=$3
base=${case_in%.in}
here=$(cd "$(dirname "$0")" && pwd)
mask=$here/../transcripts/mask.sed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

if [ -f "$base.tty" ]; then
    (cd "$work/run" && "$pty_run" "$base.tty" "$work/tty" "$bin" tarlo \
        <"$case_in" >"$work/out" 2>"$work/err")
else
    (cd "$work/run" && "$pty_run" none "$bin" tarlo <"$case_in" >"$work/out" 2>"$work/err")
fi
code=$?

status=0
compare() { # expected actual label
    sed -f "$mask" "$1" >"$work/expected"
    sed -f "$mask" "$2" >"$work/actual"
    if ! cmp -s "$work/expected" "$work/actual"; then
        echo "$3 differs (expected, actual):"
        diff -a "$work/expected" "$work/actual" | cat -A | head -n 60
        status=1
    fi
}
for stream in out err; do
    expected="$base.$stream"
    [ -f "$expected" ] || expected=/dev/null
    compare "$expected" "$work/$stream" "standard $stream"
done
if [ -f "$base.tty" ]; then
    expected="$base.tty-out"
    [ -f "$expected" ] || expected=/dev/null
    compare "$expected" "$work/tty" "terminal output"
fi
logs=("$work"/run/Vlog_*)
if [ -f "$base.vlog" ]; then
    if [ ${#logs[@]} -ne 1 ] || [ ! -f "${logs[0]}" ]; then
        echo "expected one display-tool log, found: ${logs[*]}"
        status=1
    else
        sed -e 's/^kbytes [0-9]*$/kbytes <k>/' \
            -e 's/^\(wall-time\|user-time\|sys-time\) [0-9]*\.[0-9][0-9]$/\1 <t>/' \
            "${logs[0]}" >"$work/vlog"
        compare "$base.vlog" "$work/vlog" "display-tool log"
    fi
elif [ -e "${logs[0]}" ]; then
    echo "unexpected display-tool log: ${logs[*]}"
    status=1
fi
want=$(cat "$base.code" 2>/dev/null || echo 0)
if [ "$code" != "$want" ]; then
    echo "exit code $code, expected $want"
    status=1
fi
exit $status
