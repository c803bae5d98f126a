// The desktop program's command line: what it answers to the program's own options, to
// words it does not know, how an option with a value is read, and the replay options.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using panyon::CommandLine;
using panyon::CommandLineOption;
using panyon::kExitBadCommandLine;
using panyon::readCommandLine;

struct Case {
    std::vector<std::string_view> arguments;
    std::optional<int> exitStatus;  // nothing: the game starts
    std::string out;                // the whole of standard output
    std::string errHas;             // a part of standard error, which is empty when this is
};

const std::string kTryHelp = "\nTry 'panyongame --help' for the options.\n";

TEST(CommandLine, TheProgramsOwnOptionsAndWordsItDoesNotKnow)
{
    const std::string usage = panyon::usageText();
    const std::string version = panyon::versionText();
    const Case cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--help"}, 0, usage, ""},
        {{"--version"}, 0, version, ""},
        {{"--version", "--help"}, 0, usage, ""},  // help, whatever the order
        {{"--help", "--help"}, 0, usage, ""},
        {{"--fullscreen"}, kExitBadCommandLine, "", "panyongame: unknown option \"--fullscreen\"" + kTryHelp},
        {{"-h"}, kExitBadCommandLine, "", "unknown option \"-h\""},
        {{"--"}, kExitBadCommandLine, "", "unknown option \"--\""},
        {{"--help", "--nope"}, kExitBadCommandLine, "", "unknown option \"--nope\""},  // nothing runs before the end
        {{"--nope=1"}, kExitBadCommandLine, "", "unknown option \"--nope\""},
        {{"--help=yes"}, kExitBadCommandLine, "", "the option --help takes no value"},
        {{"title"}, kExitBadCommandLine, "", "unexpected argument \"title\": the game takes only options"},
        {{"-"}, kExitBadCommandLine, "", "unexpected argument \"-\""},
        {{""}, kExitBadCommandLine, "", "unexpected argument \"\""},
        // What a terminal would act on is shown escaped.
        {{"--\x1b[2J"}, kExitBadCommandLine, "", "unknown option \"--\\x1b[2J\""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (std::string_view word : c.arguments) shown += " [" + std::string(word) + "]";
        SCOPED_TRACE("arguments:" + shown);
        const auto reading = readCommandLine(c.arguments);
        EXPECT_EQ(reading.exitStatus, c.exitStatus);
        EXPECT_EQ(reading.out, c.out);
        if (c.errHas.empty()) {
            EXPECT_EQ(reading.err, "");
        } else {
            EXPECT_NE(reading.err.find(c.errHas), std::string::npos) << reading.err;
            EXPECT_TRUE(reading.err.ends_with(kTryHelp)) << reading.err;
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionAndWhatAPlayerSetsInTheEnvironment)
{
    const std::string usage = panyon::usageText();
    EXPECT_TRUE(usage.starts_with("Usage: panyongame [OPTION]...\n"));
    // A long help line is filled into lines under its help column: read as one line again,
    // every help is there whole.
    std::string joined;
    for (std::size_t i = 0; i < usage.size(); ++i) {
        if (usage[i] == '\n') {
            while (i + 1 < usage.size() && usage[i + 1] == ' ') ++i;
            joined += ' ';
        } else {
            joined += usage[i];
        }
    }
    for (const CommandLineOption& option : panyon::commandLineOptions()) {
        EXPECT_NE(usage.find("\n  " + std::string(option.name)), std::string::npos) << option.name;
        EXPECT_NE(joined.find(std::string(option.help)), std::string::npos) << option.name;
    }
    // The lines of the options: each starts with its option, or with the spaces of the help
    // column when a help goes on.
    const std::size_t options = usage.find("Options:\n") + 9;
    const std::size_t help = usage.find("print this help", options) - options;
    for (std::size_t at = options; at < usage.size() && usage[at] != '\n'; at = usage.find('\n', at) + 1) {
        const std::string line = usage.substr(at, usage.find('\n', at) - at);
        const bool continued = line.starts_with(std::string(help, ' ')) && line[help] != ' ';
        EXPECT_TRUE(line.starts_with("  --") || continued) << line;
    }
    for (const char* word : {"QT_SCALE_FACTOR", "DISPLAY", "dpi", "Xft.dpi"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    std::size_t start = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the usage ends with a line end";
        const std::string line = usage.substr(start, end - start);
        std::size_t characters = 0;  // UTF-8 lead bytes; the Japanese name takes two columns a character
        for (unsigned char byte : line) characters += (byte & 0xC0u) != 0x80u ? (byte >= 0x80 ? 2 : 1) : 0;
        EXPECT_LE(characters, 80u) << line;
        start = end + 1;
    }
}

// The version printed is the one the package's changelog names in its newest entry.
TEST(CommandLine, TheVersionIsTheChangelogs)
{
    std::ifstream changelog(PANYON_CHANGELOG);
    std::string first;
    ASSERT_TRUE(std::getline(changelog, first)) << PANYON_CHANGELOG;
    const std::size_t open = first.find('(');
    const std::size_t close = first.find(')');
    ASSERT_TRUE(open != std::string::npos && close > open) << first;
    EXPECT_EQ(panyon::versionText(), "panyongame " + first.substr(open + 1, close - open - 1) + "\n");
}

TEST(CommandLine, TheReplayOptionsAndWhatTheyRefuse)
{
    struct ReplayCase {
        std::vector<std::string_view> arguments;
        std::string errHas;  // empty when the game starts
        std::string record = "";
        std::string play = "";
        int speed = 1;
    };
    const ReplayCase cases[] = {
        {{"--play", "a.replay"}, "", "", "a.replay", 1},
        {{"--play=a.replay", "--speed=8"}, "", "", "a.replay", 8},
        {{"--speed", "3", "--play", "b"}, "", "", "b", 3},  // in either order
        {{"--record", "c.replay"}, "", "c.replay", "", 1},
        {{"--speed", "9", "--play", "b"}, "the option --speed cannot take \"9\": the speed is a whole number from 1 to 8"},
        {{"--play", "b", "--speed", "0"}, "cannot take \"0\""},
        {{"--play", "b", "--speed", "2x"}, "cannot take \"2x\""},
        {{"--play", "b", "--speed", "-1"}, "cannot take \"-1\""},
        {{"--speed", "2"}, "--speed goes with --play"},
        {{"--record", "a", "--play", "b"}, "--record and --play do not go together"},
        {{"--play"}, "the option --play needs a value (--play FILE)"},
        {{"--play="}, "the option --play cannot take \"\": a file name is needed"},
        {{"--record", ""}, "the option --record cannot take \"\": a file name is needed"},
    };
    for (const ReplayCase& c : cases) {
        std::string shown;
        for (std::string_view word : c.arguments) shown += " [" + std::string(word) + "]";
        SCOPED_TRACE("arguments:" + shown);
        const auto reading = readCommandLine(c.arguments);
        if (c.errHas.empty()) {
            EXPECT_FALSE(reading.exitStatus.has_value()) << reading.err;
            EXPECT_EQ(reading.line.replays.recordFile, c.record);
            EXPECT_EQ(reading.line.replays.playFile, c.play);
            EXPECT_EQ(reading.line.replays.speed, c.speed);
        } else {
            EXPECT_EQ(reading.exitStatus, kExitBadCommandLine);
            EXPECT_NE(reading.err.find(c.errHas), std::string::npos) << reading.err;
            EXPECT_TRUE(reading.err.ends_with(kTryHelp)) << reading.err;
        }
    }
    // Help comes before the check of the options taken together.
    EXPECT_EQ(readCommandLine(std::vector<std::string_view>{"--speed", "2", "--help"}).exitStatus, 0);
}

// An option that takes a value, as the table of a program with one would give it; the value
// taken is kept here.
std::string speedTaken;
const CommandLineOption kWithAValue[] = {
    {"--help", "", "print this help and exit",
     [](CommandLine& line, std::string_view) -> std::optional<std::string> {
         line.showHelp = true;
         return std::nullopt;
     }},
    {"--speed", "N", "play N times as fast",
     [](CommandLine&, std::string_view value) -> std::optional<std::string> {
         if (value != "2") return "not a speed the test knows";
         speedTaken = value;
         return std::nullopt;
     }},
};

TEST(CommandLine, AnOptionWithAValueTakesTheNextWordOrWhatFollowsItsEqualsSign)
{
    struct ValueCase {
        std::vector<std::string_view> arguments;
        bool stored;
        std::string errHas;
    };
    const ValueCase cases[] = {
        {{"--speed", "2"}, true, ""},
        {{"--speed=2"}, true, ""},
        {{"--speed", "--help"}, false, "cannot take \"--help\": not a speed the test knows"},  // the next word is the value
        {{"--speed"}, false, "the option --speed needs a value (--speed N)"},
        {{"--speed="}, false, "cannot take \"\""},
        {{"--speed", "3"}, false, "the option --speed cannot take \"3\": not a speed the test knows"},
        {{"--speed", "2", "2"}, false, "unexpected argument \"2\""},
    };
    for (const ValueCase& c : cases) {
        std::string shown;
        for (std::string_view word : c.arguments) shown += " [" + std::string(word) + "]";
        SCOPED_TRACE("arguments:" + shown);
        speedTaken.clear();
        const auto reading = readCommandLine(c.arguments, kWithAValue);
        if (c.stored) {
            EXPECT_FALSE(reading.exitStatus.has_value()) << reading.err;
            EXPECT_EQ(speedTaken, "2");
        } else {
            EXPECT_EQ(reading.exitStatus, kExitBadCommandLine);
            EXPECT_NE(reading.err.find(c.errHas), std::string::npos) << reading.err;
        }
    }
    const std::string usage = panyon::usageText(kWithAValue);
    EXPECT_NE(usage.find("  --help      print this help and exit\n"), std::string::npos) << usage;
    EXPECT_NE(usage.find("  --speed N   play N times as fast\n"), std::string::npos) << usage;
}

}  // namespace
