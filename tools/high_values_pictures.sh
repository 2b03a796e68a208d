#!/usr/bin/env bash
# Regenerates docs/high_values.png: a board of the values 2^16 ... 2^54 in a text theme, the
# colour-blind-safe theme and the picture theme, from headless runs of the built game.
# Usage: tools/high_values_pictures.sh [path/to/quarrow]   (default: build/release/quarrow)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
game=${1:-build/release/quarrow}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

# A stored game whose 5 x 8 board holds 2^16 ... 2^54, column by column from the floor up,
# the spawn cell left free, in the given theme.
record() {
  python3 - "$1" <<'PY'
import json, sys
columns, rows, exponent = 5, 8, 16
field = [0] * (columns * rows)
for x in range(columns):
    for y in range(rows):
        if (x, y) != (columns // 2, rows - 1) and exponent <= 54:
            field[x * rows + y] = 1 << exponent
            exponent += 1
print(json.dumps({"field": field, "themeId": sys.argv[1], "currentBrickCoordsCoords": {"x": 2, "y": 7},
                  "currentBrick": 2, "nextBrick": 4, "startIndex": 1, "endIndex": 3}, separators=(",", ":")))
PY
}

shots=()
for theme in Midnight Beacon Pips; do
  "$game" --data-dir "$work/$theme" store set Corvane "$(record "$theme")"
  # The first start stores the player's progress; the game's own theme is picked from the
  # second start on, as for a player who chose it.
  "$game" --headless --offline --seed 7 --data-dir "$work/$theme" --frames 1
  "$game" --headless --offline --seed 7 --data-dir "$work/$theme" --frames 30 --screenshot "$work/$theme.png"
  shots+=("$work/$theme.png")
done
python3 tools/png_sheet.py docs/high_values.png --shrink 2 "${shots[@]}"
echo "wrote docs/high_values.png"
