#!/usr/bin/env bash
# Configures a build folder. It installs nothing: scripts/install-deps.sh installs the
# Debian packages, scripts/fetch-juce.sh fetches JUCE and scripts/fetch-clap.sh the CLAP
# headers (scripts/build.sh and scripts/test.sh run them first).
# Usage: scripts/configure.sh [--arch arm64] BUILD_DIR [extra CMake arguments]
#   --arch arm64  a cross build for 64-bit ARM Linux (cmake/aarch64-linux-gnu.cmake; the
#                 arm64 libraries come from scripts/install-deps.sh --arch arm64). It
#                 takes JUCE's juceaide from the native build folder build/
#                 (TESS_NATIVE_BUILD names another), which is configured first when it
#                 has none; its tests compare it with that native build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=
if [ "${1:-}" = --arch ]; then
    arch=$2
    shift 2
fi
build_dir=$1
shift

case "$arch" in
    "")
        cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
        ;;
    arm64)
        native=${TESS_NATIVE_BUILD:-$root/build}
        if [ ! -f "$native/juce/tools/JUCEToolsExport.cmake" ]; then
            "$root/scripts/configure.sh" "$native"
        fi
        native=$(cd "$native" && pwd)
        cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DTESS_NATIVE_BUILD_DIR="$native" \
            -DTESS_BUILD_BENCHMARKS=OFF "$@" >/dev/null
        ;;
    *)
        echo "error: no cross build for the architecture $arch (only arm64)" >&2
        exit 2
        ;;
esac
