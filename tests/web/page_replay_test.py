#!/usr/bin/python3
"""Replays on the page, in headless Chromium driven through the DevTools protocol: a session
played with real browser input events is recorded into the browser's storage and replays
in the native and the WebAssembly replay tools and on the desktop (--play, under Xvfb); a
session recorded on the desktop with real X events plays on the page from a link; a replay
opened from the strip's file picker, one dropped on the page, and a whole rank from a link
at eight times the pace play to their checks; the viewer's pointer does nothing while a
replay plays and a close box ends it; a replay too large for a link is refused, saying so;
every bad replay, and a link that holds none, is refused with the reader's message.

usage: page_replay_test.py SITE_DIR SHOT_DIR --tool REPLAY_TOOL --wasm-tool REPLAY_TOOL_JS
           --record-session RECORD_SESSION [--program DESKTOP_PROGRAM]
"""

import argparse
import base64
import json
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import time
import zlib

import page_driver
import page_views
from page_driver import poll, twips

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))
import game_driver  # noqa: E402

PLAY = "Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････"
PAUSED = "ＧＡＭＥ\u3000\u3000ＳＴＯＰ！！"
RESUMED = "Ｇａｍｅ\u3000Ｐｌａｙ･･･････"
TITLE = "タイトル"
BAD_CASES = pathlib.Path(__file__).resolve().parent.parent / "replay" / "bad_script_cases.json"
LONGEST_LINK = 1 << 20


