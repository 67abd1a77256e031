#!/usr/bin/env bash
# Cross-compiles the DSP core and its tests for aarch64 with Debian's cross compiler and
# runs them under qemu-aarch64, golden renders included. GoogleTest comes from Debian's
# own sources (/usr/src/googletest), built with the same compiler.
# Usage: scripts/test-aarch64.sh [BUILD_DIR]   (default build-aarch64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-aarch64}
toolchain="$root/cmake/aarch64-linux-gnu.cmake"
jobs=$(nproc)

if [ ! -f "$build/gtest/lib/libgtest.a" ] && [ ! -f "$build/gtest/lib64/libgtest.a" ]; then
    cmake -S /usr/src/googletest -B "$build/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
        -DCMAKE_INSTALL_PREFIX="$build/gtest" >/dev/null
    cmake --build "$build/gtest-build" --parallel "$jobs" >/dev/null
    cmake --install "$build/gtest-build" >/dev/null
fi

cmake -S "$root" -B "$build/dsp" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DTESS_DSP_ONLY=ON -DCMAKE_FIND_ROOT_PATH="$build/gtest" >/dev/null
cmake --build "$build/dsp" --parallel "$jobs"
ctest --test-dir "$build/dsp" --output-on-failure --timeout 1200
