/*
 * Matches each argument against a table of options, lets the matching row store its value, and
 * turns the outcome into a reading that either lets the program go on or carries an exit status
 * and the text to print. The parser, the error messages and the help text work from the same rows,
 * so an option added to the table shows up in all three. Values are judged one by one as the
 * arguments are walked, and clashes between options only after the last one. Nothing is printed
 * here: the caller writes out and err and acts on exitStatus.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>

#include "platform/message_text.h"

namespace panyon {

namespace {

// The lambdas capture nothing, so each converts to the plain function pointer in apply. The two
// switches spell out their return type because a lone std::nullopt would be deduced as
// std::nullopt_t, and the lambda would no longer convert.
const std::array kOptions{
    CommandLineOption{"--help", "", "print this help and exit",
                      [](CommandLine& line, std::string_view) -> std::optional<std::string> {
                          line.showHelp = true;
                          return std::nullopt;
                      }},
    CommandLineOption{"--version", "", "print the version and exit",
                      [](CommandLine& line, std::string_view) -> std::optional<std::string> {
                          line.showVersion = true;
                          return std::nullopt;
                      }},
    CommandLineOption{"--record", "FILE",
                      "write this session's replay to FILE instead of the folder where every "
                      "session is kept ($XDG_STATE_HOME/panyongame/replays/)",
                      [](CommandLine& line, std::string_view value) { return takeRecordFile(line.replays, value); }},
    CommandLineOption{"--play", "FILE", "watch the replay in FILE at the recorded pace; closing a window ends it",
                      [](CommandLine& line, std::string_view value) { return takePlayFile(line.replays, value); }},
    CommandLineOption{"--speed", "N", "with --play: watch it N times as fast, 1 to 8",
                      [](CommandLine& line, std::string_view value) { return takeSpeed(line.replays, value); }},
};

constexpr std::string_view kProgram = "panyongame";

// Names must match in full, so "--ver" does not find "--version". The pointer leads into the
// caller's table and is good only as long as that table is.
const CommandLineOption* findOption(std::span<const CommandLineOption> options, std::string_view name)
{
    const auto found = std::find_if(options.begin(), options.end(), [&](const CommandLineOption& o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

// "--name VALUE" or "--name" as --help and the error messages show it.
std::string usageOf(const CommandLineOption& option)
{
    std::string usage(option.name);
    if (!option.valueName.empty()) {
        usage += ' ';
        usage += option.valueName;
    }
    return usage;
}

// Help text filled into lines of at most kUsageColumns, the lines after the first indented
// by `indent` columns (the help column); the text is ASCII.
constexpr std::size_t kUsageColumns = 80;

// Takes one word at a time and breaks the line before a word that would not fit. The column starts
// at the indent because the caller has already filled the first line that far.
std::string wrapped(std::string_view help, std::size_t indent)
{
    std::string text;
    std::size_t column = indent;
    while (!help.empty()) {
        const std::size_t space = help.find(' ');
        const std::string_view word = help.substr(0, space);
        help = space == std::string_view::npos ? std::string_view() : help.substr(space + 1);
        // A column equal to the indent means the line has no word yet, so a word too long for the
        // line is placed whole instead of looping on empty lines. From column 75, a word of 4 ends
        // at 75 + 1 + 4 = 80 and stays; a word of 5 would reach 81 and moves down.
        if (column > indent && column + 1 + word.size() > kUsageColumns) {
            text += '\n';
            text.append(indent, ' ');
            column = indent;
        } else if (column > indent) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text + "\n";
}

// Starts from a fresh reading, so whatever earlier arguments stored is dropped along with the bad
// one.
CommandLineReading refused(const std::string& why)
{
    CommandLineReading reading;
    reading.exitStatus = kExitBadCommandLine;
    reading.err = std::string(kProgram) + ": " + why + "\nTry '" + std::string(kProgram) + " --help' for the options.\n";
    return reading;
}

}  // namespace

std::span<const CommandLineOption> commandLineOptions() { return kOptions; }

CommandLineReading readCommandLine(std::span<const std::string_view> arguments, std::span<const CommandLineOption> options)
{
    CommandLineReading reading;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        // A bare "--" and a short "-x" are not looked up; they are reported below as unknown
        // options, while a lone "-" or an empty word counts as an unexpected argument.
        const bool optionLike = word.size() > 2 && word.starts_with("--");
        // Only the first equals sign splits the word: "--record=a=b" has the value "a=b". Without
        // one, npos makes the name the whole word.
        const std::size_t equals = optionLike ? word.find('=') : std::string_view::npos;
        const std::string_view name = word.substr(0, equals);
        const CommandLineOption* option = optionLike ? findOption(options, name) : nullptr;
        if (option == nullptr) {
            const bool looksLikeAnOption = word.size() > 1 && word.front() == '-';
            return refused(looksLikeAnOption ? "unknown option " + quoteForMessage(name)
                                             : "unexpected argument " + quoteForMessage(word) +
                                                   ": the game takes only options");
        }
        std::string_view value;
        if (option->valueName.empty()) {
            // The test is on the equals sign and not on the value, so "--help=" is refused just as
            // "--help=yes" is.
            if (equals != std::string_view::npos) {
                return refused("the option " + std::string(option->name) + " takes no value");
            }
        } else if (equals != std::string_view::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next word is the value whatever it looks like, even with dashes in front;
            // advancing i keeps the loop from reading it again as an option.
            value = arguments[++i];
        } else {
            return refused("the option " + std::string(option->name) + " needs a value (" + usageOf(*option) + ")");
        }
        // An option given twice keeps its later value. A bad value ends the reading at once, even
        // when --help stood before it.
        if (const auto wrong = option->apply(reading.line, value)) {
            return refused("the option " + std::string(option->name) + " cannot take " + quoteForMessage(value) +
                           ": " + *wrong);
        }
    }
    // Help wins over version, and either one skips the check of the replay options: "--help
    // --speed 2" prints the help though --play is missing.
    if (reading.line.showHelp) {
        reading.exitStatus = 0;
        reading.out = usageText(options);
    } else if (reading.line.showVersion) {
        reading.exitStatus = 0;
        reading.out = versionText();
    } else if (const auto wrong = checkReplayOptions(reading.line.replays)) {
        return refused(*wrong);
    }
    return reading;
}

CommandLineReading readCommandLine(int argc, const char* const* argv)
{
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + std::max(argc, 1));
    // The views borrow the strings of argv; a file name that is kept is copied into a std::string
    // on the way.
    return readCommandLine(arguments);
}

std::string usageText(std::span<const CommandLineOption> options)
{
    std::size_t width = 0;
    for (const CommandLineOption& option : options) width = std::max(width, usageOf(option).size());
    std::string text = "Usage: ";
    text += kProgram;
    text += " [OPTION]...\n"
            "ぱにょんげえむ, a small vertical shooting game played with the mouse:\n"
            "the heroine follows the pointer, a held left button fires, the right button\n"
            "pauses.\n"
            "\n"
            "Options:\n";
    for (const CommandLineOption& option : options) {
        const std::string usage = usageOf(option);
        text += "  ";
        text += usage;
        // Pads every usage to the widest one. With "--record FILE", 13 characters, the help starts
        // at column 2 + 13 + 3 = 18, which is the width + 5 given to wrapped; change these numbers
        // together.
        text.append(width - usage.size() + 3, ' ');
        text += wrapped(option.help, width + 5);
    }
    text +=
        "\n"
        "Environment:\n"
        "  QT_SCALE_FACTOR  draws every window this many times larger (2 doubles them)\n"
        "  DISPLAY          the X display the windows open on\n"
        "  WAYLAND_DISPLAY  the Wayland compositor they open on where DISPLAY is not set\n"
        "\n"
        "The windows follow the desktop's DPI: at 192 dpi (Xft.dpi in the X resources)\n"
        "they come out twice as large, and QT_SCALE_FACTOR multiplies that;\n"
        "QT_ENABLE_HIGHDPI_SCALING=0 keeps them at their designed size whatever the DPI.\n";
    return text;
}

std::string versionText() { return std::string(kProgram) + " " + PANYON_VERSION + "\n"; }

}  // namespace panyon
