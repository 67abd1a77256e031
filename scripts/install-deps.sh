#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the Debian
# package (scripts/package.sh) need.
# Only what is missing is installed; running it again is cheap.
#
# Usage: scripts/install-deps.sh [--arch arm64]
#   --arch arm64  also what the cross build for 64-bit ARM needs: the arm64 architecture
#                 is added to dpkg (Debian's multiarch), and the arm64 libraries that the
#                 product links and that its tests run under qemu-aarch64 are installed
set -euo pipefail

cross_arch=
if [ "${1:-}" = --arch ]; then
    cross_arch=${2:-}
    [ "$cross_arch" = arm64 ] || { echo "error: no cross build for the architecture '$cross_arch' (only arm64)" >&2; exit 2; }
fi

packages=(
    build-essential cmake pkg-config ccache dpkg-dev git
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lilv-utils liblilv-dev lv2-dev
    xvfb xauth xdotool valgrind
    clang-14 libclang-rt-14-dev llvm-14
    g++-aarch64-linux-gnu qemu-user
    lintian python3-pil
    # The render tests check the headers of the files tess-render writes with sox.
    sox
    # What users' audio machines have: the tests must pass with JACK and ALSA's plug-ins.
    jackd2 libasound2-plugins
    # The hosts suite runs the plug-ins in Ardour (its headless interpreter and exporter)
    # and in jalv, LV2's reference host.
    ardour jalv
)

if [ -n "$cross_arch" ]; then
    packages+=(
        # pkg-config for the arm64 libraries (aarch64-linux-gnu-pkg-config), the C and C++
        # run-time libraries, and the development packages of everything the product,
        # tess-lv2-host and the tests link.
        "pkgconf:$cross_arch" "libc6:$cross_arch" "libstdc++6:$cross_arch"
        "libasound2-dev:$cross_arch" "libjack-jackd2-dev:$cross_arch" "libfreetype-dev:$cross_arch"
        "libfontconfig1-dev:$cross_arch" "libx11-dev:$cross_arch" "libxcomposite-dev:$cross_arch"
        "libxcursor-dev:$cross_arch" "libxext-dev:$cross_arch" "libxinerama-dev:$cross_arch"
        "libxrandr-dev:$cross_arch" "libxrender-dev:$cross_arch" "zlib1g-dev:$cross_arch"
        "libpng-dev:$cross_arch" "libjpeg-dev:$cross_arch" "libflac-dev:$cross_arch"
        "libvorbis-dev:$cross_arch" "libogg-dev:$cross_arch" "libgtest-dev:$cross_arch"
        "liblilv-dev:$cross_arch" "lv2-dev:$cross_arch"
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    # Debian's multiarch: the arm64 packages come from the machine's own sources once
    # dpkg knows the architecture (apt's lists then include it).
    if [ -n "$cross_arch" ] && ! dpkg --print-foreign-architectures | grep -x "$cross_arch" >/dev/null; then
        "${sudo_cmd[@]}" dpkg --add-architecture "$cross_arch"
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
