#!/usr/bin/python3
"""Each of the six windows in the page looks as the desktop program draws it.

usage: window_look_test.py SITE_DIR DESKTOP_GRABS_TOOL WORK_DIR

The desktop's grabs come from panyon-desktop-grabs (Qt's offscreen platform); the page's
windows are cut from screenshots of headless Chromium. For each window: the client area
has the same size, and the same colours lie at the same places. Pixels are the same when
no channel differs by more than CHANNEL_TOLERANCE; text is drawn by two different
rasterisers from the same fonts, so up to the window's share of pixels (MISMATCH_SHARE,
never more than 6 %) may differ, and only in the regions that stand still (animated sprites
and the HUD text are left out). The title and the ending are compared once more with the
screen at devicePixelRatio 2 against the desktop at scale 2: the page is as sharp. At
ratios that put CSS pixels between device pixels (1.25, 1.5, 1.75, 2.5, 3) the title's
picture of the heroine shows nothing but its own palette colours: no pixel of it is
blurred (the page moves a window's client area by less than two CSS pixels, onto a whole
device pixel, for that).

Both pictures come from the same draw list: for each window, the commands the page draws it
with are the desktop's, in the same order (all of them, but in the regions that stand still where a window moves), but for the
focus dots, which only the window with the keyboard shows (the page's windows have it, the
offscreen desktop's do not), and the places of the lines of text, which each measures with
its own font engine, within LIST_TEXT_TOLERANCE of a pixel. The battle window is compared
whole too, once both have played the same short replay (PLAYS) to its last line and been
held there: every sprite, shot and line of the status panel where the steps left them, and
the pictures of it, whole.
"""

import json
import pathlib
import subprocess
import sys

from PIL import Image, ImageChops

import page_driver
from page_driver import poll, twips

CHANNEL_TOLERANCE = 48
LIST_TEXT_TOLERANCE = 0.25
PICTURE, TEXT, CLIP, UNCLIP, DOTS = 3, 5, 6, 7, 8

# Regions compared, in twips of the client area (left, top, width, height); None: all.
REGIONS = {
    # The field moves; the status panel's frame, buttons and rank label stand still, and so
    # does the strip at the right edge of the field.
    1: [(2280, 0, 975, 1095)],
    2: None,
    3: None,
    # The picture shrinks toward its middle: beside it everything stands still.
    4: [(0, 0, 1440, 2895), (4245, 0, 2475, 2895), (1440, 0, 2805, 240)],
    5: None,
    # The document is laid out by two different text engines: its box is compared without it.
    6: [(0, 0, 6780, 120), (0, 0, 240, 5925), (6495, 0, 285, 5925), (0, 4215, 6780, 1710)],
}
# The lists are compared whole but where the windows move.
LIST_REGIONS = {number: REGIONS[number] if number in (1, 4) else None for number in REGIONS}
# The status panel's region holds no picture of its own, but the enemies fall through it
# under the panel while the page's battle runs and the desktop's grab stands at its start:
# there the lists are compared without pictures (after the plays below, whole).
LIST_LEAVE_OUT = {1: (PICTURE,)}
MISMATCH_SHARE = {1: 0.08, 2: 0.05, 3: 0.10, 4: 0.04, 5: 0.08, 6: 0.04}
# The designed background colour of each window: where the desktop shows it, the page
# shows it too, but for BACKGROUND_SHARE of those places at most (the edges of text and of
# its underlines, which the two rasterisers place a pixel apart).
BACKGROUND = {1: (0, 192, 192), 2: (255, 128, 128), 3: (0, 0, 64), 4: (0, 0, 128), 5: (255, 255, 255),
              6: (128, 128, 255)}
BACKGROUND_SHARE = 0.05
CAPTIONS = {1: "Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････", 2: "ＧＡＭＥ\u3000\u3000ＯＶＥＲ", 3: "タイトル", 4: "参りました",
            5: "えんでぃんぐ", 6: "特製ヘルプだーよ"}


def mismatch(desktop, page, regions, scale):
    differs = ImageChops.difference(desktop, page).convert("RGB")
    pixels = differs.load()
    boxes = [(0, 0, desktop.width, desktop.height)] if regions is None else [
        (round(twips(l) * scale), round(twips(t) * scale), round(twips(l + w) * scale), round(twips(t + h) * scale))
        for l, t, w, h in regions]
    counted = wrong = 0
    for left, top, right, bottom in boxes:
        for y in range(max(0, top), min(bottom, desktop.height)):
            for x in range(max(0, left), min(right, desktop.width)):
                counted += 1
                if max(pixels[x, y]) > CHANNEL_TOLERANCE:
                    wrong += 1
    return wrong / max(counted, 1), differs, boxes


