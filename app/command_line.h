// The desktop program's command line: the options it takes, read into CommandLine, and what
// it answers to --help, --version and to words it does not know. Nothing here knows Qt: the
// program reads its command line before Qt starts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/replay_options.h"

namespace panyon {

// What the options asked for.
struct CommandLine {
    bool showHelp = false;
    bool showVersion = false;
    ReplayOptions replays;
};

// One option: a row of the table below. An option with a value name takes a value, written
// after it ("--name VALUE") or joined to it ("--name=VALUE"); one without is a switch.
struct CommandLineOption {
    std::string_view name;       // "--version"
    std::string_view valueName;  // "FILE", or empty for a switch
    std::string_view help;       // the option's line in --help
    // Stores the option in the command line. Returns what is wrong with the value, or
    // nothing when it is taken.
    std::optional<std::string> (*apply)(CommandLine& line, std::string_view value);
};

// Every option the program takes, in the order --help lists them.
std::span<const CommandLineOption> commandLineOptions();

// The command line read: either the program goes on with `line`, or it ends at once with
// `exitStatus`, having written `out` to standard output and `err` to standard error.
struct CommandLineReading {
    CommandLine line;
    std::optional<int> exitStatus;
    std::string out;
    std::string err;
};

// The status for a command line the program cannot take.
inline constexpr int kExitBadCommandLine = 2;

// Reads the arguments after the program's name against a table of options (the program's
// own unless told).
CommandLineReading readCommandLine(std::span<const std::string_view> arguments,
                                   std::span<const CommandLineOption> options = commandLineOptions());
CommandLineReading readCommandLine(int argc, const char* const* argv);

// What --help prints for a table of options.
std::string usageText(std::span<const CommandLineOption> options = commandLineOptions());

// What --version prints: the program's name and version on one line.
std::string versionText();

}  // namespace panyon
