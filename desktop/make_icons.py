#!/usr/bin/env python3
"""Writes the desktop icons from the window icon: the 32 x 32 picture of the heroine's face,
scaled up by whole factors (pixel art stays sharp) into PNG files with its transparency.

    python3 desktop/make_icons.py ICON.ico OUTPUT_DIR NAME

writes OUTPUT_DIR/<size>x<size>/apps/NAME.png for 32, 64, 128 and 256."""
import struct
import sys
import zlib
from pathlib import Path

SIZES = (32, 64, 128, 256)


def read_icon(path):
    """The icon's single 4-bit image as rows of (r, g, b, a), top row first."""
    data = Path(path).read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count < 1:
        raise SystemExit(f"{path}: not an icon file")
    width, height, _, _, _, bits, _, offset = struct.unpack_from("<BBBBHHII", data, 6)
    width, height = width or 256, height or 256
    header_size, _, double_height, _, depth = struct.unpack_from("<IiiHH", data, offset)
    if depth != 4 or double_height != 2 * height:
        raise SystemExit(f"{path}: expected one 4-bit image")
    palette_at = offset + header_size
    palette = [struct.unpack_from("<BBBB", data, palette_at + 4 * i)[:3][::-1] for i in range(16)]
    pixels_at = palette_at + 64
    colour_row = ((width * 4 + 31) // 32) * 4
    mask_row = ((width + 31) // 32) * 4
    mask_at = pixels_at + colour_row * height
    rows = []
    for y in range(height):
        stored = height - 1 - y  # bottom-up
        row = []
        for x in range(width):
            byte = data[pixels_at + stored * colour_row + x // 2]
            index = byte >> 4 if x % 2 == 0 else byte & 0x0F
            transparent = data[mask_at + stored * mask_row + x // 8] >> (7 - x % 8) & 1
            row.append((*palette[index], 0 if transparent else 255))
        rows.append(row)
    return rows


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    icon, out, name = sys.argv[1], Path(sys.argv[2]), sys.argv[3]
    rows = read_icon(icon)
    for size in SIZES:
        factor = size // len(rows)
        scaled = [[pixel for pixel in row for _ in range(factor)] for row in rows for _ in range(factor)]
        target = out / f"{size}x{size}" / "apps" / f"{name}.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png(scaled))


if __name__ == "__main__":
    main()
