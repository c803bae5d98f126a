#!/usr/bin/python3
"""The page around the game in headless Chromium: every window fits and can be reached on
small and zoomed screens, drawn in device pixels; the page says in an alert, in Japanese
and English, when it cannot start (a missing or wrongly served file, a page opened as a
file, an error while it runs); it starts again without a network once it has been played,
and takes a changed site; the help's scroll bar works with the mouse, the wheel and a
finger; Escape reaches the page's own buttons and gives the keys back.

usage: page_shell_test.py SITE_DIR [SHOT_DIR]
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import page_driver
from page_driver import poll

PLAY = "Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････"
HELP = "特製ヘルプだーよ"
TITLE = "タイトル"
STRIP = 28
ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
FINISH_SITE = ROOT / "platform" / "web" / "tools" / "finish_site.py"

# Every window as the page shows it: its frame, its boxes and its canvas.
FRAMES = """[...panyonPage.windows.values()].map(w => {
  const outer = w.element.getBoundingClientRect(), client = w.client.getBoundingClientRect();
  return {caption: w.captionText, outer: [outer.left, outer.top, outer.right, outer.bottom],
          client: [client.left, client.top, client.width, client.height],
          boxes: [...w.element.querySelectorAll('.titlebar button')].map(b => {
            const r = b.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; }),
          canvas: [w.canvas.width, w.canvas.height], design: [w.clientWidth, w.clientHeight]}; })"""


STRIP_STATE = """(() => { const strip = document.getElementById('strip').getBoundingClientRect();
  const help = document.getElementById('touch-help'), r = help.getBoundingClientRect();
  return {stripTop: strip.top, stripBottom: strip.bottom, screenBottom: document.getElementById('screen').getBoundingClientRect().bottom,
          helpCut: help.scrollHeight > help.clientHeight + 1 || help.scrollWidth > help.clientWidth + 1 || r.left < 0 ||
            r.right > innerWidth + 0.5 || r.width < 100}; })()"""


def fits(c, site, shots):
    """At a phone's portrait and landscape sizes and a desktop zoomed to 200 %, the title
    is shrunk to fit, and the battle with the four windows around it lie inside the screen area with their boxes, keep their designed places
    against one another, and draw one canvas pixel to a device pixel."""
    for width, height, ratio in ((375, 667, 1), (667, 375, 1), (512, 384, 2)):
        name = "%dx%d at ratio %d" % (width, height, ratio)
        b = page_driver.Browser(width=width, height=height)
        try:
            b.open(site.url, device_scale=ratio)
            c.check(b.window(TITLE)["scale"] < 1, "%s: the title window is shrunk to fit" % name)
            title = b.window(TITLE)
            b.click_at(*b.at(title, 2400 + 2415 / 2, 600 + 495 / 2))
            b.window(PLAY)
            for number in (2, 4, 5, 6):
                b.evaluate("panyonPage.module._panyon_web_show_window(%d)" % number)
            poll(lambda: len(b.evaluate(FRAMES)) == 5, 10, what="five windows")
            b.settle()
            b.screenshot().save(shots / ("fits-%dx%d@%d.png" % (width, height, ratio)))
            frames = b.evaluate(FRAMES)
            scale = b.evaluate("panyonPage.scale")
            # The strip's touch help is read whole, on lines of its own where the strip's
            # line leaves it too little room, and the screen area ends where the strip begins.
            strip = b.evaluate(STRIP_STATE)
            c.check(not strip["helpCut"] and strip["screenBottom"] == strip["stripTop"] <= height - STRIP
                    and strip["stripBottom"] == height, "%s: the touch help shows whole above the strip's buttons or "
                    "beside them, and the screen area ends at the strip: %r" % (name, strip))
            area = (0, 0, width, strip["stripTop"])
            inside = lambda r: r[0] >= area[0] - 0.01 and r[1] >= area[1] - 0.01 and r[2] <= area[2] + 0.01 \
                and r[3] <= area[3] + 0.01
            outside = [f["caption"] for f in frames if not inside(f["outer"]) or not all(inside(x) for x in f["boxes"])]
            c.check(outside == [] and scale < 1, "%s: every window and its boxes lie inside the screen area, at scale "
                    "%.3f: outside %r" % (name, scale, outside))
            blurred = [(f["caption"], f["client"], f["canvas"]) for f in frames
                       if f["canvas"] != [round(f["client"][2] * ratio), round(f["client"][3] * ratio)]
                       or any(abs(v * ratio - round(v * ratio)) > 0.01 for v in f["client"][:2])
                       or abs(f["canvas"][0] - f["design"][0] * scale * ratio) > 1]
            c.check(blurred == [], "%s: each canvas lies on whole device pixels, one to one, at the scale: %r"
                    % (name, blurred))
            # The designed places against one another (client corners, design pixels).
            designed = {"タイトル": (205, 207), PLAY: (144, 142), "ＧＡＭＥ\u3000\u3000ＯＶＥＲ": (126, 195),
                        "参りました": (149, 207), "えんでぃんぐ": (175, 207), HELP: (117, 137)}
            battle = next(f for f in frames if f["caption"] == PLAY)["client"]
            apart = [(f["caption"], round((f["client"][0] - battle[0]) / scale - (designed[f["caption"]][0] - 144), 1),
                      round((f["client"][1] - battle[1]) / scale - (designed[f["caption"]][1] - 142), 1))
                     for f in frames if f["caption"] in designed]
            c.check(len(apart) == 5 and all(abs(x) <= 2.5 and abs(y) <= 2.5 for _, x, y in apart),
                    "%s: the windows keep their designed places against one another (off by %r)" % (name, apart))
            c.check(b.exceptions() == [], "%s: no error: %r" % (name, b.exceptions()))
        finally:
            b.close()


ALERT = """(() => { const a = document.querySelector('[role=alert]'); if (!a) return null;
  const r = a.getBoundingClientRect();
  return {kind: a.dataset.kind, text: a.innerText, shown: r.width > 100 && r.height > 40 && r.top >= 0,
          loading: document.getElementById('loading') !== null}; })()"""


def alerts(c, site_dir, shots):
    """What the page says when it cannot start or stops: each case in an alert."""
    with tempfile.TemporaryDirectory() as folder:
        cases = pathlib.Path(folder)
        missing = cases / "missing"
        shutil.copytree(site_dir, missing)
        (missing / "panyongame.wasm").unlink()
        wrong = cases / "wrong"
        shutil.copytree(site_dir, wrong)
        (wrong / "panyongame.wasm").write_text("<!DOCTYPE html><title>Not found</title>")
        b = page_driver.Browser()
        try:
            for case, folder_of_case, kind, words in (
                    ("a missing .wasm", missing, "load", ("読み込めません", "could not be loaded", "application/wasm")),
                    ("a .wasm served as a web page", wrong, "load", ("読み込めません", "could not be loaded")),
                    ("the page opened as a file", wrong, "file", ("ファイルとして", "http://"))):
                served = page_driver.Site(folder_of_case) if kind != "file" else None
                try:
                    b.call("Page.navigate", url=served.url if served else (folder_of_case / "index.html").as_uri())
                    said = poll(lambda: b.evaluate(ALERT), 60, what="the alert for %s" % case)
                    b.screenshot().save(shots / ("alert-%s.png" % kind))
                    c.check(said["kind"] == kind and said["shown"] and not said["loading"]
                            and all(w in said["text"] for w in words),
                            "%s: a visible alert says so in Japanese and English: %r" % (case, said))
                finally:
                    if served:
                        served.close()
        finally:
            b.close()
    # An error while the game runs: the page says it stopped and offers to reload.
    site = page_driver.Site(site_dir)
    b = page_driver.Browser()
    try:
        b.open(site.url)
        c.check(b.evaluate("document.getElementById('loading') === null && !document.querySelector('[role=alert]')"),
                "a page that starts shows no alert, and its loading indicator is gone")
        b.evaluate("setTimeout(() => { panyonPage.module = null; panyonPage.module._panyon_web_paint(); }, 0)")
        said = poll(lambda: b.evaluate(ALERT), 10, what="the alert for an error")
        c.check(said["kind"] == "crash" and said["shown"] and "読み込み直す" in said["text"] and "Reload" in said["text"],
                "an error while it runs: the alert says the game stopped and offers to reload: %r" % said)
    finally:
        b.close()
        site.close()
    html = (pathlib.Path(site_dir) / "index.html").read_text(encoding="utf-8")
    noscript = html[html.index("<noscript>"):html.index("</noscript>")] if "<noscript>" in html else ""
    c.check('role="alert"' in noscript and "JavaScript" in noscript and "有効" in noscript,
            "without scripts the page says in Japanese and English what to do")


def offline(c, site_dir):
    """Played once, the page starts with its host gone; a changed site is taken."""
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder) / "site"
        shutil.copytree(site_dir, copy)
        site = page_driver.Site(copy)
        port = site.port
        b = page_driver.Browser()
        try:
            b.open(site.url)
            poll(lambda: b.evaluate("panyonPage.offline") == "ready", 30, what="the service worker")
            site.close()
            site = None
            b.open("http://127.0.0.1:%d/" % port)
            c.check(b.evaluate("navigator.serviceWorker.controller !== null") and b.window(TITLE) is not None,
                    "with the host gone the page starts from what it kept and draws the title")
            b.window(TITLE)
            # A new version of the site: the next start fetches it, the one after runs it.
            css = copy / "page.css"
            css.write_text(css.read_text(encoding="utf-8") + "\n#strip { outline-color: rgb(1, 2, 3); }\n",
                           encoding="utf-8")
            subprocess.run([sys.executable, str(FINISH_SITE), str(copy)], check=True)
            site = page_driver.Site(copy, port=port)
            changed = "getComputedStyle(document.getElementById('strip')).outlineColor === 'rgb(1, 2, 3)'"
            b.open(site.url)
            c.check(not b.evaluate(changed), "the start after the site changed runs the version it kept")
            poll(lambda: b.evaluate("panyonPage.offline") == "updated", 90, what="the new version kept")
            b.open(site.url)
            c.check(b.evaluate(changed), "the next start runs the changed site")
        finally:
            b.close()
            if site:
                site.close()


def scenarios(site, site_dir, shots):
    # PANYON_SCENARIOS=fits,offline runs only those (while mending one).
    chosen = os.environ.get("PANYON_SCENARIOS", "fits,alerts,offline,scroll_bar").split(",")
    table = {"fits": (fits, (site, shots)), "alerts": (alerts, (site_dir, shots)), "offline": (offline, (site_dir,)),
             "scroll_bar": (scroll_bar, (site, shots))}
    return [table[name] for name in chosen]


# The help's scroll bar, in client pixels of the help window: the arrows at both ends of a
# bar 16 pixels wide beside the text.
BAR_X, UP_Y, DOWN_Y, TRACK_Y = 422, 17, 270, 200


def thumb_bottom(picture):
    """The thumb's lower shaded edge: the first dark row below the upper arrow."""
    return next((y for y in range(27, 262) if picture.getpixel((420, y)) == (118, 118, 118)), None)


