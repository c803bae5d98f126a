#!/usr/bin/env python3
"""Whole-process measurements of the game under Xvfb, each printed with its goal.

    python3 bench/measure_program.py BUILD_DIR [--seconds 20]

BUILD_DIR is a CMake build of this project (with benchmarks). The script starts its own
Xvfb, runs the real program and the program probe, and runs the two Google Benchmark
programs. Figures: step pacing in the battle, game-over and stage-clear windows; CPU time
and wake-ups while a battle runs with the pointer still; start-up to the title window's
first paint; peak RSS of a whole game; one battle step of the rules; one full repaint.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-dpi", "96",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def proc_times(pid):
    """User + system CPU seconds and context switches (every thread) of a process."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = (int(fields[11]) + int(fields[12])) / ticks
    switches = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass
    return cpu, switches


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30).stdout


def report(name, value, goal, unit, lower_is_better=True):
    ratio = value / goal if lower_is_better else goal / value if value else float("inf")
    verdict = "meets" if ratio <= 1.0 else "misses"
    print(f"{name:<44} {value:>10.4g} {unit:<8} goal {'<=' if lower_is_better else '>='} {goal:<8g} "
          f"ratio {ratio:5.2f}  {verdict}")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


BATTLE_TITLE = "^Ｇａｍｅ　　Ｐｌａｙ･･･････$"


def start_battle(build, env):
    """Starts the program, presses the title's start button and parks the pointer in the
    battle window. Returns the running program."""
    game = subprocess.Popen([os.path.join(build, "app", "panyongame")], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    title = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^タイトル$").split()[0]
    geometry = dict(line.split("=") for line in xdotool(env, "getwindowgeometry", "--shell", title).split())
    x, y = int(geometry["X"]), int(geometry["Y"])
    # The start button's centre: client twips (3607, 847) at 15 twips a pixel.
    xdotool(env, "mousemove", "--sync", str(x + 240), str(y + 56), "click", "1")
    battle = xdotool(env, "search", "--sync", "--onlyvisible", "--name", BATTLE_TITLE).split()[0]
    geometry = dict(line.split("=") for line in xdotool(env, "getwindowgeometry", "--shell", battle).split())
    xdotool(env, "mousemove", "--sync", str(int(geometry["X"]) + 300), str(int(geometry["Y"]) + 380))
    return game


def battle_visible(env):
    return bool(xdotool(env, "search", "--onlyvisible", "--name", BATTLE_TITLE).split())


def measure_cpu(build, env, seconds):
    """CPU seconds and wake-ups per second while a battle runs with the pointer still.

    With the pointer still the enemies reach the heroine sooner or later and the game is
    over; only whole seconds in which the battle window was up from start to end count,
    and the program is started again until `seconds` of battle have been seen."""
    cpu_total = switches_total = wall_total = 0.0
    hwm = 0
    while wall_total < seconds:
        game = start_battle(build, env)
        try:
            time.sleep(2)
            cpu0, switches0 = proc_times(game.pid)
            wall0 = time.monotonic()
            while wall_total < seconds:
                time.sleep(1)
                cpu1, switches1 = proc_times(game.pid)
                wall1 = time.monotonic()
                if not battle_visible(env):
                    break
                cpu_total += cpu1 - cpu0
                switches_total += switches1 - switches0
                wall_total += wall1 - wall0
                cpu0, switches0, wall0 = cpu1, switches1, wall1
            with open(f"/proc/{game.pid}/status") as f:
                hwm = max(hwm, next(int(line.split()[1]) for line in f if line.startswith("VmHWM")))
        finally:
            game.kill()
            game.wait()
    return cpu_total / wall_total, switches_total / wall_total, hwm


def measure_startup(build, env, runs=9):
    times = []
    for _ in range(runs):
        before = time.monotonic_ns()
        out = subprocess.run([os.path.join(build, "bench", "program_probe"), "startup"], env=env,
                             capture_output=True, text=True, timeout=30).stdout
        painted = int(next(line for line in out.splitlines() if line.startswith("first-paint-ns")).split()[1])
        times.append((painted - before) / 1e6)
    return statistics.median(times)


def measure_pacing(build, env, seconds):
    out = subprocess.run([os.path.join(build, "bench", "program_probe"), "pacing", str(seconds)], env=env,
                         capture_output=True, text=True, timeout=seconds + 60).stdout
    intervals = {}
    for line in out.splitlines():
        if line.startswith("intervals "):
            parts = line.split()
            intervals[parts[1]] = [int(v) for v in parts[2:]]
    return intervals


def measure_peak_rss(build, env, help_window):
    args = [os.path.join(build, "bench", "program_probe"), "tour"] + (["help"] if help_window else [])
    out = subprocess.run(args, env=env, capture_output=True, text=True, timeout=120).stdout
    values = dict(line.split() for line in out.splitlines() if line.split())
    return int(values["peak-rss-kb"]) / 1024, values.get("ending-open") == "1"


def benchmark_median(program, name):
    out = subprocess.run([program, "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true",
                          "--benchmark_format=json"], capture_output=True, text=True, timeout=300,
                         env={**os.environ, "QT_QPA_PLATFORM": "offscreen"}).stdout
    for entry in json.loads(out)["benchmarks"]:
        if entry["name"] == f"{name}_median":
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[entry["time_unit"]]
            return entry["real_time"] * scale
    raise RuntimeError(f"no median for {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--seconds", type=int, default=20)
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    server, display = start_xvfb()
    env = {**os.environ, "DISPLAY": display, "QT_QPA_PLATFORM": "xcb"}
    try:
        intervals = measure_pacing(build, env, args.seconds)
        for window in ("battle", "game-over", "stage-clear"):
            steps = intervals.get(window, [])
            if not steps:
                print(f"{window}: no steps seen")
                continue
            report(f"step interval median, {window} (ms)", statistics.median(steps), 52, "ms")
            report(f"step interval 99th percentile, {window} (ms)", percentile(steps, 0.99), 55, "ms")
        battle = intervals.get("battle", [])
        if battle:
            report("battle steps per second", 1000 * len(battle) / sum(battle), 19.2, "steps/s", lower_is_better=False)
        cpu, wakeups, hwm = measure_cpu(build, env, args.seconds)
        report("CPU while a battle runs (s per s)", cpu, 0.01, "s/s")
        report("wake-ups while a battle runs (per s)", wakeups, 30, "/s")
        report("start-up to the title's first paint (ms)", measure_startup(build, env), 80, "ms")
        rss, finished = measure_peak_rss(build, env, help_window=False)
        report("peak RSS of a whole game (MB)" + ("" if finished else " [ending not reached]"), rss, 40, "MB")
        rss, finished = measure_peak_rss(build, env, help_window=True)
        report("peak RSS, whole game with help open (MB)" + ("" if finished else " [ending not reached]"), rss, 40, "MB")
    finally:
        server.kill()
        server.wait()
    report("one battle step of the rules (us)",
           benchmark_median(os.path.join(build, "bench", "battle_step_benchmark"), "normalPhaseStep"), 5, "us")
    report("one full repaint of the battle window (ms)",
           benchmark_median(os.path.join(build, "bench", "repaint_benchmark"), "fullRepaint") / 1000, 0.5, "ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
