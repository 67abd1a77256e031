#!/usr/bin/env bash
# The built LV2 plug-in's six modes side by side with the cheapest peer plug-in of each
# kind (Debian packages) and the bare JUCE LV2 wrapper (the floor), in one interleaved run
# of the peerbench host that sits beside the project (../shared/peerbench).
#
# Usage: bench/peerbench.sh BUILD_DIR FLOOR_LV2_DIR [run-peers.sh options]
#   BUILD_DIR      a release build of the project
#   FLOOR_LV2_DIR  the folder holding the floor plug-in's bundle (Feas.lv2), built once
#                  per machine from peerbench/floor against the project's JUCE
#   options        e.g. --block 32, --callgrind, --rounds 3 --seconds 5
# The peerbench host is not part of this repository: it must sit beside it, in
# ../shared/peerbench (TESS_PEERBENCH_DIR names another folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2; exit 2; }
[ $# -ge 2 ] || usage
peerbench=${TESS_PEERBENCH_DIR:-$root/../shared/peerbench}
if [ ! -f "$peerbench/run-peers.sh" ]; then
    echo "error: the peerbench host is not at $peerbench; it is kept outside this repository" >&2
    echo "       (set TESS_PEERBENCH_DIR to the folder that holds run-peers.sh)" >&2
    exit 1
fi
build=$(cd "$1" && pwd) || { echo "error: no build folder $1" >&2; exit 1; }
floor=$(cd "$2" && pwd) || { echo "error: no floor folder $2" >&2; exit 1; }
shift 2

peers=(calf-plugins mda-lv2 zynaddsubfx-lv2 dpf-plugins-lv2 valgrind)
missing=()
for p in "${peers[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The host's folder may be read-only: it runs from a copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$peerbench/." "$work"
chmod -R u+w "$work"
make -s -C "$work" peerbench

cd "$work"
# Only the system's plug-ins besides the two folders: a copy of the product installed in
# ~/.lv2 has the same URI and could be picked instead of the build.
export LV2_PATH=/usr/local/lib/lv2:/usr/lib/lv2
./run-peers.sh --lv2-dir "$floor" --lv2-dir "$build/TessModulation_artefacts/Release/LV2" \
    --product product.conf --product-uri https://tessavane.com/plugins/tess-modulation \
    --only 'ZynChorus|ThruZero|ZynPhaser|Pulsator \(tremolo|Ping Pong' "$@"
