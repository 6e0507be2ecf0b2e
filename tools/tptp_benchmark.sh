#!/usr/bin/env bash
# Runs Tarlo on every convertible problem of a TPTP problem set and counts the answers.
#
#   tools/tptp_benchmark.sh [-j JOBS] [-c CPU_SECONDS] [--converter] [PROBLEM_ROOT] [TARLO]
#
# PROBLEM_ROOT holds MANIFEST.tsv (file, form, status, ..., convert); every problem with
# convert=ok is run as "TARLO --cpu-limit=N FILE" (default 10 s, 6 at a time). With
# --converter the old route runs instead: tools/tptp2in.py --auto FILE | TARLO, with
# assign(max_seconds, N) after its set(auto), and the exit code is read as an answer.
# Writes one line per problem to results.tsv in a new folder under /tmp (file, known
# status, answer, wall seconds, exit code, CPU seconds) and prints the counts by answer,
# the slowest wall and CPU times, and the answers that contradict the known status.
set -u
jobs=6
cpu=10
route=file
while [ $# -gt 0 ]; do
    case $1 in
    -j) jobs=$2; shift 2 ;;
    -c) cpu=$2; shift 2 ;;
    --converter) route=converter; shift ;;
    *) break ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-/work/shared/problems/tptp}
tarlo=${2:-$here/../build/tarlo}
tarlo=$(cd "$(dirname "$tarlo")" && pwd)/$(basename "$tarlo")
out=$(mktemp -d /tmp/tptp_benchmark.XXXXXX)

run_one() {
    local file=$1 known=$2 start end answer code cpu_used
    # CPU time (user and system) of the prover, when /usr/bin/time is there.
    local cpu_file timer=()
    cpu_file=$(mktemp)
    [ -x /usr/bin/time ] && timer=(/usr/bin/time -o "$cpu_file" -f '%U %S')
    start=$(date +%s.%N)
    if [ "$route" = file ]; then
        "${timer[@]}" "$tarlo" --cpu-limit="$cpu" "$root/$file" 2>/dev/null |
            sed -n 's/^% SZS status \([A-Za-z]*\) for .*/\1/p' >"$cpu_file.answer"
        code=${PIPESTATUS[0]}
        answer=$(tail -n 1 "$cpu_file.answer")
        rm -f "$cpu_file.answer"
    else
        # The limit goes after set(auto), whose own max_seconds would win otherwise.
        answer=$(python3 "$here/tptp2in.py" --auto --root "$root" "$root/$file" |
            sed "s/^set(auto)\.\$/set(auto). assign(max_seconds, $cpu)./" |
            "${timer[@]}" "$tarlo" >/dev/null 2>&1; echo $?)
        code=$answer
        case $answer in
        103) answer=Proof ;; 104) answer=SosEmpty ;; 106) answer=Timeout ;;
        109 | 110) answer=MemoryOut ;; 101) answer=InputError ;; 102) answer=Error ;;
        *) answer=Other ;;
        esac
    fi
    end=$(date +%s.%N)
    # The last line: before it, time notes a non-zero exit status.
    cpu_used=$(tail -n 1 "$cpu_file" 2>/dev/null | awk '{ printf "%.2f", $1 + $2 }')
    rm -f "$cpu_file"
    printf '%s\t%s\t%s\t%.2f\t%s\t%s\n' "$file" "$known" "${answer:-none}" \
        "$(echo "$end - $start" | bc)" "$code" "${cpu_used:--}"
}
export -f run_one
export root tarlo cpu route here

awk -F'\t' 'NR > 1 && $8 == "ok" { print $1 "\t" $3 }' "$root/MANIFEST.tsv" |
    xargs -P "$jobs" -d '\n' -n 1 bash -c 'IFS=$'"'"'\t'"'"' read -r f k <<<"$1"; run_one "$f" "$k"' _ \
        >"$out/results.tsv"

echo "results: $out/results.tsv ($(wc -l <"$out/results.tsv") problems, route: $route)"
echo "answers:"
cut -f3 "$out/results.tsv" | sort | uniq -c | sort -rn
echo "slowest wall time: $(sort -t$'\t' -k4 -rn "$out/results.tsv" | head -n 1 | cut -f1,4)"
echo "slowest CPU time: $(sort -t$'\t' -k6 -rn "$out/results.tsv" | head -n 1 | cut -f1,6)"
echo "over 12 s of wall time: $(awk -F'\t' '$4 > 12' "$out/results.tsv" | wc -l) (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "without an SZS line: $(awk -F'\t' '$3 == "none"' "$out/results.tsv" | wc -l)"
echo "answers that contradict the known status:"
awk -F'\t' '
    ($3 == "Theorem" || $3 == "Unsatisfiable") && ($2 == "Satisfiable" || $2 == "CounterSatisfiable") { print }
    ($3 == "Satisfiable" || $3 == "CounterSatisfiable") && ($2 == "Theorem" || $2 == "Unsatisfiable") { print }
    ($3 == "Proof") && ($2 == "Satisfiable" || $2 == "CounterSatisfiable") { print }
' "$out/results.tsv"
echo "(end)"
