"""What a player sees in the page's windows, read from screenshots of a client area.

The heroine is the only picture drawn with magenta, so magenta marks her; shots are small
yellow ovals; the status panel is the only cyan; the game-over ellipse is pale red.
Places are client pixels.
"""

NAVY = (0, 0, 128)
MAGENTA = (255, 0, 255)
SHOT_YELLOW = (255, 255, 0)
PANEL_CYAN = (0, 192, 192)
PALE_RED = (255, 128, 128)


def close(a, b, tolerance=8):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def points_of(picture, colour, box=None, step=1, tolerance=8):
    left, top, right, bottom = box or (0, 0, picture.width, picture.height)
    pixels = picture.load()
    return [(x, y) for y in range(max(0, top), min(bottom, picture.height), step)
            for x in range(max(0, left), min(right, picture.width), step) if close(pixels[x, y], colour, tolerance)]


import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))
from views import bounding_box  # noqa: E402,F401  the desktop's reading of a box of points


def centre(box):
    return ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)


def heroine_box(picture):
    return bounding_box(points_of(picture, MAGENTA))


def panel_box(picture):
    return bounding_box(points_of(picture, PANEL_CYAN, step=2))


def shots(picture, box=None):
    return points_of(picture, SHOT_YELLOW, box, step=1, tolerance=20)


def sprite_groups(picture, exclude=(), step=2):
    """Groups of pixels that are not the field's navy (enemies, the heroine), as bounding
    boxes; boxes that overlap an excluded box are left out, and so are small ones (shots)."""
    pixels = picture.load()
    marked = set()
    for y in range(0, picture.height, step):
        for x in range(0, picture.width, step):
            if not close(pixels[x, y], NAVY, 12) and not close(pixels[x, y], PANEL_CYAN, 12):
                marked.add((x, y))
    groups = []
    while marked:
        seed = marked.pop()
        group, stack = [seed], [seed]
        while stack:
            x, y = stack.pop()
            for dx in (-step, 0, step):
                for dy in (-step, 0, step):
                    n = (x + dx, y + dy)
                    if n in marked:
                        marked.remove(n)
                        group.append(n)
                        stack.append(n)
        box = bounding_box(group)
        if box[2] - box[0] < 14 or box[3] - box[1] < 14:
            continue
        if any(box[0] <= e[2] and e[0] <= box[2] and box[1] <= e[3] and e[1] <= box[3] for e in exclude):
            continue
        groups.append(box)
    return groups
