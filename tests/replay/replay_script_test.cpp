// The replay tool's script reader and its JSON output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "tools/replay/json.h"
#include "tools/replay/members.h"
#include "tools/replay/replay.h"
#include "tools/replay/script.h"

namespace panyon::replay {
namespace {

// Compares the bytes because == takes -0 and 0 as equal, while the tests need the sign of a zero
// kept.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The error a line gives, or "" when it reads.
std::string errorOf(const std::string& line)
{
    // Only a ScriptError is turned into text; another exception passes through and fails the test.
    // A blank or comment line also gives "", since it is no error.
    try {
        parseLine(line);
    } catch (const ScriptError& error) {
        return error.what();
    }
    return "";
}

TEST(ReplayScript, BlankAndCommentLinesGiveNoCommand)
{
    // The lone "\r" matters when a single line is parsed by itself: the carriage return must count
    // as blank space and not as an unknown command.
    for (const char* line : {"", "   ", "\t", "\r", "# a comment", "   # indented", "#wait 5"}) {
        EXPECT_FALSE(parseLine(line).has_value()) << '"' << line << '"';
    }
}

TEST(ReplayScript, RandKeepsEveryValueInOrderAsTheNearestFloat)
{
    const auto command = parseLine("rand 0.5 0.1 0 0.99999994 0.25");
    ASSERT_TRUE(command.has_value());
    const auto& values = std::get<RandCommand>(*command).values;
    // The value 0.99999994 is the largest float below 1, so it is the top of what rand accepts;
    // BadLinesSayWhatIsWrong has 1.0 refused.
    const float expected[] = {0.5f, 0.1f, 0.0f, 0.99999994f, 0.25f};
    ASSERT_EQ(values.size(), std::size(expected));
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(sameBits(values[i], expected[i])) << i;
}

TEST(ReplayScript, WaitTakesTheWholeRangeOfTheClock)
{
    struct Case {
        const char* line;
        std::uint64_t ms;
    };
    // The last case is 2^32 - 1, the largest 32-bit value. One more, 4294967296, is among the bad
    // lines below.
    for (const Case& c : {Case{"wait 0", 0}, Case{"wait 51", 51}, Case{"wait 4294967295", 4294967295u}}) {
        const auto command = parseLine(c.line);
        ASSERT_TRUE(command.has_value()) << c.line;
        EXPECT_EQ(std::get<WaitCommand>(*command).ms, c.ms) << c.line;
    }
}

TEST(ReplayScript, MouseLines)
{
    struct Case {
        const char* line;
        MouseKind kind;
        int form;
        std::int16_t buttons;
        float x;
        float y;
    };
    // The `buttons` field has two sources: for move it is the optional last number, 0 when left
    // out, and for down and up it is the button, which comes before the position. The last two
    // cases also cover tabs, runs of spaces, a trailing carriage return and a comment after the
    // arguments.
    const Case cases[] = {
        {"move Form1 2767.5 -300", MouseKind::Move, 1, 0, 2767.5f, -300.0f},
        {"move Form6 1 2 7", MouseKind::Move, 6, 7, 1.0f, 2.0f},
        {"move Form1 0.1 1e3 0", MouseKind::Move, 1, 0, 0.1f, 1000.0f},
        {"down Form1 2 5655 100", MouseKind::Down, 1, 2, 5655.0f, 100.0f},
        {"down Form2 4 -0.5 0", MouseKind::Down, 2, 4, -0.5f, 0.0f},
        {"up\tForm3   1 10 20\r", MouseKind::Up, 3, 1, 10.0f, 20.0f},
        {"up Form1 2 3 4  # release", MouseKind::Up, 1, 2, 3.0f, 4.0f},
    };
    for (const Case& c : cases) {
        const auto command = parseLine(c.line);
        ASSERT_TRUE(command.has_value()) << c.line;
        const auto& mouse = std::get<MouseCommand>(*command);
        EXPECT_EQ(mouse.kind, c.kind) << c.line;
        EXPECT_EQ(mouse.form, c.form) << c.line;
        EXPECT_EQ(mouse.buttons, c.buttons) << c.line;
        // The position is compared by its bits, so 0.1 has to become the very float that the
        // compiler makes of 0.1f.
        EXPECT_TRUE(sameBits(mouse.x, c.x)) << c.line << ": x " << mouse.x;
        EXPECT_TRUE(sameBits(mouse.y, c.y)) << c.line << ": y " << mouse.y;
    }
}

TEST(ReplayScript, KeyAndClickLines)
{
    const auto key = parseLine("key Form1 65");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(std::get<KeyCommand>(*key).form, 1);
    EXPECT_EQ(std::get<KeyCommand>(*key).code, 65);

    struct Case {
        const char* line;
        int form;
        ControlName control;
    };
    // A control named without parentheses gets index -1, which keeps "Command1" apart from
    // "Command1(0)". The largest index is 32767; 32768 is refused among the bad lines.
    const Case cases[] = {
        {"click Form3 Command1(0)", 3, {"Command1", 0}},
        {"click Form1 Owa", 1, {"Owa", -1}},
        {"click Form6 Command1 # close the help", 6, {"Command1", -1}},
        {"click Form5 Label1(32767)", 5, {"Label1", 32767}},
    };
    for (const Case& c : cases) {
        const auto command = parseLine(c.line);
        ASSERT_TRUE(command.has_value()) << c.line;
        const auto& click = std::get<ClickCommand>(*command);
        EXPECT_EQ(click.form, c.form) << c.line;
        EXPECT_EQ(click.control, c.control) << c.line;
        // "click Form3 " is 12 characters long, so the control's name starts at offset 12. Cutting
        // to the length of text() leaves out a trailing comment and checks that text() gives the
        // name back as the script wrote it.
        EXPECT_EQ(click.control.text(), std::string(c.line).substr(12, c.control.text().size())) << c.line;
    }
}

TEST(ReplayScript, WindowRequestAndShiftedKeyLines)
{
    const auto key = parseLine("key Form3 9 1");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(std::get<KeyCommand>(*key).code, 9);
    EXPECT_EQ(std::get<KeyCommand>(*key).shift, 1);
    // The shift state is optional, and a key line without it means 0.
    EXPECT_EQ(std::get<KeyCommand>(*parseLine("key Form1 65")).shift, 0);

    const auto close = std::get<WindowRequestCommand>(*parseLine("close Form1"));
    EXPECT_EQ(close.kind, WindowRequestKind::Close);
    EXPECT_EQ(close.form, 1);
    const auto lost = std::get<WindowRequestCommand>(*parseLine("lost Form6"));
    EXPECT_EQ(lost.kind, WindowRequestKind::Lost);
    EXPECT_EQ(lost.form, 6);
}

// A check's value may be written in any form that reads as the same value; it is kept as a
// step line writes that value, which is what the replayed value is compared with.
TEST(ReplayScript, CheckValuesAreKeptAsAStepLineWritesThem)
{
    struct Case {
        const char* line;
        const char* member;
        const char* value;
    };
    const Case cases[] = {
        {"check battle.ANT.Left 2520.0", "battle.ANT.Left", "2520"},
        {"check battle.ANT.Left 2.5200e3 # comment", "battle.ANT.Left", "2520"},
        {"check battle.TEKI(4).Top -9916.666667", "battle.TEKI(4).Top", "-9916.66699"},
        {"check battle.ANT.Top -0", "battle.ANT.Top", "-0"},
        {"check battle.ANT.Top null", "battle.ANT.Top", "null"},
        {"check module1.totalPoint -00012", "module1.totalPoint", "-12"},
        {"check clock 4294967295", "clock", "4294967295"},
        {"check battle.Timer2.Enabled false", "battle.Timer2.Enabled", "false"},
        {"check battle.ANT.Picture null", "battle.ANT.Picture", "null"},
        {"check module1.crlf \"\\r\\n\"", "module1.crlf", "\"\\r\\n\""},
        {"check battle.Caption \"a # b\"  # a comment", "battle.Caption", "\"a # b\""},
        {"check battle.Caption \"\\u3042\\/\\ud83d\\ude00\\u0001\"", "battle.Caption", "\"あ/\xf0\x9f\x98\x80\\u0001\""},
        {"check open [ \"Form3\" ,\"Form1\"]", "open", "[\"Form3\",\"Form1\"]"},
        {"check open []", "open", "[]"},
    };
    for (const Case& c : cases) {
        const auto command = parseLine(c.line);
        ASSERT_TRUE(command.has_value()) << c.line;
        const auto& check = std::get<CheckCommand>(*command);
        EXPECT_EQ(check.member->name, c.member) << c.line;
        EXPECT_EQ(check.value, c.value) << c.line;
    }
    for (const char* bad : {"check battle.Caption \"\\ud83d\"", "check battle.Caption \"\\u007f\"",
                            "check battle.Caption \"\\x41\"", "check battle.Caption \"a\tb\"",
                            "check battle.Caption \"\xc2\x85\"", "check open [\"Form1\" \"Form3\"]",
                            "check open [\"Form1\"", "check module1.rank true", "check battle.Timer1.Enabled 1",
                            "check battle.Caption \"a\"b", "check module1.crlf null"}) {
        EXPECT_NE(errorOf(bad), "") << bad;
    }
}

TEST(ReplayScript, BadLinesSayWhatIsWrong)
{
    struct Case {
        const char* line;
        const char* error;  // text the message contains
    };
    // Several cases sit right at a limit. For rand, -0 is refused although it equals 0. An index
    // of 32768 is the first too large, and one of twenty digits must be reported as out of range
    // rather than wrap round. 3.40282357e38 lies just past the midpoint between the largest float
    // and 2^128, so it would round to infinity, while 1e400 is too large even for a double.
    const Case cases[] = {
        {"WAIT 1", "unknown command \"WAIT\""},
        {"wait", "wait takes 1 argument, not 0"},
        {"wait 1 2", "wait takes 1 argument, not 2"},
        {"wait 4294967296", "MS must be a whole number from 0 to 4294967295"},
        {"wait +5", "MS must be a whole number"},
        {"wait 0x10", "MS must be a whole number"},
        {"wait 5ms", "MS must be a whole number"},
        {"key Form1 0", "CODE must be a whole number from 1 to 255"},
        {"key Form1 256", "CODE must be a whole number from 1 to 255"},
        {"key form1 65", "unknown window \"form1\""},
        {"key Form0 65", "unknown window \"Form0\""},
        {"key Form10 65", "unknown window \"Form10\""},
        {"move Form1 nan 0", "X must be a decimal number"},
        {"move Form1 inf 0", "X must be a decimal number"},
        {"move Form1 0 3.5e38", "Y must be a decimal number within the 32-bit float range"},
        {"move Form1 0 1,5", "Y must be a decimal number"},
        {"move Form1 1 2 -1", "HELD must be a whole number from 0 to 7"},
        {"down Form1 0 1 2", "BUTTON must be 1 (left), 2 (right) or 4 (middle)"},
        {"up Form1 8 1 2", "BUTTON must be 1 (left), 2 (right) or 4 (middle)"},
        {"rand 0.5 abc", "rand: value 2 must be a decimal number"},
        {"rand 1.0", "rand: value 1 must be a 32-bit float from 0 up to but not including 1"},
        {"rand -0", "rand: value 1 must be a 32-bit float from 0 up to but not including 1"},
        {"click Form1", "click takes 2 arguments, not 1"},
        {"click Form1 Command1(", "bad control name \"Command1(\""},
        {"click Form1 Command1()", "bad control name"},
        {"click Form1 (0)", "bad control name"},
        {"click Form1 Command1(0)x", "bad control name"},
        {"click Form1 Command1(-1)", "the index of \"Command1(-1)\" is out of range (an index runs from 0 to 32767)"},
        {"click Form1 Command1(32768)", "the index of \"Command1(32768)\" is out of range"},
        {"click Form1 Command1(40000)", "the index of \"Command1(40000)\" is out of range"},
        {"click Form1 Command1(99999999999999999999)", "is out of range"},
        {"click Form1 Command1(+1)", "bad control name"},
        {"move Form1 0 3.40282357e38", "Y must be a decimal number within the 32-bit float range"},
        {"move Form1 -3.4028235677973367e38 0", "X must be a decimal number within the 32-bit float range"},
        {"move Form1 1e400 0", "X must be a decimal number within the 32-bit float range"},
        {"click Form1 1Command", "bad control name"},
    };
    for (const Case& c : cases) {
        // Only a part of the message is looked for, so a case can name the piece that matters and
        // leave out the rest of the wording.
        const std::string error = errorOf(c.line);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " gave \"" << error << '"';
    }
}

TEST(ReplayScript, ReadScriptNumbersEveryLineAndNamesTheBadOne)
{
    std::istringstream good("# start\r\nclick Form3 Command1(0)\r\n\r\nwait 51\r\n");
    const std::vector<ScriptLine> script = readScript(good);
    ASSERT_EQ(script.size(), 2u);
    EXPECT_EQ(script[0].number, 2);
    EXPECT_TRUE(std::holds_alternative<ClickCommand>(script[0].command));
    EXPECT_EQ(script[1].number, 4);
    EXPECT_EQ(std::get<WaitCommand>(script[1].command).ms, 51u);

    std::istringstream bad("wait 1\n\n# x\nwait one\nwait 2\n");
    try {
        readScript(bad);
        ADD_FAILURE() << "a bad line was read";
    } catch (const ScriptError& error) {
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // message begins with the line number.
        EXPECT_EQ(std::string(error.what()).rfind("line 4: MS must be a whole number", 0), 0u) << error.what();
    }
}

// The largest float, as the tool prints it, and values that round to a float at the edges
// of the range: the range is that of the rounded value.
TEST(ReplayScript, NumbersAreRangeCheckedAfterRoundingToAFloat)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    struct Case {
        const char* x;
        float value;
    };
    // The fourth value lies above the largest float but below the midpoint to 2^128, so it rounds
    // down to the largest float and is accepted. At the other end, 1e-50 is too small for a float
    // and becomes zero with its sign kept, and 1.4e-45 rounds to the smallest denormal.
    const Case cases[] = {
        {"3.40282347e38", kMax},
        {"-3.40282347e38", -kMax},
        {"3.4028235e38", kMax},
        {"3.4028235677973366e38", kMax},  // just below the midpoint to the next power of two
        {"1e-50", 0.0f},
        {"-1e-50", -0.0f},
        {"1.4e-45", std::numeric_limits<float>::denorm_min()},
    };
    for (const Case& c : cases) {
        const auto command = parseLine(std::string("move Form1 ") + c.x + " 0");
        ASSERT_TRUE(command.has_value()) << c.x;
        EXPECT_TRUE(sameBits(std::get<MouseCommand>(*command).x, c.value)) << c.x;
    }
}

// Every float the tool can print reads back as the same float, over a sweep of the bit patterns.
TEST(ReplayScript, EveryPrintedFloatReadsBack)
{
    int checked = 0;
    // The step is odd, so the low bits change from one pattern to the next; a step of 65536 would
    // leave the low 16 bits at zero throughout. The counter has 64 bits because a 32-bit one could
    // never pass 0xFFFFFFFF and the loop would not end.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        float value;
        const auto pattern = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &pattern, sizeof value);
        // Infinities and NaNs are printed as null, which a move line does not take as a number.
        if (!std::isfinite(value)) continue;
        const std::string text = jsonFloat(value);
        const auto command = parseLine("move Form1 " + text + " " + text);
        ASSERT_TRUE(command.has_value()) << text;
        ASSERT_TRUE(sameBits(std::get<MouseCommand>(*command).x, value)) << text;
        ++checked;
    }
    // The sweep visits 65552 patterns, of which about 1 in 128 is not finite, so some 65000
    // remain. The bound catches a loop that ends early or skips too much.
    EXPECT_GT(checked, 60000);
}

