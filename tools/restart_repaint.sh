#!/usr/bin/env bash
# A restart repaints the window without further input: starts quarrow in a window under
# Xvfb on a fresh data directory, drops a brick, opens the menu, taps Restart, and from then
# on sends nothing. Passes as soon as the screen shows the new game as it stood at the first
# start (themed background, an empty board where the brick lay and the menu card was).
# Fails on any other picture in between (a half-built frame), or when the new game has not
# shown within RESTART_REPAINT_TIMEOUT seconds, a limit for a stuck window, not for a slow
# one.
#
# Usage: tools/restart_repaint.sh [QUARROW_BINARY]   (default: build/release/quarrow)
# Exit status 0 on success, 1 on a failure, 77 when it cannot run here (no xvfb-run,
# xdotool or xwd).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${1:-$root/build/release/quarrow}"
timeout="${RESTART_REPAINT_TIMEOUT:-30}"

if [[ ! -x "$binary" ]]; then
  echo "restart_repaint: no quarrow binary at $binary" >&2
  exit 1
fi

if [[ -z "${RESTART_REPAINT_UNDER_XVFB:-}" ]]; then
  for tool in xvfb-run xdotool xwd; do
    if ! command -v "$tool" > /dev/null; then
      echo "restart_repaint: $tool is not installed" >&2
      exit 77
    fi
  done
  # The screen is the window's size, so the window covers it whole.
  RESTART_REPAINT_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 540x960x24 -nolisten tcp" \
    bash "${BASH_SOURCE[0]}" "$binary"
fi

# No cloud load and no ads: nothing but the game covers the board.
options=(--seed 1 --offline --ads none)
data="$(mktemp -d)"
pid=""
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2> /dev/null; then
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  fi
  rm -rf "$data"
}
trap cleanup EXIT

# Where the controls are at the window's size, from the game's own headless run: the
# centres of the menu toggle, the Restart button and the board's bottom centre cell.
cat > "$data/layout.txt" << 'SCRIPT'
frames 30
inspect MenuToggle
inspect Field
click MenuToggle
frames 30
inspect RestartButton
SCRIPT
if ! layout="$("$binary" --data-dir "$data/layout" "${options[@]}" --headless --script "$data/layout.txt" 2>&1)"; then
  echo "restart_repaint: the headless run that finds the controls failed:" >&2
  echo "$layout" >&2
  exit 1
fi
read -r menu_x menu_y restart_x restart_y cell_x cell_y <<< "$(python3 -c '
import json, sys
rects = {}
for line in sys.stdin:
    if line.startswith("{"):
        item = json.loads(line)
        rects[item["inspect"]] = item["rect"]
def centre(name):
    x, y, w, h = rects[name]
    return "%d %d" % (x + w / 2, y + h / 2)
x, y, w, h = rects["Field"]
rows = 8
print(centre("MenuToggle"), centre("RestartButton"), "%d %d" % (x + w / 2, y + h - h / rows / 2))
' <<< "$layout")"

# Pixels of the screen at the probe points (x,y from the top-left), one "r,g,b" a line:
# the background's corner, the board's bottom centre cell (where a dropped brick lands),
# the board under the menu card's title and under its buttons. None of them shows the
# waiting or the next brick, whose numbers a new game draws anew.
probe() {
  xwd -root -silent | python3 -c '
import struct, sys
d = sys.stdin.buffer.read()
f = struct.unpack(">25I", d[:100])
header, bpp, line, ncolors = f[0], f[11], f[12], f[19]
order = "<" if f[7] == 0 else ">"  # byte_order: 0 = LSBFirst
red, green, blue = f[14], f[15], f[16]
start = header + 12 * ncolors
def channel(value, mask):
    shift = (mask & -mask).bit_length() - 1
    return (value & mask) >> shift
for x, y in [(5, 5), (int(sys.argv[1]), int(sys.argv[2])), (100, 250), (270, 650)]:
    o = start + y * line + x * (bpp // 8)
    v = struct.unpack(order + "I", d[o:o + 4])[0]
    print("%d,%d,%d" % (channel(v, red), channel(v, green), channel(v, blue)))
' "$cell_x" "$cell_y"
}

# Waits until the probes read the same twice in a row, then prints them.
settled() {
  local previous="" current
  for _ in $(seq 1 $((timeout * 4))); do
    current="$(probe)"
    if [[ -n "$previous" && "$current" == "$previous" ]]; then
      echo "$current"
      return 0
    fi
    previous="$current"
    sleep 0.25
  done
  return 1
}

# Waits until the probes read other than $1, then until they settle, and prints them; prints
# $1 when nothing changed within the limit. A click is answered a few frames later, so a
# picture read at once may still be the one before it.
after_change() {
  local before="$1"
  for _ in $(seq 1 $((timeout * 4))); do
    if [[ "$(probe)" != "$before" ]]; then
      settled
      return
    fi
    sleep 0.25
  done
  echo "$before"
}

# The test environment may ask SDL for its dummy video driver; this check needs the X one.
unset SDL_VIDEODRIVER
"$binary" --data-dir "$data/window" "${options[@]}" > "$data/out.txt" 2>&1 &
pid=$!
window="$(timeout "$timeout" xdotool search --sync --onlyvisible --name '^Quarrow$' | head -n 1 || true)"
if [[ -z "$window" ]]; then
  echo "restart_repaint: no window appeared:" >&2
  cat "$data/out.txt" >&2
  exit 1
fi
start_picture="$(settled)"

# A tap on the centre column drops the brick: the new game must be told from a closed menu.
xdotool mousemove --window "$window" "$cell_x" "$cell_y" click 1
dropped_picture="$(after_change "$start_picture")"
if [[ "$(sed -n 2p <<< "$dropped_picture")" == "$(sed -n 2p <<< "$start_picture")" ]]; then
  echo "restart_repaint: the tap dropped no brick" >&2
  exit 1
fi
xdotool mousemove --window "$window" "$menu_x" "$menu_y" click 1
menu_picture="$(after_change "$dropped_picture")"
if [[ "$menu_picture" == "$dropped_picture" ]]; then
  echo "restart_repaint: the menu did not open" >&2
  exit 1
fi
# The one dropped brick scores nothing, so Restart asks no question and restarts at once.
xdotool mousemove --window "$window" "$restart_x" "$restart_y" click 1
# From here on, no input at all. Until the new game shows, the window may only go on
# showing the menu: any other picture is a frame of a scene that has not set itself up.
for _ in $(seq 1 $((timeout * 10))); do
  current="$(probe)"
  if [[ "$current" == "$start_picture" ]]; then
    echo "restart_repaint: the new game is shown"
    exit 0
  fi
  if [[ "$current" != "$menu_picture" ]]; then
    echo "restart_repaint: after the restart the window showed a frame that is neither the menu nor the new game:" >&2
    echo "$current" >&2
    echo "the new game:" >&2
    echo "$start_picture" >&2
    exit 1
  fi
  sleep 0.1
done
echo "restart_repaint: after the restart the window still shows the menu" >&2
exit 1
