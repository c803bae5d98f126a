#!/usr/bin/env python3
"""The game under real window managers, openbox and IceWM: each window asks for the
title-bar boxes of its design, none can be maximized or resized, and the window manager
draws as few boxes the design lacks as it lets a program ask for; a window whose design has
no minimize button is never minimized (the window manager refuses, so nothing flickers),
while the battle window minimizes and stays so; a click raises the battle window above the
help window; the quit box sits over its owner, wide enough for its title; and on a screen
scaled by two the battle window is moved just enough to fit.
"""

import subprocess
import threading

import game_case
from game_case import (BATTLE_PAUSED, HELP, HELP_BUTTON, QUIT_BOX, QUIT_BUTTON, GameTestCase)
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

MINIMIZE = "_NET_WM_ACTION_MINIMIZE"
CLOSE = "_NET_WM_ACTION_CLOSE"


class StateWatch:
    """The window manager's states of a window as they change (xprop -spy): WM_STATE
    ("Normal", "Iconic") and _NET_WM_STATE, in the order the X server reports them."""

    def __init__(self, desktop, window):
        self.desktop = desktop
        self.window = window
        self.lines = []
        self.changed = threading.Condition()
        self.spy = subprocess.Popen(["stdbuf", "-oL", "xprop", "-spy", "-id", window.id, "WM_STATE", "_NET_WM_STATE"],
                                    env=desktop._environment(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # xprop prints the states as they are before it reports changes.
        poll(lambda: any(line.startswith("window state:") for line in self.lines), WINDOW_TIMEOUT,
             what="the states of %r" % window.caption())
        self.start = len(self.lines)

    def _read(self):
        for line in self.spy.stdout:
            with self.changed:
                self.lines.append(line.strip())
                self.changed.notify_all()

    def wm_states(self):
        """The WM_STATE values reported since the watch began."""
        return [line.split(":", 1)[1].strip() for line in self.lines[self.start:] if line.startswith("window state:")]

    def settle(self):
        """Waits until the window manager has dealt with every request sent so far: a request
        sent after them (keep above, then not) is seen through, since a window manager takes
        its requests in order."""
        for action, seen in (("add", True), ("remove", False)):
            start = len(self.lines)
            self.desktop.run_tool(["wmctrl", "-i", "-r", self.window.id, "-b", action + ",above"])
            poll(lambda: any(line.startswith("_NET_WM_STATE(ATOM)") and ("_NET_WM_STATE_ABOVE" in line) == seen
                             for line in self.lines[start:]), WINDOW_TIMEOUT,
                 what="the window manager to %s keep-above on %r" % (action, self.window.caption()))

    def close(self):
        self.spy.terminate()
        self.spy.wait(timeout=10)
        self.spy.stdout.close()


class WindowManagerCase(GameTestCase):
    window_manager = "openbox"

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
        return actions

    def wait_state(self, window, state):
        poll(lambda: window.wm_state() == state, WINDOW_TIMEOUT, interval=0.05,
             what="%r to be %s" % (window.caption(), state))

    def watch(self, window):
        watch = StateWatch(self.desktop, window)
        self.addCleanup(watch.close)
        return watch

    def frame_of(self, window):
        """The window manager's frame around the window: its ancestor just below the root."""
        frame = window.id
        while True:
            tree = self.desktop.run_tool(["xwininfo", "-tree", "-id", frame]).stdout.decode()
            parent = next(line for line in tree.splitlines() if "Parent window id:" in line)
            if "(the root window)" in parent:
                return frame
            frame = parent.split()[3]

    def stacked_above(self, upper, lower):
        """Whether one window's frame lies above the other's (xwininfo lists the root's
        children from the top down)."""
        tree = self.desktop.run_tool(["xwininfo", "-root", "-children"]).stdout.decode()
        order = [int(line.split()[0], 16) for line in tree.splitlines() if line.strip().startswith("0x")]
        return order.index(int(self.frame_of(upper), 16)) < order.index(int(self.frame_of(lower), 16))

    def frame_boxes(self, window):
        """How many boxes openbox draws at the right of the window's title bar: openbox makes
        each box a window of its own inside the frame, mapped only where it draws it."""
        frame = self.frame_of(window)
        tree = self.desktop.run_tool(["xwininfo", "-tree", "-id", frame]).stdout.decode()
        boxes = 0
        for line in tree.splitlines():
            words = line.split()
            if not words or not words[0].startswith("0x") or words[0] == window.id:
                continue
            info = self.desktop.run_tool(["xwininfo", "-id", words[0]]).stdout.decode()
            values = dict((k.strip(), v.strip()) for k, _, v in (l.partition(":") for l in info.splitlines()) if v)
            width, height = int(values["Width"]), int(values["Height"])
            x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
            if values["Map State"] == "IsViewable" and width == height and 8 <= width <= 40 \
                    and y < window.y and x > window.x + window.width / 2:
                boxes += 1
        return boxes


class Boxes:
    """The boxes of the title, battle and help windows, and what minimizing each does, under
    the class's window manager."""

    # The boxes drawn at the right of each title bar, where the window manager is openbox:
    # it always draws a close box, and a maximize box beside a minimize button.
    OPENBOX_BOXES = {"title": 1, "battle": 3, "help": 1}

    def check_window(self, name, window, hints, close_box, minimize_box):
        actions = self.assertBoxes(window, hints)
        self.assertEqual(MINIMIZE in actions, minimize_box, "%s window: %r" % (name, sorted(actions)))
        if self.window_manager == "openbox":
            self.assertEqual(self.frame_boxes(window), self.OPENBOX_BOXES[name], "boxes of the %s window" % name)
        else:
            self.assertEqual(CLOSE in actions, close_box, "%s window: %r" % (name, sorted(actions)))
        self.desktop.keep(self.desktop.screenshot(), "%s-%s" % (self.window_manager, name))
        # Minimized by the window manager's own request (what its box or a task bar sends).
        watch = self.watch(window)
        self.desktop.xdotool("windowminimize", window.id)
        watch.settle()
        if minimize_box:
            self.assertEqual(watch.wm_states(), ["Iconic"], "the %s window minimizes once and stays so" % name)
            self.assertEqual(window.wm_state(), "Iconic")
            place = (window.x, window.y)
            self.desktop.run_tool(["wmctrl", "-i", "-a", window.id])
            self.wait_state(window, "Normal")
            poll(lambda: (window.refresh().x, window.y) == place, WINDOW_TIMEOUT,
                 what="the %s window back at %s" % (name, place))
        else:
            self.assertNotIn("Iconic", watch.wm_states(), "the %s window was minimized" % name)
            self.assertEqual(window.wm_state(), "Normal")

    def test_each_window_offers_the_boxes_of_its_design_and_only_the_battle_window_minimizes(self):
        title = self.title_window()
        self.check_window("title", title, NO_BOXES, close_box=False, minimize_box=False)
        # A close request still reaches it (openbox draws a close box anyway): ignored.
        self.desktop.run_tool(["wmctrl", "-i", "-c", title.id])
        self.assertIsNotNone(self.desktop.visible_window(game_case.TITLE))

        # Paused, so that nothing happens in the battle while the test looks at its frame.
        battle = self.start_battle()
        self.desktop.press(3)
        self.desktop.release(3)
        # The caption changes once the panel is painted at the ship: before, the panel
        # still stands at its home.
        poll(lambda: battle.caption() == BATTLE_PAUSED, WINDOW_TIMEOUT, what="the pause")
        battle.refresh()  # framed by the window manager by now
        panel = self.wait_until_seen(battle, lambda p: views.panel_box(p), "the status panel at the ship")
        self.check_window("battle", battle, BATTLE_BOXES, close_box=True, minimize_box=True)

        battle.refresh()
        self.desktop.move(self.panel_button(battle, panel, HELP_BUTTON))
        self.desktop.click(1)
        help_window = self.desktop.find_window(HELP)
        self.check_window("help", help_window, HELP_BOXES, close_box=True, minimize_box=False)

        # The help window lies over the battle field; a click on the battle window's free
        # bottom edge raises the battle window above it.
        self.desktop.move(battle.twips_point(2800, 6000))
        self.desktop.click(1)

        poll(lambda: self.stacked_above(battle, help_window), WINDOW_TIMEOUT,
             what="the battle window raised above the help window")
        self.desktop.keep(self.desktop.screenshot(), "%s-battle-raised" % self.window_manager)
        self.assertProgramRuns()


class BoxesUnderOpenbox(Boxes, WindowManagerCase):
    window_manager = "openbox"


class BoxesUnderIceWM(Boxes, WindowManagerCase):
    window_manager = "icewm"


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