// What a script's bad token does to the message: control bytes and bytes that are not UTF-8
// escaped, a NUL kept as an escape so the message goes on after it, long tokens cut.
TEST(ReplayScript, MessagesEscapeAndCutTheTokensTheyShow)
{
    using namespace std::string_literals;
    // The line is a std::string and not a char pointer, because one case holds a NUL that would
    // end a C string.
    struct Case {
        std::string line;
        std::string shown;  // what the message holds
        bool last = false;  // ... at its end
    };
    // A token of exactly this length is the longest shown whole. One byte more gives the cut form,
    // and the 49 bytes expected there hold the constant at 48.
    const std::string sevens(kShownTokenBytes, '7');
    // The literal after \x9b is split in two because a hex escape takes every hex digit that
    // follows, and would swallow the 3 and the 1. The raw strings on the right hold the
    // backslashes as the message shows them. Readable UTF-8 stays as it is, while a sequence cut
    // short is escaped byte by byte.
    const Case cases[] = {
        {"wait \x1b[2J\x1b]0;title\x07", R"(not "\x1b[2J\x1b]0;title\x07")"},
        {"ab\0cd 1"s, R"(unknown command "ab\x00cd" (the commands are rand, wait, move, down, up, key, click, close, lost, check))", true},
        {"key Form1 \x7f", R"(not "\x7f")"},
        {"key Form1 \xc2\x9b" "31m", R"(not "\xc2\x9b31m")"},  // the C1 control CSI
        {"key Form1 \xff\xfe", R"(not "\xff\xfe")"},
        {"key Form1 \xe3\x83", R"(not "\xe3\x83")"},  // a cut UTF-8 sequence
        {"key Form1 ランク", R"(not "ランク")"},
        {"key Form1 a\"b\\c", R"(not "a\"b\\c")"},
        {"key Form1 " + sevens, "not \"" + sevens + "\"", true},  // whole: no "…"
        {"key Form1 " + sevens + "7", "not \"" + sevens + "\"… (49 bytes)", true},
        {"key Form1 " + std::string(10 << 20, '7'), "not \"" + sevens + "\"… (10485760 bytes)", true},
    };
    for (const Case& c : cases) {
        std::istringstream script(c.line + "\n");
        std::string message;
        try {
            readScript(script);
        } catch (const ScriptError& error) {
            message = error.what();
        }
        // One case is a line of more than ten million bytes, so failures name only the start of
        // the line.
        const std::string where = c.line.substr(0, 40);
        ASSERT_FALSE(message.empty()) << where;
        for (const char byte : message) {
            // A plain char may be signed, and the bytes of UTF-8 text would then be negative and
            // fail the comparison with 0x20.
            const auto code = static_cast<unsigned char>(byte);
            EXPECT_TRUE(code >= 0x20 && code != 0x7f) << where << ": a control byte in " << message;
        }
        // The limit is the same for all cases, so the message may not grow with the token, even
        // one of 10 MiB.
        EXPECT_LT(message.size(), 200u) << where;
        // Matching at the end shows that the text after a NUL or after the cut mark is there and
        // that nothing follows it.
        if (c.last) {
            EXPECT_TRUE(message.ends_with(c.shown)) << message;
        } else {
            EXPECT_NE(message.find(c.shown), std::string::npos) << message;
        }
    }
}

