#!/usr/bin/env bash
# pluginval (Tracktion's plug-in validator, a JUCE host) on the built VST3 and LV2, in random
# test orders at strictness 10 with its editor tests, each run in a fresh process: a check
# to run by hand before a release, since CI cannot fetch pluginval's source.
#
#   bench/pluginval.sh BUILD_DIR PLUGINVAL_SOURCE PLUGINVAL_BUILD [ROUNDS]
#
# BUILD_DIR is this project's build folder (the plug-ins are taken from it), PLUGINVAL_SOURCE
# a checkout of pluginval's source (github.com/Tracktion/pluginval) and PLUGINVAL_BUILD the
# folder to build it in, outside this tree. It is built against third_party/juce, with our
# JUCE patches (some of which mend JUCE's hosting, which pluginval is), and built again when
# they change; two jobs; its LADSPA hosting needs ladspa.h (Debian's ladspa-sdk). ROUNDS
# (default 20) runs are made per format, each with its own seed, printed with its result;
# the first seed is the one that made pluginval's host crash at exit before. A run fails
# when pluginval does not print SUCCESS or its process does not exit 0 (a crash at exit
# included). The logs go to PLUGINVAL_BUILD/logs. Exit status 1 when any run failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 3 ] || { sed -n '2,16p' "$0"; exit 2; }
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
pluginval_build=$3
rounds=${4:-20}

artefacts="$build/TessModulation_artefacts/Release"
plugins=("$artefacts/VST3/Tess Modulation.vst3" "$artefacts/LV2/Tess Modulation.lv2")
for plugin in "${plugins[@]}"; do
    [ -e "$plugin" ] || { echo "no $plugin: build the project first"; exit 2; }
done

# pluginval against the same JUCE as the project: its own CMake list would fetch JUCE.
mkdir -p "$pluginval_build/wrapper" "$pluginval_build/logs"
cat > "$pluginval_build/wrapper/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.22)
project(pluginval_check LANGUAGES C CXX)
add_subdirectory("$root/third_party/juce" juce)
set(PLUGINVAL_FETCH_JUCE OFF CACHE BOOL "" FORCE)
add_subdirectory("$source_dir" pluginval)
# Debian's JUCE uses the system's FLAC and Ogg Vorbis libraries.
target_link_libraries(pluginval PRIVATE FLAC vorbisenc vorbisfile vorbis ogg)
EOF
binary="$pluginval_build/out/pluginval/pluginval_artefacts/Release/pluginval"
# Built again when third_party/juce (its patches) changed since the last build.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$pluginval_build/wrapper" -B "$pluginval_build/out" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$pluginval_build/out" --parallel 2 --target pluginval

# The seeds: the one of the crash at exit, then a fixed sequence, so that a run can be
# repeated by its seed.
seeds=(0x1d34b57)
for ((i = 1; i < rounds; ++i)); do
    seeds+=("$(printf '0x%x' $(((0x1d34b57 + i * 0x9e3779b1) % 0x100000000)))")
done

failed=0
for plugin in "${plugins[@]}"; do
    format=${plugin##*.}
    for seed in "${seeds[@]}"; do
        log="$pluginval_build/logs/$format-$seed.txt"
        status=0
        # A private home, so that the window-size file of earlier runs does not count.
        home=$(mktemp -d)
        HOME="$home" timeout -k 10 600 xvfb-run -a -s "-screen 0 1280x1024x24" \
            "$binary" --strictness-level 10 --randomise --random-seed "$seed" --validate "$plugin" > "$log" 2>&1 || status=$?
        rm -rf "$home"
        if [ "$status" -eq 0 ] && grep -q "SUCCESS" "$log"; then
            echo "$format seed $seed: passed"
        else
            echo "$format seed $seed: FAILED (exit status $status), see $log"
            failed=1
        fi
    done
done
exit $failed
