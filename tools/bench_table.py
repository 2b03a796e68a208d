#!/usr/bin/env python3
"""Runs every benchmark program of a build (bench_*) and the idle check, then prints one
table: figure, measured, target, pass/fail.

Usage: tools/bench_table.py BUILD_DIR [--idle-script tools/idle_cpu.sh] [--markdown]

Exit status: 0 when every figure with a target meets it, 1 when one misses or a program
fails. Figures without a target (other benchmarks of bench/) are listed for information.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# benchmark key -> rows (figure, value, unit, target, at_least): value is "cpu", "real" (the
# benchmark's time; manual-time benchmarks put their own measure there) or a counter name;
# at_least marks a figure that must reach its target rather than stay under it. The key is
# the benchmark's name without its iterations and time-kind parts ("BM_X/540/960").
FIGURES = {
    "BM_StoreWritePerFallStep": [("Store write per fall step (SetString, file-backed WAL)", "cpu", "us", 50, False)],
    "BM_SaveGameFullBoard": [("SaveGame, full 5x8 board (board -> record -> store)", "cpu", "us", None, False)],
    "BM_LoadGameFullBoard": [("LoadGame, full 5x8 board (record -> live board)", "real", "us", None, False)],
    "BM_ReadStoredRecordFullBoard": [("Stored record read and parsed, full board", "cpu", "us", None, False)],
    "BM_CascadeFrames/540/960": [
        ("Busiest cascade frame, CPU, update + render 540x960 (true maximum)", "busiest_frame_ms", "ms", 0.5, False),
        ("Cascade frames, 99th percentile, CPU, 540x960", "p99_frame_ms", "ms", None, False)],
    "BM_CascadeFrames/2160/3840": [
        ("Busiest cascade frame, CPU, update + render 2160x3840 (true maximum)", "busiest_frame_ms", "ms", 4, False),
        ("Cascade frames, 99th percentile, CPU, 2160x3840", "p99_frame_ms", "ms", None, False)],
    "BM_CascadeFrames/1920/1080": [
        ("Busiest cascade frame, CPU, update + render 1920x1080 landscape (true maximum)", "busiest_frame_ms", "ms",
         None, False),
        ("Cascade frames, 99th percentile, CPU, 1920x1080 landscape", "p99_frame_ms", "ms", None, False)],
    "BM_StartupToFirstDrawnFrameFirstStart": [
        ("Start-up to first drawn frame, headless with screenshot, first start (median)", "median_ms", "ms", 15,
         False),
        ("Start-up to first drawn frame, first start, CPU time (median)", "median_cpu_ms", "ms", None, False)],
    "BM_StartupToFirstDrawnFrameResumed": [
        ("Start-up to first drawn frame, headless with screenshot, resumed game (median)", "median_ms", "ms", 15,
         False),
        ("Start-up to first drawn frame, resumed game, CPU time (median)", "median_cpu_ms", "ms", None, False)],
    "BM_SaveScreenshot/540/960": [
        ("Screenshot of the first frame written as a PNG, 540x960 (median wall)", "median_ms", "ms", None, False)],
    "BM_SaveScreenshot/1080/1920": [
        ("Screenshot of the first frame written as a PNG, 1080x1920 (median wall)", "median_ms", "ms", None, False)],
    "BM_ProcessStart": [
        ("Process start alone (quarrow --version: loader and libraries), median wall", "median_ms", "ms", None,
         False),
        ("Process start alone, CPU time (median)", "median_cpu_ms", "ms", None, False)],
    "BM_ReferenceProcessStart": [
        ("Reference: start and exit of /bin/true, the machine's floor (median wall)", "median_ms", "ms", None,
         False)],
    "BM_HeadlessSessionPeakRss": [("Peak RSS, scripted headless session (40 bricks)", "peak_rss_MB", "MB", 60, False)],
    "BM_HeadlessSimulationSpeed/0": [
        ("Headless simulation speed, simulated s per wall s (median)", "simulated_per_wall_second", "x", 1300, True),
        ("Headless simulation speed, simulated s per CPU s (median)", "simulated_per_cpu_second", "x", None, False)],
    "BM_HeadlessSimulationSpeed/1": [
        ("Headless simulation speed --offline, simulated s per wall s (median)", "simulated_per_wall_second", "x",
         None, False),
        ("Headless simulation speed --offline, simulated s per CPU s (median)", "simulated_per_cpu_second", "x",
         None, False)],
    "BM_LandingCascade": [("Busiest landing-cascade frame, update only, CPU", "busiest_frame_us", "us", 1000, False)],
    "BM_CascadeFramesBesideHighValues/540/960": [
        ("Busiest cascade frame beside 16 bricks with series bars, CPU, 540x960", "busiest_frame_ms", "ms", None,
         False),
        ("Cascade frames beside series bars, 99th percentile, CPU, 540x960", "p99_frame_ms", "ms", None, False)],
    "BM_CascadeFramesBesideHighValues/2160/3840": [
        ("Busiest cascade frame beside 16 bricks with series bars, CPU, 2160x3840", "busiest_frame_ms", "ms", None,
         False),
        ("Cascade frames beside series bars, 99th percentile, CPU, 2160x3840", "p99_frame_ms", "ms", None, False)],
    "BM_CloudPushOfAGameRecord": [
        ("Cloud push of a full-board record (atomic write, 2 fsyncs), on the worker", "real", "ms", None, False)],
    "BM_CloudPushGameThreadShare": [
        ("Cloud push of a full-board record, the game thread's share, CPU", "real", "us", None, False)],
}
# Figures of tools/window_bench.py: (figure, key, unit, target); one set per renderer.
WINDOW_FIGURES = [
    ("start-up to first frame shown", "startup_ms", "ms", None),
    ("RSS after 5 s idle", "idle_rss_mb", "MiB", 30),
    ("threads", "threads", "", None),  # a count; shown with two decimals like the rest
    ("CPU while moving bricks for 3.5 s", "moving_cpu_s", "s", 0.05),
    ("busiest frame while moving, CPU", "busiest_frame_ms", "ms", None),
    ("busiest frame after the first one, before the first key press, CPU", "startup_busiest_frame_ms", "ms", None),
]
# The player's window as auto chooses it gets the targets; the accelerated renderer forced
# onto the same machine is shown beside it for comparison.
WINDOW_RUNS = [("auto", True), ("gpu", False)]
IDLE_FIGURE = "Idle CPU, window under Xvfb, nothing moving (14-24 s after the start)"
IDLE_TARGET = 0.01  # "0.00 %": at most a hundredth of a percent of one core
# The span before it, which still holds the cloud push of what the start wrote.
AFTER_START_FIGURE = "Idle CPU, window under Xvfb, 4-14 s after the start (the start's cloud push in it)"

TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def base_name(name):
    # "BM_X/540/960/iterations:5/manual_time" -> "BM_X/540/960"
    parts = [p for p in name.split("/") if not p.startswith("iterations:") and p not in ("manual_time", "real_time")]
    return "/".join(parts)


def convert(value, from_unit, to_unit):
    return value * TO_MICROSECONDS[from_unit] / TO_MICROSECONDS[to_unit]


def run_benchmark(path):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        out_path = out.name
    try:
        proc = subprocess.run([path, f"--benchmark_out={out_path}", "--benchmark_out_format=json"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if proc.returncode != 0:
            sys.stderr.write(proc.stdout)
            return None, f"{os.path.basename(path)} exited with status {proc.returncode}"
        with open(out_path, encoding="utf-8") as f:
            return json.load(f), None
    finally:
        os.unlink(out_path)


def rows_of(report, program):
    rows = []
    for b in report.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = base_name(b["name"])
        unit = b.get("time_unit", "ns")
        specs = FIGURES.get(name)
        if specs is None:
            rows.append({"figure": f"{program}: {b['name']} (CPU)", "value": b["cpu_time"], "unit": unit,
                         "target": None})
            continue
        for figure, what, shown_unit, target, at_least in specs:
            row = {"figure": figure, "unit": shown_unit, "target": target, "at_least": at_least}
            if what in ("cpu", "real"):
                row["value"] = convert(b["cpu_time" if what == "cpu" else "real_time"], unit, shown_unit)
            elif b.get(what) is None:
                row["value"] = None
                row["error"] = f"no counter {what}"
            else:
                row["value"] = b[what]
            rows.append(row)
    return rows


def run_window(script, binary, renderer, with_targets):
    label = f"Window under Xvfb, --renderer {renderer}"
    proc = subprocess.run([sys.executable, script, "--renderer", renderer, binary], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        reason = (proc.stderr.strip().splitlines() or ["no result"])[-1]
        kind = "skip" if proc.returncode == 77 else "error"
        return [{"figure": label, "value": None, "unit": "", "target": None, kind: reason}]
    values = dict(line.split("=", 1) for line in proc.stdout.splitlines() if "=" in line)
    path = values.get("path", "?")
    rows = []
    for figure, key, unit, target in WINDOW_FIGURES:
        value = values.get(key)
        rows.append({"figure": f"{label} ({path}): {figure}", "value": float(value) if value else None,
                     "unit": unit, "target": target if with_targets else None,
                     **({} if value else {"error": f"no {key}"})})
    return rows


def run_idle(script):
    """The idle check's two rows: the span after start-up (no target) and the idle one."""
    def rows(values=None, **why):
        values = values or {}
        return [{"figure": AFTER_START_FIGURE, "value": values.get("after_start"), "unit": "%", "target": None},
                {"figure": IDLE_FIGURE, "value": values.get("idle"), "unit": "%", "target": IDLE_TARGET, **why}]

    if shutil.which("xvfb-run") is None:
        return rows(skip="xvfb-run not installed")
    proc = subprocess.run(["bash", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    idle = re.search(r"idle_cpu_percent=([0-9.]+)", proc.stdout)
    after_start = re.search(r"after_start_cpu_percent=([0-9.]+)", proc.stdout)
    if proc.returncode == 77 or idle is None:
        reason = (proc.stderr.strip().splitlines() or ["no result"])[-1]
        return rows(skip=reason) if proc.returncode == 77 else rows(error=reason)
    return rows({"idle": float(idle.group(1)), "after_start": float(after_start.group(1)) if after_start else None})


def verdict(row):
    if "error" in row:
        return "FAIL (" + row["error"] + ")"
    if "skip" in row:
        return "skipped (" + row["skip"] + ")"
    if row["target"] is None:
        return "-"
    if row.get("at_least"):
        return "pass" if row["value"] >= row["target"] else "FAIL"
    return "pass" if row["value"] <= row["target"] else "FAIL"


def fmt_value(row):
    if row.get("value") is None:
        return "-"
    v = row["value"]
    digits = 0 if v >= 100 else 1 if v >= 10 else 2 if v >= 0.1 else 3
    return f"{v:.{digits}f} {row['unit']}".rstrip()


def fmt_target(row):
    if row["target"] is None:
        return "-"
    return f"{'>=' if row.get('at_least') else '<='} {row['target']} {row['unit']}".rstrip()


def print_table(rows, markdown):
    header = ("Figure", "Measured", "Target", "Result")
    lines = [(r["figure"], fmt_value(r), fmt_target(r), verdict(r)) for r in rows]
    if markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "|".join(["---"] * 4) + "|")
        for line in lines:
            print("| " + " | ".join(line) + " |")
        return
    widths = [max(len(h), *(len(l[i]) for l in lines)) for i, h in enumerate(header)]
    rule = "-+-".join("-" * w for w in widths)
    print(" | ".join(h.ljust(w) for h, w in zip(header, widths)))
    print(rule)
    for line in lines:
        print(" | ".join(c.ljust(w) for c, w in zip(line, widths)))


def machine_line():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else float("nan")
    return (f"Machine: {model}, {os.cpu_count()} logical CPUs, load average {load:.1f} at the end "
            f"(times are CPU time or medians; a loaded machine raises them)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--idle-script", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "idle_cpu.sh"))
    parser.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    args = parser.parse_args()

    programs = sorted(p for p in os.listdir(args.build_dir)
                      if p.startswith("bench_") and os.access(os.path.join(args.build_dir, p), os.X_OK)
                      and os.path.isfile(os.path.join(args.build_dir, p)))
    if not programs:
        print(f"No benchmark programs in {args.build_dir}.", file=sys.stderr)
        return 1
    rows = []
    failed = False
    for program in programs:
        print(f"== {program}", file=sys.stderr, flush=True)
        report, error = run_benchmark(os.path.join(args.build_dir, program))
        if error:
            rows.append({"figure": program, "value": None, "unit": "", "target": None, "error": error})
            failed = True
            continue
        rows.extend(rows_of(report, program))
    tools = os.path.dirname(os.path.abspath(__file__))
    for renderer, with_targets in WINDOW_RUNS:
        print(f"== window, --renderer {renderer}", file=sys.stderr, flush=True)
        rows.extend(run_window(os.path.join(tools, "window_bench.py"), os.path.join(args.build_dir, "quarrow"),
                               renderer, with_targets))
    print("== idle check", file=sys.stderr, flush=True)
    rows.extend(run_idle(args.idle_script))

    # Figures in the order above, the window's and the idle check after them, the other
    # benchmarks last.
    order = {}
    for specs in FIGURES.values():
        for spec in specs:
            order.setdefault(spec[0], len(order))
    window_rank = len(order)
    rows.sort(key=lambda r: order.get(r["figure"], window_rank if r["figure"].startswith("Window") or
                                      r["figure"] in (IDLE_FIGURE, AFTER_START_FIGURE) else window_rank + 1))
    print()
    print(machine_line(), flush=True)
    print()
    print_table(rows, args.markdown)
    missed = [r for r in rows if verdict(r).startswith("FAIL")]
    return 1 if failed or missed else 0


if __name__ == "__main__":
    sys.exit(main())
