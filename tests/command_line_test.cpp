// The desktop program's command line: what it answers to the program's own options, to
// words it does not know, and how an option with a value is read.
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
    for (const CommandLineOption& option : panyon::commandLineOptions()) {
        EXPECT_NE(usage.find("  " + std::string(option.name)), std::string::npos) << option.name;
        EXPECT_NE(usage.find(std::string(option.help)), std::string::npos) << option.name;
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
