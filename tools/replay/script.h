// The replay script: one command a line, read before anything runs.
//
//   rand V1 V2 ...        values the random generator returns next (floats in [0, 1))
//   wait MS               move the clock on, delivering every timer event on the way
//   move FORM X Y [HELD]  mouse move at client twips (X, Y); HELD: buttons held, default 0
//   down FORM BUTTON X Y  mouse press (BUTTON 1 left, 2 right, 4 middle)
//   up FORM BUTTON X Y    mouse release
//   key FORM CODE [SHIFT] key press with a virtual-key code (65 is A); SHIFT: 1 Shift, 2 Ctrl, 4 Alt
//   click FORM CONTROL    click on a button by name: Owa, Command1(0), ...
//   close FORM            the window manager asks to close the window
//   lost FORM             the window is gone from the screen (another program destroyed it)
//   check NAME VALUE      the member NAME of a step line holds VALUE here, or the replay stops
//
// A line ends at LF, CR LF or a lone CR. Blank lines are skipped and a # starts a comment
// that runs to the end of the line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/message_text.h"

namespace panyon::replay {

// A line the tool cannot run. The message names what is wrong, without the line number.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RandCommand {
    std::vector<float> values;
};

struct WaitCommand {
    std::uint64_t ms;
};

enum class MouseKind : std::uint8_t { Move, Down, Up };

struct MouseCommand {
    MouseKind kind;
    int form;              // 1 to 6: Form1 .. Form6
    std::int16_t buttons;  // Down/Up: the one button that changed; Move: the buttons held
    float x;
    float y;
};

struct KeyCommand {
    int form;
    std::int16_t code;
    std::int16_t shift = 0;
};

// A control by name, with its index when it is an element of a control array.
struct ControlName {
    std::string name;
    std::int16_t index = -1;
    std::string text() const;  // as a script writes it: Owa, Command1(0)
    friend bool operator==(const ControlName&, const ControlName&) = default;
};

struct ClickCommand {
    int form;
    ControlName control;
};

// A request of the desktop about a whole window.
enum class WindowRequestKind : std::uint8_t { Close, Lost };

struct WindowRequestCommand {
    WindowRequestKind kind;
    int form;
};

struct Member;

// What the game holds at this point: the member's value, as a step line writes it.
struct CheckCommand {
    const Member* member;
    std::string value;  // as a step line would write it
};

using Command =
    std::variant<RandCommand, WaitCommand, MouseCommand, KeyCommand, ClickCommand, WindowRequestCommand, CheckCommand>;

struct ScriptLine {
    std::int64_t number;  // from 1, counting every line of the script
    Command command;
};

// One line of a script; nothing for a blank or comment line. Throws ScriptError.
std::optional<Command> parseLine(std::string_view line);

// The most a script may hold, so that endless input is refused rather than kept: the bytes
// of one line (its end not counted), and the bytes of all its lines that are not empty
// (line ends counted), which bounds what the tool keeps. Empty lines cost nothing and are
// only counted.
inline constexpr std::size_t kLongestLineBytes = std::size_t{16} << 20;
inline constexpr std::size_t kLongestScriptBytes = std::size_t{32} << 20;

// Reads a whole script. Throws ScriptError with the line number in its message.
std::vector<ScriptLine> readScript(std::istream& in);
// The same for a script held in memory (the page's, which has no streams).
std::vector<ScriptLine> readScript(std::string_view text);

// A window name, Form1 to Form6, as its number. Throws ScriptError.
int parseFormName(std::string_view token);
// A control name, plain or with an index in parentheses. Throws ScriptError.
ControlName parseControlName(std::string_view token);

// A token of the script as an error message shows it: quoted, escaped and cut after
// kShownTokenBytes bytes (message_text.h).
using panyon::quoteForMessage;
inline constexpr std::size_t kShownTokenBytes = kShownMessageBytes;

}  // namespace panyon::replay
