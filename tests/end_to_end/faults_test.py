#!/usr/bin/env python3
"""Faults from outside the game: the X server going away (as a desktop logout ends it), and
another program destroying one of the game's windows. The program ends cleanly with one
line saying why where it cannot go on, and never runs on without a window to be seen."""

import os
import shutil
import signal
import tempfile

import game_case
from game_case import (BATTLE_PAUSED, HELP, HELP_BUTTON, HELP_CLOSE_BUTTON, QUIT_BOX, QUIT_BUTTON,
                       GameTestCase)
import views
from game_driver import WINDOW_TIMEOUT, SilentSocket, poll

EXIT_TIMEOUT = 10.0


class GameCase(GameTestCase):

    def pause_by_the_field(self):
        """Starts a battle and pauses it with a right press on the field; returns the
        battle window and the status panel's box."""
        battle = self.start_battle()
        self.desktop.press(3)
        self.desktop.release(3)
        # The caption changes once the panel is painted at the ship; a picture taken
        # before it may still show the panel at its home.
        poll(lambda: self.paused(battle), WINDOW_TIMEOUT, what="the pause")
        panel = self.wait_until_seen(battle, views.panel_box, "the status panel at the ship")
        return battle, panel

    def paused(self, battle):
        return battle.caption() == BATTLE_PAUSED

    def open_help(self, battle, panel):
        self.desktop.move(self.panel_button(battle, panel, HELP_BUTTON))
        self.desktop.click(1)
        return self.desktop.find_window(HELP)

    def error_lines(self):
        """What the program wrote, without the lines of the desktop's own set-up."""
        return [line for line in self.desktop.program_log().splitlines()
                if line.strip() and not line.startswith("QStandardPaths:")]


class DisplayGoes(GameCase):

    def end_the_display_and_expect_one_line(self):
        os.killpg(self.desktop.xvfb.pid, signal.SIGTERM)
        self.assertEqual(self.desktop.wait_for_exit(EXIT_TIMEOUT), 1)
        self.assertEqual(len(self.error_lines()), 1, self.desktop.program_log())

    def test_at_the_title(self):
        self.title_window()
        self.end_the_display_and_expect_one_line()

    def test_with_the_help_window_open(self):
        battle, panel = self.pause_by_the_field()
        self.open_help(battle, panel)
        self.end_the_display_and_expect_one_line()

    def test_after_the_help_window_was_opened_and_closed(self):
        battle, panel = self.pause_by_the_field()
        help_window = self.open_help(battle, panel)
        self.desktop.move(help_window.centre_of(*HELP_CLOSE_BUTTON))
        self.desktop.click(1)
        self.desktop.wait_window_gone(HELP)
        self.end_the_display_and_expect_one_line()


class WindowDestroyed(GameCase):
    window_manager = True

    def destroy(self, window):
        self.desktop.xdotool("windowclose", window.id)

    def test_a_destroyed_title_window_ends_the_program_saying_so(self):
        self.destroy(self.title_window())
        self.assertEqual(self.desktop.wait_for_exit(EXIT_TIMEOUT), 1)
        lines = self.error_lines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("タイトル", lines[0])
        self.assertIn("destroyed", lines[0])

    def test_a_destroyed_battle_window_closes_as_by_its_close_box(self):
        self.destroy(self.start_battle())
        self.assertEqual(self.desktop.wait_for_exit(EXIT_TIMEOUT), 0, "its close ended the program")
        self.assertEqual(self.error_lines(), [])

    def test_a_destroyed_help_window_is_closed_so_closing_the_battle_ends_the_program(self):
        battle, panel = self.pause_by_the_field()
        self.destroy(self.open_help(battle, panel))
        self.desktop.wait_window_gone(HELP)
        self.assertProgramRuns()
        # The battle window's close box, through the window manager.
        self.desktop.run_tool(["wmctrl", "-i", "-c", battle.id])
        self.assertEqual(self.desktop.wait_for_exit(EXIT_TIMEOUT), 0)
        self.assertEqual(self.error_lines(), [])

    def test_a_destroyed_quit_box_counts_as_answered_so_the_program_ends(self):
        title = self.title_window()
        self.desktop.move(title.centre_of(*QUIT_BUTTON))
        self.desktop.click(1)
        self.destroy(self.desktop.find_window(QUIT_BOX))
        self.assertEqual(self.desktop.wait_for_exit(EXIT_TIMEOUT), 0, "the box's OK ends the program")
        self.assertEqual(self.error_lines(), [])


class MuteSessionBus(GameCase):
    """The session bus accepts and never answers: the game needs none and starts all the same."""

    def setUp(self):
        folder = tempfile.mkdtemp(prefix="panyon-bus-")
        self.addCleanup(shutil.rmtree, folder, True)
        bus = SilentSocket(os.path.join(folder, "bus"))
        self.addCleanup(bus.close)
        self.environment = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(folder, "bus")}
        super().setUp()

    def test_the_title_window_comes_and_the_quit_box_ends_the_program(self):
        title = self.title_window()
        self.desktop.move(title.centre_of(*QUIT_BUTTON))
        self.desktop.click(1)
        self.desktop.key(self.desktop.find_window(QUIT_BOX), "Return")
        self.assertEqual(self.desktop.wait_for_exit(EXIT_TIMEOUT), 0)
        self.assertEqual(self.error_lines(), [])


if __name__ == "__main__":
    game_case.main()
