#!/usr/bin/env bash
# Idle cost of the window front end: starts quarrow in a window under Xvfb on a fresh data
# directory, lets it settle with the first brick waiting, then measures the CPU time the
# process uses (utime + stime of /proc/PID/stat) over a few seconds in which nothing moves.
#
# Usage: tools/idle_cpu.sh [QUARROW_BINARY]   (default: build/release/quarrow)
# Environment: IDLE_SETTLE_SECONDS (3), IDLE_MEASURE_SECONDS (5), IDLE_MAX_PERCENT (1).
# Prints "idle_cpu_percent=X" (percent of one core). Exit status 0 when X is at most the
# limit, 1 above it or on a failure, 77 when it cannot run here (no xvfb-run).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${1:-$root/build/release/quarrow}"
settle="${IDLE_SETTLE_SECONDS:-3}"
measure="${IDLE_MEASURE_SECONDS:-5}"
limit="${IDLE_MAX_PERCENT:-1}"

if [[ ! -x "$binary" ]]; then
  echo "idle_cpu: no quarrow binary at $binary" >&2
  exit 1
fi

if [[ -z "${IDLE_CPU_UNDER_XVFB:-}" ]]; then
  if ! command -v xvfb-run > /dev/null; then
    echo "idle_cpu: xvfb-run is not installed" >&2
    exit 77
  fi
  # -a picks a free display number; the screen is larger than the window.
  IDLE_CPU_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 720x1280x24 -nolisten tcp" \
    bash "${BASH_SOURCE[0]}" "$binary"
fi

# CPU seconds used so far by process $1 (fields 14 and 15 of its stat line, after the
# command name, which may hold spaces).
cpu_seconds() {
  local stat rest
  stat="$(< "/proc/$1/stat")"
  rest="${stat##*) }"
  read -r -a fields <<< "$rest"
  # rest starts at field 3 (state), so utime (14) and stime (15) are its 12th and 13th.
  echo $(( fields[11] + fields[12] ))
}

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

"$binary" --data-dir "$data" --seed 1 > "$data/out.txt" 2>&1 &
pid=$!
sleep "$settle"
if ! kill -0 "$pid" 2> /dev/null; then
  echo "idle_cpu: quarrow ended before the measurement:" >&2
  cat "$data/out.txt" >&2
  exit 1
fi

ticks_per_second="$(getconf CLK_TCK)"
start_ticks="$(cpu_seconds "$pid")"
start_ns="$(date +%s%N)"
sleep "$measure"
end_ticks="$(cpu_seconds "$pid")"
end_ns="$(date +%s%N)"

percent="$(awk -v t=$(( end_ticks - start_ticks )) -v hz="$ticks_per_second" \
  -v ns=$(( end_ns - start_ns )) 'BEGIN { printf "%.2f", 100 * (t / hz) / (ns / 1e9) }')"
echo "idle_cpu_percent=$percent"
awk -v p="$percent" -v l="$limit" 'BEGIN { exit !(p <= l) }'
