"""Replays on the desktop: a game played with real X events is recorded as it is played,
replays to the same checks in the replay tool (the native one, and the WebAssembly one when
given), and plays again in the real windows with --play; a killed program leaves a replay
that plays to where it stopped; a check that finds another value, and every kind of bad
replay file, stop the play with the reader's message in a message box.

    python3 tests/end_to_end/replay_test.py --program build/app/panyongame \\
        --tool build/tools/replay/panyon-replay [--wasm-tool build-web/panyon-replay.js]
"""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import game_case
import views
from game_case import (BATTLE, BATTLE_PAUSED, BATTLE_RESUMED, CONTINUE_BUTTON, GAME_OVER, QUIT_BOX, RESUME_BUTTON,
                       GameTestCase)
from game_driver import WINDOW_TIMEOUT, poll

TOOLS = {"native": None, "wasm": None}
BAD_CASES = pathlib.Path(__file__).resolve().parent.parent / "replay" / "bad_script_cases.json"
PROGRAM_TITLE = "ぱにょんげえむ"
QUIT_ON_PANEL = (2280, 0, 975, 255)  # 終了, relative to the status panel


def replay_in_tools(path):
    """Runs the replay through the replay tools; (status, stdout lines, stderr) of the native
    one, after checking that the WebAssembly one (when given) prints the same."""
    script = pathlib.Path(path).read_bytes()
    native = subprocess.run([TOOLS["native"]], input=script, capture_output=True, timeout=300)
    if TOOLS["wasm"]:
        wasm = subprocess.run(["node", TOOLS["wasm"]], input=script, capture_output=True, timeout=300)
        assert (wasm.returncode, wasm.stdout, wasm.stderr) == (native.returncode, native.stdout, native.stderr), \
            "the WebAssembly replay tool printed otherwise than the native one"
    return native.returncode, native.stdout.decode().splitlines(), native.stderr.decode()


