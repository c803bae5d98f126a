#!/usr/bin/env python3
"""Finishes the built site folder: the icons, the service worker, and (with --compress)
the precompressed copies a static host can send as they are.

    finish_site.py SITE_DIR [--compress]

- favicon.ico is the window icon itself (assets/pictures/iconHeroine.ico); icon-192.png
  and icon-512.png (the web app manifest's) and apple-touch-icon.png are the same heroine
  drawn from the icon's readable source, each pixel a square block, so she stays sharp.
- service-worker.js is platform/web/service_worker.js with the list of the site's files
  and a version made from their contents: when any file changes, so does the worker, and
  the browser fetches the site anew.
- --compress writes NAME.br (Brotli, where python3-brotli is installed) and NAME.gz
  (gzip) beside every file that compresses (not the fonts or pictures, which are
  compressed already).

Only the standard library is needed, and Brotli for the .br files.
"""

import gzip
import hashlib
import json
import os
import pathlib
import shutil
import struct
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent.parent
sys.path.insert(0, str(ROOT / "assets" / "tools"))
import make_pictures  # noqa: E402  the icon's source grid and the 16-colour palette

TEAL = (0, 128, 128)
# What the page fetches, or may fetch while it runs; the worker keeps these.
KEPT_SUFFIXES = (".html", ".js", ".css", ".wasm", ".woff2", ".webmanifest", ".png", ".ico")
COMPRESSED_SUFFIXES = (".html", ".js", ".css", ".wasm", ".webmanifest", ".ico")
WORKER = "service-worker.js"


def png(width, height, rows):
    """An RGBA PNG from rows of (r, g, b, a) pixels."""
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon_png(grid, size, block, background=None):
    """The icon grid drawn block x block pixels a cell, centred on a size x size square."""
    margin = (size - block * len(grid)) // 2
    clear = background + (255,) if background else (0, 0, 0, 0)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            gx, gy = (x - margin) // block, (y - margin) // block
            inside = x >= margin and y >= margin and gx < len(grid) and gy < len(grid)
            cell = grid[gy][gx] if inside else None
            row.append(make_pictures.PALETTE[cell] + (255,) if cell is not None else clear)
        rows.append(row)
    return png(size, size, rows)


def write_icons(site):
    shutil.copyfile(ROOT / "assets" / "pictures" / "iconHeroine.ico", site / "favicon.ico")
    grid = make_pictures.read_grid(str(ROOT / "assets" / "pictures" / "src" / "iconHeroine.txt"),
                                   make_pictures.ICON_SIZE, allow_transparent=True)
    (site / "icon-192.png").write_bytes(icon_png(grid, 192, 6))
    (site / "icon-512.png").write_bytes(icon_png(grid, 512, 16))
    # A touch icon is shown on a square of its own: the page's teal around her.
    (site / "apple-touch-icon.png").write_bytes(icon_png(grid, 180, 5, TEAL))


def kept_files(site):
    files = []
    for path in sorted(site.rglob("*")):
        relative = path.relative_to(site).as_posix()
        if path.is_file() and path.suffix in KEPT_SUFFIXES and relative != WORKER:
            files.append(relative)
    return files


def write_worker(site):
    files = kept_files(site)
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes() + b"\0")
    template = (HERE.parent / "service_worker.js").read_text(encoding="utf-8")
    worker = template.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    (site / WORKER).write_text(worker, encoding="utf-8")


def compress(site):
    try:
        import brotli
    except ImportError:
        brotli = None
        print("finish_site: python3-brotli is not installed; writing .gz files only", file=sys.stderr)
    for path in sorted(site.rglob("*")):
        if not path.is_file() or path.suffix not in COMPRESSED_SUFFIXES:
            continue
        data = path.read_bytes()
        (path.parent / (path.name + ".gz")).write_bytes(gzip.compress(data, 9, mtime=0))
        if brotli is not None:
            (path.parent / (path.name + ".br")).write_bytes(brotli.compress(data, quality=11))


def main(argv):
    if len(argv) not in (1, 2) or (len(argv) == 2 and argv[1] != "--compress"):
        sys.exit(__doc__)
    site = pathlib.Path(argv[0])
    for stale in list(site.rglob("*.br")) + list(site.rglob("*.gz")):
        stale.unlink()
    write_icons(site)
    write_worker(site)
    if len(argv) == 2:
        compress(site)


if __name__ == "__main__":
    main(sys.argv[1:])
