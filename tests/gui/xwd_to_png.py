#!/usr/bin/env python3
"""Converts the XWD frame buffer that Xvfb keeps with -fbdir into a PNG, optionally cropped,
and reports whether the picture is blank.

    xwd_to_png.py SCREEN.xwd OUT.png [X Y WIDTH HEIGHT]

Exit status: 0 written and not blank, 2 written but of (nearly) one colour, 1 unreadable input.
Only the standard library is used, so the check needs no image package."""

import struct
import sys
import zlib


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise ValueError("too short for an XWD header")
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        raise ValueError("not an XWD version 7 file")
    width, height = fields[4], fields[5]
    byte_order = fields[7]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        raise ValueError("only 32-bit pixels are handled, not %d" % bits_per_pixel)
    offset = header_size + 12 * ncolors
    pixels = data[offset:offset + bytes_per_line * height]
    if len(pixels) < bytes_per_line * height:
        raise ValueError("pixel data cut short")
    return width, height, bytes_per_line, "<" if byte_order == 0 else ">", masks, pixels


def shift_of(mask):
    shift = 0
    while mask and not (mask >> shift) & 1:
        shift += 1
    return shift


def to_rgb_rows(xwd, crop):
    width, height, stride, order, masks, pixels = xwd
    x0, y0, w, h = crop if crop else (0, 0, width, height)
    x0, y0 = max(0, x0), max(0, y0)
    w, h = min(w, width - x0), min(h, height - y0)
    shifts = [shift_of(m) for m in masks]
    rows = []
    for y in range(y0, y0 + h):
        line = pixels[y * stride + 4 * x0:y * stride + 4 * (x0 + w)]
        words = struct.unpack(order + "%dI" % w, line)
        row = bytearray()
        for p in words:
            row += bytes(((p & masks[0]) >> shifts[0], (p & masks[1]) >> shifts[1], (p & masks[2]) >> shifts[2]))
        rows.append(bytes(row))
    return w, h, rows


def write_png(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (3, 7):
        print(__doc__.strip(), file=sys.stderr)
        return 1
    try:
        xwd = read_xwd(argv[1])
    except (OSError, ValueError) as error:
        print("cannot read %s: %s" % (argv[1], error), file=sys.stderr)
        return 1
    crop = tuple(int(v) for v in argv[3:7]) if len(argv) == 7 else None
    w, h, rows = to_rgb_rows(xwd, crop)
    write_png(argv[2], w, h, rows)
    colours = set()
    for r in rows[::4]:
        for i in range(0, len(r), 12):
            colours.add(r[i:i + 3])
    print("%s: %d x %d, %d distinct colours sampled" % (argv[2], w, h, len(colours)))
    return 0 if len(colours) > 16 else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
