#!/usr/bin/env python3
"""Starts that cannot go on: settings Qt cannot draw at, a platform with no screen, limits
too tight to run in, a display server that never answers. Each ends the program with one
line on standard error and status 1, never a core dump and never a live process without a
window; the scales just inside the range still show the title window."""

import os
import shutil
import subprocess
import tempfile
import unittest

import game_case
from game_case import TITLE
from game_driver import WINDOW_TIMEOUT, Desktop, SilentSocket, poll

FIRST_WINDOW_SECONDS = 30
# The program's own limit on the first window, and time to spare for a loaded machine.
RUN_TIMEOUT = FIRST_WINDOW_SECONDS + 60


def scale_line(shown, setting):
    return ('panyongame: the windows cannot be drawn at the screen scale %s (it must be from 0.25 to 16; %s)'
            % (shown, setting))


class StartUp(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        shots = os.path.join(game_case._settings["shots"], "start_up_test")
        cls.server = Desktop(game_case._settings["program"], shots)
        try:
            cls.server._start_server()
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.runtime = tempfile.mkdtemp(prefix="panyon-runtime-")
        self.addCleanup(shutil.rmtree, self.runtime, True)

    def environment(self, changes):
        env = self.server._environment()
        env.update({"QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": self.runtime})
        env.update(changes)
        return env

    def run_program(self, changes, wrapper=()):
        done = subprocess.run(list(wrapper) + [game_case._settings["program"]], env=self.environment(changes),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_TIMEOUT)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def assertOneLine(self, result, line):
        status, err = result
        self.assertEqual((status, err), (1, line + "\n"))

    def test_scales_the_windows_cannot_be_drawn_at_are_refused(self):
        cases = [
            ({"QT_SCALE_FACTOR": "0"}, scale_line("0", 'QT_SCALE_FACTOR is "0"')),
            ({"QT_SCALE_FACTOR": "nan"}, scale_line("nan", 'QT_SCALE_FACTOR is "nan"')),
            ({"QT_SCALE_FACTOR": "1e30"}, scale_line("1e+30", 'QT_SCALE_FACTOR is "1e30"')),
            ({"QT_SCALE_FACTOR": "-1"}, scale_line("-1", 'QT_SCALE_FACTOR is "-1"')),
            ({"QT_SCALE_FACTOR": "17"}, scale_line("17", 'QT_SCALE_FACTOR is "17"')),
            ({"QT_SCREEN_SCALE_FACTORS": "1e30"}, scale_line("1e+30", 'QT_SCREEN_SCALE_FACTORS is "1e30"')),
            ({"QT_FONT_DPI": "100000"}, scale_line("1041.67", 'QT_FONT_DPI is "100000"')),
        ]
        for changes, line in cases:
            with self.subTest(**changes):
                self.assertOneLine(self.run_program(changes), line)

    def test_the_scales_at_the_ends_of_the_range_show_the_title_window(self):
        for scale in ("0.25", "16"):
            with self.subTest(QT_SCALE_FACTOR=scale):
                program = subprocess.Popen([game_case._settings["program"]],
                                           env=self.environment({"QT_SCALE_FACTOR": scale}),
                                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE, start_new_session=True)
                try:
                    poll(lambda: self.server._run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                                                  check=False).returncode == 0 or program.poll() is not None,
                         WINDOW_TIMEOUT, what="the title window at the scale " + scale)
                    self.assertIsNone(program.poll(), program.stderr.read() if program.poll() is not None else "")
                finally:
                    program.terminate()
                    program.wait(timeout=10)
                    program.stderr.close()

    def test_a_platform_with_no_screen(self):
        self.assertOneLine(self.run_program({"QT_QPA_PLATFORM": "linuxfb"}),
                           'panyongame: the display platform "linuxfb" has no screen to show the windows on')

    def test_limits_too_tight_to_run_in(self):
        cases = [
            (["prlimit", "--nofile=6:6"],
             "panyongame: only 6 files may be open at once (ulimit -n); the program needs at least 16"),
            (["prlimit", "--as=%d" % (100 << 20)],
             "panyongame: the address space is limited to 100 MiB (ulimit -v); the program needs at least 256 MiB"),
        ]
        for wrapper, line in cases:
            if wrapper[-1].startswith("--as") and os.environ.get("PANYON_SANITIZED"):
                continue  # the sanitizers' shadow memory cannot start under such a limit
            with self.subTest(wrapper[-1]):
                self.assertOneLine(self.run_program({}, wrapper), line)

    def test_a_wayland_display_that_never_answers(self):
        silent = SilentSocket(os.path.join(self.runtime, "wayland-silent"))
        self.addCleanup(silent.close)
        self.assertOneLine(self.run_program({"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "wayland-silent"}),
                           'panyongame: no window could be shown on the Wayland display "wayland-silent" within '
                           '%d s; ending' % FIRST_WINDOW_SECONDS)


if __name__ == "__main__":
    game_case.main()
