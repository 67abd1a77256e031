#!/usr/bin/env bash
# Checks the product of a cross build as it ships, against a native build of the same
# tree, running every cross-built program under the emulator. One step per call:
#   package     builds the Debian package (scripts/package.sh, lintian included) and
#               extracts it as dpkg would install it; its files are those of the native
#               package, for this architecture; the bundles' metadata (written by JUCE's
#               helpers, which ran under the emulator) and the factory presets are the
#               native build's, byte for byte
#   lv2         our lilv host, cross-built, runs the packaged LV2 in every mode with
#               settings away from the defaults; the output is the native LV2's within 1e-5
#   clap        our CLAP host, cross-built, runs the packaged CLAP plug-in through
#               parameter changes inside blocks; the output is the native CLAP's within 1e-5
#   render      the packaged tess-render renders the demo within 1e-5 of the native one,
#               and draws the editor like the native one (fonts may rasterise differently)
#   vst3        the host tests (JUCE's VST3 and LV2 hosting, cross-built) load the
#               packaged VST3 and LV2: parameters, audio, state, bypass, the VST3 presets
#   standalone  the packaged application starts in a window and quits cleanly
# Usage: check.sh BUILD_DIR NATIVE_BUILD_DIR EMULATOR LV2_URI HOST_TESTS STEP
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 native=$2 emulator=$3 uri=$4 host_tests=$5 step=$6
check="$build/cross-check"
installed="$check/root"
lv2_bundle="$installed/usr/lib/lv2/Tess Modulation.lv2"
vst3_bundle="$installed/usr/lib/vst3/Tess Modulation.vst3"

fail() { echo "FAIL: $*"; exit 1; }
under_x() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
# The emulator command, which may carry options.
read -r -a emulated <<<"$emulator"
# One value of a build's package.env (the paths of what it ships).
built() { (. "$1/package.env" && eval "echo \"\$$2\""); }

native_lv2_bundle=$(built "$native" lv2_bundle)
native_lv2_dir=$(dirname "$native_lv2_bundle")
native_vst3_bundle=$(built "$native" vst3_bundle)
native_presets=$(built "$native" vst3_presets)
native_render=$(built "$native" render)
for f in "$native_render" "$native/tools/tess-lv2-host" "$native/tools/tess-clap-host" "$native_lv2_bundle/manifest.ttl"; do
    [ -e "$f" ] || fail "the native build lacks $f: build $native first"
done
[ "$step" = package ] || [ -d "$installed" ] || fail "no extracted package: run the step 'package' first"

# Compares stereo WAV files (16-bit PCM or 32-bit float) pair by pair: the same length,
# every sample within the tolerance. Prints the largest difference of each pair.
compare_wavs() {
    PYTHONPATH="$root/tests/python" python3 - "$@" <<'PY'
import sys
from wavdata import read
tolerance, pairs, failed = float(sys.argv[1]), sys.argv[2:], False
for name, a, b in zip(pairs[0::3], pairs[1::3], pairs[2::3]):
    x, y = read(a), read(b)
    if len(x) != len(y) or not x:
        print("%s: %d samples against %d" % (name, len(y), len(x)))
        failed = True
        continue
    worst = max(abs(p - q) for p, q in zip(x, y))
    peak = max(abs(p) for p in x)
    print("%-10s largest difference %.3g (peak %.3f, %d samples)" % (name, worst, peak, len(x)))
    failed = failed or not worst <= tolerance or peak == 0.0
sys.exit(1 if failed else 0)
PY
}

# Three seconds of a stereo test signal: a chord with different notes left and right,
# plucked twice a second, over quiet noise.
test_signal() {
    python3 - "$1" <<'PY'
import math, random, struct, sys, wave
random.seed(19)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    frames = bytearray()
    for i in range(3 * 48000):
        t = i / 48000.0
        pluck = math.exp(-6.0 * (t % 0.5))
        left = pluck * (0.3 * math.sin(2 * math.pi * 220 * t) + 0.2 * math.sin(2 * math.pi * 330 * t))
        right = pluck * (0.3 * math.sin(2 * math.pi * 277.2 * t) + 0.2 * math.sin(2 * math.pi * 440 * t))
        noise = 0.02 * (random.random() * 2 - 1)
        frames += struct.pack("<hh", int(32767 * (left + noise)), int(32767 * (right - noise)))
    w.writeframes(bytes(frames))
PY
}

