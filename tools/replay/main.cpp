// panyon-replay: plays a script of input events and random values through the headless
// program and prints a JSON line after every timer step. The README describes the script
// and the output.
#include <iostream>
#include <string_view>

#include "tools/replay/replay.h"

int main(int argc, char** argv)
{
    using namespace panyon::replay;
    if (argc > 1) {
        const bool help = argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h");
        (help ? std::cout : std::cerr)
            << "usage: panyon-replay < SCRIPT\n"
               "Runs the game headless from start-up, driven by the script on standard input,\n"
               "and prints one JSON object a line on standard output (see the replay tool in the README).\n";
        return help ? 0 : 1;
    }
    std::vector<ScriptLine> script;
    try {
        script = readScript(std::cin);
    } catch (const ScriptError& error) {
        std::cerr << "panyon-replay: " << error.what() << '\n';
        return kExitBadScript;
    }
    Replay replay(std::cout);
    return replay.run(script, std::cerr);
}