def list_differences(desktop, page, regions, leave_out=()):
    """Where the page's draw list of a window differs from the desktop's: the commands that
    lie in the regions (design pixels), focus dots, clips and the operations in leave_out
    left out."""
    def inside(c):
        if c[0] in (CLIP, UNCLIP, DOTS) + tuple(leave_out):
            return False
        if regions is None:
            return True
        x0, y0, x1, y1 = (c[1], c[2], c[1], c[2]) if c[0] == TEXT else (c[1], c[2], c[1] + c[3], c[2] + c[4])
        return any(twips(l) <= x0 and twips(t) <= y0 and x1 <= twips(l + w) and y1 <= twips(t + h)
                   for l, t, w, h in regions)

    def alike(a, b):
        if a[0] == TEXT and b[0] == TEXT:
            return a[3:] == b[3:] and abs(a[1] - b[1]) <= LIST_TEXT_TOLERANCE and abs(a[2] - b[2]) <= LIST_TEXT_TOLERANCE
        return a == b

    d = [c for c in desktop if inside(c)]
    p = [c for c in page if inside(c)]
    wrong = [(i, a, b) for i, (a, b) in enumerate(zip(d, p)) if not alike(a, b)]
    if len(d) != len(p):
        wrong.append(("count", len(d), len(p)))
    return wrong, len(d)


def background_misses(desktop, page, boxes, colour):
    """The share of the places where the desktop shows the colour and the page does not."""
    a, b = desktop.load(), page.load()
    shown = missed = 0
    for left, top, right, bottom in boxes:
        for y in range(max(0, top), min(bottom, desktop.height)):
            for x in range(max(0, left), min(right, desktop.width)):
                if a[x, y] == colour:
                    shown += 1
                    if any(abs(p - q) > 8 for p, q in zip(b[x, y], colour)):
                        missed += 1
    return missed / max(shown, 1), shown


class Looks:
    def __init__(self, work, grabs, scale):
        self.work = work
        self.grabs = grabs
        self.scale = scale
        self.failures = []
        self.passed = 0

    def compare(self, browser, number):
        caption = CAPTIONS[number]
        window = browser.window(caption)
        browser.settle()
        page = browser.client_picture(window, self.scale)
        desktop = Image.open(self.grabs / ("Form%d.png" % number)).convert("RGB")
        name = "Form%d@%g" % (number, self.scale)
        page.save(self.work / (name + "-page.png"))
        if page.size != desktop.size:
            self.fail("%s: the page's client area is %r, the desktop's %r" % (name, page.size, desktop.size))
            return
        share, differs, boxes = mismatch(desktop, page, REGIONS[number] if self.scale == 1 else None, self.scale)
        differs.save(self.work / (name + "-difference.png"))
        limit = MISMATCH_SHARE[number]
        missed, shown = background_misses(desktop, page, boxes, BACKGROUND[number])
        line = "%s (%s): %dx%d, %.2f %% of the compared pixels differ (at most %.0f %%); the background %r " \
               "is missing at %.2f %% of its %d places (at most %.0f %%)" % (
                   name, caption, page.width, page.height, 100 * share, 100 * limit, BACKGROUND[number], 100 * missed,
                   shown, 100 * BACKGROUND_SHARE)
        self.judge(share <= limit and missed <= BACKGROUND_SHARE and shown > 0, line)
        if self.scale != 1:
            return  # the lists are in design pixels: the same at every scale
        desktop_list = [json.loads(line) for line in open(self.grabs / ("Form%d.list" % number), encoding="utf-8")]
        wrong, compared = list_differences(desktop_list, browser.draw_list(window["id"]), LIST_REGIONS[number],
                                           LIST_LEAVE_OUT.get(number, ()))
        line = "%s: the page draws it with the desktop's %d commands" % (name, compared)
        self.judge(compared > 0 and not wrong, line, ", but for %r" % wrong[:5])

    def judge(self, passed, line, why=""):
        if passed:
            self.passed += 1
            print("ok   " + line, flush=True)
        else:
            self.fail(line + why)

    def page_threw(self, browser):
        errors = browser.exceptions()
        if errors:
            self.fail("the page threw: %r" % errors)

    def fail(self, line):
        print("FAIL " + line, flush=True)
        self.failures.append(line)


