#!/usr/bin/env python3
"""Started with no display to reach, the program says so in one line on standard error,
naming the display, and ends with status 1: no abort, no advice meant for developers. The
name is shown quoted, with what a terminal would act on escaped, and cut when long.

    python3 tests/desktop/no_display_test.py PROGRAM
"""

import os
import subprocess
import sys


def unused_display_number():
    """A display number with no X server: neither its socket nor its lock file exists."""
    for number in range(90, 1000):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return number
    raise RuntimeError("every display number from 90 up seems taken")


def main():
    program = sys.argv[1]
    number = unused_display_number()
    base = {k: v for k, v in os.environ.items()
            if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
    # (what the case is, environment changes, the one line expected)
    cases = [
        ("DISPLAY unset", {}, "panyongame: could not open a display: DISPLAY is not set"),
        ("DISPLAY empty", {"DISPLAY": ""}, "panyongame: could not open a display: DISPLAY is not set"),
        ("no server on the display", {"DISPLAY": ":%d" % number},
         'panyongame: could not open the display ":%d"' % number),
        ("no server, the X11 platform asked for", {"DISPLAY": ":%d" % number, "QT_QPA_PLATFORM": "xcb"},
         'panyongame: could not open the display ":%d"' % number),
        ("a name with terminal controls", {"DISPLAY": "\x1b]0;X\x07\x1b[2J:%d" % number},
         'panyongame: could not open the display "\\x1b]0;X\\x07\\x1b[2J:%d"' % number),
        ("a name of 100 KB", {"DISPLAY": ":9" * 51200},
         'panyongame: could not open the display "%s"… (102400 bytes)' % (":9" * 24)),
    ]
    failures = 0
    for name, changes, expected in cases:
        env = dict(base, **changes)
        done = subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        stderr = done.stderr.decode("utf-8", "replace")
        problems = []
        if done.returncode != 1:
            problems.append("exit status %d, not 1" % done.returncode)
        if stderr != expected + "\n":
            problems.append("standard error was %r, not the one line %r" % (stderr[:300], expected[:300]))
        if done.stdout:
            problems.append("standard output was %r, not empty" % done.stdout)
        print("%s: %s" % (name, "; ".join(problems) if problems else "ok"))
        failures += bool(problems)
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
