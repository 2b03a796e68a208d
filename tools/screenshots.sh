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

# The game in its first theme, then the theme picker with each theme tried on in turn.
"$game" --headless --offline --seed 7 --data-dir "$work/game" --script "$work/play.txt" --screenshot docs/screen.png
themes=(Midnight Daylight Beacon Pips)
{
  cat "$work/play.txt"
  echo "click ThemesButton"
  for theme in "${themes[@]}"; do
    printf 'click ThemeTile%s\nframes 10\nscreenshot %s\n' "$theme" "$work/$theme.png"
  done
} > "$work/picker.txt"
"$game" --headless --offline --seed 7 --data-dir "$work/picker" --script "$work/picker.txt"
shots=()
for theme in "${themes[@]}"; do
  shots+=("$work/$theme.png")
done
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

# The statistics panel after eight games of different lengths, each ended by a restart from
# the menu (a finished game restarts at once, one in progress after the question).
python3 - > "$work/statistics.txt" <<'SCRIPT'
patterns = [
    ([""], 14),
    (["", "key left\n", "key right\n"], 40),
    (["", "key right\n"], 24),
    (["key left\nkey left\n", "key left\n", "", "key right\n", "key right\nkey right\n"], 90),
    ([""], 14),
    (["key left\n", "", "key right\n"], 45),
    (["", "key left\n"], 30),
    (["key left\n", "", "key right\n", "key right\nkey right\n", "key left\nkey left\n"], 70),
]
out = ["frames 5\n"]
for moves, drops in patterns:
    for i in range(drops):
        out.append(moves[i % len(moves)] + "key space\nwait 1.6\n")
    out.append("click-if-shown ReviewDismissButton\nwait 11\nclick MenuToggle\nframes 5\nclick RestartButton\n"
               "frames 5\nclick-if-shown ConfirmRestartButton\nwait 1\n")
out.append("click MenuToggle\nframes 20\nclick StatisticsButton\nframes 20\n")
print("".join(out), end="")
SCRIPT
"$game" --headless --offline --seed 7 --data-dir "$work/statistics" --script "$work/statistics.txt" \
  --screenshot docs/statistics.png
echo "wrote docs/statistics.png"

# Two devices on one cloud folder: a plays, then b starts, loads a's save and shows it.
cloud="$work/cloud"
{ printf 'wait 4\n'; cat "$work/play.txt"; } > "$work/device-a.txt"
"$game" --headless --seed 7 --data-dir "$work/device-a" --cloud-dir "$cloud" --script "$work/device-a.txt"
printf 'frames 30\nscreenshot %s\nwait 4\n' "$work/cloud-loading.png" > "$work/device-b.txt"
"$game" --headless --seed 9 --data-dir "$work/device-b" --cloud-dir "$cloud" --script "$work/device-b.txt" \
  --screenshot "$work/cloud-loaded.png"
python3 tools/png_sheet.py docs/cloud.png --shrink 2 "$work/cloud-loading.png" "$work/cloud-loaded.png"
echo "wrote docs/screen.png docs/themes.png docs/menu.png docs/cascade.png docs/cloud.png"