TEST(ReplayScript, LongControlNamesAreCutInTheToolsMessagesToo)
{
    // The long name is well formed, so readScript accepts it; it is Replay::run that finds no such
    // control on Form1. The byte count covers the name alone, 2^20 letters, without the "(3)".
    std::istringstream script("click Form3 Command1(0)\nclick Form1 " + std::string(1 << 20, 'K') + "(3)\n");
    std::ostringstream out, err;
    Replay replay(out);
    EXPECT_EQ(replay.run(readScript(script), err), kExitBadScript);
    EXPECT_EQ(err.str(), "panyon-replay: line 2: no control " + std::string(kShownTokenBytes, 'K') +
                             "… (1048576 bytes) on Form1\n");
    EXPECT_EQ(out.str(), "");
}

// LF, CR LF and a lone CR each end a line, also where a chunk of reading ends between a CR
// and its LF; read from a stream and from memory alike.
TEST(ReplayScript, EveryKindOfLineEndEndsALine)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::int64_t> numbers;  // the lines that hold a command
    };
    const std::string padding = "#" + std::string(65534, 'x');  // its CR ends the first chunk read
    const Case cases[] = {
        {"CR only, a comment first", "# start\rwait 1\rwait 2\r", {2, 3}},
        {"CR only, no last line end", "wait 1\rwait 2", {1, 2}},
        {"mixed", "wait 1\r\nwait 2\n\rwait 3", {1, 2, 4}},
        {"blank lines of every kind", "\n\n\r\r\n\nwait 5\n\n", {6}},
        {"CR LF across a chunk", padding + "\r\nwait 1\r\nwait 2", {2, 3}},
        {"CR, then CR LF across a chunk", padding.substr(0, padding.size() - 1) + "\r\r\nwait 1", {3}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<std::int64_t> numbers, inMemory;
        for (const ScriptLine& line : readScript(in)) numbers.push_back(line.number);
        // The string_view overload sees the whole text at once and must give the same numbers as
        // the stream, which is read in chunks.
        for (const ScriptLine& line : readScript(std::string_view(c.text))) inMemory.push_back(line.number);
        EXPECT_EQ(numbers, c.numbers) << c.what;
        EXPECT_EQ(inMemory, c.numbers) << c.what << ", from memory";
    }
}

