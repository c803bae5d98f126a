// The replay: the whole program on the headless backend, driven by a script, printing a
// JSON line after every gated timer step and for every beep, message box and the end.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/toolkit.h"
#include "screens/window_set.h"
#include "tools/replay/json.h"
#include "tools/replay/script.h"

namespace panyon::replay {

// Exit statuses of the tool.
inline constexpr int kExitDone = 0;            // the script ran to its end
inline constexpr int kExitBadScript = 2;       // a line cannot be read or run
inline constexpr int kExitOutOfRandom = 3;     // a draw found no scripted random value left

// The clock reading when the program starts, in milliseconds.
inline constexpr std::uint32_t kStartClock = 100000;

struct ScriptLine {
    int number;  // from 1
    Command command;
};

// Reads a whole script. Throws ScriptError with the line number in its message.
std::vector<ScriptLine> readScript(std::istream& in);

class Replay {
public:
    explicit Replay(std::ostream& out);
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Starts the program, runs the script and returns the tool's exit status; a script
    // error goes to err as "line N: message".
    int run(const std::vector<ScriptLine>& script, std::ostream& err);

private:
    // The backend, told when the program ends so the end is printed as it happens.
    class Backend : public HeadlessBackend {
    public:
        explicit Backend(Replay& replay) : replay_(replay) {}
        void quit(int status) override;

    private:
        Replay& replay_;
    };
    struct TimerProbe;

    void execute(const Command& command);
    void checkControls(const std::vector<ScriptLine>& script);
    Window& form(int number);
    Window& openForm(int number);
    const char* formName(const Window& window) const;
    // Puts a probe around the handler of every timer not yet probed in the open windows.
    void probeTimers();
    void printStep(const std::string& window, const std::string& timer);
    void beginLine(JsonWriter& json, const char* event) const;
    void writeBattle(JsonWriter& json) const;
    void print(const std::string& line);

    std::ostream& out_;
    Backend backend_;
    Toolkit toolkit_;
    WindowSet windows_;
    int line_ = 0;                // the script line being run; 0 while the program starts
    int endLine_ = 0;             // the line at which the program ended, or 0
    std::string runningTimer_;    // the timer whose event is being handled, if any
};

}  // namespace panyon::replay
