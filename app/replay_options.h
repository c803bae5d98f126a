// The desktop program's replay options, --record FILE, --play FILE and --speed N: what they
// store and what they refuse. The command line (app/command_line.h) reads them with the
// program's other options.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace panyon {

struct ReplayOptions {
    std::string recordFile;  // --record: the replay is written here instead of the session folder
    std::string playFile;    // --play: the replay to watch
    int speed = 1;           // --speed: how many times the recorded pace, 1 to 8
    bool speedGiven = false;
};

// Each stores one option's value; what is wrong with the value, or nothing when it is taken.
std::optional<std::string> takeRecordFile(ReplayOptions& options, std::string_view value);
std::optional<std::string> takePlayFile(ReplayOptions& options, std::string_view value);
std::optional<std::string> takeSpeed(ReplayOptions& options, std::string_view value);

// What is wrong with the options taken together, or nothing.
std::optional<std::string> checkReplayOptions(const ReplayOptions& options);

}  // namespace panyon