// A stream of many blank lines without holding them: `count` line feeds, then `tail`.
class BlankLines : public std::streambuf {
public:
    // The tail must not be empty, because underflow reads its first character as soon as it is put
    // in place.
    BlankLines(std::uint64_t count, std::string tail) : left_(count), tail_(std::move(tail)) {}

protected:
    // The stream calls this when the current characters are used up. It hands out the line feeds
    // block by block, then the tail once, then the end of the file. The character it returns is
    // not consumed, as streambuf requires.
    int_type underflow() override
    {
        if (left_ > 0) {
            // The last block may be shorter than the buffer: for 2^31 + 1 line feeds there are
            // 2048 full blocks of 2^20 and then one of a single byte.
            const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(left_, feeds_.size()));
            left_ -= now;
            // The same buffer is offered again each time, so memory stays at 1 MiB however many
            // lines are asked for.
            setg(feeds_.data(), feeds_.data(), feeds_.data() + now);
        } else if (!tailGiven_) {
            // Without this flag the tail would be given again at every call and the stream would
            // never end.
            tailGiven_ = true;
            setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
        } else {
            return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::uint64_t left_;
    std::string tail_;
    bool tailGiven_ = false;
    std::string feeds_ = std::string(1 << 20, '\n');
};

TEST(ReplayScript, LineNumbersPastTwoToTheThirtyFirst)
{
    // After 2^31 + 1 blank lines the bad line is number 2^31 + 2 = 2147483650, which does not fit
    // a signed 32-bit number. The blank lines do not count towards the script's length, or this
    // would be refused for its size first.
    BlankLines blank((1ull << 31) + 1, "wait x\n");
    std::istream in(&blank);
    try {
        readScript(in);
        ADD_FAILURE() << "a bad line was read";
    } catch (const ScriptError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("line 2147483650: MS must be a whole number", 0), 0u) << error.what();
    }
}

