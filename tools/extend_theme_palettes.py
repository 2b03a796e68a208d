#!/usr/bin/env python3
"""Extends every theme's brick palettes to one colour per value 2^1 ... 2^60.

Each theme in assets/Themes/ThemesCollection*.json authors its first 22 entries of
spriteColors, labelColors and buttonColors (2 ... 2^22); this script derives entries 22 ... 59
from them and writes the files back, leaving the authored entries and everything else as
they are. A picture theme's label collection grows the same way (Pips01 ... Pips60; the
pictures themselves come from tools/make_number_sprites.py).

Entry k (k >= 22) is derived from authored entry k mod 22: its hue in CIELAB is turned and
its lightness moved by at most 12, so the new colours keep the theme's lightness and
saturation, its character. Of the candidate turns, the one chosen lies farthest (CIE76)
from every entry before it, under these rules:
  - the brick label stays readable: a contrast of at least 3.1 between the body and the
    label (the fixed grey of text labels, or the picture's tint in labelColors);
  - in a theme marked colorBlindSafe, the body also stays apart from the bodies of its own
    series (entries 0-21, 22-43, 44-59) as seen with protanopia, deuteranopia and
    tritanopia; bricks of different series are told apart by the bars the brick draws.
A picture theme's body and tint of one entry take the same turn. A theme whose buttonColors
are its spriteColors keeps them equal; other button palettes are derived on their own.

Standard library only; deterministic, so a second run changes nothing.
Usage: tools/extend_theme_palettes.py [--check] [FILE ...]   (default: every collection)
--check writes nothing and fails when a file is not as this script would write it.
"""

import argparse
import glob
import json
import math
import os
import re
import sys

AUTHORED = 22  # entries a theme authors; also the length of a series of brick looks
TOTAL = 60  # colour indices 0 ... 59: the values 2^1 ... 2^60
TURNS = range(0, 360, 3)  # candidate hue turns, degrees
SHIFTS = (0, -3, 3, -6, 6, -9, 9, -12)  # candidate lightness moves, CIELAB L*
MIN_CONTRAST = 3.1
TEXT_LABEL = (0.9, 0.9, 0.9)  # the brick's text label colour, whatever the theme

# Colour vision deficiencies at full severity (Machado, Oliveira and Fernandes 2009), as
# matrices on linear RGB: the same ones the theme tests use.
DEFICIENCIES = (
    ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998)),
    ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881)),
    ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602), (0.004733, 0.691367, 0.303900)),
)


# --- colour ---------------------------------------------------------------------------------

def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(v):
    return 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


def parse_hex(text):
    return tuple(int(text[i:i + 2], 16) / 255 for i in (1, 3, 5))


def format_hex(rgb):
    return "#%02X%02X%02X" % tuple(int(round(min(1.0, max(0.0, v)) * 255)) for v in rgb)


def _f(t):
    return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116


def _f_inverse(t):
    return t ** 3 if t ** 3 > 216 / 24389 else (116 * t - 16) / (24389 / 27)


def linear_to_lab(r, g, b):
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883
    return (116 * _f(y) - 16, 500 * (_f(x) - _f(y)), 200 * (_f(y) - _f(z)))


def lab(rgb):
    return linear_to_lab(*(to_linear(c) for c in rgb))


def lab_to_linear(lightness, a, b):
    fy = (lightness + 16) / 116
    x = _f_inverse(fy + a / 500) * 0.95047
    y = _f_inverse(fy)
    z = _f_inverse(fy - b / 200) * 1.08883
    return (3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z)


