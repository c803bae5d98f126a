// One input from the player or the desktop, as a backend hands it to the model: every
// mouse press, release and move, key press, close request and change of the window that has
// the keyboard enters through Toolkit::input as one of these values, raw, as the backend
// saw it. The model decides the rest: which control a mouse event goes to, what counts as a
// click, which control has the focus, how a button looks.
#pragma once

#include <cstdint>

#include "platform/frame_metrics.h"

namespace panyon {

class CommandButton;

// A pointer is never further from a window than a display can reach: the X protocol's
// 16-bit pixel coordinates. The model holds every pointer place to that range, so every
// handler's arithmetic on a pointer place (the ship follows it, the crash slide counts
// from it) stays bounded.
inline constexpr float kPointerReachMinPixels = -32768.0f;
inline constexpr float kPointerReachMaxPixels = 32767.0f;
inline constexpr float kPointerReachMinTwips = kPointerReachMinPixels * kTwipsPerPixel;
inline constexpr float kPointerReachMaxTwips = kPointerReachMaxPixels * kTwipsPerPixel;
// A place in twips held to that range; not a number is held to 0. Toolkit::input holds
// every mouse place with it, and nothing else needs to.
float holdToPointerReach(double twips);

enum class InputKind : std::uint8_t {
    MouseDown,     // a button went down: button, shift, place
    MouseMove,     // the pointer moved: the buttons held, shift, place
    MouseUp,       // a button came up: button, shift, place
    KeyDown,       // a key press: virtual-key code (65 is A), shift
    Click,         // a script or a test clicks a command button (no backend sends this)
    CloseRequest,  // the window manager asks to close the window
    WindowLost,    // the window is gone from the screen: another program destroyed it
    Activation,    // the desktop gave the window the keyboard (active) or took it away
};

struct Input {
    InputKind kind;
    std::int16_t button = 0;   // MouseDown, MouseUp: the button that went down or up (1 left, 2 right, 4 middle)
    std::int16_t held = 0;     // MouseMove: the buttons held, any sum of 1, 2 and 4
    std::int16_t shift = 0;    // 1 Shift, 2 Ctrl, 4 Alt
    std::int16_t keyCode = 0;  // KeyDown
    double x = 0;              // mouse events: the place in the window's client area, twips
    double y = 0;
    bool active = false;                 // Activation: whether the window now has the keyboard
    CommandButton* clicked = nullptr;    // Click: the button

    static Input press(std::int16_t button, double x, double y, std::int16_t shift = 0)
    {
        return {.kind = InputKind::MouseDown, .button = button, .shift = shift, .x = x, .y = y};
    }
    static Input move(std::int16_t held, double x, double y, std::int16_t shift = 0)
    {
        return {.kind = InputKind::MouseMove, .held = held, .shift = shift, .x = x, .y = y};
    }
    static Input release(std::int16_t button, double x, double y, std::int16_t shift = 0)
    {
        return {.kind = InputKind::MouseUp, .button = button, .shift = shift, .x = x, .y = y};
    }
    static Input key(std::int16_t keyCode, std::int16_t shift = 0)
    {
        return {.kind = InputKind::KeyDown, .shift = shift, .keyCode = keyCode};
    }
    static Input click(CommandButton& button) { return {.kind = InputKind::Click, .clicked = &button}; }
    static Input closeRequest() { return {.kind = InputKind::CloseRequest}; }
    static Input windowLost() { return {.kind = InputKind::WindowLost}; }
    static Input activation(bool active) { return {.kind = InputKind::Activation, .active = active}; }
};

}  // namespace panyon
