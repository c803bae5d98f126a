#!/usr/bin/python3
"""Measurements of the game's page, each printed with its goal and the ratio to it.

    /usr/bin/python3 bench/web_bench.py [--web build-web] [--native build-release] [--seconds 10]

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
  browser's own process accounting (SystemInfo.getProcessInfo), beside what a page that
  only fills a canvas of the same size as often costs;
- one battle step in WebAssembly (Node) against the native step (Google Benchmark), and
  the same step timed the same way natively (bench/battle_step_timing.cpp).
"""

import argparse
import gzip
import json
import math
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


def battle(browser, site, seconds):
    browser.open(site.url)
    title = browser.window("タイトル")
    browser.click_at(*browser.at(title, 2400 + 2415 / 2, 600 + 495 / 2))
    battle_window = browser.window("Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････")
    # The heroine kept out of the enemies' way for the measurement: the pointer rests at
    # the bottom corner of the field, where she is hit least.
    rest = browser.at(battle_window, 5500, 6050)
    browser.mouse("mouseMoved", *rest)
    time.sleep(1)
    browser.evaluate("panyonPage.stepTimes.length = 0")
    start = renderer_cpu(browser)
    began = time.monotonic()
    time.sleep(seconds)
    still = (renderer_cpu(browser) - start) / (time.monotonic() - began)
    times = browser.evaluate("panyonPage.stepTimes")
    gaps = [b - a for a, b in zip(times, times[1:])]
    report("battle step interval, median (%d steps)" % len(times), statistics.median(gaps), 52, "ms")
    report("battle step interval, 99th percentile", percentile(gaps, 0.99), 56, "ms")
    report("renderer CPU, battle, pointer still", still, 0.02, "s/s")

    # The pointer moving along a circle over the field, one move a display frame.
    start = renderer_cpu(browser)
    began = time.monotonic()
    centre = browser.at(battle_window, 2800, 4500)
    frame = 0
    while time.monotonic() - began < seconds:
        angle = frame / 30.0
        browser.mouse("mouseMoved", centre[0] + 60 * math.cos(angle), centre[1] + 40 * math.sin(angle))
        frame += 1
        time.sleep(1 / 60)
    moving = (renderer_cpu(browser) - start) / (time.monotonic() - began)
    report("renderer CPU, battle, pointer moving (%d moves)" % frame, moving, 0.02, "s/s")


# A page that does nothing but fill a canvas of the battle window's size as often as the
# battle steps: what any canvas repaint costs the renderer on this machine, for comparison.
FLOOR_PAGE = """<!DOCTYPE html><html><body style="margin:0;background:#008080">
<canvas id="c" width="381" height="408" style="position:absolute;left:144px;top:142px"></canvas>
<script>const ctx = document.getElementById('c').getContext('2d', {alpha: false}); let n = 0;
function tick() { requestAnimationFrame(() => { ctx.fillStyle = n++ % 2 ? '#000080' : '#000081';
ctx.fillRect(0, 0, 381, 408); }); setTimeout(tick, 51); } tick();</script></body></html>"""


def canvas_floor(seconds):
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        (pathlib.Path(folder) / "index.html").write_text(FLOOR_PAGE)
        site = page_driver.Site(folder)
        browser = page_driver.Browser()
        try:
            browser.call("Page.navigate", url=site.url)
            time.sleep(1.5)
            start = renderer_cpu(browser)
            began = time.monotonic()
            time.sleep(seconds)
            floor = (renderer_cpu(browser) - start) / (time.monotonic() - began)
        finally:
            browser.close()
            site.close()
    print("for comparison: a page that only fills a 381 x 408 canvas every 51 ms costs its renderer %.3f s/s" % floor)


def battle_step(web, native):
    wasm = json.loads(subprocess.run(["node", str(web / "panyon-battle-step-timing.js")], check=True,
                                     capture_output=True).stdout)
    timed = json.loads(subprocess.run([str(native / "bench" / "battle_step_timing")], check=True,
                                      capture_output=True).stdout)
    google = json.loads(subprocess.run([str(native / "bench" / "battle_step_benchmark"), "--benchmark_format=json",
                                        "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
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
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    site_dir = args.web / "site"
    site = page_driver.Site(site_dir)
    browser = page_driver.Browser()
    try:
        page_load(browser, site, site_dir)
        battle(browser, site, args.seconds)
    finally:
        browser.close()
        site.close()
    canvas_floor(args.seconds)
    battle_step(args.web, args.native)
    print(json.dumps(RESULTS))


if __name__ == "__main__":
    main()
