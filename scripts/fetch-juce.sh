#!/usr/bin/env bash
# Fetches the JUCE 8.0.6 source package from Debian's archive (suite trixie) into
# third_party/juce, using a private apt configuration so the machine's own sources
# are never touched, and applies our patches to it (scripts/juce-patches/*.patch, in
# the order of their names; each says what it mends and why). Does nothing when the
# folder is already there with the same patches applied: the file .tess-patches in it
# records them, and a folder without it, or with other patches, is fetched again.
#
# The archive is the one the machine already uses (scripts/debian-archive.sh);
# TESS_DEBIAN_ARCHIVE names another one. With --print-archive the script prints the
# archive it would use and stops.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dest="$here/third_party/juce"
version="8.0.6+ds-2"
patches_dir="$here/scripts/juce-patches"
stamp_name=.tess-patches

print_archive=false
[ "${1:-}" = --print-archive ] && print_archive=true

# The patches, by name and content, as the stamp in a patched folder records them.
patch_list() {
    local patch
    for patch in "$patches_dir"/*.patch; do
        [ -f "$patch" ] || continue
        printf '%s %s\n' "$(sha256sum < "$patch" | cut -d' ' -f1)" "$(basename "$patch")"
    done
}
expected_stamp=$(patch_list)

if [ -f "$dest/CMakeLists.txt" ] && ! $print_archive; then
    if [ "$(cat "$dest/$stamp_name" 2>/dev/null)" = "$expected_stamp" ]; then
        exit 0
    fi
    echo "third_party/juce does not have the current patches applied: fetching it again"
fi

# shellcheck source=debian-archive.sh
. "$here/scripts/debian-archive.sh"

archive=$(debian_archive "JUCE's source package" "or a JUCE 8 checkout of your own: cmake -DTESS_JUCE_DIR=/path/to/JUCE.") || exit 1
if $print_archive; then
    echo "$archive"
    exit 0
fi

work="$here/third_party/.apt"
private_apt "$work" "deb-src $archive trixie main"

echo "fetching JUCE $version source from $archive (trixie)"
private_apt_get "$work" "$archive" source juce "$version" || exit 1

unpacked=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'juce-*' | head -n 1)
if [ -z "$unpacked" ] || [ ! -f "$unpacked/CMakeLists.txt" ]; then
    echo "error: the JUCE source package did not unpack" >&2
    exit 1
fi

# Each patch must apply exactly, without fuzz: one written for other sources fails here
# instead of mending the wrong lines.
for patch in "$patches_dir"/*.patch; do
    [ -f "$patch" ] || continue
    if ! patch -d "$unpacked" -p1 --forward --batch --fuzz=0 --quiet < "$patch"; then
        echo "error: $(basename "$patch") does not apply to JUCE $version" >&2
        exit 1
    fi
    echo "applied $(basename "$patch")"
done
printf '%s\n' "$expected_stamp" > "$unpacked/$stamp_name"
mkdir -p "$here/third_party"
rm -rf "$dest"
mv "$unpacked" "$dest"
rm -rf "$work"
echo "JUCE source ready in $dest"
