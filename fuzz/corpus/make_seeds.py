#!/usr/bin/env python3
"""Writes the seed files of the image fuzz targets: small valid images of
each kind the readers take, made here from nothing."""
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(w, h, color_type, filt, split):
    bpp = 3 if color_type == 2 else 1
    raw = b"".join(bytes([filt]) + bytes((x * 7 + y * 3) & 255 for x in range(w * bpp)) for y in range(h))
    z = zlib.compress(raw, 9)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, color_type, 0, 0, 0))
    if color_type == 3:
        out += chunk(b"PLTE", bytes(range(48)))
    out += chunk(b"tEXt", b"k\0v")
    for i in range(0, len(z), split):
        out += chunk(b"IDAT", z[i:i + split])
    return out + chunk(b"IEND", b"")


def xyz(w, h):
    raw = bytes(i % 256 for i in range(768)) + bytes((i * 5) & 255 for i in range(w * h))
    return b"XYZ1" + struct.pack("<HH", w, h) + zlib.compress(raw)


def bmp(w, h, bits, compression=0, pixels=None, top_down=False):
    colors = 1 << bits if bits <= 8 else 0
    stride = (w * bits + 31) // 32 * 4
    if pixels is None:
        pixels = bytes((i * 3) & 255 for i in range(stride * h))
    info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, bits, compression, len(pixels), 0, 0, 0, 0)
    palette = b"".join(bytes([i, i, 255 - i, 0]) for i in range(colors))
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def png_claiming(w, h):
    """A header claiming W x H over one tiny IDAT: far too short for its size."""
    head = struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(b"\0\0")) + chunk(b"IEND", b"")


seeds = {
    "png": {"indexed.png": png(5, 4, 3, 4, 1000), "split.png": png(7, 3, 3, 1, 5), "rgb.png": png(3, 2, 2, 3, 1000),
            "empty-ihdr.png": b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", b"") + chunk(b"IEND", b""),
            "too-big.png": png_claiming(16384, 16384)},
    "xyz": {"small.xyz": xyz(4, 3), "one.xyz": xyz(1, 1), "too-big.xyz": b"XYZ1" + struct.pack("<HH", 16384, 16384) + bytes(8)},
    "bmp": {
        "bottomup.bmp": bmp(5, 3, 8),
        "topdown.bmp": bmp(4, 2, 8, top_down=True),
        "rle8.bmp": bmp(4, 3, 8, 1, bytes([1, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 3, 5, 0, 1])),
        # Runs and deltas past the row's end, which the reader refuses.
        "rle8_overrun.bmp": bmp(4, 2, 8, 1, bytes([255, 7] * 64 + [0, 2, 200, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1])),
        "four.bmp": bmp(3, 2, 4),
        "rgb.bmp": bmp(2, 2, 24),
    },
}
for folder, files in seeds.items():
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(here, folder, name), "wb") as f:
            f.write(data)
