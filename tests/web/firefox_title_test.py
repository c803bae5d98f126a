#!/usr/bin/python3
"""The page in Firefox: headless firefox-esr, driven over WebDriver BiDi, opens the page,
draws the title window at its designed place with the designed colours where the desktop
has them, and starts the game when its start button is clicked.

usage: firefox_title_test.py SITE_DIR DESKTOP_GRABS_TOOL WORK_DIR
"""

import base64
import io
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

import websocket
from PIL import Image

import page_driver
import window_look_test
from page_driver import poll

# Firefox draws the synthetic bold of the canvas text thinner than Qt does: more of the
# text's edge pixels differ than in Chromium (window_look_test.py), the rest is the same.
MISMATCH_SHARE = 0.12
BACKGROUND_SHARE = 0.06


class Firefox:
    # headless=False: a window on the X display of env's DISPLAY; launcher as for Chromium
    # (page_driver.Browser).
    def __init__(self, headless=True, env=None, launcher=(), size=(800, 600)):
        self.profile = tempfile.mkdtemp(prefix="panyon-firefox-")
        binary = os.environ.get("PANYON_FIREFOX") or shutil.which("firefox-esr") or shutil.which("firefox")
        if not binary:
            raise RuntimeError("firefox-esr is not installed (bash scripts/setup.sh installs it)")
        self.process = subprocess.Popen(list(launcher) + [binary] + (["--headless"] if headless else []) +
                                        ["--no-remote", "--profile", self.profile, "--remote-debugging-port=0",
                                         "--window-size=%d,%d" % size],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        env=env)
        address = None
        deadline = time.monotonic() + 60
        while address is None and time.monotonic() < deadline:
            line = self.process.stderr.readline().decode("utf-8", "replace")
            if not line and self.process.poll() is not None:
                raise RuntimeError("Firefox stopped before it listened")
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
            if found:
                address = found.group(1)
        if address is None:
            raise RuntimeError("Firefox did not say where it listens")
        self.socket = websocket.create_connection(address.rstrip("/") + "/session", timeout=60, suppress_origin=True)
        self.next_id = 0
        self.call("session.new", capabilities={})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]

    def call(self, method, **params):
        self.next_id += 1
        sent = self.next_id
        self.socket.send(json.dumps({"id": sent, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == sent:
                if message.get("type") == "error":
                    raise RuntimeError("%s: %s" % (method, message))
                return message["result"]

    def evaluate(self, expression):
        result = self.call("script.evaluate", expression=expression, target={"context": self.context},
                           awaitPromise=True, resultOwnership="none")
        if result.get("type") == "exception":
            raise RuntimeError("page error in %r: %r" % (expression, result))
        return result["result"].get("value")

    def screenshot(self):
        data = self.call("browsingContext.captureScreenshot", context=self.context)["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def close(self):
        try:
            self.call("session.end")
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    site = page_driver.Site(sys.argv[1])
    tool, work = pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    grabs = work / "desktop"
    grabs.mkdir(parents=True, exist_ok=True)
    subprocess.run([str(tool), str(grabs)], check=True, stderr=subprocess.DEVNULL)
    desktop = Image.open(grabs / "Form3.png").convert("RGB")
    failures, passed = [], 0

    def check(condition, what):
        nonlocal passed
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if condition:
            passed += 1
        else:
            failures.append(what)

    browser = Firefox()
    try:
        browser.call("browsingContext.navigate", context=browser.context, url=site.url, wait="complete")
        poll(lambda: browser.evaluate("typeof panyonPage !== 'undefined' && panyonPage.titleDrawnAt !== null"), 30,
             what="the title window drawn")
        place = json.loads(browser.evaluate("(() => { const r = panyonPage.windows.get(1).client"
                                            ".getBoundingClientRect(); return JSON.stringify([r.left, r.top, r.width, "
                                            "r.height]); })()"))
        check(place == [205, 207, 348, 209], "the title window's client area is at (205, 207), 348 x 209: %r" % place)
        # Screenshots until the title looks like the desktop's (its buttons and lettering
        # may come a frame or two after the first drawing), or the limit is reached.
        seen = {}

        def alike():
            shot = browser.screenshot()
            page = shot.crop((205, 207, 205 + 348, 207 + 209))
            share, _, boxes = window_look_test.mismatch(desktop, page, None, 1)
            missed, shown = window_look_test.background_misses(desktop, page, boxes, (0, 0, 64))
            seen.update(shot=shot, page=page, share=share, missed=missed, shown=shown)
            return share <= MISMATCH_SHARE and missed <= BACKGROUND_SHARE
        try:
            poll(alike, 20, what="the title as the desktop shows it")
        except TimeoutError:
            pass  # the check below says how far apart they stayed
        seen["shot"].save(work / "firefox-page.png")
        seen["page"].save(work / "firefox-title.png")
        share, missed, shown = seen["share"], seen["missed"], seen["shown"]
        check(share <= MISMATCH_SHARE and missed <= BACKGROUND_SHARE,
              "the title in Firefox against the desktop's: %.2f %% of the pixels differ (at most %.0f %%), the "
              "background is missing at %.2f %% of its %d places (at most %.0f %%)" % (
                  100 * share, 100 * MISMATCH_SHARE, 100 * missed, shown, 100 * BACKGROUND_SHARE))
        browser.call("input.performActions", context=browser.context, actions=[{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
                {"type": "pointerMove", "x": 205 + 241, "y": 207 + 56}, {"type": "pointerDown", "button": 0},
                {"type": "pointerUp", "button": 0}]}])
        poll(lambda: browser.evaluate("[...panyonPage.windows.values()].map(w => w.captionText).join()") ==
             "Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････", 10, what="the battle window")
        check(True, "a click on れっつ　ごう starts the game in Firefox")
    finally:
        browser.close()
        site.close()
    print("firefox: %d passed, %d failed" % (passed, len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
