#!/usr/bin/python3
"""The page's windows and input in headless Chromium: stacking, focus, dragging (kept
inside the screen area), minimizing to the strip and restoring; keys; touch; and bad input:
a pointer far outside the page, a window dragged off the screen, and the page hidden behind
another tab while the battle runs (it pauses, and the program's time stands still); the
page's own buttons by the keyboard.

usage: page_input_test.py SITE_DIR [SHOT_DIR]
"""

import os
import pathlib
import sys
import time

import page_driver
import page_views
from page_driver import poll, twips

PLAY = "Ｇａｍｅ\u3000\u3000Ｐｌａｙ･･･････"
PAUSED = "ＧＡＭＥ\u3000\u3000ＳＴＯＰ！！"
RESUMED = "Ｇａｍｅ\u3000Ｐｌａｙ･･･････"
HELP = "特製ヘルプだーよ"
TITLE = "タイトル"


def start_battle(b):
    b.open(b.site_url)
    t = b.window(TITLE)
    b.click_at(*b.at(t, 2400 + 2415 / 2, 600 + 495 / 2))
    return b.window(PLAY)


def steps(b):
    return b.evaluate("panyonPage.stepTimes.length")


def steps_after(b, before, more=5):
    """Waits (with a generous limit) until the battle has made more steps since before; the
    number of steps there are then."""
    try:
        poll(lambda: steps(b) >= before + more, 20, what="%d more battle steps" % more)
    except TimeoutError:
        pass  # the caller's check says how many came
    return steps(b)


def drag(b, window, dx, dy):
    x, y = window["outerLeft"] + 12, window["outerTop"] + 10  # the left end of the title bar
    b.mouse("mouseMoved", x, y)
    b.mouse("mousePressed", x, y, "left", 1)
    for i in range(1, 6):
        b.mouse("mouseMoved", x + dx * i / 5, y + dy * i / 5, "left", 1)
    b.mouse("mouseReleased", x + dx, y + dy, "left", 0)


