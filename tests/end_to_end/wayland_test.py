#!/usr/bin/env python3
"""The game in a Wayland session (weston). Where XWayland is at hand the program runs
through X11 and asks for its windows' designed places, which the compositor keeps; a
platform the player chose stands. On Wayland alone it says in one line that the compositor
places the windows, every window lies on the output, and a battle runs to the end."""

import os
import shutil
import sys

from game_driver import twips, poll
import game_case
from game_case import (BATTLE, BATTLE_PAUSED, HELP, HELP_BUTTON, HELP_CLOSE_BUTTON,
                       START_BUTTON, TITLE, GameTestCase)
import views
from weston_session import WestonDesktop

WAYLAND_LINE = "panyongame: on Wayland the compositor chooses where the windows go, not the game"
TITLE_SIZE = (twips(5220), twips(3135))
TITLE_PLACE = (twips(3075), twips(3105))  # the title window's designed client place
BATTLE_SIZE = (twips(5715), twips(6120))
HELP_SIZE = (twips(6780), twips(5925))
# The panel's quit button, relative to the panel's top-left corner.
PANEL_QUIT_BUTTON = (2280, 0, 975, 255)
# Room a compositor's frame takes above and left of a client area: a border and a title bar.
FRAME_ROOM = (16, 48)


class WestonCase(GameTestCase):
    """Each case gets its own weston (see weston_session) with a freshly started program."""

    xwayland = False

    def setUp(self):
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        case = self.id().split(".", 1)[-1]
        self.desktop = WestonDesktop(game_case._settings["program"],
                                     os.path.join(game_case._settings["shots"], script, case),
                                     xwayland=self.xwayland, environment=self.environment)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()
        self.addCleanup(self._keep_last_screen)

    def _keep_last_screen(self):
        if self.desktop.exit_status() is not None:
            return
        try:
            self.desktop.compositor_screenshot("last-screen")
        except Exception as error:  # the screen is only kept for looking at
            print("could not keep the last screen: %s" % error, file=sys.stderr)

    def assertOnOutput(self, view):
        self.assertTrue(view.on_output(), "%r lies on the output" % (view,))

    def assertProgramSaid(self, lines):
        self.assertEqual(self.desktop.program_log().splitlines(), lines,
                         "what the program wrote on standard error")


class ThroughXWayland(WestonCase):
    xwayland = True

    def test_the_title_window_is_an_x11_window_that_stands_at_its_designed_place(self):
        title = self.desktop.find_window(TITLE)  # found through the X server: on X11
        self.assertClientSize(title, *TITLE_SIZE)
        hints = title.property("WM_NORMAL_HINTS") or ""
        self.assertIn("user specified location: %d, %d" % TITLE_PLACE, hints)

        # Where the compositor shows it: the frame's surface on the output, and the client
        # area at its place inside the frame (as the X server has it).
        view = self.desktop.wait_view(TITLE)
        self.assertOnOutput(view)
        inside = title.refresh()
        frame_offset = self.frame_offset(inside)
        shown = (view.left + frame_offset[0], view.top + frame_offset[1])
        shift = (shown[0] - TITLE_PLACE[0], shown[1] - TITLE_PLACE[1])
        # The compositor sets the window's frame at the place asked for: the client area
        # stands at the designed place, or lower right by no more than the frame's border
        # and title bar.
        self.assertTrue(0 <= shift[0] <= FRAME_ROOM[0] and 0 <= shift[1] <= FRAME_ROOM[1],
                        "the title's client area is shown at %s, designed at %s" % (shown, TITLE_PLACE))
        self.desktop.compositor_screenshot("title")
        self.assertProgramRuns()
        self.assertProgramSaid([])

    def frame_offset(self, window):
        """The client area's place inside the frame the compositor's window manager put
        around it (its parent window)."""
        out = self.desktop.run_tool(["xwininfo", "-id", window.id]).stdout.decode()
        values = dict(line.strip().partition(":")[::2] for line in out.splitlines() if ":" in line)
        return (int(values["Relative upper-left X"]), int(values["Relative upper-left Y"]))


class PlayersChoiceUnderXWayland(WestonCase):
    xwayland = True
    environment = {"QT_QPA_PLATFORM": "wayland"}

    def test_the_wayland_platform_the_player_asked_for_stands(self):
        view = self.desktop.wait_view(TITLE)
        self.assertEqual(view.role, "xdg_toplevel", "the title window is a Wayland window")
        self.assertOnOutput(view)
        # Shown on Wayland, the window was never one of the X server's.
        self.assertIsNone(self.desktop.visible_window(TITLE))
        poll(lambda: WAYLAND_LINE in self.desktop.program_log(), 30, what="the line on Wayland")
        self.assertProgramRuns()
        self.assertProgramSaid([WAYLAND_LINE])


class OnWaylandAlone(WestonCase):
    # Started as from a shell that knows only the compositor's socket, not the session's type.
    environment = {"XDG_SESSION_TYPE": None}

    def click(self, point, button=1):
        self.desktop.move(point)
        self.desktop.click(button)

    def test_the_game_starts_a_battle_runs_and_the_program_ends_cleanly(self):
        title = self.desktop.wayland_window(TITLE, *TITLE_SIZE)
        self.assertEqual(title.view.role, "xdg_toplevel")
        self.assertOnOutput(title.view)
        self.look(title, "title")

        self.click(title.centre_of(*START_BUTTON))
        battle = self.desktop.wayland_window(BATTLE, *BATTLE_SIZE)
        self.desktop.wait_view_gone(TITLE)
        self.assertOnOutput(battle.view)

        # The battle runs: the HP bar climbs, step by step, with the heroine on the field.
        fills = []

        def climbing(picture):
            fills.append(views.life_fill(picture))
            started = [f for f in fills if f > 0]
            return len(set(started)) >= 3 and views.heroine(picture) is not None

        self.wait_until_seen(battle, climbing, "the HP bar climbing", label="battle")
        self.assertEqual(fills, sorted(fills), "the bar only grows: %s" % fills)

        # Paused with the right button on the field: the panel comes to the ship.
        self.click(battle.screen_point(BATTLE_SIZE[0] // 2, BATTLE_SIZE[1] - 40), button=3)
        self.desktop.wait_view(BATTLE_PAUSED)
        panel = self.wait_until_seen(battle, lambda p: views.panel_box(p) if views.panel_box(p) and
                                     views.panel_box(p)[1] > 0 else None,
                                     "the status panel brought to the ship", label="paused")

        # The help window opens from the panel, on the output, and closes with its button.
        self.click(self.panel_button(battle, panel, HELP_BUTTON))
        help_window = self.desktop.wayland_window(HELP, *HELP_SIZE)
        self.assertOnOutput(help_window.view)
        self.wait_until_seen(help_window, lambda p: p.count(views.HELP_BACKGROUND) > 1000,
                             "the help window drawn", label="help")
        self.click(help_window.centre_of(*HELP_CLOSE_BUTTON))
        self.desktop.wait_view_gone(HELP)

        # The panel's quit button ends the program.
        self.click(self.panel_button(battle, panel, PANEL_QUIT_BUTTON))
        self.assertEqual(self.desktop.wait_for_exit(), 0)
        self.assertProgramSaid([WAYLAND_LINE])


if __name__ == "__main__":
    missing = [tool for tool in ("weston", "weston-debug", "weston-screenshooter", "Xwayland")
               if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: %s (scripts/setup.sh installs them)" % ", ".join(missing))
        sys.exit(77)
    game_case.main()
