#!/usr/bin/env python3
"""The scripts of tests/button_scripts.txt on the desktop, through real X events: each press,
release, move and key gives the clicks, focus and pressed looks the headless toolkit gives
for the same script (button_scripts_test.cpp), on a bare X server and under openbox. One X
server per class; the program starts afresh for each script."""

import time
import unittest

import button_scripts
import game_case
from game_case import GameTestCase
from game_driver import WINDOW_TIMEOUT, Desktop, Window, poll

# X's button numbers for the model's button codes (left, right, middle).
X_BUTTONS = {1: 1, 2: 3, 4: 2}


class DesktopDriver:
    def __init__(self, desktop, scripts):
        self.desktop = desktop
        self.scripts = scripts
        captions = [c for form in scripts.captions.values() for c in form]
        # One search finds every visible window of the scripts.
        self.any_caption = "|".join(Desktop._exact(c) for c in captions)

    def windows(self):
        """The visible windows of the scripts by form."""
        found = {}
        listed = self.desktop.run_tool(["xdotool", "search", "--onlyvisible", "--name", self.any_caption], check=False)
        for window_id in listed.stdout.decode().split():
            name = self.desktop.run_tool(["xdotool", "getwindowname", window_id], check=False).stdout.decode()
            for form, captions in self.scripts.captions.items():
                if name.rstrip("\n") in captions:
                    found[form] = (window_id, name.rstrip("\n"))
        return found

    def window(self, form):
        found = self.windows().get(form)
        return Window(self.desktop, found[0]) if found else None

    def client_rects(self):
        rects = {}
        for form, (window_id, _) in self.windows().items():
            try:
                w = Window(self.desktop, window_id)
            except RuntimeError:
                continue  # closed since it was listed: the window is no longer open
            rects[form] = (w.x, w.y, w.width, w.height)
        return rects

    def screenshot(self):
        return self.desktop.screenshot()

    def caption(self, form):
        found = self.windows().get(form)
        return found[1] if found else None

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
            started = time.monotonic()
            try:
                self.title_window()
                player.run(scripts.scenes[scene], lambda probe, timeout, what: poll(probe, timeout, 0.02, what))
                player.run(steps, lambda probe, timeout, what: poll(probe, timeout, 0.02, what))
                print("ok   %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
            except (AssertionError, TimeoutError) as error:
                self.desktop.keep(self.desktop.screenshot(), name)
                print("FAIL %s: %s" % (name, error), flush=True)
                failures.append("%s: %s" % (name, error))
        self.assertEqual(failures, [])


class ButtonScriptsUnderOpenbox(ButtonScriptsOnABareServer):
    window_manager = True


if __name__ == "__main__":
    game_case.main()
