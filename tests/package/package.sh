#!/usr/bin/env bash
# Builds the Debian package from this build (scripts/package.sh, lintian included),
# extracts it as dpkg would install it, and runs the installed files: the LV2 through
# lilv and through JUCE's hosting, the VST3 through JUCE's hosting, the CLAP through our
# CLAP host, tess-render, and the factory presets.
# Usage: package.sh BUILD_DIR HOST_TESTS LV2_URI LV2_HOST LILV_SH CLAP_TESTS
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 host_tests=$2 uri=$3 lv2_host=$4 lilv_sh=$5 clap_tests=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/package.sh" --no-build --out "$work/out" "$build"
deb=$(find "$work/out" -name '*.deb' | head -n 1)
dpkg-deb -x "$deb" "$work/root"
installed="$work/root"

fail() { echo "FAIL: $*"; exit 1; }

for f in usr/bin/tess-modulation usr/bin/tess-render \
         "usr/lib/lv2/Tess Modulation.lv2/manifest.ttl" "usr/lib/lv2/Tess Modulation.lv2/libTess Modulation.so" \
         "usr/lib/vst3/Tess Modulation.vst3/Contents/$(uname -m)-linux/Tess Modulation.so" \
         "usr/lib/clap/Tess Modulation.clap" \
         usr/share/man/man1/tess-render.1.gz usr/share/man/man1/tess-modulation.1.gz \
         usr/share/applications/tess-modulation.desktop usr/share/icons/hicolor/48x48/apps/tess-modulation.png \
         usr/share/doc/tess-modulation/copyright; do
    [ -f "$installed/$f" ] || fail "the package lacks /$f"
done

# The texts that list the modes were filled in from the mode table.
# shellcheck source=/dev/null
. "$build/package.env"
dpkg-deb -f "$deb" Description | grep -F "$mode_list" >/dev/null || fail "the package description does not list the modes"
zcat "$installed/usr/share/man/man1/tess-modulation.1.gz" | grep -F "$mode_list" >/dev/null || fail "the man page does not list the modes"
grep -qF "$mode_list_capitalised" "$installed/usr/share/applications/tess-modulation.desktop" || fail "the desktop entry does not list the modes"
! grep -q '@[A-Z_]*@' "$installed/usr/share/applications/tess-modulation.desktop" <(dpkg-deb -f "$deb") \
    <(zcat "$installed"/usr/share/man/man1/*.gz) || fail "a placeholder was left in the package's texts"

depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends lacks libc6: $depends"
# JUCE opens libjack at run time when it is there; the package must not require it.
! grep -q 'jack' <<<"$depends" || fail "Depends names JACK: $depends"
# What the Standalone opens at run time comes with the package's dependencies.
"$root/tests/package/dynamic-loads.sh" "$deb" "$installed" || fail "the Standalone loads libraries the package does not depend on"

presets="$installed/usr/share/vst3/presets/Tessavane/Tess Modulation"
compgen -G "$build/presets/vst3/*.vstpreset" >/dev/null || fail "the build made no VST3 presets"
for preset in "$build"/presets/vst3/*.vstpreset; do
    cmp -s "$preset" "$presets/$(basename "$preset")" || fail "the package lacks the preset $(basename "$preset")"
done

[ "$("$installed/usr/bin/tess-render" --list-params | wc -l)" -eq 12 ] || fail "the installed tess-render does not list 12 parameters"

mkdir -p "$work/home"
HOME="$work/home" TESS_HOST_VST3="$installed/usr/lib/vst3/Tess Modulation.vst3" TESS_HOST_VST3_PRESETS="$presets" \
    TESS_HOST_LV2="$installed/usr/lib/lv2/Tess Modulation.lv2" "$host_tests"
"$lilv_sh" "$installed/usr/lib/lv2" "$uri" "$lv2_host" "$build/modes.txt"
HOME="$work/home" TESS_CLAP_PLUGIN="$installed/usr/lib/clap/Tess Modulation.clap" "$clap_tests" --gtest_brief=1 \
    --gtest_filter='Clap.DescribesItselfToHosts:Clap.ParametersHaveStableIdsRangesAndDefaults:Clap.StateThroughStreamsOfAFewBytes:Clap.AutomationLandsOnItsSample'
echo "the package installs, and its plug-ins load and process audio"
