#!/usr/bin/env python3
"""The scripts of tests/button_scripts.txt on the desktop, through real X events: each press,
release, move and key gives the clicks, focus and pressed looks the headless toolkit gives
for the same script (button_scripts_test.cpp), on a bare X server and under openbox. One X
server per class; the program starts afresh for each script."""

import os
import unittest

import button_scripts
import game_case
from game_case import GameTestCase
from game_driver import WINDOW_TIMEOUT, poll

# X's button numbers for the model's button codes (left, right, middle).
X_BUTTONS = {1: 1, 2: 3, 4: 2}


class DesktopDriver:
    def __init__(self, desktop, scripts):
        self.desktop = desktop
        self.scripts = scripts

    def window(self, form):
        for caption in self.scripts.captions[form]:
            found = self.desktop.visible_window(caption)
            if found is not None:
                return found
        return None

    def client_rects(self):
        rects = {}
        for form in self.scripts.captions:
            found = self.window(form)
            if found is not None:
                rects[form] = (found.x, found.y, found.width, found.height)
        return rects

    def screenshot(self):
        return self.desktop.screenshot()

    def caption(self, form):
        found = self.window(form)
        return found.caption() if found is not None else None

    def move(self, form, x, y, held):
        found = poll(lambda: self.window(form), WINDOW_TIMEOUT, what="the window %s" % form)
        self.desktop.move(found.twips_point(x, y))

    def down(self, form, x, y, button, held):
        self.desktop.press(X_BUTTONS[button])

    def up(self, form, x, y, button, held):
        self.desktop.release(X_BUTTONS[button])

    def key(self, name):
        self.desktop.xdotool("key", name)

    def activate(self, form):
        self.desktop.focus(poll(lambda: self.window(form), WINDOW_TIMEOUT, what="the window %s" % form))


class ButtonScriptsOnABareServer(GameTestCase):
    def test_every_script(self):
        scripts = button_scripts.Scripts()
        failures = []
        for name, scene, steps in scripts.cases:
            if self.desktop.exit_status() is None:
                self.desktop.app.terminate()
                self.desktop.app.wait(timeout=10)
            self.desktop._start_program()
            player = button_scripts.Player(scripts, DesktopDriver(self.desktop, scripts), WINDOW_TIMEOUT)
            try:
                self.title_window()
                player.run(scripts.scenes[scene], lambda probe, timeout, what: poll(probe, timeout, 0.02, what))
                player.run(steps, lambda probe, timeout, what: poll(probe, timeout, 0.02, what))
                print("ok   %s" % name, flush=True)
            except (AssertionError, TimeoutError) as error:
                self.desktop.keep(self.desktop.screenshot(), name)
                print("FAIL %s: %s" % (name, error), flush=True)
                failures.append("%s: %s" % (name, error))
        self.assertEqual(failures, [])


class ButtonScriptsUnderOpenbox(ButtonScriptsOnABareServer):
    window_manager = True


if __name__ == "__main__":
    game_case.main()
