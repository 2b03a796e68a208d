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

# benchmark name -> (figure, value, unit, target, how): value is "cpu", "real" (the
# benchmark's time; manual-time benchmarks put their own measure there) or a counter name.
FIGURES = {
    "BM_StoreWritePerFallStep": ("Store write per fall step (SetString, file-backed WAL)", "cpu", "us", 50),
    "BM_SaveGameFullBoard": ("SaveGame, full 5x8 board (board -> record -> store)", "cpu", "us", None),
    "BM_LoadGameFullBoard": ("LoadGame, full 5x8 board (record -> live board)", "real", "us", None),
    "BM_ReadStoredRecordFullBoard": ("Stored record read and parsed, full board", "cpu", "us", None),
    "BM_BusiestCascadeFrame": ("Busiest cascade frame, CPU, update + render 540x960", "real", "ms", 2),
    "BM_StartupToFirstFrameFirstStart": ("Start-up to first frame, headless, first start", "real", "ms", 150),
    "BM_StartupToFirstFrameResumed": ("Start-up to first frame, headless, resumed game", "real", "ms", 150),
    "BM_HeadlessSessionPeakRss": ("Peak RSS, scripted headless session (40 bricks)", "peak_rss_MB", "MB", 60),
    "BM_LandingCascade": ("Busiest landing-cascade frame, update only", "busiest_frame_us", "us", 1000),
    "BM_CloudPushOfAGameRecord": ("Cloud push of a full-board record (atomic write, 2 fsyncs)", "real", "ms", None),
}
IDLE_FIGURE = "Idle CPU, window under Xvfb, nothing moving"
IDLE_TARGET = 1.0

TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def base_name(name):
    # "BM_X/iterations:5/manual_time" -> "BM_X"
    return name.split("/")[0]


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
        spec = FIGURES.get(name)
        if spec is None:
            rows.append({"figure": f"{program}: {b['name']} (CPU)", "value": b["cpu_time"], "unit": unit,
                         "target": None})
            continue
        figure, what, shown_unit, target = spec
        if what in ("cpu", "real"):
            value = convert(b["cpu_time" if what == "cpu" else "real_time"], unit, shown_unit)
        else:
            value = b.get(what)
            if value is None:
                rows.append({"figure": figure, "value": None, "unit": shown_unit, "target": target,
                             "error": f"no counter {what}"})
                continue
        rows.append({"figure": figure, "value": value, "unit": shown_unit, "target": target})
    return rows


def run_idle(script):
    if shutil.which("xvfb-run") is None:
        return {"figure": IDLE_FIGURE, "value": None, "unit": "%", "target": IDLE_TARGET,
                "skip": "xvfb-run not installed"}
    proc = subprocess.run(["bash", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    match = re.search(r"idle_cpu_percent=([0-9.]+)", proc.stdout)
    if proc.returncode == 77 or match is None:
        reason = (proc.stderr.strip().splitlines() or ["no result"])[-1]
        if proc.returncode == 77:
            return {"figure": IDLE_FIGURE, "value": None, "unit": "%", "target": IDLE_TARGET, "skip": reason}
        return {"figure": IDLE_FIGURE, "value": None, "unit": "%", "target": IDLE_TARGET, "error": reason}
    return {"figure": IDLE_FIGURE, "value": float(match.group(1)), "unit": "%", "target": IDLE_TARGET}


def verdict(row):
    if "error" in row:
        return "FAIL (" + row["error"] + ")"
    if "skip" in row:
        return "skipped (" + row["skip"] + ")"
    if row["target"] is None:
        return "-"
    return "pass" if row["value"] <= row["target"] else "FAIL"


def fmt_value(row):
    if row.get("value") is None:
        return "-"
    v = row["value"]
    digits = 0 if v >= 100 else 1 if v >= 10 else 2
    return f"{v:.{digits}f} {row['unit']}"


def fmt_target(row):
    return "-" if row["target"] is None else f"<= {row['target']} {row['unit']}"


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
    print("== idle check", file=sys.stderr, flush=True)
    rows.append(run_idle(args.idle_script))

    # Figures with targets first, in the order above; the rest after them.
    order = {spec[0]: i for i, spec in enumerate(FIGURES.values())}
    order[IDLE_FIGURE] = len(order)
    rows.sort(key=lambda r: order.get(r["figure"], len(order) + 1))
    print()
    print_table(rows, args.markdown)
    missed = [r for r in rows if verdict(r).startswith("FAIL")]
    return 1 if failed or missed else 0


if __name__ == "__main__":
    sys.exit(main())
