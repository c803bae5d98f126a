#!/usr/bin/python3
"""A whole visit to the page in headless Chromium, played with real browser input events:
title -> start -> the heroine follows the pointer, a held button fires, the shots fly ->
a right press pauses and the panel comes to the heroine -> help opens, scrolls to its end,
closes -> resume -> the heroine is steered into enemies until she crashes -> game over ->
continue -> quit -> the page shows the end; then, started again, the title's quit button
shows its box, which holds the page until OK, and the page shows the end.

usage: page_flow_test.py SITE_DIR [SHOT_DIR]
Screenshots of the way are written into SHOT_DIR (default: web_flow_shots here).
"""

import pathlib
import sys
import time

import page_driver
import page_views
from page_driver import poll, twips

PLAY = "Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････"
PAUSED = "ＧＡＭＥ\u3000\u3000ＳＴＯＰ！！"
RESUMED = "Ｇａｍｅ\u3000Ｐｌａｙ･･･････"
GAME_OVER = "ＧＡＭＥ\u3000\u3000ＯＶＥＲ"
HELP = "特製ヘルプだーよ"
TITLE = "タイトル"


def designed(window):
    """Whether a window's client area lies where the program's design places it (the
    place the program gave the page, in CSS pixels)."""
    return (window["left"], window["top"]) == (window["designed"]["left"], window["designed"]["top"])


