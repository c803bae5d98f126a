// Event streams for the headless program.
//
// A stream is a compact byte encoding of everything the player and the desktop can do to
// the game from start-up: mouse moves, presses and releases of any button combination at
// places inside, near and far outside the windows, key presses across the whole 16-bit
// range of key codes, clock advances from 0 ms to days, clicks on the buttons of the open
// windows, close requests, changes of the window with the keyboard, a compact "play a
// while" event that steers and fires like a player, and a timer event delivered at the tick
// gate's edge (just before, at or just after its opening). Every byte sequence is a valid stream: a field the stream runs
// out of reads as 0.
//
// A Session decodes a stream into the executor's actions, runs them on a fresh program
// and checks its invariants after every event and every gated step (no run-time error, the
// shown HP within 0 and the maximum HP, only the windows the flow allows open, no control of
// a closed window touched, gated steps at least 51 ms apart), around every timer event (the
// tick gate: no step before it opens, one once it has), the rules of every step
// (rule_checks.h: every number and place the step leaves, worked out afresh from the state
// and the random values before the step), and the pause's rules around every input to the
// battle window (the panel's place by the cell rule after each press and each resume); a
// failed check reports what broke and aborts, so the fuzzer
// keeps the input and a replay fails. A StreamWriter encodes a stream event by event,
// optionally running each event on a live session as it is written, for seeds and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/rule_checks.h"
#include "tools/executor/executor.h"

