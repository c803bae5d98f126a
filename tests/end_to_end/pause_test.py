#!/usr/bin/env python3
"""Pausing a battle with the right button, the status panel that comes to the ship, its
resume button, and the help window opened from it."""

from game_driver import poll, twips
import game_case
from game_case import (BATTLE, BATTLE_PAUSED, BATTLE_RESUMED, HELP, HELP_BUTTON,
                       HELP_CLOSE_BUTTON, RESUME_BUTTON, GameTestCase)
import views

# With the panel at home and the ship at its place (left 2520, top 4200), a right press
# on the field leaves the panel at left 1200, top 4050.
PANEL_AT_SHIP = (twips(1200), twips(4050))
HELP_WIDTH, HELP_HEIGHT = twips(6780), twips(5925)
# The help window's text box: left 240, top 120, 6255 x 4095.
HELP_TEXT = (twips(240), twips(120), twips(6255), twips(4095))


class PauseCase(GameTestCase):

    def panel_at(self, battle, place, label=None):
        """Waits for the panel's top-left corner at place, give or take the frame's edge
        (the panel moves in steps of 10 pixels); returns the panel's box."""
        def there(picture):
            box = views.panel_box(picture)
            near = box is not None and abs(box[0] - place[0]) <= 2 and abs(box[1] - place[1]) <= 2
            return box if near else None

        return self.wait_until_seen(battle, there, "the status panel at %s" % (place,), label=label)

    def pause_at_the_ship(self):
        """Starts a battle and, before the pointer moves, presses the right button on the
        field; returns the battle window and the panel's box."""
        battle = self.start_battle()
        self.panel_at(battle, (0, 0))
        self.desktop.press(3)
        self.desktop.release(3)
        panel = self.panel_at(battle, PANEL_AT_SHIP, label="paused")
        self.assertCaption(battle, BATTLE_PAUSED)
        return battle, panel

    def assert_field_still(self, battle, panel):
        """Nothing on the field moves: several screenshots over a second stay the same."""
        first = views.field_signature(self.look(battle), panel)
        with self.assertRaises(TimeoutError, msg="the paused field changed"):
            poll(lambda: views.field_signature(self.look(battle), panel) != first, 1.0,
                 interval=0.1)


class PauseAndResume(PauseCase):

    def test_right_press_pauses_and_brings_the_panel_to_the_ship_resume_takes_it_home(self):
        battle, panel = self.pause_at_the_ship()
        width, height = panel[2] - panel[0] + 1, panel[3] - panel[1] + 1
        self.assertTrue(views.PANEL_WIDTH - 4 <= width <= views.PANEL_WIDTH
                        and views.PANEL_HEIGHT - 4 <= height <= views.PANEL_HEIGHT,
                        "the whole panel is shown: %d x %d" % (width, height))
        self.assert_field_still(battle, panel)

        self.desktop.move(self.panel_button(battle, panel, RESUME_BUTTON))
        self.desktop.click(1)
        home = self.panel_at(battle, (0, 0), label="resumed")
        self.assertCaption(battle, BATTLE_RESUMED)
        # Running again: the enemies move.
        still = views.field_signature(self.look(battle), home)
        self.wait_until_seen(battle, lambda p: views.field_signature(p, home) != still,
                             "the field moving again")
        self.assertProgramRuns()


