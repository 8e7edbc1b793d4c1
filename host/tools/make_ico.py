#!/usr/bin/env python3
"""Write a Windows icon group file (.ico) from square RGBA PNGs.

Every entry is stored as an uncompressed 32-bit BGRA DIB (BITMAPINFOHEADER,
doubled height, bottom-up rows, then the 1-bit AND mask), the 256 px one
included: the host's own icon reader understands DIB entries only, so no
entry may be PNG-compressed.

Pixels are read with ImageMagick (`convert FILE RGBA:-`), so only the Python
standard library is needed besides that.

Usage: make_ico.py OUTPUT.ico INPUT.png [INPUT.png ...]
"""

import struct
import subprocess
import sys

ICONDIR = struct.Struct("<HHH")  # reserved, type (1 = icon), count
ICONDIRENTRY = struct.Struct("<BBBBHHII")  # w, h, colours, reserved, planes, bpp, size, offset
BITMAPINFOHEADER = struct.Struct("<IiiHHIIiiII")


def read_rgba(path):
    """Return (size, pixels) of a square PNG; pixels are RGBA rows, top row first."""
    dims = subprocess.run(
        ["identify", "-format", "%w %h", path + "[0]"],
        check=True, capture_output=True, text=True,
    ).stdout.split()
    width, height = int(dims[0]), int(dims[1])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"make_ico: {path} is {width}x{height}; need a square of 1 to 256 px")
    pixels = subprocess.run(
        ["convert", path, "-depth", "8", "RGBA:-"],
        check=True, capture_output=True,
    ).stdout
    if len(pixels) != width * height * 4:
        sys.exit(f"make_ico: {path}: expected {width * height * 4} bytes, got {len(pixels)}")
    return width, pixels


def dib_entry(size, rgba):
    """One icon image: header, BGRA rows bottom-up, then the AND mask."""
    row_bytes = size * 4
    xor = bytearray()
    for y in reversed(range(size)):
        row = bytearray(rgba[y * row_bytes:(y + 1) * row_bytes])
        row[0::4], row[2::4] = row[2::4], row[0::4]  # RGBA -> BGRA
        xor += row

    # The AND mask marks fully transparent pixels; rows are padded to 32 bits.
    # Systems that honour the alpha channel ignore it, older ones still use it.
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(mask_stride)
        for x in range(size):
            if rgba[(y * size + x) * 4 + 3] == 0:
                row[x >> 3] |= 0x80 >> (x & 7)
        mask += row

    header = BITMAPINFOHEADER.pack(
        BITMAPINFOHEADER.size,  # biSize
        size,                   # biWidth
        size * 2,               # biHeight: colour rows plus mask rows
        1,                      # biPlanes
        32,                     # biBitCount
        0,                      # biCompression = BI_RGB
        len(xor) + len(mask),   # biSizeImage
        0, 0, 0, 0,             # resolution and palette: unused
    )
    return header + bytes(xor) + bytes(mask)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    out_path, inputs = argv[1], argv[2:]

    images = sorted((read_rgba(p) for p in inputs), key=lambda item: item[0])
    sizes = [size for size, _ in images]
    if len(set(sizes)) != len(sizes):
        sys.exit(f"make_ico: duplicate sizes in {sizes}")
    entries = [(size, dib_entry(size, rgba)) for size, rgba in images]

    offset = ICONDIR.size + ICONDIRENTRY.size * len(entries)
    directory = bytearray(ICONDIR.pack(0, 1, len(entries)))
    for size, data in entries:
        byte_size = size % 256  # 256 is written as 0
        directory += ICONDIRENTRY.pack(byte_size, byte_size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)

    with open(out_path, "wb") as out:
        out.write(directory)
        for _, data in entries:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv)
