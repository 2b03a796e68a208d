#!/usr/bin/env python3
"""Draws the brick number pictures and the sound button icons as PNG files.

Number pictures: PipsNN.png for the brick of 2^NN (NN = 01 ... 60, colour index NN - 1),
128 x 128, white on transparent, anti-aliased. The glyph counts in fives, like tally marks,
so a player reads a value without digits; the frame tells which five, and grows with the
value from a single line to a double line to a solid plate with the pips cut out:
    2 ... 32             1 ... 5 pips
    64 ... 1024          1 ... 5 pips inside a ring
    2048 ... 32768       1 ... 5 pips inside a rounded square
    65536 ... 2^20       1 ... 5 pips inside a diamond
    2^21 ... 2^25        1 ... 5 pips inside a hexagon
    2^26 ... 2^45        the same four frames, drawn double
    2^46 ... 2^60        1 ... 5 holes in a disc, a rounded square, a diamond
Icons: SoundOn.png (speaker with two waves) and SoundOff.png (speaker with a cross), 96 x 96.

Standard library only. Usage: tools/make_number_sprites.py [--out DIR] (default assets/Sprites).
"""

import argparse
import math
import os
import struct
import zlib

GLYPH_SIZE = 128
ICON_SIZE = 96
EXPONENTS = range(1, 61)


