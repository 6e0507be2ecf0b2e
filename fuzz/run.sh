#!/usr/bin/env bash
# Builds the fuzz targets with clang (sanitizers on) and runs each for SECONDS, all
# targets in parallel, one process each. Fails if any target finds a fault.
#   fuzz/run.sh [SECONDS] [TARGET...]      (default 60 s, every target)
# Corpora grow in build-fuzz/corpus/TARGET (kept between runs, seeded from
# fuzz/make_inputs.sh); faulty inputs land in build-fuzz/artifacts/TARGET/ and the
# log in build-fuzz/logs/TARGET.log. Reproduce one: build-fuzz/fuzz/TARGET FILE.
# Set TARLO_FUZZ_LEAK_CHECK=1 for a leak check after every input (about 3x slower).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(read_fuzz run_fuzz tptp_fuzz)
build=$root/build-fuzz

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTARLO_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-6}" --target "${targets[@]}" >/dev/null || exit 1
"$here/make_inputs.sh" "$build/inputs" || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Seeds that take over a second under the sanitizers (clausifications that fill the
# memory limit) would slow every round of mutation down; they stay out.
seeds=$build/inputs/fast-seeds
tptp_seeds=$build/inputs/fast-tptp-seeds
if [ ! -d "$seeds" ] || [ ! -d "$tptp_seeds" ]; then
    rm -rf "$seeds" "$tptp_seeds"
    mkdir -p "$tptp_seeds"
    cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-6}" --target tarlo >/dev/null || exit 1
    export tarlo_bin=$build/tarlo tptp_seeds
    ls "$build/inputs/tptp-seeds" | xargs -P"${FUZZ_BUILD_JOBS:-6}" -I{} sh -c \
        'ASAN_OPTIONS=detect_leaks=0 timeout 1 "$tarlo_bin" --input=tptp --cpu-limit=2 \
         --memory-limit=12 --proof=tstp - <"$0/{}" >/dev/null 2>&1
         [ $? -ne 124 ] && cp "$0/{}" "$tptp_seeds/"' "$build/inputs/tptp-seeds"
    mkdir -p "$seeds"
    export seeds
    ls "$build/inputs/seeds" | xargs -P"${FUZZ_BUILD_JOBS:-6}" -I{} sh -c \
        'l="assign(max_given, 30).\nassign(max_mem, 12000).\n"
         { printf "$l"; cat "$0/{}"; printf "\n$l"; } |
         ASAN_OPTIONS=detect_leaks=0 timeout 1 "$tarlo_bin" --cpu-limit=2 --memory-limit=12 >/dev/null 2>&1
         [ $? -ne 124 ] && cp "$0/{}" "$seeds/"' "$build/inputs/seeds"
fi
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
    if [ "$t" = tptp_fuzz ]; then t_seeds=$tptp_seeds dict=tptp.dict; else t_seeds=$seeds dict=tarlo.dict; fi
    [ -n "$(ls -A "$build/corpus/$t")" ] || cp "$t_seeds/"* "$build/corpus/$t/"
    # The harness forks for every input: with the fuzzer's memory-watching thread off
    # (-rss_limit_mb=0), no other thread can hold an allocator lock across a fork and
    # leave the child stuck. A single allocation is still capped.
    "$build/fuzz/$t" "$build/corpus/$t" -dict="$build/inputs/$dict" -max_len=4096 \
        -max_total_time="$seconds" -timeout=400 -rss_limit_mb=0 -malloc_limit_mb=4096 \
        -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$t/" >"$build/logs/$t.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "$t: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$t.log" | tr -d 'stat:_a-z') executions, no fault"
    else
        echo "$t: FAULT, see $build/logs/$t.log and $build/artifacts/$t/"
        grep -m1 -A3 'fuzz harness: child\|ERROR: libFuzzer\|ERROR: AddressSanitizer\|runtime error' \
            "$build/logs/$t.log" || tail -20 "$build/logs/$t.log"
        status=1
    fi
done
exit $status
