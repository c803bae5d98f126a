"""Drives the real game program on a private X server, as a player would.

Each Desktop starts its own Xvfb (it picks a free display itself), runs the program on
it through Qt's xcb platform, and talks to it only from outside: windows are found by
their exact caption with xdotool, the pointer and keys are real X events sent with
xdotool, and what the player sees is read back from screenshots taken with ImageMagick's
import. Every wait is a bounded poll.

Screenshots worth keeping are written as PNG files into one folder per test, so a
failed run can be looked at afterwards.
"""

import os
import re
import select
import shutil
import socket
import subprocess
import tempfile
import threading
import time

TWIPS_PER_PIXEL = 15
SCREEN = "1280x1024x24"

# Generous bounds: the tests must pass on a loaded two-core machine and under the
# sanitizers. They only limit how long a poll may wait; nothing is asserted about time.
START_TIMEOUT = 30.0
WINDOW_TIMEOUT = 45.0


def twips(value):
    """Client pixels for a length in twips, rounded to the nearest pixel."""
    return int(round(value / TWIPS_PER_PIXEL))


def poll(probe, timeout, interval=0.05, what="the awaited state"):
    """Calls probe() until it returns something truthy and returns that; raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise TimeoutError("gave up waiting for %s after %.0f s" % (what, timeout))
        time.sleep(interval)



class SilentSocket:
    """A Unix socket that takes every connection and never says a word, as a stopped bus daemon
    or a hung display server does."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(16)
        self.taken = []
        threading.Thread(target=self._take, daemon=True).start()

    def _take(self):
        try:
            while True:
                self.taken.append(self.listener.accept()[0])
        except OSError:
            pass

    def close(self):
        for connection in self.taken:
            connection.close()
        self.listener.close()

