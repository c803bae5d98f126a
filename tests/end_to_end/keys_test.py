#!/usr/bin/env python3
"""Keys during a running battle: each press launches one shot from the ship. The status
panel's quit button holds the keyboard focus, yet Space and Return must not quit."""

import game_case
from game_case import BATTLE, BATTLE_PAUSED, GameTestCase
from game_driver import poll
import views

# The column right above the ship that must be empty before a key press, so that a shot
# seen there afterwards is the one the key launched.
BAND = 100
ATTEMPTS = 3


class KeysInBattle(GameTestCase):

    def launch_with(self, battle, key, ship, top):
        """Presses key with nothing right above the ship and waits for a shot to show in
        that column. A shot can hit an enemy before a screenshot catches it, so a press
        that shows nothing is tried again, a few times."""
        for attempt in range(1, ATTEMPTS + 1):
            self.wait_until_seen(battle, lambda p: views.column_clear(p, ship[0], top, BAND),
                                 "a clear column above the ship")
            self.desktop.key(battle, key)

            def new_shot():
                self.assertProgramRuns()
                picture = battle.grab(self.desktop.screenshot())
                return picture if views.shots_above(picture, ship[0], top, BAND) else None

            try:
                picture = poll(new_shot, 3.0, interval=0.0, what="a shot")
            except TimeoutError:
                continue
            self.desktop.keep(picture, "shot-after-%s-%d" % (key, attempt))
            return
        self.fail("no shot was seen after any of %d presses of %s" % (ATTEMPTS, key))

    def test_space_and_return_launch_shots_and_the_battle_goes_on(self):
        battle = self.start_battle()
        ship = (300, 380)
        self.desktop.move(battle.screen_point(*ship))
        self.wait_until_seen(battle, lambda p: views.heroine_centred_at(p, ship),
                             "the heroine at the pointer")
        top = ship[1] - views.SHIP_HEIGHT / 2.0

        for key in ("space", "Return"):
            self.launch_with(battle, key, ship, top)
            self.assertProgramRuns()
            self.assertCaption(battle, BATTLE)
            self.assertIsNotNone(self.desktop.visible_window(BATTLE))

        # The program still answers the mouse: a right press pauses the battle.
        self.desktop.press(3)
        self.desktop.release(3)
        self.wait_until_seen(battle, lambda p: battle.caption() == BATTLE_PAUSED,
                             "the pause caption", label="paused-after-keys")


if __name__ == "__main__":
    game_case.main()