// The script's bytes are counted over its lines that are not empty, each with its end: a
// script of exactly the most the tool reads is read, one byte more is refused at the line
// that passes it, and empty lines in between count for nothing.
TEST(ReplayScript, AScriptIsReadUpToItsLongestAndRefusedPastIt)
{
    constexpr std::size_t kLine = 1 << 20;  // a comment line of 1 MiB, its end included
    // The # and the line feed take two bytes, so kLine - 2 letters make the line exactly kLine
    // bytes long.
    const std::string comment = "#" + std::string(kLine - 2, 'x') + "\n";
    std::string whole;
    // Each turn adds three lines, a comment and two empty ones, but only the comment's bytes
    // count. The sum meets the limit exactly as long as kLongestScriptBytes is a multiple of 1
    // MiB.
    for (std::size_t i = 0; i < kLongestScriptBytes / kLine; ++i) whole += comment + "\n\n";
    {
        std::istringstream in(whole);
        // The script holds only comments and empty lines, so reading it without an error gives no
        // commands.
        EXPECT_TRUE(readScript(in).empty());
    }
    // The added "w" is no command either, but the error expected is that of the length, so the
    // length has to be checked before the line is parsed.
    std::istringstream in(whole + "w");
    try {
        readScript(in);
        ADD_FAILURE() << "a script past the longest was read";
    } catch (const ScriptError& error) {
        EXPECT_EQ(std::string(error.what()), "line " + std::to_string(3 * (kLongestScriptBytes / kLine) + 1) +
                                                 ": the script goes on past " + std::to_string(kLongestScriptBytes) +
                                                 " bytes (empty lines not counted), the most the tool reads");
    }
}

