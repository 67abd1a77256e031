#!/usr/bin/env bash
# The built LV2 bundle through Debian's lilv tools: lv2info lists it and lv2apply runs a
# WAV file through it at default settings.
set -euo pipefail
bundle_dir=$1
uri=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export LV2_PATH="$bundle_dir"

lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; exit 1; }
info=$(lv2info "$uri")
grep -q "Name: *Tess Modulation" <<<"$info" || { echo "lv2info does not name the plug-in"; echo "$info"; exit 1; }
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -q "Symbol: *$symbol\$" <<<"$info" || { echo "lv2info lacks the audio port '$symbol'"; exit 1; }
done
# The parameters are LV2 patch parameters, described in the bundle's data file.
data=$(grep -o 'file://[^ ]*dsp.ttl' <<<"$info" | head -n 1 | sed -e 's|^file://||' -e 's|%20| |g')
for id in bypass mode rate sync note depth feedback wave stereo tone mix out; do
    grep -q "^plug:$id\$" "$data" || { echo "the bundle does not describe the parameter '$id'"; exit 1; }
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

lv2apply -i "$work/in.wav" -o "$work/out.wav" "$uri"

python3 - "$work/in.wav" "$work/out.wav" <<'PY'
import struct, sys, wave
def read(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 2, "output is not stereo"
        n, width = w.getnframes(), w.getsampwidth()
        data = w.readframes(n)
    if width == 2:
        return [s / 32768.0 for s in struct.unpack("<%dh" % (len(data) // 2), data)]
    if width == 4:
        return list(struct.unpack("<%df" % (len(data) // 4), data))
    raise SystemExit("unexpected sample width %d" % width)
a, b = read(sys.argv[1]), read(sys.argv[2])
assert len(a) == len(b), "lengths differ"
peak = max(abs(x) for x in b)
diff = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
assert 0.05 < peak < 1.0, "output level %f is implausible" % peak
assert diff > 1e-3, "the chorus left the audio unchanged"
print("lv2apply: peak %.3f, mean difference %.4f" % (peak, diff))
PY
