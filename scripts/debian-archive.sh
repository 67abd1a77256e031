# Finding a Debian archive in the machine's own apt sources, and using it through a
# private apt configuration, so that the machine's sources are never touched. Sourced by
# the scripts that fetch packages from Debian trixie (fetch-juce.sh, fetch-clap.sh).
#
# The archive is the first Debian archive among the machine's apt sources (one-line
# .list files and deb822 .sources files); TESS_DEBIAN_ARCHIVE names another one.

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

# Prints the archive to use, or explains on standard error what to configure and fails.
# WHAT says what cannot be fetched without one; ALTERNATIVE is one more way out.
debian_archive() {
    local what=$1 alternative=$2 archive=${TESS_DEBIAN_ARCHIVE:-}
    if [ -n "$archive" ] || archive=$(find_archive); then
        echo "$archive"
        return 0
    fi
    cat >&2 <<MESSAGE
error: no Debian archive found in the machine's apt sources, so $what
cannot be fetched. Configure one of:
  - an apt source for a Debian archive with the suite of this release and the component
    main, in /etc/apt/sources.list ("deb URI bookworm main") or in a deb822 file under
    /etc/apt/sources.list.d/ (Types, URIs, Suites, Components);
  - the environment variable TESS_DEBIAN_ARCHIVE=URI of a Debian archive;
  - $alternative
MESSAGE
    return 1
}

# Sets up a private apt configuration in WORK (a fresh folder) for one line of sources
# ("deb URI trixie main", say) and fills the array apt_opts with the options that make
# apt-get use it and nothing of the machine's own configuration of sources or caches.
private_apt() {
    local work=$1 line=$2
    rm -rf "$work"
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
    printf '%s\n' "$line" > "$work/sources.list"
    apt_opts=(
        -o Dir::Etc::sourcelist="$work/sources.list"
        -o Dir::Etc::sourceparts=/dev/null
        -o Dir::State::Lists="$work/lists"
        -o Dir::Cache="$work/cache"
        -o APT::Sandbox::User=root
        -o Acquire::Languages=none
    )
}

# Reads the package lists of the private configuration that private_apt set up in WORK and
# runs apt-get's COMMAND (source or download) for PACKAGE=VERSION in WORK/src; says what
# could not be fetched from ARCHIVE, and fails, when either step fails.
#   private_apt_get WORK ARCHIVE COMMAND PACKAGE VERSION
private_apt_get() {
    local work=$1 archive=$2 command=$3 package=$4 version=$5
    if ! apt-get "${apt_opts[@]}" -qq update \
        || ! (cd "$work/src" && apt-get "${apt_opts[@]}" -qq "$command" "$package=$version"); then
        echo "error: could not fetch $package $version from $archive (suite trixie); set TESS_DEBIAN_ARCHIVE to a Debian archive that has it" >&2
        return 1
    fi
}
