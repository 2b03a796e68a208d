#!/usr/bin/env bash
# Makes the README's pictures of the games from headless runs of the built game:
#   docs/games.png   the four games side by side (two free, two locked behind a price)
#   docs/revive.png  a game over: the coins offer, the video offer, the board after a revive
# Usage: tools/games_pictures.sh [path/to/quarrow]   (default: build/release/quarrow)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
game=${1:-build/release/quarrow}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

progress() {  # data dir, current game id, coins
  "$game" --data-dir "$1" store set PPK_USER_PROGRESS_SAVE_KEY \
    "{\"currentGameId\":\"$2\",\"coins\":$3,\"purchasedItems\":[],\"purchaseInProgress\":[]}"
}
record() {  # data dir, game id, field (column by column from the left, bottom first), next
  "$game" --data-dir "$1" store set "$2" \
    "{\"field\":${3// /},\"currentBrickCoordsCoords\":{\"x\":$4,\"y\":$5},\"currentBrick\":$6,\"nextBrick\":4,\"startIndex\":1,\"endIndex\":3}"
}

# A game under way on each free board; the locked ones show their price.
shots=()
for id in Corvane Lumbra Fennick Tobrin; do
  dir="$work/$id"
  progress "$dir" "$id" 120
  case $id in
    Corvane) record "$dir" Corvane '[4,2,0,0,0,0,0,0, 8,16,2,0,0,0,0,0, 2,4,0,0,0,0,0,0, 32,8,0,0,0,0,0,0, 4,2,0,0,0,0,0,0]' 2 7 2 ;;
    Lumbra) record "$dir" Lumbra '[8,2,0,0,0,0, 2,16,4,0,0,0, 4,32,0,0,0,0, 16,0,0,0,0,0]' 2 5 8 ;;
  esac
  printf 'frames 30\n' > "$work/$id.txt"
  "$game" --headless --offline --data-dir "$dir" --script "$work/$id.txt" --screenshot "$work/$id.png" > /dev/null
  shots+=("$work/$id.png")
done
python3 tools/png_sheet.py docs/games.png --shrink 2 --gap 12 "${shots[@]}"

# The last chance: the centre column stands up to row 6, the next landing ends the game.
full='[0,0,0,0,0,0,0,0, 4,2,0,0,0,0,0,0, 2,4,2,4,2,4,2,0, 8,2,0,0,0,0,0,0, 0,0,0,0,0,0,0,0]'
over() {  # data dir, coins
  progress "$1" Corvane "$2"
  record "$1" Corvane "$full" 2 7 8
}
over "$work/coins" 140
printf 'frames 5\nkey down\nwait 3\n' > "$work/coins.txt"
"$game" --headless --offline --data-dir "$work/coins" --script "$work/coins.txt" --screenshot "$work/coins.png" > /dev/null
over "$work/video" 40
printf 'frames 5\nkey down\nwait 6\n' > "$work/video.txt"
"$game" --headless --offline --data-dir "$work/video" --script "$work/video.txt" --screenshot "$work/video.png" > /dev/null
over "$work/revived" 140
printf 'frames 5\nkey down\nwait 1\nclick ReviveWithCoinsButton\nwait 1\n' > "$work/revived.txt"
"$game" --headless --offline --data-dir "$work/revived" --script "$work/revived.txt" --screenshot "$work/revived.png" > /dev/null
python3 tools/png_sheet.py docs/revive.png --shrink 2 --gap 12 "$work/coins.png" "$work/video.png" "$work/revived.png"
