#!/usr/bin/env bash
# Makes the README's booster pictures from headless runs of the built game:
#   docs/boosters.png       the boosters bar as drawn in each of the four themes
#   docs/booster_panel.png  the buy panel of a booster the player does not hold
#   docs/booster_use.png    the explosion booster armed, then mid-blast, then settled
# Usage: tools/booster_pictures.sh [path/to/quarrow]   (default: build/release/quarrow)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
game=${1:-build/release/quarrow}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

# Held: two undos and one explosion; the rest show the empty look.
held='"CorvaneUndo","CorvaneUndo","CorvaneExplosion"'
board='[4,2,0,0,0,0,0,0, 8,4,2,0,0,0,0,0, 2,16,0,0,0,0,0,0, 32,8,0,0,0,0,0,0, 4,0,0,0,0,0,0,0]'
prepare() {  # data dir, theme
  "$game" --data-dir "$1" store set PPK_USER_PROGRESS_SAVE_KEY \
    "{\"currentGameId\":\"Corvane\",\"coins\":40,\"purchasedItems\":[${held}],\"purchaseInProgress\":[]}"
  "$game" --data-dir "$1" store set Corvane \
    "{\"themeId\":\"$2\",\"field\":${board// /},\"currentBrickCoordsCoords\":{\"x\":2,\"y\":7},\"currentBrick\":2,\"nextBrick\":4,\"startIndex\":1,\"endIndex\":3}"
}

printf 'frames 5\ninspect BoostersBar\n' > "$work/bar.txt"
crop_args=()
for theme in Midnight Daylight Beacon Pips; do
  dir="$work/$theme"
  prepare "$dir" "$theme"
  rect=$("$game" --headless --offline --data-dir "$dir" --script "$work/bar.txt" \
    --screenshot "$work/$theme.png" | grep '"inspect"' | sed 's/.*"rect": \[\([^]]*\)\].*/\1/')
  crop_args+=("$work/$theme.png" "$rect")
done
python3 - docs/boosters.png "${crop_args[@]}" <<'PY'
import sys
sys.path.insert(0, "tools")
from png_sheet import read_png, write_png
out, args = sys.argv[1], sys.argv[2:]
margin, gap, strips = 12, 6, []
for path, rect in zip(args[0::2], args[1::2]):
    x, y, w, h = (int(float(v)) for v in rect.split(","))
    width, height, rows = read_png(path)
    x0, y0 = max(0, x - margin), max(0, y - margin - 6)
    x1, y1 = min(width, x + w + margin), min(height, y + h + margin)
    strips.append([bytes(r[x0 * 3:x1 * 3]) for r in rows[y0:y1]])
width = max(len(s[0]) // 3 for s in strips)
rows = []
for s in strips:
    rows += [bytearray(r) + bytearray(b"\xff" * (width * 3 - len(r))) for r in s]
    rows += [bytearray(b"\xff" * width * 3) for _ in range(gap)]
write_png(out, width, len(rows) - gap, rows[:-gap])
PY

# The panel of a booster not held, and a use of the explosion on the stored board.
prepare "$work/panel" Midnight
printf 'frames 5\nclick BoosterClearNumber\nframes 40\n' > "$work/panel.txt"
"$game" --headless --offline --data-dir "$work/panel" --script "$work/panel.txt" --screenshot "$work/panel.png"
prepare "$work/use" Midnight
cat > "$work/use.txt" <<SCRIPT
frames 5
click BoosterExplosion
frames 5
screenshot $work/armed.png
tap-cell 1 1
wait 0.4
screenshot $work/blast.png
wait 1.5
SCRIPT
"$game" --headless --offline --data-dir "$work/use" --script "$work/use.txt" --screenshot "$work/settled.png"
python3 tools/png_sheet.py docs/booster_panel.png --shrink 2 "$work/panel.png"
python3 tools/png_sheet.py docs/booster_use.png --shrink 2 "$work/armed.png" "$work/blast.png" "$work/settled.png"
echo "wrote docs/boosters.png docs/booster_panel.png docs/booster_use.png"
