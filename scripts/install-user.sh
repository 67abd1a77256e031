#!/usr/bin/env bash
# Installs a build for the current user only, and records every file it puts in place in
# ~/.local/share/tess-modulation/installed-files, which scripts/uninstall.sh reads:
#   ~/.lv2/Tess Modulation.lv2, ~/.vst3/Tess Modulation.vst3, the factory VST3 presets in
#   ~/.vst3/presets/Tessavane/Tess Modulation, and in ~/.local: the Standalone as
#   bin/tess-modulation with a menu entry, tess-render with its man page.
# Usage: scripts/install-user.sh [BUILD_DIR]   (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ -f "$build/package.env" ] || { echo "error: $build is not a configured build folder" >&2; exit 1; }
# shellcheck source=/dev/null
. "$build/package.env"
# shellcheck source=scripts/texts.sh
. "$root/scripts/texts.sh"

data="$HOME/.local/share/tess-modulation"
manifest="$data/installed-files"

# A previous install is removed first, so that nothing of it lingers.
"$root/scripts/uninstall.sh" --quiet

recorded=()
record() { recorded+=("$1"); }
# make_dir DIR: creates DIR and records every folder that did not exist before, so that
# the uninstall removes the folders this install made, and no others.
make_dir() {
    local dir=$1 missing=()
    while [ ! -d "$dir" ]; do missing=("$dir" "${missing[@]}"); dir=$(dirname "$dir"); done
    for dir in "${missing[@]}"; do mkdir "$dir"; record "$dir/"; done
}

# put SOURCE DEST [MODE]: a file or a whole folder.
put() {
    local source=$1 dest=$2 mode=${3:-644}
    make_dir "$(dirname "$dest")"
    if [ -d "$source" ]; then
        rm -rf "$dest"
        cp -R "$source" "$dest"
    else
        install -m "$mode" "$source" "$dest"
    fi
    record "$dest"
}

[ -d "$lv2_bundle" ] && put "$lv2_bundle" "$HOME/.lv2/$(basename "$lv2_bundle")"
[ -d "$vst3_bundle" ] && put "$vst3_bundle" "$HOME/.vst3/$(basename "$vst3_bundle")"
if [ -n "${clap_bundle:-}" ] && [ -e "$clap_bundle" ]; then
    put "$clap_bundle" "$HOME/.clap/$(basename "$clap_bundle")"
fi
presets="$HOME/.vst3/presets/Tessavane/Tess Modulation"
if compgen -G "$vst3_presets/*.vstpreset" >/dev/null; then
    # Hosts save the user's own presets into the same folder: only ours are recorded.
    for preset in "$vst3_presets"/*.vstpreset; do
        put "$preset" "$presets/$(basename "$preset")"
    done
fi
[ -x "$render" ] && put "$render" "$HOME/.local/bin/tess-render" 755
if [ -x "$standalone" ]; then
    put "$standalone" "$HOME/.local/bin/tess-modulation" 755
    put "$root/resources/logo.png" "$data/tess-modulation.png"
    # The menu entry names the program and the icon by their full paths: ~/.local/bin
    # is not on every desktop's search path.
    entry="$HOME/.local/share/applications/tess-modulation.desktop"
    make_dir "$(dirname "$entry")"
    fill_texts -e "s|^Exec=.*|Exec=\"$HOME/.local/bin/tess-modulation\"|" -e "s|^Icon=.*|Icon=$data/tess-modulation.png|" \
        "$root/packaging/tess-modulation.desktop" > "$entry"
    record "$entry"
fi
man="$HOME/.local/share/man/man1"
make_dir "$man"
for page in tess-render tess-modulation; do
    fill_texts "$root/packaging/$page.1" > "$man/$page.1"
    record "$man/$page.1"
done

make_dir "$data"
printf '%s\n' "${recorded[@]}" > "$manifest"

echo "Installed for ${USER:-$(id -un)}:"
printf '  %s\n' "${recorded[@]}" | grep -v -e '\.vstpreset$' -e '/$' || true
echo "  and $(grep -c '\.vstpreset$' "$manifest" || true) factory presets in $presets"
echo "scripts/uninstall.sh removes them again."

case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "warning: $HOME/.local/bin is not on your PATH; run the programs by their full path, or add"
       echo "         export PATH=\"\$HOME/.local/bin:\$PATH\"  to ~/.profile" ;;
esac
if dpkg-query -W -f='${Status}' tess-modulation 2>/dev/null | grep 'install ok installed' >/dev/null; then
    echo "warning: the tess-modulation package is installed too. LV2 hosts load these per-user copies"
    echo "         and ignore the package's; VST3 hosts may list the plug-in twice. Keep one of the two."
fi
