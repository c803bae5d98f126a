// The whole program on the headless backend: the test owns the clock and the random
// values, and sends mouse and key events that the model routes as it routes real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "screens/program.h"

namespace panyon::testing {

struct HeadlessGame {
    HeadlessBackend backend;
    Program program{backend};
    Toolkit& toolkit = program.toolkit;
    Module1& m = program.module1;

    explicit HeadlessGame(std::uint32_t clock = 100000, const std::function<void(Program&)>& beforeStart = {})
    {
        backend.setClock(clock);
        if (beforeStart) beforeStart(program);
        program.start();
    }

    void click(CommandButton* button) { toolkit.input(button->window(), Input::click(*button)); }
    void press(Window& w, std::int16_t button, float x, float y) { toolkit.input(w, Input::press(button, x, y)); }
    void release(Window& w, std::int16_t button, float x, float y) { toolkit.input(w, Input::release(button, x, y)); }
    void move(Window& w, float x, float y, std::int16_t buttons = 0) { toolkit.input(w, Input::move(buttons, x, y)); }
    void key(Window& w, std::int16_t code) { toolkit.input(w, Input::key(code)); }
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
    void startBattle() { click(program.form3.Command1(0)); }

    std::vector<std::string> openCaptions() const
    {
        std::vector<std::string> captions;
        for (const Window* w : toolkit.openWindows()) captions.push_back(w->caption());
        return captions;
    }
};

}  // namespace panyon::testing
