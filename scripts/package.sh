#!/usr/bin/env bash
# Builds the Debian package out/tess-modulation_<version>_<arch>.deb from a release
# build: the LV2, VST3 and CLAP plug-ins, the stand-alone application as tess-modulation,
# and tess-render, with man pages, a desktop entry, icons, the factory VST3 presets (when
# the build made them), the copyright file and the changelog. Dependencies come from
# dpkg-shlibdeps; lintian must report no errors.
#
# Usage: scripts/package.sh [--arch arm64] [--no-build] [--out DIR] [BUILD_DIR]
#   --arch arm64  the package for 64-bit ARM, from a cross build (default build-arm64/,
#                 configured by scripts/configure.sh --arch arm64); without it, the
#                 package for this machine's architecture
#   BUILD_DIR     the build folder (default build/); it is configured and built first
#                 unless --no-build is given
#   --out DIR     where the package goes (default out/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=
out="$root/out"
arch=
do_build=true
usage() { echo "usage: $0 [--arch arm64] [--no-build] [--out DIR] [BUILD_DIR]" >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
        --no-build) do_build=false ;;
        --out) [ $# -ge 2 ] || usage; out=$2; shift ;;
        --arch) [ $# -ge 2 ] || usage; arch=$2; shift ;;
        -*) usage ;;
        *) build=$1 ;;
    esac
    shift
done

native_arch=$(dpkg --print-architecture)
case "${arch:=$native_arch}" in
    "$native_arch") cross=false ;;
    arm64) cross=true ;;
    *) echo "error: no build for the architecture $arch (only $native_arch and arm64)" >&2; exit 2 ;;
esac
if [ -z "$build" ]; then
    if $cross; then build="$root/build-$arch"; else build="$root/build"; fi
fi
build=$(cd "$build" 2>/dev/null && pwd || echo "$build")

if $do_build; then
    if $cross; then
        "$root/scripts/install-deps.sh" --arch "$arch"
    else
        "$root/scripts/install-deps.sh"
    fi
    "$root/scripts/fetch-juce.sh"
    "$root/scripts/fetch-clap.sh"
    if $cross; then
        # The shipped targets only: the cross build's tests need a native build.
        "$root/scripts/configure.sh" --arch "$arch" "$build"
        cmake --build "$build" --parallel "$(nproc)" --target TessModulation_VST3 TessModulation_LV2 \
            TessModulation_CLAP TessModulation_Standalone tess-render tess_vst3_presets
    else
        "$root/scripts/configure.sh" "$build"
        cmake --build "$build" --parallel "$(nproc)"
    fi
fi
if [ ! -f "$build/package.env" ]; then
    echo "error: $build is not a configured build folder (no package.env)" >&2
    exit 1
fi
# shellcheck source=/dev/null
. "$build/package.env"
if [ -n "$sanitize" ]; then
    echo "error: $build is a sanitizer build; package a release build" >&2
    exit 1
fi
if [ "${fuzzers:-0}" = 1 ]; then
    echo "error: $build builds the fuzz targets (instrumented for fuzzing); package a release build" >&2
    exit 1
fi
for f in "$standalone" "$render"; do
    [ -x "$f" ] || { echo "error: $f is missing: build first" >&2; exit 1; }
done
[ -f "$clap_bundle" ] || { echo "error: $clap_bundle is missing: build first" >&2; exit 1; }

# The build's processor names the package's architecture, and the binary tools that
# read its binaries (Debian's cross binutils for another processor).
case "$processor" in
    x86_64) build_arch=amd64 ;;
    aarch64) build_arch=arm64 ;;
    *) echo "error: $build is a build for $processor, which is not packaged" >&2; exit 1 ;;
esac
if [ "$build_arch" != "$arch" ]; then
    echo "error: $build is a build for $build_arch, not $arch" >&2
    exit 1
fi
tools_prefix=
$cross && tools_prefix="$processor-linux-gnu-"

vst3_binary=$(find "$vst3_bundle/Contents" -name '*.so' -type f | head -n 1)
lv2_binary=$(find "$lv2_bundle" -maxdepth 1 -name '*.so' -type f | head -n 1)

# The shipped binaries must not carry JUCE's plug-in hosting, which only the tests use.
for f in "$vst3_binary" "$lv2_binary" "$clap_bundle" "$standalone" "$render"; do
    if "${tools_prefix}nm" -C "$f" | grep -E 'juce::(VST3|LV2|VST|LADSPA)PluginFormat::' >/dev/null; then
        echo "error: $f contains JUCE's plug-in hosting code" >&2
        exit 1
    fi
done

