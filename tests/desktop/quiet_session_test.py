#!/usr/bin/env python3
"""A whole session of the real program under strace, on a private X server with no sound
device and no session bus: a battle with beeps from key presses, a pause, the help window
opened and closed, and the quit button. The program must

- start no process: no execve after its own, no fork (a clone that is not a thread);
- write nothing but the session's replay (~/.local/state/panyongame/replays/, the folders
  to it made): no other file opened for writing, created, renamed, removed or linked, no
  other folder made (the sound library's cache under ~/.cache among them);
- open no file of the current directory, where files named as Qt names fonts it holds in
  memory lie planted ("parsed as a font" would show as an open of one of them);
- say nothing on standard error, its beeps included;
- ring the display's bell for every beep (counted by bell_listener).

    python3 tests/desktop/quiet_session_test.py --program build/app/panyongame \
        --bell-listener build/tests/bell_listener
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))

import game_case  # noqa: E402
from game_case import BATTLE_PAUSED, HELP, HELP_BUTTON, HELP_CLOSE_BUTTON, GameTestCase  # noqa: E402
from game_driver import WINDOW_TIMEOUT, Desktop, poll, twips  # noqa: E402
import views  # noqa: E402

# The panel's quit button 「終了」, relative to the panel's top-left corner, in twips.
PANEL_QUIT_BUTTON = (2280, 0, 975, 255)
# Where the panel comes to the ship at its place (see pause_test.py).
PANEL_AT_SHIP = (twips(1200), twips(4050))

# Names under which fonts held in memory may be handed to the font library, planted in the
# current directory of the program. The first is the one Qt has been seen to hand over.
PLANTED_FONT_NAMES = (":/non-existent", ":qmemoryfonts/0", ":qmemoryfonts/1", "non-existent")

KEY_PRESSES = 6

PROCESS_CALLS = ("execve", "execveat", "fork", "vfork", "clone", "clone3")
OPEN_CALLS = ("open", "openat", "openat2", "creat")
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND")
# Calls that change the file system whenever they succeed.
CHANGING_CALLS = ("mkdir", "mkdirat", "rename", "renameat", "renameat2", "unlink", "unlinkat",
                  "rmdir", "link", "linkat", "symlink", "symlinkat", "truncate", "chmod",
                  "fchmodat", "chown", "lchown", "fchownat", "mknod", "mknodat", "utime",
                  "utimes", "utimensat", "futimesat", "setxattr", "lsetxattr", "removexattr",
                  "lremovexattr")

CALL = re.compile(r"^(?P<pid>\d+) +(?P<name>\w+)\((?P<args>.*)\) += (?P<result>-?\d+|\?|0x[0-9a-f]+)")


def read_trace(path):
    """The completed calls of an strace -f log as (pid, name, arguments, result) tuples;
    a call split by another thread's (<unfinished ...> / <... resumed>) is joined again."""
    pending = {}
    calls = []
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            pid = line.split(" ", 1)[0]
            if line.endswith("<unfinished ...>"):
                pending[pid] = line[: -len("<unfinished ...>")].rstrip()
                continue
            resumed = re.match(r"^(\d+) +<\.\.\. \w+ resumed>(.*)$", line)
            if resumed:
                line = pending.pop(resumed.group(1), pid + " ?(") + resumed.group(2)
            match = CALL.match(line)
            if match:
                calls.append((match.group("pid"), match.group("name"), match.group("args"),
                              match.group("result")))
    return calls


def first_path(args):
    """The first quoted string of a call's arguments (its path), or None."""
    match = re.search(r'"((?:[^"\\]|\\.)*)"', args)
    return match.group(1) if match else None


def succeeded(result):
    return result not in ("?",) and not result.startswith("-")


def names_current_directory(name, args, path, workdir):
    """Whether a call's path lies in the current directory: an absolute path inside it, or
    a relative one taken from it (not from a folder's descriptor, as the *at calls may).
    The empty path names no file: the system refuses it without looking anywhere."""
    if path == "":
        return False
    if path.startswith("/"):
        return path == workdir or path.startswith(workdir + "/")
    from_descriptor = name.endswith("at") or name in ("openat2", "statx", "faccessat2", "renameat2")
    return not from_descriptor or args.startswith("AT_FDCWD")


def findings(calls, workdir, replays):
    """What the trace shows that the program must not do, one line each. The session's
    replay may be written in the replays folder, which may be made with those above it."""
    found = []

    def the_replay(name, path):
        if path is None:
            return False
        if name in ("mkdir", "mkdirat"):
            return replays == path or replays.startswith(path.rstrip("/") + "/")
        return re.fullmatch(re.escape(replays) + r"/\d{4}-\d\d-\d\d-\d{6}(-\d+)?\.replay", path) is not None
    execs = [c for c in calls if c[1] in ("execve", "execveat")]
    for call in execs[1:]:
        found.append("started a program: %s(%s) = %s" % call[1:])
    for pid, name, args, result in calls:
        if name in ("fork", "vfork") or (name in ("clone", "clone3") and "CLONE_THREAD" not in args):
            found.append("made a process: %s(%s) = %s" % (name, args, result))
        path = first_path(args)
        if name in OPEN_CALLS and succeeded(result) and \
                (name == "creat" or any(flag in args for flag in WRITE_FLAGS)) and not the_replay(name, path):
            found.append("opened for writing: %s(%s) = %s" % (name, args, result))
        if name in CHANGING_CALLS and succeeded(result) and not the_replay(name, path):
            found.append("changed the file system: %s(%s) = %s" % (name, args, result))
        if name not in PROCESS_CALLS + ("getcwd",) and path is not None and names_current_directory(name, args, path, workdir):
            found.append("looked in the current directory: %s(%s) = %s" % (name, args, result))
    return found


