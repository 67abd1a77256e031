#!/usr/bin/env bash
# Installs what is missing, fetches JUCE and the CLAP headers when needed and configures
# a build folder.
# Usage: scripts/configure.sh BUILD_DIR [extra CMake arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
shift

"$root/scripts/install-deps.sh"
"$root/scripts/fetch-juce.sh"
"$root/scripts/fetch-clap.sh"
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
