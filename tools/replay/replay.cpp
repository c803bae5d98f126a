#include "tools/replay/replay.h"

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>
#include <variant>

#include "tools/replay/json.h"

namespace panyon::replay {

namespace {

constexpr const char* kProgramTitle = "ぱにょんげえむ";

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

}  // namespace

// --- Reading the script ----------------------------------------------------------------------

std::vector<ScriptLine> readScript(std::istream& in)
{
    std::vector<ScriptLine> script;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        try {
            if (std::optional<Command> command = parseLine(text)) script.push_back({number, std::move(*command)});
        } catch (const ScriptError& error) {
            throw ScriptError("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return script;
}

// --- Probing the timers ------------------------------------------------------------------------

// Stands in for a timer's handler: runs it, and prints the state when the event passed the
// tick gate. A gated step always stores a new clock reading in lastTick (the reading is
// more than 50 ms past the old one), so a change of lastTick marks a step that ran.
struct Replay::TimerProbe {
    Replay* replay;
    std::string window;
    std::string timer;
    std::function<void()> handler;

    void operator()() const
    {
        const std::int32_t before = replay->windows_.module1.lastTick;
        replay->runningTimer_ = window + " " + timer;
        handler();
        replay->runningTimer_.clear();
        // The step may have closed its window; the timer itself lives until the event ends.
        if (replay->windows_.module1.lastTick != before) replay->printStep(window, timer);
        // The step may have shown a window whose timers are still bare.
        replay->probeTimers();
    }
};

void Replay::probeTimers()
{
    for (Window* window : toolkit_.openWindows()) {
        for (const auto& control : window->controls()) {
            auto* timer = dynamic_cast<Timer*>(control.get());
            if (timer == nullptr || !timer->TimerEvent || timer->TimerEvent.target<TimerProbe>() != nullptr) continue;
            const auto index = static_cast<std::size_t>(timer->index());
            std::string name = timer->index() < 0 ? timer->name() : elementName(timer->name(), index);
            timer->TimerEvent = TimerProbe{this, formName(*window), std::move(name), std::move(timer->TimerEvent)};
        }
    }
}

// --- The program -----------------------------------------------------------------------------------

void Replay::Backend::quit(int status)
{
    HeadlessBackend::quit(status);
    replay_.endLine_ = replay_.line_;
    JsonWriter json;
    replay_.beginLine(json, "end");
    json.key("status").integer(status);
    json.endObject();
    replay_.print(json.text());
}

Replay::Replay(std::ostream& out) : out_(out), backend_(*this), toolkit_(backend_, kProgramTitle), windows_(toolkit_)
{
    backend_.attach(toolkit_);
    backend_.setClock(kStartClock);
    toolkit_.random().setStrict(true);
    backend_.onBeep = [this] {
        JsonWriter json;
        beginLine(json, "beep");
        json.endObject();
        print(json.text());
    };
    backend_.onMessageBox = [this](const HeadlessBackend::MessageBox& box) {
        JsonWriter json;
        beginLine(json, "msgbox");
        json.key("title").string(box.title);
        json.key("text").string(box.text);
        json.endObject();
        print(json.text());
    };
}

Window& Replay::form(int number)
{
    Window* const forms[] = {&windows_.form1, &windows_.form2, &windows_.form3,
                             &windows_.form4, &windows_.form5, &windows_.form6};
    return *forms[number - 1];
}

const char* Replay::formName(const Window& window) const
{
    const Window* const forms[] = {&windows_.form1, &windows_.form2, &windows_.form3,
                                   &windows_.form4, &windows_.form5, &windows_.form6};
    static const char* const names[] = {"Form1", "Form2", "Form3", "Form4", "Form5", "Form6"};
    for (int i = 0; i < 6; ++i) {
        if (forms[i] == &window) return names[i];
    }
    return "?";
}

Window& Replay::openForm(int number)
{
    Window& window = form(number);
    if (toolkit_.ended()) {
        throw ScriptError("the program has ended (at line " + std::to_string(endLine_) + "), so " +
                          formName(window) + " is not open");
    }
    if (!window.isOpen()) throw ScriptError(std::string(formName(window)) + " is not open");
    return window;
}

// Every control a click names must be a button of that window's design, whether or not
// the window is open yet: a misspelt name is found before anything runs.
void Replay::checkControls(const std::vector<ScriptLine>& script)
{
    for (const ScriptLine& line : script) {
        const auto* click = std::get_if<ClickCommand>(&line.command);
        if (click == nullptr) continue;
        const Window& window = form(click->form);
        const std::string where = " on " + std::string(formName(window));
        bool named = false, array = false;
        const ControlDesign* found = nullptr;
        for (const ControlDesign& design : window.controlDesigns()) {
            if (click->control.name != design.name) continue;
            named = true;
            array = array || design.index >= 0;
            if (design.index == click->control.index) found = &design;
        }
        std::string problem;
        if (!named) {
            problem = "no control " + click->control.name + where;
        } else if (found == nullptr && click->control.index < 0) {
            problem = click->control.name + where + " is a control array: name an element, as " +
                      elementName(click->control.name, 0);
        } else if (found == nullptr && !array) {
            problem = click->control.name + where + " is not a control array";
        } else if (found == nullptr) {
            problem = "no element " + click->control.text() + where;
        } else if (found->kind != ControlKind::Button) {
            problem = click->control.text() + where + " is not a button";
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
    windows_.start();
    probeTimers();
    for (const ScriptLine& line : script) {
        line_ = line.number;
        runningTimer_.clear();
        try {
            execute(line.command);
            probeTimers();
        } catch (const ScriptError& error) {
            out_.flush();
            err << "panyon-replay: line " << line.number << ": " << error.what() << '\n';
            return kExitBadScript;
        } catch (const RandomQueueEmpty&) {
            out_.flush();
            err << "panyon-replay: line " << line.number << ": out of random values: "
                << (runningTimer_.empty() ? std::string("a handler") : "the " + runningTimer_ + " step")
                << " at clock " << backend_.clock() << " made draw " << toolkit_.random().draws()
                << ", but the script's rand lines give only " << toolkit_.random().draws() - 1 << " values\n";
            return kExitOutOfRandom;
        }
    }
    out_.flush();
    return kExitDone;
}

void Replay::execute(const Command& command)
{
    if (const auto* rand = std::get_if<RandCommand>(&command)) {
        toolkit_.random().queue(rand->values);
    } else if (const auto* wait = std::get_if<WaitCommand>(&command)) {
        backend_.advance(wait->ms);
    } else if (const auto* mouse = std::get_if<MouseCommand>(&command)) {
        Window& window = openForm(mouse->form);
        switch (mouse->kind) {
        case MouseKind::Move: toolkit_.mouseMove(window, mouse->buttons, 0, mouse->x, mouse->y); break;
        case MouseKind::Down: toolkit_.mouseDown(window, mouse->buttons, 0, mouse->x, mouse->y); break;
        case MouseKind::Up: toolkit_.mouseUp(window, mouse->buttons, 0, mouse->x, mouse->y); break;
        }
    } else if (const auto* key = std::get_if<KeyCommand>(&command)) {
        toolkit_.keyDown(openForm(key->form), key->code, 0);
    } else if (const auto* click = std::get_if<ClickCommand>(&command)) {
        Window& window = openForm(click->form);
        // checkControls has made sure the design names a button here.
        auto* button = dynamic_cast<CommandButton*>(window.find(click->control.name, click->control.index));
        if (button == nullptr) throw ScriptError("no button " + click->control.text() + " on " + formName(window));
        toolkit_.click(*button);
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
    json.key("clock").integer(backend_.clock());
}

void Replay::printStep(const std::string& window, const std::string& timer)
{
    const Module1& m = windows_.module1;
    const Form1& b = windows_.form1;
    JsonWriter json;
    beginLine(json, "step");
    json.key("window").string(window);
    json.key("timer").string(timer);

    json.key("open").beginArray();
    for (const Window* open : toolkit_.openWindows()) json.string(formName(*open));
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
    const Form1& b = windows_.form1;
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
