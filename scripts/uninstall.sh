#!/usr/bin/env bash
# Removes exactly what scripts/install-user.sh (run by scripts/build.sh) installed for the
# current user, as listed in ~/.local/share/tess-modulation/installed-files: its files,
# and the folders it created where they are empty now. Presets saved by hosts next to
# the factory presets, and the settings in ~/.config, stay. The Debian package is
# removed with apt instead.
# Usage: scripts/uninstall.sh [--quiet]
set -euo pipefail
quiet=false
[ "${1:-}" = --quiet ] && quiet=true

data="$HOME/.local/share/tess-modulation"
manifest="$data/installed-files"
if [ ! -f "$manifest" ]; then
    $quiet || echo "Nothing to remove: no per-user install of Tess Modulation is recorded."
    exit 0
fi

removed=0
folders=()
while IFS= read -r path; do
    # Only paths under the home folder, as install-user.sh writes them.
    case "$path" in
        "$HOME"/*/..*|*/../*) echo "warning: skipping $path" >&2; continue ;;
        "$HOME"/*) ;;
        *) echo "warning: skipping $path, which is outside $HOME" >&2; continue ;;
    esac
    case "$path" in
        */) folders=("$path" "${folders[@]}") ;; # a folder the install created: last, deepest first
        *) if [ -e "$path" ] || [ -L "$path" ]; then
               rm -rf -- "$path"
               removed=$((removed + 1))
           fi ;;
    esac
done < "$manifest"
rm -f "$manifest"
# rmdir leaves a folder that holds anything else now, such as a host's own presets.
for folder in "${folders[@]}"; do rmdir -- "$folder" 2>/dev/null || true; done
$quiet || echo "Removed $removed files and folders of the per-user install."
