// The replay: the whole program on the headless backend, driven by a script, printing a
// JSON line after every gated timer step and for every beep, message box and the end.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/executor/executor.h"
#include "tools/replay/json.h"
#include "tools/replay/script.h"

namespace panyon::replay {

// Exit statuses of the tool.
inline constexpr int kExitDone = 0;            // the script ran to its end
inline constexpr int kExitBadScript = 2;       // a line cannot be read or run
inline constexpr int kExitOutOfRandom = 3;     // a draw found no scripted random value left
inline constexpr int kExitInputOutput = 4;     // standard input could not be read or standard output written

// The clock reading when the program starts, in milliseconds.
inline constexpr std::uint32_t kStartClock = 100000;

class Replay {
public:
    explicit Replay(std::ostream& out);
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Starts the program, runs the script and returns the tool's exit status; a script
    // error goes to err as "line N: message". Once the output stream has gone bad the run
    // stops with kExitInputOutput, saying nothing: what failed is the stream's to tell.
    int run(const std::vector<ScriptLine>& script, std::ostream& err);

private:
    void execute(const Command& command);
    void checkControls(const std::vector<ScriptLine>& script);
    Window& openForm(int number);
    void printStep(const executor::GatedTimer& step);
    void beginLine(JsonWriter& json, const char* event) const;
    void writeBattle(JsonWriter& json) const;
    void print(const std::string& line);

    std::ostream& out_;
    executor::Executor executor_;
    Program& program_;
    std::int64_t line_ = 0;     // the script line being run; 0 while the program starts
    std::int64_t endLine_ = 0;  // the line at which the program ended, or 0
};

}  // namespace panyon::replay