def window_manager(b, c):
    f = start_battle(b)
    b.click_at(*b.at(f, 2280 + 487, 480 + 120))  # ヘルプ on the panel at home
    h = b.window(HELP)
    order = [w["caption"] for w in b.windows()]
    c.check(order == [PLAY, HELP] and h["active"], "help opens above the battle and takes the focus: %r" % order)
    b.click_at(*b.at(f, 2800, 6000), "right")  # the battle's bottom edge, which help leaves free
    p = b.window(PAUSED)
    panel = page_views.panel_box(b.client_picture(p))
    b.click_at(p["left"] + panel[0] + twips(2280 + 487), p["top"] + panel[1] + twips(240 + 120))
    f = b.window(RESUMED)
    order = [w["caption"] for w in b.windows()]
    c.check(order == [HELP, RESUMED] and f["active"], "a click raises the battle window and gives it the focus: %r" % order)

    h = b.window(HELP)
    drag(b, h, 50, 30)
    moved = b.window(HELP)
    c.check((moved["left"] - h["left"], moved["top"] - h["top"]) == (50, 30),
            "the help window follows its title bar: moved by %r" % ((moved["left"] - h["left"], moved["top"] - h["top"]),))
    drag(b, moved, 3000, 3000)
    far = b.window(HELP)
    screen = b.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect(); "
                        "return [r.width, r.height]; })()")
    c.check(far["outerLeft"] + far["width"] + 6 <= screen[0] and far["outerTop"] + far["height"] + 27 <= screen[1],
            "a window dragged off the screen stays inside it: %r in %r" % ((far["outerLeft"], far["outerTop"]), screen))
    drag(b, far, -3000, -3000)
    near = b.window(HELP)
    c.check((near["outerLeft"], near["outerTop"]) == (0, 0), "dragged beyond the top-left corner it stops there: %r"
            % ((near["outerLeft"], near["outerTop"]),))

    f = b.window(RESUMED)
    b.evaluate("panyonPage.windows.get(%d).element.querySelector('button.minimize').click()" % f["id"])
    minimized = [w for w in b.windows() if w["caption"] == RESUMED][0]
    strip = b.evaluate("[...document.querySelectorAll('#minimized button')].map(b => b.textContent)")
    c.check(minimized["minimized"] and strip == [RESUMED], "the minimize button collapses the battle into the strip")
    before = steps(b)
    c.check(steps_after(b, before) >= before + 5, "the battle runs on while minimized")
    b.evaluate("document.querySelector('#minimized button').click()")
    f = b.window(RESUMED)
    c.check(f["active"] and b.evaluate("document.querySelectorAll('#minimized button').length") == 0,
            "a click on the strip restores it")
    b.evaluate("panyonPage.windows.get(%d).element.querySelector('button.minimize').click()" % f["id"])
    b.evaluate("panyonPage.module._panyon_web_show_window(1)")
    f = b.window(RESUMED)
    c.check(f["active"], "showing a minimized window restores it")

    # Keys reach the window with the focus: any key in the battle fires a shot and beeps.
    beeps = b.evaluate("panyonPage.beeps")
    b.key("a", "KeyA", 65, "a")
    poll(lambda: b.evaluate("panyonPage.beeps") > beeps, 20, what="the beep of a key shot")
    c.check(b.evaluate("panyonPage.tones") >= 1, "a key press in the battle fires and beeps: a Web Audio tone sounded")

    h = b.window(HELP)
    b.evaluate("panyonPage.windows.get(%d).element.querySelector('button.close').click()" % h["id"])
    b.wait_closed(HELP)
    c.check([w["caption"] for w in b.windows()] == [RESUMED], "the close box closes the help window")

    # A pointer far outside the page while a button is held: the model holds it to what a
    # display can reach, and play goes on.
    x, y = b.at(f, 2800, 5000)
    b.mouse("mouseMoved", x, y)
    b.mouse("mousePressed", x, y, "left", 1)
    for far_x, far_y in ((-50000, -50000), (90000, 70000), (-3.0e9, 4.0e9)):
        b.mouse("mouseMoved", far_x, far_y, "left", 1)
    b.mouse("mouseReleased", 90000, 70000, "left", 0)
    before = steps(b)
    c.check(steps_after(b, before) >= before + 5 and b.exceptions() == [],
            "a pointer far outside the page leaves the game running without an error")


def keys_on_title(b, c):
    b.open(b.site_url)
    b.key("Tab", "Tab", 9)
    b.key("Enter", "Enter", 13, "\r")
    poll(lambda: b.evaluate("panyonPage.boxUp"), 20, what="the quit box")
    c.check(b.evaluate("panyonPage.messageBoxes[0].text") == "なにーーー！？",
            "Tab moves the focus to やめとくよ and Enter presses it")
    b.key(" ", "Space", 32, " ")
    poll(lambda: b.evaluate("panyonPage.endStatus") == 0, 20, what="the end")
    b.open(b.site_url)
    b.key(" ", "Space", 32, " ")
    b.window(PLAY)
    c.check(True, "Space presses the focused start button")


def heroine_over(picture, x_twips, lift, finger_y_twips=4800):
    """Whether the heroine stands where a finger at the place puts her: her middle within 3
    pixels of it across the field, and lift pixels above it, her sleeves a little below the
    pointer's place (page_flow_test.py)."""
    heroine = page_views.heroine_box(picture)
    if heroine is None:
        return False
    x, y = page_views.centre(heroine)
    return abs(x - twips(x_twips)) <= 3 and 0 <= y - (twips(finger_y_twips) - lift) <= 14


def seen(b, window, probe, timeout=20):
    """Pictures of the window's client area until probe(picture) holds, and the last one."""
    last = {}

    def attempt():
        last["picture"] = b.client_picture(window)
        return probe(last["picture"])
    try:
        poll(attempt, timeout)
    except TimeoutError:
        pass  # the caller checks the last picture and says what it shows
    return last["picture"]


