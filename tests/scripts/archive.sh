#!/usr/bin/env bash
# A fetch script (scripts/fetch-juce.sh, scripts/fetch-clap.sh) takes its Debian archive
# from the machine's apt sources only. Each case lays out a sources folder, points apt at
# it through APT_CONFIG and checks the archive the script picks, or its message when there
# is none.
# Usage: archive.sh PATH_TO_FETCH_SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED: EXPECTED is a URI, or "error" for a refusal.
check() {
    local name=$1 expected=$2 got status
    printf 'Dir::Etc::sourcelist "%s/sources.list";\nDir::Etc::sourceparts "%s/parts";\n' "$work/$name" "$work/$name" \
        > "$work/$name/apt.conf"
    got=$(APT_CONFIG="$work/$name/apt.conf" TESS_DEBIAN_ARCHIVE= "$script" --print-archive 2>"$work/$name/err")
    status=$?
    if [ "$expected" = error ]; then
        if [ "$status" -eq 0 ] || ! grep -q "TESS_DEBIAN_ARCHIVE" "$work/$name/err"; then
            echo "FAIL $name: expected a refusal naming what to configure, got status $status: $got"
            failures=$((failures + 1))
            return
        fi
    elif [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
        echo "FAIL $name: expected $expected, got status $status: $got $(cat "$work/$name/err")"
        failures=$((failures + 1))
        return
    fi
    echo "ok   $name"
}

fixture() { mkdir -p "$work/$1/parts"; }

# deb822: the security archive and a third-party stanza come first, a disabled Debian
# stanza next; the enabled one with continuation lines is the one.
fixture deb822
cat > "$work/deb822/parts/a.sources" <<'S'
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main

Types: deb
URIs: https://vendor.example/apt
Suites: nodistro
Components: main

# Types: deb
Types: deb deb-src
Enabled: no
URIs: http://disabled.example/debian
Suites: bookworm
Components: main

types: deb
uris:
 http://mirror.example/debian/
suites: bookworm
 bookworm-updates
components: contrib
 main
S
check deb822 http://mirror.example/debian

# One-line entries with options and comments; a commented-out line does not count, nor
# does a suite that only contains a release name.
fixture one-line
cat > "$work/one-line/sources.list" <<'S'
# deb http://commented.example/debian bookworm main
deb [arch=amd64] https://vendor.example/apt cloud-sdk-bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian stable main contrib # nearest
S
check one-line http://mirror.example/debian

# Disabled files and files apt does not read are not sources.
fixture ignored
echo "deb http://mirror.example/debian bookworm main" > "$work/ignored/parts/old.list.disabled"
echo "deb http://mirror.example/debian bookworm main" > "$work/ignored/parts/notes.txt"
check ignored error

# Only updates, security and other components: no archive to take trixie from.
fixture partial
cat > "$work/partial/sources.list" <<'S'
deb http://mirror.example/debian bookworm-updates main
deb http://security.example/debian-security bookworm-security main
deb http://mirror.example/debian bookworm non-free
deb cdrom:[Debian GNU/Linux]/ bookworm main
S
check partial error

fixture empty
check empty error

# The variable wins over the sources.
fixture override
echo "deb http://mirror.example/debian bookworm main" > "$work/override/sources.list"
printf 'Dir::Etc::sourcelist "%s/sources.list";\nDir::Etc::sourceparts "%s/parts";\n' "$work/override" "$work/override" > "$work/override/apt.conf"
got=$(APT_CONFIG="$work/override/apt.conf" TESS_DEBIAN_ARCHIVE=http://chosen.example/debian "$script" --print-archive)
if [ "$got" = http://chosen.example/debian ]; then echo "ok   override"; else echo "FAIL override: $got"; failures=$((failures + 1)); fi

[ "$failures" -eq 0 ]