class PauseWithTheLeftButtonHeld(PauseCase):

    def test_once_the_field_is_hidden_a_right_press_brings_the_panel_to_the_pointer(self):
        """The left button held on the field makes the field hold the mouse; the right
        press pauses and hides it. Until the buttons are up, each press then goes to what
        lies under the pointer, so the next right press on the field's background goes to
        the window, which brings the panel to the pointer; a field still holding the mouse
        would have sent it back to the ship."""
        battle = self.start_battle()
        self.panel_at(battle, (0, 0))
        self.desktop.press(1)
        self.desktop.press(3)
        panel = self.panel_at(battle, PANEL_AT_SHIP, label="paused-with-left-held")
        self.desktop.release(3)
        # Each press goes to what lies under the pointer, and a press on a sprite does
        # nothing: the pointer goes where no enemy stopped with the pause.
        paused = self.look(battle)
        places = [(x, y) for y in (80, 140, 200) for x in (300, 200, 100)]
        pointer = next((p for p in places if views.clear_of_sprites(paused, p, panel)), None)
        self.assertIsNotNone(pointer, "a place on the field clear of sprites among %s" % places)
        self.desktop.move(battle.screen_point(*pointer))
        self.desktop.press(3)

        def under_pointer(picture):
            box = views.panel_box(picture)
            return box if box is not None and box[0] <= pointer[0] <= box[2] and box[1] <= pointer[1] <= box[3] else None

        self.wait_until_seen(battle, under_pointer, "the status panel under the pointer at %s" % (pointer,),
                             label="panel-at-pointer")
        self.desktop.release(3)
        self.desktop.release(1)
        self.assertCaption(battle, BATTLE_PAUSED)
        self.assertProgramRuns()


class HelpFromThePanel(PauseCase):

    def open_help(self, battle, panel):
        self.desktop.move(self.panel_button(battle, panel, HELP_BUTTON))
        self.desktop.click(1)
        window = self.desktop.find_window(HELP)
        self.assertClientSize(window, HELP_WIDTH, HELP_HEIGHT)
        return window

    def test_help_opens_on_its_blue_background_and_its_button_closes_it(self):
        battle, panel = self.pause_at_the_ship()
        window = self.open_help(battle, panel)
        picture = self.wait_until_seen(
            window, lambda p: p if p.count(views.HELP_BACKGROUND, 0, 0, HELP_TEXT[0], HELP_HEIGHT)
            == HELP_TEXT[0] * HELP_HEIGHT else None, "the help window's background", label="help")
        # Between the text box and the button lies nothing but the background.
        gap_top = HELP_TEXT[1] + HELP_TEXT[3] + 2
        gap = (0, gap_top, HELP_WIDTH, twips(4800) - gap_top - 2)
        self.assertEqual(picture.count(views.HELP_BACKGROUND, *gap), gap[2] * gap[3])
        # The text box shows a document: dark text on a light ground.
        text = picture.points(lambda c: sum(c) < 200, *HELP_TEXT)
        self.assertGreater(len(text), 500, "the help text is drawn")
        # Opening help neither pauses nor resumes.
        self.assertCaption(battle, BATTLE_PAUSED)

        self.desktop.move(window.centre_of(*HELP_CLOSE_BUTTON))
        self.desktop.click(1)
        self.desktop.wait_window_gone(HELP)
        self.assertCaption(battle, BATTLE_PAUSED)
        self.panel_at(battle, PANEL_AT_SHIP, label="help-closed")
        self.assertProgramRuns()

    def test_help_document_opens_scrolled_to_its_start(self):
        battle, panel = self.pause_at_the_ship()
        window = self.open_help(battle, panel)
        text_box = HELP_TEXT

        def shown_text(picture):
            return picture.crop(*text_box).data

        def settled_view(label):
            seen = []

            def settled(picture):
                seen.append(shown_text(picture))
                return len(seen) >= 3 and len(set(seen[-3:])) == 1

            self.wait_until_seen(window, settled, "the text view to settle", label=label)
            return seen[-1]

        opened = settled_view("help-opened")
        # Turn the mouse wheel up over the text: if the document is at its start,
        # nothing moves.
        self.desktop.move(window.screen_point(text_box[0] + text_box[2] // 2,
                                              text_box[1] + text_box[3] // 2))
        self.desktop.xdotool("click", "--repeat", "40", "--delay", "10", "4")
        self.assertTrue(settled_view("help-wheeled-up") == opened,
                        "scrolling up moved the text: the help did not open at its start")

if __name__ == "__main__":
    game_case.main()
