/*
 * Carries out parsed script commands on a Program, with inputs going out through the replaceable
 * deliver hook. checkControls belongs before the first run: it compares click targets with the
 * window designs, so a bad name stops the replay while nothing has happened yet. In run, openForm
 * guards the commands that name a window. Problems leave as exceptions, ScriptError for a line
 * that cannot run and CheckMismatch for a differing value, while a wait is handed back as the
 * return value.
 */
#include "tools/replay/script_runner.h"

#include <variant>

#include "screens/program.h"
#include "tools/replay/members.h"

namespace panyon::replay {

namespace {

// A control name from the script (letters, digits and underscores only) as a message shows
// it: cut as the reader cuts a long token.
std::string shownName(std::string_view name)
{
    if (name.size() <= kShownTokenBytes) return std::string(name);
    return std::string(name.substr(0, kShownTokenBytes)) + "… (" + std::to_string(name.size()) + " bytes)";
}

std::string shownControl(const ControlName& control)
{
    const std::string name = shownName(control.name);
    return control.index < 0 ? name : name + "(" + std::to_string(control.index) + ")";
}

// What is wrong with naming the button on the window, or "" when its design has it.
std::string buttonProblem(Program& program, int form, const ControlName& control)
{
    Window& window = program.window(form);
    const std::string where = " on " + std::string(program.nameOf(window));
    bool named = false, array = false;
    const ControlDesign* found = nullptr;
    // Elements of a control array share a name and differ by index, so the loop goes through the
    // whole design before judging. If it holds Command1(0) and Command1(1), a script's Command1
    // sets named and array but not found and is told to name an element, while Command1(2) ends as
    // "no element".
    for (const ControlDesign& design : window.controlDesigns()) {
        if (control.name != design.name) continue;
        named = true;
        array = array || design.index >= 0;
        if (design.index == control.index) found = &design;
    }
    const std::string name = shownName(control.name);
    if (!named) return "no control " + name + where;
    if (found == nullptr && control.index < 0) {
        return name + where + " is a control array: name an element, as " + name + "(0)";
    }
    if (found == nullptr && !array) return name + where + " is not a control array";
    if (found == nullptr) return "no element " + shownControl(control) + where;
    if (found->kind != ControlKind::Button) return shownControl(control) + where + " is not a button";
    return "";
}

// A value as a step line writes it, as a message shows it: a long one (a string of the
// script) cut after kShownValueBytes bytes, at a character's start, with its length after.
constexpr std::size_t kShownValueBytes = 120;
std::string shownValue(const std::string& value)
{
    if (value.size() <= kShownValueBytes) return value;
    // The length test has made sure that value[120] exists. Bytes of the form 10xxxxxx continue a
    // UTF-8 character, so a three-byte character starting at 119 moves the cut from 120 back to
    // 119 and is left out whole.
    std::size_t cut = kShownValueBytes;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0u) == 0x80u) --cut;
    return value.substr(0, cut) + "… (" + std::to_string(value.size()) + " bytes)";
}

}  // namespace

// The default deliver keeps a reference to the Program, as program_ does, so the Program must
// outlive the runner and anything that copies deliver.
ScriptRunner::ScriptRunner(Program& program)
    : deliver([&program](Window& window, const Input& input) { program.toolkit.input(window, input); }),
      program_(program)
{
}

void ScriptRunner::checkControls(const std::vector<ScriptLine>& script) const
{
    for (const ScriptLine& line : script) {
        const auto* click = std::get_if<ClickCommand>(&line.command);
        if (click == nullptr) continue;
        const std::string problem = buttonProblem(program_, click->form, click->control);
        if (!problem.empty()) throw ScriptError("line " + std::to_string(line.number) + ": " + problem);
    }
}

Window& ScriptRunner::openForm(int number) const
{
    Window& window = program_.window(number);
    // Tested before isOpen so that the message can name the line where the program ended, which
    // the caller must have stored through programEnded.
    if (program_.toolkit.ended()) {
        throw ScriptError("the program has ended (at line " + std::to_string(endLine_) + "), so " +
                          program_.nameOf(window) + " is not open");
    }
    if (!window.isOpen()) throw ScriptError(std::string(program_.nameOf(window)) + " is not open");
    return window;
}

std::optional<std::uint64_t> ScriptRunner::run(const Command& command)
{
    if (const auto* rand = std::get_if<RandCommand>(&command)) {
        program_.toolkit.random().queue(rand->values);
    } else if (const auto* wait = std::get_if<WaitCommand>(&command)) {
        return wait->ms;
    } else if (const auto* mouse = std::get_if<MouseCommand>(&command)) {
        Window& window = openForm(mouse->form);
        switch (mouse->kind) {
        case MouseKind::Move: deliver(window, Input::move(mouse->buttons, mouse->x, mouse->y)); break;
        case MouseKind::Down: deliver(window, Input::press(mouse->buttons, mouse->x, mouse->y)); break;
        case MouseKind::Up: deliver(window, Input::release(mouse->buttons, mouse->x, mouse->y)); break;
        }
    } else if (const auto* key = std::get_if<KeyCommand>(&command)) {
        deliver(openForm(key->form), Input::key(key->code, key->shift));
    } else if (const auto* click = std::get_if<ClickCommand>(&command)) {
        Window& window = openForm(click->form);
        // checkControls has made sure the design names a button here.
        auto* button = dynamic_cast<CommandButton*>(window.find(click->control.name, click->control.index));
        // The cast gives null for a control of another class too, so this covers more than a name
        // that find does not know.
        if (button == nullptr) {
            throw ScriptError("no button " + shownControl(click->control) + " on " + program_.nameOf(window));
        }
        deliver(window, Input::click(*button));
    } else if (const auto* request = std::get_if<WindowRequestCommand>(&command)) {
        Window& window = openForm(request->form);
        deliver(window, request->kind == WindowRequestKind::Close ? Input::closeRequest() : Input::windowLost());
    } else if (const auto* check = std::get_if<CheckCommand>(&command)) {
        const std::string replayed = check->member->text(program_);
        // The texts are compared exactly, so 1 and 1.0 would differ. CheckMismatch does not derive
        // from std::exception, so a caller has to catch it by its own type.
        if (replayed != check->value) {
            throw CheckMismatch{"check " + check->member->name + ": recorded " + shownValue(check->value) +
                                ", replayed " + shownValue(replayed)};
        }
    }
    return std::nullopt;
}

std::string outOfRandomMessage(const std::string& timer, std::uint32_t clock, std::uint64_t draws)
{
    // The count in draws includes the draw that failed, so it must be at least 1: with 5, the
    // message speaks of draw 5 and of only 4 values given.
    return "out of random values: " + (timer.empty() ? std::string("a handler") : "the " + timer + " step") +
           " at clock " + std::to_string(clock) + " made draw " + std::to_string(draws) +
           ", but the script's rand lines give only " + std::to_string(draws - 1) + " values";
}

}  // namespace panyon::replay
