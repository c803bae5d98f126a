// The scripts of tests/button_scripts.txt on the headless program: every press, release,
// move and key goes through Toolkit::input as the desktop and the page hand them over, and
// after each expect line the model must show what the script says: the button that looks
// pressed, the one that shows the focus, the open windows and the battle window's caption.
// The same scripts run on the desktop and in the page, against the same lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/headless_game.h"

namespace panyon {
namespace {

// Scripts are read once into tables of buttons, places, scenes and cases, and each case then plays
// on its own ScriptRun, first the steps of its scene and then its own. A step turns into inputs
// for one window, and an expect step only reads the model. The window that has the keys, the
// pointer's place and the held mouse buttons carry over from step to step and from scene to case,
// so the order of steps matters.
struct ButtonEntry {
    std::string form;
    std::string control;  // Command1 or Command1(0)
};

struct PlaceEntry {
    std::string form;
    double x;
    double y;
};

// Holds a scene as well as a case; scene is empty for a scene. The line numbers let a failure name
// its line in the script text.
struct Script {
    std::string name;
    std::string scene;
    std::vector<std::pair<int, std::vector<std::string>>> steps;  // line number, words
};

// A button is entered in places too, under the same name, so a pointer step can name either kind.
struct ButtonScripts {
    std::map<std::string, ButtonEntry> buttons;
    std::map<std::string, PlaceEntry> places;
    std::map<std::string, Script> scenes;
    std::vector<Script> cases;
};

std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Between a scene or case line and its end, every line is kept as a step unchecked; a wrong verb
// shows only when step() runs it.
ButtonScripts readScripts(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    ButtonScripts scripts;
    std::optional<Script> open;  // the scene or case being read
    bool scene = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        const std::vector<std::string> words = wordsOf(line.substr(0, line.find('#')));
        if (words.empty()) continue;
        if (open && words[0] == "end") {
            if (scene) {
                scripts.scenes[open->name] = *open;
            } else {
                scripts.cases.push_back(*open);
            }
            open.reset();
        } else if (open) {
            open->steps.emplace_back(number, words);
        } else if (words[0] == "button" && words.size() == 8) {
            scripts.buttons[words[1]] = {words[2], words[3]};
            const double left = std::stod(words[4]), top = std::stod(words[5]);
            // A button is pointed at in its middle: left 100, top 200, width 40, height 20 gives
            // the place 120, 210.
            scripts.places[words[1]] = {words[2], left + std::stod(words[6]) / 2, top + std::stod(words[7]) / 2};
        } else if (words[0] == "place" && words.size() == 5) {
            scripts.places[words[1]] = {words[2], std::stod(words[3]), std::stod(words[4])};
        } else if ((words[0] == "scene" && words.size() == 2) || (words[0] == "case" && words.size() == 3)) {
            scene = words[0] == "scene";
            open = Script{words[1], scene ? "" : words[2], {}};
        } else if (words[0] != "window") {
            // Reached also by a button, place, scene or case line with the wrong number of words;
            // window lines are passed over.
            throw std::runtime_error(path + ":" + std::to_string(number) + ": cannot read this line");
        }
    }
    return scripts;
}

// Sorted because the order of the open windows is not part of the check: "b,a" gives a, b. An
// empty text gives an empty list.
std::vector<std::string> sortedList(const std::string& text)
{
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    std::sort(items.begin(), items.end());
    return items;
}

// One script on a fresh headless program, with the desktop's habit of giving a window that
// opens the keys.
class ScriptRun {
public:
    // Keeps a reference, so the scripts must outlive the run.
    explicit ScriptRun(const ButtonScripts& scripts) : scripts_(scripts) { giveKeys(&game_.program.form3); }

    void run(const Script& script)
    {
        for (const auto& [line, words] : script.steps) {
            SCOPED_TRACE(script.name + ", line " + std::to_string(line));
            step(words);
        }
    }

private:
    Window& form(const std::string& name)
    {
        Window* window = game_.program.window(name);
        if (window == nullptr) throw std::runtime_error("no window " + name);
        return *window;
    }

    // Null while the button's window is closed; a name that is not in the table throws.
    CommandButton* button(const std::string& name)
    {
        const ButtonEntry& entry = scripts_.buttons.at(name);
        Window& window = form(entry.form);
        if (!window.isOpen()) return nullptr;
        const std::size_t paren = entry.control.find('(');
        const std::string control = entry.control.substr(0, paren);
        // For Command1(0) the rest is "0)", and stoi stops at the bracket and gives 0. A control
        // without a bracket is looked up with index -1.
        const auto index = paren == std::string::npos ? -1 : std::stoi(entry.control.substr(paren + 1));
        return dynamic_cast<CommandButton*>(window.find(control, static_cast<std::int16_t>(index)));
    }

