#!/usr/bin/env python3
"""Plays the same headless cascade with two quarrow binaries, saving every frame as a PNG,
and checks that the two give the same pixels frame by frame: a change to the painter or
the repainter must not change a pixel.

Usage: tools/compare_frames.py BASELINE_QUARROW NEW_QUARROW [--size WxH ...] [--keep DIR]

The board is the crowded one of bench/render_frame_bench.cpp, where one dropped 2 merges
up the columns; the script saves the frames before the drop, every frame of the cascade,
and the menu opened over the board and closed again. Each frame is drawn as the game's
headless screenshots are drawn, repainting only what changed since the one before.
Exit status: 0 when every frame of every size is the same, 1 otherwise.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from png_sheet import read_png  # the RGB rows of a PNG the game writes

COLUMNS, ROWS = 5, 8


def cascade_record():
    cells = [0] * (COLUMNS * ROWS)
    for y in range(ROWS):
        cells[0 * ROWS + y] = 1 << (2 * y + 2)
        cells[1 * ROWS + y] = 1 << (2 * y + 3)
        cells[3 * ROWS + y] = 1 << (2 * y + 2)
        cells[4 * ROWS + y] = 1 << (2 * y + 3)
    cells[2 * ROWS + 0] = 2
    return ('{"score":0,"topScoreSimple":0,"topScoreInfinite":0,"field":[' + ",".join(map(str, cells)) +
            '],"nextBricks":[],"fieldSaves":[],"isGameOver":false,"themeId":"","saves":[],'
            '"currentBrickCoordsCoords":{"x":2,"y":7},"currentBrick":2,"highestBrick":0,"startIndex":1,'
            '"endIndex":3,"nextBrick":2}')


def script(frames_dir, cascade_frames):
    lines = []
    n = 0

    def shot():
        nonlocal n
        lines.append(f"screenshot {frames_dir}/{n:04d}.png")
        n += 1

    shot()
    for _ in range(3):
        lines.append("frames 1")
        shot()
    lines.append("key down")
    shot()
    for _ in range(cascade_frames):
        lines.append("frames 1")
        shot()
    lines.append("key escape")
    for _ in range(30):
        lines.append("frames 1")
        shot()
    lines.append("key escape")
    for _ in range(30):
        lines.append("frames 1")
        shot()
    return "\n".join(lines) + "\n"


def play(binary, size, work, name, cascade_frames):
    data = os.path.join(work, name + "-data")
    frames = os.path.join(work, name + "-frames")
    os.makedirs(frames)
    subprocess.run([binary, "--data-dir", data, "store", "set", "Corvane", cascade_record()], check=True,
                   stdout=subprocess.DEVNULL)
    path = os.path.join(work, name + ".script")
    with open(path, "w") as f:
        f.write(script(frames, cascade_frames))
    subprocess.run([binary, "--headless", "--offline", "--seed", "1", "--size", size, "--data-dir", data, "--script",
                    path], check=True, stdout=subprocess.DEVNULL)
    return frames


def first_difference(a_path, b_path):
    """None when the two PNGs hold the same pixels, else a description of the first change."""
    with open(a_path, "rb") as fa, open(b_path, "rb") as fb:
        if fa.read() == fb.read():
            return None
    wa, ha, rows_a = read_png(a_path)
    wb, hb, rows_b = read_png(b_path)
    if (wa, ha) != (wb, hb):
        return f"sizes {wa}x{ha} and {wb}x{hb}"
    for y in range(ha):
        if rows_a[y] != rows_b[y]:
            x = next(x for x in range(wa) if rows_a[y][3 * x:3 * x + 3] != rows_b[y][3 * x:3 * x + 3])
            return f"pixel ({x}, {y}) is {rows_a[y][3 * x:3 * x + 3].hex()} and {rows_b[y][3 * x:3 * x + 3].hex()}"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("baseline")
    parser.add_argument("new")
    parser.add_argument("--size", action="append", help="WxH (default: 540x960, 960x540, 1080x1920)")
    parser.add_argument("--cascade-frames", type=int, default=560)
    parser.add_argument("--keep", help="keep the frames in this directory")
    args = parser.parse_args()
    sizes = args.size or ["540x960", "960x540", "1080x1920"]
    work = args.keep or tempfile.mkdtemp(prefix="quarrow-frames-")
    failed = False
    try:
        for size in sizes:
            base = play(args.baseline, size, work, "baseline-" + size, args.cascade_frames)
            new = play(args.new, size, work, "new-" + size, args.cascade_frames)
            names = sorted(os.listdir(base))
            if names != sorted(os.listdir(new)):
                print(f"{size}: the two runs saved different frames")
                failed = True
                continue
            changed = 0
            for name in names:
                difference = first_difference(os.path.join(base, name), os.path.join(new, name))
                if difference is not None:
                    if changed == 0:
                        print(f"{size}: frame {name}: {difference}")
                    changed += 1
            print(f"{size}: {len(names)} frames, {changed} differ")
            failed = failed or changed > 0
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
