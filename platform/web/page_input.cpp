#include "platform/web/page_input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/frame_metrics.h"

namespace panyon::web {

std::int16_t virtualKeyCode(std::string_view key)
{
    if (key.size() == 1) {
        const char c = key[0];
        // Letters and digits are their own codes, letters as capitals.
        if (c >= 'a' && c <= 'z') return static_cast<std::int16_t>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        switch (c) {
        case ' ': return 32;
        case ';':
        case ':': return 186;
        case '+':
        case '=': return 187;
        case ',':
        case '<': return 188;
        case '-':
        case '_': return 189;
        case '.':
        case '>': return 190;
        case '/':
        case '?': return 191;
        case '`':
        case '@': return 192;
        case '[':
        case '{': return 219;
        case '\\':
        case '|': return 220;
        case ']':
        case '}': return 221;
        case '\'':
        case '"': return 222;
        default: return 0;
        }
    }
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int number = 0;
        for (const char c : key.substr(1)) {
            if (c < '0' || c > '9') return 0;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 24) return static_cast<std::int16_t>(111 + number);
        return 0;
    }
    static constexpr std::pair<std::string_view, std::int16_t> kNamed[] = {
        {"Backspace", 8},    {"Tab", 9},          {"Clear", 12},       {"Enter", 13},      {"Shift", 16},
        {"Control", 17},     {"Alt", 18},         {"Pause", 19},       {"CapsLock", 20},   {"Escape", 27},
        {"PageUp", 33},      {"PageDown", 34},    {"End", 35},         {"Home", 36},       {"ArrowLeft", 37},
        {"ArrowUp", 38},     {"ArrowRight", 39},  {"ArrowDown", 40},   {"PrintScreen", 44}, {"Insert", 45},
        {"Delete", 46},      {"Meta", 91},        {"OS", 91},          {"ContextMenu", 93}, {"NumLock", 144},
        {"ScrollLock", 145},
    };
    for (const auto& [name, code] : kNamed) {
        if (key == name) return code;
    }
    return 0;
}

Input pointerInput(PointerKind kind, int button, int held, int shift, double x, double y)
{
    // A place beyond the float range would not even reach the model's own hold, so it is
    // held here first (and a place that is not a number is taken as 0).
    const auto twips = [](double pixels) {
        if (std::isnan(pixels)) pixels = 0;
        return static_cast<float>(std::clamp<double>(pixels, kPointerReachMinPixels, kPointerReachMaxPixels) * kTwipsPerPixel);
    };
    const auto code = static_cast<std::int16_t>(kind == PointerKind::Move ? held & 7 : button & 7);
    const auto shiftCode = static_cast<std::int16_t>(shift & 7);
    switch (kind) {
    case PointerKind::Press: return Input::press(code, twips(x), twips(y), shiftCode);
    case PointerKind::Release: return Input::release(code, twips(x), twips(y), shiftCode);
    case PointerKind::Move: break;
    }
    return Input::move(code, twips(x), twips(y), shiftCode);
}

}  // namespace panyon::web
