#!/usr/bin/env python3
"""Build the game's pictures from their text sources.

Each source in assets/pictures/src/ is a grid with one character per pixel, one line
per pixel row, top row first. A character is the hexadecimal index (0-9, a-f) of a
colour in the standard 16-colour palette below; the icon may also use '.' for a
transparent pixel.

Writes eight 51 x 51 uncompressed 4-bit BMP files and the 32 x 32 4-bit icon into the
output directory (assets/pictures/ by default). picHeroineRight.bmp has no source of
its own: it is the left-right mirror of picHeroineLeft. The output depends on nothing
but the sources, so a rebuild reproduces the committed files byte for byte.

Usage: make_pictures.py [--out DIR]
"""

import argparse
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES_DIR = os.path.normpath(os.path.join(HERE, "..", "pictures"))
SOURCE_DIR = os.path.join(PICTURES_DIR, "src")

# The standard 16-colour palette, in index order, as (red, green, blue).
PALETTE = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 maroon
    (0, 128, 0),      # 2 green
    (128, 128, 0),    # 3 olive
    (0, 0, 128),      # 4 navy
    (128, 0, 128),    # 5 purple
    (0, 128, 128),    # 6 teal
    (128, 128, 128),  # 7 grey
    (192, 192, 192),  # 8 silver
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 lime
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 magenta
    (0, 255, 255),    # 14 cyan
    (255, 255, 255),  # 15 white
]

TRANSPARENT = "."
SPRITE_SIZE = 51
ICON_SIZE = 32
PIXELS_PER_METRE = 3780  # 96 dots per inch

# (source, output): the 51 x 51 sprites drawn in a source of their own.
SPRITES = [
    ("picHeroineFront", "picHeroineFront"),
    ("picHeroineLeft", "picHeroineLeft"),
    ("picHeroineHit", "picHeroineHit"),
    ("picEnemy0", "picEnemy0"),
    ("picEnemy1", "picEnemy1"),
    ("picEnemy2", "picEnemy2"),
    ("picEnemy3", "picEnemy3"),
]
# (output, source it mirrors left to right)
MIRRORED = [("picHeroineRight", "picHeroineLeft")]
ICON = "iconHeroine"


class SourceError(Exception):
    """A picture source that cannot be turned into a picture."""


def read_grid(path, size, allow_transparent):
    """Read a size x size grid; each cell is a palette index, or None if transparent."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise SourceError(f"{path}: cannot read: {e.strerror}") from None
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError as e:
        raise SourceError(f"{path}: byte {e.start}: not plain ASCII text") from None
    if "\r" in text:
        raise SourceError(f"{path}: has CR LF line endings; write plain LF lines")
    if text.endswith("\n"):
        text = text[:-1]
    lines = text.split("\n")
    if len(lines) != size:
        raise SourceError(f"{path}: has {len(lines)} rows, expected {size}")
    allowed = "0123456789abcdef" + (TRANSPARENT if allow_transparent else "")
    grid = []
    for row, line in enumerate(lines, start=1):
        if len(line) != size:
            raise SourceError(
                f"{path}:{row}: row has {len(line)} pixels, expected {size}")
        cells = []
        for column, ch in enumerate(line, start=1):
            if ch == TRANSPARENT and not allow_transparent:
                raise SourceError(
                    f"{path}:{row}:{column}: transparent pixel '.' in a picture "
                    f"that has no mask; only the icon may use it")
            if ch not in allowed:
                raise SourceError(
                    f"{path}:{row}:{column}: invalid pixel {ch!r}; "
                    f"expected one of {allowed!r}")
            cells.append(None if ch == TRANSPARENT else int(ch, 16))
        grid.append(cells)
    return grid


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def row_stride(width, bits):
    """Bytes per stored row: width * bits rounded up to whole 32-bit words."""
    return (width * bits + 31) // 32 * 4


def packed_rows(grid, bits, value_of):
    """A bitmap of `bits` per pixel, bottom row first, each row padded to 32-bit words;
    value_of(index) is what a cell stores."""
    width = len(grid[0])
    stride = row_stride(width, bits)
    per_byte = 8 // bits
    out = bytearray()
    for cells in reversed(grid):
        row = bytearray(stride)
        for x, index in enumerate(cells):
            shift = (per_byte - 1 - x % per_byte) * bits
            row[x // per_byte] |= value_of(index) << shift
        out += row
    return bytes(out)


def colour_rows(grid):
    """The 4-bit colour bitmap; transparent pixels store colour 0."""
    return packed_rows(grid, 4, lambda index: 0 if index is None else index)


def mask_rows(grid):
    """The 1-bit AND mask; a set bit marks a transparent pixel."""
    return packed_rows(grid, 1, lambda index: 1 if index is None else 0)


def info_header(width, height, image_size):
    """BITMAPINFOHEADER for a 4-bit BI_RGB image with all 16 palette entries."""
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size,
                       PIXELS_PER_METRE, PIXELS_PER_METRE, len(PALETTE), 0)


def bmp_bytes(grid):
    size = len(grid)
    pixels = colour_rows(grid)
    palette = palette_bytes()
    offset = 14 + 40 + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return file_header + info_header(size, size, len(pixels)) + palette + pixels


def ico_bytes(grid):
    size = len(grid)
    colours = colour_rows(grid)
    mask = mask_rows(grid)
    # An icon image stores its height doubled: the colour bitmap and the mask.
    image = (info_header(size, 2 * size, len(colours) + len(mask)) + palette_bytes()
             + colours + mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    offset = len(directory) + 16
    entry = struct.pack("<BBBBHHII", size, size, len(PALETTE), 0, 1, 4, len(image),
                        offset)
    return directory + entry + image


def mirrored(grid):
    return [list(reversed(cells)) for cells in grid]


def build(source_dir):
    """All nine pictures as {file name: bytes}."""
    grids = {}
    outputs = {}
    for source, output in SPRITES:
        grid = read_grid(os.path.join(source_dir, source + ".txt"), SPRITE_SIZE,
                         allow_transparent=False)
        grids[source] = grid
        outputs[output + ".bmp"] = bmp_bytes(grid)
    for output, source in MIRRORED:
        outputs[output + ".bmp"] = bmp_bytes(mirrored(grids[source]))
    icon = read_grid(os.path.join(source_dir, ICON + ".txt"), ICON_SIZE,
                     allow_transparent=True)
    outputs[ICON + ".ico"] = ico_bytes(icon)
    return outputs


def main(argv):
    parser = argparse.ArgumentParser(
        description="Build the game's BMP pictures and icon from their text sources.")
    parser.add_argument("--out", default=PICTURES_DIR,
                        help="directory to write the pictures into (default: %(default)s)")
    parser.add_argument("--src", default=SOURCE_DIR,
                        help="directory holding the sources (default: %(default)s)")
    args = parser.parse_args(argv)
    try:
        outputs = build(args.src)
    except SourceError as e:
        print(f"make_pictures: {e}", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for name in sorted(outputs):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(outputs[name])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