class ReplayCase(GameTestCase):
    """Each case has a scratch folder; the program keeps its sessions there."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="panyon-replays-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.environment = {"XDG_STATE_HOME": os.path.join(self.scratch, "state")}
        self.recording = os.path.join(self.scratch, "played.replay")
        self.arguments = self.first_arguments()
        super().setUp()

    def first_arguments(self):
        return ["--record", self.recording]

    def session_folder(self):
        return os.path.join(self.scratch, "state", "panyongame", "replays")

    def play_a_little(self, battle, hold_fire=True):
        """Sweeps the pointer over the field and back, firing for part of the way."""
        row = battle.height * 3 // 4
        self.desktop.move(battle.screen_point(60, row))
        if hold_fire:
            self.desktop.press(1)
        self.desktop.sweep([battle.screen_point(60 + step * 11, row - (step % 5) * 6)
                            for step in list(range(24)) + list(range(24, -1, -1))], pace=0.04)
        if hold_fire:
            self.desktop.release(1)

    def pause(self, battle):
        """Pauses with the heroine at the left of the field, where the whole status panel
        comes to her; returns the battle window, paused. The enemies fall where the random
        generator puts them, and two hits can shoot the heroine down before she gets there:
        then the game-over window's continue button starts a new battle and the play goes
        on in that one, as a player would go on."""
        for _ in range(3):
            def at_the_left_or_over(picture):
                if self.desktop.visible_window(GAME_OVER) is not None:
                    return "over"
                return "at the left" if (views.heroine(picture) or (999,))[0] < 110 else None

            if self.wait_until_seen(battle, at_the_left_or_over,
                                    "the heroine at the left, or the game over") == "at the left":
                self.desktop.press(3)
                self.desktop.release(3)
                poll(lambda: battle.caption() == BATTLE_PAUSED, WINDOW_TIMEOUT, what="the pause")
                return battle
            over = self.desktop.find_window(GAME_OVER)
            self.desktop.move(over.centre_of(*CONTINUE_BUTTON))
            self.desktop.click(1)
            battle = self.desktop.find_window(BATTLE)
            self.desktop.wait_window_gone(GAME_OVER)
            self.play_a_little(battle)
        self.fail("the heroine was shot down three times before she could pause")

    def settled_panel(self, battle, label=None):
        """The status panel's box in client pixels once it has stopped moving: the same in
        two screenshots in a row."""
        last = {}

        def settled(picture):
            box = views.panel_box(picture)
            same = box is not None and box == last.get("box")
            last["box"] = box
            return box if same else None
        return self.wait_until_seen(battle, settled, "the status panel at rest", label=label)

    def checks_in(self, path):
        return [line for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines()
                if line.startswith("check ")]

    def play(self, path, *more):
        """Watches a replay in the real windows and waits for its end; the exit status."""
        self.desktop.wait_for_exit()
        self.desktop.start_program(["--play", path] + list(more))
        return self.desktop.wait_for_exit(timeout=300)

    def dismiss_message_box(self, captions=(PROGRAM_TITLE,)):
        """Answers the message box the program shows (any of these captions); returns its
        caption."""
        def shown():
            for caption in captions:
                box = self.desktop.visible_window(caption)
                if box is not None:
                    return box
            return None
        box = poll(shown, WINDOW_TIMEOUT, interval=0.1, what="a message box")
        caption = box.caption()
        self.desktop.keep(self.desktop.screenshot(), "message-box")
        self.desktop.key(box, "Return")
        return caption


class RecordingAndWatching(ReplayCase):

    def test_a_game_recorded_through_x_events_replays_in_the_tools_and_the_windows(self):
        battle = self.start_battle()
        self.play_a_little(battle)
        self.desktop.key(battle, "a")
        battle = self.pause(battle)
        panel = self.settled_panel(battle, label="paused")
        self.desktop.move(self.panel_button(battle, panel, RESUME_BUTTON))
        self.desktop.click(1)
        poll(lambda: battle.caption() == BATTLE_RESUMED, WINDOW_TIMEOUT, what="the resume")
        battle = self.pause(battle)
        panel = self.settled_panel(battle)
        self.desktop.move(self.panel_button(battle, panel, QUIT_ON_PANEL))
        self.desktop.click(1)
        self.assertEqual(self.desktop.wait_for_exit(), 0)

        text = pathlib.Path(self.recording).read_text(encoding="utf-8")
        # The presses and releases on the buttons, as they reached the model: which of them
        # clicked is the model's to decide again when the replay plays.
        for kind in ("down Form3 1 ", "up Form3 1 ", "move Form1 ", "down Form1 1 ", "up Form1 1 ", "key Form1 65",
                     "down Form1 2 ", "# the program ended with status 0"):
            self.assertIn(kind, text)
        self.assertNotIn("\nclick ", text)
        self.assertGreaterEqual(len(self.checks_in(self.recording)), 12)
        status, out, err = replay_in_tools(self.recording)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(json.loads(out[-1])["event"], "end")
        # No session file besides: --record writes where it is told.
        self.assertFalse(os.path.exists(self.session_folder()) and os.listdir(self.session_folder()))

        # Eight times as fast: the recorded pace itself is watched by the shorter replay below.
        self.assertEqual(self.play(self.recording, "--speed", "8"), 0, self.desktop.program_log())
        self.assertNotIn("panyongame:", self.desktop.program_log())

    def test_a_killed_program_leaves_a_replay_that_plays_to_where_it_stopped(self):
        battle = self.start_battle()
        self.play_a_little(battle)
        self.desktop.app.kill()
        self.desktop.app.wait(timeout=30)
        text = pathlib.Path(self.recording).read_text(encoding="utf-8")
        self.assertNotIn("# the program ended", text)
        self.assertTrue(text.endswith("\n"), "the last line written is whole")
        self.assertIn("down Form1 1 ", text)
        status, out, err = replay_in_tools(self.recording)
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(any(json.loads(line)["event"] == "step" for line in out))
        # At the recorded pace, the one a replay plays at unless told.
        self.assertEqual(self.play(self.recording), 0, self.desktop.program_log())
        self.assertNotIn("panyongame:", self.desktop.program_log())

    def test_a_tampered_check_says_so_in_a_message_box_and_stops(self):
        battle = self.start_battle()
        self.play_a_little(battle, hold_fire=False)
        self.desktop.app.kill()
        self.desktop.app.wait(timeout=30)
        lines = pathlib.Path(self.recording).read_text(encoding="utf-8").splitlines()
        at = max(i for i, line in enumerate(lines) if line.startswith("check module1.totalPoint "))
        recorded = lines[at].split()[-1]
        lines[at] = "check module1.totalPoint 987654"
        tampered = os.path.join(self.scratch, "tampered.replay")
        pathlib.Path(tampered).write_text("\n".join(lines) + "\n", encoding="utf-8")
        message = "line %d: check module1.totalPoint: recorded 987654, replayed %s" % (at + 1, recorded)
        status, _, err = replay_in_tools(tampered)
        self.assertEqual((status, err), (4, "panyon-replay: " + message + "\n"))

        self.desktop.start_program(["--play", tampered, "--speed", "8"])
        self.dismiss_message_box()
        self.assertEqual(self.desktop.wait_for_exit(), 4)
        self.assertIn("panyongame: %s: %s\n" % (tampered, message), self.desktop.program_log())

        # Another program destroying the box answers it as its OK does.
        self.desktop.start_program(["--play", tampered, "--speed", "8"])
        box = poll(lambda: self.desktop.visible_window(PROGRAM_TITLE), WINDOW_TIMEOUT, interval=0.1,
                   what="the message box")
        self.desktop.xdotool("windowclose", box.id)
        self.assertEqual(self.desktop.wait_for_exit(), 4)
        self.assertIn("panyongame: %s: %s\n" % (tampered, message), self.desktop.program_log())


class SessionsKept(ReplayCase):

    def first_arguments(self):
        return []

    def test_each_session_is_kept_in_the_state_folder(self):
        battle = self.start_battle()
        self.play_a_little(battle)
        battle = self.pause(battle)
        panel = self.settled_panel(battle)
        self.desktop.move(self.panel_button(battle, panel, QUIT_ON_PANEL))
        self.desktop.click(1)
        self.assertEqual(self.desktop.wait_for_exit(), 0)
        kept = os.listdir(self.session_folder())
        self.assertEqual(len(kept), 1, kept)
        self.assertRegex(kept[0], r"^\d{4}-\d\d-\d\d-\d{6}\.replay$")
        status, _, err = replay_in_tools(os.path.join(self.session_folder(), kept[0]))
        self.assertEqual((status, err), (0, ""))


class RecordingThatCannotBeWritten(ReplayCase):
    """A full disk, and a state folder that cannot be made, cost the recording only."""

    cases = {"full": ["--record", "/dev/full"], "folder": []}

    def first_arguments(self):
        which = self.id().rsplit("_", 1)[-1]
        if which == "folder":
            # The folder would go below a plain file.
            pathlib.Path(self.scratch, "state").write_text("not a folder")
        return self.cases[which]

    def check_the_game_goes_on(self, said):
        battle = self.start_battle()
        self.play_a_little(battle)
        self.assertProgramRuns()
        log = [line for line in self.desktop.program_log().splitlines() if line.startswith("panyongame:")]
        self.assertEqual(len(log), 1, log)
        self.assertIn(said, log[0])

    def test_full(self):
        self.check_the_game_goes_on("the replay /dev/full is not written any further: No space left on device")

    def test_folder(self):
        self.check_the_game_goes_on("not recording this session: cannot make the folder")


class TheViewer(ReplayCase):
    """The viewer's pointer and buttons do nothing while a replay plays; closing a window ends it."""

    window_manager = True

    def test_the_viewers_pointer_does_nothing_and_closing_ends_the_play(self):
        self.start_battle()
        # The heroine stays where she starts while the battle runs some seconds.
        poll(lambda: len(self.checks_in(self.recording)) >= 6 * 6, 60, interval=0.2, what="six seconds of checks")
        self.desktop.app.kill()
        self.desktop.app.wait(timeout=30)
        lines = pathlib.Path(self.recording).read_text(encoding="utf-8")
        self.assertIn("check battle.ANT.Left 2520\n", lines)
        # It does not end by itself: only closing can end it soon.
        endless = os.path.join(self.scratch, "endless.replay")
        pathlib.Path(endless).write_text(lines + "wait 600000\n", encoding="utf-8")

        self.desktop.start_program(["--play", endless])
        battle = self.desktop.find_window(BATTLE)
        # The viewer sweeps the field and fires: were it the game's, the heroine would follow
        # and a check of her place would stop the play.
        for step in range(30):
            self.desktop.move(battle.screen_point(30 + step * 10, 300))
        self.desktop.press(1)
        self.desktop.move(battle.screen_point(320, 250))
        self.desktop.release(1)
        self.desktop.press(3)
        self.desktop.release(3)
        self.assertProgramRuns()
        self.assertEqual(battle.caption(), BATTLE)
        self.desktop.run_tool(["wmctrl", "-i", "-c", battle.id])
        self.assertEqual(self.desktop.wait_for_exit(), 0, self.desktop.program_log())
        self.assertNotIn("panyongame:", self.desktop.program_log())


