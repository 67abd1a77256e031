#!/usr/bin/env bash
# The Standalone's command line, without a window: --help and --version print and exit 0
# without a display; without a display, or with one that cannot be opened, it says so and
# exits 1 at once instead of waiting; an unknown option exits 2.
# Usage: options.sh PATH_TO_APPLICATION
set -u
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
failures=0

# check NAME EXPECTED_STATUS STREAM PATTERN -- COMMAND...
check() {
    local name=$1 expected=$2 stream=$3 pattern=$4
    shift 5
    timeout 10 "$@" >"$work/out" 2>"$work/err"
    local status=$?
    if [ "$status" -ne "$expected" ] || ! grep -q -- "$pattern" "$work/$stream"; then
        echo "FAIL $name: status $status (expected $expected), $stream does not say \"$pattern\""
        cat "$work/out" "$work/err"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

check "--help without a display" 0 out "Usage: tess-modulation" -- env -u DISPLAY "$app" --help
check "--help names the muted input" 0 out "Mute audio input" -- env -u DISPLAY "$app" --help
check "--version" 0 out "^tess-modulation [0-9]" -- env -u DISPLAY "$app" --version
check "no display" 1 err "DISPLAY is not set" -- env -u DISPLAY "$app"
check "a display that cannot be opened" 1 err "cannot open the X display" -- env DISPLAY=:93 "$app"
check "an unknown option" 2 err "unknown option --frobnicate" -- env -u DISPLAY "$app" --frobnicate
[ ! -e "$work/.config" ] || { echo "FAIL: the application wrote settings without starting"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
