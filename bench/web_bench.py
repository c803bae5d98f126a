#!/usr/bin/python3
"""Measurements of the game's page, each printed with its goal and the ratio to it.

    /usr/bin/python3 bench/web_bench.py [--web build-web] [--native build-release] [--seconds 10]
                                        [--runs 3] [--cpu 8,9,10] [--only load,cpu,script,throttled,step]

--web is the WebAssembly build (bash scripts/web.sh --build-only, which also writes the
precompressed files); --native a native build with benchmarks (its bench/battle_step_benchmark
is the native figure). The page is served from this machine. Figures:

- load (headless Chromium): from the start of navigation to the title window drawn, over
  an emulated link of 10 Mbit/s each way and 40 ms round trip, the cache empty and no
  service worker, served as a static host serves precompressed files (Brotli where the
  browser takes it); the median of 5 loads, and the bytes the browser took in for the
  page, its fonts included;
- CPU (Chromium and Firefox, each in a window on an Xvfb of its own, the pointer moved by
  XTest as a mouse moves it, never waiting on the browser): the CPU seconds per second of
  every process of the browser and of the X server, over whole seconds of a running
  battle (a new battle is begun after a game over), with the pointer still and moving on
  a circle over the field at 60 and 125 moves a second; beside the same for bare pages
  run the same way: a canvas of the battle window's size and place repainted every 51 ms
  (pointer still), and the same with a sprite following the pointer each display frame
  (pointer moving); the ratio of each, the median of --runs runs that measure the game and
  the bare pages in turn, the order turned round from run to run;
- script (Chromium, as for CPU): the seconds of script run per second (DevTools' ScriptDuration)
  in a running battle with the pointer still, beside the bare canvas page's;
- throttled (Chromium, CPU slowed 6 times through DevTools, the pointer moving at 60
  moves a second): the time between gated steps of the battle, median and 99th percentile,
  beside a timer gated the same way on each bare page;
- step: one battle step in WebAssembly (Node) against the native step (Google Benchmark),
  and the same step timed the same way natively (bench/battle_step_timing.cpp).

--cpu pins the browsers, their X servers and the measured programs to the given CPUs
(taskset).
"""

import argparse
import ctypes
import http.server
import json
import math
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import firefox_title_test  # noqa: E402  the page in Firefox over WebDriver BiDi
import page_driver  # noqa: E402
from page_driver import poll  # noqa: E402

RESULTS = []
TITLE = "タイトル"
PLAY = "Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････"
# The battle window's client area on the page (CSS pixels) and the pointer's places on it.
FIELD = (144, 142, 381, 408)
REST = (5500 / 15, 6050 / 15)        # the field's bottom corner, where the heroine is hit least
CIRCLE = (2800 / 15, 4500 / 15, 60, 40)
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
SETTLE = 1.5  # seconds every page is left to itself before it is measured


def report(name, value, goal, unit):
    ratio = value / goal
    RESULTS.append({"name": name, "value": value, "goal": goal, "unit": unit, "ratio": ratio})
    print("%-62s %9.3f %-4s goal <= %-6g ratio %.2f %s" % (name, value, unit, goal, ratio,
                                                         "ok" if value <= goal else "over"), flush=True)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, math.ceil(share * len(ordered)) - 1))]


# --- Serving as a static host serves precompressed files ------------------------------------
class PrecompressedHandler(page_driver.QuietHandler):
    """Sends NAME.br (or NAME.gz) in place of NAME, with its Content-Encoding, to a browser
    that takes it, as static hosts configured for precompressed files do."""

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepted = self.headers.get("Accept-Encoding", "")
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in accepted and os.path.isfile(path + suffix):
                body = open(path + suffix, "rb")
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Vary", "Accept-Encoding")
                self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
                self.end_headers()
                return body
        return super().send_head()