def link_of(site, script, speed=None):
    """The page's address with the replay in it, as the page itself makes one."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(script.encode("utf-8")) + packer.flush()
    text = base64.urlsafe_b64encode(packed).decode().rstrip("=")
    return site.url + "#" + ("speed=%d&" % speed if speed else "") + "replay=" + text


class Replays(page_driver.Checks):
    def __init__(self, browser, site, shots, options):
        super().__init__(shots)
        self.b = browser
        self.site = site
        self.options = options
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="panyon-page-replays-"))

    # --- Running the replays elsewhere ---------------------------------------------------------
    def in_tools(self, script, name):
        """Both replay tools on the script: their status, and whether they printed the same."""
        data = script.encode("utf-8")
        native = subprocess.run([self.options.tool], input=data, capture_output=True, timeout=300)
        wasm = subprocess.run(["node", self.options.wasm_tool], input=data, capture_output=True, timeout=300)
        self.check((wasm.returncode, wasm.stdout, wasm.stderr) == (native.returncode, native.stdout, native.stderr),
                   "%s: the WebAssembly replay tool prints what the native one prints" % name)
        self.check(native.returncode == 0 and native.stderr == b"",
                   "%s: the replay tool plays it to its end, every check holding (%d: %s)" %
                   (name, native.returncode, native.stderr.decode()[:300]))
        return native.stdout.decode().splitlines()

    def navigate(self, url):
        """Opens the page at url, once its script runs."""
        self.b.call("Page.navigate", url="about:blank")
        self.b.call("Page.navigate", url=url)
        poll(lambda: self.b.evaluate("typeof panyonReplays !== 'undefined' && document.readyState === 'complete' && "
                                     "(panyonPage.module !== null || panyonReplays.played !== null)"), 60,
             what="the page at %s" % url[:60])

    def on_the_page(self, url, what, timeout=300):
        """Opens the page at url and waits for the replay in it to be over; its outcome."""
        self.navigate(url)
        poll(lambda: self.b.evaluate("typeof panyonReplays !== 'undefined' && panyonReplays.played !== null && "
                                     "panyonReplays.played.finished"), timeout, interval=0.2,
             what="the replay %s to be over" % what)
        return self.b.evaluate("panyonReplays.played")

    # --- A session recorded on the page ----------------------------------------------------
    def record_on_the_page(self):
        self.b.open(self.site.url)
        t = self.b.window(TITLE)
        self.b.click_at(*self.b.at(t, 2400 + 2415 / 2, 600 + 495 / 2))
        f = self.b.window(PLAY)
        x, y = self.b.at(f, 1000, 5200)
        self.b.mouse("mouseMoved", x, y)
        self.b.mouse("mousePressed", x, y, "left", 1)
        for step in range(30):
            self.b.mouse("mouseMoved", x + step * 6, y - (step % 4) * 10, buttons=1)
            time.sleep(0.02)
        self.b.mouse("mouseReleased", x + 180, y, "left", 0)
        self.b.key("a", "KeyA", 65, "a")
        self.b.mouse("mousePressed", x + 180, y, "right", 2)
        self.b.mouse("mouseReleased", x + 180, y, "right", 0)
        f = self.b.window(PAUSED)
        self.b.settle()
        panel = page_views.panel_box(self.b.client_picture(f))
        self.b.click_at(f["left"] + panel[0] + twips(2280 + 975 / 2), f["top"] + panel[1] + twips(240 + 120))
        f = self.b.window(RESUMED)
        time.sleep(0.5)
        self.b.click_at(*self.b.at(f, 2280 + 975 / 2, 120))  # 終了 on the panel at home
        poll(lambda: self.b.evaluate("panyonPage.endStatus") == 0, 10, what="the end")
        latest = self.b.evaluate("panyonReplays.latest()")
        script = latest["text"]
        for kind in ("up Form3 1 ", "down Form1 1 ", "move Form1 ", "up Form1 1 ", "key Form1 65", "down Form1 2 ",
                     "check module1.totalPoint ", "# the program ended with status 0"):
            self.check(kind in script, "the page's recording holds %r" % kind)
        path = self.work / "page.replay"
        path.write_text(script, encoding="utf-8")
        self.in_tools(script, "the page's recording")
        return script, path

    def watch_on_the_page(self, script, name):
        played = self.on_the_page(link_of(self.site, script, 8), name)
        self.check(played["status"] == 0 and played["message"] in ("", None),
                   "%s plays on the page at 8x from a link to its end: %r" % (name, played))
        self.check(self.b.evaluate("panyonPage.messageBoxes") == [], "%s: no message box on the way" % name)

    # --- The desktop -----------------------------------------------------------------------
    def record_on_the_desktop(self, desktop):
        path = self.work / "desktop.replay"
        desktop.start_program(["--record", str(path)])
        title = desktop.find_window(TITLE)
        desktop.move(title.centre_of(2400, 600, 2415, 495))
        desktop.click(1)
        battle = desktop.find_window(PLAY)
        desktop.move(battle.screen_point(80, 330))
        desktop.press(1)
        desktop.sweep([battle.screen_point(80 + step * 8, 330 - step % 3 * 5) for step in range(30)])
        desktop.release(1)
        desktop.key(battle, "a")
        time.sleep(0.5)
        desktop.move(battle.screen_point(twips(2280 + 975 / 2), 8))
        desktop.click(1)
        self.check(desktop.wait_for_exit() == 0, "the desktop session ends with its 終了")
        script = path.read_text(encoding="utf-8")
        self.check("down Form1 1 " in script and "# the program ended with status 0" in script,
                   "the desktop's recording holds the presses and the end")
        self.in_tools(script, "the desktop's recording")
        return script

    def desktop_plays(self, desktop, path):
        desktop.start_program(["--play", str(path), "--speed", "8"])
        status = desktop.wait_for_exit(timeout=300)
        log = desktop.program_log()
        self.check(status == 0 and "panyongame:" not in log,
                   "the page's recording plays on the desktop to its end (%d: %s)" % (status, log[-300:]))

    # --- Opening replays on the page -----------------------------------------------------------
    def open_from_the_strip(self, path):
        self.b.open(self.site.url)
        document = self.b.call("DOM.getDocument")
        picker = self.b.call("DOM.querySelector", nodeId=document["root"]["nodeId"], selector="#replay-file")
        self.b.call("DOM.setFileInputFiles", files=[str(path)], nodeId=picker["nodeId"])
        poll(lambda: self.b.evaluate("typeof panyonReplays !== 'undefined' && panyonReplays.played !== null && "
                                     "panyonReplays.played.finished"), 120, interval=0.2,
             what="the picked replay to be over")
        played = self.b.evaluate("panyonReplays.played")
        self.check(played["status"] == 0, "a replay opened from the strip's file picker plays to its end: %r" % played)
        self.check(self.b.evaluate("location.hash") == "", "the picked replay is not put in the address")

    def drop_on_the_page(self, path):
        self.b.open(self.site.url)
        data = {"items": [], "files": [str(path)], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.b.call("Input.dispatchDragEvent", type=kind, x=400, y=300, data=data)
        poll(lambda: self.b.evaluate("typeof panyonReplays !== 'undefined' && panyonReplays.played !== null && "
                                     "panyonReplays.played.finished"), 120, interval=0.2,
             what="the dropped replay to be over")
        played = self.b.evaluate("panyonReplays.played")
        self.check(played["status"] == 0, "a replay dropped on the page plays to its end: %r" % played)

    def whole_rank(self):
        rank = subprocess.run([self.options.record_session, "--until-rank", "2"], capture_output=True,
                              check=True, timeout=120).stdout.decode()
        self.check(rank.rstrip("\n").endswith("check module1.rank 2"), "the whole rank's replay ends at rank 2")
        link = link_of(self.site, rank, 8)
        self.check(len(link) < LONGEST_LINK, "a whole rank's link is %d characters long" % len(link))
        steps = sum(1 for line in self.in_tools(rank, "the whole rank") if json.loads(line)["event"] == "step")
        played = self.on_the_page(link, "of a whole rank")
        self.check(played["status"] == 0, "a link of a whole rank plays on the page at 8x to its last check, "
                   "rank 2: %r" % played)
        self.check(played["steps"] == steps, "the page ran every step the replay tool ran: %d of %d" %
                   (played["steps"], steps))

    def viewer_and_close(self, script):
        """The viewer's pointer and buttons do nothing; the battle's close box ends the play.
        The script ends paused, with a long wait: no step runs, and only closing ends it."""
        endless = script + "wait 600000\n"
        self.navigate(link_of(self.site, endless))
        f = self.b.window(PLAY, timeout=30)
        for step in range(40):
            self.b.mouse("mouseMoved", f["left"] + 20 + step * 8, f["top"] + 300, buttons=1 if step > 20 else 0)
            if step == 20:
                self.b.mouse("mousePressed", f["left"] + 180, f["top"] + 300, "left", 1)
            time.sleep(0.03)
        self.b.mouse("mouseReleased", f["left"] + 340, f["top"] + 300, "left", 0)
        self.b.mouse("mousePressed", f["left"] + 340, f["top"] + 300, "right", 2)
        self.b.mouse("mouseReleased", f["left"] + 340, f["top"] + 300, "right", 0)
        # The recorded checks go on holding: the heroine goes where the recording took her,
        # up to the recorded pause.
        poll(lambda: self.b.evaluate("panyonReplays.played !== null || "
                                     "[...panyonPage.windows.values()].some(w => w.captionText === %s)" %
                                     json.dumps(PAUSED)), 60, interval=0.2, what="the replay's pause")
        self.check(self.b.evaluate("panyonReplays.played") is None, "the viewer's pointer changes nothing the checks see")
        box = self.b.evaluate("(() => { const w = [...panyonPage.windows.values()].find(w => w.captionText === %s);"
                              " const r = w.element.querySelector('.titlebar button.close').getBoundingClientRect();"
                              " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(PAUSED))
        self.b.click_at(*box)
        poll(lambda: self.b.evaluate("panyonPage.endStatus") is not None, 20, what="the end of the play")
        played = self.b.evaluate("panyonReplays.played")
        self.check(played is not None and played["status"] == 0 and played["finished"],
                   "the battle's close box ends the play: %r" % played)

    def too_large(self):
        """A recording too large for a link is offered as a file only, and a link that long
        is refused."""
        rng = random.Random(7)
        lines = ["rand " + " ".join("%.9g" % (rng.randrange(1 << 24) / float(1 << 24)) for _ in range(16))
                 for _ in range(15000)]
        big = "\n".join(lines) + "\n"
        self.b.open(self.site.url)
        self.b.evaluate("""(async () => {
            const db = await new Promise((ok, no) => { const r = indexedDB.open('panyongame-replays', 1);
              r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
            const t = db.transaction(['sessions', 'chunks'], 'readwrite');
            const id = await new Promise(ok => { const r = t.objectStore('sessions').add({started: Date.now()});
              r.onsuccess = () => ok(r.result); });
            t.objectStore('chunks').put({session: id, seq: 0, text: %s});
            await new Promise(ok => { t.oncomplete = ok; });
          })()""" % json.dumps(big))
        self.b.evaluate("document.getElementById('replay-link').click()")
        poll(lambda: self.b.evaluate("panyonReplays.notes.length") > 0, 60, what="the strip to answer")
        note = self.b.evaluate("panyonReplays.notes[panyonReplays.notes.length - 1]")
        self.check(note["kind"] == "too-large" and note["link"] is None and "too large for a link" in note["text"]
                   and str(LONGEST_LINK) in note["text"],
                   "a replay too large for an address bar gets no link, and the strip says why: %r" %
                   {k: (v[:160] if isinstance(v, str) else v) for k, v in note.items()})
        self.b.screenshot().save(self.shots / "too-large.png")
        # Longer than a link may be, yet not so long that Chromium will not open it (2 MiB).
        long_link = link_of(self.site, big)
        self.check(LONGEST_LINK < len(long_link) < 2 * LONGEST_LINK, "the big replay's link is %d characters" % len(long_link))
        self.navigate(long_link)
        poll(lambda: self.b.evaluate("typeof panyonReplays !== 'undefined' && panyonReplays.played !== null"), 60)
        boxes = self.b.evaluate("panyonPage.messageBoxes")
        self.check(len(boxes) == 1 and "an address bar takes at most %d" % LONGEST_LINK in boxes[0]["text"],
                   "a link that long is refused in a message box: %r" % [b["text"][:120] for b in boxes])

    def offers(self):
        """The strip's link and file of the latest recording."""
        self.b.open(self.site.url)
        time.sleep(1.5)
        self.b.evaluate("document.getElementById('replay-link').click()")
        poll(lambda: self.b.evaluate("panyonReplays.notes.length") > 0, 30, what="the link")
        note = self.b.evaluate("panyonReplays.notes[0]")
        latest = self.b.evaluate("panyonReplays.latest()")["text"]
        self.check(note["kind"] == "link" and note["link"].startswith(self.site.url + "#replay="),
                   "the strip offers the latest recording as a link: %r" % note["link"][:80])
        self.b.screenshot().save(self.shots / "link.png")
        played = self.on_the_page(note["link"], "from the strip's link")
        self.check(played["status"] == 0, "the strip's link plays the recording it was made of: %r" % played)
        self.check(latest.startswith("# ぱにょんげえむ replay, recorded on the page"), "the link's recording is the page's")
        downloads = self.work / "downloads"
        downloads.mkdir(exist_ok=True)
        self.b.open(self.site.url)
        self.b.browser_call("Browser.setDownloadBehavior", behavior="allow", downloadPath=str(downloads))
        self.b.evaluate("document.getElementById('replay-save').click()")
        saved = poll(lambda: [p for p in downloads.glob("panyongame-*.replay")], 30, what="the download")
        self.check(saved[0].read_text(encoding="utf-8").startswith("# ぱにょんげえむ replay"),
                   "the strip offers the latest recording as a file: %s" % saved[0].name)

    def bad_replays(self):
        # One of each kind a player can meet, as marked in the cases; the replay tools' tests
        # read every case with the same reader.
        cases = [c for c in json.loads(BAD_CASES.read_text(encoding="utf-8"))["cases"] if c.get("in_windows")]
        wrong = []
        for case in cases:
            script = "".join(line + "\n" for line in case["script"])
            try:
                self.navigate(link_of(self.site, script, 8))
                poll(lambda: self.b.evaluate("typeof panyonReplays !== 'undefined' && panyonReplays.played !== null"),
                     30, interval=0.1, what=case["name"])
                # A script may show the game's own box first, as when it was played.
                poll(lambda: self.b.evaluate("panyonPage.messageBoxes.some(b => b.text.startsWith('リプレイが止まりました: '))")
                     or self.b.evaluate("panyonPage.boxUp && (document.querySelector('.msgbox button').click(), false)"),
                     30, interval=0.1, what=case["name"] + "'s box")
            except TimeoutError as error:
                wrong.append("%s: %s" % (case["name"], error))
                continue
            played = self.b.evaluate("panyonReplays.played")
            boxes = [b["text"] for b in self.b.evaluate("panyonPage.messageBoxes")]
            said = case["stderr"].rstrip("\n")  # the tool's line, without its end
            if played["status"] != case["exit"] or said not in played["message"] or \
                    not any(said in text for text in boxes):
                wrong.append("%s: %r, boxes %r" % (case["name"], played, boxes))
        self.check(sorted(set(c["exit"] for c in cases)) == [2, 3, 4] and not wrong,
                   "every one of %d bad replays is refused on the page with the reader's message and status, "
                   "in a message box: %r" % (len(cases), wrong))
        self.navigate(self.site.url + "#replay=not*base64")
        poll(lambda: self.b.evaluate("typeof panyonReplays !== 'undefined' && panyonReplays.played !== null"), 30)
        boxes = self.b.evaluate("panyonPage.messageBoxes")
        self.check(len(boxes) == 1 and "the link does not hold a replay" in boxes[0]["text"],
                   "a link that holds no replay says so: %r" % boxes)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("shots")
    parser.add_argument("--tool", required=True)
    parser.add_argument("--wasm-tool", required=True)
    parser.add_argument("--record-session", required=True)
    parser.add_argument("--program")
    options = parser.parse_args()
    shots = pathlib.Path(options.shots)
    shots.mkdir(parents=True, exist_ok=True)
    site = page_driver.Site(options.site)
    browser = page_driver.Browser()
    test = Replays(browser, site, shots, options)
    desktop = None
    try:
        page_script, page_path = test.record_on_the_page()
        test.watch_on_the_page(page_script, "the page's recording")
        if options.program:
            desktop = game_driver.Desktop(os.path.abspath(options.program), str(shots / "desktop"),
                                          environment={"XDG_STATE_HOME": str(test.work / "state")},
                                          arguments=["--play", str(page_path), "--speed", "8"])
            desktop.start()
            status = desktop.wait_for_exit(timeout=300)
            test.check(status == 0 and "panyongame:" not in desktop.program_log(),
                       "the page's recording plays on the desktop to its end (%d: %s)" %
                       (status, desktop.program_log()[-300:]))
            desktop_script = test.record_on_the_desktop(desktop)
            test.watch_on_the_page(desktop_script, "the desktop's recording")
        test.open_from_the_strip(page_path)
        test.drop_on_the_page(page_path)
        test.whole_rank()
        # The page's session up to its pause, which it then never leaves.
        pause = page_script.index("\n", page_script.index("\nup Form1 2 ") + 1) + 1
        test.viewer_and_close(page_script[:pause])
        test.offers()
        test.too_large()
        test.bad_replays()
        errors = browser.exceptions()
        test.check(errors == [], "the page threw no error: %r" % errors)
    finally:
        if desktop is not None:
            desktop.stop()
        browser.close()
        site.close()
    print("page replays: %d passed, %d failed" % (test.passed, len(test.failures)))
    sys.exit(1 if test.failures else 0)


if __name__ == "__main__":
    main()
