#!/usr/bin/env bash
# scripts/install-user.sh and scripts/uninstall.sh in a scratch home folder that already
# holds a preset of the user's own and a program of another package: the install puts
# everything in place (twice in a row, as a rebuild does), and the uninstall leaves the
# home folder exactly as it was before.
# Usage: install.sh BUILD_DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" PATH="/usr/bin:/bin"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$HOME/.vst3/presets/Tessavane/Tess Modulation" "$HOME/.local/bin"
echo mine > "$HOME/.vst3/presets/Tessavane/Tess Modulation/My Own Sound.vstpreset"
echo '#!/bin/sh' > "$HOME/.local/bin/another-tool"
before=$(cd "$HOME" && find . | sort)

"$root/scripts/install-user.sh" "$build" > "$work/first" || fail "the first install failed"
"$root/scripts/install-user.sh" "$build" > "$work/second" || fail "the second install failed"
for f in ".lv2/Tess Modulation.lv2/manifest.ttl" ".vst3/Tess Modulation.vst3/Contents" \
         ".vst3/presets/Tessavane/Tess Modulation/Flanger Jet.vstpreset" \
         ".local/bin/tess-render" ".local/bin/tess-modulation" \
         ".local/share/applications/tess-modulation.desktop" ".local/share/man/man1/tess-render.1"; do
    [ -e "$HOME/$f" ] || fail "the install lacks ~/$f"
done
grep -qx "Exec=\"$HOME/.local/bin/tess-modulation\"" "$HOME/.local/share/applications/tess-modulation.desktop" \
    || fail "the menu entry does not name the installed program"
! grep -q '@[A-Z_]*@' "$HOME/.local/share/applications/tess-modulation.desktop" "$HOME"/.local/share/man/man1/*.1 \
    || fail "a placeholder was left in the menu entry or a man page"
grep -q "is not on your PATH" "$work/second" || fail "no warning that ~/.local/bin is not on PATH"
PATH="$HOME/.local/bin:$PATH" "$root/scripts/install-user.sh" "$build" > "$work/third"
! grep -q "is not on your PATH" "$work/third" || fail "a warning about PATH although ~/.local/bin is on it"

"$root/scripts/uninstall.sh" > "$work/uninstall" || fail "the uninstall failed"
after=$(cd "$HOME" && find . | sort)
if [ "$before" != "$after" ]; then
    fail "the home folder differs after the uninstall:"
    diff <(echo "$before") <(echo "$after")
fi
"$root/scripts/uninstall.sh" | grep "Nothing to remove" >/dev/null || fail "a second uninstall does not say there is nothing to remove"

[ "$failures" -eq 0 ] && echo "install and uninstall leave the home folder as it was"
[ "$failures" -eq 0 ]
