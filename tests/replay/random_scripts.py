#!/usr/bin/env python3
"""Writes random replay scripts that play whole battles: the pointer sweeps the field with
the left button held, with pauses, key shots and the odd press anywhere, through game
overs (continued) and stage clears, until the script's budget of play is spent or the fourth game over quits.

usage: random_scripts.py TOOL OUT_DIR COUNT [FIRST_SEED]

A script cannot see the game, so each one is grown against the native replay tool TOOL:
when a line names a window that is not open at that point, the script is mended where the
game went (a continue on the game-over window, a wait through the stage clear, the
ending's button) and run again. The scripts are the same for the same seeds.
"""

import json
import pathlib
import random
import re
import subprocess
import sys

FIELD_WIDTH = 5655
FIELD_HEIGHT = 6120


def rand_lines(rng, count):
    """rand lines with count values; half of them are short binary fractions."""
    values = []
    for _ in range(count):
        if rng.random() < 0.5:
            values.append("%.9g" % (rng.randrange(1 << 24) / float(1 << 24)))
        else:
            values.append(repr(rng.randrange(16) / 16.0))
    return ["rand " + " ".join(values[i:i + 16]) for i in range(0, len(values), 16)]


def play_lines(rng, length):
    """The player's part: sweeps, presses, pauses and keys sent to the battle window."""
    lines = []
    x = rng.uniform(0, FIELD_WIDTH)
    y = rng.uniform(3000, FIELD_HEIGHT - 200)
    held = 0
    while len(lines) < length:
        roll = rng.random()
        if roll < 0.45:
            x = min(max(x + rng.uniform(-900, 900), 0), FIELD_WIDTH - 1)
            y = min(max(y + rng.uniform(-400, 400), 0), FIELD_HEIGHT - 1)
            lines.append("move Form1 %.2f %.2f %d" % (x, y, held))
        elif roll < 0.60:
            if held:
                lines.append("up Form1 1 %.2f %.2f" % (x, y))
                held = 0
            else:
                lines.append("down Form1 1 %.2f %.2f" % (x, y))
                held = 1
        elif roll < 0.63:
            lines.append("down Form1 2 %.2f %.2f" % (x, y))
            lines.append("up Form1 2 %.2f %.2f" % (x, y))
            if rng.random() < 0.5:
                lines.append("down Form1 2 %.2f %.2f" % (rng.uniform(-300, 6000), rng.uniform(-300, 6500)))
                lines.append("up Form1 2 0 0")
            lines.append("wait %d" % rng.randrange(0, 200))
            lines.append("click Form1 Command1")
        elif roll < 0.68:
            lines.append("key Form1 %d" % rng.choice([65, 32, 13, 40, 90]))
        elif roll < 0.70:
            lines.append("down Form1 %d %.2f %.2f" % (rng.choice([1, 4]), rng.uniform(-2000, 8000),
                                                      rng.uniform(-2000, 8000)))
        else:
            lines.append("wait %d" % rng.choice([1, 25, 50, 51, 52, 102, 153, 400]))
    return lines


def run(tool, lines):
    done = subprocess.run([tool], input=("\n".join(lines) + "\n").encode(), capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def last_open(out):
    """The windows open at the last printed step, or None."""
    for text in reversed(out.splitlines()):
        line = json.loads(text)
        if line["event"] == "step":
            return line["open"]
    return None


def grow(tool, seed, length):
    rng = random.Random(seed)
    lines = ["# random play, seed %d" % seed, "click Form3 Command1(0)"] + rand_lines(rng, 400)
    rand_end = len(lines)
    lines += play_lines(rng, length)
    continues = 0
    for _ in range(200):
        status, out, err = run(tool, lines)
        if status == 0:
            return lines
        found = re.search(r"line (\d+): (.*)", err)
        if not found:
            raise RuntimeError("seed %d: %s" % (seed, err))
        at, what = int(found.group(1)) - 1, found.group(2)
        if what.startswith("out of random values"):
            # More values after the ones queued so far: the play up to here stays the same.
            more = rand_lines(rng, 400)
            lines[rand_end:rand_end] = more
            rand_end += len(more)
            continue
        if "has ended" in what:
            return lines[:at]
        if "is not open" not in what:
            raise RuntimeError("seed %d: %s" % (seed, err))
        open_windows = last_open(out) or []
        if "Form5" in open_windows:
            return lines[:at] + ["click Form5 Command1"]
        if "Form2" in open_windows:
            continues += 1
            if continues > 3:
                return lines[:at] + ["wait %d" % rng.randrange(100, 3000), "click Form2 Command1"]
            lines[at:at] = ["wait %d" % rng.randrange(100, 3000), "click Form2 Command2"]
        else:
            # The stage clear runs its 51 steps, then the next battle opens.
            lines[at:at] = ["wait 3000"]
    raise RuntimeError("seed %d: could not be mended" % seed)


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    tool, out_dir, count = sys.argv[1], pathlib.Path(sys.argv[2]), int(sys.argv[3])
    first = int(sys.argv[4]) if len(sys.argv) == 5 else 1
    out_dir.mkdir(parents=True, exist_ok=True)
    for seed in range(first, first + count):
        length = random.Random(-seed).choice([300, 1500, 4000])
        script = grow(tool, seed, length)
        (out_dir / ("random-%05d.replay" % seed)).write_text("\n".join(script) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
