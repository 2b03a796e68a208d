#!/usr/bin/env python3
"""The window's own figures under Xvfb, as a player meets them: start-up to the first frame
shown, resident memory after 5 s idle, CPU time while bricks are moved with the arrow keys
for 3.5 s, and the slowest frame of that play: the frames from the one that handled the
first key press on (CPU time of the frame loop's thread, from the report quarrow writes to
$QUARROW_FRAME_REPORT when it closes). The slowest frame between the first frame shown
(part of start-up) and that key press, such as the one where the first cloud load ends, is
given apart.

Usage: tools/window_bench.py [--renderer auto|software|gpu] [QUARROW_BINARY]
Runs itself under xvfb-run when DISPLAY is not set. Prints key=value lines:
  path, device, startup_ms, idle_rss_mb, threads, moving_cpu_s, busiest_frame_ms,
  p99_frame_ms, frames (of play), startup_busiest_frame_ms, startup_frames (both without the
  first frame). Exit status 0, 1 on a failure, 77 when it cannot run here.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

IDLE_SECONDS = 5.0
MOVE_CYCLES = 7          # left then right, each 0.25 s apart: 3.5 s of play
MOVE_INTERVAL = 0.25


def cpu_seconds(pid):
    """CPU time of every thread of pid, from the scheduler's nanosecond accounting."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat", encoding="ascii") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def status_field(pid, name):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split()[1]
    return None


def split_frames(figures):
    """The frames' CPU times in ms: (before the first key press, from it on), or None when
    the report has no key press."""
    first_key = int(figures.get("first_key_frame", "-1"))
    listed = figures.get("frame_cpu_us", "")
    frames = [float(v) / 1e3 for v in listed.split(",")] if listed else []
    if first_key < 0 or first_key >= len(frames):
        return None
    return frames[:first_key], frames[first_key:]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          check=False).stdout.split()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--renderer", default="auto")
    parser.add_argument("binary", nargs="?",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "release",
                                             "quarrow"))
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        print(f"window_bench: no quarrow binary at {args.binary}", file=sys.stderr)
        return 1
    if not os.environ.get("DISPLAY"):
        if shutil.which("xvfb-run") is None:
            print("window_bench: xvfb-run is not installed", file=sys.stderr)
            return 77
        return subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 720x1280x24 -nolisten tcp", sys.executable,
                               os.path.abspath(__file__), "--renderer", args.renderer, args.binary],
                              check=False).returncode
    if shutil.which("xdotool") is None:
        print("window_bench: xdotool is not installed", file=sys.stderr)
        return 77

    with tempfile.TemporaryDirectory(prefix="quarrow-window-") as work:
        report = os.path.join(work, "report.txt")
        env = dict(os.environ, QUARROW_FRAME_REPORT=report)
        started = time.monotonic_ns()
        proc = subprocess.Popen([args.binary, "--data-dir", os.path.join(work, "data"), "--seed", "1",
                                 "--renderer", args.renderer],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        try:
            time.sleep(IDLE_SECONDS)
            if proc.poll() is not None:
                print(f"window_bench: quarrow ended early with status {proc.returncode}", file=sys.stderr)
                return 1
            rss_mb = int(status_field(proc.pid, "VmRSS")) / 1024
            threads = int(status_field(proc.pid, "Threads"))
            windows = xdotool("search", "--pid", str(proc.pid))
            if not windows:
                print("window_bench: the quarrow window was not found", file=sys.stderr)
                return 1
            xdotool("windowfocus", "--sync", windows[-1])
            before = cpu_seconds(proc.pid)
            for _ in range(MOVE_CYCLES):
                for key in ("Left", "Right"):
                    xdotool("key", key)
                    time.sleep(MOVE_INTERVAL)
            moving = cpu_seconds(proc.pid) - before
        finally:
            proc.send_signal(signal.SIGTERM)  # SDL turns it into a quit: the report is written
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        figures = {}
        try:
            with open(report, encoding="utf-8") as f:
                for line in f:
                    key, _, value = line.rstrip("\n").partition("=")
                    figures[key] = value
        except FileNotFoundError:
            print("window_bench: quarrow wrote no frame report", file=sys.stderr)
            return 1
    split = split_frames(figures)
    if split is None:
        print("window_bench: the frame report shows no frame after a key press", file=sys.stderr)
        return 1
    startup, play = split
    startup = startup[1:]  # the first frame shown is start-up's own figure
    play_sorted = sorted(play)
    print(f"path={figures.get('path', '')}")
    print(f"device={figures.get('device', '')}")
    print(f"startup_ms={(int(figures['first_frame_shown_ns']) - started) / 1e6:.1f}")
    print(f"idle_rss_mb={rss_mb:.1f}")
    print(f"threads={threads}")
    print(f"moving_cpu_s={moving:.3f}")
    print(f"busiest_frame_ms={play_sorted[-1]:.3f}")
    print(f"p99_frame_ms={play_sorted[(len(play_sorted) - 1) * 99 // 100]:.3f}")
    print(f"frames={len(play)}")
    print(f"startup_busiest_frame_ms={max(startup, default=0):.3f}")
    print(f"startup_frames={len(startup)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
