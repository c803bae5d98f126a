#!/usr/bin/python3
"""Measurements of the game's page, each printed with its goal and the ratio to it.

    /usr/bin/python3 bench/web_bench.py [--web build-web] [--native build-release] [--seconds 10] [--cpu 8,9,10]

--web is the WebAssembly build (bash scripts/web.sh --build-only); --native a native build
with benchmarks (its bench/battle_step_benchmark is the native figure). The page is served
from the local machine and driven in headless Chromium (tests/web/page_driver.py), as the
page's tests drive it. Figures:

- page load: from the start of navigation to the title window drawn (median of 7 loads,
  the browser's cache off);
- transfer: everything the page fetches, each file gzip-compressed (level 9);
- battle step interval: the time between gated steps while the battle runs, median and
  99th percentile;
- renderer CPU: CPU seconds per second of the page's renderer processes during a running
  battle, pointer still and pointer moving (a move every display frame), from the
  browser's own process accounting (SystemInfo.getProcessInfo), over whole seconds in
  which the battle stepped throughout (a new battle is begun after a game over), with the
  share of each renderer thread (/proc); beside what pages that only keep a timer, fill a
  canvas of the same size as often, or take the same pointer moves cost;
- one battle step in WebAssembly (Node) against the native step (Google Benchmark), and
  the same step timed the same way natively (bench/battle_step_timing.cpp).

--cpu pins the browser and the measured programs to the given CPUs (taskset).
"""

import argparse
import collections
import gzip
import json
import math
import os
import pathlib
import statistics
import subprocess
import sys
import time
import urllib.parse

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import page_driver  # noqa: E402

RESULTS = []


def report(name, value, goal, unit):
    ratio = value / goal
    RESULTS.append({"name": name, "value": value, "goal": goal, "unit": unit, "ratio": ratio})
    print("%-46s %10.3f %-5s goal <= %-8g ratio %.2f %s" % (name, value, unit, goal, ratio,
                                                           "ok" if value <= goal else "over"), flush=True)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, math.ceil(share * len(ordered)) - 1))]


def page_load(browser, site, site_dir):
    browser.call("Network.enable")
    browser.call("Network.setCacheDisabled", cacheDisabled=True)
    loads = []
    for _ in range(7):
        browser.open(site.url)
        loads.append(browser.evaluate("panyonPage.titleDrawnAt"))
    report("page load to the title drawn (median of 7)", statistics.median(loads), 300, "ms")
    fetched = browser.evaluate("[location.href].concat(performance.getEntriesByType('resource').map(e => e.name))")
    total = 0
    for url in sorted(set(fetched)):
        path = urllib.parse.urlparse(url).path.lstrip("/") or "index.html"
        total += len(gzip.compress((site_dir / path).read_bytes(), 9))
    report("transfer, gzip-compressed (%d files)" % len(set(fetched)), total / 1e6, 1.5, "MB")


def renderer_cpu(browser):
    info = browser.browser_call("SystemInfo.getProcessInfo")["processInfo"]
    return sum(p["cpuTime"] for p in info if p["type"] == "renderer")


CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def renderer_threads(browser):
    """CPU seconds of the renderer processes' threads by name, from /proc: the main thread,
    the compositor, the audio output, the raster and pool workers."""
    threads = collections.Counter()
    for process in browser.browser_call("SystemInfo.getProcessInfo")["processInfo"]:
        if process["type"] != "renderer":
            continue
        for task in pathlib.Path("/proc/%d/task" % process["id"]).glob("*"):
            try:
                stat = (task / "stat").read_text()
            except OSError:
                continue  # the thread ended
            name = "main" if task.name == str(process["id"]) else stat[stat.index("(") + 1:stat.rindex(")")]
            fields = stat[stat.rindex(")") + 2:].split()
            threads[name] += (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return threads


def thread_shares(before, after, elapsed):
    shares = {name: (after[name] - before.get(name, 0)) / elapsed for name in after}
    return ", ".join("%s %.3f" % (name, share) for name, share in sorted(shares.items(), key=lambda x: -x[1])
                     if share >= 0.001)


class Battle:
    """A battle on a freshly opened page, begun from the title window; the pointer rests at
    the bottom corner of the field, where the heroine is hit least."""

    def __init__(self, browser, site):
        self.browser = browser
        browser.open(site.url)
        title = browser.window("タイトル")
        browser.click_at(*browser.at(title, 2400 + 2415 / 2, 600 + 495 / 2))
        self.window = browser.window("Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････")
        browser.mouse("mouseMoved", *browser.at(self.window, 5500, 6050))
        time.sleep(1)
        browser.evaluate("panyonPage.stepTimes.length = 0")

    def steps(self):
        return self.browser.evaluate("panyonPage.stepTimes.length")

    def stepped_lately(self):
        """Whether the last step was a moment ago: the battle goes on."""
        return self.browser.evaluate("panyonPage.stepTimes.length > 0 && "
                                     "performance.now() - panyonPage.stepTimes[panyonPage.stepTimes.length - 1] < 120")

    def step_gaps(self):
        times = self.browser.evaluate("panyonPage.stepTimes")
        return [b - a for a, b in zip(times, times[1:])]


def battle_seconds(browser, site, battle, seconds, during, gaps=None):
    """Renderer CPU per second over `seconds` whole seconds of a running battle. A second
    counts only if the battle stepped all through it; after a game over a new battle is
    begun. `during(battle, second)` fills each second. Returns the figure, the per-thread
    shares, and the battle still running at the end; the intervals between the steps of
    every battle that ended are added to `gaps`."""
    counted = 0
    cpu = 0.0
    threads_before, threads_after = collections.Counter(), collections.Counter()
    deadline = time.monotonic() + 10 * seconds + 60
    second = 0
    while counted < seconds and time.monotonic() < deadline:
        if battle is None:
            battle = Battle(browser, site)
        steps, start, threads = battle.steps(), renderer_cpu(browser), renderer_threads(browser)
        began = time.monotonic()
        during(battle, second)
        elapsed = time.monotonic() - began
        used, threads_now = renderer_cpu(browser) - start, renderer_threads(browser)
        second += 1
        if battle.steps() - steps >= 0.9 * elapsed / 0.0515 and battle.stepped_lately():
            counted += 1
            cpu += used / elapsed
            threads_before.update(threads)
            threads_after.update(threads_now)
        else:
            if gaps is not None:
                gaps.extend(battle.step_gaps())
            battle = None  # the battle ended in this second
    if counted == 0:
        raise RuntimeError("no second of a running battle in the time allowed")
    return cpu / counted, thread_shares(threads_before, threads_after, counted), battle


def rest(battle, second):
    time.sleep(1)


def circle(battle, second):
    # The pointer moving along a circle over the field, one move a display frame.
    centre = battle.browser.at(battle.window, 2800, 4500)
    began = time.monotonic()
    frame = 0
    while time.monotonic() - began < 1:
        angle = (second * 60 + frame) / 30.0
        battle.browser.mouse("mouseMoved", centre[0] + 60 * math.cos(angle), centre[1] + 40 * math.sin(angle))
        frame += 1
        time.sleep(1 / 60)


def battle(browser, site, seconds):
    # The pace of the steps is taken from the battles with the pointer still.
    gaps = []
    still, still_threads, going = battle_seconds(browser, site, Battle(browser, site), seconds, rest, gaps)
    if going is not None:
        gaps.extend(going.step_gaps())
    report("battle step interval, median (%d intervals)" % len(gaps), statistics.median(gaps), 52, "ms")
    report("battle step interval, 99th percentile", percentile(gaps, 0.99), 56, "ms")
    report("renderer CPU, battle, pointer still", still, 0.02, "s/s")
    print("  by thread (s/s): " + still_threads)
    moving, moving_threads, _ = battle_seconds(browser, site, going, seconds, circle)
    report("renderer CPU, battle, pointer moving", moving, 0.02, "s/s")
    print("  by thread (s/s): " + moving_threads)


# Pages that do nothing but what any page showing a step must do, on a canvas of the battle
# window's size: what the renderer of this browser costs at the least, for comparison.
FLOOR_HEAD = """<!DOCTYPE html><html><body style="margin:0;background:#008080">
<canvas id="c" width="381" height="408" style="position:absolute;left:144px;top:142px"></canvas><script>"""
FLOOR_PAGES = [
    ("a 51 ms timer, nothing drawn", "function tick() { setTimeout(tick, 51); } tick();", False),
    ("a canvas filled in an animation frame every 51 ms",
     """const ctx = document.getElementById('c').getContext('2d', {alpha: false}); let n = 0;
function tick() { requestAnimationFrame(() => { ctx.fillStyle = n++ % 2 ? '#000080' : '#000081';
ctx.fillRect(0, 0, 381, 408); }); setTimeout(tick, 51); } tick();""", False),
    ("a desynchronized canvas filled every 51 ms, as the page paints",
     """const ctx = document.getElementById('c').getContext('2d', {alpha: false, desynchronized: true}); let n = 0;
function tick() { ctx.fillStyle = n++ % 2 ? '#000080' : '#000081'; ctx.fillRect(0, 0, 381, 408);
setTimeout(tick, 51); } tick();""", False),
    ("the same, the pointer moving over it as over the battle", None, True),
]


def canvas_floors(seconds, launcher):
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        site = page_driver.Site(folder)
        try:
            script = ""
            for number, (what, page_script, moving) in enumerate(FLOOR_PAGES):
                script = page_script or script
                name = "floor%d.html" % number
                (pathlib.Path(folder) / name).write_text(FLOOR_HEAD + script + "</script></body></html>")
                # A browser of its own for each page, as the game's page has.
                browser = page_driver.Browser(launcher=launcher)
                try:
                    browser.call("Page.navigate", url=site.url + name)
                    time.sleep(1.5)
                    start, threads = renderer_cpu(browser), renderer_threads(browser)
                    began = time.monotonic()
                    frame = 0
                    while time.monotonic() - began < seconds:
                        if moving:
                            angle = frame / 30.0
                            browser.mouse("mouseMoved", 334 + 60 * math.cos(angle), 442 + 40 * math.sin(angle))
                            frame += 1
                        time.sleep(1 / 60 if moving else 0.1)
                    elapsed = time.monotonic() - began
                    floor = (renderer_cpu(browser) - start) / elapsed
                    print("for comparison: %s costs the renderer %.3f s/s (%s)" % (
                        what, floor, thread_shares(threads, renderer_threads(browser), elapsed)), flush=True)
                finally:
                    browser.close()
        finally:
            site.close()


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
    parser.add_argument("--cpu", help="CPUs for the browser and the measured programs, as taskset -c takes them")
    args = parser.parse_args()
    launcher = ["taskset", "-c", args.cpu] if args.cpu else []
    site_dir = args.web / "site"
    site = page_driver.Site(site_dir)
    browser = page_driver.Browser(launcher=launcher)
    try:
        page_load(browser, site, site_dir)
        battle(browser, site, args.seconds)
    finally:
        browser.close()
        site.close()
    canvas_floors(args.seconds, launcher)
    battle_step(args.web, args.native, launcher)
    print(json.dumps(RESULTS))


if __name__ == "__main__":
    main()