def touch(b, c, shots):
    b.open(b.site_url)
    t = b.window(TITLE)
    start = b.at(t, 2400 + 2415 / 2, 600 + 495 / 2)
    b.touch("touchStart", [(0, start)])
    b.touch("touchEnd", [])
    f = b.window(PLAY)
    c.check(True, "a tap on the start button starts the game")
    finger = b.at(f, 1500, 4800)
    lift = b.evaluate("panyonPage.touchLift()")
    b.touch("touchStart", [(0, finger)])
    picture = seen(b, f, lambda p: heroine_over(p, 1500, lift) and len(page_views.shots(p, (0, 0, 381, twips(4500)))) > 10)
    picture.save(shots / "touch-fire.png")
    heroine = page_views.heroine_box(picture)
    c.check(heroine_over(picture, 1500, lift) and abs(lift - 96 / 2.54) < 0.01,
            "a finger on the field brings the heroine 1 cm (%.1f px) above it: %r" % (lift, heroine))
    c.check(len(page_views.shots(picture, (0, 0, 381, twips(4500)))) > 10, "the finger holds fire: shots fly")
    moved = b.at(f, 3500, 4800)
    for i in range(1, 6):
        b.touch("touchMove", [(0, (finger[0] + (moved[0] - finger[0]) * i / 5, finger[1]))])
    picture = seen(b, f, lambda p: heroine_over(p, 3500, lift))
    c.check(heroine_over(picture, 3500, lift),
            "she follows the finger, the same 1 cm above it: %r" % (page_views.heroine_box(picture),))
    b.touch("touchMove", [(0, moved), (1, b.at(f, 800, 1500))])
    b.touch("touchStart", [(0, moved), (1, b.at(f, 800, 1500))])
    p = b.window(PAUSED)
    c.check(True, "a second finger pauses")
    b.touch("touchEnd", [(0, moved)])
    b.touch("touchEnd", [])
    panel = page_views.panel_box(b.client_picture(p))
    resume = (p["left"] + panel[0] + twips(2280 + 487), p["top"] + panel[1] + twips(240 + 120))
    b.touch("touchStart", [(0, resume)])
    b.touch("touchEnd", [])
    b.window(RESUMED)
    c.check(True, "a tap on 戻らせる resumes")


