#!/usr/bin/env bash
# Builds everything, installs the plug-ins into ~/.vst3, ~/.lv2 and ~/.clap (and
# tess-render into ~/.local/bin), then renders the demo audio through every mode into
# out/demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/configure.sh" "$build"
cmake --build "$build" --parallel "$(nproc)"
cmake --build "$build" --target install-plugins

if [ -x "$build/tools/tess-render" ]; then
    mkdir -p "$HOME/.local/bin"
    install -m 755 "$build/tools/tess-render" "$HOME/.local/bin/tess-render"
    "$build/tools/tess-render" --demo "$root/out/demo"
fi