_bell_listener = {"path": None}


class TracedDesktop(Desktop):
    """The program started under strace, in a current directory of planted font names,
    with a fresh home, no session bus and no sound device; a listener on the display counts
    the rings of its bell."""

    def __init__(self, program, shots_dir, workdir, home, trace_path):
        super().__init__(program, shots_dir)
        self.workdir = workdir
        self.home = home
        self.trace_path = trace_path

    def _start_program(self):
        self.bells = subprocess.Popen([_bell_listener["path"]], env=self._environment(),
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        if self.bells.stdout.readline() != "ready\n":
            raise RuntimeError("the bell listener did not start")
        env = self._environment()
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("XDG_CACHE_HOME", None)
        env.pop("XDG_CONFIG_HOME", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        # The leak checker of a sanitized build cannot run under strace; leaks are the
        # other tests' business.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        env["HOME"] = self.home
        self.runtime_dir = tempfile.mkdtemp(prefix="panyon-runtime-")
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        self.stderr_path = os.path.join(self.shots_dir, "program.stderr")
        with open(os.path.join(self.shots_dir, "program.log"), "wb") as out, \
                open(self.stderr_path, "wb") as err:
            self.app = subprocess.Popen(
                ["strace", "-f", "-qq", "-s", "256", "-o", self.trace_path,
                 "-e", "trace=%process,%file", "-e", "signal=none", self.program],
                env=env, cwd=self.workdir, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                start_new_session=True)

    def bells_rung(self, at_least):
        """How many rings of the bell the listener has reported, once it has reported at least
        that many (or the time limit is reached); then the listener ends. The server tells
        the listener of a ring in its own time, so it is waited for, not taken as it stands."""
        heard = []
        reader = threading.Thread(target=lambda: heard.extend(line.strip() for line in self.bells.stdout),
                                  daemon=True)
        reader.start()
        try:
            poll(lambda: heard.count("bell") >= at_least, WINDOW_TIMEOUT, what="%d rings of the bell" % at_least)
        except TimeoutError:
            pass  # the caller's check says how many came
        self.bells.terminate()
        self.bells.wait(timeout=10)
        reader.join(timeout=10)
        return heard.count("bell")

    def stop(self):
        if getattr(self, "bells", None) is not None and self.bells.poll() is None:
            self.bells.kill()
            self.bells.wait(timeout=5)
        super().stop()

    def program_stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")


class QuietSession(GameTestCase):

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="panyon-quiet-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.workdir = os.path.join(self.scratch, "cwd")
        self.home = os.path.join(self.scratch, "home")
        os.makedirs(self.home)
        brush = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                             "fonts", "help_brush.ttf")
        for name in PLANTED_FONT_NAMES:
            planted = os.path.join(self.workdir, name)
            os.makedirs(os.path.dirname(planted), exist_ok=True)
            shutil.copyfile(brush, planted)
        shots = os.path.join(game_case._settings["shots"], "quiet_session_test", self.id().split(".", 1)[-1])
        self.trace_path = os.path.join(self.scratch, "trace.log")
        self.desktop = TracedDesktop(game_case._settings["program"], shots, self.workdir, self.home,
                                     self.trace_path)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def panel_at(self, battle, place):
        def there(picture):
            box = views.panel_box(picture)
            return box if box is not None and abs(box[0] - place[0]) <= 2 and abs(box[1] - place[1]) <= 2 else None
        return self.wait_until_seen(battle, there, "the status panel at %s" % (place,))

    def test_a_session_with_beeps_and_help_starts_nothing_writes_nothing_and_says_nothing(self):
        battle = self.start_battle()
        self.panel_at(battle, (0, 0))
        for _ in range(KEY_PRESSES):  # each key press launches a shot and beeps
            self.desktop.key(battle, "a")
        self.desktop.press(3)
        self.desktop.release(3)
        panel = self.panel_at(battle, PANEL_AT_SHIP)
        self.assertCaption(battle, BATTLE_PAUSED)

        self.desktop.move(self.panel_button(battle, panel, HELP_BUTTON))
        self.desktop.click(1)
        help_window = self.desktop.find_window(HELP)
        self.look(help_window, "help")
        self.desktop.move(help_window.centre_of(*HELP_CLOSE_BUTTON))
        self.desktop.click(1)
        self.desktop.wait_window_gone(HELP)

        self.desktop.move(self.panel_button(battle, panel, PANEL_QUIT_BUTTON))
        self.desktop.click(1)
        self.assertEqual(self.desktop.wait_for_exit(), 0)

        calls = read_trace(self.trace_path)
        self.assertGreater(len([c for c in calls if c[1] in OPEN_CALLS]), 50, "the trace records the opens")
        replays = os.path.join(self.home, ".local", "state", "panyongame", "replays")
        found = findings(calls, os.path.realpath(self.workdir), replays)
        self.assertFalse(found, "the program must not:\n" + "\n".join(found))
        self.assertEqual(self.desktop.program_stderr(), "")
        self.assertEqual(os.listdir(self.home), [".local"], "nothing but the replay was left in the home folder")
        kept = os.listdir(replays)
        self.assertEqual(len(kept), 1, kept)
        with open(os.path.join(replays, kept[0]), encoding="utf-8") as replay:
            self.assertTrue(replay.read().endswith("# the program ended with status 0\n"))
        # A level-up beeps too, so there may be more rings than key presses.
        self.assertGreaterEqual(self.desktop.bells_rung(KEY_PRESSES), KEY_PRESSES)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--bell-listener", required=True)
    options, rest = parser.parse_known_args()
    _bell_listener["path"] = os.path.abspath(options.bell_listener)
    sys.argv = [sys.argv[0]] + rest
    game_case.main()