class Picture:
    """An RGB image read from a binary PPM (P6, 8-bit samples)."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    @classmethod
    def from_ppm(cls, blob):
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end:end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6" or maxval != 255:
            raise ValueError("expected an 8-bit binary PPM, got %r with maxval %d" % (magic, maxval))
        data = blob[pos + 1:pos + 1 + width * height * 3]
        if len(data) != width * height * 3:
            raise ValueError("truncated PPM")
        return cls(width, height, data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return (self.data[i], self.data[i + 1], self.data[i + 2])

    def crop(self, left, top, width, height):
        """The part inside the rectangle, clipped to the picture."""
        left0, top0 = max(0, left), max(0, top)
        right, bottom = min(self.width, left + width), min(self.height, top + height)
        width, height = max(0, right - left0), max(0, bottom - top0)
        rows = []
        for y in range(top0, top0 + height):
            start = (y * self.width + left0) * 3
            rows.append(self.data[start:start + width * 3])
        return Picture(width, height, b"".join(rows))

    def points(self, predicate, left=0, top=0, width=None, height=None, step=1):
        """(x, y) of every pixel in the rectangle (every step-th pixel on both axes) whose
        colour satisfies predicate."""
        x0, y0, x1, y1 = self._clip(left, top, width, height)
        found = []
        data = self.data
        for y in range(y0, y1, step):
            row = y * self.width * 3
            for x in range(x0, x1, step):
                i = row + x * 3
                if predicate((data[i], data[i + 1], data[i + 2])):
                    found.append((x, y))
        return found

    def points_of(self, colour, left=0, top=0, width=None, height=None):
        """(x, y) of every pixel in the rectangle that has exactly this colour."""
        x0, y0, x1, y1 = self._clip(left, top, width, height)
        pattern = re.compile(b"(?=" + re.escape(bytes(colour)) + b")")
        found = []
        for y in range(y0, y1):
            start = (y * self.width + x0) * 3
            row = self.data[start:(y * self.width + x1) * 3]
            found.extend((x0 + m.start() // 3, y) for m in pattern.finditer(row) if m.start() % 3 == 0)
        return found

    def count(self, colour, left=0, top=0, width=None, height=None):
        """How many pixels in the rectangle have exactly this colour."""
        return len(self.points_of(colour, left, top, width, height))

    def _clip(self, left, top, width, height):
        width = self.width - left if width is None else width
        height = self.height - top if height is None else height
        return (max(0, left), max(0, top), min(self.width, left + width), min(self.height, top + height))

    def to_ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data


class Window:
    """A top-level window of the program, found by its caption."""

    def __init__(self, desktop, window_id):
        self.desktop = desktop
        self.id = window_id
        self.refresh()

    def refresh(self):
        # The client area's place on the screen, also under a window manager that frames
        # the window (xdotool's geometry would then count the frame in).
        out = self.desktop.run_tool(["xwininfo", "-id", self.id]).stdout.decode()
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        self.x = int(values["Absolute upper-left X"])
        self.y = int(values["Absolute upper-left Y"])
        self.width, self.height = int(values["Width"]), int(values["Height"])
        return self

    def property(self, name):
        """The text of one X property of the window as xprop prints it, or None."""
        done = self.desktop.run_tool(["xprop", "-id", self.id, name], check=False)
        text = done.stdout.decode().strip()
        if done.returncode != 0 or "not found" in text or "no such atom" in text:
            return None
        return text

    def wm_state(self):
        """"Normal", "Iconic" or "Withdrawn", as the window manager keeps WM_STATE."""
        text = self.property("WM_STATE") or ""
        for line in text.splitlines():
            if "window state:" in line:
                return line.split(":", 1)[1].strip()
        return None

    def caption(self):
        return self.desktop.xdotool("getwindowname", self.id).rstrip("\n")

    def screen_point(self, x, y):
        """Screen pixels of a client point given in pixels (of a screen at its own scale)."""
        scale = self.desktop.scale
        return (self.x + int(round(x * scale)), self.y + int(round(y * scale)))

    def twips_point(self, x_twips, y_twips):
        """Screen pixels of a client point given in twips."""
        return self.screen_point(x_twips / TWIPS_PER_PIXEL, y_twips / TWIPS_PER_PIXEL)

    def centre_of(self, left, top, width, height):
        """Screen pixels of the centre of a client rectangle given in twips."""
        return self.twips_point(left + width / 2.0, top + height / 2.0)

    def grab(self, shot):
        """This window's client area cut out of a screenshot of the whole screen."""
        return shot.crop(self.x, self.y, self.width, self.height)


