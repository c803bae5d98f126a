"""A fast stream of pointer moves with presses and releases between them, sent as real X
events in one go, and what the model took in, read back from the session's recording
(--record writes every input as it reached the model).

The program may let a run of moves stand for its latest place, but it must hand over every
press and release, in the order sent and at the place the pointer had then, every move in
the order sent with the buttons then held, and the place the pointer came to rest at.

On a bare server: a window manager that takes each press first (openbox's click to focus)
has the server hand the program releases at later places, and now and then no press and
release at all, whichever way the program reads the pointer.
"""

import os
import pathlib
import shutil
import tempfile

import game_case
from game_case import GameTestCase
from game_driver import WINDOW_TIMEOUT, poll

TWIPS_PER_PIXEL = 15
BATTLE_FORM = "Form1"


def stream(battle):
    """The xdotool words of the stream over the battle field, and what was sent as
    (kind, client place in twips, buttons): kind is move, down or up; buttons are the
    buttons held for a move and the button for a press or release."""
    words, sent = [], []
    held = 0
    # Zigzags over the lower field, where the heroine stays clear of most of the enemies;
    # the left button goes down and up every few moves, sometimes with no move between.
    for step in range(240):
        x, y = 40 + (step * 7) % 300, 250 + (step * 13) % 120
        words += ["mousemove"] + [str(v) for v in battle.screen_point(x, y)]
        sent.append(("move", (x * TWIPS_PER_PIXEL, y * TWIPS_PER_PIXEL), held))
        if step % 9 in (3, 8) or step % 23 == 0:
            held ^= 1
            kind = "down" if held else "up"
            words += ["mousedown" if held else "mouseup", "1"]
            sent.append((kind, (x * TWIPS_PER_PIXEL, y * TWIPS_PER_PIXEL), 1))
    if held:
        words += ["mouseup", "1"]
        sent.append(("up", sent[-1][1], 1))
    # The stream ends with a move, to a place of its own.
    words += ["mousemove"] + [str(v) for v in battle.screen_point(200, 200)]
    sent.append(("move", (200 * TWIPS_PER_PIXEL, 200 * TWIPS_PER_PIXEL), 0))
    return words, sent


def taken_in(path):
    """The battle window's mouse inputs of the recording, as (kind, place, buttons)."""
    inputs = []
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        words = line.split()
        if len(words) < 4 or words[1] != BATTLE_FORM or words[0] not in ("move", "down", "up"):
            continue
        if words[0] == "move":
            inputs.append(("move", (int(words[2]), int(words[3])), int(words[4]) if len(words) > 4 else 0))
        else:
            inputs.append((words[0], (int(words[3]), int(words[4])), int(words[2])))
    return inputs


class PointerStream(GameTestCase):

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="panyon-pointer-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.recording = os.path.join(self.scratch, "stream.replay")
        self.arguments = ["--record", self.recording]
        super().setUp()

    def test_every_press_and_release_in_order_and_moves_never_out_of_turn(self):
        battle = self.start_battle()
        words, sent = stream(battle)
        self.desktop.xdotool(*words)
        # The recording is written line by line: the stream has been taken in when the
        # move it ends with is there after every release. The place the pointer came to rest
        # at is never held back.
        releases = sum(1 for s in sent if s[0] == "up")

        def taken():
            inputs = taken_in(self.recording)
            done = inputs and inputs[-1] == sent[-1] and sum(1 for i in inputs if i[0] == "up") >= releases
            return inputs if done else None
        inputs = poll(taken, WINDOW_TIMEOUT, what="the stream's last move after its last release, in the recording")
        self.assertEqual(self.desktop.exit_status(), None, self.desktop.program_log())

        # Every press and release, in order, at its place.
        self.assertEqual([i for i in inputs if i[0] != "move"], [s for s in sent if s[0] != "move"])

        # Every move is one that was sent, with the buttons then held, after the last press
        # or release before it was sent and before the next one: never out of turn.
        position = 0
        for number, got in enumerate(inputs):
            if got[0] == "move":
                found = next((k for k in range(position, len(sent)) if sent[k] == got
                              or sent[k][0] != "move"), None)
                self.assertIsNotNone(found, "move %d %r was not sent after what came before it" % (number, got))
                self.assertEqual(sent[found], got, "move %d %r came out of turn" % (number, got))
                position = found
            else:
                position = sent.index(got, position) + 1


if __name__ == "__main__":
    game_case.main()
