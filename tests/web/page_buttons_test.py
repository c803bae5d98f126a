#!/usr/bin/python3
"""The scripts of tests/button_scripts.txt in the page, in headless Chromium: each press,
release, move and key, a real browser input event, gives the clicks, focus and pressed looks
the headless toolkit and the desktop give for the same script. The page is loaded afresh for
each script.

usage: page_buttons_test.py SITE_DIR [SHOT_DIR]
"""

import os
import pathlib
import sys

import page_driver
from page_driver import poll

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))
import button_scripts  # noqa: E402

TIMEOUT = 20
# Chromium's names and codes of the keys the scripts press, by their X names.
KEYS = {"Tab": ("Tab", "Tab", 9, ""), "Return": ("Enter", "Enter", 13, "\r"), "space": (" ", "Space", 32, " ")}
BUTTON_NAMES = {1: "left", 2: "right", 4: "middle"}


class Screenshot:
    def __init__(self, image):
        self.image = image

    def pixel(self, x, y):
        return self.image.getpixel((x, y))


class PageDriver:
    def __init__(self, browser, scripts):
        self.b = browser
        self.scripts = scripts

    def forms(self):
        """The open windows of the page by form, as the driver lists them."""
        found = {}
        for w in self.b.windows():
            for form, captions in self.scripts.captions.items():
                if w["caption"] in captions and not w["minimized"]:
                    found[form] = w
        return found

    def client_rects(self):
        return {form: (round(w["left"]), round(w["top"]), round(w["width"]), round(w["height"]))
                for form, w in self.forms().items()}

    def screenshot(self):
        return Screenshot(self.b.screenshot())

    def caption(self, form):
        w = self.forms().get(form)
        return w["caption"] if w else None

    def point(self, form, x, y):
        w = poll(lambda: self.forms().get(form), TIMEOUT, what="the window %s" % form)
        return self.b.at(w, x, y)

    def move(self, form, x, y, held):
        self.b.mouse("mouseMoved", *self.point(form, x, y), buttons=held)

    def down(self, form, x, y, button, held):
        self.b.mouse("mousePressed", *self.point(form, x, y), BUTTON_NAMES[button], held)

    def up(self, form, x, y, button, held):
        self.b.mouse("mouseReleased", *self.point(form, x, y), BUTTON_NAMES[button], held)

    def key(self, name):
        key, code, key_code, text = KEYS[name]
        self.b.key(key, code, key_code, text)

    def activate(self, form):
        # A click on the window's title bar, as a player gives a window of the page the keys.
        w = poll(lambda: self.forms().get(form), TIMEOUT, what="the window %s" % form)
        self.b.click_at(*self.b.title_bar_point(w))


def play(url, scripts, name, parts, checks, shots):
    """One script, its scene first, in a page of its own."""
    browser = page_driver.Browser()
    try:
        browser.open(url)
        player = button_scripts.Player(scripts, PageDriver(browser, scripts), TIMEOUT)
        for steps in parts:
            player.run(steps, lambda probe, timeout, what: poll(probe, timeout, what=what))
        checks.check(browser.exceptions() == [], "%s, with no error in the page: %r" % (name, browser.exceptions()))
    except (AssertionError, TimeoutError) as error:
        browser.screenshot().save(shots / (name + ".png"))
        checks.check(False, "%s: %s" % (name, error))
    finally:
        browser.close()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    shots = pathlib.Path(sys.argv[2] if len(sys.argv) == 3 else "web_button_shots")
    shots.mkdir(parents=True, exist_ok=True)
    checks = page_driver.Checks(shots)
    scripts = button_scripts.Scripts()
    site = page_driver.Site(sys.argv[1])
    for name, scene, steps in scripts.cases:
        play(site.url, scripts, name, (scripts.scenes[scene], steps), checks, shots)
    site.close()
    print("page buttons: %d passed, %d failed" % (checks.passed, len(checks.failures)))
    sys.exit(1 if checks.failures else 0)


if __name__ == "__main__":
    main()
