#!/usr/bin/env bash
# The built LV2 plug-in's six modes side by side with the cheapest peer plug-in of each
# kind (Debian packages) and the bare JUCE LV2 wrapper (the floor), in one interleaved run
# of the peerbench host that sits beside the project (../shared/peerbench).
#
# Usage: bench/peerbench.sh BUILD_DIR FLOOR_LV2_DIR [run-peers.sh options]
#   FLOOR_LV2_DIR  the folder holding the floor plug-in's bundle (Feas.lv2), built once
#                  per machine from peerbench/floor against the project's JUCE
#   options        e.g. --block 32, --callgrind, --rounds 3 --seconds 5
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
floor=$(cd "$2" && pwd)
shift 2

peers=(calf-plugins mda-lv2 zynaddsubfx-lv2 dpf-plugins-lv2 valgrind)
missing=()
for p in "${peers[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The host's folder may be read-only: it runs from a copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/../shared/peerbench/." "$work"
chmod -R u+w "$work"
make -s -C "$work" peerbench

cd "$work"
# Only the system's plug-ins besides the two folders: a copy of the product installed in
# ~/.lv2 has the same URI and could be picked instead of the build.
export LV2_PATH=/usr/local/lib/lv2:/usr/lib/lv2
./run-peers.sh --lv2-dir "$floor" --lv2-dir "$build/TessModulation_artefacts/Release/LV2" \
    --product product.conf --product-uri https://tessavane.com/plugins/tess-modulation \
    --only 'ZynChorus|ThruZero|ZynPhaser|Pulsator \(tremolo|Ping Pong' "$@"
