/*
 * Checks and stores the values of the replay options one by one, then judges them together. Each
 * function returns the message to show or nothing, and a refused value leaves the options as they
 * were. The options may come in any order, because clashes are looked for only by
 * checkReplayOptions, which has to run after the last value is stored.
 */
#include "app/replay_options.h"

#include <charconv>

#include "tools/replay/player.h"

namespace panyon {

namespace {

std::optional<std::string> takeFileName(std::string& file, std::string_view value)
{
    if (value.empty()) return "a file name is needed";
    file = value;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> takeRecordFile(ReplayOptions& options, std::string_view value)
{
    return takeFileName(options.recordFile, value);
}

std::optional<std::string> takePlayFile(ReplayOptions& options, std::string_view value)
{
    return takeFileName(options.playFile, value);
}

std::optional<std::string> takeSpeed(ReplayOptions& options, std::string_view value)
{
    int speed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), speed);
    // from_chars stops at the first character it cannot use, so "2x" yields 2 and is caught only
    // by comparing end.
    if (ec != std::errc() || end != value.data() + value.size() || speed < 1 || speed > replay::kFastestSpeed) {
        return "the speed is a whole number from 1 to " + std::to_string(replay::kFastestSpeed);
    }
    options.speed = speed;
    // Needed because 1 is also the default speed: "--speed 1" without --play must still be
    // refused.
    options.speedGiven = true;
    return std::nullopt;
}

std::optional<std::string> checkReplayOptions(const ReplayOptions& options)
{
    if (options.speedGiven && options.playFile.empty()) return "--speed goes with --play";
    if (!options.recordFile.empty() && !options.playFile.empty()) return "--record and --play do not go together";
    return std::nullopt;
}

}  // namespace panyon
