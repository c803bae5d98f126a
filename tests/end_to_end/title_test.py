#!/usr/bin/env python3
"""The title window as the program opens it, and quitting from it."""

from collections import Counter

from game_driver import twips
import game_case
from game_case import QUIT_BOX, QUIT_BUTTON, GameTestCase
import views


SLOGAN_GREEN = (0, 128, 0)
CREDIT_MAGENTA = (255, 0, 255)


def message_box_parts(picture):
    """Splits a message box into its text and its button: returns (text rows, button box)
    where the button is the lowest band of rows that differ from the box's background,
    and the text is every differing pixel above it."""
    background = Counter(picture.pixel(x, y) for y in range(0, picture.height, 2)
                         for x in range(0, picture.width, 2)).most_common(1)[0][0]
    rows = [len(picture.points(lambda c: c != background, 0, y, None, 1))
            for y in range(picture.height)]
    bands, start = [], None
    for y, filled in enumerate(rows + [0]):
        if filled and start is None:
            start = y
        elif not filled and start is not None:
            bands.append((start, y - 1))
            start = None
    bands = [b for b in bands if b[1] - b[0] >= 2]
    if not bands:
        return [], None
    top, bottom = bands[-1]
    xs = [p[0] for p in picture.points(lambda c: c != background, 0, top, None, bottom - top + 1)]
    button = (min(xs), top, max(xs), bottom)
    text = picture.points(lambda c: sum(c) < 3 * 110, 0, 0, None, top)
    return text, button


class TitleWindow(GameTestCase):

    def test_opens_with_its_dark_blue_background_picture_and_orange_title(self):
        title = self.title_window()
        self.assertClientSize(title, twips(5220), twips(3135))
        picture = self.look(title, "title")

        # Between the heroine's picture and the buttons, and right of the buttons, there
        # is nothing but the background.
        for left, width in ((126, 32), (324, 22)):
            area = width * 70
            self.assertGreaterEqual(
                picture.count(views.TITLE_BACKGROUND, left, 40, width, 70), 0.99 * area,
                "background beside x=%d" % left)

        # The game's title is drawn in orange across the top, right of the picture.
        orange = picture.points_of(views.TITLE_ORANGE)
        self.assertGreater(len(orange), 80, "orange title text")
        left, top, right, bottom = views.bounding_box(orange)
        self.assertGreaterEqual(left, twips(1845))
        self.assertLessEqual(bottom, twips(120 + 405) + 4)

        # The heroine's picture fills the picture box in the top-left corner.
        box_width, box_height = twips(1845), twips(2445)
        heroine = picture.points_of(views.MAGENTA, 0, 0, box_width, box_height)
        self.assertGreater(len(heroine), 300, "heroine's picture")
        left, top, right, bottom = views.bounding_box(heroine)
        self.assertLess(left, box_width / 3)
        self.assertGreater(right, box_width * 2 / 3)

    def test_its_three_texts_are_underlined(self):
        picture = self.look(self.title_window(), "title")
        right_of_picture, below_picture = twips(1845) + 1, twips(2445) + 1
        texts = (("the game's title", views.TITLE_ORANGE, right_of_picture, 0),
                 ("the mouse slogan", SLOGAN_GREEN, right_of_picture, 0),
                 ("the credit line", CREDIT_MAGENTA, 0, below_picture))
        for name, colour, left, top in texts:
            with self.subTest(name):
                points = picture.points_of(colour, left, top, None, None)
                self.assertGreater(len(points), 80, "%s is drawn" % name)
                x0, _, x1, _ = views.bounding_box(points)
                widest = max(Counter(y for _, y in points).values())
                # An underline is one row of the text's colour under the whole text.
                self.assertGreaterEqual(widest, 0.8 * (x1 - x0 + 1), "%s has an underline" % name)


class QuitFromTitle(GameTestCase):

    def open_quit_box(self):
        title = self.title_window()
        self.desktop.move(title.centre_of(*QUIT_BUTTON))
        self.desktop.click(1)
        box = self.desktop.find_window(QUIT_BOX)
        picture = self.wait_until_seen(
            box, lambda p: p if message_box_parts(p)[1] is not None else None,
            "the message box's button",
            label="quit-box")
        text, button = message_box_parts(picture)
        self.assertGreater(len(text), 30, "the message box shows a text above its button")
        # The program waits for the message box to be dismissed.
        self.assertProgramRuns()
        return box, button

    def test_return_on_the_message_box_ends_the_program_with_status_0(self):
        box, _ = self.open_quit_box()
        self.desktop.key(box, "Return")
        self.assertEqual(self.desktop.wait_for_exit(), 0)

    def test_clicking_ok_on_the_message_box_ends_the_program_with_status_0(self):
        box, button = self.open_quit_box()
        left, top, right, bottom = button
        self.desktop.move(box.screen_point((left + right) / 2.0, (top + bottom) / 2.0))
        self.desktop.click(1)
        self.assertEqual(self.desktop.wait_for_exit(), 0)


if __name__ == "__main__":
    game_case.main()