class Flow(page_driver.Checks):
    def __init__(self, browser, shots):
        super().__init__(shots)
        self.b = browser
        self.count = 0

    def picture(self, window, name):
        self.b.settle()
        picture = self.b.client_picture(self.b.window(window["caption"]))
        self.count += 1
        picture.save(self.shots / ("%02d-%s.png" % (self.count, name)))
        return picture

    def seen(self, window, name, probe, what, timeout=20):
        """Pictures of the window until probe(picture) gives something truthy, which it
        returns; the picture it was seen in is kept. On timeout the last result is returned
        (falsy), so the check that follows fails with what was seen."""
        last = {}

        def attempt():
            self.b.settle()
            picture = self.b.client_picture(self.b.window(window["caption"]))
            last["result"] = probe(picture)
            last["picture"] = picture
            return last["result"]
        try:
            return poll(attempt, timeout, what=what)
        except TimeoutError:
            return last.get("result")
        finally:
            if "picture" in last:
                self.count += 1
                last["picture"].save(self.shots / ("%02d-%s.png" % (self.count, name)))

    def steps(self):
        return len(self.b.evaluate("panyonPage.stepTimes"))

    def title(self):
        t = self.b.window(TITLE)
        self.check(designed(t), "the title window's client area is at its designed place: %r" % ((t["left"], t["top"]),))
        self.check(t["boxes"] == [], "the title window's title bar has no boxes")
        picture = self.picture(t, "title")
        self.check(page_views.points_of(picture, (255, 128, 0), step=2) != [], "the title shows its orange lettering")
        self.b.click_at(*self.b.at(t, 2400 + 2415 / 2, 600 + 495 / 2))
        self.b.wait_closed(TITLE)

    def battle(self):
        f = self.b.window(PLAY)
        self.check(designed(f), "the battle window opens at its designed place")
        self.check(f["boxes"] == ["minimize", "close"], "the battle window has a minimize button and a close box")
        # Her magenta sleeves sit a little below the middle of her picture: wherever the
        # pointer goes, they keep the same place against it.
        offsets = []
        for n, (x, y) in enumerate([(1200, 4500), (4000, 3000), (2800, 5200)]):
            self.b.mouse("mouseMoved", *self.b.at(f, x, y))
            # A move shows her leaning; from the third step without one she stands facing
            # the player, and that picture's sleeves are the ones compared.
            moved_at = self.steps()
            poll(lambda: self.steps() >= moved_at + 4, 20, what="four battle steps after the move")

            where = {}

            def at_the_pointer(picture):
                box = page_views.heroine_box(picture)
                where["sleeves"] = found = box and page_views.centre(box)
                offset = found and (found[0] - twips(x), found[1] - twips(y))
                near = found and abs(offset[0]) <= 3 and 0 <= offset[1] <= 14
                return offset if near else None
            offset = self.seen(f, "follow-%d" % n, at_the_pointer, "the heroine at the pointer")
            offsets.append(offset)
            self.check(offset is not None, "the heroine follows the pointer to (%d, %d) px: her sleeves are at %r"
                       % (twips(x), twips(y), where.get("sleeves")))
        self.check(None not in offsets and max(o[1] for o in offsets) - min(o[1] for o in offsets) <= 1.5,
                   "she keeps the same place against the pointer: %r" % offsets)
        x, y = self.b.at(f, 2800, 5200)
        self.b.mouse("mousePressed", x, y, "left", 1)
        field = (0, 0, 381, twips(5200))
        first = self.seen(f, "firing", lambda p: len(page_views.shots(p, field)) > 20 and page_views.shots(p, field),
                          "shots above the heroine") or []
        # The shots fly up: a later picture has a shot higher than the highest one seen first.
        top = min(p[1] for p in first) if first else 0
        second = self.seen(f, "firing-later", lambda p: [q for q in page_views.shots(p, field) if q[1] < top - 5],
                           "a shot higher up") or []
        self.b.mouse("mouseReleased", x, y, "left", 0)
        self.check(len(first) > 20, "a held button fires: %d shot pixels above the heroine" % len(first))
        self.check(bool(first and second), "the shots fly up")

    def pause_and_help(self):
        f = self.b.window(PLAY)
        x, y = self.b.at(f, 2800, 5200)
        # A heroine just hit blinks: she is looked for until a picture shows her.
        ship = self.seen(f, "before-pause", page_views.heroine_box, "the heroine before the pause")
        self.check(ship is not None, "the heroine is seen before the pause")
        if ship is None:
            return
        self.b.mouse("mousePressed", x, y, "right", 2)
        self.b.mouse("mouseReleased", x, y, "right", 0)
        f = self.b.window(PAUSED)
        self.check(True, "a right press pauses: the caption reads %s" % PAUSED)
        picture = self.picture(f, "paused")
        panel = page_views.panel_box(picture)
        ship_centre = page_views.centre(ship)
        panel_centre = page_views.centre(panel)
        self.check(abs(panel_centre[0] - ship_centre[0]) <= 22 and abs(panel_centre[1] - ship_centre[1]) <= 22,
                   "the panel came to the heroine: panel centre %r, heroine %r" % (panel_centre, ship_centre))
        # Nothing to wait for: a slower machine can only run fewer steps in the time.
        before = self.steps()
        time.sleep(0.4)
        self.check(self.steps() == before, "no battle step runs while paused")

        # Help, on the panel where it now stands.
        self.b.click_at(f["left"] + panel[0] + twips(2280 + 975 / 2), f["top"] + panel[1] + twips(480 + 120))
        h = self.b.window(HELP)
        self.check(designed(h), "the help window opens at its designed place")
        self.check(h["boxes"] == ["close"], "the help window has a close box only")
        self.picture(h, "help")
        box_x, box_y = self.b.at(h, 240 + 6255 / 2, 120 + 4095 / 2)
        top, total, height = self.b.text_scroll(h["id"])
        self.check(top == 0 and total > 2 * height, "the help document opens at its start and is longer than its box")
        text = "\n".join(self.b.texts(h["id"]))
        self.check("----ぱにょんげえむ\u3000のヘルプ----" in text and "\ufffd" not in text,
                   "the help document reads as its Japanese text: %r" % text[:40])
        for _ in range(40):
            self.b.wheel(box_x, box_y, 120)
        try:
            poll(lambda: self.b.text_scroll(h["id"])[0] + height >= total - 1, 20, what="the help to scroll to its end")
        except TimeoutError:
            pass  # the check below says where it stopped
        top, total, height = self.b.text_scroll(h["id"])
        self.check(top + height >= total - 1, "the wheel scrolls the help to its end (%d + %d of %d)" % (top, height, total))
        self.picture(h, "help-end")
        self.b.click_at(*self.b.at(h, 2520 + 3615 / 2, 4800 + 390))
        self.b.wait_closed(HELP)
        self.check(True, "消す closes the help window")

        # Resume: the panel goes home and the battle steps again.
        f = self.b.window(PAUSED)
        self.b.click_at(f["left"] + panel[0] + twips(2280 + 975 / 2), f["top"] + panel[1] + twips(240 + 120))
        f = self.b.window(RESUMED)
        panel = self.seen(f, "resumed", lambda p: (lambda box: box if box and box[0] <= 1 and box[1] <= 1 else None)(
            page_views.panel_box(p)), "the panel at home")
        self.check(bool(panel), "戻らせる resumes and the panel is home: %r" % (panel,))
        before = self.steps()
        try:
            poll(lambda: self.steps() >= before + 5, 20, what="five battle steps")
        except TimeoutError:
            pass
        self.check(self.steps() >= before + 5, "the battle steps again after resume")

    def crash(self):
        """Steers the heroine onto the enemies (without firing) until she crashes."""
        deadline = time.monotonic() + 120
        f = self.b.window(RESUMED)
        while time.monotonic() < deadline:
            if any(w["caption"] == GAME_OVER for w in self.b.windows()):
                break
            picture = self.b.client_picture(f)
            heroine = page_views.heroine_box(picture)
            panel = page_views.panel_box(picture)
            exclude = [b for b in (heroine, panel) if b]
            enemies = page_views.sprite_groups(picture, exclude)
            if enemies:
                target = max(enemies, key=lambda e: e[3])
                cx, cy = page_views.centre(target)
                self.b.mouse("mouseMoved", f["left"] + cx, f["top"] + min(cy + 6, 400))
            time.sleep(0.05)
        g = self.b.window(GAME_OVER, timeout=20)
        self.check(designed(g), "a crash opens the game-over window at its designed place")
        poll(lambda: len(page_views.points_of(self.b.client_picture(self.b.window(GAME_OVER)),
                                              page_views.PALE_RED, step=4)) > 2000, 20, what="the ellipse")
        self.picture(g, "game-over")
        self.check(True, "the game-over ellipse has grown")
        self.b.click_at(*self.b.at(g, 4080 + 1575 / 2, 2760 + 615 / 2))
        f = self.b.window(PLAY)
        self.check(True, "へばる continues: a new battle window opens")
        return f

    def quit(self, f):
        poll(lambda: self.b.window(PLAY)["active"], 20, what="the new battle window active")
        self.b.click_at(*self.b.at(f, 2280 + 975 / 2, 120))
        poll(lambda: self.b.evaluate("panyonPage.endStatus") == 0, 10, what="the end")
        self.check(self.b.windows() == [], "終了 ends the program: no window is left")
        text = self.b.evaluate("document.querySelector('.ended').innerText")
        self.check("終わりました" in text and "もう一度はじめる" in text, "the page says so and offers to start again")
        self.b.screenshot().save(self.shots / "end.png")
        # Start again (the button loads the page anew), and quit from the title through its box.
        self.b.evaluate("window.panyonOldPage = true; document.querySelector('.ended button').click()")
        self.b.wait_started()
        t = self.b.window(TITLE)
        self.b.click_at(*self.b.at(t, 2400 + 2415 / 2, 1200 + 495 / 2))
        poll(lambda: self.b.evaluate("panyonPage.boxUp"), 20, what="the quit box")
        boxes = self.b.evaluate("panyonPage.messageBoxes")
        self.check(boxes == [{"text": "なにーーー！？", "title": "やめとくよ"}], "the quit box says なにーーー！？: %r" % boxes)
        self.b.screenshot().save(self.shots / "quit-box.png")
        self.b.click_at(*self.b.at(t, 2400 + 2415 / 2, 600 + 495 / 2))
        self.b.settle()
        time.sleep(0.2)  # nothing to wait for: the click must change nothing
        self.check(self.b.evaluate("panyonPage.boxUp") and [w["caption"] for w in self.b.windows()] == [TITLE],
                   "the box holds the page: a click on the start button does nothing")
        self.b.key("Enter", "Enter", 13, "\r")
        poll(lambda: self.b.evaluate("panyonPage.endStatus") == 0, 20, what="the end after OK")
        self.check(self.b.windows() == [], "OK ends the program and the page shows the end")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    site = page_driver.Site(sys.argv[1])
    shots = pathlib.Path(sys.argv[2] if len(sys.argv) == 3 else "web_flow_shots")
    shots.mkdir(parents=True, exist_ok=True)
    browser = page_driver.Browser()
    flow = Flow(browser, shots)
    try:
        browser.open(site.url)
        flow.title()
        flow.battle()
        flow.pause_and_help()
        f = flow.crash()
        flow.quit(f)
        errors = browser.exceptions()
        flow.check(errors == [], "the page threw no error: %r" % errors)
    finally:
        browser.close()
        site.close()
    print("page flow: %d passed, %d failed" % (flow.passed, len(flow.failures)))
    sys.exit(1 if flow.failures else 0)


if __name__ == "__main__":
    main()
