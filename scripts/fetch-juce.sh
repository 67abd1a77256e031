#!/usr/bin/env bash
# Fetches the JUCE 8.0.6 source package from Debian's archive (suite trixie) into
# third_party/juce, using a private apt configuration so the machine's own sources
# are never touched. Does nothing when the folder is already there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dest="$here/third_party/juce"
version="8.0.6+ds-2"

if [ -f "$dest/CMakeLists.txt" ]; then
    exit 0
fi

# The archive the machine already uses, so no other mirror is needed.
archive=$(grep -h -m1 -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' || true)
if [ -z "$archive" ]; then
    archive=$(grep -h -m1 -E '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' || true)
fi
archive=${archive:-http://deb.debian.org/debian}

work="$here/third_party/.apt"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
printf 'deb-src %s trixie main\n' "$archive" > "$work/sources.list"

apt_opts=(
    -o Dir::Etc::sourcelist="$work/sources.list"
    -o Dir::Etc::sourceparts=/dev/null
    -o Dir::State::Lists="$work/lists"
    -o Dir::Cache="$work/cache"
    -o APT::Sandbox::User=root
)

echo "fetching JUCE $version source from $archive (trixie)"
apt-get "${apt_opts[@]}" -qq update
(cd "$work/src" && apt-get "${apt_opts[@]}" -qq source "juce=$version")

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