def still(browser, caption, scale):
    """Waits until two pictures of the window, a display frame apart, are the same: what
    moves in it has come to rest."""
    last = {}

    def same():
        browser.settle()
        picture = browser.client_picture(browser.window(caption), scale).tobytes()
        unchanged = last.get("picture") == picture
        last["picture"] = picture
        return unchanged
    poll(same, 20, what="%r to come to rest" % caption)


def show(browser, number):
    browser.evaluate("panyonPage.module._panyon_web_show_window(%d)" % number)


def run(site, tool, work, scale, numbers):
    grabs = work / ("desktop@%g" % scale)
    grabs.mkdir(parents=True, exist_ok=True)
    subprocess.run([str(tool), str(grabs)] + ([] if scale == 1 else [str(scale)]), check=True,
                   stderr=subprocess.DEVNULL)
    looks = Looks(work, grabs, scale)
    browser = page_driver.Browser()
    try:
        browser.open(site.url, device_scale=scale)
        looks.compare(browser, 3)
        if 1 in numbers:
            title = browser.window(CAPTIONS[3])
            browser.click_at(*browser.at(title, 2400 + 2415 / 2, 600 + 495 / 2))
            looks.compare(browser, 1)
        for number in (5, 6, 4):
            if number in numbers:
                show(browser, number)
                looks.compare(browser, number)
        if 2 in numbers:
            # The battle goes first: timers run in the order they started, and the battle's,
            # older, would take every step the tick gate lets through from the game over's.
            if 1 in numbers:
                browser.evaluate("[...panyonPage.windows.values()].find(w => w.captionText === %s)"
                                 ".element.querySelector('.titlebar button.close').click()" % json.dumps(CAPTIONS[1]))
                browser.wait_closed(CAPTIONS[1])
            show(browser, 2)
            # Compared once the fall has ended and the ellipse has grown, as the desktop's grab.
            poll(lambda: browser.client_picture(browser.window(CAPTIONS[2]), scale).getpixel(
                (round(20 * scale), round(150 * scale))) == (255, 128, 128), 20, what="the ellipse")
            still(browser, CAPTIONS[2], scale)
            looks.compare(browser, 2)
        looks.page_threw(browser)
    finally:
        browser.close()
    return looks


# Into the battle: seven enemies re-enter, a shot from the A key, the heroine led right and
# down while the left button fires, so that shots are in flight and the HUD has changed.
INTO_THE_BATTLE = """click Form3 Command1(0)
rand 0.0625 0.5  0.125 0.5  0.1875 0.5  0.25 0.5  0.3125 0.5  0.375 0.5  0.4375 0.5
wait 1
wait 51
key Form1 65
wait 51
move Form1 3000 3000
down Form1 1 3000 3000
wait 51
wait 51
move Form1 2500 4000 1
wait 51
up Form1 1 2500 4000
wait 51
"""
# name: (script, the battle window's caption at its end, gated steps played)
PLAYS = {
    "six steps in, shots in flight": (INTO_THE_BATTLE, CAPTIONS[1], 7),
    "paused after them, the panel by the heroine": (
        INTO_THE_BATTLE + "down Form1 2 2500 4000\nup Form1 2 2500 4000\nwait 51\n", "ＧＡＭＥ\u3000\u3000ＳＴＯＰ！！", 7),
}
# The share of the battle window's pixels that may differ after a play: the text of the
# status panel, drawn by two rasterisers; a sprite that is not where the desktop draws it
# is more (one enemy is 1 %). Outside the lines of text only the edges of shrunk pictures
# may differ, each filter smoothing them its own way: at most PLAY_PICTURE_PIXELS pixels.
PLAY_MISMATCH_SHARE = 0.008
PLAY_PICTURE_PIXELS = 40
PLAY_HELD = """(() => { const m = panyonPage.module, bytes = new TextEncoder().encode(%s), at = m._malloc(bytes.length);
  m.HEAPU8.set(bytes, at); const status = m._panyon_web_play(at, bytes.length, 8, 1); m._free(at); return status; })()"""


def differing_outside_text(differs, commands):
    """How many pixels differ by more than CHANNEL_TOLERANCE outside every clip a line of
    text is drawn in."""
    boxes = [(a[1], a[2], a[1] + a[3], a[2] + a[4]) for a, b in zip(commands, commands[1:])
             if a[0] == CLIP and b[0] == TEXT]
    pixels = differs.load()
    return sum(1 for y in range(differs.height) for x in range(differs.width) if max(pixels[x, y]) > CHANNEL_TOLERANCE
               and not any(l <= x < r and t <= y < b for l, t, r, b in boxes))


