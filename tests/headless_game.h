// The whole program on the headless backend: the test owns the clock and the random
// values, and sends mouse and key events that the model routes as it routes real ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/toolkit.h"
#include "screens/window_set.h"

namespace panyon::testing {

inline constexpr const char* kProgramTitle = "ぱにょんげえむ";

struct HeadlessGame {
    HeadlessBackend backend;
    Toolkit toolkit{backend, kProgramTitle};
    WindowSet windows{toolkit};
    Module1& m = windows.module1;

    explicit HeadlessGame(std::uint32_t clock = 100000)
    {
        backend.attach(toolkit);
        backend.setClock(clock);
        windows.start();
    }

    void click(CommandButton* button) { toolkit.click(*button); }
    void press(Window& w, std::int16_t button, float x, float y) { toolkit.mouseDown(w, button, 0, x, y); }
    void release(Window& w, std::int16_t button, float x, float y) { toolkit.mouseUp(w, button, 0, x, y); }
    void move(Window& w, float x, float y, std::int16_t buttons = 0) { toolkit.mouseMove(w, buttons, 0, x, y); }
    void key(Window& w, std::int16_t code) { toolkit.keyDown(w, code, 0); }
    // Runs gated steps: each time the clock moves on a millisecond at a time until the tick
    // gate lets a timer through (or, when nothing can step, for a while without one).
    void steps(int count)
    {
        for (int i = 0; i < count && !toolkit.ended(); ++i) {
            const std::int32_t before = m.lastTick;
            for (int ms = 0; ms < 200 && m.lastTick == before && !toolkit.ended(); ++ms) backend.advance(1);
        }
    }
    void queue(const std::vector<float>& values) { toolkit.random().queue(values); }

    // From the title window straight into the first battle.
    void startBattle() { click(windows.form3.Command1(0)); }

    std::vector<std::string> openCaptions() const
    {
        std::vector<std::string> captions;
        for (const Window* w : toolkit.openWindows()) captions.push_back(w->caption());
        return captions;
    }
};

}  // namespace panyon::testing
