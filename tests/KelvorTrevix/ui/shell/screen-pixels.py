#!/usr/bin/env python3
# Reads the screen Xvfb keeps as an XWD file (xvfb-run -s "-fbdir DIR": DIR/Xvfb_screen0) for
# the whole-flow tests that must see what is drawn.
#   screen-pixels.py SCREEN box X0 Y0 X1 Y1 RRGGBB [TOLERANCE]
#       prints the columns (x, one a line) of the box [X0, X1) × [Y0, Y1) that hold a pixel
#       of that colour, within TOLERANCE on each channel (default 6)
#   screen-pixels.py SCREEN digest X0 Y0 X1 Y1    prints a digest of the box's pixels, to tell
#       whether what is drawn there changed
#   screen-pixels.py SCREEN bands X0 Y0 X1 Y1 RRGGBB [TOLERANCE]
#       prints how many bands of rows of the box, apart from each other, hold a pixel of that
#       colour: the lines of a list whose lines each show that colour (an outline's method labels)
#   screen-pixels.py SCREEN png OUT.png    writes the screen as a PNG, to look at
import hashlib
import struct
import sys
import zlib


def read(path):
    with open(path, "rb") as source:
        data = source.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        sys.exit("screen-pixels: %d bits per pixel" % bits_per_pixel)
    start = header_size + 12 * ncolors
    red_shift, green_shift, blue_shift = 16, 8, 0
    endian = "<" if byte_order == 0 else ">"

    def pixel(x, y):
        value = struct.unpack_from(endian + "I", data, start + y * bytes_per_line + 4 * x)[0]
        return (value >> red_shift) & 255, (value >> green_shift) & 255, (value >> blue_shift) & 255

    return width, height, pixel


def main():
    width, height, pixel = read(sys.argv[1])
    if sys.argv[2] == "png":
        rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
        chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        with open(sys.argv[3], "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
        return
    x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
    if sys.argv[2] == "digest":
        box = bytes(c for y in range(max(0, y0), min(height, y1)) for x in range(max(0, x0), min(width, x1)) for c in pixel(x, y))
        print(hashlib.sha256(box).hexdigest())
        return
    want = tuple(int(sys.argv[7][i:i + 2], 16) for i in (0, 2, 4))
    tolerance = int(sys.argv[8]) if len(sys.argv) > 8 else 6
    matches = lambda x, y: all(abs(a - b) <= tolerance for a, b in zip(pixel(x, y), want))
    if sys.argv[2] == "bands":
        bands, inside = 0, False
        for y in range(max(0, y0), min(height, y1)):
            holds = any(matches(x, y) for x in range(max(0, x0), min(width, x1)))
            bands += holds and not inside
            inside = holds
        print(bands)
        return
    for x in range(max(0, x0), min(width, x1)):
        for y in range(max(0, y0), min(height, y1)):
            if all(abs(a - b) <= tolerance for a, b in zip(pixel(x, y), want)):
                print(x)
                break


main()
