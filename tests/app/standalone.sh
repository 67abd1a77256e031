#!/usr/bin/env bash
# Starts the standalone application, lets it show its editor in a real window for a few
# seconds and closes it with SIGINT, on which JUCE's message loop quits the application
# cleanly. Fails when the application dies early, does not quit, exits abnormally,
# prints JACK's messages (no JACK server runs here) or JUCE's leak detector reports
# anything (the detector speaks in debug builds).
# Usage: standalone.sh [EMULATOR...] PATH_TO_APPLICATION
#   (an application built for another processor runs under its emulator, e.g. qemu-aarch64)
set -u
app=("$@")


scratch=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
trap 'stop_private_x; rm -rf "$scratch"' EXIT
start_private_x "$scratch"

# The application keeps its settings and the window size in the user's folders.
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config"

if [ -n "${TESS_STANDALONE_PRELOAD:-}" ]; then
    LD_PRELOAD="$TESS_STANDALONE_PRELOAD" "${app[@]}" >"$scratch/out" 2>"$scratch/err" &
else
    "${app[@]}" >"$scratch/out" 2>"$scratch/err" &
fi
pid=$!
sleep "${TESS_STANDALONE_SECONDS:-4}"

if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the application exited early with status $?"
    cat "$scratch/out" "$scratch/err"
    exit 1
fi

kill -INT "$pid"
wait_until_gone "$pid" "the application did not quit within 10 s"

wait "$pid"
status=$?
cat "$scratch/out" "$scratch/err"
if [ "$status" -ne 0 ]; then
    echo "the application exited with status $status"
    exit 1
fi
# Without a JACK server the application starts on ALSA without a word about JACK.
if grep -qi "jack" "$scratch/err"; then
    echo "the application printed JACK's messages"
    exit 1
fi
if grep -q "Leaked objects detected" "$scratch/out" "$scratch/err"; then
    echo "JUCE's leak detector reported leaked objects"
    exit 1
fi
echo "the application started, showed its editor and quit cleanly"
