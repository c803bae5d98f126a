#!/usr/bin/env python3
"""Started with no display to reach, the program says so in one line on standard error,
naming the display, and ends with status 1: no abort, no advice meant for developers. The
name is shown quoted, with what a terminal would act on escaped, and cut when long.

    python3 tests/desktop/no_display_test.py PROGRAM
"""

import os
import shutil
import subprocess
import sys
import tempfile


def unused_display_number():
    """A display number with no X server: neither its socket nor its lock file exists."""
    for number in range(90, 1000):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return number
    raise RuntimeError("every display number from 90 up seems taken")


def without_platform_plugins(program, folder):
    """The program as it runs where Qt has no platform plugin (the Wayland one not installed):
    a link to it beside a qt.conf that points Qt to a plugin folder with no platforms in it."""
    os.makedirs(os.path.join(folder, "plugins", "platforms"))
    with open(os.path.join(folder, "qt.conf"), "w") as f:
        f.write("[Paths]\nPlugins=%s\n" % os.path.join(folder, "plugins"))
    linked = os.path.join(folder, os.path.basename(program))
    try:
        os.link(program, linked)
    except OSError:
        shutil.copy2(program, linked)
    return linked


def main():
    program = sys.argv[1]
    scratch = tempfile.mkdtemp(prefix="panyon-no-display-")
    no_plugins = without_platform_plugins(program, os.path.join(scratch, "no-plugins"))
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    number = unused_display_number()
    base = {k: v for k, v in os.environ.items()
            if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
    # (what the case is, environment changes, the one line expected[, the program to run])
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
        ("Wayland alone, no compositor on its socket",
         {"WAYLAND_DISPLAY": "panyon-no-compositor", "XDG_RUNTIME_DIR": runtime},
         'panyongame: could not connect to the Wayland display "panyon-no-compositor"'),
        ("Wayland alone, no Wayland plugin",
         {"WAYLAND_DISPLAY": "panyon-no-compositor", "XDG_RUNTIME_DIR": runtime},
         "panyongame: could not open a display: DISPLAY is not set and Qt's Wayland plugin is not installed",
         no_plugins),
    ]
    failures = 0
    for name, changes, expected, *run in cases:
        env = dict(base, **changes)
        done = subprocess.run(run or [program], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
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
    shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
