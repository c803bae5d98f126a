#!/usr/bin/env python3
"""The WebAssembly replay tool prints byte for byte what the native one prints.

usage: compare_replay.py NATIVE_TOOL WASM_TOOL_JS WORK_DIR COUNT

Both tools run every script under tests/replay/ (the .replay files and the scripts of the
case files), a table of scripts whose numbers are written in the corner forms a decimal
can take, and random scripts that tests/replay/random_scripts.py grows against the native
tool (written into WORK_DIR): those of the seeds 1 to COUNT, and those of the kept seeds,
whose play goes furthest (to rank 3). Standard output, standard error and the exit status
must be the same. The random set must reach the boss, a stage clear, a game over and rank
3 in some of its scripts, or it proves little: the counts are printed and checked.
"""

import concurrent.futures
import json
import os
import pathlib
import shutil
import subprocess
import sys

REPLAY = pathlib.Path(__file__).resolve().parent.parent / "replay"
# As many at once as the CPUs this process may run on (taskset counts), at most six.
JOBS = max(1, min(6, len(os.sched_getaffinity(0))))
# Seeds whose scripts play furthest among the first thousand: each reaches rank 3 after two
# stage clears.
KEPT_SEEDS = [48, 495, 525, 554, 611, 665, 802]

# Numbers as a script may write them: both builds read them through the C library's strtof
# (tools/replay/decimal_reading.h), each its own, and both must take and refuse the same ones.
DECIMAL_TOKENS = ["2767.5", "-0", "0", ".5", "-.5", "5.", "1e3", "1E3", "1e+3", "1e-3", "00012", "4.9e-324",
                  "1e-320", "2.4e-324", "1e-999", "1e999", "3.4028235e38", "3.4028236e38", "+1", "0x10", "-0x1p3",
                  "inf", "-INFINITY", "nan", "nan(1)", "1e", "1.2.3", "..", "-", "e5", "1_0"]


def decimal_scripts():
    scripts = {}
    for i, token in enumerate(DECIMAL_TOKENS):
        scripts["decimal-%02d" % i] = "click Form3 Command1(0)\nmove Form1 %s 3000\nrand %s\nwait 60\n" % (
            token, token if not token.startswith("-") else "0.5")
    return scripts


def case_scripts():
    scripts = {}
    for path in sorted(REPLAY.glob("*.replay")):
        scripts[path.name] = path.read_text(encoding="utf-8")
    for path in sorted(REPLAY.glob("*.json")):
        for case in json.loads(path.read_text(encoding="utf-8"))["cases"]:
            if "script" in case:
                scripts["%s:%s" % (path.stem, case["name"])] = "".join(line + "\n" for line in case["script"])
    return scripts


def random_scripts(native, work, count):
    """The scripts of the seeds 1 to count and of the kept seeds, by file name."""
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    chunks = []
    per = -(-count // JOBS)
    for first in range(1, count + 1, per):
        chunks.append((first, min(per, count + 1 - first)))
    chunks += [(seed, 1) for seed in KEPT_SEEDS if seed > count]
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        runs = [pool.submit(subprocess.run, [sys.executable, str(REPLAY / "random_scripts.py"), str(native), str(work),
                                             str(n), str(first)], check=True) for first, n in chunks]
        for run in runs:
            run.result()
    return {path.name: path.read_text(encoding="utf-8") for path in sorted(work.glob("random-*.replay"))}


def run(command, script):
    done = subprocess.run(command, input=script.encode("utf-8"), capture_output=True, timeout=600)
    return done.returncode, done.stdout, done.stderr


def compare(native, wasm, name, script):
    expected = run([str(native)], script)
    actual = run(["node", str(wasm)], script)
    problems = []
    for what, a, b in (("exit status", actual[0], expected[0]), ("standard output", actual[1], expected[1]),
                       ("standard error", actual[2], expected[2])):
        if a != b:
            if isinstance(a, bytes):
                at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
                problems.append("%s: %s differs from byte %d (native %r, WebAssembly %r)" % (
                    name, what, at, b[max(0, at - 40):at + 40], a[max(0, at - 40):at + 40]))
            else:
                problems.append("%s: %s %r, native %r" % (name, what, a, b))
    return problems, expected[1].decode("utf-8", "replace")


def reached(output):
    """What a script's play reached, read from the native tool's step lines."""
    found = set()
    for text in output.splitlines():
        line = json.loads(text)
        if line["event"] != "step":
            continue
        if line["timer"] == "Timer2" and line["window"] == "Form1":
            found.add("boss")
        if "Form2" in line["open"]:
            found.add("game over")
        if "Form4" in line["open"]:
            found.add("stage clear")
        if line["module1"]["rank"] >= 3:
            found.add("rank 3")
    return found


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    native, wasm, work, count = (pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]),
                                 int(sys.argv[4]))
    fixed = dict(case_scripts(), **decimal_scripts())
    generated = random_scripts(native, work, count)
    wanted = count + len([seed for seed in KEPT_SEEDS if seed > count])
    if len(generated) != wanted:
        sys.exit("random_scripts.py wrote %d scripts, not %d" % (len(generated), wanted))
    problems = []
    reach = {"boss": 0, "game over": 0, "stage clear": 0, "rank 3": 0}
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        jobs = {name: pool.submit(compare, native, wasm, name, script)
                for name, script in list(fixed.items()) + list(generated.items())}
        for name, job in jobs.items():
            found, output = job.result()
            problems += found
            if name in generated:
                for what in reached(output):
                    reach[what] += 1
    print("compared %d scripts (%d fixed, %d random, %d of them of kept seeds) %d at a time; the random ones reach "
          "the boss in %d, a stage clear in %d, a game over in %d, rank 3 in %d"
          % (len(jobs), len(fixed), len(generated), wanted - count, JOBS, reach["boss"], reach["stage clear"],
             reach["game over"], reach["rank 3"]))
    for problem in problems[:20]:
        print(problem)
    if problems:
        print("%d scripts print differently" % len(problems))
    short = [what for what, n in reach.items() if n == 0]
    if short:
        print("no random script reaches: " + ", ".join(short))
    sys.exit(1 if problems or short else 0)


if __name__ == "__main__":
    main()