def luminance(rgb):
    r, g, b = (to_linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(x, y):
    a, b = luminance(x) + 0.05, luminance(y) + 0.05
    return max(a, b) / min(a, b)


def simulated_lab(rgb, matrix):
    v = [to_linear(c) for c in rgb]
    seen = [min(1.0, max(0.0, sum(matrix[i][j] * v[j] for j in range(3)))) for i in range(3)]
    # Back to sRGB and on to CIELAB, as the theme tests compare simulated colours.
    return lab(tuple(to_srgb(c) for c in seen))


def in_gamut(linear):
    return all(-1e-9 <= c <= 1 + 1e-9 for c in linear)


def turned(text, degrees, shift):
    """The colour with its CIELAB hue turned and lightness moved; chroma shrinks to fit sRGB."""
    lightness, a, b = lab(parse_hex(text))
    lightness = min(100.0, max(0.0, lightness + shift))
    chroma = math.hypot(a, b)
    hue = math.atan2(b, a) + math.radians(degrees)
    at = lambda c: lab_to_linear(lightness, c * math.cos(hue), c * math.sin(hue))
    low, high = 0.0, chroma
    if in_gamut(at(chroma)):
        low = chroma
    else:
        for _ in range(24):
            mid = (low + high) / 2
            low, high = (mid, high) if in_gamut(at(mid)) else (low, mid)
    return format_hex(tuple(to_srgb(min(1.0, max(0.0, c))) for c in at(low)))


# --- derivation -----------------------------------------------------------------------------

def series(index):
    return index // AUTHORED


def derive(bodies, tints, text_label, colour_blind_safe):
    """Extends bodies (and tints, entry by entry, when given) to TOTAL entries.

    text_label: the label is the fixed grey, not the tint. Returns the two lists."""
    bodies, tints = list(bodies[:AUTHORED]), (list(tints[:AUTHORED]) if tints is not None else None)
    base_bodies, base_tints = list(bodies), (list(tints) if tints is not None else None)
    body_labs = [lab(parse_hex(c)) for c in bodies]
    tint_labs = [lab(parse_hex(c)) for c in tints] if tints is not None else []
    seen = [[simulated_lab(parse_hex(c), m) for c in bodies] for m in DEFICIENCIES] if colour_blind_safe else []
    for k in range(len(bodies), TOTAL):
        source = k % len(base_bodies)
        best = None
        for degrees in TURNS:
            for shift in SHIFTS:
                body = turned(base_bodies[source], degrees, shift)
                rgb = parse_hex(body)
                tint = turned(base_tints[source], degrees, shift) if base_tints is not None else None
                label = TEXT_LABEL if text_label or tint is None else parse_hex(tint)
                if contrast(label, rgb) < MIN_CONTRAST:
                    continue
                body_lab = lab(rgb)
                score = min(math.dist(body_lab, q) for q in body_labs)
                if tint is not None:
                    tint_lab = lab(parse_hex(tint))
                    score = min(score, min(math.dist(tint_lab, q) for q in tint_labs))
                for n, matrix in enumerate(DEFICIENCIES if colour_blind_safe else ()):
                    as_seen = simulated_lab(rgb, matrix)
                    same_series = [q for j, q in enumerate(seen[n]) if series(j) == series(k)]
                    if same_series:
                        score = min(score, min(math.dist(as_seen, q) for q in same_series))
                key = (score, -abs(shift))
                if best is None or key > best[0]:
                    best = (key, body, tint)
        if best is None:
            raise SystemExit("no readable colour derives from entry %d (%s)" % (source, base_bodies[source]))
        _, body, tint = best
        bodies.append(body)
        body_labs.append(lab(parse_hex(body)))
        if tints is not None:
            tints.append(tint)
            tint_labs.append(lab(parse_hex(tint)))
        for n, matrix in enumerate(DEFICIENCIES if colour_blind_safe else ()):
            seen[n].append(simulated_lab(parse_hex(body), matrix))
    return bodies, tints


def extended_pictures(names):
    """Pips01 ... Pips22 → Pips01 ... Pips60; other namings are left alone."""
    match = re.fullmatch(r"(.*?)(\d+)", names[0]) if names else None
    if match is None:
        return names
    prefix, width = match.group(1), len(match.group(2))
    if names != ["%s%0*d" % (prefix, width, i + 1) for i in range(len(names))]:
        return names
    return ["%s%0*d" % (prefix, width, i + 1) for i in range(max(len(names), TOTAL))]


def extend_theme(theme):
    pictures = theme["label"]["labelType"] == "Sprite"
    safe = bool(theme.get("colorBlindSafe", False))
    buttons_are_bodies = theme["buttonColors"][:AUTHORED] == theme["spriteColors"][:AUTHORED]
    bodies, tints = derive(theme["spriteColors"], theme["labelColors"], not pictures, safe)
    theme["spriteColors"], theme["labelColors"] = bodies, tints
    if buttons_are_bodies:
        theme["buttonColors"] = list(bodies)
    else:
        theme["buttonColors"], _ = derive(theme["buttonColors"], None, True, False)
    collection = theme["label"].get("collection")
    if pictures and collection:
        theme["label"]["collection"] = extended_pictures(collection)


def format_collection(root):
    """The collections' own layout: one line per theme field."""
    lines = ["{", '  "themes": [']
    for t, theme in enumerate(root["themes"]):
        lines.append("    {")
        items = list(theme.items())
        for i, (key, value) in enumerate(items):
            comma = "," if i + 1 < len(items) else ""
            lines.append("      %s: %s%s" % (json.dumps(key), json.dumps(value, ensure_ascii=True), comma))
        lines.append("    }" + ("," if t + 1 < len(root["themes"]) else ""))
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


def main():
    themes_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Themes")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail when a file is not as generated")
    parser.add_argument("files", nargs="*", help="collection files (default: every one)")
    args = parser.parse_args()
    files = args.files or sorted(glob.glob(os.path.join(themes_dir, "ThemesCollection*.json")))
    stale = []
    for path in files:
        with open(path, encoding="ascii") as f:
            before = f.read()
        root = json.loads(before)
        for theme in root["themes"]:
            extend_theme(theme)
        after = format_collection(root)
        if after == before:
            continue
        if args.check:
            stale.append(path)
        else:
            with open(path, "w", encoding="ascii") as f:
                f.write(after)
            print("wrote", os.path.relpath(path))
    if stale:
        print("not as generated:", " ".join(os.path.relpath(p) for p in stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