def hidden_tab(b, c):
    """Hidden behind another tab, a running battle pauses as the right button pauses it and
    the program's time stands still; shown again, it waits paused until resumed, then
    steps at its pace."""
    f = start_battle(b)
    steps_after(b, 0, 5)
    heroine = page_views.heroine_box(b.client_picture(f))
    other = b.browser_call("Target.createTarget", url="about:blank")["targetId"]
    b.browser_call("Target.activateTarget", targetId=other)
    poll(lambda: b.evaluate("document.visibilityState") == "hidden", 20, what="the page hidden")
    state = "[panyonPage.clock(), panyonPage.timerRunning() ? 1 : 0, panyonPage.timerEvents, panyonPage.stepTimes.length]"
    hidden = b.evaluate(state)
    c.check(b.window(PAUSED) is not None, "hidden, the battle pauses: the caption reads %s" % PAUSED)
    began = b.evaluate("performance.now()")
    poll(lambda: b.evaluate("performance.now()") - began > 1500, 10, what="time to pass while hidden")
    later = b.evaluate(state)
    c.check(later[0] == hidden[0] and later[1] == 0 and later[2:] == hidden[2:],
            "while hidden the program's clock stands still and no timer of it runs: %r then %r" % (hidden, later))
    # The program's clock may go on from the moment the page is shown again, no sooner.
    shown_at = b.evaluate("performance.now()")
    b.browser_call("Target.activateTarget", targetId=b.target_id)
    poll(lambda: b.evaluate("document.visibilityState") == "visible", 20, what="the page shown again")
    b.browser_call("Target.closeTarget", targetId=other)
    p = b.window(PAUSED)
    picture = b.client_picture(p)
    picture.save(b.shots / "hidden-paused.png")
    panel = page_views.panel_box(picture)
    near = heroine and panel and all(abs(a - h) <= 22 for a, h in zip(page_views.centre(panel), page_views.centre(heroine)))
    c.check(bool(near), "shown again, the battle is paused with the panel over the heroine: panel %r, heroine %r"
            % (panel, heroine))
    poll(lambda: b.evaluate("panyonPage.clock()") > hidden[0], 20, what="the clock to go on")
    c.check(b.evaluate("panyonPage.stepTimes.length") == hidden[3], "no step ran while hidden or since")
    b.click_at(p["left"] + panel[0] + twips(2280 + 487), p["top"] + panel[1] + twips(240 + 120))
    b.window(RESUMED)
    poll(lambda: steps(b) >= hidden[3] + 15, 20, what="the battle to step again")
    ticks = b.evaluate("panyonPage.stepTicks.slice(%d)" % hidden[3])
    shown_for = b.evaluate("performance.now()") - shown_at
    stamps = [(later - earlier) % 2 ** 32 for earlier, later in zip(ticks, ticks[1:])]
    # Had the clock gone on while hidden, the first step would come more than the time the
    # page has been shown after the hidden moment.
    c.check(min(stamps) >= 51 and ticks[0] - hidden[0] <= shown_for + 1,
            "resumed, it steps at its pace on the clock that stood still: %r, the first %d ms after the hidden "
            "moment, shown %.0f ms" % (stamps[:8], ticks[0] - hidden[0], shown_for))
    c.check(b.exceptions() == [], "no error: %r" % b.exceptions())


def page_buttons_by_keys(b, c):
    """Escape takes the keys to the page's own buttons, Tab goes through them, Enter
    presses one; a click or Escape gives the keys back to the game."""
    start_battle(b)
    focused = "(() => { const e = document.activeElement; return e && e.tagName === 'BUTTON' ? " \
              "(e.closest('#strip') ? 'strip' : e.className) : null; })()"
    beeps = b.evaluate("panyonPage.beeps")
    b.key("Escape", "Escape", 27)
    c.check(b.evaluate(focused) == "minimize" and b.evaluate("panyonPage.beeps") == beeps,
            "Escape in the battle reaches its minimize box, and the battle gets no key: %r" % b.evaluate(focused))
    b.key("Tab", "Tab", 9)
    c.check(b.evaluate(focused) == "close", "Tab goes on to the close box: %r" % b.evaluate(focused))
    b.call("Input.dispatchKeyEvent", type="rawKeyDown", key="Tab", code="Tab", windowsVirtualKeyCode=9, modifiers=8)
    b.call("Input.dispatchKeyEvent", type="keyUp", key="Tab", code="Tab", windowsVirtualKeyCode=9, modifiers=8)
    b.key("Enter", "Enter", 13, "\r")
    poll(lambda: b.evaluate("document.querySelectorAll('#minimized button').length") == 1, 20, what="minimized")
    c.check(b.evaluate(focused) == "strip", "Shift+Tab and Enter minimize the battle; the keys go to its strip button")
    b.key("Enter", "Enter", 13, "\r")
    f = b.window(PLAY)
    c.check(f["active"] and b.evaluate("document.querySelectorAll('#minimized button').length") == 0,
            "Enter on the strip button restores the battle")
    b.key("a", "KeyA", 65, "a")
    poll(lambda: b.evaluate("panyonPage.beeps") > beeps, 20, what="the beep of a key shot")
    c.check(True, "then the keys are the game's again: A fires and beeps")
    b.key("Escape", "Escape", 27)
    b.key("Escape", "Escape", 27)
    b.key("a", "KeyA", 65, "a")
    poll(lambda: b.evaluate("panyonPage.beeps") > beeps + 1, 20, what="the beep of a key shot")
    c.check(b.evaluate(focused) is None, "Escape twice gives the keys back to the game")


