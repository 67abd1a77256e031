#!/usr/bin/env bash
# The libraries that the packaged Standalone loads at run time (JUCE opens the X
# libraries and libjack with dlopen, which dpkg-shlibdeps cannot see) must come from the
# package's Depends, or, for JACK, from its Recommends. The application runs for a few
# seconds in a virtual X server with the loader's trace on; every library it loads, and
# what those need, is looked up with dpkg -S and checked against the closure of the
# package's dependencies. ALSA's own plug-ins, which the machine's ALSA configuration
# chooses, are left out with what they load.
# Usage: dynamic-loads.sh DEB EXTRACTED_ROOT
set -euo pipefail
deb=$1 root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

app="$root/usr/bin/tess-modulation"
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LD_DEBUG=files LD_DEBUG_OUTPUT="$work/trace" \
    timeout -s INT 6 "$app" >/dev/null 2>&1 || true

# "file=PATH [0];  needed by WHO [0]" and "file=PATH [0];  dynamically loaded by WHO [0]",
# then "file=PATH [0];  generating link map" once the loader has found the file:
# the loaded files as "PATH<TAB>WHO".
# One trace per process: the application's own, not those of what it runs (timeout
# before it, and the gsettings that JUCE asks for the desktop's scale).
trace=$(grep -l -F "needed by $app " "$work"/trace.* | head -n 1)
[ -n "$trace" ] || { echo "FAIL: no trace of the application"; exit 1; }
awk '
    /file=.*needed by|file=.*dynamically loaded by/ {
        name = $0; sub(/.*file=/, "", name); sub(/ \[.*/, "", name)
        who = $0; sub(/.*(needed by|dynamically loaded by) /, "", who); sub(/ \[.*/, "", who)
        pending[name] = who
    }
    /calling init: / {
        path = $0; sub(/.*calling init: /, "", path)
        n = split(path, parts, "/"); base = parts[n]
        for (name in pending) {
            m = split(name, p, "/")
            if (p[m] == base) { print path "\t" pending[name]; delete pending[name]; break }
        }
    }' "$trace" > "$work/raw"
# Paths as the files really are (/lib is /usr/lib on Debian 12).
while IFS=$'\t' read -r path who; do
    printf '%s\t%s\n' "$(readlink -m "$path")" "$(readlink -m "$who")"
done < "$work/raw" | sort -u > "$work/loads"
[ -s "$work/loads" ] || { echo "FAIL: no trace of the libraries the application loads"; exit 1; }

# Everything that ALSA's plug-in folder loads, and all they need in turn, is ALSA's.
cut -f1 "$work/loads" | grep '/alsa-lib/' > "$work/alsa" || true
while :; do
    before=$(wc -l < "$work/alsa")
    awk -F'\t' 'NR == FNR { alsa[$0] = 1; next } ($2 in alsa) { print $1 }' "$work/alsa" "$work/loads" >> "$work/alsa"
    sort -u -o "$work/alsa" "$work/alsa"
    [ "$(wc -l < "$work/alsa")" -eq "$before" ] && break
done

allowed() {
    local field packages
    packages=$(for field in Depends Recommends; do dpkg-deb -f "$deb" "$field"; done |
               tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/^ *//' -e 's/ *$//' | grep -v '^$' | sort -u)
    # shellcheck disable=SC2086
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
        --no-enhances --installed $packages 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u
}
allowed > "$work/allowed"

failures=0
while IFS=$'\t' read -r path _; do
    grep -qxF "$path" "$work/alsa" && continue
    case "$path" in "$root"/*) continue ;; esac
    package=
    for candidate in "$path" "${path#/usr}"; do
        package=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 || true)
        if [ -n "$package" ]; then break; fi
    done
    package=${package%%:*}
    package=${package%%,*}
    if [ -z "$package" ]; then
        echo "FAIL: $path belongs to no package"
        failures=$((failures + 1))
    elif ! grep -qxF "$package" "$work/allowed"; then
        echo "FAIL: the application loads $path from $package, which the package's Depends and Recommends do not bring"
        failures=$((failures + 1))
    fi
done < "$work/loads"

echo "checked $(wc -l < "$work/loads") loaded libraries ($(wc -l < "$work/alsa") of them ALSA's plug-ins and theirs)"
[ "$failures" -eq 0 ]
