// The desktop program's replay options: --record FILE, --play FILE, --speed N. Each is a
// row (name, value, help line, what it stores), ready for the program's table of options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace panyon {

struct ReplayOptions {
    std::string recordFile;  // --record: the replay is written here instead of the session folder
    std::string playFile;    // --play: the replay to watch
    int speed = 1;           // --speed: how many times the recorded pace, 1 to 8
    bool speedGiven = false;
};

struct ReplayOption {
    std::string_view name;       // "--play"
    std::string_view valueName;  // "FILE"
    std::string_view help;
    // Stores the value; what is wrong with it, or nothing when it is taken.
    std::optional<std::string> (*apply)(ReplayOptions& options, std::string_view value);
};

std::span<const ReplayOption> replayOptions();

// What is wrong with the options taken together, or nothing.
std::optional<std::string> checkReplayOptions(const ReplayOptions& options);

// Reads the replay options among the arguments after the program's name ("--name VALUE" or
// "--name=VALUE"). Nothing on success; else the message for standard error.
std::optional<std::string> readReplayOptions(std::span<const std::string_view> arguments, ReplayOptions& options);

}  // namespace panyon
