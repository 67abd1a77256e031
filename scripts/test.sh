#!/usr/bin/env bash
# Builds and runs the whole test suite:
#   1. the release build's tests: engine, plug-in, editor, offline renderer, the built
#      VST3, LV2 and CLAP in hosts, and the standalone application in a window; beside
#      them, the engine's tests on an emulated processor without AVX;
#   2. the same tests in an AddressSanitizer and UndefinedBehaviorSanitizer build (clang),
#      then each fuzz target for a bounded time (scripts/fuzz.sh);
#   3. the thread tests in a ThreadSanitizer build;
#   4. the whole product cross-compiled for arm64 (build-arm64) and checked under
#      qemu-aarch64 against the release build: the engine's tests, the Debian package, the
#      LV2, VST3, Standalone and tess-render as packaged (tests/cross); the build runs
#      after the release build, the checks beside the sanitizer tests and the fuzzing.
# TESS_TEST_STAGES picks stages (default "release asan fuzz tsan arm64"); TESS_FUZZ_SECONDS
# sets each fuzz target's time (default 45).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stages=${TESS_TEST_STAGES:-release asan fuzz tsan arm64}
jobs=$(nproc)

has_stage() { [[ " $stages " == *" $1 "* ]]; }

# The editor tests, the thread test and the standalone application need an X display.
under_x() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

# The emulated test runs take one core for minutes; each runs in the background beside a
# stage that leaves a core idle (the release tests, the fuzzing), its output kept in a file
# and shown when it ends. finish_beside waits for it and fails when it failed.
beside_pid=
beside_log=$(mktemp)
trap 'if [ -n "$beside_pid" ]; then kill "$beside_pid" 2>/dev/null || true; fi; rm -f "$beside_log"' EXIT
run_beside() {
    echo "== $1 (beside the next stage; its output follows when it ends)"
    shift
    "$@" > "$beside_log" 2>&1 &
    beside_pid=$!
}
finish_beside() {
    [ -n "$beside_pid" ] || return 0
    local status=0
    wait "$beside_pid" || status=$?
    beside_pid=
    cat "$beside_log"
    return "$status"
}

if has_stage arm64; then
    "$root/scripts/install-deps.sh" --arch arm64
else
    "$root/scripts/install-deps.sh"
fi
"$root/scripts/fetch-juce.sh"
"$root/scripts/fetch-clap.sh"

# The three builds compile JUCE's helper program (juceaide) alike, at configure time: with
# paths relative to the tree, the second and third take it from the compiler cache. It is
# built with as many jobs as the rest.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}

if has_stage release; then
    echo "== release build"
    "$root/scripts/configure.sh" "$root/build"
    cmake --build "$root/build" --parallel "$jobs"
    # The DSP tests once more on an emulated x86-64 processor without AVX: the SSE2
    # kernels run, and an AVX instruction anywhere in code that every processor runs
    # would stop the program.
    run_beside "DSP core on an x86-64 processor without AVX (under qemu)" \
        nice -n 10 qemu-x86_64 -cpu Nehalem "$root/build/tests/dsp/tess_dsp_tests" --gtest_brief=1
    echo "== release tests"
    under_x ctest --test-dir "$root/build" --output-on-failure --timeout 600
    finish_beside
fi

if has_stage arm64; then
    echo "== arm64 build (cross-compiled; JUCE's helpers run under qemu-aarch64)"
    # The checks compare with the release build's LV2, lilv host and tess-render, and the
    # cross build takes its juceaide: a build of those alone when the release stage did
    # not run.
    if ! has_stage release; then
        "$root/scripts/configure.sh" "$root/build"
        cmake --build "$root/build" --parallel "$jobs" --target TessModulation_LV2 TessModulation_VST3 \
            tess_vst3_presets tess-render tess-lv2-host TessModulation_CLAP tess-clap-host
    fi
    "$root/scripts/configure.sh" --arch arm64 "$root/build-arm64"
    cmake --build "$root/build-arm64" --parallel "$jobs"
fi

clang_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
               -DTESS_BUILD_BENCHMARKS=OFF)
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if has_stage asan || has_stage fuzz; then
    echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
    "$root/scripts/configure.sh" "$root/build-asan" "${clang_options[@]}" -DTESS_SANITIZE=address,undefined -DTESS_BUILD_FUZZERS=ON
    # The build runs JUCE's helpers on the instrumented plug-in; their exit is not a test.
    ASAN_OPTIONS=detect_leaks=0 cmake --build "$root/build-asan" --parallel "$jobs"
fi

if has_stage arm64; then
    # One core's work for minutes: beside the sanitizer tests and the fuzzing.
    run_beside "arm64 checks under qemu-aarch64 (engine tests, package, LV2, tess-render, VST3, Standalone)" \
        nice -n 10 ctest --test-dir "$root/build-arm64" --output-on-failure --timeout 1200
fi

if has_stage asan; then
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" under_x ctest --test-dir "$root/build-asan" --output-on-failure --timeout 1200
fi

if has_stage fuzz; then
    # Each target for a bounded time from its committed seeds, with a scratch corpus, so
    # that the run does not depend on what earlier campaigns found (scripts/fuzz.sh alone
    # runs the long campaigns).
    scratch=$(mktemp -d)
    TESS_FUZZ_BUILD=0 TESS_FUZZ_BUILD_DIR="$root/build-asan" TESS_FUZZ_CACHE="$scratch" \
        ASAN_OPTIONS=detect_leaks=0 "$root/scripts/fuzz.sh" "${TESS_FUZZ_SECONDS:-45}" state engine text audio-file
    rm -rf "$scratch"
fi

finish_beside

if has_stage tsan; then
    echo "== ThreadSanitizer build"
    "$root/scripts/configure.sh" "$root/build-tsan" "${clang_options[@]}" -DTESS_SANITIZE=thread -DTESS_BUILD_TESTS=ON
    cmake --build "$root/build-tsan" --parallel "$jobs" --target tess_thread_tests
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp" \
        under_x "$root/build-tsan/tests/tess_thread_tests"
fi

echo "== all tests passed"
