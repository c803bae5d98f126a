// The replay tool's script reader and its JSON output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "tools/replay/json.h"
#include "tools/replay/replay.h"
#include "tools/replay/script.h"

namespace panyon::replay {
namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The error a line gives, or "" when it reads.
std::string errorOf(const std::string& line)
{
    try {
        parseLine(line);
    } catch (const ScriptError& error) {
        return error.what();
    }
    return "";
}

TEST(ReplayScript, BlankAndCommentLinesGiveNoCommand)
{
    for (const char* line : {"", "   ", "\t", "\r", "# a comment", "   # indented", "#wait 5"}) {
        EXPECT_FALSE(parseLine(line).has_value()) << '"' << line << '"';
    }
}

TEST(ReplayScript, RandKeepsEveryValueInOrderAsTheNearestFloat)
{
    const auto command = parseLine("rand 0.5 0.1 0 0.99999994 0.25");
    ASSERT_TRUE(command.has_value());
    const auto& values = std::get<RandCommand>(*command).values;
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
        EXPECT_EQ(click.control.text(), std::string(c.line).substr(12, c.control.text().size())) << c.line;
    }
}

TEST(ReplayScript, BadLinesSayWhatIsWrong)
{
    struct Case {
        const char* line;
        const char* error;  // text the message contains
    };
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
        {"click Form1 Command1(-1)", "bad control name"},
        {"click Form1 Command1(0)x", "bad control name"},
        {"click Form1 Command1(40000)", "bad control name"},
        {"click Form1 1Command", "bad control name"},
    };
    for (const Case& c : cases) {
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
        EXPECT_EQ(std::string(error.what()).rfind("line 4: MS must be a whole number", 0), 0u) << error.what();
    }
}

TEST(ReplayJson, FloatsReadBackAsTheSameFloat)
{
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
        EXPECT_TRUE(sameBits(std::strtof(text.c_str(), nullptr), value)) << text;
    }
}

TEST(ReplayJson, WholeFloatsAreWrittenAsWholeNumbersAndNonFiniteAsNull)
{
    EXPECT_EQ(jsonFloat(4200.0f), "4200");
    EXPECT_EQ(jsonFloat(-2000.0f), "-2000");
    EXPECT_EQ(jsonFloat(2767.5f), "2767.5");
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
    json.key("b").beginArray().string("x").null().beginObject().endObject().endArray();
    json.key("c").beginObject().key("d").boolean(true).key("e").number(0.5f).endObject();
    json.key("f").beginArray().endArray();
    json.endObject();
    EXPECT_EQ(json.text(), R"({"a":-1,"b":["x",null,{}],"c":{"d":true,"e":0.5},"f":[]})");
}

}  // namespace
}  // namespace panyon::replay
