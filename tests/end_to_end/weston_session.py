"""The game in a Wayland session: Debian's weston compositor, private to one test case.

Two kinds of session, each with or without XWayland:

- headless: weston's headless backend. It has no input device (and XWayland on a weston
  without one does not survive the XTest extension's events), so nothing is clicked there.
- nested: weston's X11 backend on a private Xvfb. Its output is a window at the top-left
  corner of the Xvfb screen, and the pointer sent there with xdotool is weston's seat, so
  the game is played with real input, and screenshots of the Xvfb screen are screenshots of
  weston's output.

With XWayland the X tools (xdotool's search, xwininfo, xprop) talk to XWayland's X server.

The compositor's scene graph (weston-debug, which weston offers with --debug) gives each
top-level window's surface and its place on the output; its protocol dump, where a case asks
for it, tells which top-level windows a client made and what it asked of them.
"""

import os
import re
import shutil
import subprocess
import tempfile

from game_driver import START_TIMEOUT, WINDOW_TIMEOUT, Desktop, Picture, poll

OUTPUT_WIDTH, OUTPUT_HEIGHT = 1280, 1024
# A margin of Xvfb screen around weston's output: the pointer enters the output from there.
NESTED_SCREEN = "1360x1104x24"

# The requests of the protocol dump that make, name and minimize top-level windows.
_TOPLEVEL_REQUEST = re.compile(r"\[proto\] client (\S+) rq (?:xdg_surface@\d+\.get_toplevel\(new id xdg_toplevel@(\d+)\)"
                               r"|xdg_toplevel@(\d+)\.(set_title|set_minimized)\((.*)\)$)", re.M)
