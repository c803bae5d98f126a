"""Drives the game's page in a real headless Chromium through the DevTools protocol.

A Site serves a built site folder on a free loopback port with Python's http.server; a
Browser starts Debian's Chromium (found on PATH, or in PANYON_CHROMIUM) with a fresh
profile and talks to one tab of it over its DevTools WebSocket (python3-websocket). Every
input is a real browser input event (Input.dispatchMouseEvent, dispatchKeyEvent,
dispatchTouchEvent), so it reaches the page exactly as a player's would; what the player
sees is read back from screenshots (PNG, read with python3-pil) and from the page script's
state. Every wait is a bounded poll.
"""

import base64
import functools
import http.server
import io
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time

import sys

import websocket
from PIL import Image

# The desktop's end-to-end driver lends its units and its bounded poll.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))
from game_driver import TWIPS_PER_PIXEL, twips  # noqa: E402
from game_driver import poll as _poll  # noqa: E402

def poll(probe, timeout, interval=0.02, what="the awaited state"):
    return _poll(probe, timeout, interval=interval, what=what)


class Checks:
    """The checks of one test run: each printed as it is made, the failures kept for the end."""

    def __init__(self, shots):
        self.shots = shots
        self.passed = 0
        self.failures = []

    def check(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if condition:
            self.passed += 1
        else:
            self.failures.append(what)
        return condition


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".woff2": "font/woff2", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class Site:
    """The site folder served on 127.0.0.1 at a free port (or the port given: a site served
    again where it was), until close()."""

    def __init__(self, folder, port=0, handler_class=QuietHandler):
        handler = functools.partial(handler_class, directory=str(folder))
        socketserver.TCPServer.allow_reuse_address = True
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", port), handler)
        self.port = self.server.server_address[1]
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def chromium_path():
    found = os.environ.get("PANYON_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not found:
        raise RuntimeError("chromium is not installed (bash scripts/setup.sh installs it)")
    return found


def sandbox_flags():
    # Chromium will not start as root with its sandbox; players are not root.
    return ["--no-sandbox"] if hasattr(os, "geteuid") and os.geteuid() == 0 else []


class Browser:
    # launcher: a command that starts Chromium, as `taskset -c 8,9` (the measurements pin
    # the browser to CPUs of their own).
    # headless=False: a window on the X display of env's DISPLAY (the measurements).
    def __init__(self, width=800, height=600, extra_flags=(), launcher=(), headless=True, env=None):
        self.profile = tempfile.mkdtemp(prefix="panyon-chromium-")
        flags = (["--headless"] if headless else []) + ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile,
                 "--remote-debugging-port=0", "--window-size=%d,%d" % (width, height), "--hide-scrollbars",
                 "--mute-audio", "--autoplay-policy=no-user-gesture-required"] + sandbox_flags() + list(extra_flags)
        self.process = subprocess.Popen(list(launcher) + [chromium_path()] + flags + ["about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=env)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        poll(lambda: os.path.exists(port_file) and open(port_file).read().count("\n") >= 1, 30, what="Chromium")
        self.port = int(open(port_file).read().split("\n")[0])
        self.next_id = 0
        self.events = []
        self.browser_socket = websocket.create_connection(
            "ws://127.0.0.1:%d%s" % (self.port, open(port_file).read().split("\n")[1].strip()), timeout=60,
            suppress_origin=True)
        targets = self._call(self.browser_socket, "Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.target_id = page["targetId"]
        self.socket = websocket.create_connection("ws://127.0.0.1:%d/devtools/page/%s" % (self.port, self.target_id),
                                                  timeout=60, suppress_origin=True)
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.width, self.height = width, height

    def _call(self, sock, method, **params):
        self.next_id += 1
        sent = self.next_id
        sock.send(json.dumps({"id": sent, "method": method, "params": params}))
        while True:
            message = json.loads(sock.recv())
            if message.get("id") == sent:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def call(self, method, **params):
        return self._call(self.socket, method, **params)

    def browser_call(self, method, **params):
        return self._call(self.browser_socket, method, **params)

    def close(self):
        try:
            self.browser_call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    # --- The page ---------------------------------------------------------------------------
    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("page error in %r: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def exceptions(self):
        """Uncaught errors the page has thrown so far, and console errors."""
        found = []
        for event in self.events:
            if event["method"] == "Runtime.exceptionThrown":
                found.append(event["params"]["exceptionDetails"].get("text", "") + " " +
                             json.dumps(event["params"]["exceptionDetails"].get("exception", {}).get("description", "")))
            elif event["method"] == "Runtime.consoleAPICalled" and event["params"]["type"] == "error":
                found.append(json.dumps(event["params"]["args"]))
        return found

    def open(self, url, device_scale=1):
        self.call("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                  deviceScaleFactor=device_scale, mobile=False)
        # The page open before is marked, so that only the new page's title counts.
        self.evaluate("window.panyonOldPage = true")
        self.call("Page.navigate", url=url)
        self.wait_started()

    def wait_started(self):
        """Waits for a page loaded anew (not one marked as old) to draw its title window."""
        def started():
            try:
                return self.evaluate("typeof panyonOldPage === 'undefined' && typeof panyonPage !== 'undefined' && "
                                     "panyonPage.titleDrawnAt !== null")
            except RuntimeError:  # between two pages there is nothing to ask
                return False
        poll(started, 30, what="the title window drawn")

    def windows(self):
        """The page's windows, bottom to top: caption, place of the client area, flags."""
        return self.evaluate("""panyonPage.order.map(id => { const w = panyonPage.windows.get(id);
            const r = w.client.getBoundingClientRect();
            return {id, caption: w.captionText, left: r.left, top: r.top, width: r.width, height: r.height,
                    minimized: w.minimized, active: panyonPage.active === id,
                    outerLeft: w.left, outerTop: w.top, scale: panyonPage.scale, designed: w.designed,
                    boxes: [...w.element.querySelectorAll('.titlebar button')].map(b => b.className)}; })""")

    def frame(self):
        """The frame of the page's windows as the program gives it: border and title bar, in
        CSS pixels."""
        return self.evaluate("panyonPage.frameMetrics")

    def title_bar_point(self, window):
        """A page place on a window's title bar, clear of its icon and its boxes."""
        frame = self.frame()
        scale = window.get("scale") or 1
        return window["left"] + 60 * scale, window["top"] - frame["titleBar"] * scale / 2

    def window(self, caption, timeout=30):
        def find():
            for w in self.windows():
                if w["caption"] == caption and not w["minimized"]:
                    return w
            return None
        return poll(find, timeout, what="the window %r" % caption)

    def wait_closed(self, caption, timeout=30):
        poll(lambda: all(w["caption"] != caption for w in self.windows()), timeout, what="%r to close" % caption)

    # --- Input ------------------------------------------------------------------------------
    BUTTONS = {1: "left", 2: "right", 4: "middle"}
    BUTTON_BITS = {"left": 1, "right": 2, "middle": 4}

    def mouse(self, kind, x, y, button="none", buttons=0, click_count=1):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, buttons=buttons,
                  clickCount=click_count, pointerType="mouse")

    def at(self, window, x_twips, y_twips):
        """A page place for a client place of a window, in twips (the page shrinks the
        windows by window["scale"] where their designed places do not fit)."""
        scale = window.get("scale", 1)
        return window["left"] + x_twips / TWIPS_PER_PIXEL * scale, window["top"] + y_twips / TWIPS_PER_PIXEL * scale

    def click_at(self, x, y, button="left"):
        bit = self.BUTTON_BITS[button]
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, button, bit)
        self.mouse("mouseReleased", x, y, button, 0)

    def key(self, key, code, key_code, text=None):
        params = dict(key=key, code=code, windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)
        self.call("Input.dispatchKeyEvent", type="keyDown", text=text or "", **params)
        self.call("Input.dispatchKeyEvent", type="keyUp", **params)

    def touch(self, kind, points):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points])

    # --- What is seen -----------------------------------------------------------------------
    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png", captureBeyondViewport=False)["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def client_picture(self, window, scale=1):
        """The client area of a window, cut from a screenshot (device pixels at scale)."""
        shot = self.screenshot()
        left, top = round(window["left"] * scale), round(window["top"] * scale)
        return shot.crop((left, top, left + round(window["width"] * scale), top + round(window["height"] * scale)))

    def settle(self):
        """Waits for the fonts being loaded and two display frames, so what the program
        changed is painted."""
        self.evaluate("document.fonts.ready.then(() => new Promise(r => requestAnimationFrame(() => "
                      "requestAnimationFrame(r))))")

    # --- The rich-text box --------------------------------------------------------------------
    def text_scroll(self, window_id):
        """Where the window's rich-text box stands: [the view's top, the document's height,
        the view's height], in CSS pixels."""
        return self.evaluate("[0, 1, 2].map((what) => panyonPage.module._panyon_web_rich_text_scroll(%d, what))"
                             % window_id)

    def draw_list(self, window_id):
        """The commands the program draws the whole of a window with, as the desktop's grabs
        write them: [operation, x, y, width, height, colour 1, colour 2, picture], or for a
        line of text [operation, x, y, colour, text]."""
        return self.evaluate("""(() => {
          const m = panyonPage.module, count = m._malloc(4), commands = [];
          const at = m._panyon_web_whole_list(%d, count) >> 2;
          const words = m.HEAP32, floats = new Float32Array(words.buffer);
          for (let i = 0; i < words[count >> 2]; i++) {
            const w = at + 8 * i;
            if (words[w] === 5) {
              const run = m._panyon_web_text_run(words[w + 7]) >> 2;
              const [text, length] = m.HEAP32.subarray(run, run + 2);
              commands.push([5, floats[w + 1], floats[w + 2], words[w + 5] >>> 0,
                new TextDecoder().decode(m.HEAPU8.slice(text, text + length))]);
            } else {
              commands.push([...words.subarray(w, w + 7)].map((v, k) => k >= 5 ? v >>> 0 : v).concat([words[w + 7]]));
            }
          }
          m._free(count);
          return commands;
        })()""" % window_id)

    def texts(self, window_id):
        """The lines of text the program draws in the whole of a window, in the order drawn."""
        return [c[4] for c in self.draw_list(window_id) if c[0] == 5]

    def wheel(self, x, y, delta):
        self.call("Input.dispatchMouseEvent", type="mouseWheel", x=x, y=y, deltaX=0, deltaY=delta)