class Desktop:
    """A private X server with the program running on it."""

    screen = SCREEN  # the X server's screen: width x height x depth

    def __init__(self, program, shots_dir, window_manager=False, environment=None, arguments=()):
        self.program = program
        self.arguments = list(arguments)
        self.shots_dir = shots_dir
        self.window_manager = window_manager
        self.extra_environment = dict(environment or {})
        # The scale the program draws at: client pixels are that many screen pixels.
        self.scale = float(self.extra_environment.get("QT_SCALE_FACTOR", 1))
        self.wm = None
        self.xvfb = None
        self.app = None
        self.display = None
        self.shot_number = 0
        self.runtime_dir = None
        # Where this driver last put the pointer (None: not yet moved).
        self.pointer = None
        shutil.rmtree(shots_dir, ignore_errors=True)
        os.makedirs(shots_dir)

    # --- life cycle -------------------------------------------------------------------

    def start(self):
        try:
            self._start_server()
            self._start_program()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_server(self):
        self.pointer = None
        read_end, write_end = os.pipe()
        try:
            with open(os.path.join(self.shots_dir, "xvfb.log"), "wb") as log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                     "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log,
                    stderr=subprocess.STDOUT, start_new_session=True)
            os.close(write_end)
            write_end = None
            text = b""
            deadline = time.monotonic() + START_TIMEOUT
            while not text.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or self.xvfb.poll() is not None:
                    raise RuntimeError("Xvfb did not report a display")
                ready, _, _ = select.select([read_end], [], [], left)
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        raise RuntimeError("Xvfb closed its display pipe without a number")
                    text += chunk
            self.display = ":" + text.decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        # The server answers once it accepts clients.
        poll(lambda: self._run(["xdotool", "getmouselocation"], check=False).returncode == 0,
             START_TIMEOUT, what="the X server on " + self.display)
        if self.window_manager:
            self._start_window_manager()

    # The window managers a case may ask for (window_manager=True is openbox): the command
    # and the variable that points it at an empty configuration of its own.
    WINDOW_MANAGERS = {"openbox": (["openbox", "--sm-disable"], "XDG_CONFIG_HOME"),
                       "icewm": (["icewm"], "HOME")}

    def _start_window_manager(self):
        """The window manager, with its own empty configuration, managing the private display."""
        name = "openbox" if self.window_manager is True else self.window_manager
        command, config_variable = self.WINDOW_MANAGERS[name]
        config_home = tempfile.mkdtemp(prefix="panyon-wm-")
        self._wm_config = config_home
        env = self._environment()
        env[config_variable] = config_home
        with open(os.path.join(self.shots_dir, name + ".log"), "wb") as log:
            self.wm = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        # A window manager announces itself on the root window, and lists the windows it
        # manages once it takes windows to manage: a window mapped before that may never be
        # managed (openbox leaves it unmapped).
        poll(lambda: "_NET_CLIENT_LIST_STACKING(WINDOW)" in
             self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING"],
                       check=False).stdout.decode(),
             START_TIMEOUT, what=name + " on " + self.display)

    def _environment(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_") and k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
        env["DISPLAY"] = self.display
        return env

    def _start_program(self):
        env = self._environment()
        env["QT_QPA_PLATFORM"] = "xcb"
        env.update(self.extra_environment)
        # Under LeakSanitizer the list of suppressions it used is its own report, not the
        # program's output, which some tests read line by line.
        if "LSAN_OPTIONS" in env:
            env["LSAN_OPTIONS"] += ":print_suppressions=0"
        # A session's runtime folder of its own, unless the case leaves it out (None).
        if "XDG_RUNTIME_DIR" in self.extra_environment and self.extra_environment["XDG_RUNTIME_DIR"] is None:
            del env["XDG_RUNTIME_DIR"]
        else:
            self.runtime_dir = tempfile.mkdtemp(prefix="panyon-runtime-")
            env["XDG_RUNTIME_DIR"] = self.runtime_dir
        with open(os.path.join(self.shots_dir, "program.log"), "wb") as log:
            self.app = subprocess.Popen(
                [self.program] + self.arguments, env=env, stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, start_new_session=True)

    def start_program(self, arguments=()):
        """Starts the program again on the same server, with these arguments, once the one
        started before has ended."""
        if self.app is not None and self.app.poll() is None:
            raise RuntimeError("the program started before is still running")
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
        self.arguments = list(arguments)
        self._start_program()

    def stop(self):
        """Ends the program (if still running) and the X server; safe to call twice."""
        for attr in ("app", "wm", "xvfb"):
            process = getattr(self, attr)
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=5)
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None
        if getattr(self, "_wm_config", None):
            shutil.rmtree(self._wm_config, ignore_errors=True)
            self._wm_config = None

    # --- the program ------------------------------------------------------------------

    def exit_status(self):
        """The program's exit status, or None while it runs."""
        return self.app.poll()

    def wait_for_exit(self, timeout=WINDOW_TIMEOUT):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("the program was still running after %.0f s" % timeout)

    def program_log(self):
        self.app.poll()
        with open(os.path.join(self.shots_dir, "program.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    # --- X tools ------------------------------------------------------------------------

    def _run(self, argv, check=True, timeout=WINDOW_TIMEOUT):
        env = self._environment()
        try:
            done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("%s did not finish within %.0f s" % (" ".join(argv), timeout))
        if check and done.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), done.returncode,
                                                        done.stderr.decode(errors="replace")))
        return done

    def run_tool(self, argv, check=True):
        """Runs an X tool (xprop, xwininfo, wmctrl ...) on the private display."""
        return self._run(argv, check=check)

    def xdotool(self, *args, timeout=WINDOW_TIMEOUT):
        return self._run(["xdotool"] + [str(a) for a in args], timeout=timeout).stdout.decode()

    @staticmethod
    def _exact(caption):
        return "^" + re.sub(r"([][\\.^$|()*+?{}])", r"\\\1", caption) + "$"

    def _matching(self, ids, caption):
        """The first id whose caption is exactly caption (xdotool's match ignores case)."""
        for window_id in ids:
            name = self._run(["xdotool", "getwindowname", window_id], check=False)
            if name.returncode == 0 and name.stdout.decode().rstrip("\n") == caption:
                return window_id
        return None

    def find_window(self, caption, timeout=WINDOW_TIMEOUT):
        """Waits for a visible window with exactly this caption and returns it."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no visible window captioned %r appeared" % caption)
            try:
                found = self._run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                   self._exact(caption)], check=False, timeout=left)
            except TimeoutError:
                raise TimeoutError("no visible window captioned %r appeared" % caption)
            window_id = self._matching(found.stdout.decode().split(), caption)
            if window_id is not None:
                return Window(self, window_id)
            time.sleep(0.05)

    def visible_window(self, caption):
        """The visible window with exactly this caption, or None, without waiting."""
        found = self._run(["xdotool", "search", "--onlyvisible", "--name", self._exact(caption)],
                          check=False)
        window_id = self._matching(found.stdout.decode().split(), caption)
        return Window(self, window_id) if window_id is not None else None

    def wait_window_gone(self, caption, timeout=WINDOW_TIMEOUT):
        poll(lambda: self.visible_window(caption) is None, timeout, interval=0.1,
             what="the window %r to go away" % caption)

    # --- input --------------------------------------------------------------------------

    def move(self, point):
        """Moves the pointer and waits until the server has it there. xdotool's wait is for
        the pointer to leave where it stood, so a move to where it already is is not sent:
        it would wait out xdotool's own time limit."""
        self.sweep([point])

    def sweep(self, points, pace=None):
        """Moves the pointer through the points in turn as fast as XTest takes them, each
        move its own motion report, the way a fast mouse reports; with a pace, that many
        seconds between one move and the next, the way a hand moves it. One xdotool for all
        the moves, as starting one per move costs far more than the pace; it waits until the
        server has the pointer at the last point."""
        moves = []
        at = self.pointer
        for index, point in enumerate(points):
            point = (point[0], point[1])
            if index == len(points) - 1 and point == at:
                break
            if moves and pace:
                moves += ["sleep", pace]
            moves += ["mousemove"] + (["--sync"] if index == len(points) - 1 else []) + list(point)
            at = point
        if moves:
            self.xdotool(*moves)
        self.pointer = at

    def click(self, button=1):
        self.xdotool("click", button)

    def press(self, button):
        self.xdotool("mousedown", button)

    def release(self, button):
        self.xdotool("mouseup", button)

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window.id)

    def key(self, window, name):
        self.focus(window)
        self.xdotool("key", name)

    # --- screenshots --------------------------------------------------------------------

    def screenshot(self):
        """The whole screen as it is now."""
        done = self._run(["import", "-window", "root", "-depth", "8", "ppm:-"])
        return Picture.from_ppm(done.stdout)

    def keep(self, picture, label):
        """Saves a picture into this test's folder as NN-label.png (PPM if that fails)."""
        self.shot_number += 1
        base = os.path.join(self.shots_dir, "%02d-%s" % (self.shot_number, label))
        with open(base + ".ppm", "wb") as f:
            f.write(picture.to_ppm())
        converted = subprocess.run(["/usr/bin/convert", base + ".ppm", base + ".png"],
                                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if converted.returncode == 0:
            os.remove(base + ".ppm")
        return base