def load(site_dir, launcher):
    if not (site_dir / "panyongame.wasm.br").exists():
        print("load: no precompressed files in %s: run bash scripts/web.sh --build-only" % site_dir)
    site = page_driver.Site(site_dir, handler_class=PrecompressedHandler)
    browser = page_driver.Browser(launcher=launcher)
    try:
        browser.call("Network.enable")
        browser.call("Network.setCacheDisabled", cacheDisabled=True)
        browser.call("Network.setBypassServiceWorker", bypass=True)
        browser.call("Network.emulateNetworkConditions", offline=False, latency=40,
                     downloadThroughput=10e6 / 8, uploadThroughput=10e6 / 8)
        loads, transfers = [], []
        for _ in range(5):
            browser.events.clear()
            browser.open(site.url)
            loads.append(browser.evaluate("panyonPage.titleDrawnAt"))
            # Everything the page takes in at its start: the fonts that come after the title too.
            poll(lambda: browser.evaluate("document.fonts.status === 'loaded' && "
                                          "performance.getEntriesByType('resource').length >= 6"), 30,
                 what="the page's files")
            browser.evaluate("new Promise(r => setTimeout(r, 300))")
            transfers.append(sum(e["params"]["encodedDataLength"] for e in browser.events
                                 if e["method"] == "Network.loadingFinished"))
        report("load: title drawn over 10 Mbit/s, 40 ms, cache empty (median of 5)", statistics.median(loads) / 1000,
               1.0, "s")
        report("load: transferred, Brotli where taken (median of 5)", statistics.median(transfers) / 1e6, 0.45, "MB")
    finally:
        browser.close()
        site.close()


