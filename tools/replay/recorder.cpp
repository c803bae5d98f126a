#include "tools/replay/recorder.h"

#include "screens/program.h"
#include "tools/replay/json.h"
#include "tools/replay/members.h"
#include "tools/replay/script_runner.h"

namespace panyon::replay {

namespace {

// rand lines hold this many values each, to keep them readable.
constexpr std::size_t kValuesPerRandLine = 16;

std::string controlText(const Control& control)
{
    return control.index() < 0 ? control.name() : control.name() + "(" + std::to_string(control.index()) + ")";
}

bool oneButton(std::int16_t button) { return button == 1 || button == 2 || button == 4; }

}  // namespace

Recorder::Recorder(Program& program, Sink sink, std::string_view header, Checks checks)
    : program_(program), sink_(std::move(sink)), everyMs_(checks.everyMs)
{
    if (checks.members.empty()) {
        for (const Member& member : members()) {
            // The stamp of the last step is a reading of the clock, which in a replay counts
            // from the replay's own start: it is the same only where the two starts are.
            if (member.name == "module1.lastTick" && program_.toolkit.timeGetTime() != kStartClock) continue;
            checked_.push_back(&member);
        }
    } else {
        for (const std::string& name : checks.members) {
            if (const Member* member = findMember(name)) checked_.push_back(member);
        }
    }
    written_ = pending_ = lastChecks_ = start_ = program_.toolkit.timeGetTime();
    std::size_t at = 0;
    while (at < header.size()) {
        const std::size_t end = header.find('\n', at);
        out_ += "# ";
        out_ += header.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        out_ += '\n';
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    write();
    program_.toolkit.setWatch(this);
}

Recorder::~Recorder()
{
    program_.toolkit.setWatch(nullptr);
    if (finished_ || stopped_) return;
    // The program did not end through the game (its window system went first): what was
    // played is caught up with and checked.
    catchUp(pending_);
    addChecks(true);
    write();
}

void Recorder::inputBegins(Window& window, const Input& input)
{
    if (depth_++ > 0 || finished_) return;
    inInput_ = true;
    inputAt_ = program_.toolkit.timeGetTime();
    inputLine_ = inputLine(window, input);
}

void Recorder::timerEventBegins(Timer& /*timer*/)
{
    if (depth_++ > 0 || finished_) return;
    inInput_ = false;
    const std::uint32_t now = program_.toolkit.timeGetTime();
    if (now == pending_) return;
    // Every event up to the last one is over: the script catches up with it, so a program
    // killed now loses at most the events of this moment.
    catchUp(pending_);
    addChecks(false);
    write();
    pending_ = now;
}

void Recorder::eventEnds()
{
    if (--depth_ > 0 || finished_) return;
    // The desktop handing the keyboard to a window or taking it away changes only how the
    // focus looks, which a replay does not show: it has no line.
    if (inInput_ && !inputLine_.empty()) {
        catchUp(inputAt_);
        out_ += inputLine_;
        out_ += '\n';
        pending_ = inputAt_;
        addChecks(false);
    }
    if (program_.toolkit.ended()) {
        catchUp(pending_);
        addChecks(true);
        out_ += "# the program ended with status " + std::to_string(program_.toolkit.exitStatus()) + "\n";
        finished_ = true;
    }
    if (inInput_ || finished_) write();
}

// The events of the moment are over: the script catches up with them now, so a program
// killed before the next event loses none of them.
void Recorder::momentOver()
{
    if (depth_ > 0 || finished_ || (pending_ == written_ && draws_.empty())) return;
    catchUp(pending_);
    addChecks(false);
    write();
}

void Recorder::randomDrawn(float value)
{
    if (!finished_) draws_.push_back(value);
}

void Recorder::catchUp(std::uint32_t to)
{
    for (std::size_t first = 0; first < draws_.size(); first += kValuesPerRandLine) {
        out_ += "rand";
        for (std::size_t i = first; i < draws_.size() && i < first + kValuesPerRandLine; ++i) {
            out_ += ' ';
            out_ += jsonFloat(draws_[i]);
        }
        out_ += '\n';
    }
    draws_.clear();
    // The clock wraps: the wait is the difference of two readings, taken the same way.
    const std::uint32_t wait = to - written_;
    if (wait > 0) out_ += "wait " + std::to_string(wait) + "\n";
    written_ = to;
}

void Recorder::addChecks(bool always)
{
    if (!always && everyMs_ > 0 && written_ - lastChecks_ < everyMs_) return;
    lastChecks_ = written_;
    const bool battleOpen = program_.form1.isOpen();
    for (const Member* member : checked_) {
        if (member->ofBattle() && !battleOpen) continue;
        // The clock as the replay's clock reads at this line: the lines catch up with the
        // events of a moment only once the clock has moved past it.
        const std::string value =
            member->name == "clock" ? std::to_string(kStartClock + (written_ - start_)) : member->text(program_);
        out_ += "check " + member->name + " " + value + "\n";
    }
}

void Recorder::write()
{
    if (out_.empty() || stopped_) return;
    if (!sink_(out_)) stopped_ = true;
    out_.clear();
}

std::string Recorder::inputLine(Window& window, const Input& input) const
{
    const std::string form = program_.nameOf(window);
    // The model has held the place to the pointer's reach, a float's worth.
    const std::string place = " " + jsonFloat(static_cast<float>(input.x)) + " " + jsonFloat(static_cast<float>(input.y));
    switch (input.kind) {
    case InputKind::MouseDown:
        if (oneButton(input.button)) return "down " + form + " " + std::to_string(input.button) + place;
        break;
    case InputKind::MouseUp:
        if (oneButton(input.button)) return "up " + form + " " + std::to_string(input.button) + place;
        break;
    case InputKind::MouseMove:
        if (input.held >= 0 && input.held <= 7) {
            return "move " + form + place + (input.held != 0 ? " " + std::to_string(input.held) : "");
        }
        break;
    case InputKind::KeyDown:
        if (input.keyCode >= 1 && input.keyCode <= 255 && input.shift >= 0 && input.shift <= 7) {
            return "key " + form + " " + std::to_string(input.keyCode) +
                   (input.shift != 0 ? " " + std::to_string(input.shift) : "");
        }
        break;
    case InputKind::Click: return "click " + form + " " + controlText(*input.clicked);
    case InputKind::CloseRequest: return "close " + form;
    case InputKind::WindowLost: return "lost " + form;
    case InputKind::Activation: return "";
    }
    // Nothing a backend hands the model comes here; were it to, the script says so where
    // it happened.
    return "# an input the replay language has no line for: kind " + std::to_string(static_cast<int>(input.kind)) +
           ", button " + std::to_string(input.button) + ", held " + std::to_string(input.held) + ", key " + std::to_string(input.keyCode) + ", shift " +
           std::to_string(input.shift);
}

std::string recordingHeader(std::string_view where, std::time_t now)
{
    std::tm local{};
    ::localtime_r(&now, &local);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
    return "ぱにょんげえむ replay, recorded " + std::string(where) + " on " + when +
           "\nwatch it with: panyongame --play FILE [--speed N], or drop it on the page; check it with: "
           "panyon-replay < FILE";
}

}  // namespace panyon::replay
