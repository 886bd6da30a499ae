#!/usr/bin/env python3
"""Writes the picture of the installer's finish page: the program's 32 x 32 icon, drawn at twice its
size and centred near the top of the page's left panel, on the page's white.
  finish_bitmap.py <icon.png> <out.bmp>
Only what the project's icon is: an 8-bit palette PNG, not interlaced, with or without tRNS."""
import struct
import sys
import zlib

WIDTH, HEIGHT, SCALE, TOP = 164, 314, 2, 40


def chunks(data):
    offset = 8
    while offset < len(data):
        (length,) = struct.unpack_from(">I", data, offset)
        kind = data[offset + 4 : offset + 8]
        yield kind, data[offset + 8 : offset + 8 + length]
        offset += 12 + length


def icon_pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    palette, alpha, compressed = [], [], b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 3 or interlace != 0:
                sys.exit(f"{path}: not an 8-bit palette PNG without interlacing")
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = list(body)
        elif kind == b"IDAT":
            compressed += body
    raw = zlib.decompress(compressed)
    rows, previous = [], bytes(width)
    for y in range(height):
        start = y * (width + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + width])
        for x in range(width):
            left = line[x - 1] if x else 0
            up = previous[x]
            corner = previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + predictor) & 0xFF
        rows.append([(*palette[i], alpha[i] if i < len(alpha) else 255) for i in line])
        previous = bytes(line)
    return rows


def main():
    icon = icon_pixels(sys.argv[1])
    size = len(icon) * SCALE
    left = (WIDTH - size) // 2
    stride = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom-up, as a BMP stores it
        row = bytearray()
        for x in range(WIDTH):
            r = g = b = 255
            iy, ix = (y - TOP) // SCALE, (x - left) // SCALE
            if 0 <= y - TOP < size and 0 <= x - left < size:
                ir, ig, ib, ia = icon[iy][ix]
                r, g, b = ((c * ia + 255 * (255 - ia)) // 255 for c in (ir, ig, ib))
            row += bytes((b, g, r))
        pixels += row + bytes(stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    open(sys.argv[2], "wb").write(header + info + pixels)


main()