def audio(b, c):
    """A beep before the player's first press waits and sounds at it; between beeps the
    page holds no audio context."""
    b.open(b.site_url)
    b.evaluate("panyonPage.beep()")
    c.check(b.evaluate("[panyonPage.beeps, panyonPage.tones]") == [1, 0], "a beep before any press does not sound yet")
    t = b.window(TITLE)
    b.click_at(*b.at(t, 600, 1500))  # her picture: the first press on the page
    poll(lambda: b.evaluate("panyonPage.tones") == 1, 20, what="the waiting beep")
    c.check(True, "it sounds at the player's first press")
    poll(lambda: not b.evaluate("panyonPage.audioOpen()"), 20, what="the audio to close")
    c.check(True, "after the tone the page closes its audio")
    b.evaluate("panyonPage.beep()")
    poll(lambda: b.evaluate("panyonPage.tones") == 2, 20, what="the next beep")
    c.check(b.evaluate("!panyonPage.silent"), "the next beep opens audio anew and sounds")


def guide(b, c):
    """The "?" in the strip shows the key to the game in English over the screen, naming every
    button by its caption, and hides it again."""
    b.open(b.site_url)
    at = b.evaluate("(() => { const r = document.getElementById('guide-toggle').getBoundingClientRect(); "
                    "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    shown = "(() => { const g = document.getElementById('guide'); return !g.hidden && g.getBoundingClientRect().height > 0; })()"
    c.check(not b.evaluate(shown), "the key to the game starts hidden")
    b.click_at(*at)
    poll(lambda: b.evaluate(shown), 20, what="the key shown")
    text = b.evaluate("document.getElementById('guide').innerText")
    meanings = [("れっつ\u3000ごう", "start"), ("やめとくよ", "quit"), ("戻らせる", "resume"), ("ヘルプ", "help"),
                ("終了", "quit"), ("へばる", "continue"), ("やめる", "give up"), ("消す", "close"), ("終わり", "end")]
    missing = [caption for caption, meaning in meanings if caption + " " + meaning not in text]
    c.check(not missing, "the key names every button with its meaning: missing %r" % missing)
    c.check("Lumina" in text and "status panel" in text.lower(), "it tells the story and the status panel")
    b.screenshot().save(b.shots / "guide-open.png")
    b.click_at(*at)
    poll(lambda: not b.evaluate(shown), 20, what="the key hidden again")
    c.check(True, "a second click on ? hides it")


SCENARIOS = (window_manager, keys_on_title, touch, hidden_tab, page_buttons_by_keys, audio, guide)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    site = page_driver.Site(sys.argv[1])
    shots = pathlib.Path(sys.argv[2] if len(sys.argv) == 3 else "web_input_shots")
    shots.mkdir(parents=True, exist_ok=True)
    c = page_driver.Checks(shots)
    try:
        # PANYON_SCENARIOS=touch,hidden_tab runs only those (while mending one).
        chosen = os.environ.get("PANYON_SCENARIOS")
        for scenario in [s for s in SCENARIOS if not chosen or s.__name__ in chosen.split(",")]:
            browser = page_driver.Browser()
            browser.site_url = site.url
            browser.shots = shots
            try:
                if scenario is touch:
                    scenario(browser, c, shots)
                else:
                    scenario(browser, c)
            except Exception as error:  # a scenario that cannot go on fails, the others still run
                c.check(False, "%s stopped: %s" % (scenario.__name__, error))
            finally:
                browser.close()
    finally:
        site.close()
    print("page input: %d passed, %d failed" % (c.passed, len(c.failures)))
    sys.exit(1 if c.failures else 0)


if __name__ == "__main__":
    main()
