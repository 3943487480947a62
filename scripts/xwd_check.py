#!/usr/bin/env python3
"""Cuts a window out of an X screen dump (xwd -root), writes it as PNG and
checks board squares by their colour.

    xwd_check.py DUMP.xwd OUT.png X Y W H [CHECK ...]

X Y W H is the window on the screen. Each CHECK is KIND@CX,CY: the pixel
at (CX, CY) on the screen must look like KIND: green (the board's felt),
white or black (a disc). Exits with 1 and a line per failed check.
"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format, depth, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    ncolors = header[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported XWD dump (format %d, %d bits)" % (pixmap_format, bits_per_pixel))
    offset = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift_of(m) for m in (red_mask, green_mask, blue_mask)]

    def pixel(x, y):
        at = offset + y * bytes_per_line + x * step
        raw = data[at:at + step]
        if step == 3:
            raw = raw + b"\0" if order == "<" else b"\0" + raw
        value = struct.unpack(order + "I", raw)[0]
        return tuple((value & m) >> s for m, s in zip((red_mask, green_mask, blue_mask), shifts))

    return width, height, pixel


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def looks(kind, p):
    r, g, b = p
    if kind == "green":
        return g > r + 40 and g > b + 20
    if kind == "white":
        return max(p) - min(p) < 30 and min(p) > 170
    if kind == "black":
        return max(p) - min(p) < 30 and max(p) < 80
    raise ValueError("unknown kind " + kind)


def main(argv):
    if len(argv) < 7:
        print(__doc__, file=sys.stderr)
        return 2
    width, height, pixel = read_xwd(argv[1])
    x, y, w, h = (int(v) for v in argv[3:7])
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(width, x + w), min(height, y + h)
    if x1 <= x0 or y1 <= y0:
        print("the window is not on the screen", file=sys.stderr)
        return 1
    rows = [[pixel(cx, cy) for cx in range(x0, x1)] for cy in range(y0, y1)]
    write_png(argv[2], x1 - x0, y1 - y0, rows)
    failed = 0
    for check in argv[7:]:
        kind, at = check.split("@")
        cx, cy = (int(v) for v in at.split(","))
        p = pixel(cx, cy) if 0 <= cx < width and 0 <= cy < height else (0, 0, 0)
        if not looks(kind, p):
            print("pixel (%d, %d) is %s, not %s" % (cx, cy, p, kind), file=sys.stderr)
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
