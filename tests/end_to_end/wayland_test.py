#!/usr/bin/env python3
"""The game in a Wayland session (weston). Where XWayland is at hand the program runs
through X11 and its windows stand at their designed places; a platform the player chose
stands. On Wayland alone it says in one line that the compositor places the windows, every
window lies on the output, and a battle runs until the player quits."""

import os
import shutil
import sys

from game_driver import WINDOW_TIMEOUT, twips, poll
import game_case
from game_case import (BATTLE, BATTLE_PAUSED, HELP, HELP_BUTTON, HELP_CLOSE_BUTTON, QUIT_BOX, QUIT_BUTTON,
                       START_BUTTON, TITLE, GameTestCase)
import views
from weston_session import WestonDesktop, wayland_window

WAYLAND_LINE = "panyongame: on Wayland the compositor chooses where the windows go, not the game"
# Designed client places and sizes, in pixels.
TITLE_PLACE, TITLE_SIZE = (twips(3075), twips(3105)), (twips(5220), twips(3135))
BATTLE_PLACE, BATTLE_SIZE = (twips(2160), twips(2130)), (twips(5715), twips(6120))
HELP_PLACE, HELP_SIZE = (twips(1755), twips(2055)), (twips(6780), twips(5925))
# The panel's quit button, relative to the panel's top-left corner.
PANEL_QUIT_BUTTON = (2280, 0, 975, 255)
# The minimize button of the title bar the toolkit draws on Wayland: its centre lies this far
# left of the surface's right edge and below its top.
MINIMIZE_BUTTON = (63, 15)
# Room a compositor's frame takes above and left of a client area: a border and a title bar.
FRAME_ROOM = (16, 48)


