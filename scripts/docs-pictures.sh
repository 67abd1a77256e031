#!/usr/bin/env bash
# Draws the README's two pictures of the editor with tess-render, headless:
# docs/editor.png, and docs/editor-neon.png with the neon backdrop (TESS_NEON).
# Usage: scripts/docs-pictures.sh [BUILD_DIR [OUT_DIR]]   (defaults: build/ and docs/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs}
render="$build/tools/tess-render"
[ -x "$render" ] || { echo "error: $render is missing: build first" >&2; exit 1; }

# The settings the README's pictures show.
settings=(--set mode=Flanger --set depth=70 --set feedback=40)

mkdir -p "$out"
# A scratch home, so that the user's window-size file does not change the scale.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
env -u TESS_NEON HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    "$render" --snapshot "$out/editor.png" "${settings[@]}" >/dev/null
TESS_NEON=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    "$render" --snapshot "$out/editor-neon.png" "${settings[@]}" >/dev/null
