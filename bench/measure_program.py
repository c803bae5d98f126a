#!/usr/bin/env python3
"""Whole-process measurements of the game under Xvfb, each printed with its goal and ratio.

    python3 bench/measure_program.py BUILD_DIR [--runs 3] [--seconds 8] [--cpu CPUS]
                                     [--only NAME ...]

BUILD_DIR is a CMake build of this project (with benchmarks). Every figure is measured at
the screen scales 1 and 2 (QT_SCALE_FACTOR), each run in an Xvfb of its own that serves only
the program being measured, so the server's CPU time over the measured seconds is spent on
that program's behalf (and on the pointer driver's, which is the same for every program).
Beside the game, in the same session and interleaved with it run by run, the minimal Qt
program (bench/minimal_qt_program: a window of the field's size repainted once per 51 ms
step, ignoring the pointer) is measured the same way; figures relative to it say so. Its
other modes are measured too, each as far as a Qt Widgets program goes toward what the game is
asked to do, under the Qt switches the game sets for itself: repainting only two squares a
step (pointer still), a square that follows the pointer through Qt's mouse events and the
same read on an X connection of its own, as it comes and at most once a display frame
(pointer moving), and a whole-window repaint with the
transfer through the socket and through shared memory (benchmarks). They show what part of a
goal Qt and the X server leave to the game. Under them all, bench/raw_x_client is a plain X
client (xcb, no toolkit) doing what the battle window asks of the server: the field through
shared memory each step, a follower shown as two small images, its connection read at most
once a display frame; the game's CPU is printed over each of them. Whether the game's
pictures went through shared memory or the socket is said under the still figures.

Groups (--only): pacing (step intervals of the battle, game-over and stage-clear windows),
still (a battle with the pointer parked), moving (the pointer circling at 125 and 1000
reports a second, the left button held every other second: CPU of the program and of the
server, wake-ups, repaints), latency (pointer move to the pixels on the screen), startup
(exec to the end of the title window's first paint), memory (peak RSS of a whole game, with
and without the help window), benchmarks (one battle step; one full repaint into an image
and with the transfer to a real X server). Each figure is the median of --runs runs; the
spread (lowest and highest run) follows it. Processes are pinned to --cpu (taskset) so
that other load on the machine disturbs them less.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

BATTLE_TITLE = "^Ｇａｍｅ　　Ｐｌａｙ･･･････$"
RATES = (125, 1000)
SCALES = (1, 2)
# The heroine's sprite in screen pixels at scale 1 (495 x 615 twips).
SPRITE = (33, 41)


class Xvfb:
    def __init__(self):
        read_end, write_end = os.pipe()
        pinned = ["taskset", "-c", Options.server_cpu] if Options.server_cpu else []
        self.process = subprocess.Popen(
            pinned + ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-dpi", "96",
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
        self.display = ":" + number.decode().strip()

    def cpu(self):
        return cpu_seconds(self.process.pid)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()


def cpu_seconds(pid):
    """User + system CPU seconds of a process, every thread."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def environment(display, scale):
    env = {**os.environ, "DISPLAY": display, "QT_QPA_PLATFORM": "xcb"}
    env.pop("QT_SCALE_FACTOR", None)
    if scale != 1:
        env["QT_SCALE_FACTOR"] = str(scale)
    return env


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30).stdout


class Options:
    build = ""
    cpu = ""
    server_cpu = ""
    seconds = 8

    @classmethod
    def pinned(cls, command):
        return (["taskset", "-c", cls.cpu] if cls.cpu else []) + command

    @classmethod
    def tool(cls, *path):
        return os.path.join(cls.build, *path)


