#!/usr/bin/env bash
# Builds the Debian package out/tess-modulation_<version>_<arch>.deb from a release
# build: the LV2, VST3 and CLAP plug-ins, the stand-alone application as tess-modulation, and
# tess-render, with man pages, a desktop entry, icons, the factory VST3 presets (when the
# build made them), the copyright file and the changelog. Dependencies come from
# dpkg-shlibdeps; lintian must report no errors.
#
# Usage: scripts/package.sh [--no-build] [--out DIR] [BUILD_DIR]
#   BUILD_DIR   the build folder (default build/); it is configured and built first
#               unless --no-build is given
#   --out DIR   where the package goes (default out/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="$root/out"
do_build=true
while [ $# -gt 0 ]; do
    case "$1" in
        --no-build) do_build=false ;;
        --out) out=$2; shift ;;
        -*) echo "usage: $0 [--no-build] [--out DIR] [BUILD_DIR]" >&2; exit 2 ;;
        *) build=$1 ;;
    esac
    shift
done
build=$(cd "$build" 2>/dev/null && pwd || echo "$build")

if $do_build; then
    "$root/scripts/configure.sh" "$build"
    cmake --build "$build" --parallel "$(nproc)"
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
for f in "$standalone" "$render"; do
    [ -x "$f" ] || { echo "error: $f is missing: build first" >&2; exit 1; }
done
[ -f "$clap_file" ] || { echo "error: $clap_file is missing: build first" >&2; exit 1; }

vst3_binary=$(find "$vst3_bundle/Contents" -name '*.so' -type f | head -n 1)
lv2_binary=$(find "$lv2_bundle" -maxdepth 1 -name '*.so' -type f | head -n 1)

# The shipped binaries must not carry JUCE's plug-in hosting, which only the tests use.
for f in "$vst3_binary" "$lv2_binary" "$clap_file" "$standalone" "$render"; do
    if nm -C "$f" | grep -qE 'juce::(VST3|LV2|VST|LADSPA)PluginFormat::'; then
        echo "error: $f contains JUCE's plug-in hosting code" >&2
        exit 1
    fi
done

arch=$(dpkg --print-architecture)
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
install -D -m 644 "$clap_file" "$stage/usr/lib/clap/$(basename "$clap_file")"
install -D -m 755 "$standalone" "$stage/usr/bin/tess-modulation"
install -D -m 755 "$render" "$stage/usr/bin/tess-render"

# Plain permissions, and no symbols or build notes in the binaries.
find "$stage" -type d -exec chmod 755 {} +
find "$stage/usr/lib" -type f -exec chmod 644 {} +
while IFS= read -r -d '' f; do
    if [ "$(head -c 4 "$f")" = $'\x7fELF' ]; then
        strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
    fi
done < <(find "$stage/usr" -type f -print0)

if [ -d "$vst3_presets" ] && compgen -G "$vst3_presets/*.vstpreset" >/dev/null; then
    presets="$stage/usr/share/vst3/presets/Tessavane/Tess Modulation"
    mkdir -p "$presets"
    install -m 644 "$vst3_presets"/*.vstpreset "$presets/"
fi

man="$stage/usr/share/man/man1"
mkdir -p "$man"
for page in tess-render tess-modulation; do
    sed "s/@VERSION@/$version/" "$root/packaging/$page.1" | gzip -9n > "$man/$page.1.gz"
done
install -D -m 644 "$root/packaging/tess-modulation.desktop" "$stage/usr/share/applications/tess-modulation.desktop"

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
# package's control file, so it runs in a scratch one.
mkdir -p "$work/src/debian"
printf 'Source: tess-modulation\n\nPackage: tess-modulation\nArchitecture: any\n' > "$work/src/debian/control"
mapfile -d '' binaries < <(find "$stage/usr" -type f \( -name '*.so' -o -name '*.clap' -o -path '*/usr/bin/*' \) -print0)
depends=$(cd "$work/src" && dpkg-shlibdeps -O "${binaries[@]}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') || {
    cat "$work/shlibdeps.log" >&2
    exit 1
}
[ -n "$depends" ] || { echo "error: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
installed_size=$(du -k -s --apparent-size "$stage/usr" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
    -e "s/@DEPENDS@/$depends/" "$root/packaging/control" > "$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p "$out"
deb="$out/tess-modulation_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "error: lintian reports errors" >&2; exit 1; }
echo "$deb ($(du -k "$deb" | cut -f1) KiB), Depends: $depends"