def write_png(path, width, height, rgba_rows):
    """rgba_rows: one bytes object of width * 4 bytes per row, top row first."""
    raw = b"".join(b"\x00" + row for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# --- signed distance functions: negative inside, in pixels -------------------------------

def sd_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_round_box(px, py, cx, cy, half, radius):
    qx = abs(px - cx) - half + radius
    qy = abs(py - cy) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def sd_segment(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(1.0, max(0.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def sd_polygon(px, py, pts):
    """Exact distance to a closed polygon, negative inside (even-odd rule)."""
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = min(d, sd_segment(px, py, ax, ay, bx, by, 0.0))
        if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


def regular_polygon(cx, cy, radius, sides, rotation):
    return [(cx + radius * math.cos(rotation + 2 * math.pi * k / sides),
             cy + radius * math.sin(rotation + 2 * math.pi * k / sides)) for k in range(sides)]


def outline(sd, width):
    """A stroke of the given width centred on the shape's edge."""
    return lambda x, y: abs(sd(x, y)) - width / 2


def sd_arc(px, py, cx, cy, radius, half_angle, width):
    """A stroke along the circle of radius, spanning +-half_angle around the +x axis, round caps."""
    ang = math.atan2(py - cy, px - cx)
    if abs(ang) <= half_angle:
        return abs(math.hypot(px - cx, py - cy) - radius) - width / 2
    ends = [(cx + radius * math.cos(s * half_angle), cy + radius * math.sin(s * half_angle)) for s in (-1, 1)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends) - width / 2


def render(size, shapes):
    """White picture with anti-aliased coverage of the union of shapes (callables x, y -> sd)."""
    rows = []
    for y in range(size):
        row = bytearray()
        py = y + 0.5
        for x in range(size):
            px = x + 0.5
            d = min(s(px, py) for s in shapes)
            a = min(1.0, max(0.0, 0.5 - d))
            row += bytes((255, 255, 255, int(round(a * 255))))
        rows.append(bytes(row))
    return rows


# --- the number glyphs ----------------------------------------------------------------------

DICE = {
    1: [(0, 0)],
    2: [(-1, 1), (1, -1)],
    3: [(-1, 1), (0, 0), (1, -1)],
    4: [(-1, -1), (-1, 1), (1, -1), (1, 1)],
    5: [(-1, -1), (-1, 1), (0, 0), (1, -1), (1, 1)],
}


def pip_centres(count, spread, rotate):
    c = GLYPH_SIZE / 2
    centres = []
    for gx, gy in DICE[count]:
        if rotate:  # turned by 45 degrees: the diamond's room lies along the axes
            gx, gy = (gx - gy) / math.sqrt(2), (gx + gy) / math.sqrt(2)
        centres.append((c + gx * spread, c + gy * spread))
    return centres


def frame_shape(kind):
    """The filled outline (negative inside) of frame kind 1 ring, 2 rounded square, 3 diamond,
    4 hexagon, at its single-line size."""
    c = GLYPH_SIZE / 2
    if kind == 1:
        return lambda x, y: sd_circle(x, y, c, c, 54.0)
    if kind == 2:
        return lambda x, y: sd_round_box(x, y, c, c, 53.0, 14.0)
    if kind == 3:
        diamond = regular_polygon(c, c, 60.0, 4, math.pi / 2)
        return lambda x, y: sd_polygon(x, y, diamond)
    hexagon = regular_polygon(c, c, 58.0, 6, math.pi / 2)
    return lambda x, y: sd_polygon(x, y, hexagon)


def glyph_shapes(exponent):
    tier, count = divmod(exponent - 1, 5)
    count += 1
    stroke = 7.0
    if tier == 0:
        return [lambda x, y, px=px, py=py: sd_circle(x, y, px, py, 13.0)
                for px, py in pip_centres(count, 30.0, False)]
    if tier <= 4:  # a single line
        kind = tier
        shapes = [outline(frame_shape(kind), stroke)]
        spread, pip = (20.0, 9.5) if kind == 3 else (19.0, 9.5)
    elif tier <= 8:  # a double line: the outer one as above, a second one inside it
        kind = tier - 4
        frame = frame_shape(kind)
        shapes = [outline(frame, stroke), outline(lambda x, y: frame(x, y) + 13.0, 5.0)]
        spread, pip = (15.0, 7.5) if kind == 3 else (14.5, 7.5)
    else:  # a solid plate with the pips cut out
        kind = tier - 8
        frame = frame_shape(kind)
        spread, pip = (21.0, 10.0) if kind == 3 else (20.0, 10.0)
        holes = pip_centres(count, spread, kind == 3)
        return [lambda x, y: max(frame(x, y), -min(sd_circle(x, y, px, py, pip) for px, py in holes))]
    for px, py in pip_centres(count, spread, kind == 3):
        shapes.append(lambda x, y, px=px, py=py: sd_circle(x, y, px, py, pip))
    return shapes


# --- the sound icons ------------------------------------------------------------------------

def speaker_shapes():
    # Drawn 1.5 px inside its outline and grown back by the offset: slightly rounded corners.
    body = [(15.5, 38.5), (28.5, 38.5), (46.5, 23.5), (46.5, 72.5), (28.5, 57.5), (15.5, 57.5)]
    return [lambda x, y: sd_polygon(x, y, body) - 1.5]


def sound_on_shapes():
    shapes = speaker_shapes()
    for radius in (14.0, 27.0):
        shapes.append(lambda x, y, r=radius: sd_arc(x, y, 50.0, 48.0, r, math.radians(48), 6.0))
    return shapes


def sound_off_shapes():
    shapes = speaker_shapes()
    shapes.append(lambda x, y: sd_segment(x, y, 60, 36, 84, 60, 3.5))
    shapes.append(lambda x, y: sd_segment(x, y, 60, 60, 84, 36, 3.5))
    return shapes


def main():
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sprites")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="folder for the PNG files")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for e in EXPONENTS:
        write_png(os.path.join(args.out, "Pips%02d.png" % e), GLYPH_SIZE, GLYPH_SIZE,
                  render(GLYPH_SIZE, glyph_shapes(e)))
    write_png(os.path.join(args.out, "SoundOn.png"), ICON_SIZE, ICON_SIZE, render(ICON_SIZE, sound_on_shapes()))
    write_png(os.path.join(args.out, "SoundOff.png"), ICON_SIZE, ICON_SIZE, render(ICON_SIZE, sound_off_shapes()))


if __name__ == "__main__":
    main()
