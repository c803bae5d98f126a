// One input from the player or the desktop, as a backend hands it to the model: every
// mouse press, release and move, key press, click, close request and focus change enters
// through Toolkit::input as one of these values.
#pragma once

#include <cstdint>

#include "platform/frame_metrics.h"

namespace panyon {

class Control;
class CommandButton;

// A pointer is never further from a window than a display can reach: the X protocol's
// 16-bit pixel coordinates. The model holds every pointer place to that range, so every
// handler's arithmetic on a pointer place (the ship follows it, the crash slide counts
// from it) stays bounded.
inline constexpr float kPointerReachMinPixels = -32768.0f;
inline constexpr float kPointerReachMaxPixels = 32767.0f;
inline constexpr float kPointerReachMinTwips = kPointerReachMinPixels * kTwipsPerPixel;
inline constexpr float kPointerReachMaxTwips = kPointerReachMaxPixels * kTwipsPerPixel;
// A place in twips held to that range; not a number is held to 0.
float holdToPointerReach(double twips);

enum class InputKind : std::uint8_t {
    MouseDown,     // a button went down: button, shift, place
    MouseMove,     // the pointer moved: buttons held, shift, place
    MouseUp,       // a button came up: button, shift, place
    KeyDown,       // a key press: virtual-key code (65 is A), shift
    Click,         // a command button was clicked (by a real widget, or by a test)
    CloseRequest,  // the window manager asks to close the window
    WindowLost,    // the window is gone from the screen: another program destroyed it
    FocusChange,   // the keyboard focus moved to a control, or to none (by the user)
};

struct Input {
    InputKind kind;
    std::int16_t button = 0;      // MouseDown/MouseUp: the button that changed; MouseMove: the buttons held
    std::int16_t shift = 0;       // 1 Shift, 2 Ctrl, 4 Alt
    std::int16_t keyCode = 0;     // KeyDown
    float x = 0;                  // mouse events: the place in the window's client area, twips
    float y = 0;
    Control* control = nullptr;   // Click: the button; FocusChange: the control (nullptr: none)

    static Input press(std::int16_t button, float x, float y, std::int16_t shift = 0)
    {
        return {.kind = InputKind::MouseDown, .button = button, .shift = shift, .x = x, .y = y};
    }
    static Input move(std::int16_t held, float x, float y, std::int16_t shift = 0)
    {
        return {.kind = InputKind::MouseMove, .button = held, .shift = shift, .x = x, .y = y};
    }
    static Input release(std::int16_t button, float x, float y, std::int16_t shift = 0)
    {
        return {.kind = InputKind::MouseUp, .button = button, .shift = shift, .x = x, .y = y};
    }
    static Input key(std::int16_t keyCode, std::int16_t shift = 0)
    {
        return {.kind = InputKind::KeyDown, .shift = shift, .keyCode = keyCode};
    }
    static Input click(CommandButton& button);
    static Input closeRequest() { return {.kind = InputKind::CloseRequest}; }
    static Input windowLost() { return {.kind = InputKind::WindowLost}; }
    static Input focus(Control* control) { return {.kind = InputKind::FocusChange, .control = control}; }
};

}  // namespace panyon
