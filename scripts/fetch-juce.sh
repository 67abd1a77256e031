#!/usr/bin/env bash
# Fetches the JUCE 8.0.6 source package from Debian's archive (suite trixie) into
# third_party/juce, using a private apt configuration so the machine's own sources
# are never touched, and applies our patches to it (scripts/juce-patches/*.patch, in
# the order of their names; each says what it mends and why). Does nothing when the
# folder is already there with the same patches applied: the file .tess-patches in it
# records them, and a folder without it, or with other patches, is fetched again.
#
# The archive is the one the machine already uses: the first Debian archive among its
# apt sources (one-line .list files and deb822 .sources files). TESS_DEBIAN_ARCHIVE
# names another one. With --print-archive the script prints the archive it would use
# and stops.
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

# The machine's source files, where apt itself looks for them.
source_files() {
    local list parts
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    [ -f "${list:-}" ] && echo "$list"
    if [ -d "${parts:-}" ]; then
        find "$parts" -maxdepth 1 -type f \( -name '*.list' -o -name '*.sources' \) | sort
    fi
}

# Every enabled binary or source entry of a file as "URI SUITE COMPONENT...", one line
# per URI. One-line entries read "deb [options] URI SUITE COMPONENT..."; deb822 stanzas
# have Types, URIs, Suites and Components fields (and may say "Enabled: no").
entries() {
    local file=$1
    case "$file" in
        *.sources)
            awk '
                function flush() {
                    if (types ~ /(^| )deb(-src)?( |$)/ && enabled != "no")
                        for (u = 1; u <= split(uris, list, " "); u++)
                            for (s = 1; s <= split(suites, suite, " "); s++)
                                print list[u], suite[s], components
                    types = uris = suites = components = ""; enabled = "yes"; field = ""
                }
                BEGIN { enabled = "yes" }
                /^[ \t]*#/ { next }
                /^[ \t]*$/ { flush(); next }
                /^[ \t]/ {
                    sub(/^[ \t]+/, "")
                    if (field == "types") types = types " " $0
                    else if (field == "uris") uris = uris " " $0
                    else if (field == "suites") suites = suites " " $0
                    else if (field == "components") components = components " " $0
                    next
                }
                {
                    field = tolower($0); sub(/:.*/, "", field)
                    value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                    if (field == "types") types = value
                    else if (field == "uris") uris = value
                    else if (field == "suites") suites = value
                    else if (field == "components") components = value
                    else if (field == "enabled") enabled = tolower(value)
                }
                END { flush() }' "$file"
            ;;
        *)
            sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" |
                awk '$1 == "deb" || $1 == "deb-src" { $1 = ""; sub(/^ /, ""); print }'
            ;;
    esac
}

# A Debian archive carries a release's main suite (not only its updates, security or
# backports) with the component main; trixie then sits beside it.
find_archive() {
    local codename
    codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
    local file uri suite components
    while read -r file; do
        while read -r uri suite components; do
            case "$uri" in http://* | https://*) ;; *) continue ;; esac
            case " $components " in *" main "*) ;; *) continue ;; esac
            case "$suite" in
                "$codename" | stable | testing | unstable | sid | bullseye | bookworm | trixie | forky)
                    echo "${uri%/}"
                    return 0
                    ;;
            esac
        done < <(entries "$file")
    done < <(source_files)
    return 1
}

archive=${TESS_DEBIAN_ARCHIVE:-}
if [ -z "$archive" ] && ! archive=$(find_archive); then
    cat >&2 <<'MESSAGE'
error: no Debian archive found in the machine's apt sources, so JUCE's source package
cannot be fetched. Configure one of:
  - an apt source for a Debian archive with the suite of this release and the component
    main, in /etc/apt/sources.list ("deb URI bookworm main") or in a deb822 file under
    /etc/apt/sources.list.d/ (Types, URIs, Suites, Components);
  - the environment variable TESS_DEBIAN_ARCHIVE=URI of a Debian archive;
  - or a JUCE 8 checkout of your own: cmake -DTESS_JUCE_DIR=/path/to/JUCE.
MESSAGE
    exit 1
fi
if $print_archive; then
    echo "$archive"
    exit 0
fi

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
if ! apt-get "${apt_opts[@]}" -qq update || ! (cd "$work/src" && apt-get "${apt_opts[@]}" -qq source "juce=$version"); then
    echo "error: could not fetch JUCE $version from $archive (suite trixie); set TESS_DEBIAN_ARCHIVE to a Debian archive that has it" >&2
    exit 1
fi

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
