#!/usr/bin/env python3
"""The game under a real window manager (openbox): each window asks for exactly the
title-bar boxes of its design and none can be maximized or resized; a window the player can
neither close nor minimize by design comes back when the window manager minimizes it; the
game's own Show restores a minimized window; the quit box sits over its owner, wide enough
for its title; and on a screen scaled by two the battle window is moved just enough to fit.
"""

import game_case
from game_case import (BATTLE, BATTLE_PAUSED, HELP, HELP_BUTTON, QUIT_BOX, QUIT_BUTTON,
                       START_BUTTON, GameTestCase)
from game_driver import WINDOW_TIMEOUT, poll, twips
import views

# The Motif hints each window sets: flags (functions and decorations given), the functions
# the window manager may offer (move 0x4, minimize 0x8, close 0x20) and the decorations it
# may draw (border 0x2, title 0x8, menu 0x10, minimize 0x20). Never resizing or maximizing.
NO_BOXES = "0x3, 0x4, 0xa, 0x0, 0x0"
BATTLE_BOXES = "0x3, 0x2c, 0x3a, 0x0, 0x0"  # system menu, close box, minimize button
HELP_BOXES = "0x3, 0x24, 0x1a, 0x0, 0x0"    # system menu, close box
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
# The panel with the pause by the field: left 1200, top 4050.
PANEL_AT_SHIP = (twips(1200), twips(4050))


class WindowManagerCase(GameTestCase):
    window_manager = True

    def motif_hints(self, window):
        text = window.property("_MOTIF_WM_HINTS") or ""
        return text.split("=", 1)[1].strip() if "=" in text else None

    def allowed_actions(self, window):
        text = window.property("_NET_WM_ALLOWED_ACTIONS") or ""
        return set(a.strip() for a in text.split("=", 1)[-1].split(","))

    def assertBoxes(self, window, hints):
        self.assertEqual(self.motif_hints(window), hints, "Motif hints of %r" % window.caption())
        actions = self.allowed_actions(window)
        self.assertTrue(actions, "the window manager lists no actions for %r" % window.caption())
        for never in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"):
            self.assertNotIn(never, actions, "%r can be maximized or resized" % window.caption())

    def wait_state(self, window, state):
        poll(lambda: window.wm_state() == state, WINDOW_TIMEOUT, interval=0.05,
             what="%r to be %s" % (window.caption(), state))


class BoxesAndMinimizing(WindowManagerCase):

    def test_the_title_window_has_no_box_to_close_or_minimize_it_and_comes_back_when_minimized(self):
        title = self.title_window()
        self.assertBoxes(title, NO_BOXES)
        # A close request still reaches it (openbox draws a close box anyway): ignored.
        self.desktop.run_tool(["wmctrl", "-i", "-c", title.id])
        self.desktop.xdotool("windowminimize", title.id)
        self.wait_state(title, "Normal")
        self.assertIsNotNone(self.desktop.visible_window(game_case.TITLE))
        self.assertProgramRuns()

    def test_battle_and_help_have_their_boxes_and_show_restores_the_minimized_help(self):
        battle = self.start_battle()
        self.assertBoxes(battle, BATTLE_BOXES)
        self.assertIn("_NET_WM_ACTION_MINIMIZE", self.allowed_actions(battle))

        self.desktop.press(3)
        self.desktop.release(3)
        # The caption changes once the panel is painted at the ship: before, the panel
        # still stands at its home.
        poll(lambda: battle.caption() == BATTLE_PAUSED, WINDOW_TIMEOUT, what="the pause")
        battle.refresh()
        panel = self.wait_until_seen(battle, lambda p: views.panel_box(p), "the status panel at the ship")
        self.desktop.move(self.panel_button(battle, panel, HELP_BUTTON))
        self.desktop.click(1)
        help_window = self.desktop.find_window(HELP)
        self.assertBoxes(help_window, HELP_BOXES)

        # The help window has a system menu and a close box: minimized, it stays so until
        # the game shows it again, which brings it back.
        self.desktop.xdotool("windowminimize", help_window.id)
        self.wait_state(help_window, "Iconic")
        self.desktop.click(1)  # the pointer is still on the help button
        self.wait_state(help_window, "Normal")
        self.assertIsNotNone(self.desktop.visible_window(HELP))
        self.assertCaption(battle, BATTLE_PAUSED)
        self.assertProgramRuns()


class QuitBox(WindowManagerCase):

    def test_the_quit_box_sits_over_the_title_window_wide_enough_for_its_title(self):
        title = self.title_window()
        self.desktop.move(title.centre_of(*QUIT_BUTTON))
        self.desktop.click(1)
        box = self.desktop.find_window(QUIT_BOX)
        transient = box.property("WM_TRANSIENT_FOR") or ""
        self.assertIn(hex(int(title.id)), transient, "the quit box belongs to the title window")
        self.assertLessEqual(abs((box.x + box.width / 2) - (title.x + title.width / 2)), 3,
                             "centred over the title window")
        self.assertTrue(title.y <= box.y and box.y + box.height <= title.y + title.height,
                        "within the title window's height")
        # Five wide characters, the window manager's icon and buttons and some room.
        self.assertGreaterEqual(box.width, 180)
        self.desktop.keep(self.desktop.screenshot(), "quit-box")

        # It cannot stay minimized: the program would wait for an answer nobody sees.
        self.desktop.xdotool("windowminimize", box.id)
        self.wait_state(box, "Normal")
        self.desktop.focus(box)
        self.desktop.xdotool("key", "Return")
        self.assertEqual(self.desktop.wait_for_exit(), 0)


class TwiceTheScale(WindowManagerCase):
    environment = {"QT_SCALE_FACTOR": "2"}

    def test_windows_keep_their_designed_place_where_they_fit_and_move_just_enough_where_not(self):
        title = self.title_window()
        self.assertEqual((title.x, title.y), (2 * twips(3075), 2 * twips(3105)), "the designed place, scaled")
        battle = self.start_battle()
        # The designed place (2160, 2130), scaled, would put the bottom off the screen.
        self.assertEqual(battle.x, 2 * twips(2160))
        self.assertLess(battle.y, 2 * twips(2130))
        border = 2 * 3
        self.assertLessEqual(battle.y + battle.height + border, SCREEN_HEIGHT)
        self.assertGreaterEqual(battle.y + battle.height + border, SCREEN_HEIGHT - 2,
                                "moved just enough to fit, no further")
        self.assertProgramRuns()


if __name__ == "__main__":
    game_case.main()