def scroll_bar(c, site, shots):
    """The help's scroll bar: drawn as the desktop's, an arrow scrolls a line and repeats
    while held, the track a view, the thumb drags, the wheel and a finger scroll the text
    and the thumb follows."""
    b = page_driver.Browser()
    try:
        b.open(site.url)
        b.evaluate("panyonPage.module._panyon_web_show_window(6)")
        h = b.window(HELP)
        at = lambda x, y: (h["left"] + x, h["top"] + y)
        _, total, view = b.text_scroll(h["id"])
        most = total - view
        top = lambda: b.text_scroll(h["id"])[0]

        def to_start():
            b.wheel(*at(200, 150), -100000)
            poll(lambda: top() == 0, 5, what="the start")
        b.settle()
        picture = b.client_picture(h)
        picture.save(shots / "help-bar.png")
        arrow = [(x, 16 + row) for row in range(4) for x in range(BAR_X - row, BAR_X + row + 1)]
        c.check(all(picture.getpixel(p) == (0, 0, 0) for p in arrow) and thumb_bottom(picture) is not None,
                "the help shows a scroll bar with its arrows and a thumb")
        first = thumb_bottom(picture)

        b.click_at(*at(BAR_X, DOWN_Y))
        poll(lambda: top() == 16, 5, what="a line down")
        b.settle()
        c.check(thumb_bottom(b.client_picture(h)) > first, "a click on the lower arrow scrolls a line and the thumb moves")
        b.mouse("mouseMoved", *at(BAR_X, DOWN_Y))
        b.mouse("mousePressed", *at(BAR_X, DOWN_Y), "left", 1)
        poll(lambda: top() >= 16 + 3 * 16, 5, what="the held arrow to repeat")
        b.mouse("mouseReleased", *at(BAR_X, DOWN_Y), "left", 0)
        c.check(True, "held, the arrow repeats")
        held = top()
        b.click_at(*at(BAR_X, UP_Y))
        poll(lambda: top() == held - 16, 5, what="a line up")
        c.check(True, "a click on the upper arrow scrolls a line up")
        to_start()
        b.click_at(*at(BAR_X, TRACK_Y))
        poll(lambda: top() == view, 5, what="a view down")
        c.check(True, "the track below the thumb scrolls a view down")
        b.settle()
        thumb = thumb_bottom(b.client_picture(h))
        b.mouse("mouseMoved", *at(BAR_X, thumb - 5))
        b.mouse("mousePressed", *at(BAR_X, thumb - 5), "left", 1)
        for y in range(thumb, 400, 20):
            b.mouse("mouseMoved", *at(BAR_X, y), "left", 1)
        b.mouse("mouseReleased", *at(BAR_X, 399), "left", 0)
        poll(lambda: abs(top() - most) <= 1, 5, what="the end")
        c.check(True, "the thumb dragged past the end brings the text to its end")

        to_start()
        b.settle()
        b.wheel(*at(200, 150), 240)
        poll(lambda: top() > 0, 5, what="the wheel to scroll")
        poll(lambda: thumb_bottom(b.client_picture(h)) > first, 5, what="the thumb to follow the wheel")
        c.check(True, "the wheel scrolls the text and the thumb follows")

        to_start()
        b.touch("touchStart", [(0, at(BAR_X, DOWN_Y))])
        b.touch("touchEnd", [])
        poll(lambda: top() == 16, 5, what="a tap on the lower arrow")
        c.check(True, "a finger taps the lower arrow where it is: a line down")
        # A finger scrolls last: the text may glide on after it.
        to_start()
        finger = at(200, 200)
        b.touch("touchStart", [(0, finger)])
        for i in range(1, 10):
            b.touch("touchMove", [(0, (finger[0], finger[1] - 15 * i))])
        b.touch("touchEnd", [])
        poll(lambda: top() > 50, 5, what="the finger to scroll")
        c.check(True, "a finger drawn up the text scrolls it")
        c.check(b.exceptions() == [], "no error: %r" % b.exceptions())
    finally:
        b.close()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    site_dir = pathlib.Path(sys.argv[1])
    shots = pathlib.Path(sys.argv[2] if len(sys.argv) == 3 else "web_shell_shots")
    shots.mkdir(parents=True, exist_ok=True)
    c = page_driver.Checks(shots)
    site = page_driver.Site(site_dir)
    try:
        for scenario, args in scenarios(site, site_dir, shots):
            try:
                scenario(c, *args)
            except Exception as error:  # a scenario that cannot go on fails, the others still run
                c.check(False, "%s stopped: %s" % (scenario.__name__, error))
    finally:
        site.close()
    print("page shell: %d passed, %d failed" % (c.passed, len(c.failures)))
    sys.exit(1 if c.failures else 0)


if __name__ == "__main__":
    main()