# The events of the protocol dump that give a client's surface the pointer or take it away.
_POINTER_FOCUS = re.compile(r"\[proto\] client (\S+) ev wl_pointer@\d+\.(enter|leave)\(\d+, (?:wl_surface@(\d+)|nil)")
_VIEW = re.compile(r"\(role ([^,]*), PID \d+, surface ID (\d+), top-level window '(.*?)'[^\n]*\):\n"
                   r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


class View:
    """A top-level window as the compositor shows it: its surface's rectangle on the output
    (decorations drawn by the program included), the surface's role and its number."""

    def __init__(self, caption, role, surface, left, top, right, bottom):
        self.caption = caption
        self.role = role
        self.surface = surface
        self.left, self.top, self.right, self.bottom = left, top, right, bottom

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    def on_output(self):
        return self.left >= 0 and self.top >= 0 and self.right <= OUTPUT_WIDTH and self.bottom <= OUTPUT_HEIGHT

    def __repr__(self):
        return "%r (%s) at (%d, %d) -> (%d, %d)" % (self.caption, self.role, self.left, self.top,
                                                   self.right, self.bottom)


class Toplevel:
    """A top-level window a client made, as the protocol dump tells: the client, the title it
    was given first and how often it asked the compositor to minimize it."""

    def __init__(self, client):
        self.client = client
        self.title = None
        self.minimize_requests = 0


class ShownWindow:
    """A window of the program where the compositor shows it: its client area's place on the
    output and its size, points in it, and its part of a screenshot, as the end-to-end cases
    use a window."""

    def __init__(self, view, x, y, width, height):
        self.view = view
        self.x, self.y, self.width, self.height = x, y, width, height

    def caption(self):
        return self.view.caption

    def screen_point(self, x, y):
        return (self.x + int(round(x)), self.y + int(round(y)))

    def twips_point(self, x_twips, y_twips):
        return self.screen_point(x_twips / 15.0, y_twips / 15.0)

    def centre_of(self, left, top, width, height):
        return self.twips_point(left + width / 2.0, top + height / 2.0)

    def grab(self, shot):
        return shot.crop(self.x, self.y, self.width, self.height)


def wayland_window(view, client_width, client_height):
    """A Wayland window: its client area lies inside the surface, below the title bar the
    toolkit draws and within its border (as wide on the left, the right and the bottom)."""
    border = (view.width - client_width) // 2
    return ShownWindow(view, view.left + border, view.bottom - border - client_height,
                       client_width, client_height)


def frame_offset(x_window):
    """Where an X window's client area lies inside the frame the compositor's window manager
    put around it (its parent), as the X server has it."""
    out = x_window.desktop.run_tool(["xwininfo", "-id", x_window.id]).stdout.decode()
    values = dict(line.strip().partition(":")[::2] for line in out.splitlines() if ":" in line)
    return int(values["Relative upper-left X"]), int(values["Relative upper-left Y"])


def xwayland_window(view, x_window):
    """An X window through XWayland: the compositor shows its frame as the surface, with the
    client area at its place inside the frame. (The X server's own idea of where the frame
    lies is not kept up to date by weston.)"""
    dx, dy = frame_offset(x_window)
    shown = ShownWindow(view, view.left + dx, view.top + dy, x_window.width, x_window.height)
    shown.x_window = x_window
    return shown


class WestonDesktop(Desktop):
    """A private weston with the program running on it, nested in an Xvfb or headless, with
    or without XWayland. `environment` changes the program's environment; a value of None
    removes the variable. With `protocol`, the compositor's protocol dump is kept in
    protocol.log from before the program starts."""

    screen = NESTED_SCREEN

    def __init__(self, program, shots_dir, xwayland, nested, environment=None, protocol=False):
        super().__init__(program, shots_dir, window_manager=False)
        self.xwayland = xwayland
        self.nested = nested
        self.protocol = protocol
        self.protocol_dump = None
        self.protocol_log = os.path.join(shots_dir, "protocol.log")
        self.input_display = None
        self.changes = dict(environment or {})
        self.weston = None
        self.socket = "panyon-wayland"
        self.weston_runtime = None
        self.wayland_log = os.path.join(shots_dir, "weston.log")

    # --- life cycle -------------------------------------------------------------------

    def start(self):
        try:
            if self.nested:
                self._start_server()
                self.input_display = self.display
            self._start_weston()
            self._start_program()
        except BaseException:
            self.stop()
            raise
        return self


    def _start_weston(self):
        # Weston's sockets and XWayland's lock live in a folder of its own, only its owner's.
        self.weston_runtime = tempfile.mkdtemp(prefix="panyon-weston-")
        config = os.path.join(self.weston_runtime, "weston.ini")
        with open(config, "w") as f:
            # No panel: nothing of the shell's own to click by mistake, the whole output free.
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n")
        argv = ["weston", "--config=" + config, "--socket=" + self.socket, "--debug",
                "--width=%d" % OUTPUT_WIDTH, "--height=%d" % OUTPUT_HEIGHT, "--use-pixman"]
        argv += ["--backend=x11-backend.so" if self.nested else "--backend=headless-backend.so"]
        if self.xwayland:
            argv += ["--xwayland"]
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        env["XDG_RUNTIME_DIR"] = self.weston_runtime
        if self.nested:
            env["DISPLAY"] = self.input_display
        with open(self.wayland_log, "wb") as log:
            self.weston = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                           stderr=subprocess.STDOUT, start_new_session=True)
        poll(lambda: self._weston_alive() and os.path.exists(os.path.join(self.weston_runtime, self.socket)),
             START_TIMEOUT, what="weston's socket")
        if self.nested:
            poll(lambda: "x11 output" in self._weston_log(), START_TIMEOUT, what="weston's output")
            self.enter_output()
        if self.xwayland:
            self.display = poll(self._xwayland_display, START_TIMEOUT, what="XWayland's display")
        # The shell is ready once the compositor lists the output's background.
        poll(lambda: "background for output" in self.scene_graph_text(), START_TIMEOUT,
             what="weston's desktop shell")
        if self.protocol:
            self._start_protocol_dump()

    def _start_protocol_dump(self):
        with open(self.protocol_log, "wb") as log:
            self.protocol_dump = subprocess.Popen(["weston-debug", "proto"], env=self._compositor_environment(),
                                                  stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.DEVNULL,
                                                  start_new_session=True)

        def live():
            # Any new client's first request shows in the dump once it is live.
            self._compositor_tool(["weston-debug", "--list"])
            return "[proto] client" in self._protocol_text()

        poll(live, START_TIMEOUT, what="weston's protocol dump")

    def _weston_alive(self):
        if self.weston.poll() is not None:
            raise RuntimeError("weston ended with status %d:\n%s" % (self.weston.returncode, self._weston_log()))
        return True

    def _weston_log(self):
        with open(self.wayland_log, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def _xwayland_display(self):
        self._weston_alive()
        found = re.search(r"xserver listening on display (:\d+)", self._weston_log())
        return found.group(1) if found else None

    def _program_environment(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
                                                        "XDG_SESSION_TYPE")}
        # As in a Wayland session: the compositor's socket and the session's type.
        env["XDG_RUNTIME_DIR"] = self.weston_runtime
        env["WAYLAND_DISPLAY"] = self.socket
        env["XDG_SESSION_TYPE"] = "wayland"
        if self.xwayland:
            env["DISPLAY"] = self.display
        for name, value in self.changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        if "LSAN_OPTIONS" in env:
            env["LSAN_OPTIONS"] += ":print_suppressions=0"
        if "ASAN_OPTIONS" in env:
            # What the Wayland libraries keep for the life of the process is found as theirs
            # only on the whole stack: the quick unwinding stops in a library built without
            # frame pointers.
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        return env

    def _start_program(self):
        with open(os.path.join(self.shots_dir, "program.log"), "wb") as log:
            self.app = subprocess.Popen([self.program], env=self._program_environment(),
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def stop(self):
        if self.protocol_dump is not None and self.protocol_dump.poll() is None:
            self.protocol_dump.terminate()
            self.protocol_dump.wait(timeout=5)
        if self.app is not None and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait(timeout=5)
        if self.weston is not None and self.weston.poll() is None:
            # Weston ends its XWayland and its shell's clients with it.
            self.weston.terminate()
            try:
                self.weston.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.weston.pid, 9)
                self.weston.wait(timeout=5)
        super().stop()
        if self.weston_runtime:
            shutil.rmtree(self.weston_runtime, ignore_errors=True)
            self.weston_runtime = None

    # --- the compositor -----------------------------------------------------------------

    def _compositor_environment(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.weston_runtime, WAYLAND_DISPLAY=self.socket)
        env.pop("DISPLAY", None)
        return env

    def _compositor_tool(self, argv):
        return subprocess.run(argv, env=self._compositor_environment(), stdin=subprocess.DEVNULL,
                              capture_output=True, cwd=self.shots_dir, timeout=WINDOW_TIMEOUT)

    def scene_graph_text(self):
        self._weston_alive()
        return self._compositor_tool(["weston-debug", "scene-graph"]).stdout.decode("utf-8", "replace")

    def _protocol_text(self):
        with open(self.protocol_log, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def toplevels(self, title):
        """The top-level windows made with this title (first given) since the protocol dump
        began, oldest first. A number names one object of a client until the client
        destroys it, and may then name a new one."""
        alive = {}
        found = []
        for request in _TOPLEVEL_REQUEST.finditer(self._protocol_text()):
            client, made, number, name, arguments = request.groups()
            if made is not None:
                alive[(client, made)] = Toplevel(client)
                continue
            toplevel = alive.get((client, number))
            if toplevel is None:
                continue
            if name == "set_minimized":
                toplevel.minimize_requests += 1
            elif toplevel.title is None:
                toplevel.title = arguments[1:-1]
                if toplevel.title == title:
                    found.append(toplevel)
        return found

    def pointer_in(self, view):
        """Whether the compositor has given the pointer to this view's surface, which it does
        once the pointer lies on the view and the view takes input: a window is listed in
        the scene graph as soon as it is shown, but the compositor picks the surface under
        the pointer from the views of its last repaint."""
        toplevels = self.toplevels(view.caption)
        focus = _POINTER_FOCUS.findall(self._protocol_text())
        if not toplevels or not focus:
            return False
        client, event, surface = focus[-1]
        return event == "enter" and client == toplevels[-1].client and surface == str(view.surface)

    def wait_pointer_in(self, view, timeout=WINDOW_TIMEOUT):
        poll(lambda: self.pointer_in(view), timeout, interval=0.05,
             what="the pointer in %r" % (view,))

    def views(self):
        """Every top-level window the compositor shows, in its stacking order (top first)."""
        return [View(m.group(3), m.group(1), int(m.group(2)), *(int(v) for v in m.group(4, 5, 6, 7)))
                for m in _VIEW.finditer(self.scene_graph_text())]

    def view(self, caption):
        """The top-level window with exactly this caption, or None."""
        for view in self.views():
            if view.caption == caption:
                return view
        return None

    def wait_view(self, caption, timeout=WINDOW_TIMEOUT):
        """Waits until the compositor shows a window with exactly this caption."""
        return poll(lambda: self.view(caption), timeout, interval=0.1,
                    what="the compositor to show %r" % caption)

    def wait_view_gone(self, caption, timeout=WINDOW_TIMEOUT):
        poll(lambda: self.view(caption) is None, timeout, interval=0.1,
             what="the compositor to take %r away" % caption)

    def wayland_window(self, caption, client_width, client_height):
        """The program's Wayland window with this caption, once the compositor shows it."""
        return wayland_window(self.wait_view(caption), client_width, client_height)

    def xwayland_window(self, caption):
        """The program's X window with this caption, once XWayland and the compositor show it."""
        x_window = self.find_window(caption)
        return xwayland_window(self.wait_view(caption), x_window)

    def compositor_screenshot(self, label):
        """Weston's own screenshot of its output, kept in this test's folder."""
        before = set(os.listdir(self.shots_dir))
        self._compositor_tool(["weston-screenshooter"])
        made = sorted(set(os.listdir(self.shots_dir)) - before)
        if not made:
            raise RuntimeError("weston-screenshooter wrote no screenshot")
        self.shot_number += 1
        target = os.path.join(self.shots_dir, "%02d-%s.png" % (self.shot_number, label))
        os.rename(os.path.join(self.shots_dir, made[-1]), target)
        return target

    # --- input and screenshots in the nested session ------------------------------------

    def _on_the_outer_screen(self, argv):
        if self.input_display is None:
            raise RuntimeError("a headless weston has no pointer")
        env = dict(self._environment(), DISPLAY=self.input_display)
        done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=WINDOW_TIMEOUT)
        if done.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), done.returncode,
                                                        done.stderr.decode(errors="replace")))
        return done

    def _input(self, *args):
        self._on_the_outer_screen(["xdotool"] + [str(a) for a in args])

    def enter_output(self):
        """Moves the pointer from outside weston's output into it: weston takes the place of
        the pointer as it enters and follows its motion from there on."""
        self._input("mousemove", "--sync", OUTPUT_WIDTH + 40, OUTPUT_HEIGHT + 40)
        self._input("mousemove", "--sync", OUTPUT_WIDTH // 2, OUTPUT_HEIGHT // 2)

    def move(self, point):
        self._input("mousemove", "--sync", point[0], point[1])

    def click(self, button=1):
        self._input("click", button)

    def press(self, button):
        self._input("mousedown", button)

    def release(self, button):
        self._input("mouseup", button)

    def key(self, window, name):
        """A key press and release, which weston sends to the window that has its keyboard
        (the one last shown or clicked; `window` is not asked)."""
        self._input("key", name)

    def screenshot(self):
        """Weston's output as it is now."""
        done = self._on_the_outer_screen(["import", "-window", "root", "-depth", "8", "ppm:-"])
        return Picture.from_ppm(done.stdout)