class WestonCase(GameTestCase):
    """Each case gets its own weston (see weston_session) with a freshly started program."""

    xwayland = False
    nested = True
    protocol = False  # keeps the compositor's protocol dump (weston_session)

    def setUp(self):
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        case = self.id().split(".", 1)[-1]
        self.desktop = WestonDesktop(game_case._settings["program"],
                                     os.path.join(game_case._settings["shots"], script, case),
                                     xwayland=self.xwayland, nested=self.nested,
                                     environment=self.environment, protocol=self.protocol)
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

    def click(self, point, button=1):
        self.desktop.move(point)
        self.desktop.click(button)

    def click_in(self, view, point):
        """Clicks at a point of a window just shown, once the compositor gives that window
        the pointer (the protocol dump tells): a click before it goes to what lay there."""
        self.desktop.move(point)
        self.desktop.wait_pointer_in(view)
        self.desktop.click(1)

    def assertOnOutput(self, view):
        self.assertTrue(view.on_output(), "%r lies on the output" % (view,))

    def assertProgramSaid(self, lines):
        self.assertEqual(self.desktop.program_log().splitlines(), lines,
                         "what the program wrote on standard error")

    def pause_and_open_help(self, battle, open_help):
        """Pauses the battle with the right button on the field, presses the panel's help
        button and returns the panel's box and the help window (from open_help())."""
        self.click(battle.screen_point(BATTLE_SIZE[0] // 2, BATTLE_SIZE[1] - 40), button=3)
        self.desktop.wait_view(BATTLE_PAUSED)

        def brought(picture):
            box = views.panel_box(picture)
            return box if box is not None and box[1] > 0 else None

        panel = self.wait_until_seen(battle, brought, "the status panel brought to the ship",
                                     label="paused")
        self.click(self.panel_button(battle, panel, HELP_BUTTON))
        help_window = open_help()
        self.wait_until_seen(help_window, lambda p: p.count(views.HELP_BACKGROUND) > 1000,
                             "the help window drawn", label="help")
        return panel, help_window

    def close_help_and_quit(self, battle, panel, help_window, native=False):
        """Closes the help window with its button, then quits with the panel's quit button;
        the program ends with status 0. On Wayland itself the compositor gives a click to the
        surface under the pointer in its last repaint, which may still show the help window
        just gone: the quit button is clicked until a click reaches it."""
        self.click(help_window.centre_of(*HELP_CLOSE_BUTTON))
        self.desktop.wait_view_gone(HELP)
        quit_button = self.panel_button(battle, panel, PANEL_QUIT_BUTTON)
        if not native:
            self.click(quit_button)
            self.assertEqual(self.desktop.wait_for_exit(), 0)
            return
        self.desktop.move(quit_button)

        def clicked_to_the_end():
            self.desktop.click(1)
            try:
                return ("ended", self.desktop.wait_for_exit(timeout=2))
            except TimeoutError:
                return None  # the click went to the help window, still in the last repaint

        self.assertEqual(poll(clicked_to_the_end, WINDOW_TIMEOUT, interval=0, what="the quit button to end the program"),
                         ("ended", 0))


class ThroughXWayland(WestonCase):
    xwayland = True

    def assertAtDesignedPlace(self, window, place, size):
        """The window is an X window that asks for its designed place, and the compositor
        shows it there: it sets the window's frame at the place asked for, so the client area
        stands at the designed place or lower right by no more than the frame's border and
        title bar. Returns that shift."""
        self.assertEqual((window.width, window.height), size, "client size of %r" % window.caption())
        hints = window.x_window.property("WM_NORMAL_HINTS") or ""
        self.assertIn("user specified location: %d, %d" % place, hints, "%r asks for its place" % window.caption())
        self.assertOnOutput(window.view)
        shift = (window.x - place[0], window.y - place[1])
        self.assertTrue(0 <= shift[0] <= FRAME_ROOM[0] and 0 <= shift[1] <= FRAME_ROOM[1],
                        "%r is shown at %s, designed at %s" % (window.caption(), (window.x, window.y), place))
        return shift

    def test_the_windows_run_through_x11_and_stand_at_their_designed_places(self):
        # Found through the X server: the program runs on X11.
        title = self.desktop.xwayland_window(TITLE)
        shift = self.assertAtDesignedPlace(title, TITLE_PLACE, TITLE_SIZE)
        self.look(title, "title")

        self.click(title.centre_of(*START_BUTTON))
        battle = self.desktop.xwayland_window(BATTLE)
        self.desktop.wait_view_gone(TITLE)
        # Every window stands as far from its designed place as the others: their places
        # relative to one another are the design's.
        self.assertEqual(self.assertAtDesignedPlace(battle, BATTLE_PLACE, BATTLE_SIZE), shift)

        panel, help_window = self.pause_and_open_help(
            battle, lambda: self.desktop.xwayland_window(HELP))
        self.assertEqual(self.assertAtDesignedPlace(help_window, HELP_PLACE, HELP_SIZE), shift)
        self.close_help_and_quit(battle, panel, help_window)
        self.assertProgramSaid([])


class PlayersChoiceUnderXWayland(WestonCase):
    xwayland = True
    nested = False
    environment = {"QT_QPA_PLATFORM": "wayland"}

    def test_the_wayland_platform_the_player_asked_for_stands(self):
        view = self.desktop.wait_view(TITLE)
        self.assertEqual(view.role, "xdg_toplevel", "the title window is a Wayland window")
        self.assertOnOutput(view)
        # Shown on Wayland, the window was never one of the X server's.
        self.assertIsNone(self.desktop.visible_window(TITLE))
        poll(lambda: WAYLAND_LINE in self.desktop.program_log(), 30, what="the line on Wayland")
        self.desktop.compositor_screenshot("title")
        self.assertProgramRuns()
        self.assertProgramSaid([WAYLAND_LINE])


class OnWaylandAlone(WestonCase):
    # Started as from a shell that knows only the compositor's socket, not the session's type.
    environment = {"XDG_SESSION_TYPE": None}
    protocol = True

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

        # The ship follows the pointer, and a key fires a shot above it.
        ship = (BATTLE_SIZE[0] // 2, BATTLE_SIZE[1] - 60)
        self.desktop.move(battle.screen_point(*ship))
        self.wait_until_seen(battle, lambda p: views.heroine_centred_at(p, ship),
                             "the heroine centred on the pointer at %s" % (ship,))
        self.desktop.key(battle, "a")
        self.wait_until_seen(battle, lambda p: views.shots_above(p, ship[0], ship[1] - views.SHIP_HEIGHT / 2.0),
                             "a shot above the ship", label="shot")

        panel, help_window = self.pause_and_open_help(
            battle, lambda: self.desktop.wayland_window(HELP, *HELP_SIZE))
        self.assertOnOutput(help_window.view)
        self.desktop.keep(self.desktop.screenshot(), "wayland-session")
        self.close_help_and_quit(battle, panel, help_window, native=True)
        self.assertProgramSaid([WAYLAND_LINE])

    def minimize_and_see_it_come_back(self, caption):
        """Presses the minimize button of the window's title bar; the window, which the
        player must not lose, comes back as a new top-level window on the output, and that
        one does not ask to be minimized. Returns its view."""
        view = self.desktop.wait_view(caption)
        made = len(self.desktop.toplevels(caption))
        self.click_in(view, (view.right - MINIMIZE_BUTTON[0], view.top + MINIMIZE_BUTTON[1]))

        def came_back():
            # Told by the top-level windows the program made, not by the surface's number,
            # which the program may give again to a new surface once the old one is gone.
            toplevels = self.desktop.toplevels(caption)
            shown = self.desktop.view(caption)
            return len(toplevels) > made and shown is not None and (shown, toplevels[-1])

        back, toplevel = poll(came_back, 30, interval=0.1, what="%r back as a new window" % caption)
        self.assertEqual(toplevel.minimize_requests, 0, "%r back asks to be minimized" % caption)
        self.assertOnOutput(back)
        return back

    def test_the_title_window_and_the_quit_box_come_back_when_minimized(self):
        title = wayland_window(self.minimize_and_see_it_come_back(TITLE), *TITLE_SIZE)
        self.click_in(title.view, title.centre_of(*QUIT_BUTTON))
        box = self.minimize_and_see_it_come_back(QUIT_BOX)
        self.assertProgramRuns()  # still waiting for the answer
        self.desktop.keep(self.desktop.screenshot(), "quit-box-back")
        # Its OK button, in the middle of its bottom row.
        self.click_in(box, ((box.left + box.right) // 2, box.bottom - 25))
        self.assertEqual(self.desktop.wait_for_exit(), 0)
        self.assertProgramSaid([WAYLAND_LINE])


if __name__ == "__main__":
    missing = [tool for tool in ("weston", "weston-debug", "weston-screenshooter", "Xwayland")
               if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: %s (scripts/setup.sh installs them)" % ", ".join(missing))
        sys.exit(77)
    game_case.main()
