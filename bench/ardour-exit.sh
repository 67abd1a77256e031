#!/usr/bin/env bash
# Ardour's exporter (ardour7-export) with the plug-in in its session, run under valgrind
# and watched at exit. What runs after the host has let go of the last instance (a
# thread, a timer, a static destructor, code in a library that has been unloaded) shows
# there as an invalid access whose stack reaches into the plug-in's library, or into code
# that is no longer mapped; a leak of the plug-in's as a definite leak in its library. A
# check to run by hand: a run takes about a minute.
#
#   bench/ardour-exit.sh BUILD_DIR [EXPORTS]
#
# BUILD_DIR is a release build; EXPORTS (default 3) runs are made per format (LV2, VST3),
# each from a session that Ardour recorded with the plug-in on its track. Prints, per
# format, the runs, their exit statuses, valgrind's error counts and the runs with an
# error of the plug-in's; the logs stay in the work folder. Exit status 1 when any error
# is the plug-in's.
#
# The sanitizer build cannot be checked this way here: with an AddressSanitizer runtime
# preloaded (clang's or GCC's), Ardour 7.3's programs deadlock on glibc's locale lock
# while they start, before any plug-in is loaded. The sanitizer build's plug-ins are
# loaded, run and unloaded 50 times per format by the host tests instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { sed -n '2,20p' "$0"; exit 2; }
build=$(cd "$1" && pwd)
exports=${2:-3}

for tool in ardour7-lua ardour7-export valgrind; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-ardour-exit.XXXXXX")
echo "work folder: $work"

# A private home holding only the build's bundles, as the hosts tests set it up.
home="$work/home"
artefacts="$build/TessModulation_artefacts/Release"
mkdir -p "$home/.lv2" "$home/.vst3"
ln -s "$artefacts/LV2/Tess Modulation.lv2" "$home/.lv2/"
ln -s "$artefacts/VST3/Tess Modulation.vst3" "$home/.vst3/"
in_home() {
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$home" LV2_PATH="$home/.lv2" "$@"
}

# Ardour's interpreter and exporter know VST3 plug-ins only from its scanner's cache.
in_home env LD_LIBRARY_PATH=/usr/lib/ardour7 \
    /usr/lib/ardour7/ardour-vst3-scanner -f -q "$home/.vst3/Tess Modulation.vst3" > "$work/scan.log" 2>&1

# The errors (valgrind's blocks between blank lines) that are the plug-in's: any whose
# stack reaches the plug-in's library, a definite leak included, and any invalid access
# or jump with a frame in no mapped object (printed as a bare "???"), where an unloaded
# library's code would be. Leak stacks of code run by the loader show bare "???" frames
# too, so those count only by name.
count_ours() {
    awk '
        function check() {
            if (block ~ /Tess Modulation/ || (block ~ /(Invalid (read|write|free)|Jump to the invalid)/ && block ~ /: \?\?\?\n/))
                ++n
            block = ""
        }
        /^==[0-9]+== $/ { check(); next }
        /^==[0-9]+== / { block = block $0 "\n" }
        END { check(); print n + 0 }' "$1"
}

ours_total=0
for format in LV2 VST3; do
    session="$work/$format"
    in_home env TESS_FORMAT="$format" TESS_STEP=record TESS_SESSION="$session" TESS_SET_DEPTH=0.5 \
        timeout -k 5 300 ardour7-lua "$root/tests/hosts/ardour.lua" > "$session.record.log" 2>&1 || true
    tail -n 1 "$session.record.log" | grep DONE >/dev/null || { echo "recording the $format session failed: $session.record.log"; exit 1; }

    statuses=() errors=0 ours=0
    for ((i = 0; i < exports; ++i)); do
        log="$work/$format-$i.log"
        status=0
        # ardour7-export is a shell script that starts the exporter itself.
        in_home timeout -k 5 1800 valgrind --trace-children=yes --error-limit=no --num-callers=40 --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
            ardour7-export -s 48000 -b float -o "$work/out.wav" "$session" session > "$log" 2>&1 || status=$?
        statuses+=("$status")
        found=$(grep -oE '^==[0-9]+== ERROR SUMMARY: [0-9]+' "$log" | awk '{s += $4} END {print s + 0}')
        errors=$((errors + found))
        [ "$(count_ours "$log")" -eq 0 ] || ours=$((ours + 1))
    done
    echo "$format: $exports runs, exit statuses ${statuses[*]}, $errors errors (Ardour's own leaks included), $ours runs with an error of the plug-in's"
    ours_total=$((ours_total + ours))
done
[ "$ours_total" -eq 0 ]