def run_measured(command, env, server, driver=None):
    """Runs a program that prints "measure-begin" when its measured seconds start and its
    figures as "key value" lines at the end; returns the figures with the server's CPU
    seconds per second over the same seconds. `driver(env)` is started once the program
    runs and is stopped when it ends."""
    program = subprocess.Popen(Options.pinned(command), env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    moving = None
    try:
        if driver is not None:
            moving = driver(env)
        values = {}
        server_begin = wall_begin = None
        for line in program.stdout:
            words = line.split()
            if words == ["measure-begin"]:
                server_begin, wall_begin = server.cpu(), time.monotonic()
            elif len(words) == 2:
                values[words[0]] = float(words[1])
        if server_begin is not None:
            values["server-cpu-seconds-per-second"] = (server.cpu() - server_begin) / (time.monotonic() - wall_begin)
        program.wait(timeout=30)
        return values
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        if moving is not None:
            moving.kill()
            moving.wait()


def circling_driver(rate, seconds, timed=False, scale=1, window_title=BATTLE_TITLE):
    def start(env):
        found = xdotool(env, "search", "--sync", "--onlyvisible", "--name", window_title).split()
        command = [Options.tool("bench", "pointer_driver"), found[0], str(rate), str(seconds)]
        if timed:
            command += [str(SPRITE[0] * scale), str(SPRITE[1] * scale)]
        return subprocess.Popen(command, env=env, stdout=subprocess.PIPE if timed else subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, text=True)
    return start


# --- the figures --------------------------------------------------------------------------

class Figures:
    """Each figure's values over the runs, kept in the order they were first measured."""

    def __init__(self):
        self.values = {}

    def add(self, key, value):
        if value is not None:
            self.values.setdefault(key, []).append(value)

    def median(self, key):
        values = self.values.get(key)
        return statistics.median(values) if values else None


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def measure_pacing(figures, scale, server):
    seconds = max(Options.seconds, 10)
    out = subprocess.run(Options.pinned([Options.tool("bench", "program_probe"), "pacing", str(seconds)]),
                         env=environment(server.display, scale), capture_output=True, text=True,
                         timeout=seconds + 60).stdout
    for line in out.splitlines():
        if line.startswith("intervals "):
            parts = line.split()
            steps = [int(v) for v in parts[2:]]
            if steps:
                figures.add(("step-median", parts[1], scale), statistics.median(steps))
                figures.add(("step-p99", parts[1], scale), percentile(steps, 0.99))
                figures.add(("steps-per-second", parts[1], scale), 1000 * len(steps) / sum(steps))


def measure_battle(figures, scale, server, rate):
    """A battle with the pointer parked (rate None) or circling at `rate`; the game and the
    minimal program one after the other, in servers of their own."""
    label = "still" if rate is None else rate
    seconds = Options.seconds
    # Beside the minimal program, the yardsticks that go as far as Qt goes toward the goals,
    # and the plain X client under them all.
    yardsticks = ("squares", "raw") if rate is None else ("follow", "follow-own", "follow-frame", "raw")
    for who in ("game", "minimal") + yardsticks:
        with Xvfb() as own:
            env = environment(own.display, scale)
            if who == "game":
                command = [Options.tool("bench", "program_probe"), "still" if rate is None else "moving", str(seconds)]
                title = BATTLE_TITLE
            elif who == "raw":
                command = [Options.tool("bench", "raw_x_client"), "still" if rate is None else "follow", str(seconds)]
                title = "^minimal$"
            else:
                command = [Options.tool("bench", "minimal_qt_program"), "still" if who == "minimal" else who, str(seconds)]
                title = "^minimal$"
            driver = None if rate is None else circling_driver(rate, seconds + 4, window_title=title)
            values = run_measured(command, env, own, driver)
        cpu = values.get("cpu-seconds-per-second")
        server_cpu = values.get("server-cpu-seconds-per-second")
        figures.add(("cpu", who, label, scale), cpu)
        figures.add(("wake-ups", who, label, scale), values.get("wake-ups-per-second"))
        figures.add(("server-cpu", who, label, scale), server_cpu)
        if cpu is not None and server_cpu is not None:
            figures.add(("cpu-with-server", who, label, scale), cpu + server_cpu)
        if who == "game":
            figures.add(("repaints", label, scale), values.get("repaints-per-second"))
            if values.get("pictures-through-shared-memory") is not None:
                figures.add(("pictures-shared", scale), values["pictures-through-shared-memory"])
            if values.get("battle-open") == 0:
                print(f"  note: the battle ended early in a {label} run at scale {scale}", file=sys.stderr)


def measure_latency(figures, scale, server, rate):
    env = environment(server.display, scale)
    program = subprocess.Popen(Options.pinned([Options.tool("bench", "program_probe"), "moving", str(Options.seconds + 4)]),
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2.5)
        driver = circling_driver(rate, Options.seconds, timed=True, scale=scale)(env)
        out, _ = driver.communicate(timeout=Options.seconds + 60)
    finally:
        program.kill()
        program.wait()
    latencies, unshown = [], 0
    for line in out.splitlines():
        words = line.split()
        if words and words[0] == "latency-ms":
            latencies = [float(v) for v in words[1:]]
        elif words and words[0] == "unshown":
            unshown = int(words[1])
    if latencies:
        figures.add(("latency-median", rate, scale), statistics.median(latencies))
        figures.add(("latency-p99", rate, scale), percentile(latencies, 0.99))
        figures.add(("latency-unshown", rate, scale), unshown)


def first_paint_ms(command, env):
    before = time.monotonic_ns()
    out = subprocess.run(Options.pinned(command), env=env, capture_output=True, text=True, timeout=30).stdout
    painted = int(next(line for line in out.splitlines() if line.startswith("first-paint-ns")).split()[1])
    return (painted - before) / 1e6


def measure_startup(figures, scale, server, tries=5):
    env = environment(server.display, scale)
    game, minimal = [], []
    for _ in range(tries):
        game.append(first_paint_ms([Options.tool("bench", "program_probe"), "startup"], env))
        minimal.append(first_paint_ms([Options.tool("bench", "minimal_qt_program"), "startup"], env))
    figures.add(("startup", "game", scale), statistics.median(game))
    figures.add(("startup", "minimal", scale), statistics.median(minimal))


def measure_memory(figures, scale, server):
    env = environment(server.display, scale)
    for help_window in (False, True):
        args = [Options.tool("bench", "program_probe"), "tour"] + (["help"] if help_window else [])
        out = subprocess.run(Options.pinned(args), env=env, capture_output=True, text=True, timeout=180).stdout
        values = dict(line.split() for line in out.splitlines() if len(line.split()) == 2)
        if values.get("ending-open") != "1":
            print(f"  note: a tour at scale {scale} did not reach the ending", file=sys.stderr)
        figures.add(("peak-rss", "help" if help_window else "game", scale), int(values["peak-rss-kb"]) / 1024)
    # The minimal program's peak, for scale.
    program = subprocess.Popen(Options.pinned([Options.tool("bench", "minimal_qt_program")]), env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(2)
    with open(f"/proc/{program.pid}/status") as f:
        hwm = next(int(line.split()[1]) for line in f if line.startswith("VmHWM"))
    program.kill()
    program.wait()
    figures.add(("peak-rss", "minimal", scale), hwm / 1024)


def benchmark_median(program, name, env):
    out = subprocess.run(Options.pinned([program, f"--benchmark_filter=^{name}$", "--benchmark_repetitions=9",
                                         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"]),
                         capture_output=True, text=True, timeout=300, env=env).stdout
    for entry in json.loads(out)["benchmarks"]:
        if entry["name"] == f"{name}_median":
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[entry["time_unit"]]
            return entry["real_time"] * scale
    return None


def measure_benchmarks(figures, scale, server):
    figures.add(("battle-step",), benchmark_median(Options.tool("bench", "battle_step_benchmark"), "normalPhaseStep",
                                                  dict(os.environ)))
    repaint = Options.tool("bench", "repaint_benchmark")
    offscreen = {**environment(server.display, scale), "QT_QPA_PLATFORM": "offscreen"}
    figures.add(("repaint-image", scale), benchmark_median(repaint, "fullRepaint", offscreen) / 1000)
    # The game's full repaint with its transfer and its yardsticks', each timed the same way
    # (bench/transfer_timing.h), taking turns three times over.
    programs = {"game": ["repaint_benchmark", "transfer"], "flush": ["minimal_qt_program", "flush"],
                "flush-shared": ["minimal_qt_program", "flush-shared"], "raw": ["raw_x_client", "flush"]}
    for _ in range(3):
        for mode, program in programs.items():
            out = subprocess.run(Options.pinned([Options.tool("bench", program[0]), program[1]]),
                                 env=environment(server.display, scale), capture_output=True, text=True,
                                 timeout=60).stdout
            for line in out.splitlines():
                if line.startswith("full-repaint-with-transfer-ms "):
                    figures.add(("repaint-screen", mode, scale), float(line.split()[1]))


# --- the report ---------------------------------------------------------------------------

def line(name, values, goal, unit, lower_is_better=True, note=""):
    if not values:
        print(f"{name:<58} {'-':>9}           (not measured)")
        return
    value = statistics.median(values)
    spread = f"[{min(values):.4g}..{max(values):.4g}, {len(values)} runs]"
    if goal is None:
        print(f"{name:<58} {value:>9.4g} {unit:<7} {'':<26} {spread} {note}")
        return
    ratio = value / goal if lower_is_better else (goal / value if value else float("inf"))
    verdict = "meets" if ratio <= 1.0 else "MISSES"
    print(f"{name:<58} {value:>9.4g} {unit:<7} goal {'<=' if lower_is_better else '>='} {goal:<8.4g} "
          f"ratio {ratio:5.2f} {verdict:<6} {spread} {note}")


def ratio_line(name, numerators, denominators, goal):
    """A figure that is the game's (or a yardstick's) over the minimal program's, run by run."""
    pairs = [a / b for a, b in zip(numerators or [], denominators or []) if b]
    line(name, pairs, goal, "x")


def report(figures):
    v = figures.values
    print()
    print("figure" + " " * 53 + "median")
    for scale in SCALES:
        print(f"--- scale {scale} ---")
        for window in ("battle", "game-over", "stage-clear"):
            line(f"step interval median, {window}", v.get(("step-median", window, scale)), 51.3, "ms")
            line(f"step interval 99th percentile, {window}", v.get(("step-p99", window, scale)), 53, "ms")
        line("battle steps per second", v.get(("steps-per-second", "battle", scale)), 19.5, "steps/s",
             lower_is_better=False)
        goal = 0.01 if scale == 2 else None
        line("CPU, pointer still", v.get(("cpu", "game", "still", scale)), goal, "s/s")
        line("  minimal Qt program, pointer still", v.get(("cpu", "minimal", "still", scale)), None, "s/s")
        line("wake-ups, pointer still", v.get(("wake-ups", "game", "still", scale)), 30 if scale == 2 else None, "/s")
        line("  minimal Qt program", v.get(("wake-ups", "minimal", "still", scale)), None, "/s")
        line("  minimal, only two squares repainted a step", v.get(("cpu", "squares", "still", scale)), None, "s/s")
        line("  its wake-ups", v.get(("wake-ups", "squares", "still", scale)), None, "/s")
        line("  plain X client, the field through shared memory", v.get(("cpu", "raw", "still", scale)), None, "s/s")
        line("  its wake-ups", v.get(("wake-ups", "raw", "still", scale)), None, "/s")
        ratio_line("  the game's CPU over the plain X client's", v.get(("cpu", "game", "still", scale)),
                   v.get(("cpu", "raw", "still", scale)), None)
        shared = v.get(("pictures-shared", scale))
        if shared:
            print(f"  the game's pictures went through {'shared memory' if min(shared) == 1 else 'the socket'}"
                  f"{'' if min(shared) == max(shared) else ' in some runs only'}")
        line("X server CPU, pointer still", v.get(("server-cpu", "game", "still", scale)), None, "s/s")
        line("  minimal Qt program", v.get(("server-cpu", "minimal", "still", scale)), None, "s/s")
        for rate in RATES:
            line(f"CPU, pointer at {rate} Hz", v.get(("cpu", "game", rate, scale)),
                 {125: 0.025, 1000: 0.06}[rate] if scale == 1 else None, "s/s")
            line(f"  minimal Qt program at {rate} Hz", v.get(("cpu", "minimal", rate, scale)), None, "s/s")
            line(f"X server CPU, pointer at {rate} Hz", v.get(("server-cpu", "game", rate, scale)), None, "s/s")
            line(f"  minimal Qt program", v.get(("server-cpu", "minimal", rate, scale)), None, "s/s")
            ratio_line(f"program + X server CPU over the minimal's, {rate} Hz",
                       v.get(("cpu-with-server", "game", rate, scale)),
                       v.get(("cpu-with-server", "minimal", rate, scale)), 0.8)
            for who, name in (("follow", "through Qt"), ("follow-own", "on its own X connection"),
                              ("follow-frame", "on its own X connection once a frame"),
                              ("raw", "as a plain X client once a frame")):
                line(f"  minimal following the pointer {name}", v.get(("cpu", who, rate, scale)), None, "s/s")
                ratio_line("    its program + X server CPU over the minimal's",
                           v.get(("cpu-with-server", who, rate, scale)),
                           v.get(("cpu-with-server", "minimal", rate, scale)), None)
                ratio_line("    the game's CPU over its", v.get(("cpu", "game", rate, scale)), v.get(("cpu", who, rate, scale)),
                           1.5 if who == "raw" and rate == 125 and scale == 1 else None)
            line(f"wake-ups, pointer at {rate} Hz", v.get(("wake-ups", "game", rate, scale)), None, "/s")
            line(f"  minimal Qt program", v.get(("wake-ups", "minimal", rate, scale)), None, "/s")
            line(f"battle window repaints, pointer at {rate} Hz", v.get(("repaints", rate, scale)), 65, "/s")
            line(f"pointer move to the screen, median, {rate} Hz", v.get(("latency-median", rate, scale)), 17, "ms")
            line(f"pointer move to the screen, 99th percentile, {rate} Hz", v.get(("latency-p99", rate, scale)), 34, "ms")
            line(f"  moves never shown, {rate} Hz", v.get(("latency-unshown", rate, scale)), None, "")
        game, minimal = v.get(("startup", "game", scale)), v.get(("startup", "minimal", scale))
        line("start-up to the title's first paint", game, None, "ms")
        line("  minimal Qt program", minimal, None, "ms")
        ratio_line("start-up over the minimal's", game, minimal, 1.2)
        line("peak RSS, whole game", v.get(("peak-rss", "game", scale)), None, "MiB")
        line("peak RSS, whole game with the help window", v.get(("peak-rss", "help", scale)),
             34 if scale == 1 else None, "MiB")
        line("  minimal Qt program", v.get(("peak-rss", "minimal", scale)), None, "MiB")
        line("one full repaint into an image", v.get(("repaint-image", scale)), None, "ms")
        line("one full repaint with the transfer to the X server", v.get(("repaint-screen", "game", scale)),
             0.5 if scale == 2 else None, "ms")
        line("  minimal Qt program, through the socket as the game", v.get(("repaint-screen", "flush", scale)),
             None, "ms")
        line("  minimal Qt program, through shared memory", v.get(("repaint-screen", "flush-shared", scale)),
             None, "ms")
        line("  plain X client, the transfer alone through shared memory", v.get(("repaint-screen", "raw", scale)),
             None, "ms")
        # Turn by turn, so that what the machine does meanwhile weighs on both alike.
        ratio_line("  the game's over the minimal's through shared memory", v.get(("repaint-screen", "game", scale)),
                   v.get(("repaint-screen", "flush-shared", scale)), None)
        ratio_line("  the game's over the plain X client's", v.get(("repaint-screen", "game", scale)),
                   v.get(("repaint-screen", "raw", scale)), None)
    line("one battle step of the rules", v.get(("battle-step",)), 5, "us")


GROUPS = ("pacing", "still", "moving", "latency", "startup", "memory", "benchmarks")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=8)
    parser.add_argument("--cpu", default="", help="CPUs to pin the programs to (taskset -c)")
    parser.add_argument("--server-cpu", default="",
                        help="CPUs to pin each X server to (taskset -c); unpinned by default")
    parser.add_argument("--only", nargs="*", choices=GROUPS, default=list(GROUPS))
    parser.add_argument("--scales", nargs="*", type=int, default=list(SCALES))
    args = parser.parse_args()
    Options.build = os.path.abspath(args.build)
    Options.cpu = args.cpu
    Options.server_cpu = args.server_cpu
    Options.seconds = args.seconds

    figures = Figures()
    for run in range(args.runs):
        for scale in args.scales:
            print(f"run {run + 1} of {args.runs}, scale {scale}", file=sys.stderr)
            with Xvfb() as server:
                if "pacing" in args.only:
                    measure_pacing(figures, scale, server)
                if "startup" in args.only:
                    measure_startup(figures, scale, server)
                if "latency" in args.only:
                    for rate in RATES:
                        measure_latency(figures, scale, server, rate)
                if "memory" in args.only and run == 0:
                    measure_memory(figures, scale, server)
                if "benchmarks" in args.only and run == 0:
                    measure_benchmarks(figures, scale, server)
            if "still" in args.only:
                measure_battle(figures, scale, None, None)
            if "moving" in args.only:
                for rate in RATES:
                    measure_battle(figures, scale, None, rate)
    report(figures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
