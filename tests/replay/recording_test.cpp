// The recorder: a session played on the headless program, recorded as it is played, replays
// in the replay tool to the same game, line for line of its checks.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../headless_game.h"
#include "../scripted_player.h"
#include "tools/replay/members.h"
#include "tools/replay/recorder.h"
#include "tools/replay/replay.h"
#include "tools/replay/script.h"

namespace panyon::replay {
namespace {

using testing::HeadlessGame;

struct Replayed {
    int status;
    std::string err;
    std::string out;
};

// Runs a script through the replay tool's program, as panyon-replay does.
Replayed replay(const std::string& script, bool keepOutput = false)
{
    std::istringstream in(script);
    std::ostringstream err;
    std::ostringstream kept;
    // The tool stops at an output gone bad: what is not kept goes where nothing is kept.
    std::ofstream dropped("/dev/null");
    std::vector<ScriptLine> lines;
    try {
        lines = readScript(in);
    } catch (const ScriptError& error) {
        return {kExitBadScript, error.what(), ""};
    }
    Replay tool(keepOutput ? static_cast<std::ostream&>(kept) : dropped);
    const int status = tool.run(lines, err);
    return {status, err.str(), kept.str()};
}

// A headless game with a recorder attached from its start, writing into `script`.
struct RecordedGame {
    explicit RecordedGame(Recorder::Checks checks = {}, std::function<bool(std::string_view)> sink = {})
        : game(100000, [&](Program& program) {
              if (!sink) sink = [this](std::string_view lines) {
                  script.append(lines);
                  return true;
              };
              recorder = std::make_unique<Recorder>(program, sink, "a headless session", checks);
          })
    {
    }
    // Ends the recording (the recorder writes its closing checks).
    std::string finish()
    {
        recorder.reset();
        return script;
    }

    std::string script;
    std::unique_ptr<Recorder> recorder;
    HeadlessGame game;
};

int countLines(const std::string& script, const std::string& start)
{
    int count = 0;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

// Every member every few steps: checked at every step, a whole game's script would be
// larger than the most a script may hold.
TEST(Recording, AWholeGameRecordedHeadlessReplaysWithEveryMemberCheckedEveryFewSteps)
{
    RecordedGame recorded(Recorder::Checks{.everyMs = 4 * 51, .members = {}});
    const testing::PlayReport report = testing::playWholeGame(recorded.game, 400000);
    ASSERT_TRUE(report.reachedEnding) << report.summary();
    const std::string script = recorded.finish();
    // Every member through the whole of play: thousands of checks.
    EXPECT_GT(countLines(script, "check battle.ANT.Left "), 1000);
    EXPECT_GT(countLines(script, "rand "), 1000);
    const Replayed replayed = replay(script);
    EXPECT_EQ(replayed.status, kExitDone) << replayed.err;
    EXPECT_EQ(replayed.err, "");
}

// The recorder's own checks, once a second of the game's clock, of the members it names.
std::string recordedBattle(std::int64_t steps)
{
    RecordedGame recorded;
    HeadlessGame& game = recorded.game;
    game.startBattle();
    for (std::int64_t i = 0; i < steps; ++i) {
        game.move(game.program.form1, static_cast<float>(300 + (i * 37) % 5000), 5200, i % 40 < 30 ? 1 : 0);
        if (i % 40 == 0) game.press(game.program.form1, kLeftButton, 2000, 5200);
        if (i % 40 == 30) game.release(game.program.form1, kLeftButton, 2000, 5200);
        game.steps(1);
    }
    return recorded.finish();
}

TEST(Recording, ATamperedCheckStopsTheReplayAtItsLine)
{
    const std::string script = recordedBattle(200);
    ASSERT_EQ(replay(script).status, kExitDone);
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    struct Case {
        const char* member;
        std::string (*tamper)(const std::string& value);
    };
    const Case cases[] = {
        {"module1.totalPoint", [](const std::string& v) { return std::to_string(std::stoll(v) + 10); }},
        {"battle.ANT.Left", [](const std::string& v) { return std::string(v == "0" ? "15" : "0"); }},
        {"module1.rank", [](const std::string&) { return std::string("null"); }},
    };
    for (const Case& c : cases) {
        const std::string start = std::string("check ") + c.member + " ";
        std::size_t at = 0;
        int seen = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(start, 0) == 0 && ++seen == 3) at = i;
        }
        ASSERT_GT(at, 0u) << c.member << " is checked three times";
        const std::string value = lines[at].substr(start.size());
        const std::string tampered = c.tamper(value);
        std::string edited;
        for (std::size_t i = 0; i < lines.size(); ++i) edited += (i == at ? start + tampered : lines[i]) + "\n";
        const Replayed replayed = replay(edited);
        if (std::string(c.member) == "module1.rank") {
            // A game record member is never null: the script does not even read.
            EXPECT_EQ(replayed.status, kExitBadScript) << c.member;
            EXPECT_NE(replayed.err.find("line " + std::to_string(at + 1) + ": check module1.rank: VALUE must be"),
                      std::string::npos) << replayed.err;
            continue;
        }
        EXPECT_EQ(replayed.status, kExitCheckFailed) << c.member;
        const Member* member = findMember(c.member);
        const std::string expected = "panyon-replay: line " + std::to_string(at + 1) + ": check " + c.member +
                                     ": recorded " + canonicalValue(*member, tampered) + ", replayed " + value + "\n";
        EXPECT_EQ(replayed.err, expected);
    }
}

// A program killed while it plays has written every line of what it played before: the
// lines up to any write replay to the game as it stood at that write.
TEST(Recording, ARecordingCutOffAtAnyWriteReplaysToWhereItStopped)
{
    for (const int lastWrite : {1, 2, 3, 40, 777, 2500}) {
        int writes = 0;
        std::string prefix;
        std::string stateAtTheCut;  // check lines of every member, as the game stood then
        Program* played = nullptr;
        RecordedGame recorded({}, [&](std::string_view lines) {
            if (++writes > lastWrite) return false;
            prefix.append(lines);
            if (writes == lastWrite && played != nullptr) {
                stateAtTheCut.clear();
                for (const Member& member : members()) stateAtTheCut += "check " + member.name + " " + member.text(*played) + "\n";
            }
            return true;
        });
        played = &recorded.game.program;
        // Write 1 is the header, before the program starts: the title window is open then.
        if (lastWrite == 1) {
            stateAtTheCut.clear();
            for (const Member& member : members()) stateAtTheCut += "check " + member.name + " " + member.text(*played) + "\n";
        }
        testing::playWholeGame(recorded.game, 3000);
        recorded.finish();
        EXPECT_TRUE(recorded.recorder == nullptr);
        ASSERT_GE(writes, lastWrite) << "the session wrote fewer times";
        // The clock of the replay runs from its own start; the game's clock is checked as the
        // difference it made, which the replay's start does not change.
        std::string checks;
        std::istringstream in(stateAtTheCut);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("check clock ", 0) == 0 || line.rfind("check module1.lastTick ", 0) == 0) continue;
            checks += line + "\n";
        }
        const Replayed replayed = replay(prefix + checks);
        EXPECT_EQ(replayed.status, kExitDone) << "cut after write " << lastWrite << ": " << replayed.err;
    }
}

