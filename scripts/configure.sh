#!/usr/bin/env bash
# Configures a build folder. It installs nothing: scripts/install-deps.sh installs the
# Debian packages and scripts/fetch-juce.sh fetches JUCE (scripts/build.sh and
# scripts/test.sh run both first).
# Usage: scripts/configure.sh BUILD_DIR [extra CMake arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
shift

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
