#include "app/replay_options.h"

#include <charconv>
#include <vector>

#include "tools/replay/player.h"

namespace panyon {

namespace {

std::optional<std::string> applyRecord(ReplayOptions& options, std::string_view value)
{
    if (value.empty()) return "--record needs a file name";
    options.recordFile = value;
    return std::nullopt;
}

std::optional<std::string> applyPlay(ReplayOptions& options, std::string_view value)
{
    if (value.empty()) return "--play needs a file name";
    options.playFile = value;
    return std::nullopt;
}

std::optional<std::string> applySpeed(ReplayOptions& options, std::string_view value)
{
    int speed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), speed);
    if (ec != std::errc() || end != value.data() + value.size() || speed < 1 || speed > replay::kFastestSpeed) {
        return "--speed must be a whole number from 1 to " + std::to_string(replay::kFastestSpeed) + ", not \"" +
               std::string(value) + "\"";
    }
    options.speed = speed;
    options.speedGiven = true;
    return std::nullopt;
}

constexpr ReplayOption kOptions[] = {
    {"--record", "FILE", "write the replay of this session to FILE (each session is kept anyway, in "
                         "$XDG_STATE_HOME/panyongame/replays/)", applyRecord},
    {"--play", "FILE", "watch the replay in FILE at the recorded pace; closing a window ends it", applyPlay},
    {"--speed", "N", "with --play: watch it N times as fast, 1 to 8", applySpeed},
};

}  // namespace

std::span<const ReplayOption> replayOptions() { return kOptions; }

std::optional<std::string> checkReplayOptions(const ReplayOptions& options)
{
    if (options.speedGiven && options.playFile.empty()) return "--speed goes with --play";
    if (!options.recordFile.empty() && !options.playFile.empty()) return "--record and --play do not go together";
    return std::nullopt;
}

std::optional<std::string> readReplayOptions(std::span<const std::string_view> arguments, ReplayOptions& options)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const ReplayOption* option = nullptr;
        for (const ReplayOption& row : kOptions) {
            if (row.name == name) option = &row;
        }
        if (option == nullptr) return "unknown option \"" + std::string(argument) + "\"";
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return std::string(name) + " needs " + std::string(option->valueName);
        }
        if (std::optional<std::string> problem = option->apply(options, value)) return problem;
    }
    return checkReplayOptions(options);
}

}  // namespace panyon
