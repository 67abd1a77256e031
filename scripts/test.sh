#!/usr/bin/env bash
# Builds and runs the whole test suite: unit, editor and host-level tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/configure.sh" "$build"
cmake --build "$build" --parallel "$(nproc)"

# The editor tests and the standalone application need an X display.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" --output-on-failure --timeout 600
