#!/usr/bin/env bash
# Instructions per stereo frame for each mode of the built LV2 plug-in, hosted through
# lilv at 48 kHz at default settings, counted by callgrind. Only the
# thread that runs the plug-in is counted, and the difference of two runs of different
# lengths removes loading and start-up, so the figure is the cost of one frame of audio.
#
# Usage: bench/callgrind.sh BUILD_DIR [BLOCK]   (block size, default 256)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
block=${2:-256}
host="$build/tools/tess-lv2-host"
uri="https://tessavane.com/plugins/tess-modulation"
export LV2_PATH="$build/TessModulation_artefacts/Release/LV2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of the main thread (the one that calls run()) for a number of frames.
count() {
    local frames=$1
    shift
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/out" \
        "$host" --frames "$frames" --block "$block" --rate 48000 "$@" "$uri" >/dev/null 2>&1
    grep -h '^totals:\|^summary:' "$work/out-01" | head -n 1 | awk '{print $2}'
}

per_frame() {
    local short long
    short=$(count 48000 "$@")
    long=$(count 144000 "$@")
    echo $(( (long - short) / 96000 ))
}

printf '%-10s %s\n' "mode" "instructions/frame"
# The modes in the order of the mode table, as the build read them (cmake/Modes.cmake).
mapfile -t names < "$build/modes.txt"
for mode in "${!names[@]}"; do
    printf '%-10s %s\n' "${names[$mode]}" "$(per_frame --set mode=$mode)"
done
