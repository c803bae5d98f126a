/*
 * Turns the page's raw key names and pointer numbers into the values the model takes. The two
 * functions share no state and call nothing of each other: WebBackend::key passes a name through
 * virtualKey and delivers nothing when it yields None, while WebBackend::pointer delivers whatever
 * pointerInput builds.
 */
#include "platform/web/page_input.h"

#include <utility>

#include "platform/frame_metrics.h"

namespace panyon::web {

VirtualKey virtualKey(std::string_view key)
{
    // Size counts bytes, so a non-ASCII character, two or more in UTF-8, skips this branch and
    // ends as None, as does an empty key.
    if (key.size() == 1) {
        const char c = key[0];
        // Letters and digits are their own codes, letters as capitals.
        if (c >= 'a' && c <= 'z') return offsetKey(VirtualKey::A, c - 'a');
        if (c >= 'A' && c <= 'Z') return offsetKey(VirtualKey::A, c - 'A');
        if (c >= '0' && c <= '9') return offsetKey(VirtualKey::Digit0, c - '0');
        // Shifted and unshifted characters share a code, so ';' and ':' both give 186.
        switch (c) {
        case ' ': return VirtualKey::Space;
        case ';':
        case ':': return VirtualKey::Semicolon;
        case '+':
        case '=': return VirtualKey::Equals;
        case ',':
        case '<': return VirtualKey::Comma;
        case '-':
        case '_': return VirtualKey::Minus;
        case '.':
        case '>': return VirtualKey::Period;
        case '/':
        case '?': return VirtualKey::Slash;
        case '`':
        case '@': return VirtualKey::Backquote;
        case '[':
        case '{': return VirtualKey::LeftBracket;
        case '\\':
        case '|': return VirtualKey::Backslash;
        case ']':
        case '}': return VirtualKey::RightBracket;
        case '\'':
        case '"': return VirtualKey::Quote;
        default: return VirtualKey::None;
        }
    }
    // A lone "F" was taken as a letter above. "F5" gives 112 + 4 = 116; "F0", "F25" and "Fn" give
    // None.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int number = 0;
        for (const char c : key.substr(1)) {
            if (c < '0' || c > '9') return VirtualKey::None;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 24) return offsetKey(VirtualKey::F1, number - 1);
        return VirtualKey::None;
    }
    // Names match exactly, case included. Space is absent because its key value is " ", handled
    // above.
    static constexpr std::pair<std::string_view, VirtualKey> kNamed[] = {
        {"Backspace", VirtualKey::Backspace}, {"Tab", VirtualKey::Tab}, {"Clear", VirtualKey::Clear},
        {"Enter", VirtualKey::Enter}, {"Shift", VirtualKey::Shift}, {"Control", VirtualKey::Control},
        {"Alt", VirtualKey::Alt}, {"Pause", VirtualKey::Pause}, {"CapsLock", VirtualKey::CapsLock},
        {"Escape", VirtualKey::Escape}, {"PageUp", VirtualKey::PageUp}, {"PageDown", VirtualKey::PageDown},
        {"End", VirtualKey::End}, {"Home", VirtualKey::Home}, {"ArrowLeft", VirtualKey::Left}, {"ArrowUp", VirtualKey::Up},
        {"ArrowRight", VirtualKey::Right}, {"ArrowDown", VirtualKey::Down}, {"PrintScreen", VirtualKey::PrintScreen},
        {"Insert", VirtualKey::Insert}, {"Delete", VirtualKey::Delete}, {"Meta", VirtualKey::Meta}, {"OS", VirtualKey::Meta},
        {"ContextMenu", VirtualKey::Menu}, {"NumLock", VirtualKey::NumLock}, {"ScrollLock", VirtualKey::ScrollLock},
    };
    for (const auto& [name, code] : kNamed) {
        if (key == name) return code;
    }
    return VirtualKey::None;
}

Input pointerInput(PointerKind kind, int button, int held, int shift, double x, double y)
{
    // Not clamped here, so a place outside the client area, even a negative one, passes through.
    const double twipsX = x * kTwipsPerPixel, twipsY = y * kTwipsPerPixel;
    // Only the low three bits are kept, here and for the buttons, so the narrowing cast cannot
    // overflow.
    const auto shiftCode = static_cast<std::int16_t>(shift & 7);
    switch (kind) {
    case PointerKind::Press: return Input::press(static_cast<std::int16_t>(button & 7), twipsX, twipsY, shiftCode);
    case PointerKind::Release: return Input::release(static_cast<std::int16_t>(button & 7), twipsX, twipsY, shiftCode);
    case PointerKind::Move: break;
    }
    // Moves carry the held buttons and ignore button; presses and releases do the reverse. A kind
    // outside the enum would also land here.
    return Input::move(static_cast<std::int16_t>(held & 7), twipsX, twipsY, shiftCode);
}

}  // namespace panyon::web