    void giveKeys(Window* window)
    {
        // The old window loses the keys before the new one gets them; one that has closed
        // meanwhile is told nothing.
        if (active_ != nullptr && active_ != window && active_->isOpen()) game_.toolkit.input(*active_, Input::activation(false));
        active_ = window;
        if (window != nullptr) game_.toolkit.input(*window, Input::activation(true));
    }

    // The pointer goes to the place first when it is elsewhere, with the buttons held, as a
    // real pointer must.
    const PlaceEntry& pointTo(const std::string& name)
    {
        const PlaceEntry& place = scripts_.places.at(name);
        // The form is compared as well, since the same numbers on another window are another
        // place.
        if (!pointer_ || pointer_->form != place.form || pointer_->x != place.x || pointer_->y != place.y) {
            send(place.form, Input::move(held_, place.x, place.y));
            pointer_ = place;
        }
        return place;
    }

    void send(const std::string& name, const Input& input)
    {
        Window& window = form(name);
        if (!window.isOpen()) return;
        // Taken before the input, so that a window the input opens can be told from those already
        // there. Input for a closed window is dropped.
        const std::vector<Window*> before = game_.toolkit.openWindows();
        game_.toolkit.input(window, input);
        for (Window* now : game_.toolkit.openWindows()) {
            if (std::find(before.begin(), before.end(), now) == before.end()) giveKeys(now);
        }
    }

    void step(const std::vector<std::string>& words)
    {
        const std::string& verb = words[0];
        if (verb == "down" || verb == "up") {
            const auto code = static_cast<std::int16_t>(std::stoi(words[1]));
            // The pointer moves before held_ changes: a move ahead of a press does not yet report
            // the new button, and one ahead of a release still does.
            const PlaceEntry& place = pointTo(words[2]);
            if (verb == "down") {
                held_ = static_cast<std::int16_t>(held_ | code);
                send(place.form, Input::press(code, place.x, place.y));
            } else {
                // With buttons 1 and 2 down held_ is 3, and releasing 1 leaves 2.
                held_ = static_cast<std::int16_t>(held_ & ~code);
                send(place.form, Input::release(code, place.x, place.y));
            }
        } else if (verb == "move") {
            pointTo(words[1]);
        } else if (verb == "key") {
            static const std::map<std::string, std::int16_t> kKeys{{"Tab", 9}, {"Return", 13}, {"space", 32}};
            // A key follows the window that has the keys, wherever the pointer is. It goes through
            // send() so that a window it opens takes the keys.
            if (active_ != nullptr && active_->isOpen()) send(game_.program.nameOf(*active_), Input::key(kKeys.at(words[1])));
        } else if (verb == "activate") {
            giveKeys(&form(words[1]));
        } else if (verb == "expect") {
            for (std::size_t i = 1; i < words.size(); ++i) expect(words[i]);
        } else {
            FAIL() << "unknown step " << verb;
        }
    }

    void expect(const std::string& field)
    {
        const std::size_t equals = field.find('=');
        const std::string what = field.substr(0, equals), value = field.substr(equals + 1);
        if (what == "pressed") {
            const CommandButton* wanted = value == "-" ? nullptr : button(value);
            EXPECT_EQ(game_.toolkit.pressedButton(), wanted) << field;
        } else if (what == "focus") {
            // Every button of an open window is checked, so the named one must show the focus and
            // all others must not.
            for (const auto& [name, entry] : scripts_.buttons) {
                const CommandButton* shown = button(name);
                if (shown == nullptr) continue;
                EXPECT_EQ(shown->window().showsFocus(*shown), name == value) << field << ": " << name;
            }
        } else if (what == "open") {
            std::vector<std::string> open;
            for (const Window* window : game_.toolkit.openWindows()) open.emplace_back(game_.program.nameOf(*window));
            std::sort(open.begin(), open.end());
            EXPECT_EQ(open, sortedList(value)) << field;
        } else if (what == "caption") {
            EXPECT_EQ(game_.program.form1.caption(), value);
        } else {
            ADD_FAILURE() << "unknown expectation " << field;
        }
    }

    const ButtonScripts& scripts_;
    testing::HeadlessGame game_;
    // May point to a window that has since closed, so isOpen() is asked before input goes to it as
    // the old holder of the keys.
    Window* active_ = nullptr;
    // Empty until the first pointer step, which therefore sends a move.
    std::optional<PlaceEntry> pointer_;
    std::int16_t held_ = 0;
};

TEST(ButtonScripts, EachScriptGivesTheClicksFocusAndPressedLooksItSays)
{
    const ButtonScripts scripts = readScripts(PANYON_BUTTON_SCRIPTS);
    // Without this a file with no cases would pass, as the loop would check nothing.
    ASSERT_GE(scripts.cases.size(), 10u);
    for (const Script& script : scripts.cases) {
        SCOPED_TRACE(script.name);
        ScriptRun run(scripts);
        // Looked up after the whole file is read, so a scene may stand below the cases that use
        // it; an unknown scene throws.
        run.run(scripts.scenes.at(script.scene));
        run.run(script);
    }
}

}  // namespace
}  // namespace panyon
