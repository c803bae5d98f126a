// panyon-replay: plays a script of input events and random values through the headless
// program and prints a JSON line after every timer step. The README describes the script
// and the output.
#include <iostream>
#include <string_view>
#include <unistd.h>

#include "tools/replay/replay.h"
#include "tools/replay/standard_streams.h"

// Reads the whole script before any of it runs, so a script that cannot be read produces no step
// lines.
int main(int argc, char** argv)
{
    using namespace panyon::replay;
    writeFailuresInsteadOfSignals();
    if (argc > 1) {
        const bool help = argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h");
        (help ? std::cout : std::cerr)
            << "usage: panyon-replay < SCRIPT\n"
               "Runs the game headless from start-up, driven by the script on standard input,\n"
               "and prints one JSON object a line on standard output (see the replay tool in the README).\n";
        // Output is buffered, so a failed write may show only after the flush; the test below
        // depends on it.
        std::cout.flush();
        if (help && !std::cout) {
            std::cerr << "panyon-replay: could not write standard output\n";
            return kExitInputOutput;
        }
        return help ? 0 : 1;
    }
    // The buffers are declared before the streams that point to them, and so outlive them.
    DescriptorInput input(STDIN_FILENO);
    DescriptorOutput output(STDOUT_FILENO);
    std::istream in(&input);
    std::ostream out(&output);
    const auto inputFailed = [&] {
        std::cerr << "panyon-replay: could not read standard input: " << describeStreamError(input.error()) << '\n';
        return kExitInputOutput;
    };

    std::vector<ScriptLine> script;
    try {
        script = readScript(in);
    } catch (const ScriptError& error) {
        // Input that broke off can also look like a bad script, so the read error is reported
        // first.
        if (input.error() != 0) return inputFailed();
        std::cerr << "panyon-replay: " << error.what() << '\n';
        return kExitBadScript;
    }
    // A read error may look like an ordinary end of input to readScript, which then returns
    // normally with a shortened script.
    if (input.error() != 0) return inputFailed();
    int status = kExitDone;
    {
        Replay replay(out);
        status = replay.run(script, std::cerr);
    }
    out.flush();
    // A failed write overrides whatever status the run gave.
    if (output.error() != 0) {
        std::cerr << "panyon-replay: could not write standard output: " << describeStreamError(output.error()) << '\n';
        return kExitInputOutput;
    }
    return status;
}
