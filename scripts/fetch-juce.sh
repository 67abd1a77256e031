#!/usr/bin/env bash
# Fetches the JUCE 8.0.6 source package from Debian's archive (suite trixie) into
# third_party/juce, using a private apt configuration so the machine's own sources
# are never touched. Does nothing when the folder is already there.
#
# The archive is the one the machine already uses (scripts/debian-archive.sh);
# TESS_DEBIAN_ARCHIVE names another one. With --print-archive the script prints the
# archive it would use and stops.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dest="$here/third_party/juce"
version="8.0.6+ds-2"

print_archive=false
[ "${1:-}" = --print-archive ] && print_archive=true

if [ -f "$dest/CMakeLists.txt" ] && ! $print_archive; then
    exit 0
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
if ! apt-get "${apt_opts[@]}" -qq update || ! (cd "$work/src" && apt-get "${apt_opts[@]}" -qq source "juce=$version"); then
    echo "error: could not fetch JUCE $version from $archive (suite trixie); set TESS_DEBIAN_ARCHIVE to a Debian archive that has it" >&2
    exit 1
fi

unpacked=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'juce-*' | head -n 1)
if [ -z "$unpacked" ] || [ ! -f "$unpacked/CMakeLists.txt" ]; then
    echo "error: the JUCE source package did not unpack" >&2
    exit 1
fi
mkdir -p "$here/third_party"
rm -rf "$dest"
mv "$unpacked" "$dest"
rm -rf "$work"
echo "JUCE source ready in $dest"
