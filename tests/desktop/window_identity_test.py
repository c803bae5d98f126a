#!/usr/bin/env python3
"""How the desktop knows the program's windows, read back from the X server: every window
carries the program's icon for the title bar, task bar and switcher (the heroine's face of
the window icon, at 32, 64 and 128 pixels; windows whose design gives an icon keep theirs,
and the quit box shows its owner's), and a WM_CLASS whose class
is the desktop entry's StartupWMClass, so that docks group the windows under the launcher.

    python3 tests/desktop/window_identity_test.py --program build/app/panyongame \\
        --desktop-entry desktop/io.github.panyongame.panyongame.desktop \\
        --icon assets/pictures/iconHeroine.ico
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "end_to_end"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "desktop"))

import game_case  # noqa: E402
from game_case import (HELP, HELP_BUTTON, QUIT_BOX, QUIT_BUTTON, GameTestCase)  # noqa: E402
from game_driver import twips  # noqa: E402
import make_icons  # noqa: E402
import views  # noqa: E402

PANEL_AT_SHIP = (twips(1200), twips(4050))
_files = {"entry": None, "icon": None}


def entry_value(path, key):
    """A key's value in the [Desktop Entry] group of a desktop entry file."""
    group = None
    with open(path, encoding="utf-8") as entry:
        for line in entry:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and line.startswith(key + "="):
                return line.split("=", 1)[1]
    return None


def icon_images(numbers):
    """The images of a _NET_WM_ICON value: {(width, height): [ARGB, ...]}."""
    images = {}
    at = 0
    while at + 2 <= len(numbers):
        width, height = numbers[at], numbers[at + 1]
        images[(width, height)] = numbers[at + 2:at + 2 + width * height]
        at += 2 + width * height
    return images


def icon_differences(pixels, size, rows):
    """Where an ARGB image of size x size differs from the icon's rows (r, g, b, a) scaled
    up by whole factors: transparent where the icon's mask is, its colour elsewhere."""
    factor = size // len(rows)
    wrong = []
    for y in range(size):
        for x in range(size):
            r, g, b, a = rows[y // factor][x // factor]
            argb = pixels[y * size + x]
            alpha = argb >> 24
            if (a == 0 and alpha != 0) or (a == 255 and argb != (0xFF << 24 | r << 16 | g << 8 | b)):
                wrong.append((x, y))
    return wrong


class WindowIdentity(GameTestCase):

    def x_property(self, window, name, format_="32c"):
        done = self.desktop._run(["xprop", "-id", window.id, "-notype", "-f", name, format_,
                                  "=$0+\n", name])
        text = done.stdout.decode().strip()
        prefix = name + "="
        return text[len(prefix):] if text.startswith(prefix) else None

    def assertKnownByTheDesktop(self, window, scaled_sizes):
        """WM_CLASS as the launcher expects it, and the program's icon at 32 x 32 and at
        the scaled_sizes given."""
        caption = window.caption()
        wm_class = self.x_property(window, "WM_CLASS", "8s")
        self.assertIsNotNone(wm_class, "%s has no WM_CLASS" % caption)
        instance, class_ = [part.strip().strip('"') for part in wm_class.split(",")]
        self.assertEqual(instance, "panyongame", caption)
        self.assertEqual(class_, entry_value(_files["entry"], "StartupWMClass"), caption)

        value = self.x_property(window, "_NET_WM_ICON")
        self.assertIsNotNone(value, "%s has no icon of its own" % caption)
        images = icon_images([int(n) for n in value.split(",")])
        rows = make_icons.read_icon(_files["icon"])
        for size in (32,) + scaled_sizes:
            self.assertIn((size, size), images, "%s: the icon at %d x %d (it has %s)"
                          % (caption, size, size, sorted(images)))
            self.assertEqual(icon_differences(images[(size, size)], size, rows), [],
                             "%s: the icon at %d x %d is the heroine's face" % (caption, size, size))

    def test_the_title_window_and_the_quit_box(self):
        title = self.title_window()
        self.assertKnownByTheDesktop(title, ())  # the design's own icon
        self.desktop.move(title.centre_of(*QUIT_BUTTON))
        self.desktop.click(1)
        # A dialog of the title window: it shows its owner's icon.
        self.assertKnownByTheDesktop(self.desktop.find_window(QUIT_BOX), ())

    def test_the_battle_and_help_windows(self):
        battle = self.start_battle()
        self.assertKnownByTheDesktop(battle, ())  # the design's own icon
        self.desktop.press(3)
        self.desktop.release(3)

        def panel_at_ship(picture):
            box = views.panel_box(picture)
            near = box is not None and abs(box[0] - PANEL_AT_SHIP[0]) <= 2 and abs(box[1] - PANEL_AT_SHIP[1]) <= 2
            return box if near else None

        panel = self.wait_until_seen(battle, panel_at_ship, "the status panel at the ship")
        self.desktop.move(self.panel_button(battle, panel, HELP_BUTTON))
        self.desktop.click(1)
        self.assertKnownByTheDesktop(self.desktop.find_window(HELP), (64, 128))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--desktop-entry", required=True)
    parser.add_argument("--icon", required=True)
    options, rest = parser.parse_known_args()
    _files["entry"] = os.path.abspath(options.desktop_entry)
    _files["icon"] = os.path.abspath(options.icon)
    sys.argv = [sys.argv[0]] + rest
    game_case.main()