# --- An X server and XTest ------------------------------------------------------------------
class XServer:
    """An Xvfb of its own, serving only the browser measured."""

    def __init__(self, launcher):
        read, write = os.pipe()
        self.process = subprocess.Popen(list(launcher) + ["Xvfb", "-displayfd", str(write), "-screen", "0",
                                                          "1280x1024x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                                        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11 = x11
        self.connection = x11.XOpenDisplay(self.display.encode())
        if not self.connection:
            raise RuntimeError("cannot open %s" % self.display)
        self.lock = threading.Lock()

    def move(self, x, y):
        with self.lock:
            self.xtest.XTestFakeMotionEvent(self.connection, -1, int(round(x)), int(round(y)), 0)
            self.x11.XFlush(self.connection)

    def click(self, x, y):
        self.move(x, y)
        with self.lock:
            self.xtest.XTestFakeButtonEvent(self.connection, 1, 1, 0)
            self.xtest.XTestFakeButtonEvent(self.connection, 1, 0, 0)
            self.x11.XFlush(self.connection)

    def close(self):
        self.process.terminate()
        self.process.wait()


class Circler(threading.Thread):
    """Moves the pointer round the circle at `rate` moves a second on a fixed schedule,
    each move sent at its time whatever the browser does with the last."""

    def __init__(self, x, rate, centre):
        super().__init__(daemon=True)
        self.x, self.rate, self.centre = x, rate, centre
        self.stopping = threading.Event()
        self.moves = 0

    def run(self):
        began = time.monotonic()
        cx, cy, rx, ry = self.centre
        step = 0
        while not self.stopping.is_set():
            due = began + step / self.rate
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            elif wait < -1 / self.rate:
                # Late by more than a report (this process was not run): the reports the
                # time held are lost, as a mouse's are, rather than sent in a burst.
                step = math.ceil((time.monotonic() - began) * self.rate)
                continue
            step += 1
            angle = 2.0 * (due - began)
            self.x.move(cx + rx * math.cos(angle), cy + ry * math.sin(angle))
            self.moves += 1

    def stop(self):
        self.stopping.set()
        self.join()


# --- CPU of every process of a browser ------------------------------------------------------
def process_tree(roots):
    children = {}
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            text = stat.read_text()
        except OSError:
            continue
        fields = text[text.rindex(")") + 2:].split()
        children.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    found, stack = set(), list(roots)
    while stack:
        pid = stack.pop()
        if pid in found:
            continue
        found.add(pid)
        stack.extend(children.get(pid, []))
    return found


def cpu_seconds(pid):
    try:
        text = pathlib.Path("/proc/%d/stat" % pid).read_text()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class CpuMeter:
    """CPU seconds of a process tree (and of other processes) between start and stop; a
    process that ends in between counts with what it had used when last seen."""

    def __init__(self, roots, others=()):
        self.roots, self.others = roots, list(others)

    def sample(self):
        for pid in process_tree(self.roots) | set(self.others):
            used = cpu_seconds(pid)
            if used is not None:
                self.now[pid] = used

    def start(self):
        self.now = {}
        self.sample()
        self.first = dict(self.now)
        self.began = time.monotonic()

    def stop(self):
        self.sample()
        elapsed = time.monotonic() - self.began
        total = sum(used - self.first.get(pid, 0) for pid, used in self.now.items())
        others = sum(self.now.get(pid, 0) - self.first.get(pid, 0) for pid in self.others)
        self.shares = {}
        for pid, used in self.now.items():
            kind = process_kind(pid)
            self.shares[kind] = self.shares.get(kind, 0) + (used - self.first.get(pid, 0)) / elapsed
        return total / elapsed, others / elapsed, elapsed


def process_kind(pid):
    """A browser process's part: Chromium's --type, Firefox's content process kind."""
    try:
        words = pathlib.Path("/proc/%d/cmdline" % pid).read_bytes().split(b"\0")
    except OSError:
        return "gone"
    words = b" ".join(words).split()  # Chromium writes its arguments over as one line
    for word in words:
        if word.startswith(b"--type="):
            return word[7:].decode()
    if b"-contentproc" in words:
        return "content " + words[-1].decode()
    return pathlib.Path(words[0].decode() if words else "?").name


# --- The browsers, in windows ---------------------------------------------------------------
class Headed:
    """One browser in a window on an X server of its own: navigate, evaluate, and where a
    page point lies on the X screen."""

    def __init__(self, kind, launcher):
        self.kind = kind
        self.x = XServer(launcher)
        if kind == "chromium":
            self.browser = page_driver.Browser(width=1000, height=900, headless=False, env=self.x.env, launcher=launcher,
                                               extra_flags=["--window-position=0,0", "--no-default-browser-check"])
            self.root = self.browser.process.pid
        else:
            self.browser = firefox_title_test.Firefox(headless=False, env=self.x.env, launcher=launcher, size=(1000, 900))
            threading.Thread(target=lambda: self.browser.process.stderr.read(), daemon=True).start()
            self.root = self.browser.process.pid
        self.offset = None

    def navigate(self, url):
        if self.kind == "chromium":
            self.browser.call("Page.navigate", url=url)
        else:
            self.browser.call("browsingContext.navigate", context=self.browser.context, url=url, wait="complete")

    def evaluate(self, expression):
        if self.kind == "chromium":
            return self.browser.evaluate(expression)
        # WebDriver BiDi hands back typed values; JSON brings them as plain ones.
        return json.loads(self.browser.evaluate("JSON.stringify(%s)" % expression))

    def calibrate(self):
        """Where the page's (0, 0) lies on the screen, from where a real move lands."""
        self.evaluate("(window.benchLast = null, addEventListener('pointermove', e => { "
                      "window.benchLast = [e.screenX - e.clientX, e.screenY - e.clientY, e.clientX, e.clientY]; }, true), 1)")
        for step in range(40):
            self.x.move(300 + step % 2, 300)
            found = self.evaluate("window.benchLast")
            if found:
                self.offset = (300 + step % 2 - found[2], 300 - found[3])
                return
            time.sleep(0.05)
        raise RuntimeError("no pointer move reached the %s page" % self.kind)

    def screen(self, x, y):
        return self.offset[0] + x, self.offset[1] + y

    def meter(self):
        self.last_meter = CpuMeter([self.root], [self.x.process.pid])
        return self.last_meter

    def close(self):
        self.browser.close()
        self.x.close()


def start_battle(headed, site):
    headed.navigate(site.url)
    poll(lambda: headed.evaluate("typeof panyonPage !== 'undefined' && panyonPage.titleDrawnAt !== null"), 30,
         what="the title")
    if headed.offset is None:
        headed.calibrate()
    title = headed.evaluate("(() => { const r = panyonPage.windows.get(1).client.getBoundingClientRect(); "
                            "return [r.left, r.top]; })()")
    headed.x.click(*headed.screen(title[0] + (2400 + 2415 / 2) / 15, title[1] + (600 + 495 / 2) / 15))
    poll(lambda: headed.evaluate("[...panyonPage.windows.values()].some(w => w.captionText === '%s')" % PLAY), 10,
         what="the battle")
    headed.x.move(*headed.screen(FIELD[0] + REST[0], FIELD[1] + REST[1]))
    # What the page does once, after its title (the brush font, keeping the site for
    # offline starts), is over before the battle is measured.
    poll(lambda: headed.evaluate("document.fonts.status === 'loaded' && panyonPage.offline !== 'registering'"), 30,
         what="the page to settle")
    time.sleep(SETTLE)
    headed.evaluate("panyonPage.stepTimes.length = 0")


def steps_and_last(headed):
    return headed.evaluate("[panyonPage.stepTimes.length, performance.now() - "
                           "(panyonPage.stepTimes[panyonPage.stepTimes.length - 1] || 0)]")


def circle_on_field(headed):
    cx, cy, rx, ry = CIRCLE
    x, y = headed.screen(FIELD[0] + cx, FIELD[1] + cy)
    return (x, y, rx, ry)


def game_cpu(headed, site, seconds, rate, gaps=None):
    """CPU per second over `seconds` whole seconds of a running battle, the pointer still
    (rate 0) or moving at `rate`; the gaps between steps of the battles go to `gaps`."""
    start_battle(headed, site)
    circler = None
    if rate:
        circler = Circler(headed.x, rate, circle_on_field(headed))
        circler.start()
    counted, total, server, delivered = 0, 0.0, 0.0, []
    deadline = time.monotonic() + 6 * seconds + 60
    try:
        while counted < seconds and time.monotonic() < deadline:
            before = steps_and_last(headed)
            moves = circler.moves if circler else 0
            meter = headed.meter()
            meter.start()
            time.sleep(1)
            used, x_used, elapsed = meter.stop()
            after = steps_and_last(headed)
            if after[0] - before[0] >= 0.9 * elapsed / 0.0515 and after[1] < 120:
                counted += 1
                total += used
                server += x_used
                if circler:
                    delivered.append((circler.moves - moves) / elapsed)
            else:
                if gaps is not None:
                    gaps.extend(step_gaps(headed))
                if circler:
                    circler.stop()
                start_battle(headed, site)  # the battle ended in this second
                if circler:
                    circler = Circler(headed.x, rate, circle_on_field(headed))
                    circler.start()
        if gaps is not None:
            gaps.extend(step_gaps(headed))
    finally:
        if circler:
            circler.stop()
    if counted == 0:
        raise RuntimeError("no second of a running battle in the time allowed")
    return total / counted, server / counted, statistics.mean(delivered) if delivered else 0


def step_gaps(headed):
    times = headed.evaluate("panyonPage.stepTimes")
    return [b - a for a, b in zip(times, times[1:])]


# Bare pages with a canvas of the battle window's size and place, painted as the page paints
# (a desynchronized canvas, filled when the step's timer fires).
BARE_HEAD = """<!DOCTYPE html><html><body style="margin:0;background:#008080;overflow:hidden">
<canvas id="c" width="381" height="408" style="position:absolute;left:144px;top:142px"></canvas><script>
const ctx = document.getElementById('c').getContext('2d', {alpha: false, desynchronized: true}); let n = 0;
function step() { ctx.fillStyle = n++ % 2 ? '#000080' : '#000081'; ctx.fillRect(0, 0, 381, 408); setTimeout(step, 51); }
step();
"""
BARE_PAGES = {
    "canvas": BARE_HEAD + "</script></body></html>",
    # A 33 x 41 sprite drawn where the pointer is, once a display frame while it moves.
    "follower": BARE_HEAD + """let at = null, drawn = null, frame = false;
function draw() { frame = false; if (drawn) { ctx.fillStyle = '#000080'; ctx.fillRect(drawn[0] - 17, drawn[1] - 21, 33, 41); }
  ctx.fillStyle = '#ff00ff'; ctx.fillRect(at[0] - 17, at[1] - 21, 33, 41); drawn = at; }
document.getElementById('c').addEventListener('pointermove', (e) => { at = [e.offsetX, e.offsetY];
  if (!frame) { frame = true; requestAnimationFrame(draw); } });
</script></body></html>""",
}


def bare_cpu(headed, site, name, seconds, rate):
    headed.navigate(site.url + name + ".html")
    poll(lambda: headed.evaluate("document.readyState === 'complete'"), 30, what="the bare page")
    if headed.offset is None:
        headed.calibrate()
    headed.x.move(*headed.screen(FIELD[0] + REST[0], FIELD[1] + REST[1]))
    time.sleep(SETTLE)
    circler = None
    if rate:
        circler = Circler(headed.x, rate, circle_on_field(headed))
        circler.start()
        time.sleep(0.5)
    try:
        meter = headed.meter()
        moves = circler.moves if circler else 0
        meter.start()
        time.sleep(seconds)
        used, x_used, elapsed = meter.stop()
        delivered = (circler.moves - moves) / elapsed if circler else 0
    finally:
        if circler:
            circler.stop()
    return used, x_used, delivered


def cpu(site, bare_site, seconds, launcher, runs):
    """Each run measures the game and both bare pages one after the other, the order turned
    round from run to run, so that what the machine does meanwhile falls on all of them; each
    ratio is the median of the runs' ratios."""
    for kind in ("chromium", "firefox"):
        ratios = {}
        for run in range(runs):
            figures = {}
            pages = ("game", "canvas", "follower")
            for page in pages if run % 2 == 0 else pages[::-1]:
                headed = Headed(kind, launcher)
                try:
                    for rate in ((0, 60, 125) if page == "game" else (0,) if page == "canvas" else (60, 125)):
                        if page == "game":
                            figures[(page, rate)] = game_cpu(headed, site, seconds, rate)
                        else:
                            figures[(page, rate)] = bare_cpu(headed, bare_site, page, seconds, rate)
                        used, x_used, delivered = figures[(page, rate)]
                        shares = ", ".join("%s %.3f" % (k, v) for k, v in sorted(headed.last_meter.shares.items(),
                                                                                key=lambda kv: -kv[1]) if v >= 0.001)
                        print("%s run %d: %s, %s: %.3f s/s in all (%s)%s" % (
                            kind, run + 1, {"game": "the game's battle", "canvas": "a bare canvas repainted each step",
                                            "follower": "the bare canvas with a sprite following the pointer"}[page],
                            "pointer still" if rate == 0 else "pointer moving at %d Hz" % rate, used, shares,
                            ", moves delivered %.1f/s" % delivered if rate else ""), flush=True)
                finally:
                    headed.close()
            ratios.setdefault(0, []).append(figures[("game", 0)][0] / figures[("canvas", 0)][0])
            for rate in (60, 125):
                ratios.setdefault(rate, []).append(figures[("game", rate)][0] / figures[("follower", rate)][0])
        spread = lambda values: " (runs: %s)" % ", ".join("%.3f" % v for v in values) if len(values) > 1 else ""
        report("%s: CPU, pointer still, game / bare canvas%s" % (kind, spread(ratios[0])), statistics.median(ratios[0]),
               1.15, "x")
        for rate in (60, 125):
            report("%s: CPU, pointer at %d Hz, game / bare follower%s" % (kind, rate, spread(ratios[rate])),
                   statistics.median(ratios[rate]), 1.0, "x")


def script_seconds(headed):
    metrics = headed.browser.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "ScriptDuration")


def script(site, bare_site, seconds, launcher):
    """Seconds of script per second: a still battle's whole seconds, and the bare canvas's."""
    headed = Headed("chromium", launcher)
    try:
        headed.browser.call("Performance.enable")
        start_battle(headed, site)
        counted, total = 0, 0.0
        deadline = time.monotonic() + 6 * seconds + 60
        while counted < seconds and time.monotonic() < deadline:
            before, used, began = steps_and_last(headed), script_seconds(headed), time.monotonic()
            time.sleep(1)
            used, elapsed, after = script_seconds(headed) - used, time.monotonic() - began, steps_and_last(headed)
            if after[0] - before[0] >= 0.9 * elapsed / 0.0515 and after[1] < 120:
                counted, total = counted + 1, total + used / elapsed
            else:
                start_battle(headed, site)  # the battle ended in this second
        game = total / max(counted, 1)
        headed.navigate(bare_site.url + "canvas.html")
        poll(lambda: headed.evaluate("document.readyState === 'complete'"), 30, what="the bare page")
        time.sleep(SETTLE)
        used, began = script_seconds(headed), time.monotonic()
        time.sleep(seconds)
        bare = (script_seconds(headed) - used) / (time.monotonic() - began)
    finally:
        headed.close()
    print("chromium: script in a still battle %.4f s/s over %d s, in the bare canvas page %.4f s/s" % (game, counted, bare))
    # The goal: below the 0.014 s/s against 0.003 measured when each command of the page's
    # drawing was a call of its own.
    report("chromium: script, pointer still, game / bare canvas", game / bare, 4.7, "x")


# A bare page's timer gated as the game's steps are: armed for when more than 50 ms have
# passed since the last step, which it then stamps.
BARE_GATE = """(window.gaps = [], window.last = performance.now(), (function tick() {
  const now = performance.now(); if (now - last > 50) { gaps.push(now - last); last = now; }
  setTimeout(tick, Math.max(0, 51 - (performance.now() - last))); })(), 1)"""


def throttled(site, bare_site, seconds, launcher):
    headed = Headed("chromium", launcher)
    try:
        headed.browser.call("Emulation.setCPUThrottlingRate", rate=6)
        gaps = []
        game_cpu(headed, site, seconds, 60, gaps)
        report("Chromium throttled 6x, pointer at 60 Hz: step interval, median (%d)" % len(gaps),
               statistics.median(gaps), 52, "ms")
        report("Chromium throttled 6x, pointer at 60 Hz: step interval, 99th percentile",
               percentile(gaps, 0.99), 60, "ms")
        # What this browser gives any page under the same slowdown: the bare pages with a
        # timer gated the same way, the pointer moving over them: the canvas, which takes no
        # pointer events, and the follower, which draws where the pointer is each frame.
        for name in ("canvas", "follower"):
            headed.navigate(bare_site.url + name + ".html")
            poll(lambda: headed.evaluate("document.readyState === 'complete'"), 30, what="the bare page")
            circler = Circler(headed.x, 60, circle_on_field(headed))
            circler.start()
            headed.evaluate(BARE_GATE)
            time.sleep(seconds)
            circler.stop()
            floor = headed.evaluate("gaps")
            print("for comparison, the bare %s page's timer gated the same way, throttled 6x, pointer at 60 Hz: "
                  "interval median %.1f ms, 99th percentile %.1f ms (%d)" % (
                      name, statistics.median(floor),
                      percentile(floor, 0.99), len(floor)))
    finally:
        headed.close()


def battle_step(web, native, launcher):
    wasm = json.loads(subprocess.run(launcher + ["node", str(web / "panyon-battle-step-timing.js")], check=True,
                                     capture_output=True).stdout)
    timed = json.loads(subprocess.run(launcher + [str(native / "bench" / "battle_step_timing")], check=True,
                                      capture_output=True).stdout)
    google = json.loads(subprocess.run(launcher + [str(native / "bench" / "battle_step_benchmark"),
                                                 "--benchmark_format=json", "--benchmark_repetitions=5",
                                                 "--benchmark_report_aggregates_only=true"],
                                       check=True, capture_output=True).stdout)
    medians = {b["run_name"]: b["real_time"] for b in google["benchmarks"] if b.get("aggregate_name") == "median"}
    for phase in ("normalPhaseStep", "bossPhaseStep"):
        print("%s: WebAssembly %.0f ns, native %.0f ns (Google Benchmark), native %.0f ns (timed the same way)" % (
            phase, wasm[phase], medians[phase], timed[phase]))
        report("one %s step, WebAssembly / native" % ("normal-phase" if phase == "normalPhaseStep" else "boss-phase"),
               wasm[phase] / medians[phase], 3, "x")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--web", type=pathlib.Path, default=ROOT / "build-web")
    parser.add_argument("--native", type=pathlib.Path, default=ROOT / "build-release")
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3, help="runs of the CPU group, each ratio their median")
    parser.add_argument("--cpu", help="CPUs for the browsers and the measured programs, as taskset -c takes them")
    parser.add_argument("--only", default="load,cpu,throttled,step", help="which groups to run")
    args = parser.parse_args()
    launcher = ["taskset", "-c", args.cpu] if args.cpu else []
    groups = args.only.split(",")
    site_dir = args.web / "site"
    site = page_driver.Site(site_dir)
    with tempfile.TemporaryDirectory() as folder:
        for name, text in BARE_PAGES.items():
            (pathlib.Path(folder) / (name + ".html")).write_text(text)
        bare_site = page_driver.Site(folder)
        try:
            if "load" in groups:
                load(site_dir, launcher)
            if "cpu" in groups:
                cpu(site, bare_site, args.seconds, launcher, args.runs)
            if "script" in groups:
                script(site, bare_site, args.seconds, launcher)
            if "throttled" in groups:
                throttled(site, bare_site, args.seconds, launcher)
        finally:
            site.close()
            bare_site.close()
    if "step" in groups:
        battle_step(args.web, args.native, launcher)
    print(json.dumps(RESULTS))


if __name__ == "__main__":
    main()