namespace panyon::fuzz {

// The windows by their number in a stream.
enum class FormId : std::uint8_t { Battle, GameOver, Title, StageClear, Ending, Help };
inline constexpr int kFormCount = 6;

enum class Op : std::uint8_t {
    Move,       // window, buttons held, shift, x, y
    Press,      // window, button combination, shift, x, y
    Release,    // window, button combination, shift, x, y
    Key,        // window, 16-bit key code, shift
    Advance,    // a clock advance, delivering every timer event on the way
    Click,      // window, button number (high bit: press and release it through routing)
    Close,      // window: the window manager asks to close it
    Activation, // window, active (low bit): the desktop gives the window the keyboard or takes it
    Play,       // count: play that many battle steps, steering under an enemy and firing
    NextTimer,  // move the clock on to the next timer event and deliver it
    GateEdge,   // edge, timer: move the clock to 49 to 52 ms after the last gated step (or
                // not at all, when that has passed) and deliver one timer event there
    Count
};

// The clock the program starts with, chosen by the stream's first five bytes.
enum class ClockStart : std::uint8_t {
    Raw,            // the 32-bit value as written
    BeforeSigned,   // 2^31 minus the value's low 16 bits
    BeforeWrap,     // 2^32 minus the value's low 16 bits
    Small,          // the value's low 16 bits
};

// Where a coordinate field points (see StreamWriter for how a place is written).
enum class CoordMode : std::uint8_t {
    Pixel,      // a whole pixel from 8 pixels before the client area to 8 after it
    Pixel2,     // the same
    Fraction,   // a fraction of the client size, in twips
    Twips,      // a signed 16-bit number of twips
    FarPixel,   // a signed 16-bit number of pixels: the whole range a pointer can report
    Edge,       // one of the client area's edges, a pixel or a twip either side
    RawFloat,   // any 32-bit float, held to the pointer range
    HugePixel,  // any signed 32-bit number of pixels, held to the pointer range
    Count
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool atEnd() const { return position_ >= bytes_.size(); }
    std::size_t position() const { return position_; }
    std::uint8_t u8() { return atEnd() ? 0 : bytes_[position_++]; }
    std::uint16_t u16();
    std::uint32_t u32();

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Battle steps one stream may run; past it the stream stops (a long advance inside a
// running battle would otherwise take minutes of machine time per day of play).
inline constexpr std::int64_t kBattleStepBudget = 20000;

struct SessionStats {
    std::int64_t events = 0;
    std::int64_t gatedSteps = 0;   // steps of any gated timer (battle, game-over, stage clear)
    std::int64_t battleSteps = 0;  // steps of the battle window
    std::int32_t highestRank = 0;
    std::int32_t highestLevel = 0;
    bool battle = false;
    bool bossPhase = false;
    bool paused = false;
    bool gameOver = false;
    bool stageClear = false;
    bool ending = false;
    bool help = false;
    bool stepBeforeSignedWrap = false;  // a battle step with the clock below 2^31
    bool stepAfterSignedWrap = false;   // ... from 2^31 up to the 32-bit wrap
    bool stepAfterWrap = false;         // ... after the clock has wrapped
    bool budgetSpent = false;
    bool ended = false;
    std::string summary() const;
};

// Decodes a stream event by event into the executor's actions, on a fresh program, and
// checks the program after each event and each gated step.
class Session {
public:
    explicit Session(std::uint32_t startClock, std::int64_t battleStepBudget = kBattleStepBudget);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Decodes one event from the reader and runs it, then checks. False once nothing more
    // will run: the stream is spent, the program has ended, or the step budget is spent.
    bool runEvent(ByteReader& in);
    // Checks the invariants; a failure is reported on stderr and aborts.
    void check(const char* after);

    Window& form(FormId id) { return program.window(static_cast<int>(id) + 1); }
    // The clock as a 64-bit count of milliseconds since the session began at its start value.
    std::uint64_t elapsedMs() const { return executor.clock64() - startClock_; }
    const SessionStats& stats();

    // Called after every gated step, once the step's checks have passed.
    std::function<void(Session&)> onGatedStep;

    executor::Executor executor;
    HeadlessBackend& backend;
    Program& program;
    Toolkit& toolkit;

private:
    Window& pickWindow(std::uint8_t selector);
    float coordinate(ByteReader& in, const Window& window, bool vertical);
    std::uint64_t duration(ByteReader& in);
    void deliver(Window& window, const Input& input);
    void beforeTimerEvent(const executor::GatedTimer& timer);
    void afterTimerEvent();
    void afterGatedStep(const executor::GatedTimer& step);
    void gateEdge(ByteReader& in);
    void playStep();
    void clickButton(Window& window, std::uint8_t selector);
    void observe();
    bool budgetSpent() const;
    [[noreturn]] void fail(const char* after, const std::string& what);

    std::uint32_t startClock_;
    std::int64_t budget_;
    bool started_ = false;
    bool stepped_ = false;          // a gated step has run
    std::uint64_t lastStepAt_ = 0;  // when, on the 64-bit clock
    std::int32_t battleStepsAtLastStep_ = 0;
    SessionStats stats_;
    // Around the timer event being handled: the gate's state and the battle as it began.
    std::int32_t lastTickBeforeEvent_ = 0;
    std::uint32_t clockOfEvent_ = 0;
    std::optional<BattleSnapshot> battleBeforeStep_;
    // The record as the last check or step left it, and whether the title window was open.
    RecordNumbers record_{};
    bool titleWasOpen_ = false;
};

std::uint32_t decodeStartClock(ByteReader& in);

// Runs a whole stream on a fresh program. onGatedStep, if given, sees every gated step.
SessionStats runStream(std::span<const std::uint8_t> bytes, std::function<void(Session&)> onGatedStep = {});

// Encodes a stream. With a session attached, each event runs on it as soon as it is
// written (decoded from the bytes just written), so a writer can react to the game as a
// player does.
class StreamWriter {
public:
    StreamWriter(ClockStart start, std::uint32_t value);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::uint32_t startClock() const;
    // Attaches a session that started with startClock(); later events run on it.
    void attach(Session& session) { session_ = &session; }

    void move(FormId form, std::int16_t buttons, float x, float y, std::int16_t shift = 0);
    void press(FormId form, std::int16_t button, float x, float y, std::int16_t shift = 0);
    void release(FormId form, std::int16_t button, float x, float y, std::int16_t shift = 0);
    void key(FormId form, std::int16_t code, std::int16_t shift = 0);
    void advanceMs(std::uint32_t ms);
    void advanceSteps(int steps);  // 1 to 256 gate periods of 51 ms
    void advanceSeconds(std::uint32_t seconds);
    void advanceDays(int days);
    // index: the button's number among the window's buttons in design order.
    void click(FormId form, int index, bool routed = false);
    void close(FormId form);
    void activate(FormId form, bool active);
    void play(int steps);  // 1 to 256
    void nextTimer();
    // A timer event `sinceLastStep` (49 to 52) ms after the last gated step; `timer` picks
    // among the active timers of the open windows.
    void gateEdge(int sinceLastStep, int timer = 0);

private:
    void op(Op code);
    void put(std::uint8_t byte) { bytes_.push_back(byte); }
    void put16(std::uint16_t value);
    void put32(std::uint32_t value);
    void window(FormId form);
    void place(float twips);
    void runLast();
    // A press or a release: the same bytes after the operation.
    void buttonEvent(Op kind, FormId form, std::int16_t button, float x, float y, std::int16_t shift);

    std::vector<std::uint8_t> bytes_;
    std::size_t eventStart_ = 0;
    Session* session_ = nullptr;
};

}  // namespace panyon::fuzz
