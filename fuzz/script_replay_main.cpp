// Runs the replay tool's checks (fuzz/script_checks.h) on script files, as both script
// fuzzers run them: each file read, and run through the program if it plays no longer than
// the fuzzers let a script play. A failed check aborts with what broke.
//
//   panyon-fuzz-script-replay FILE...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/script_checks.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "no such file: %s\n", argv[i]);
            return 2;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        panyon::fuzz::checkScriptRun(bytes);
    }
    std::printf("checked %d scripts: every check passed\n", argc - 1);
    return 0;
}
