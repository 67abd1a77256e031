#!/usr/bin/env bash
# What an open editor costs: the CPU time (user + system, all threads, from
# /proc/PID/stat) of the Standalone application with its editor open, over a stretch
# of seconds after start-up, against the same application showing an empty editor
# (tess-empty-editor-standalone), measured in the same run with the two interleaved.
# Both run under a virtual X server with a fresh home folder; no audio device is open
# unless the machine has one (a container or a headless server has none).
#
# Usage: bench/editor-cpu.sh BUILD_DIR [--rounds N] [--seconds S] [--settle S]
#   --rounds   rounds of the two applications (default 3)
#   --seconds  measured stretch per application (default 20)
#   --settle   seconds after start-up before measuring (default 3)
# Prints each measurement and then the medians in percent of one core, and their ratio.
set -euo pipefail

usage() { sed -n '8,11p' "$0" >&2; exit 2; }
[ $# -ge 1 ] || usage
build=$(cd "$1" && pwd)
shift
rounds=3 seconds=20 settle=3
while [ $# -gt 0 ]; do
    case $1 in
        --rounds) rounds=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --settle) settle=$2; shift 2 ;;
        *) usage ;;
    esac
done

editor_app="$build/TessModulation_artefacts/Release/Standalone/Tess Modulation"
empty_app="$build/bench/tess-empty-editor-standalone"
for app in "$editor_app" "$empty_app"; do
    [ -x "$app" ] || { echo "missing $app: build the Standalone and tess-empty-editor-standalone" >&2; exit 1; }
done

# Without a display, run under a virtual X server of its own.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" --rounds "$rounds" --seconds "$seconds" --settle "$settle"
fi

ticks_per_second=$(getconf CLK_TCK)

# User plus system time of a process in clock ticks: fields 14 and 15 of its stat line,
# counted after the command name, which may contain spaces.
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    set -- $stat
    echo $(( ${12} + ${13} ))
}

# Runs one application and prints its CPU use over the measured stretch in percent of
# one core, with two decimals.
measure() {
    local app=$1 scratch pid before after
    scratch=$(mktemp -d)
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" "$app" >"$scratch/log" 2>&1 &
    pid=$!
    sleep "$settle"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$app exited during start-up:" >&2
        cat "$scratch/log" >&2
        exit 1
    fi
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    kill -INT "$pid"
    wait "$pid" || true
    rm -rf "$scratch"
    awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
        'BEGIN { printf "%.2f\n", 100 * t / hz / s }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

editor_results=()
empty_results=()
for round in $(seq "$rounds"); do
    # Alternate the order, so that a drift in the machine's load touches both alike.
    if [ $((round % 2)) -eq 1 ]; then
        editor=$(measure "$editor_app"); empty=$(measure "$empty_app")
    else
        empty=$(measure "$empty_app"); editor=$(measure "$editor_app")
    fi
    editor_results+=("$editor")
    empty_results+=("$empty")
    echo "round $round: editor $editor %, empty editor $empty % of one core over $seconds s"
done

editor_median=$(printf '%s\n' "${editor_results[@]}" | median)
empty_median=$(printf '%s\n' "${empty_results[@]}" | median)
awk -v a="$editor_median" -v b="$empty_median" 'BEGIN {
    printf "median: editor %.2f %%, empty editor %.2f %% of one core; ", a, b
    if (b > 0) printf "ratio %.2f\n", a / b; else printf "ratio undefined (empty editor used no measurable time)\n"
}'
