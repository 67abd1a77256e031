#!/usr/bin/env bash
# The README's pictures are what scripts/docs-pictures.sh draws from this build: the
# committed docs/editor.png and docs/editor-neon.png against fresh ones, pixel by pixel
# (a few pixels of text edges may differ where fonts render differently). The README
# shows both, and the command it gives for them has the script's settings.
# Usage: pictures.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README shows both pictures and the command that draws them, with the script's settings.
settings=$(sed -n 's/^settings=(\(.*\))$/\1/p' "$root/scripts/docs-pictures.sh")
[ -n "$settings" ] || { echo "FAIL: scripts/docs-pictures.sh has no settings=(...) line"; exit 1; }
command="tess-render --snapshot docs/editor.png $settings"
grep -qF -- "$command" "$root/README.md" || { echo "FAIL: README.md does not show the command: $command"; exit 1; }
for name in editor.png editor-neon.png; do
    grep -qF -- "](docs/$name)" "$root/README.md" || { echo "FAIL: README.md does not show docs/$name"; exit 1; }
done
"$root/scripts/docs-pictures.sh" "$1" "$work"
/usr/bin/python3 - "$root/docs" "$work" <<'PY'
import sys
from PIL import Image, ImageChops
committed, fresh = sys.argv[1], sys.argv[2]
failed = False
for name in ("editor.png", "editor-neon.png"):
    a = Image.open(f"{committed}/{name}").convert("RGBA")
    b = Image.open(f"{fresh}/{name}").convert("RGBA")
    if a.size != b.size:
        print(f"FAIL {name}: {a.size} committed, {b.size} drawn now"); failed = True; continue
    diff = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 24 else 0)
    count = sum(1 for v in diff.getdata() if v)
    limit = a.size[0] * a.size[1] // 1000
    print(f"{name}: {count} pixels differ (at most {limit} allowed)")
    if count > limit:
        print(f"FAIL {name}: regenerate it with scripts/docs-pictures.sh"); failed = True
sys.exit(1 if failed else 0)
PY