TEST(Recording, EveryKindOfInputTheModelTakesIsWrittenAndReplays)
{
    RecordedGame recorded;
    HeadlessGame& game = recorded.game;
    Form3& title = game.program.form3;
    // The desktop handing the title the keyboard and taking it away: no line, as it changes
    // only how the focus looks.
    game.toolkit.input(title, Input::activation(true));
    game.toolkit.input(title, Input::key(9, 1));
    game.toolkit.input(title, Input::activation(false));
    game.toolkit.input(title, Input::closeRequest());  // the title has no close box: nothing
    game.key(game.program.form2, 65);                   // not open: the model turns it away
    game.backend.advance(250);
    game.startBattle();
    Form1& battle = game.program.form1;
    game.steps(3);
    game.move(battle, 3000.25f, 5100);
    game.press(battle, kLeftButton, 3000.25f, 5100);
    game.move(battle, 2000, 5100, kLeftButton);
    game.steps(2);
    game.release(battle, kLeftButton, 2000, 5100);
    game.key(battle, 65);
    game.press(battle, kRightButton, 2000, 5100);  // pause
    game.backend.advance(700);
    game.release(battle, kRightButton, 2000, 5100);
    game.click(battle.Command1);  // resume
    game.steps(30);
    game.toolkit.input(battle, Input::closeRequest());
    ASSERT_TRUE(game.toolkit.ended());
    const std::string script = recorded.finish();

    for (const char* line : {"key Form3 9 1\nclose Form3\n",
                             "wait 250\nclick Form3 Command1(0)\n", "move Form1 3000.25 5100\n",
                             "down Form1 1 3000.25 5100\n", "move Form1 2000 5100 1\n", "up Form1 1 2000 5100\n",
                             "key Form1 65\n", "down Form1 2 2000 5100\n", "wait 700\nup Form1 2 2000 5100\n",
                             "click Form1 Command1\n", "close Form1\n", "# the program ended with status 0\n"}) {
        EXPECT_NE(script.find(line), std::string::npos) << "no " << line << "in\n" << script;
    }
    EXPECT_EQ(script.find("Form2"), std::string::npos) << "an input the model turned away was written";
    EXPECT_EQ(script.find("# an input"), std::string::npos) << "an input was written as having no line:\n" << script;
    const Replayed replayed = replay(script, true);
    EXPECT_EQ(replayed.status, kExitDone) << replayed.err;
    EXPECT_NE(replayed.out.find(R"({"event":"end")"), std::string::npos);
}

}  // namespace
}  // namespace panyon::replay
