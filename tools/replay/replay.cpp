/*
 * Plays a parsed script against the program and prints its events as JSON lines. The runner
 * carries out each command: an input comes back through the deliver callback to the executor,
 * while a wait is returned for the executor to advance the clock by. Printing happens inside those
 * calls, from callbacks set in the constructor. They read line_, so it has to be set before a
 * script line runs.
 */
#include "tools/replay/replay.h"

#include <optional>
#include <ostream>

#include "tools/replay/json.h"
#include "tools/replay/members.h"

namespace panyon::replay {

// --- The program -----------------------------------------------------------------------------------

Replay::Replay(std::ostream& out)
    : out_(out), executor_(kStartClock), program_(executor_.program), runner_(executor_.program)
{
    runner_.deliver = [this](Window& window, const Input& input) { executor_.run(executor::Deliver{&window, input}); };
    HeadlessBackend& backend = executor_.backend;
    program_.toolkit.random().setStrict(true);
    backend.onQuit = [this](int status) {
        runner_.programEnded(line_);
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

// Control names are checked over the whole script first, so a bad one ends the run before the
// program has started or printed anything.
int Replay::run(const std::vector<ScriptLine>& script, std::ostream& err)
{
    try {
        runner_.checkControls(script);
    } catch (const ScriptError& error) {
        err << "panyon-replay: " << error.what() << '\n';
        return kExitBadScript;
    }
    executor_.start();
    if (!out_) return kExitInputOutput;
    for (const ScriptLine& line : script) {
        line_ = line.number;
        try {
            if (const std::optional<std::uint64_t> wait = runner_.run(line.command)) {
                executor_.run(executor::AdvanceClock{*wait});
            }
            // A wait cut short by stopAdvance returns like a finished one, so the stream is tested
            // after each line.
            if (!out_) return kExitInputOutput;
        } catch (const CheckMismatch& mismatch) {
            // Flushed first, so that the events leading up to the failure come out ahead of the
            // message when both streams go to one place.
            out_.flush();
            err << "panyon-replay: line " << line.number << ": " << mismatch.message << '\n';
            return kExitCheckFailed;
        } catch (const ScriptError& error) {
            out_.flush();
            err << "panyon-replay: line " << line.number << ": " << error.what() << '\n';
            return kExitBadScript;
        } catch (const RandomQueueEmpty&) {
            out_.flush();
            err << "panyon-replay: line " << line.number << ": "
                << outOfRandomMessage(executor_.runningTimer(), executor_.backend.clock(), program_.toolkit.random().draws())
                << '\n';
            return kExitOutOfRandom;
        }
    }
    // A write error may show only when the buffer is emptied, so the flush comes before the test
    // that picks the exit status.
    out_.flush();
    return out_ ? kExitDone : kExitInputOutput;
}

// --- Printing ---------------------------------------------------------------------------------------

void Replay::print(const std::string& line)
{
    out_ << line << '\n';
}

// Leaves the object open: the caller adds its own fields, then has to call endObject before it
// prints the text.
void Replay::beginLine(JsonWriter& json, const char* event) const
{
    json.beginObject();
    json.key("event").string(event);
    json.key("line").integer(line_);
    json.key("clock").integer(executor_.backend.clock());
}

void Replay::printStep(const executor::GatedTimer& step)
{
    JsonWriter json;
    beginLine(json, "step");
    json.key("window").string(step.window);
    json.key("timer").string(step.timer);
    writeStepMembers(json, program_);
    json.endObject();
    print(json.text());
}

}  // namespace panyon::replay
