#!/usr/bin/env python3
"""A battle played with the mouse: the HP bar fills up as the battle begins, the ship
follows the pointer and fires while the left button is held; running into the enemies
drains the HP until the ship crashes, the game-over window plays, and its continue button
starts a new battle."""

import threading
import time

from game_driver import WINDOW_TIMEOUT, twips
import game_case
from game_case import BATTLE, CONTINUE_BUTTON, GAME_OVER, GameTestCase
import views

BATTLE_WIDTH, BATTLE_HEIGHT = twips(5715), twips(6120)
GAME_OVER_WIDTH, GAME_OVER_HEIGHT = twips(6120), twips(4125)
# How long the chase may take to get the ship shot down; usually a few seconds.
CRASH_TIMEOUT = 120.0


def wait_for_full_hp_bar(case, battle):
    """Waits at the bottom of the field while the HP bar climbs from empty (one unit per
    step); the enemies start at the top and take more than twice as many steps to come
    down. Returns the bar's fill once it has stood still, nearly full, for a second, and
    the fills of every screenshot on the way."""
    case.desktop.move(battle.screen_point(BATTLE_WIDTH // 2, BATTLE_HEIGHT - 20))
    history = []

    def steady(picture):
        now = time.monotonic()
        fill = views.life_fill(picture)
        history.append((now, fill))
        recent = [f for t, f in history if t >= now - 1.0]
        lasted = history[0][0] <= now - 1.0
        full = fill >= 0.8 * views.LIFE_BAR_WIDTH
        return fill if lasted and full and set(recent) == {fill} else None

    full = case.wait_until_seen(battle, steady, "the HP bar to fill up", label="hp-full")
    return full, [f for _, f in history]


class HpBar(GameTestCase):

    def test_hp_bar_grows_with_the_hp_as_a_battle_begins(self):
        battle = self.start_battle()
        full, fills = wait_for_full_hp_bar(self, battle)
        partial = [f for f in fills if 0 < f < full]
        # The HP rises by one each step, so screenshots catch the bar at many lengths,
        # the last of them close to full.
        self.assertGreaterEqual(len(set(partial)), 3, "bar lengths seen: %s" % fills)
        self.assertGreaterEqual(max(partial), 0.6 * full, "bar lengths seen: %s" % fills)
        self.assertEqual(fills, sorted(fills), "the bar only grows: %s" % fills)


class ShipControl(GameTestCase):

    def move_ship(self, battle, point):
        self.desktop.move(battle.screen_point(*point))
        self.wait_until_seen(battle, lambda p: views.heroine_centred_at(p, point),
                             "the heroine centred on the pointer at %s" % (point,))

    def test_battle_opens_on_navy_and_the_ship_follows_the_pointer(self):
        battle = self.start_battle()
        self.assertClientSize(battle, BATTLE_WIDTH, BATTLE_HEIGHT)
        picture = self.look(battle, "battle-opened")
        below_panel = (0, views.PANEL_HEIGHT + 4, BATTLE_WIDTH, BATTLE_HEIGHT - views.PANEL_HEIGHT - 4)
        area = below_panel[2] * below_panel[3]
        self.assertGreater(picture.count(views.NAVY, *below_panel), 0.85 * area,
                           "the field is navy apart from the sprites")
        self.assertIsNotNone(views.heroine(picture), "the heroine is on the field")

        for point in ((90, 340), (290, 250), (150, 380)):
            self.move_ship(battle, point)
        self.look(battle, "ship-moved")

    def test_after_a_fast_stream_of_moves_the_ship_stands_where_the_last_one_went(self):
        battle = self.start_battle()
        start = (190, 330)
        self.move_ship(battle, start)
        # Each stream zigzags across the field in 60 moves and ends at its own place; the
        # second one with the left button held.
        for end, held in (((300, 360), False), ((80, 300), True), ((200, 390), False)):
            path = [(start[0] + (end[0] - start[0]) * i // 60 + (25 if i % 2 else -25),
                     start[1] + (end[1] - start[1]) * i // 60) for i in range(60)] + [end]
            if held:
                self.desktop.press(1)
            self.desktop.sweep([battle.screen_point(*point) for point in path])
            self.wait_until_seen(battle, lambda p, end=end: views.heroine_centred_at(p, end),
                                 "the heroine centred on the last place of the stream, %s" % (end,))
            if held:
                self.desktop.release(1)
            start = end

    def test_holding_the_left_button_fires_shots_until_it_is_released(self):
        battle = self.start_battle()
        ship = (250, 385)
        self.move_ship(battle, ship)
        top = ship[1] - views.SHIP_HEIGHT / 2.0

        def shots(picture):
            return views.shots_above(picture, ship[0], top)

        # The shots of the battle's first steps leave the field by themselves.
        self.wait_until_seen(battle, lambda p: len(shots(p)) <= 1, "a field without shots")
        self.desktop.press(1)
        self.wait_until_seen(battle, lambda p: len(shots(p)) >= 3,
                             "three shots in flight above the ship", label="firing")
        self.desktop.release(1)
        # Released: the shots in flight leave the field and no new ones follow.
        self.wait_until_seen(battle, lambda p: not shots(p), "the field clear of shots again",
                             label="released")


class FrameWatch:
    """Screenshots of a window, taken in a thread of their own as fast as the machine allows
    from the moment the window is visible, until one shows the game-over ellipse grown (or
    enough are taken). The picture's fall through the game-over window is over within a
    second, and a loop that steers the ship, busy with screenshots of its own, would see the
    window late."""

    LIMIT = 60

    def __init__(self, desktop, caption):
        self.desktop = desktop
        self.caption = caption
        self.frames = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        window = None
        while window is None and not self.stopping.is_set():
            window = self.desktop.visible_window(self.caption)
            if window is None:
                # A short pause between searches: the program and the steering loop share
                # the CPUs with this one.
                self.stopping.wait(0.02)
        while window is not None and not self.stopping.is_set() and len(self.frames) < self.LIMIT:
            self.frames.append(window.grab(self.desktop.screenshot()))
            if views.pale_red_share(self.frames[-1]) > 0.5:
                break

    def finish(self):
        """The frames, once the watch has seen the ellipse (or the limit is reached)."""
        self.thread.join(WINDOW_TIMEOUT)
        self.stopping.set()
        self.thread.join(WINDOW_TIMEOUT)
        return list(self.frames)

    def stop(self):
        self.stopping.set()
        self.thread.join(WINDOW_TIMEOUT)


class CrashAndContinue(GameTestCase):

    def run_into_enemies(self, battle, full_fill):
        """Steers the ship onto the falling enemies until the game-over window appears.
        Returns that window and the lowest HP bar fill seen on the way."""
        pointer = (BATTLE_WIDTH // 2, BATTLE_HEIGHT - 30)
        self.desktop.move(battle.screen_point(*pointer))
        lowest = full_fill
        kept_drain = False
        deadline = time.monotonic() + CRASH_TIMEOUT
        while time.monotonic() < deadline:
            over = self.desktop.visible_window(GAME_OVER)
            if over is not None:
                return over, lowest
            self.assertProgramRuns()
            picture = battle.grab(self.desktop.screenshot())
            panel = views.panel_box(picture)
            if panel is not None:
                fill = views.life_fill(picture, panel[0], panel[1])
                if fill < lowest:
                    lowest = fill
                    if not kept_drain and fill < full_fill - 10:
                        self.desktop.keep(picture, "hp-draining")
                        kept_drain = True
            targets = [e for e in views.enemies(picture, pointer, panel)
                       if 90 < e[1] < BATTLE_HEIGHT - 70 and 22 < e[0] < BATTLE_WIDTH - 25]
            if targets:
                x, y = min(targets, key=lambda e: abs(e[0] - pointer[0]) + abs(e[1] - pointer[1]))
                pointer = (int(x), int(y) + 5)
                self.desktop.move(battle.screen_point(*pointer))
        self.fail("the ship was not shot down within %.0f s" % CRASH_TIMEOUT)

    def test_running_into_enemies_drains_hp_to_game_over_and_continue_starts_again(self):
        battle = self.start_battle()
        full, _ = wait_for_full_hp_bar(self, battle)

        watch = FrameWatch(self.desktop, GAME_OVER)
        self.addCleanup(watch.stop)
        over, lowest = self.run_into_enemies(battle, full)
        frames = watch.finish()
        self.assertClientSize(over, GAME_OVER_WIDTH, GAME_OVER_HEIGHT)
        self.assertIsNone(self.desktop.visible_window(BATTLE), "the battle window has closed")

        # While the picture falls the ellipse is still below the window. How many steps of
        # the fall the screenshots catch depends on how fast the machine takes them: four
        # on two CPUs beside two busy loops, one when a whole test run shares them too. One
        # at least shows it on its way; where more are caught, they show it going down.
        falling = [views.heroine(f)[1] for f in frames
                   if views.heroine(f) is not None and views.pale_red_share(f) < 0.01]
        print("the game-over window in %d screenshots, the picture falling in %d, at %d heights"
              % (len(frames), len(falling), len(set(falling))))
        self.assertGreaterEqual(len(falling), 1, "the falling picture seen on its way (%d frames)" % len(frames))
        self.assertEqual(falling, sorted(falling), "the picture moves down")
        for f in frames:
            if views.heroine(f) is not None and views.pale_red_share(f) < 0.01:
                self.desktop.keep(f, "picture-falling")
                break

        filled = self.wait_until_seen(over, lambda p: p if views.heroine(p) is None else None,
                                      "the picture gone below the window", label="ellipse")
        self.assertGreater(views.pale_red_share(filled), 0.75, "the ellipse fills most of the window")
        for corner in ((1, 1), (GAME_OVER_WIDTH - 2, 1)):
            self.assertEqual(filled.pixel(*corner), views.NAVY, "the ellipse leaves the top corners")
        self.assertGreater(filled.count(views.LABEL_RED), 200, "the red texts lie above the ellipse")

        self.desktop.move(over.centre_of(*CONTINUE_BUTTON))
        self.desktop.click(1)
        again = self.desktop.find_window(BATTLE)
        self.desktop.wait_window_gone(GAME_OVER)
        self.assertNotEqual(again.id, battle.id, "a new battle window")
        self.assertClientSize(again, BATTLE_WIDTH, BATTLE_HEIGHT)
        # The new battle runs: its HP bar climbs back from empty.
        fills = []

        def climbing(picture):
            fills.append(views.life_fill(picture))
            return len(fills) >= 2 and fills[0] < views.LIFE_BAR_WIDTH / 2 and fills[-1] > fills[0]

        self.wait_until_seen(again, climbing, "the new battle's HP bar climbing", label="new-battle")
        # Checked last so that a bar that does not show the drain leaves the rest checked.
        self.assertLess(lowest, full - 10, "the HP bar drained before the crash")


if __name__ == "__main__":
    game_case.main()
