#!/usr/bin/env python3
"""Draws the booster icons as PNG files: Booster<name>.png, 128 x 128, white on transparent,
anti-aliased, for the bar buttons and the buy panel (the game tints them with the theme).

    Undo                 an arrow turning back over the top, anticlockwise
    ClearBrick           a brick with a cross cut out of it
    ClearNumber          three bricks with the same pip, and one empty cell
    Explosion            a bomb with a lit fuse
    ClearHorizontalLine  two rows of bricks around a double arrow, left and right
    ClearVerticalLine    the same turned upright

Bold strokes and few parts, so that each reads at 40 pixels on the bar. Standard library
only; shares the drawing helpers of make_number_sprites.py.
Usage: tools/make_booster_icons.py [--out DIR] (default assets/Sprites).
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_number_sprites import regular_polygon, sd_circle, sd_polygon, sd_round_box, sd_segment, write_png  # noqa: E402

SIZE = 128
C = SIZE / 2


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, *holes):
    """shape with holes taken out of it."""
    return lambda x, y: max(shape(x, y), -min(h(x, y) for h in holes))


def box(cx, cy, half, radius):
    return lambda x, y: sd_round_box(x, y, cx, cy, half, radius)


def circle(cx, cy, r):
    return lambda x, y: sd_circle(x, y, cx, cy, r)


def segment(ax, ay, bx, by, width):
    return lambda x, y: sd_segment(x, y, ax, ay, bx, by, width / 2)


def polygon(pts):
    return lambda x, y: sd_polygon(x, y, pts)


def arc(cx, cy, radius, start, end, width):
    """A stroke along the circle from angle start to end (radians, anticlockwise on screen,
    0 pointing right), flat ends."""
    span = (end - start) % (2 * math.pi)

    def sd(x, y):
        ang = math.atan2(cy - y, x - cx)  # screen y grows downwards
        rel = (ang - start) % (2 * math.pi)
        ring = abs(math.hypot(x - cx, y - cy) - radius) - width / 2
        if rel <= span:
            return ring
        ends = [(cx + radius * math.cos(a), cy - radius * math.sin(a)) for a in (start, end)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2 + 0.0
    return sd


def arrow_head(tipx, tipy, dirx, diry, length, half_width):
    """A triangle pointing along (dirx, diry)."""
    n = math.hypot(dirx, diry)
    dx, dy = dirx / n, diry / n
    bx, by = tipx - dx * length, tipy - dy * length
    return polygon([(tipx, tipy), (bx - dy * half_width, by + dx * half_width),
                    (bx + dy * half_width, by - dx * half_width)])


def undo():
    cx, cy, r, w = C + 8, C + 14, 32, 13
    # Over the top from the right to the left, then the head points down at the left end.
    ring = arc(cx, cy, r, math.radians(-40), math.radians(180), w)
    head = arrow_head(cx - r, cy + 22, 0, 1, 30, 22)
    return [union(ring, head)]


def clear_brick():
    brick = box(C, C, 46, 16)
    bar = 9
    cross = union(segment(C - 22, C - 22, C + 22, C + 22, bar * 2), segment(C - 22, C + 22, C + 22, C - 22, bar * 2))
    return [cut(brick, cross)]


def clear_number():
    shapes = []
    half, gap = 24, 8
    spots = [(-1, -1), (1, -1), (-1, 1)]
    for sx, sy in spots:
        cx, cy = C + sx * (half + gap / 2), C + sy * (half + gap / 2)
        shapes.append(cut(box(cx, cy, half, 9), circle(cx, cy, 9)))
    cx, cy = C + (half + gap / 2), C + (half + gap / 2)
    shapes.append(lambda x, y, cx=cx, cy=cy: abs(sd_round_box(x, y, cx, cy, half - 3, 8)) - 3)
    return shapes


def explosion():
    bx, by, r = C - 8, C + 12, 38
    body = circle(bx, by, r)
    shine = circle(bx - 14, by - 14, 8)
    neck = box(bx + 24, by - 24, 11, 4)
    fuse = arc(bx + 44, by - 30, 16, math.radians(100), math.radians(180), 6)
    spark_c = (bx + 44 - 2, by - 30 - 18)
    star = []
    for k in range(8):
        a = k * math.pi / 4
        ro = 15 if k % 2 == 0 else 10
        star.append(segment(spark_c[0], spark_c[1], spark_c[0] + ro * math.cos(a), spark_c[1] + ro * math.sin(a), 5))
    return [cut(union(body, neck), shine), fuse] + star


def lines(vertical):
    def place(u, v):
        return (v, u) if vertical else (u, v)

    shapes = []
    half, step = 13, 36
    for row in (-1, 1):
        for col in (-1, 0, 1):
            x, y = place(C + col * step, C + row * step)
            shapes.append(box(x, y, half, 6))
    ax, ay = place(C - 44, C)
    bx, by = place(C + 44, C)
    shapes.append(segment(ax, ay, bx, by, 12))
    d = (1, 0) if not vertical else (0, 1)
    shapes.append(arrow_head(*place(C + 60, C), d[0], d[1], 22, 17))
    shapes.append(arrow_head(*place(C - 60, C), -d[0], -d[1], 22, 17))
    return shapes


ICONS = {
    "Undo": undo,
    "ClearBrick": clear_brick,
    "ClearNumber": clear_number,
    "Explosion": explosion,
    "ClearHorizontalLine": lambda: lines(False),
    "ClearVerticalLine": lambda: lines(True),
}


def render(shapes):
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            d = min(s(x + 0.5, y + 0.5) for s in shapes)
            a = min(1.0, max(0.0, 0.5 - d))
            row += bytes((255, 255, 255, int(round(a * 255))))
        rows.append(bytes(row))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets", "Sprites"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in ICONS.items():
        path = os.path.join(args.out, "Booster" + name + ".png")
        write_png(path, SIZE, SIZE, render(make()))
        print(path)


if __name__ == "__main__":
    main()
