#!/usr/bin/env bash
# Regenerates the README pictures in docs/ from headless runs of the built game.
# Usage: tools/screenshots.sh [path/to/quarrow]   (default: build/release/quarrow)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
game=${1:-build/release/quarrow}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

# A short game: a few drops in different columns, so the board shows some bricks.
cat > "$work/play.txt" <<'SCRIPT'
frames 5
key down
wait 1.2
key left
key down
wait 1.2
key right
key down
wait 1.2
key left
key left
key down
wait 1.2
key right
key right
key down
wait 1.2
key down
wait 1.5
SCRIPT

# Changes only the theme id of the game record stored in a data directory (first making the
# record with one headless frame when there is none): the game, its scores and everything
# else stored stay as they are. Usage: set_theme DATA_DIR THEME
set_theme() {
  if ! "$game" --data-dir "$1" store get Corvane >/dev/null 2>&1; then
    "$game" --headless --seed 7 --frames 1 --data-dir "$1"
  fi
  local record
  record=$("$game" --data-dir "$1" store get Corvane)
  record=$(python3 -c 'import json, sys
r = json.loads(sys.argv[1])
r["themeId"] = sys.argv[2]
print(json.dumps(r, separators=(",", ":")))' "$record" "$2")
  "$game" --data-dir "$1" store set Corvane "$record"
}

# One data directory per theme: the theme is the stored choice of the game's record.
themes=(Midnight Daylight Beacon Pips)
shots=()
for theme in "${themes[@]}"; do
  dir="$work/$theme"
  set_theme "$dir" "$theme"
  "$game" --headless --offline --seed 7 --data-dir "$dir" --script "$work/play.txt" --screenshot "$work/$theme.png"
  shots+=("$work/$theme.png")
done
cp "$work/Midnight.png" docs/screen.png
python3 tools/png_sheet.py docs/themes.png --shrink 2 "${shots[@]}"

# The menu over a new game.
printf 'frames 5\nclick MenuToggle\nframes 30\n' > "$work/menu.txt"
"$game" --headless --offline --seed 7 --data-dir "$work/menu" --script "$work/menu.txt" --screenshot docs/menu.png

# The middle of a cascade: a column 2, 4 with a 2 dropped on top merges twice.
dir="$work/cascade"
"$game" --data-dir "$dir" store set LEVEL_TYPE_SAVE_KEY SIMPLE
board='[0,0,0,0,0,0,0,0, 4,8,0,0,0,0,0,0, 4,2,0,0,0,0,0,0, 8,16,0,0,0,0,0,0, 16,0,0,0,0,0,0,0]'
"$game" --data-dir "$dir" store set Corvane "{\"field\":${board// /},\"currentBrickCoordsCoords\":{\"x\":2,\"y\":7},\"currentBrick\":2,\"nextBrick\":4,\"startIndex\":1,\"endIndex\":3}"
cat > "$work/cascade.txt" <<'SCRIPT'
frames 5
key down
wait 0.75
SCRIPT
"$game" --headless --offline --seed 3 --data-dir "$dir" --script "$work/cascade.txt" --screenshot docs/cascade.png
# Two devices on one cloud folder: a plays, then b starts, loads a's save and shows it.
cloud="$work/cloud"
{ printf 'wait 4\n'; cat "$work/play.txt"; } > "$work/device-a.txt"
"$game" --headless --seed 7 --data-dir "$work/device-a" --cloud-dir "$cloud" --script "$work/device-a.txt"
printf 'frames 30\nscreenshot %s\nwait 4\n' "$work/cloud-loading.png" > "$work/device-b.txt"
"$game" --headless --seed 9 --data-dir "$work/device-b" --cloud-dir "$cloud" --script "$work/device-b.txt" \
  --screenshot "$work/cloud-loaded.png"
python3 tools/png_sheet.py docs/cloud.png --shrink 2 "$work/cloud-loading.png" "$work/cloud-loaded.png"
echo "wrote docs/screen.png docs/themes.png docs/menu.png docs/cascade.png docs/cloud.png"
