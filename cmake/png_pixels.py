#!/usr/bin/env python3
"""Prints the size of an 8-bit RGB or RGBA PNG file, then the red, green and
blue of each pixel asked for ("x,y", from the top left), a line each:

    png_pixels.py shot.png 5,5 320,200   ->   640 400 / 5,5 30 38 48 / ...

Fails, naming the fault, on any other kind of file or a pixel outside it."""

import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, header, packed = 8, None, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        elif kind == b"IEND":
            break
    if header is None:
        sys.exit(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}: only 8-bit RGB or RGBA is read")
    step = 3 if colour == 2 else 4
    stride = width * step
    raw = zlib.decompress(packed)
    if len(raw) != height * (stride + 1):
        sys.exit(f"{path}: {len(raw)} bytes of pixels where {height * (stride + 1)} were due")
    rows, above = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = above[i], above[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
            elif kind != 0:
                sys.exit(f"{path}: row {y} has filter {kind}")
        rows.append(line)
        above = line
    return width, height, step, rows


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: png_pixels.py picture.png [x,y ...]")
    width, height, step, rows = read_png(sys.argv[1])
    print(width, height)
    for point in sys.argv[2:]:
        x, y = (int(v) for v in point.split(","))
        if not (0 <= x < width and 0 <= y < height):
            sys.exit(f"{sys.argv[1]}: pixel {point} is outside its {width} x {height}")
        print(point, *rows[y][x * step : x * step + 3])


main()