changelog_version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$root/packaging/changelog")
if [ "$changelog_version" != "$version" ]; then
    echo "error: packaging/changelog starts at $changelog_version, the project is at $version" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
lv2_dir="$stage/usr/lib/lv2/$(basename "$lv2_bundle")"
vst3_dir="$stage/usr/lib/vst3/$(basename "$vst3_bundle")"

mkdir -p "$stage/usr/lib/lv2" "$stage/usr/lib/vst3"
cp -r "$lv2_bundle" "$lv2_dir"
cp -r "$vst3_bundle" "$vst3_dir"
# CLAP hosts look in /usr/lib/clap for files ending in .clap.
install -D -m 644 "$clap_bundle" "$stage/usr/lib/clap/$(basename "$clap_bundle")"
install -D -m 755 "$standalone" "$stage/usr/bin/tess-modulation"
install -D -m 755 "$render" "$stage/usr/bin/tess-render"

# Plain permissions, and no symbols or build notes in the binaries.
find "$stage" -type d -exec chmod 755 {} +
find "$stage/usr/lib" -type f -exec chmod 644 {} +
while IFS= read -r -d '' f; do
    if [ "$(head -c 4 "$f")" = $'\x7fELF' ]; then
        "${tools_prefix}strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
    fi
done < <(find "$stage/usr" -type f -print0)

if [ -d "$vst3_presets" ] && compgen -G "$vst3_presets/*.vstpreset" >/dev/null; then
    presets="$stage/usr/share/vst3/presets/Tessavane/Tess Modulation"
    mkdir -p "$presets"
    install -m 644 "$vst3_presets"/*.vstpreset "$presets/"
fi

# The texts take the version and the modes from the build (package.env).
# shellcheck source=scripts/texts.sh
. "$root/scripts/texts.sh"
man="$stage/usr/share/man/man1"
mkdir -p "$man"
for page in tess-render tess-modulation; do
    fill_texts "$root/packaging/$page.1" | gzip -9n > "$man/$page.1.gz"
done
mkdir -p "$stage/usr/share/applications"
fill_texts "$root/packaging/tess-modulation.desktop" > "$stage/usr/share/applications/tess-modulation.desktop"

doc="$stage/usr/share/doc/tess-modulation"
install -D -m 644 "$root/packaging/copyright" "$doc/copyright"
gzip -9n < "$root/packaging/changelog" > "$doc/changelog.gz"

# Icons for every common size, scaled down from the logo.
# Debian's own python3, which python3-pil belongs to.
/usr/bin/python3 - "$root/resources/logo.png" "$stage/usr/share/icons/hicolor" <<'PY'
import os, sys
from PIL import Image
logo = Image.open(sys.argv[1]).convert("RGBA")
for size in (16, 22, 24, 32, 48, 64, 128, 256):
    folder = os.path.join(sys.argv[2], "%dx%d" % (size, size), "apps")
    os.makedirs(folder, exist_ok=True)
    logo.resize((size, size), Image.LANCZOS).save(os.path.join(folder, "tess-modulation.png"), optimize=True)
PY
find "$stage/usr/share" -type d -exec chmod 755 {} +
find "$stage/usr/share" -type f -exec chmod 644 {} +

# Dependencies of every binary, as dpkg-shlibdeps finds them; it reads a source
# package's control file, so it runs in a scratch one. For another architecture it
# looks for the libraries of that architecture (the :arm64 packages that the cross
# build linked against).
mkdir -p "$work/src/debian"
printf 'Source: tess-modulation\n\nPackage: tess-modulation\nArchitecture: any\n' > "$work/src/debian/control"
mapfile -d '' binaries < <(find "$stage/usr" -type f \( -name '*.so' -o -name '*.clap' -o -path '*/usr/bin/*' \) -print0)
depends=$(cd "$work/src" && DEB_HOST_ARCH=$arch DEB_HOST_MULTIARCH=$processor-linux-gnu dpkg-shlibdeps -O "${binaries[@]}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') || {
    cat "$work/shlibdeps.log" >&2
    exit 1
}
[ -n "$depends" ] || { echo "error: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
# JUCE opens the X libraries with dlopen when a window or an editor opens, where
# dpkg-shlibdeps cannot see them; the Standalone opens libjack the same way, and plays
# through ALSA without it (tests/package/dynamic-loads.sh checks the list).
depends="$depends, libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1"

mkdir -p "$stage/DEBIAN"
installed_size=$(du -k -s --apparent-size "$stage/usr" | cut -f1)
fill_texts -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    "$root/packaging/control" > "$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p "$out"
deb="$out/tess-modulation_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "error: lintian reports errors" >&2; exit 1; }
echo "$deb ($(du -k "$deb" | cut -f1) KiB), Depends: $depends"
