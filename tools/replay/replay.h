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
#include "tools/replay/script_runner.h"

namespace panyon::replay {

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
    void printStep(const executor::GatedTimer& step);
    void beginLine(JsonWriter& json, const char* event) const;
    void print(const std::string& line);

    std::ostream& out_;
    executor::Executor executor_;
    Program& program_;
    ScriptRunner runner_;
    std::int64_t line_ = 0;  // the script line being run; 0 while the program starts
};

}  // namespace panyon::replay
