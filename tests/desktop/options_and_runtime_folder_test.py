#!/usr/bin/env python3
"""The program's command line, read before anything of Qt starts (so no display is needed):
--help prints the usage and --version the version, each with status 0, and an unknown word
is named on standard error with status 2. And a session that names no runtime folder
(XDG_RUNTIME_DIR unset): the program plays with nothing said on standard error and nothing
left in the temporary folder, where Qt would otherwise make runtime-<user>; nor when no
display can be opened.

    python3 tests/desktop/options_and_runtime_folder_test.py --program build/app/panyongame
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "end_to_end"))

import game_case  # noqa: E402
from game_case import BATTLE, QUIT_BUTTON, QUIT_BOX, GameTestCase  # noqa: E402

CHANGELOG = os.path.join(HERE, "..", "..", "desktop", "debian", "changelog")


def quiet_environment(**changes):
    """The environment without any display, Qt setting or runtime folder, with the changes."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
    env.update(changes)
    return env


class Options(unittest.TestCase):

    def run_program(self, *arguments, **changes):
        done = subprocess.run([game_case._settings["program"]] + list(arguments), env=quiet_environment(**changes),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")

    def test_help_version_and_unknown_words_need_no_display(self):
        with open(CHANGELOG, encoding="utf-8") as changelog:
            version = re.match(r"panyongame \(([^)]+)\)", changelog.readline()).group(1)
        status, out, err = self.run_program("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: panyongame [OPTION]...\n"), out)
        for word in ("--help", "--version", "QT_SCALE_FACTOR", "dpi"):
            self.assertIn(word, out)
        self.assertEqual(self.run_program("--version"), (0, "panyongame %s\n" % version, ""))
        for words, named in ((["--fullscreen"], 'unknown option "--fullscreen"'),
                             (["play"], 'unexpected argument "play"'),
                             (["--version", "-x"], 'unknown option "-x"')):
            status, out, err = self.run_program(*words)
            self.assertEqual((status, out), (2, ""), words)
            self.assertEqual(err, "panyongame: %s%s\nTry 'panyongame --help' for the options.\n"
                             % (named, ": the game takes only options" if named.startswith("unexpected") else ""))

    def test_with_no_display_and_no_runtime_folder_nothing_is_left(self):
        scratch = tempfile.mkdtemp(prefix="panyon-tmp-")
        self.addCleanup(shutil.rmtree, scratch, True)
        status, out, err = self.run_program(TMPDIR=scratch)
        self.assertEqual(status, 1, err)
        self.assertEqual(os.listdir(scratch), [])


class NoRuntimeFolder(GameTestCase):

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="panyon-tmp-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.environment = {"XDG_RUNTIME_DIR": None, "TMPDIR": self.scratch}
        super().setUp()

    def test_the_program_plays_says_nothing_and_leaves_nothing(self):
        self.start_battle()
        self.assertEqual(os.listdir(self.scratch), [], "left in the temporary folder while the game runs")
        self.assertEqual(self.desktop.program_log(), "")
        self.desktop.find_window(BATTLE)

    def test_quitting_through_the_message_box_leaves_nothing(self):
        title = self.title_window()
        self.desktop.move(title.centre_of(*QUIT_BUTTON))
        self.desktop.click(1)
        box = self.desktop.find_window(QUIT_BOX)
        self.desktop.focus(box)
        self.desktop.xdotool("key", "Return")
        self.assertEqual(self.desktop.wait_for_exit(), 0)
        self.assertEqual(os.listdir(self.scratch), [])
        self.assertEqual(self.desktop.program_log(), "")


if __name__ == "__main__":
    game_case.main()
