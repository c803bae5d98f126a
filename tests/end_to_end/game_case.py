"""Common ground of the end-to-end tests: one private desktop per test case, the first
steps every scenario shares, and polling on what the screen shows.

Run a test script by hand with
    python3 tests/end_to_end/title_test.py --program build/app/panyongame
Screenshots go to ./<script>/<case>/ below the working directory (or --shots DIR).
"""

import argparse
import os
import sys
import time
import unittest

from game_driver import WINDOW_TIMEOUT, Desktop, poll

TITLE = "タイトル"
BATTLE = "Ｇａｍｅ　　Ｐｌａｙ･･･････"
BATTLE_RESUMED = "Ｇａｍｅ　Ｐｌａｙ･･･････"
BATTLE_PAUSED = "ＧＡＭＥ　　ＳＴＯＰ！！"
GAME_OVER = "ＧＡＭＥ　　ＯＶＥＲ"
HELP = "特製ヘルプだーよ"
QUIT_BOX = "やめとくよ"

# Buttons, as (left, top, width, height) in client twips.
START_BUTTON = (2400, 600, 2415, 495)
QUIT_BUTTON = (2400, 1200, 2415, 495)
CONTINUE_BUTTON = (4080, 2760, 1575, 615)
HELP_CLOSE_BUTTON = (2520, 4800, 3615, 780)
# Inside the status panel, relative to its top-left corner.
RESUME_BUTTON = (2280, 240, 975, 255)
HELP_BUTTON = (2280, 480, 975, 255)

_settings = {"program": None, "shots": None}


class GameTestCase(unittest.TestCase):
    """Each case gets its own X server with a freshly started program; a class may ask for
    a window manager on it and for settings in the program's environment."""

    window_manager = False
    environment = {}
    arguments = ()

    def setUp(self):
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        case = self.id().split(".", 1)[-1]
        self.desktop = Desktop(_settings["program"],
                               os.path.join(_settings["shots"], script, case),
                               window_manager=self.window_manager, environment=self.environment,
                               arguments=self.arguments)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()
        self.addCleanup(self._keep_last_screen)

    def _keep_last_screen(self):
        if self.desktop.exit_status() is None:
            try:
                self.desktop.keep(self.desktop.screenshot(), "last-screen")
            except Exception as error:  # the screen is only kept for looking at
                print("could not keep the last screen: %s" % error, file=sys.stderr)

    # --- shared first steps -------------------------------------------------------------

    def title_window(self):
        return self.desktop.find_window(TITLE)

    def start_battle(self):
        """From the title window, presses the start button; returns the battle window.
        The pointer is left where the button was, which is over the battle field; it has
        not moved there, so the ship stays at its place until the pointer moves."""
        title = self.title_window()
        self.desktop.move(title.centre_of(*START_BUTTON))
        self.desktop.click(1)
        battle = self.desktop.find_window(BATTLE)
        self.desktop.wait_window_gone(TITLE)
        return battle

    def panel_button(self, window, panel, button):
        """Screen point at the centre of a panel button, for the panel's box in pixels."""
        left, top, width, height = button
        return window.screen_point(panel[0] + (left + width / 2.0) / 15.0,
                                   panel[1] + (top + height / 2.0) / 15.0)

    # --- looking at the screen ----------------------------------------------------------

    def look(self, window, label=None):
        """The window's client area as it is now; kept in the test's folder if labelled."""
        picture = window.grab(self.desktop.screenshot())
        if label:
            self.desktop.keep(picture, label)
        return picture

    def wait_until_seen(self, window, probe, what, timeout=WINDOW_TIMEOUT, label=None):
        """Takes screenshots of the window until probe(picture) gives something truthy,
        and returns that. On timeout the last picture is kept and the test fails."""
        last = {}

        def attempt():
            self.assertProgramRuns()
            last["picture"] = window.grab(self.desktop.screenshot())
            result = probe(last["picture"])
            if result and label:
                self.desktop.keep(last["picture"], label)
            return result

        try:
            return poll(attempt, timeout, interval=0.02, what=what)
        except TimeoutError as error:
            if "picture" in last:
                self.desktop.keep(last["picture"], "not-seen")
            self.fail(str(error))

    def assertProgramRuns(self):
        status = self.desktop.exit_status()
        if status is not None:
            self.fail("the program ended with status %d; its output:\n%s"
                      % (status, self.desktop.program_log()))

    def assertCaption(self, window, caption):
        self.assertEqual(window.caption(), caption)

    def assertClientSize(self, window, width, height):
        self.assertEqual((window.width, window.height), (width, height),
                         "client size of %r" % window.caption())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the game program to drive")
    parser.add_argument("--shots", default=os.getcwd(),
                        help="folder below which each case keeps its screenshots")
    options, rest = parser.parse_known_args()
    _settings["program"] = os.path.abspath(options.program)
    _settings["shots"] = os.path.abspath(options.shots)
    started = time.monotonic()
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    print("%s took %.1f s" % (os.path.basename(sys.argv[0]), time.monotonic() - started))
    sys.exit(0 if program.result.wasSuccessful() else 1)
