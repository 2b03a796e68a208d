#!/usr/bin/env bash
# A restart repaints the window without further input: starts quarrow in a window under
# Xvfb on a fresh data directory, opens the menu, taps Restart, and from then on sends
# nothing. Passes as soon as the screen shows the new game as it stood at the first start
# (themed background, the board where the menu card was); fails when it has not within
# RESTART_REPAINT_TIMEOUT seconds, which is a limit for a stuck window, not for a slow one.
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

# Pixels of the screen at the probe points (x,y from the top-left), one "r,g,b" a line.
# Outside the bricks and the preview, so that a new draw of numbers does not change them:
# the background's corner, the board under the menu card's title, under its buttons.
probe() {
  xwd -root -silent | python3 -c '
import struct, sys
d = sys.stdin.buffer.read()
f = struct.unpack(">25I", d[:100])
header, width, bpp, line, ncolors = f[0], f[4], f[11], f[12], f[19]
order = "<" if f[7] == 0 else ">"  # byte_order: 0 = LSBFirst
red, green, blue = f[14], f[15], f[16]
start = header + 12 * ncolors
def channel(value, mask):
    shift = (mask & -mask).bit_length() - 1
    return (value & mask) >> shift
for x, y in [(5, 5), (100, 250), (270, 650), (470, 880)]:
    o = start + y * line + x * (bpp // 8)
    v = struct.unpack(order + "I", d[o:o + 4])[0]
    print("%d,%d,%d" % (channel(v, red), channel(v, green), channel(v, blue)))
'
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

# The test environment may ask SDL for its dummy video driver; this check needs the X one.
unset SDL_VIDEODRIVER
"$binary" --data-dir "$data" --offline --seed 1 > "$data/out.txt" 2>&1 &
pid=$!
window="$(timeout "$timeout" xdotool search --sync --onlyvisible --name '^Quarrow$' | head -n 1 || true)"
if [[ -z "$window" ]]; then
  echo "restart_repaint: no window appeared:" >&2
  cat "$data/out.txt" >&2
  exit 1
fi
start_picture="$(settled)"

# The menu toggle and the Restart button, at the default 540 x 960 window.
xdotool mousemove --window "$window" 458 46 click 1
menu_picture="$(settled)"
if [[ "$menu_picture" == "$start_picture" ]]; then
  echo "restart_repaint: the menu did not open" >&2
  exit 1
fi
xdotool mousemove --window "$window" 270 594 click 1
# From here on, no input at all.
for _ in $(seq 1 $((timeout * 4))); do
  if [[ "$(probe)" == "$start_picture" ]]; then
    echo "restart_repaint: the new game is shown"
    exit 0
  fi
  sleep 0.25
done
echo "restart_repaint: after the restart the window still shows:" >&2
probe >&2
echo "instead of the new game:" >&2
echo "$start_picture" >&2
exit 1