def after_plays(site, tool, work):
    """Each of PLAYS on the desktop and on the page, both held at its end: the battle
    window's lists, whole."""
    looks = Looks(work, work, 1)
    browser = page_driver.Browser()
    try:
        for number, (name, (script, caption, steps)) in enumerate(PLAYS.items()):
            folder = work / ("play%d" % number)
            folder.mkdir(parents=True, exist_ok=True)
            (folder / "play.replay").write_text(script)
            subprocess.run([str(tool), "--replay", str(folder / "play.replay"), str(folder)], check=True,
                           stderr=subprocess.DEVNULL)
            desktop = [json.loads(line) for line in open(folder / "Form1.list", encoding="utf-8")]
            browser.open(site.url)
            status = browser.evaluate(PLAY_HELD % json.dumps(script))
            poll(lambda: browser.evaluate("panyonReplays.played !== null && panyonReplays.played.finished"), 60,
                 what="the play %r to be over" % name)
            played = browser.evaluate("panyonReplays.played")
            window = browser.window(caption)
            page = browser.draw_list(window["id"])
            wrong, compared = list_differences(desktop, page, None)
            line = "the battle window %s: the page draws it with the desktop's %d commands, after %r gated steps" % (
                name, compared, played.get("steps"))
            looks.judge(status == 0 and played["status"] == 0 and played.get("steps") == steps and compared > 0 and
                        not wrong, line, " (play %r, %r), but for %r" % (status, played, wrong[:5]))
            # Drawn from the same list, the whole window looks as the desktop's.
            browser.settle()
            picture = browser.client_picture(window)
            picture.save(folder / "Form1-page.png")
            grabbed = Image.open(folder / "Form1.png").convert("RGB")
            share, differs, boxes = mismatch(grabbed, picture, None, 1)
            differs.save(folder / "Form1-difference.png")
            outside = differing_outside_text(differs, desktop)
            line = "the battle window %s: %.2f %% of its pixels differ from the desktop's (at most %.1f %%), %d of them " \
                   "outside the lines of text (at most %d)" % (name, 100 * share, 100 * PLAY_MISMATCH_SHARE, outside,
                                                               PLAY_PICTURE_PIXELS)
            looks.judge(picture.size == grabbed.size and share <= PLAY_MISMATCH_SHARE and outside <= PLAY_PICTURE_PIXELS,
                        line, ", sizes %r and %r" % (picture.size, grabbed.size))
        looks.page_threw(browser)
    finally:
        browser.close()
    return looks


PALETTE_COLOURS_OF_THE_HEROINE = 10


def crisp_at_ratios(site):
    passed, failures = 0, []
    browser = page_driver.Browser()
    try:
        for scale in (1.25, 1.5, 1.75, 2.5, 3):
            browser.open(site.url, device_scale=scale)
            browser.settle()
            place = browser.evaluate("(() => { const r = panyonPage.windows.get(1).canvas.getBoundingClientRect(); "
                                     "return [r.left, r.top]; })()")
            left, top = round(place[0] * scale), round(place[1] * scale)
            picture = browser.screenshot().crop((left + round(10 * scale), top + round(10 * scale),
                                                 left + round(110 * scale), top + round(150 * scale)))
            colours = len(set(picture.getdata()))
            line = "at devicePixelRatio %g the heroine's picture shows %d colours (her palette has %d); the client " \
                   "area is at %r" % (scale, colours, PALETTE_COLOURS_OF_THE_HEROINE, place)
            near = abs(place[0] - 205) < 2 and abs(place[1] - 207) < 2
            if colours <= PALETTE_COLOURS_OF_THE_HEROINE and near:
                passed += 1
                print("ok   " + line, flush=True)
            else:
                failures.append(line)
                print("FAIL " + line, flush=True)
    finally:
        browser.close()
    return passed, failures


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    site = page_driver.Site(sys.argv[1])
    tool = pathlib.Path(sys.argv[2])
    work = pathlib.Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    try:
        results = [run(site, tool, work, 1, {1, 2, 3, 4, 5, 6}), run(site, tool, work, 2, {3, 5}),
                   after_plays(site, tool, work)]
        crisp_passed, crisp_failures = crisp_at_ratios(site)
    finally:
        site.close()
    passed = sum(r.passed for r in results) + crisp_passed
    failed = sum(len(r.failures) for r in results) + len(crisp_failures)
    print("window looks: %d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
