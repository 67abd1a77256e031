#!/usr/bin/env bash
# Runs the libFuzzer targets of the AddressSanitizer and UndefinedBehaviorSanitizer build.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS is each target's time (default 60); the targets are state, engine, text and
# audio-file (default all four, one after the other).
#
# Each target's corpus grows outside the tree, in ${XDG_CACHE_HOME:-~/.cache}/tess-fuzz/TARGET
# (TESS_FUZZ_CACHE sets another folder in place of .../tess-fuzz), and every run starts from
# it together with the committed seeds in tests/fuzz/corpus/TARGET, which are only read.
# What a target finds (crash-*, leak-*, timeout-*, oom-* inputs) goes to findings/TARGET
# in the same folder, the fuzzer's full output to logs/.
#
# For each target the script prints the executions, executions per second, coverage
# (cov: edges, ft: features), the corpus size and the findings; it exits with status 1
# when any target finds something.
#
# The build folder is build-asan (TESS_FUZZ_BUILD_DIR sets another); the script
# configures and builds the fuzz targets there, unless TESS_FUZZ_BUILD=0, which takes the
# binaries as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=${1:-60}
if [ $# -gt 0 ]; then shift; fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(state engine text audio-file)
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...] (SECONDS a whole number from 1)" >&2
    exit 2
fi
for target in "${targets[@]}"; do
    case "$target" in
        state|engine|text|audio-file) ;;
        *) echo "unknown fuzz target '$target' (targets: state, engine, text, audio-file)" >&2; exit 2 ;;
    esac
done

build=${TESS_FUZZ_BUILD_DIR:-$root/build-asan}
cache=${TESS_FUZZ_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tess-fuzz}

binary() { echo "$build/tests/fuzz/tess_${1//-/_}_fuzzer"; }

if [ "${TESS_FUZZ_BUILD:-1}" != 0 ]; then
    echo "== building the fuzz targets in $build"
    "$root/scripts/install-deps.sh"
    "$root/scripts/fetch-juce.sh"
    "$root/scripts/fetch-clap.sh"
    "$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTESS_BUILD_BENCHMARKS=OFF \
        -DTESS_SANITIZE=address,undefined -DTESS_BUILD_FUZZERS=ON
    names=()
    for target in "${targets[@]}"; do names+=(--target "tess_${target//-/_}_fuzzer"); done
    # The build runs JUCE's helpers on instrumented code; their exit is not a finding.
    ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" --parallel "$(nproc)" "${names[@]}"
fi
for target in "${targets[@]}"; do
    if [ ! -x "$(binary "$target")" ]; then
        echo "$(binary "$target") is missing: build it first (without TESS_FUZZ_BUILD=0)" >&2
        exit 2
    fi
done

export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/bin/llvm-symbolizer-14}
# Leaks are the asan test stage's business; here the targets keep their fixtures alive
# on purpose.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for target in "${targets[@]}"; do
    corpus="$cache/$target"
    findings="$cache/findings/$target"
    logs="$cache/logs"
    mkdir -p "$corpus" "$findings" "$logs"
    log="$logs/$target-$(date -u +%Y%m%dT%H%M%SZ).log"
    before=$(find "$findings" -type f | wc -l)

    options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=30 -rss_limit_mb=2048
             -artifact_prefix="$findings/")
    [ -f "$root/tests/fuzz/$target.dict" ] && options+=(-dict="$root/tests/fuzz/$target.dict")

    echo "== fuzzing $target for $seconds s (corpus $corpus, log $log)"
    start=$(date +%s)
    status=0
    "$(binary "$target")" "${options[@]}" "$corpus" "$root/tests/fuzz/corpus/$target" > "$log" 2>&1 || status=$?
    minutes=$(awk -v s="$(( $(date +%s) - start ))" 'BEGIN { printf "%.1f", s / 60 }')

    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
    size=$(find "$corpus" -type f | wc -l)
    new=$(( $(find "$findings" -type f | wc -l) - before ))

    echo "$target: ${minutes} min, ${executions:-?} executions, ${speed:-?} exec/s, ${coverage:-cov: ?}, corpus $size files, $new findings"
    if [ "$status" -ne 0 ] || [ "$new" -ne 0 ]; then
        failed=1
        grep -E "ERROR|SUMMARY|runtime error|Test unit written|deadly signal" "$log" | head -n 20 || true
        [ "$new" -gt 0 ] && ls -t "$findings" | head -n "$new" | sed "s|^|finding: $findings/|"
        echo "$target: FAILED (status $status; full output in $log)"
    fi
done
exit "$failed"