class BadReplayFiles(ReplayCase):

    def first_arguments(self):
        return ["--play", self.bad_file(0)]

    def bad_cases(self):
        """The bad replays marked to be shown in the windows: one of each kind a player can
        meet (read, checked before the play, found while playing, each exit status, a
        message escaped or cut). The replay tool's tests read every case with the same
        reader."""
        cases = json.loads(BAD_CASES.read_text(encoding="utf-8"))["cases"]
        return [case for case in cases if case.get("in_windows")]

    def bad_file(self, index):
        case = self.bad_cases()[index]
        path = os.path.join(self.scratch, "%s.replay" % case["name"])
        pathlib.Path(path).write_text("".join(line + "\n" for line in case["script"]), encoding="utf-8")
        return path

    def test_every_bad_replay_gets_the_readers_message_and_status(self):
        cases = self.bad_cases()
        self.assertEqual(sorted(set(case["exit"] for case in cases)), [2, 3, 4])
        for index, case in enumerate(cases):
            with self.subTest(case["name"]):
                if index > 0:
                    self.desktop.start_program(["--play", self.bad_file(index)])
                # A script may show the game's own box first, as when it was played.
                while self.dismiss_message_box((PROGRAM_TITLE, QUIT_BOX)) != PROGRAM_TITLE:
                    pass
                self.assertEqual(self.desktop.wait_for_exit(), case["exit"], self.desktop.program_log())
                self.assertIn(case["stderr"], self.desktop.program_log())
                self.assertNotIn("AddressSanitizer", self.desktop.program_log())
        missing = os.path.join(self.scratch, "missing.replay")
        self.desktop.start_program(["--play", missing])
        self.dismiss_message_box()
        self.assertEqual(self.desktop.wait_for_exit(), 1)
        self.assertIn("panyongame: %s: cannot read %s: No such file or directory" % (missing, missing),
                      self.desktop.program_log())


if __name__ == "__main__":
    for name in ("--tool", "--wasm-tool"):
        if name in sys.argv:
            at = sys.argv.index(name)
            TOOLS["native" if name == "--tool" else "wasm"] = os.path.abspath(sys.argv[at + 1])
            del sys.argv[at:at + 2]
    if TOOLS["native"] is None:
        sys.exit("usage: replay_test.py --program PROGRAM --tool REPLAY_TOOL [--wasm-tool REPLAY_TOOL_JS]")
    game_case.main()