case "$step" in
package)
    rm -rf "$check"
    mkdir -p "$check"
    processor=$(built "$build" processor)
    case "$processor" in
        aarch64) arch=arm64 ;;
        *) fail "no package for a cross build for $processor" ;;
    esac
    "$root/scripts/package.sh" --arch "$arch" --no-build --out "$check/out" "$build"
    deb=$(find "$check/out" -name '*.deb' | head -n 1)
    dpkg-deb -x "$deb" "$installed"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb is not a package for $arch"
    [[ "$deb" == *"_${arch}.deb" ]] || fail "$deb is not named for its architecture $arch"

    # The same files as the native package, the VST3's folder named for the processor.
    "$root/scripts/package.sh" --no-build --out "$check/native-out" "$native" >/dev/null
    native_deb=$(find "$check/native-out" -name '*.deb' | head -n 1)
    list() { dpkg-deb -c "$1" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; print }' | sed -e 's/^ *//' -e "s|/$2-linux/|/ARCH-linux/|" | sort; }
    diff <(list "$native_deb" x86_64) <(list "$deb" "$processor") || fail "the package's files differ from the native package's"

    # Every binary is built for the processor.
    while IFS= read -r -d '' f; do
        if [ "$(head -c 4 "$f")" = $'\x7fELF' ]; then
            machine=$(readelf -h "$f" | sed -n 's/^ *Machine: *//p')
            [ "$machine" = AArch64 ] || fail "$f is built for $machine"
        fi
    done < <(find "$installed/usr" -type f -print0)

    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libc6 libstdc++6; do
        grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    ! grep -q jack <<<"$depends" || fail "Depends names JACK: $depends"

    # JUCE's helpers ran the cross-built plug-ins under the emulator: what they wrote is
    # what the native ones write.
    for f in "$native_lv2_bundle"/*.ttl; do
        cmp "$f" "$lv2_bundle/$(basename "$f")" || fail "the LV2 bundle's $(basename "$f") differs from the native one"
    done
    cmp "$native_vst3_bundle/Contents/Resources/moduleinfo.json" "$vst3_bundle/Contents/Resources/moduleinfo.json" \
        || fail "the VST3 bundle's moduleinfo.json differs from the native one"
    presets="$installed/usr/share/vst3/presets/Tessavane/Tess Modulation"
    diff -r "$native_presets" "$presets" || fail "the factory presets differ from the native ones"
    echo "$(basename "$deb"): the native package's files, $arch binaries, the native metadata and presets; Depends: $depends"
    ;;

lv2)
    work="$check/lv2"
    rm -rf "$work"
    mkdir -p "$work"
    test_signal "$work/in.wav"
    # Each mode (0 Chorus to 5 Vibrato) with every parameter it uses away from its default.
    modes=(
        "chorus mode=0 rate=1.7 depth=80 feedback=35 wave=1 stereo=80 tone=40 mix=65 out=-3"
        "flanger mode=1 rate=0.3 depth=90 feedback=-70 wave=0 stereo=25 tone=-50 mix=50 out=-6"
        "phaser mode=2 rate=0.6 depth=75 feedback=60 wave=3 stereo=100 tone=20 mix=70 out=-2"
        "tremolo mode=3 sync=1 note=9 depth=85 wave=2 stereo=60 tone=-30 out=2"
        "auto-pan mode=4 rate=2.5 depth=95 wave=1 tone=60 out=-1"
        "vibrato mode=5 rate=6 depth=70 wave=0 stereo=40 tone=-80 out=1.5"
    )
    pairs=()
    for row in "${modes[@]}"; do
        read -r -a words <<<"$row"
        name=${words[0]}
        sets=()
        for setting in "${words[@]:1}"; do sets+=(--set "$setting"); done
        LV2_PATH="$native_lv2_dir" "$native/tools/tess-lv2-host" --block 173 "${sets[@]}" "$uri" "$work/in.wav" "$work/$name-native.wav"
        LV2_PATH="$installed/usr/lib/lv2" "${emulated[@]}" "$build/tools/tess-lv2-host" --block 173 "${sets[@]}" "$uri" "$work/in.wav" "$work/$name.wav"
        pairs+=("$name" "$work/$name-native.wav" "$work/$name.wav")
    done
    compare_wavs 1e-5 "${pairs[@]}" || fail "the packaged LV2 does not render like the native LV2"
    python3 - "$work" <<'PY' || fail "two modes render the same"
import hashlib, sys
names = ["chorus", "flanger", "phaser", "tremolo", "auto-pan", "vibrato"]
digests = {hashlib.sha256(open("%s/%s.wav" % (sys.argv[1], n), "rb").read()).hexdigest() for n in names}
sys.exit(0 if len(digests) == len(names) else 1)
PY
    echo "the packaged LV2 renders every mode within 1e-5 of the native LV2"
    ;;

clap)
    work="$check/clap"
    rm -rf "$work"
    mkdir -p "$work"
    test_signal "$work/in.wav"
    native_clap=$(built "$native" clap_bundle)
    clap="$installed/usr/lib/clap/$(basename "$native_clap")"
    [ -f "$clap" ] || fail "the package has no CLAP plug-in"
    # Changes on frames inside the blocks of 173: a mode switch, depth, feedback, tone.
    changes=(--change 0:Mode=Flanger --change 0:Feedback=60 --change 20000:Depth=90 --change 50001:Mode=Phaser
             --change 77777:Tone=-40 --change 100000:Mode=Vibrato --change 120500:Mix=80)
    "$native/tools/tess-clap-host" --block 173 "${changes[@]}" "$native_clap" "$work/in.wav" "$work/native.wav"
    "${emulated[@]}" "$build/tools/tess-clap-host" --block 173 "${changes[@]}" "$clap" "$work/in.wav" "$work/packaged.wav"
    compare_wavs 1e-5 clap "$work/native.wav" "$work/packaged.wav" || fail "the packaged CLAP does not render like the native CLAP"
    echo "the packaged CLAP renders parameter changes inside blocks within 1e-5 of the native CLAP"
    ;;

render)
    work="$check/render"
    rm -rf "$work"
    mkdir -p "$work/home"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    "$native_render" --demo "$work/native" >/dev/null
    "${emulated[@]}" "$installed/usr/bin/tess-render" --demo "$work/demo" >/dev/null
    pairs=()
    for f in "$work/native"/*.wav; do
        pairs+=("$(basename "$f" .wav)" "$f" "$work/demo/$(basename "$f")")
    done
    [ ${#pairs[@]} -eq 21 ] || fail "the native demo has $(( ${#pairs[@]} / 3 )) files, not 7"
    compare_wavs 1e-5 "${pairs[@]}" || fail "the packaged tess-render's demo differs from the native one"

    # The editor as the README shows it, drawn by both under a virtual X server. The
    # pictures may differ where FreeType's arithmetic rounds text edges differently; the
    # rest must be the same pixels.
    settings=(--set mode=Flanger --set depth=70 --set feedback=40)
    under_x "$native_render" --snapshot "$work/native.png" "${settings[@]}" >/dev/null
    under_x "${emulated[@]}" "$installed/usr/bin/tess-render" --snapshot "$work/snapshot.png" "${settings[@]}" >/dev/null
    /usr/bin/python3 - "$work/native.png" "$work/snapshot.png" <<'PY' || fail "the packaged tess-render draws the editor differently"
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
if a.size != b.size:
    sys.exit("sizes %s and %s" % (a.size, b.size))
difference = ImageChops.difference(a, b)
changed = sum(1 for p in difference.getdata() if p != (0, 0, 0))
largest = max(max(band) for band in (difference.getextrema()))
total = a.size[0] * a.size[1]
print("editor snapshot %dx%d: %d pixels differ (%.3f %%), by at most %d of 255" % (a.size[0], a.size[1], changed, 100.0 * changed / total, largest))
# Text edges only: at most 2 % of the pixels.
sys.exit(0 if changed <= 0.02 * total else 1)
PY
    echo "the packaged tess-render renders the demo within 1e-5 of the native one and draws the same editor"
    ;;

vst3)
    mkdir -p "$check/home"
    HOME="$check/home" TESS_HOST_VST3="$vst3_bundle" TESS_HOST_LV2="$lv2_bundle" \
        TESS_HOST_VST3_PRESETS="$installed/usr/share/vst3/presets/Tessavane/Tess Modulation" \
        under_x "${emulated[@]}" "$host_tests" --gtest_brief=1
    echo "JUCE's hosting, cross-built, loads the packaged VST3 and LV2 and processes audio"
    ;;

standalone)
    # Start-up under the emulator takes longer than natively: a longer look.
    TESS_STANDALONE_SECONDS=${TESS_STANDALONE_SECONDS:-15} \
        "$root/tests/app/standalone.sh" "${emulated[@]}" "$installed/usr/bin/tess-modulation"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
