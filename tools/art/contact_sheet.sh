#!/usr/bin/env bash
# Screenshots of the game at 450x800, 720x1280 and 1280x720, in English and Chinese: the merge
# screen of a fresh folder, and the makeover screen of a wardrobe holding every piece (the last
# ones new), all on one page to look at.
# Usage: tools/art/contact_sheet.sh [BUILD_DIR] [SHEET.png]   (default build/dev, build/contact-sheet.png)
set -euo pipefail
build=${1:-build/dev}
sheet=${2:-build/contact-sheet.png}
game="$build/app/atelier"
art="$build/tools/art/atelier_art"
[ -x "$game" ] && [ -x "$art" ] || { echo "contact_sheet: build $build first (scripts/build.sh dev)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A player's preferences file: every garment owned (the Kimono Jacket twice), an outfit on, the
# pieces after the tenth not seen yet.
seed() {
  python3 - "$1" <<'PY'
import json, os, sys, zlib
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
wardrobe = list(range(10001, 10018)) + [10010]
body = json.dumps({"strings": {"make_over_data": json.dumps(
    {"wardrobe": wardrobe, "showForJson": [10007, 10010, 10013, 10015]}, separators=(",", ":"))},
    "ints": {"wardrobe_seen": 10}}, separators=(",", ":"))
with open(os.path.join(folder, "preferences.dat"), "w") as f:
    f.write("atelier-preferences 1\n" + body + "\ncrc32 %08x\n" % zlib.crc32(body.encode()))
PY
}

# A row per portrait size (English merge and makeover, then Chinese), a row per language in landscape.
shots=()
for size in 450x800 720x1280 1280x720; do
  [ ${#shots[@]} -eq 0 ] || shots+=(--)
  for language in English ChineseSimplified; do
    [ "$size" != 1280x720 ] || [ "$language" = English ] || shots+=(--)
    name="$size-$language"
    printf 'wait-scene MainScene\nwait-frames 30\nscreenshot %s\n' "$work/$name-merge.png" > "$work/merge.txt"
    ATELIER_SCREEN_SIZE=$size "$game" --headless --language "$language" --data-dir "$work/$name-fresh" \
      --script "$work/merge.txt" > "$work/$name-merge.log" 2>&1
    seed "$work/$name-dressed"
    printf 'wait-scene MainScene\npress Canvas/GamePanel/MakeOverButton\nwait-frames 30\nscreenshot %s\n' \
      "$work/$name-makeover.png" > "$work/makeover.txt"
    ATELIER_SCREEN_SIZE=$size "$game" --headless --language "$language" --data-dir "$work/$name-dressed" \
      --script "$work/makeover.txt" > "$work/$name-makeover.log" 2>&1
    shots+=("$work/$name-merge.png" "$work/$name-makeover.png")
  done
done
mkdir -p "$(dirname "$sheet")"
"$art" --contact-sheet "$sheet" 640 "${shots[@]}"
echo "contact_sheet: $sheet"
