#!/usr/bin/env bash
# The built LV2 bundle through lilv, the library Linux hosts load plug-ins with: Debian's
# lv2ls and lv2info list and describe it, and tess-lv2-host (a small lilv host of ours)
# runs a WAV file through it at default settings and in every mode (MODES_FILE lists them,
# one a line, as the build read them from the mode table). Debian's lv2apply
# cannot run it: lv2apply offers no URID map and no atom ports, which the plug-in needs
# for its parameters.
# Usage: lilv.sh BUNDLE_DIR URI HOST MODES_FILE
set -euo pipefail
bundle_dir=$1
uri=$2
host=$3
mapfile -t modes < "$4"
python_dir=$(cd "$(dirname "$0")/../python" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export LV2_PATH="$bundle_dir"

lv2ls | grep -x "$uri" >/dev/null || { echo "lv2ls does not list $uri"; exit 1; }
info=$(lv2info "$uri")
grep -q "Name: *Tess Modulation" <<<"$info" || { echo "lv2info does not name the plug-in"; echo "$info"; exit 1; }
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -q "Symbol: *$symbol\$" <<<"$info" || { echo "lv2info lacks the audio port '$symbol'"; exit 1; }
done
# The parameters are control ports named by their IDs.
for id in bypass mode rate sync note depth feedback wave stereo tone mix out; do
    grep -q "Symbol: *$id\$" <<<"$info" || { echo "the bundle has no control port for the parameter '$id'"; exit 1; }
done

python3 - "$work/in.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    frames = bytearray()
    for i in range(48000):
        v = int(12000 * math.sin(2 * math.pi * 440 * i / 48000))
        frames += struct.pack("<hh", v, v)
    w.writeframes(bytes(frames))
PY

"$host" "$uri" "$work/in.wav" "$work/out.wav"
for mode in "${!modes[@]}"; do
    "$host" --set mode=$mode --set depth=100 "$uri" "$work/in.wav" "$work/mode$mode.wav"
done

PYTHONPATH="$python_dir" python3 - "$work/in.wav" "$work/out.wav" <<'PY'
import sys
from wavdata import read
a, b = read(sys.argv[1]), read(sys.argv[2])
assert len(a) == len(b), "lengths differ"
peak = max(abs(x) for x in b)
diff = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
assert 0.05 < peak < 1.0, "output level %f is implausible" % peak
assert diff > 1e-3, "the chorus left the audio unchanged"
print("default settings: peak %.3f, mean difference %.4f" % (peak, diff))
PY

PYTHONPATH="$python_dir" python3 - "$work" "${#modes[@]}" <<'PY'
import sys
from wavdata import read
count = int(sys.argv[2])
outputs = []
for mode in range(count):
    samples = read("%s/mode%d.wav" % (sys.argv[1], mode))
    assert all(abs(s) < 4.0 for s in samples), "mode %d gives implausible samples" % mode
    outputs.append(samples)
for a in range(count):
    for b in range(a + 1, count):
        assert outputs[a] != outputs[b], "modes %d and %d sound the same" % (a, b)
print("all %d modes process audio and differ" % count)
PY
