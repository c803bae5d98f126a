// The recorder: writes the game being played as a replay script, line by line as it is
// played. At the model's doors it sees every input the model takes, every timer event and
// every random value drawn; it writes each input as its line (but the desktop handing a
// window the keyboard, which changes only how the focus looks), the time between them as
// waits, the values drawn as rand lines before the line that draws them, and, about once a
// second and at the end, checks of what the game holds. Whatever backend the program runs
// on, the script plays the same game in the replay tool, as long as the backend runs the
// toolkit's timetable as the replay tool does (platform/paced_clock.h on the desktop and the
// page).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit_watch.h"

namespace panyon {
class Program;
}

namespace panyon::replay {

struct Member;

class Recorder : public ToolkitWatch {
public:
    // Takes the text of whole lines, as they are to be written; false when it could not
    // write them, and then the recording stops (the game goes on).
    using Sink = std::function<bool(std::string_view lines)>;

    struct Checks {
        // How often the game's state is checked, in milliseconds of its clock; 0: at every
        // line that moves the clock.
        std::uint32_t everyMs = 1000;
        // The members checked: the heroine's place (while the battle window is open), HP,
        // experience, points and rank; empty for every member.
        std::vector<std::string> members = {"battle.ANT.Left", "battle.ANT.Top", "module1.trueHp", "module1.exp",
                                            "module1.totalPoint", "module1.rank"};
    };

    // Watches the program's toolkit from now on; call it before the program starts. The
    // header is written first, each of its lines as a comment.
    Recorder(Program& program, Sink sink, std::string_view header, Checks checks);
    Recorder(Program& program, Sink sink, std::string_view header) : Recorder(program, std::move(sink), header, Checks{}) {}
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The sink has refused lines: nothing more is recorded.
    bool stopped() const { return stopped_; }

    // ToolkitWatch
    void inputBegins(Window& window, const Input& input) override;
    void timerEventBegins(Timer& timer) override;
    void eventEnds() override;
    void randomDrawn(float value) override;
    void momentOver() override;

private:
    // The lines that bring the script up to the clock reading `to`: the values drawn so far,
    // then the wait.
    void catchUp(std::uint32_t to);
    void addChecks(bool always);
    void write();
    std::string inputLine(Window& window, const Input& input) const;

    Program& program_;
    Sink sink_;
    std::uint32_t everyMs_;
    std::vector<const Member*> checked_;
    std::string out_;                 // lines not yet handed to the sink
    std::vector<float> draws_;        // values drawn since the last rand line
    std::uint32_t start_;             // the clock reading when the recording started
    std::uint32_t written_;           // the clock reading the script's waits have reached
    std::uint32_t pending_;           // the clock reading of the last timer event not yet caught up with
    std::uint32_t lastChecks_;        // the clock reading of the last checks
    int depth_ = 0;                   // events begun and not ended
    bool inInput_ = false;            // the outermost event is an input
    std::uint32_t inputAt_ = 0;
    std::string inputLine_;
    bool finished_ = false;           // the program has ended and the end is written
    bool stopped_ = false;
};

// The first lines of a recording (each becomes a comment): what it is, where (the desktop,
// the page) and when it was made, and how to watch it.
std::string recordingHeader(std::string_view where, std::time_t now);

}  // namespace panyon::replay
