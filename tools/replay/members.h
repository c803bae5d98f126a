// The members of the game's state that the replay tool prints in a step line, each by the
// name a check names it by: "clock", "open", "module1.totalPoint", "form1.tickCount",
// "battle.ANT.Left", "battle.TEKI(8).Picture", ... One table serves the printing and the
// checks, so a check can name exactly what a step line shows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/replay/json.h"

namespace panyon {
class Program;
}

namespace panyon::replay {

// What a member's value is, as a step line writes it.
enum class MemberKind : std::uint8_t {
    Whole,    // an integer
    Float,    // a 32-bit float, nine significant digits
    Text,     // a string
    Truth,    // true or false
    Picture,  // a picture's resource name, or null when none is shown
    Windows,  // the open windows: an array of window names
};

struct Member {
    std::string name;                // as a check names it
    MemberKind kind;
    std::vector<std::string> path;   // the name cut at its dots: the objects it is written in
    std::function<void(JsonWriter&, Program&)> write;

    // A member of the battle window, which reads null while the window is not open.
    bool ofBattle() const { return path.front() == "battle"; }
    // The value as a step line writes it, null for a battle member while the battle is closed.
    std::string text(Program& program) const;
};

// Every member, in the order of a step line; the clock first (written at the head of every
// line), then the open windows, the game record, the battle window's variables and the
// battle window's controls.
std::span<const Member> members();
// The member of that name, or nullptr.
const Member* findMember(std::string_view name);

// Writes the step line's members after its head: the open windows, "module1", "form1" and
// "battle" (null while the battle window is closed).
void writeStepMembers(JsonWriter& json, Program& program);

// A value as a check line writes it, read as the member's kind and given back as a step line
// would write that value; a battle member may also be null. Throws ScriptError.
std::string canonicalValue(const Member& member, std::string_view value);

}  // namespace panyon::replay
