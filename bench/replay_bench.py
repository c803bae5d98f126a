#!/usr/bin/env python3
"""Replays, measured, each figure printed with its goal:

- a recorded 10-minute session (tests' panyon-record-session: a player sweeping the
  pointer at a display's rate, fire held, going on after each game over) replayed by the
  native replay tool, and by the WebAssembly one under Node (for comparison);
- the same session played on the page at 8x in headless Chromium (with --web): how long it
  takes against the 75 s the pace asks, and how many of the replay tool's steps the page
  ran (every one: no missed step);
- the recorder's cost in a battle of the real program under Xvfb (bench/program_probe),
  with the pointer still and circling at 125 and 1000 reports a second, runs with and
  without recording interleaved: the CPU seconds per second of each, their spread, and the
  difference of the medians against that spread.

    python3 bench/replay_bench.py BUILD_DIR [--web BUILD_WEB_DIR] [--runs 5] [--seconds 8]
                                  [--cpu CPUS] [--scales 1,2] [--rates still,125,1000]
                                  [--only tool page recorder]
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_program  # noqa: E402
from measure_program import Options, Xvfb, circling_driver, environment, run_measured  # noqa: E402

REPO = pathlib.Path(__file__).resolve().parent.parent


def spread(values):
    return "%.4g .. %.4g" % (min(values), max(values))


def record_session(build, minutes):
    return subprocess.run([os.path.join(build, "tests", "panyon-record-session"), "--minutes", str(minutes)],
                          capture_output=True, check=True, timeout=600).stdout


def measure_tool(build, web, script, runs):
    native = os.path.join(build, "tools", "replay", "panyon-replay")
    print("replay tool, a 10-minute session (%d lines, %d bytes):" % (script.count(b"\n"), len(script)))
    for name, command in (("native", Options.pinned([native])),
                          ("WebAssembly under Node", ["node", os.path.join(web, "panyon-replay.js")] if web else None)):
        if command is None:
            continue
        times = []
        for _ in range(runs):
            began = time.monotonic()
            done = subprocess.run(command, input=script, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
            times.append(time.monotonic() - began)
            if done.returncode != 0:
                sys.exit("the %s replay tool failed: %s" % (name, done.stderr.decode()))
        goal = " (goal: under 1 s, ratio %.2f)" % (statistics.median(times) / 1.0) if name == "native" else ""
        print("  %-24s %.3f s median, %s%s" % (name, statistics.median(times), spread(times), goal))


def measure_page(build, web, script):
    sys.path.insert(0, str(REPO / "tests" / "web"))
    import page_driver  # noqa: E402
    from page_replay_test import link_of  # noqa: E402
    native = os.path.join(build, "tools", "replay", "panyon-replay")
    out = subprocess.run([native], input=script, capture_output=True, check=True, timeout=600).stdout.decode()
    steps = out.count('"event":"step"')
    site = page_driver.Site(os.path.join(web, "site"))
    browser = page_driver.Browser(launcher=(["taskset", "-c", Options.cpu] if Options.cpu else []))
    try:
        link = link_of(site, script.decode("utf-8"), 8)
        browser.call("Page.navigate", url=link)
        page_driver.poll(lambda: browser.evaluate("typeof panyonReplays !== 'undefined' && panyonPage.module !== null"),
                         60, what="the page")
        began = time.monotonic()
        page_driver.poll(lambda: browser.evaluate("panyonReplays.played !== null && panyonReplays.played.finished"),
                         1200, interval=0.5, what="the replay to be over")
        took = time.monotonic() - began
        played = browser.evaluate("panyonReplays.played")
        page_steps = played["steps"]
    finally:
        browser.close()
        site.close()
    print("the page, the same session at 8x (link of %d characters):" % len(link))
    print("  outcome                  status %d %s" % (played["status"], played["message"] or ""))
    print("  took                     %.1f s (goal: 75 s, the recorded 600 s at 8x; ratio %.2f; %.2fx reached)" %
          (took, took / 75.0, 600.0 / took))
    print("  steps run                %d of the replay tool's %d (goal: every one; missed %d)" %
          (page_steps, steps, steps - page_steps))


def measure_recorder(build, runs, scales, rates):
    print("the recorder's cost, CPU seconds per second of battle (program_probe, interleaved runs, "
          "which goes first taking turns):")
    work = tempfile.mkdtemp(prefix="panyon-recorder-bench-")
    for scale in scales:
        for rate in rates:
            label = "still" if rate is None else "%d reports/s" % rate
            values = {False: [], True: []}
            lines = []
            for run in range(runs):
                for record in ((False, True) if run % 2 == 0 else (True, False)):
                    with Xvfb() as own:
                        env = environment(own.display, scale)
                        command = [Options.tool("bench", "program_probe"), "still" if rate is None else "moving",
                                   str(Options.seconds)]
                        path = os.path.join(work, "run.replay")
                        if record:
                            command += ["record", path]
                        driver = None if rate is None else circling_driver(rate, Options.seconds + 4)
                        got = run_measured(command, env, own, driver)
                    if got.get("cpu-seconds-per-second") is not None:
                        values[record].append(got["cpu-seconds-per-second"])
                    if record and os.path.exists(path):
                        lines.append(sum(1 for _ in open(path, encoding="utf-8")))
            without, with_ = values[False], values[True]
            if not without or not with_:
                print("  scale %d, %-14s no figures" % (scale, label))
                continue
            difference = statistics.median(with_) - statistics.median(without)
            noise = max(max(without) - min(without), max(with_) - min(with_))
            print("  scale %d, %-14s without %.4f (%s), with %.4f (%s): difference %+.4f, spread %.4f "
                  "(goal: no difference beyond the spread; %s); %d lines recorded a run" %
                  (scale, label, statistics.median(without), spread(without), statistics.median(with_), spread(with_),
                   difference, noise, "met" if abs(difference) <= noise else "NOT met",
                   statistics.median(lines) if lines else 0))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--web")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=8)
    parser.add_argument("--cpu", default="")
    parser.add_argument("--scales", default="1")
    parser.add_argument("--rates", default="still,125,1000", help="pointer reports a second, or still")
    parser.add_argument("--only", nargs="*", default=["tool", "page", "recorder"])
    options = parser.parse_args()
    Options.build = os.path.abspath(options.build)
    Options.cpu = options.cpu
    Options.seconds = options.seconds
    web = os.path.abspath(options.web) if options.web else None
    script = record_session(Options.build, 10) if {"tool", "page"} & set(options.only) else b""
    if "tool" in options.only:
        measure_tool(Options.build, web, script, options.runs)
    if "page" in options.only and web:
        measure_page(Options.build, web, script)
    if "recorder" in options.only:
        rates = [None if r == "still" else int(r) for r in options.rates.split(",")]
        measure_recorder(Options.build, options.runs, [int(s) for s in options.scales.split(",")], rates)


if __name__ == "__main__":
    main()
