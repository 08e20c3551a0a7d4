#!/usr/bin/env python3
"""Rewrites an 8-bit RGB or RGBA PNG losslessly and smaller: each row gets the filter that
suits it best, the image data is deflated at the highest level, and an alpha channel that is
opaque everywhere is dropped. The game's own screenshots are written for speed, not size; the
README's pictures go through this to stay small.

Usage: tools/shrink_png.py IN.png [OUT.png]   (OUT defaults to IN)
"""
import struct
import sys
import zlib


def chunks(data):
    i = 8
    while i < len(data):
        n = struct.unpack(">I", data[i:i + 4])[0]
        yield data[i + 4:i + 8], data[i + 8:i + 8 + n]
        i += 12 + n


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def predictors(row, prev, bpp, x):
    a = row[x - bpp] if x >= bpp else 0
    b = prev[x]
    c = prev[x - bpp] if x >= bpp else 0
    return (0, a, b, (a + b) >> 1, paeth(a, b, c))


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s: not a PNG file" % path)
    header, idat = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("%s: only 8-bit RGB or RGBA PNGs without interlacing are handled" % path)
    bpp = 3 if colour == 2 else 4
    stride = w * bpp
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            row[x] = (row[x] + predictors(row, prev, bpp, x)[kind]) & 255
        rows.append(row)
        prev = row
    return w, h, colour, rows, len(data)


def write(path, w, h, colour, rows):
    bpp = 3 if colour == 2 else 4
    stride = w * bpp
    out, prev = bytearray(), bytearray(stride)
    for row in rows:
        best = None
        for kind in range(5):
            line = bytearray((row[x] - predictors(row, prev, bpp, x)[kind]) & 255 for x in range(stride))
            score = sum(v if v < 128 else 256 - v for v in line)
            if best is None or score < best[0]:
                best = (score, kind, line)
        out.append(best[1])
        out += best[2]
        prev = row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(out), 9)) + chunk(b"IEND", b""))
    open(path, "wb").write(png)
    return len(png)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    src = sys.argv[1]
    w, h, colour, rows, before = read(src)
    if colour == 6 and all(row[x] == 255 for row in rows for x in range(3, len(row), 4)):
        rows = [bytearray(v for i, v in enumerate(row) if i % 4 != 3) for row in rows]
        colour = 2
    after = write(sys.argv[2] if len(sys.argv) == 3 else src, w, h, colour, rows)
    print("%s: %d -> %d bytes" % (src, before, after))


if __name__ == "__main__":
    main()
