#include "tools/replay/replay.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <variant>

#include "tools/replay/json.h"

namespace panyon::replay {

namespace {

// The places and sizes of a control, as the rules read them.
void writePlace(JsonWriter& json, const Control& control)
{
    json.key("Left").number(control.left());
    json.key("Top").number(control.top());
    json.key("Width").number(control.width());
    json.key("Height").number(control.height());
}

void writePicture(JsonWriter& json, const PictureBox& picture)
{
    json.key("Picture");
    if (picture.picture()) {
        json.string(picture.picture()->resource);
    } else {
        json.null();
    }
}

void writeBar(JsonWriter& json, const char* name, const ProgressBar& bar)
{
    json.key(name).beginObject();
    json.key("Max").number(bar.max());
    json.key("Value").number(bar.value());
    json.endObject();
}

void writeTimer(JsonWriter& json, const char* name, const Timer& timer)
{
    json.key(name).beginObject();
    json.key("Enabled").boolean(timer.enabled());
    json.key("Interval").integer(timer.interval());
    json.endObject();
}

// An element of a control array as the rules name it: TEKI(8).
std::string elementName(std::string_view name, std::size_t index)
{
    return std::string(name) + "(" + std::to_string(index) + ")";
}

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

}  // namespace

// --- The program -----------------------------------------------------------------------------------

Replay::Replay(std::ostream& out) : out_(out), executor_(kStartClock), program_(executor_.program)
{
    HeadlessBackend& backend = executor_.backend;
    program_.toolkit.random().setStrict(true);
    backend.onQuit = [this](int status) {
        endLine_ = line_;
        JsonWriter json;
        beginLine(json, "end");
        json.key("status").integer(status);
        json.endObject();
        print(json.text());
    };
    backend.onBeep = [this] {
        JsonWriter json;
        beginLine(json, "beep");
        json.endObject();
        print(json.text());
    };
    backend.onMessageBox = [this](const HeadlessBackend::MessageBox& box) {
        JsonWriter json;
        beginLine(json, "msgbox");
        json.key("title").string(box.title);
        json.key("text").string(box.text);
        json.endObject();
        print(json.text());
    };
    executor_.onGatedStep = [this](const executor::GatedTimer& step) { printStep(step); };
    // A wait of days would go on stepping with nobody to read the lines.
    executor_.stopAdvance = [this] { return !out_; };
}

Window& Replay::openForm(int number)
{
    Window& window = program_.window(number);
    if (program_.toolkit.ended()) {
        throw ScriptError("the program has ended (at line " + std::to_string(endLine_) + "), so " +
                          program_.nameOf(window) + " is not open");
    }
    if (!window.isOpen()) throw ScriptError(std::string(program_.nameOf(window)) + " is not open");
    return window;
}

// Every control a click names must be a button of that window's design, whether or not
// the window is open yet: a misspelt name is found before anything runs.
void Replay::checkControls(const std::vector<ScriptLine>& script)
{
    for (const ScriptLine& line : script) {
        const auto* click = std::get_if<ClickCommand>(&line.command);
        if (click == nullptr) continue;
        const Window& window = program_.window(click->form);
        const std::string where = " on " + std::string(program_.nameOf(window));
        bool named = false, array = false;
        const ControlDesign* found = nullptr;
        for (const ControlDesign& design : window.controlDesigns()) {
            if (click->control.name != design.name) continue;
            named = true;
            array = array || design.index >= 0;
            if (design.index == click->control.index) found = &design;
        }
        std::string problem;
        const std::string name = shownName(click->control.name);
        if (!named) {
            problem = "no control " + name + where;
        } else if (found == nullptr && click->control.index < 0) {
            problem = name + where + " is a control array: name an element, as " + elementName(name, 0);
        } else if (found == nullptr && !array) {
            problem = name + where + " is not a control array";
        } else if (found == nullptr) {
            problem = "no element " + shownControl(click->control) + where;
        } else if (found->kind != ControlKind::Button) {
            problem = shownControl(click->control) + where + " is not a button";
        }
        if (!problem.empty()) throw ScriptError("line " + std::to_string(line.number) + ": " + problem);
    }
}

int Replay::run(const std::vector<ScriptLine>& script, std::ostream& err)
{
    try {
        checkControls(script);
    } catch (const ScriptError& error) {
        err << "panyon-replay: " << error.what() << '\n';
        return kExitBadScript;
    }
    executor_.start();
    if (!out_) return kExitInputOutput;
    for (const ScriptLine& line : script) {
        line_ = line.number;
        try {
            execute(line.command);
            if (!out_) return kExitInputOutput;
        } catch (const ScriptError& error) {
            out_.flush();
            err << "panyon-replay: line " << line.number << ": " << error.what() << '\n';
            return kExitBadScript;
        } catch (const RandomQueueEmpty&) {
            out_.flush();
            const std::string& timer = executor_.runningTimer();
            err << "panyon-replay: line " << line.number << ": out of random values: "
                << (timer.empty() ? std::string("a handler") : "the " + timer + " step") << " at clock "
                << executor_.backend.clock() << " made draw " << program_.toolkit.random().draws()
                << ", but the script's rand lines give only " << program_.toolkit.random().draws() - 1 << " values\n";
            return kExitOutOfRandom;
        }
    }
    out_.flush();
    return out_ ? kExitDone : kExitInputOutput;
}

// Each command becomes an action of the executor; the windows a line names must be open.
void Replay::execute(const Command& command)
{
    using executor::Deliver;
    if (const auto* rand = std::get_if<RandCommand>(&command)) {
        executor_.run(executor::QueueRandom{rand->values});
    } else if (const auto* wait = std::get_if<WaitCommand>(&command)) {
        executor_.run(executor::AdvanceClock{wait->ms});
    } else if (const auto* mouse = std::get_if<MouseCommand>(&command)) {
        Window& window = openForm(mouse->form);
        switch (mouse->kind) {
        case MouseKind::Move: executor_.run(Deliver{&window, Input::move(mouse->buttons, mouse->x, mouse->y)}); break;
        case MouseKind::Down: executor_.run(Deliver{&window, Input::press(mouse->buttons, mouse->x, mouse->y)}); break;
        case MouseKind::Up: executor_.run(Deliver{&window, Input::release(mouse->buttons, mouse->x, mouse->y)}); break;
        }
    } else if (const auto* key = std::get_if<KeyCommand>(&command)) {
        executor_.run(Deliver{&openForm(key->form), Input::key(key->code)});
    } else if (const auto* click = std::get_if<ClickCommand>(&command)) {
        Window& window = openForm(click->form);
        // checkControls has made sure the design names a button here.
        auto* button = dynamic_cast<CommandButton*>(window.find(click->control.name, click->control.index));
        if (button == nullptr) {
            throw ScriptError("no button " + shownControl(click->control) + " on " + program_.nameOf(window));
        }
        executor_.run(Deliver{&window, Input::click(*button)});
    }
}

// --- Printing ---------------------------------------------------------------------------------------

void Replay::print(const std::string& line)
{
    out_ << line << '\n';
}

void Replay::beginLine(JsonWriter& json, const char* event) const
{
    json.beginObject();
    json.key("event").string(event);
    json.key("line").integer(line_);
    json.key("clock").integer(executor_.backend.clock());
}

void Replay::printStep(const executor::GatedTimer& step)
{
    const Module1& m = program_.module1;
    const Form1& b = program_.form1;
    JsonWriter json;
    beginLine(json, "step");
    json.key("window").string(step.window);
    json.key("timer").string(step.timer);

    json.key("open").beginArray();
    for (const Window* open : program_.toolkit.openWindows()) json.string(program_.nameOf(*open));
    json.endArray();

    json.key("module1").beginObject();
    json.key("shownHp").integer(m.shownHp);
    json.key("trueHp").integer(m.trueHp);
    json.key("maxHp").integer(m.maxHp);
    json.key("exp").integer(m.exp);
    json.key("expNext").integer(m.expNext);
    json.key("level").integer(m.level);
    json.key("expPending").integer(m.expPending);
    json.key("rank").integer(m.rank);
    json.key("bossPic").integer(m.bossPic);
    json.key("crlf").string(m.crlf);
    json.key("totalPoint").integer(m.totalPoint);
    json.key("firing").integer(m.firing);
    json.key("lastTick").integer(m.lastTick);
    json.endObject();

    json.key("form1").beginObject();
    json.key("idleTicks").integer(b.idleTicks);
    json.key("shotSpeed").integer(b.shotSpeed);
    json.key("tickCount").integer(b.tickCount);
    json.key("hurtTicks").integer(b.hurtTicks);
    json.key("blink").integer(b.blink);
    json.key("damage").integer(b.damage);
    json.key("damRise").integer(b.damRise);
    json.key("enemiesLeft").integer(b.enemiesLeft);
    json.key("bossHp").integer(b.bossHp);
    json.key("bossDx").integer(b.bossDx);
    json.key("bossDy").integer(b.bossDy);
    json.key("shotMax").integer(b.shotMax);
    json.endObject();

    json.key("battle");
    if (b.isOpen()) {
        writeBattle(json);
    } else {
        json.null();
    }
    json.endObject();
    print(json.text());
}

void Replay::writeBattle(JsonWriter& json) const
{
    const Form1& b = program_.form1;
    json.beginObject();
    json.key("Caption").string(b.caption());

    json.key("ANT").beginObject();
    writePlace(json, *b.ANT);
    writePicture(json, *b.ANT);
    json.endObject();
    for (std::size_t i = 0; i < b.TEKI.size(); ++i) {
        const PictureBox& enemy = *b.TEKI(static_cast<int>(i));
        json.key(elementName("TEKI", i)).beginObject();
        writePlace(json, enemy);
        if (i == 8) writePicture(json, enemy);  // the boss takes its picture at the switch
        json.endObject();
    }
    for (std::size_t j = 0; j < b.tama.size(); ++j) {
        json.key(elementName("tama", j)).beginObject();
        writePlace(json, *b.tama(static_cast<int>(j)));
        json.endObject();
    }
    json.key("dam").beginObject();
    writePlace(json, *b.dam);
    json.key("Caption").string(b.dam->caption());
    json.endObject();
    json.key("Waku").beginObject();
    writePlace(json, *b.Waku);
    json.key("Caption").string(b.Waku->caption());
    json.endObject();
    json.key("HPH").beginObject();
    json.key("Caption").string(b.HPH->caption());
    json.endObject();
    writeBar(json, "LIFE", *b.LIFE);
    writeBar(json, "EXB", *b.EXB);
    writeBar(json, "HIT", *b.HIT);
    writeTimer(json, "Timer1", *b.Timer1);
    writeTimer(json, "Timer2", *b.Timer2);
    json.endObject();
}

}  // namespace panyon::replay
