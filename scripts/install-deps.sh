#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the Debian
# package (scripts/package.sh) need.
# Only what is missing is installed; running it again is cheap.
set -euo pipefail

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
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
