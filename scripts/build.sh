#!/usr/bin/env bash
# Builds everything, installs it for the current user (scripts/install-user.sh: the
# plug-ins into ~/.lv2, ~/.vst3 and ~/.clap, the Standalone and tess-render into
# ~/.local/bin), then renders the demo audio through every mode into out/demo.
# scripts/uninstall.sh removes the installed files again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/install-deps.sh"
"$root/scripts/fetch-juce.sh"
"$root/scripts/fetch-clap.sh"
"$root/scripts/configure.sh" "$build"
cmake --build "$build" --parallel "$(nproc)"
"$root/scripts/install-user.sh" "$build"

"$build/tools/tess-render" --demo "$root/out/demo"
echo "The demo is in $root/out/demo: every mode over a built-in test signal."