TEST(ReplayJson, FloatsReadBackAsTheSameFloat)
{
    // The values take in both zeros, fractions with no exact binary form, the largest float below
    // 1, 2^24 - 1, and the ends of the normal and denormal ranges.
    const float values[] = {0.0f,
                            -0.0f,
                            2767.5f,
                            -9916.667f,
                            0.1f,
                            1.0f / 3.0f,
                            0.99999994f,
                            16777215.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min()};
    for (const float value : values) {
        const std::string text = jsonFloat(value);
        // The C library's strtof reads the text here, so the writer is tested apart from the
        // script's own number reader.
        EXPECT_TRUE(sameBits(std::strtof(text.c_str(), nullptr), value)) << text;
    }
}

TEST(ReplayJson, WholeFloatsAreWrittenAsWholeNumbersAndNonFiniteAsNull)
{
    EXPECT_EQ(jsonFloat(4200.0f), "4200");
    EXPECT_EQ(jsonFloat(-2000.0f), "-2000");
    EXPECT_EQ(jsonFloat(2767.5f), "2767.5");
    // JSON has no way to write an infinity or a NaN as a number, so both become null and the
    // output stays valid JSON.
    EXPECT_EQ(jsonFloat(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(jsonFloat(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(ReplayJson, StringsEscapeWhatJsonRequiresAndKeepUtf8)
{
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"HP   1/30\r\nPoint0pts", "\"HP   1/30\\r\\nPoint0pts\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {std::string("a\x01") + "\tb", "\"a\\u0001\\tb\""},
        {"あなた---Lv1", "\"あなた---Lv1\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonString(c.text), c.json);
}

TEST(ReplayJson, WriterPutsCommasBetweenMembersAndElementsOnly)
{
    JsonWriter json;
    json.beginObject();
    json.key("a").integer(-1);
    // An empty object as the third element shows that opening a nested value puts a comma before
    // it, and that closing it leaves none inside.
    json.key("b").beginArray().string("x").null().beginObject().endObject().endArray();
    json.key("c").beginObject().key("d").boolean(true).key("e").number(0.5f).endObject();
    json.key("f").beginArray().endArray();
    json.endObject();
    // No comma may follow a key, an opening bracket or the last element. After the nested object
    // of "c" closes, the writer must still know that the outer object has members, so that "f"
    // gets its comma.
    EXPECT_EQ(json.text(), R"({"a":-1,"b":["x",null,{}],"c":{"d":true,"e":0.5},"f":[]})");
}

}  // namespace
}  // namespace panyon::replay
