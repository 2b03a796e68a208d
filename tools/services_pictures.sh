#!/usr/bin/env bash
# Makes docs/services.png: two devices, Ann and Bob, on one cloud folder. Each plays a
# short game; Bob also chooses the Simple level (an achievement, with its toast). Then
# Bob's leaderboards (both players' best scores), his achievements and the review dialog
# of the menu's Rate control, side by side.
# Usage: tools/services_pictures.sh [path/to/quarrow]   (default: build/release/quarrow)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
game=${1:-build/release/quarrow}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs
cloud="$work/cloud"

# A short game of drops in a few columns; the house ads stay off, so nothing covers it.
play() {
  printf 'frames 30\n'
  for column in 0 0 1 1 2 0 3 1 4 2; do
    printf 'tap-cell %s 0\nwait 1.5\n' "$column"
  done
}

for player in Ann Bob; do
  "$game" --data-dir "$work/$player" store set services_player_name "$player" >/dev/null
done
play > "$work/ann.txt"
"$game" --headless --ads none --seed 4 --data-dir "$work/Ann" --cloud-dir "$cloud" --script "$work/ann.txt"

{
  play
  printf 'click MenuToggle\nframes 3\nclick SimpleButton\nframes 3\nclick InfiniteButton\nframes 3\n'
  printf 'click ResumeButton\nframes 20\nscreenshot %s\n' "$work/toast.png"
  printf 'wait 3\nclick MenuToggle\nframes 3\nclick LeaderboardsButton\nframes 5\nscreenshot %s\n' "$work/boards.png"
  printf 'click CloseButton\nframes 3\nclick AchievementsButton\nframes 5\nscreenshot %s\n' "$work/achievements.png"
  printf 'click CloseButton\nframes 3\nclick RateButton\nframes 5\nscreenshot %s\n' "$work/review.png"
} > "$work/bob.txt"
"$game" --headless --ads none --seed 9 --data-dir "$work/Bob" --cloud-dir "$cloud" --script "$work/bob.txt"

python3 tools/png_sheet.py docs/services.png --shrink 2 "$work/boards.png" "$work/achievements.png" \
  "$work/toast.png" "$work/review.png"
echo "wrote docs/services.png"
