# Cross-compiling for 64-bit ARM Linux (Raspberry Pi 4 and 5, arm64 boards and laptops)
# with Debian's g++-aarch64-linux-gnu. The libraries come from Debian's multiarch
# packages (libx11-dev:arm64 and the rest, see scripts/install-deps.sh --arch arm64):
# headers in /usr/include, libraries in /usr/lib/aarch64-linux-gnu, both searched by the
# cross compiler by itself.
#
# Programs built this way run here under qemu-aarch64: the build runs JUCE's LV2 and VST3
# helpers (which load the built plug-in to write the bundle's metadata) and the preset
# writer through it, and CTest runs the tests through it. The arm64 loader and libraries
# of libc6:arm64 are where qemu looks for them, so it needs no -L.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# Only the arm64 libraries: the build machine's own live in /usr/lib/x86_64-linux-gnu,
# which is never searched with this library architecture. pkg-config gets the same rule
# from its cross wrapper (pkgconf:arm64).
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# GCC notes every function that passes a pair of floats by value, whose passing changed
# in GCC 10.1; everything here is compiled by one compiler, so it never matters.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
