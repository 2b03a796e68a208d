#!/usr/bin/env bash
# Idle cost of the window front end: starts quarrow in a window under Xvfb on a fresh data
# directory, lets it settle with the first brick waiting (start-up ends about 3 s in, where
# the first load from the cloud folder builds the scene again), then measures the CPU time
# all its threads use over two spans in which nothing moves, each IDLE_MEASURE_SECONDS
# long: the first still holds the cloud push of what the start wrote (pushes of a record
# are at least ten seconds apart, so the start's second one waits for the end of that
# window); the second is the window left alone. The time is the scheduler's own count in
# nanoseconds (/proc/PID/task/*/schedstat), not clock ticks, which would charge a whole
# 10 ms to a wake-up of a few microseconds.
#
# Usage: tools/idle_cpu.sh [QUARROW_BINARY]   (default: build/release/quarrow)
# Environment: IDLE_SETTLE_SECONDS (4), IDLE_MEASURE_SECONDS (10), IDLE_MAX_PERCENT (0.01).
# Prints "after_start_cpu_percent=X" (the first span) and "idle_cpu_percent=Y" (the second),
# percent of one core with three decimals. Exit status 0 when Y is at most the limit, 1
# above it or on a failure, 77 when it cannot run here (no xvfb-run).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${1:-$root/build/release/quarrow}"
settle="${IDLE_SETTLE_SECONDS:-4}"
measure="${IDLE_MEASURE_SECONDS:-10}"
limit="${IDLE_MAX_PERCENT:-0.01}"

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

# Nanoseconds on a processor so far, summed over the threads of process $1 (the first field
# of each thread's schedstat). A thread that ends in between takes its time with it; the
# game's threads live as long as it does.
cpu_nanoseconds() {
  local total=0 read_any="" file run rest
  for file in /proc/"$1"/task/*/schedstat; do
    if read -r run rest < "$file" 2> /dev/null; then
      total=$(( total + run ))
      read_any=1
    fi
  done
  if [[ -z "$read_any" ]]; then
    echo "idle_cpu: cannot read the scheduler's times of process $1 (/proc/$1/task/*/schedstat)" >&2
    return 1
  fi
  echo "$total"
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

# Percent of one core that process $pid uses over the next $measure seconds.
measure_span() {
  local start_cpu start_ns end_cpu end_ns
  start_cpu="$(cpu_nanoseconds "$pid")"
  start_ns="$(date +%s%N)"
  sleep "$measure"
  end_cpu="$(cpu_nanoseconds "$pid")"
  end_ns="$(date +%s%N)"
  awk -v t=$(( end_cpu - start_cpu )) -v ns=$(( end_ns - start_ns )) 'BEGIN { printf "%.3f", 100 * t / ns }'
}

echo "after_start_cpu_percent=$(measure_span)"
percent="$(measure_span)"
if ! kill -0 "$pid" 2> /dev/null; then
  echo "idle_cpu: quarrow ended during the measurement:" >&2
  cat "$data/out.txt" >&2
  exit 1
fi
echo "idle_cpu_percent=$percent"
awk -v p="$percent" -v l="$limit" 'BEGIN { exit !(p <= l) }'
