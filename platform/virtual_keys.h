// The virtual-key codes a window's key handlers receive (65 for A), by name. The desktop's
// and the page's key maps both end here, so the same key gives the same code on both.
#pragma once

#include <cstdint>

namespace panyon {

enum class VirtualKey : std::int16_t {
    None = 0,  // a key the handlers are not told of
    Backspace = 8,
    Tab = 9,
    Clear = 12,
    Enter = 13,
    Shift = 16,
    Control = 17,
    Alt = 18,
    Pause = 19,
    CapsLock = 20,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    PrintScreen = 44,
    Insert = 45,
    Delete = 46,
    Digit0 = 48,  // the digits 0 to 9 are 48 to 57
    Digit9 = 57,
    A = 65,  // the letters A to Z are 65 to 90
    Z = 90,
    Meta = 91,
    Menu = 93,
    F1 = 112,  // the function keys F1 to F24 are 112 to 135
    F24 = 135,
    NumLock = 144,
    ScrollLock = 145,
    // The punctuation keys, by what they carry unshifted on a US keyboard.
    Semicolon = 186,
    Equals = 187,
    Comma = 188,
    Minus = 189,
    Period = 190,
    Slash = 191,
    Backquote = 192,
    LeftBracket = 219,
    Backslash = 220,
    RightBracket = 221,
    Quote = 222,
};

// The code a handler receives for the key.
constexpr std::int16_t codeOf(VirtualKey key) { return static_cast<std::int16_t>(key); }

// The keys of a run of consecutive codes: the letter, digit or function key `offset` places
// after the first one (A + 2 is C, F1 + 4 is F5).
constexpr VirtualKey offsetKey(VirtualKey first, int offset)
{
    return static_cast<VirtualKey>(static_cast<std::int16_t>(static_cast<int>(first) + offset));
}

}  // namespace panyon
