"""The scripts of tests/button_scripts.txt, played on a real backend.

A Player runs one script through a driver of the desktop or of the page: every step is a
real press, release, move or key of that backend, and after each expect line it polls what
the player sees until it is what the script says, or gives up and names what it saw. Which
button looks pressed and which shows the focus are read from the screen: a pressed button's
outer left edge is dark where a raised one's is lit, and a focused button has the dots of
its focus rectangle just inside its left edge.

A driver gives: client_rects() (form -> (left, top, width, height) of the client area on its
screenshot, for the open windows), screenshot() (an object with pixel(x, y)), caption(form), the steps
down(form, x, y, button, held), move(form, x, y, held), up(form, x, y, button, held), key(name),
activate(form), all places in client twips.
"""

import os
import re

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "button_scripts.txt")
TWIPS_PER_PIXEL = 15


def words_of(line):
    """The words of a line, split at ASCII blanks only: captions hold ideographic spaces."""
    return [w for w in re.split(r"[ \t\r\n]+", line.split("#", 1)[0]) if w]


def pixels(twips):
    return int(round(twips / TWIPS_PER_PIXEL))


class Scripts:
    def __init__(self, path=SCRIPTS):
        self.captions = {}   # form -> its captions
        self.buttons = {}    # name -> (form, control, left, top, width, height)
        self.places = {}     # name -> (form, x, y)
        self.scenes = {}
        self.cases = []      # (name, scene, steps)
        current = None
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                words = words_of(line)
                if not words:
                    continue
                if current is not None:
                    if words[0] == "end":
                        if current[0] == "scene":
                            self.scenes[current[1]] = current[3]
                        else:
                            self.cases.append((current[1], current[2], current[3]))
                        current = None
                    else:
                        current[3].append((number, words))
                elif words[0] == "window":
                    self.captions[words[1]] = words[2:]
                elif words[0] == "button":
                    name, form, control = words[1:4]
                    left, top, width, height = (float(w) for w in words[4:8])
                    self.buttons[name] = (form, control, left, top, width, height)
                    self.places[name] = (form, left + width / 2, top + height / 2)
                elif words[0] == "place":
                    self.places[words[1]] = (words[2], float(words[3]), float(words[4]))
                elif words[0] == "scene":
                    current = ("scene", words[1], None, [])
                elif words[0] == "case":
                    current = ("case", words[1], words[2], [])
                else:
                    raise ValueError("%s:%d: cannot read this line" % (path, number))


def button_shown(shot, origin, box):
    """Whether a button's light face shows in the box (client pixels) at all, just inside its
    left edge: a button that is not where the script puts it (the panel elsewhere) shows
    neither look."""
    left, top, width, height = box
    return min(shot.pixel(origin[0] + left + 2, origin[1] + top + height // 2)) >= 200


def looks_pressed(shot, origin, box):
    """Whether the button in the box looks pressed: its outer left edge, half-way down, is
    dark rather than lit."""
    left, top, width, height = box
    colour = shot.pixel(origin[0] + left, origin[1] + top + height // 2)
    return max(colour) < 200


def shows_focus(shot, origin, box):
    """Whether the button shows the focus: dots of its focus rectangle just inside its left
    edge, where neither its bevel nor its caption lies."""
    left, top, width, height = box
    for y in range(top + 3, top + height - 3):
        for x in range(left + 2, left + 7):
            if max(shot.pixel(origin[0] + x, origin[1] + y)) < 64:
                return True
    return False


class Player:
    def __init__(self, scripts, driver, timeout):
        self.scripts = scripts
        self.driver = driver
        self.timeout = timeout
        self.pointer = None
        self.held = 0

    def run(self, steps, poll):
        for number, words in steps:
            self.step(number, words, poll)

    def point_to(self, name):
        form, x, y = self.scripts.places[name]
        if self.pointer != (form, x, y):
            self.driver.move(form, x, y, self.held)
            self.pointer = (form, x, y)
        return form, x, y

    def step(self, number, words, poll):
        verb = words[0]
        if verb in ("down", "up"):
            button = int(words[1])
            form, x, y = self.point_to(words[2])
            if verb == "down":
                self.held |= button
                self.driver.down(form, x, y, button, self.held)
            else:
                self.held &= ~button
                self.driver.up(form, x, y, button, self.held)
        elif verb == "move":
            self.point_to(words[1])
        elif verb == "key":
            self.driver.key(words[1])
        elif verb == "activate":
            self.driver.activate(words[1])
        elif verb == "expect":
            wanted = dict(w.split("=", 1) for w in words[1:])
            last = {}

            def matches():
                seen = self.seen(wanted)
                last["seen"] = seen
                return all(seen[k] == self.normal(k, v) for k, v in wanted.items())

            try:
                poll(matches, self.timeout, "line %d: %s" % (number, " ".join(words[1:])))
            except TimeoutError:
                raise AssertionError("line %d: wanted %s, saw %s" % (number, " ".join(words[1:]), last.get("seen")))
        else:
            raise ValueError("line %d: unknown step %s" % (number, verb))

    # Room for a window manager's frame around a window's client area.
    FRAME = 32

    def covered(self, form, rects, left, top, width, height):
        """Whether a window listed after this one in the scripts (they open in that order
        and lie on one another so) covers the button: then it cannot be seen, and it shows
        neither look."""
        x0, y0 = rects[form][0] + pixels(left), rects[form][1] + pixels(top)
        x1, y1 = x0 + pixels(width), y0 + pixels(height)
        later = list(self.scripts.captions)[list(self.scripts.captions).index(form) + 1:]
        for other in later:
            if other not in rects:
                continue
            l, t, w, h = rects[other]
            if x0 < l + w + self.FRAME and l - self.FRAME < x1 and y0 < t + h + self.FRAME and t - self.FRAME < y1:
                return True
        return False

    @staticmethod
    def normal(kind, value):
        if kind == "open":
            return frozenset(value.split(","))
        return value

    def seen(self, wanted):
        rects = self.driver.client_rects()
        seen = {}
        if "open" in wanted:
            seen["open"] = frozenset(rects)
        if "caption" in wanted:
            seen["caption"] = self.driver.caption("Form1")
        if "pressed" in wanted or "focus" in wanted:
            shot = self.driver.screenshot()
            pressed, focused = [], []
            for name, (form, _, left, top, width, height) in self.scripts.buttons.items():
                if form not in rects or self.covered(form, rects, left, top, width, height):
                    continue
                box = (pixels(left), pixels(top), pixels(left + width) - pixels(left), pixels(top + height) - pixels(top))
                if not button_shown(shot, rects[form], box):
                    continue
                if looks_pressed(shot, rects[form], box):
                    pressed.append(name)
                if shows_focus(shot, rects[form], box):
                    focused.append(name)
            seen["pressed"] = ",".join(sorted(pressed)) or "-"
            seen["focus"] = ",".join(sorted(focused)) or "-"
        return seen
