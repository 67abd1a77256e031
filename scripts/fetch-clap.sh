#!/usr/bin/env bash
# Fetches the CLAP 1.1 headers into third_party/clap. Debian has no CLAP SDK package
# before trixie; trixie's dpf-source (architecture all) carries a copy of the headers
# under usr/share/dpf/distrho/src/clap, which is what is taken. The package is fetched
# with a private apt configuration, as fetch-juce.sh does, so the machine's own sources
# are never touched. Does nothing when the headers are already there.
#
# The archive is the one the machine already uses (scripts/debian-archive.sh);
# TESS_DEBIAN_ARCHIVE names another one. With --print-archive the script prints the
# archive it would use and stops.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dest="$here/third_party/clap"
package="dpf-source"
version="1.7+ds-3"

print_archive=false
[ "${1:-}" = --print-archive ] && print_archive=true

if [ -f "$dest/include/clap/entry.h" ] && ! $print_archive; then
    exit 0
fi

# shellcheck source=debian-archive.sh
. "$here/scripts/debian-archive.sh"

archive=$(debian_archive "the CLAP headers" "or the headers of your own in third_party/clap/include/clap.") || exit 1
if $print_archive; then
    echo "$archive"
    exit 0
fi

work="$here/third_party/.apt-clap"
private_apt "$work" "deb [arch=$(dpkg --print-architecture)] $archive trixie main"

echo "fetching the CLAP headers ($package $version) from $archive (trixie)"
private_apt_get "$work" "$archive" download "$package" "$version" || exit 1

deb=$(find "$work/src" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
if [ -z "$deb" ] || ! dpkg-deb -x "$deb" "$work/root"; then
    echo "error: the $package package did not unpack" >&2
    exit 1
fi
headers="$work/root/usr/share/dpf/distrho/src/clap"
if [ ! -f "$headers/entry.h" ] || [ ! -f "$headers/ext/params.h" ]; then
    echo "error: $package holds no CLAP headers under usr/share/dpf/distrho/src/clap" >&2
    exit 1
fi

# The headers include each other as "clap/..." or relative to their folder; under
# include/clap both work.
mkdir -p "$dest.new/include"
cp -r "$headers" "$dest.new/include/clap"
rm -rf "$dest"
mv "$dest.new" "$dest"
rm -rf "$work"
echo "CLAP headers ready in $dest/include/clap"
