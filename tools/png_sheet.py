#!/usr/bin/env python3
"""Puts PNG screenshots side by side in one picture, optionally scaled down.

Usage: png_sheet.py OUT.png [--shrink N] [--gap PX] IN1.png IN2.png ...
Standard library only; reads the 8-bit, non-interlaced RGB/RGBA files the game writes.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0 or colour not in (2, 6):
                raise ValueError(f"{path}: only 8-bit non-interlaced RGB/RGBA is supported")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        ftype, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if ftype == 1:
                line[x] = (line[x] + a) & 0xFF
            elif ftype == 2:
                line[x] = (line[x] + b) & 0xFF
            elif ftype == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 0xFF
        rgb = bytearray()
        for x in range(width):
            rgb += line[x * channels:x * channels + 3]
        rows.append(rgb)
        prev = line
    return width, height, rows


def shrink(width, height, rows, n):
    out = []
    for y in range(0, height - n + 1, n):
        line = bytearray()
        for x in range(0, width - n + 1, n):
            for ch in range(3):
                total = sum(rows[y + dy][(x + dx) * 3 + ch] for dy in range(n) for dx in range(n))
                line.append(total // (n * n))
        out.append(line)
    return width // n, height // n, out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out, args, n, gap = argv[1], argv[2:], 1, 12
    while args and args[0].startswith("--"):
        if args[0] == "--shrink":
            n, args = int(args[1]), args[2:]
        elif args[0] == "--gap":
            gap, args = int(args[1]), args[2:]
        else:
            print(f"png_sheet.py: unknown option {args[0]}", file=sys.stderr)
            return 2
    pictures = [shrink(*read_png(p), n) if n > 1 else read_png(p) for p in args]
    height = max(h for _, h, _ in pictures)
    width = sum(w for w, _, _ in pictures) + gap * (len(pictures) - 1)
    background = bytes((255, 255, 255))
    rows = [bytearray(background * width) for _ in range(height)]
    x0 = 0
    for w, h, pic in pictures:
        for y in range(h):
            rows[y][x0 * 3:(x0 + w) * 3] = pic[y]
        x0 += w + gap
    write_png(out, width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
