/*
 * Turns bytes into play and back. runStream takes the start clock from the first five bytes,
 * builds a Session and calls runEvent until it returns false; each event is decoded, handed to the
 * executor and followed by check. The executor's hooks bracket timer events: beforeTimerEvent
 * saves the state, afterGatedStep compares a step with it, and afterTimerEvent tests the gate.
 * Input goes through deliver, which compares the battle panel before and after. record_ carries
 * the last accepted numbers from one check to the next. StreamWriter is the reverse of the
 * decoder, so field order, mode numbers and byte order must change on both sides together.
 */
#include "fuzz/event_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace panyon::fuzz {

namespace {

// check treats a message box whose text begins with this as a failure; boxes with other text pass.
constexpr std::string_view kRunTimeErrorPrefix = "実行時エラー";

// The longest clock move made in one piece while a timer runs. Gated steps are at least
// 51 ms apart, so each piece holds at most one of them and every step is checked.
constexpr std::uint64_t kGatePeriodMs = 51;

// Where the player's ship flies while the stream plays: low in the field.
constexpr float kPlayShipY = 5200;
// playStep aims only at enemies whose centre lies strictly between 0 and this, and keeps the ship
// from 15 to 5640.
constexpr float kFieldWidth = 5655;

// The names complete the failure line "check failed after ...", so they are noun phrases.
const char* opName(Op op)
{
    switch (op) {
    case Op::Move: return "a mouse move";
    case Op::Press: return "a mouse press";
    case Op::Release: return "a mouse release";
    case Op::Key: return "a key press";
    case Op::Advance: return "a clock advance";
    case Op::Click: return "a button click";
    case Op::Close: return "a close request";
    case Op::Activation: return "a change of the window with the keyboard";
    case Op::Play: return "a played step";
    case Op::NextTimer: return "a timer event";
    case Op::GateEdge: return "a timer event at the gate's edge";
    case Op::Count: break;
    }
    return "an event";
}

// The order of controls() sets the number by which a stream names a button, so reordering a
// window's controls changes what stored streams click. The pointers are borrowed from the window.
std::vector<CommandButton*> buttonsOf(const Window& window)
{
    std::vector<CommandButton*> buttons;
    for (const auto& control : window.controls()) {
        if (auto* button = dynamic_cast<CommandButton*>(control.get())) buttons.push_back(button);
    }
    return buttons;
}

}  // namespace

// Low byte first: 34 12 (hex) gives 0x1234, and a lone 34 at the end gives 0x0034. The low byte is
// read in a statement of its own because the operands of | have no fixed order of evaluation.
std::uint16_t ByteReader::u16()
{
    const std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
}

// Low half first, again in its own statement. The cast keeps the shift unsigned, as a 16-bit value
// would otherwise be promoted to int.
std::uint32_t ByteReader::u32()
{
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
}

// Takes five bytes whatever the mode, so the first event starts at offset 5. Mode byte 5 gives 5 %
// 4 = 1, BeforeSigned; with the value 0x00010064 the low half is 100 and the clock starts 100 ms
// before 2^31. In BeforeWrap a low half of 0 starts the clock at 0.
std::uint32_t decodeStartClock(ByteReader& in)
{
    const auto mode = static_cast<ClockStart>(in.u8() % 4);
    const std::uint32_t value = in.u32();
    const std::uint32_t low = value & 0xFFFFu;
    switch (mode) {
    case ClockStart::Raw: return value;
    case ClockStart::BeforeSigned: return 0x80000000u - low;
    case ClockStart::BeforeWrap: return 0u - low;
    case ClockStart::Small: return low;
    }
    return value;
}

std::string SessionStats::summary() const
{
    std::ostringstream out;
    out << events << " events, " << gatedSteps << " gated steps, " << battleSteps << " battle steps, rank "
        << highestRank << ", level " << highestLevel;
    // The two wrap flags need battle steps on both sides of the boundary, so a stream that merely
    // starts beyond 2^31 does not report "signed-wrap".
    const std::pair<bool, const char*> flags[] = {
        {battle, "battle"},
        {bossPhase, "boss"},
        {paused, "pause"},
        {gameOver, "game-over"},
        {stageClear, "stage-clear"},
        {ending, "ending"},
        {help, "help"},
        {stepBeforeSignedWrap && stepAfterSignedWrap, "signed-wrap"},
        {stepAfterSignedWrap && stepAfterWrap, "unsigned-wrap"},
        {budgetSpent, "step-budget"},
        {ended, "ended"},
    };
    out << ";";
    for (const auto& [seen, name] : flags) {
        if (seen) out << " " << name;
    }
    return out.str();
}

// --- Session ------------------------------------------------------------------------------

Session::Session(std::uint32_t startClock, std::int64_t battleStepBudget)
    : executor(startClock),
      backend(executor.backend),
      program(executor.program),
      toolkit(program.toolkit),
      startClock_(startClock),
      budget_(battleStepBudget)
{
    // The hooks hold this session's address, so it must stay where it was built. They are set
    // before start(), so timer events from then on are checked.
    executor.onGatedStep = [this](const executor::GatedTimer& step) { afterGatedStep(step); };
    executor.onTimerEventBegin = [this](const executor::GatedTimer& timer) { beforeTimerEvent(timer); };
    executor.onTimerEventEnd = [this](const executor::GatedTimer&) { afterTimerEvent(); };
    executor.stopAdvance = [this] { return budgetSpent(); };
    // Taken before start(), so the start-up check compares the record after starting with the one
    // before and fails if starting changed it in a way the rules forbid.
    record_ = recordNumbers(program.module1);
    executor.start();
    check("start-up");
}

// battleSteps and ended are brought up to date only here; code inside the class that reads stats_
// directly may see older values of these two.
const SessionStats& Session::stats()
{
    stats_.battleSteps = program.form1.tickCount;
    stats_.ended = toolkit.ended();
    return stats_;
}

bool Session::budgetSpent() const { return program.form1.tickCount >= budget_; }

Window& Session::pickWindow(std::uint8_t selector)
{
    // 240 and above name a window by its number, open or not; below, one of the open ones.
    const auto& open = toolkit.openWindows();
    // 240 is a multiple of the six windows, so 240 to 245 give numbers 0 to 5, and 246 starts
    // again at 0. With no window open this branch also avoids a modulo by zero.
    if (selector >= 240 || open.empty()) return form(static_cast<FormId>(selector % kFormCount));
    return *open[selector % open.size()];
}

float Session::coordinate(ByteReader& in, const Window& window, bool vertical)
{
    // The result is in twips, 15 to a pixel. The mode byte is followed by one, two or four more
    // bytes depending on the mode, so events of one kind differ in length.
    const double size = vertical ? window.clientHeight() : window.clientWidth();
    const auto mode = static_cast<CoordMode>(in.u8() % static_cast<std::uint8_t>(CoordMode::Count));
    switch (mode) {
    case CoordMode::Pixel:
    case CoordMode::Pixel2: {
        // The 17 is 8 pixels before, 8 after and the far edge itself. A size of 300 twips is 20
        // pixels, so the modulus is 37 and the result runs from -8 to 28 pixels, or -120 to 420
        // twips.
        const int pixels = static_cast<int>(size / 15.0) + 17;
        return static_cast<float>((in.u16() % pixels - 8) * 15.0);
    }
    case CoordMode::Fraction: return static_cast<float>(in.u16() / 65535.0 * size);
    case CoordMode::Twips: return static_cast<std::int16_t>(in.u16());
    case CoordMode::FarPixel: return static_cast<float>(static_cast<std::int16_t>(in.u16()) * 15.0);
    case CoordMode::Edge: {
        const double edges[] = {0, 1, -1, -15, size - 15, size - 1, size, size + 15};
        return static_cast<float>(edges[in.u8() % 8]);
    }
    case CoordMode::RawFloat: {
        // memcpy takes over the bit pattern without a conversion, so the value can also be a NaN
        // or an infinity.
        const std::uint32_t bits = in.u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Multiplying by 15.0 works in double; in 32-bit integers the larger pixel counts would
    // overflow.
    case CoordMode::HugePixel: return static_cast<float>(static_cast<std::int32_t>(in.u32()) * 15.0);
    case CoordMode::Count: break;
    }
    return 0.0f;
}

std::uint64_t Session::duration(ByteReader& in)
{
    // Sixty days are 5,184,000,000 ms, more than 32 bits hold, so durations are 64-bit. An advance
    // of 50 days or more carries the 32-bit clock through its wrap.
    constexpr std::uint64_t kDayMs = 86'400'000;
    // The case numbers are part of the stream format: the advance methods of StreamWriter write 0
    // to 5 as literals. Adding 1 to the byte makes the ranges 1 to 256 ms, 1 to 256 gate periods
    // (51 to 13,056 ms) and 1 to 65,536 seconds.
    switch (in.u8() % 8) {
    case 0: return 0;
    case 1: return in.u8() + 1u;
    case 2: return (in.u8() + 1u) * kGatePeriodMs;
    case 3: return (in.u16() + 1u) * 1000ull;
    case 4: return (in.u8() % 60 + 1u) * kDayMs;
    case 5: return in.u32();
    case 6: return 1;
    default: return 49u + in.u8() % 4u;  // about the gate's 50 ms
    }
}

bool Session::runEvent(ByteReader& in)
{
    if (toolkit.ended() || budgetSpent() || in.atEnd()) return false;
    // Counted before the event runs, so a failure report names the event in progress, counting
    // from 1.
    ++stats_.events;
    // The modulo gives every byte a meaning: with 11 operations, 14 is 3, a key press. Adding an
    // operation changes Count and so the meaning of bytes in stored streams.
    const auto op = static_cast<Op>(in.u8() % static_cast<std::uint8_t>(Op::Count));
    switch (op) {
    case Op::Move:
    case Op::Press:
    case Op::Release: {
        // Each field is read in its own statement because function arguments have no fixed order
        // of evaluation. The order here must match StreamWriter::move and buttonEvent.
        Window& window = pickWindow(in.u8());
        const std::uint8_t buttonByte = in.u8();
        const auto shift = static_cast<std::int16_t>(in.u8() & 7);
        const float x = coordinate(in, window, false);
        const float y = coordinate(in, window, true);
        if (op == Op::Move) {
            deliver(window, Input::move(static_cast<std::int16_t>(buttonByte & 7), x, y, shift));
        } else {
            // Any combination of the left (1), right (2) and middle (4) buttons.
            const auto button = static_cast<std::int16_t>(buttonByte % 7 + 1);
            deliver(window, op == Op::Press ? Input::press(button, x, y, shift) : Input::release(button, x, y, shift));
        }
        break;
    }
    case Op::Key: {
        Window& window = pickWindow(in.u8());
        // The cast keeps the bits, so 0xFFFF arrives as key code -1.
        const auto code = static_cast<std::int16_t>(in.u16());
        deliver(window, Input::key(code, static_cast<std::int16_t>(in.u8() & 7)));
        break;
    }
    case Op::Advance: executor.run(executor::AdvanceClock{duration(in)}); break;
    case Op::Click: {
        Window& window = pickWindow(in.u8());
        clickButton(window, in.u8());
        break;
    }
    case Op::Close: deliver(pickWindow(in.u8()), Input::closeRequest()); break;
    case Op::Activation: {
        Window& window = pickWindow(in.u8());
        deliver(window, Input::activation((in.u8() & 1) != 0));
        break;
    }
    case Op::Play: {
        const int steps = in.u8() + 1;
        // The conditions are tested before each step, since any step may end the program or use up
        // the budget.
        for (int i = 0; i < steps && !toolkit.ended() && !budgetSpent(); ++i) playStep();
        break;
    }
    case Op::NextTimer: executor.run(executor::NextTimerEvent{}); break;
    case Op::GateEdge: gateEdge(in); break;
    case Op::Count: break;
    }
    check(opName(op));
    if (budgetSpent()) stats_.budgetSpent = true;
    return !toolkit.ended() && !stats_.budgetSpent;
}

// The gate's edge: the clock moves on to 49, 50, 51 or 52 ms after the last gated step, or
// stays where it is when that moment has passed, and one timer event comes there. The
// backend's schedule would only ever deliver one at 51 ms, when the gate opens; a toolkit's
// timers may come at any time.
void Session::gateEdge(ByteReader& in)
{
    // The byte's remainder 0 to 3 stands for 49 to 52 ms; StreamWriter::gateEdge stores the same
    // offset.
    const std::uint32_t sinceLastStep = 49u + in.u8() % 4u;
    const std::uint8_t timer = in.u8();
    const std::uint32_t target = static_cast<std::uint32_t>(program.module1.lastTick) + sinceLastStep;
    // Unsigned arithmetic makes one comparison enough, even across the 32-bit wrap. With the last
    // step at 1000 and an edge of 50, a clock of 1020 gives a wait of 30 and moves on; a clock of
    // 1200 gives 4,294,967,146, far above 50, so the clock stays.
    const std::uint32_t wait = target - backend.clock();
    if (wait <= sinceLastStep) executor.run(executor::AdvanceClock{wait});
    // Tested again because the advance delivers timer events on its way, and one of them may end
    // the program or spend the budget.
    if (!toolkit.ended() && !budgetSpent()) executor.run(executor::TimerEventNow{timer});
}

void Session::beforeTimerEvent(const executor::GatedTimer& timer)
{
    // The event overwrites this state, so it is saved first. Clearing the snapshot drops one left
    // by an event that the gate refused, which would otherwise be compared with a later step.
    lastTickBeforeEvent_ = program.module1.lastTick;
    clockOfEvent_ = backend.clock();
    battleBeforeStep_.reset();
    if (std::string_view(timer.window) == "Form1" && program.form1.isOpen()) {
        battleBeforeStep_ = snapshotBattle(program);
    }
}

// The tick gate, whatever window's timer the event came from.
void Session::afterTimerEvent()
{
    // Runs whether or not a step came of the event, so both a step let through too early and one
    // wrongly held back can show.
    const std::string problem = checkTickGate(lastTickBeforeEvent_, clockOfEvent_, program.module1.lastTick);
    if (!problem.empty()) fail("a timer event", problem);
}

// After every gated step: the gate lets a step through only when more than 50 ms have
// passed since the last one (of any window), and a step runs at most one battle step; a
// battle step keeps the rules, and the other windows' steps leave the record alone but for
// the rank that the stage clear's hand-over raises.
void Session::afterGatedStep(const executor::GatedTimer& step)
{
    ++stats_.gatedSteps;
    // The 64-bit clock does not wrap with the game's, so the difference below stays true across
    // the wrap. A gap of 50 ms fails and 51 passes; stepped_ exempts the first step, which has no
    // predecessor.
    const std::uint64_t stepAt = executor.clock64();
    if (stepped_ && stepAt - lastStepAt_ <= 50) {
        fail("a gated step", "two gated steps " + std::to_string(stepAt - lastStepAt_) + " ms apart");
    }
    const std::int32_t battleSteps = program.form1.tickCount;
    if (static_cast<std::int64_t>(battleSteps) - battleStepsAtLastStep_ > 1) {
        fail("a gated step", "several battle steps in one gated step");
    }
    stepped_ = true;
    lastStepAt_ = stepAt;
    // Only steps that advanced the battle count towards the wrap flags. clock64 runs on from the
    // start clock, so a start 100 ms below 2^31 can record a battle step on each side within a few
    // gate periods.
    if (battleSteps != battleStepsAtLastStep_) {
        if (stepAt < 0x80000000ull) {
            stats_.stepBeforeSignedWrap = true;
        } else if (stepAt < 0x100000000ull) {
            stats_.stepAfterSignedWrap = true;
        } else {
            stats_.stepAfterWrap = true;
        }
    }
    battleStepsAtLastStep_ = battleSteps;
    const std::string_view window = step.window;
    std::string problem;
    if (window == "Form1" && battleBeforeStep_) {
        problem = checkBattleStep(*battleBeforeStep_, program);
    } else {
        // The false says that this is not a new game; the last argument is true for Form4 alone,
        // whose step may raise the rank.
        problem = checkRecordOutsideBattle(record_, recordNumbers(program.module1), false, window == "Form4");
    }
    if (!problem.empty()) fail(window == "Form1" ? "a battle step" : "a gated step", problem);
    battleBeforeStep_.reset();
    // Must come before check, which compares record_ with the current numbers as a change outside
    // a step. With the old record it would report the step's own legitimate changes.
    record_ = recordNumbers(program.module1);
    check("a gated step");
    if (onGatedStep) onGatedStep(*this);
}

// One step of play: the ship goes under the lowest enemy that is still above it and the
// left button is held, then the clock moves on by one gate period.
void Session::playStep()
{
    Form1& battle = program.form1;
    if (battle.isOpen() && battle.running()) {
        // The ninth picture, index 8, is a target only while Timer2 has an interval, the same test
        // observe uses for the boss phase.
        const int last = battle.Timer2->interval() > 0 ? 8 : 7;
        // NaN means that no target was found; the ship then aims at its own centre and so keeps
        // its column.
        float aim = std::numeric_limits<float>::quiet_NaN();
        float lowest = -std::numeric_limits<float>::infinity();
        for (int i = 0; i <= last; ++i) {
            const PictureBox* enemy = battle.TEKI(i);
            const float centre = enemy->left() + enemy->width() / 2;
            // The enemy's bottom edge must be above 4800. One with top 3000 and height 600 ends at
            // 3600 and counts. Since y grows downwards, the lowest enemy is the one with the
            // greatest top.
            const bool above = enemy->top() + enemy->height() < kPlayShipY - 400 && enemy->top() > -1000;
            if (above && centre > 0 && centre < kFieldWidth && enemy->top() > lowest) {
                lowest = enemy->top();
                aim = centre;
            }
        }
        if (std::isnan(aim)) aim = battle.ANT->left() + battle.ANT->width() / 2;
        aim = std::clamp(aim, 15.0f, kFieldWidth - 15.0f);
        const bool firing = program.module1.firing == 1;
        deliver(battle, Input::move(firing ? kLeftButton : 0, aim, kPlayShipY));
        // A press is sent only when the game was not firing before the move. The window is tested
        // again because the move may have closed it.
        if (!firing && battle.isOpen()) deliver(battle, Input::press(kLeftButton, aim, kPlayShipY));
        check(opName(Op::Play));
    }
    // Runs even when the battle is closed or paused, so a play event on any other window still
    // lets time pass.
    executor.run(executor::AdvanceClock{kGatePeriodMs});
}

// Every input to the battle window keeps the rules of the pause and the panel.
void Session::deliver(Window& window, const Input& input)
{
    // Taken before the input runs, and only for an open battle window, as the rules compare the
    // panel before and after.
    std::optional<PanelSnapshot> panel;
    if (&window == &program.form1 && program.form1.isOpen()) panel = snapshotPanel(program.form1);
    executor.run(executor::Deliver{&window, input});
    // The input may have closed the battle or ended the program, and then there is no panel left
    // to compare.
    if (!panel || !program.form1.isOpen() || toolkit.ended()) return;
    if (const std::string problem = checkPanelAfterInput(*panel, input, program.form1); !problem.empty()) {
        fail("an input to the battle window", problem);
    }
}

void Session::clickButton(Window& window, std::uint8_t selector)
{
    const std::vector<CommandButton*> buttons = buttonsOf(window);
    if (buttons.empty()) return;
    // The low seven bits pick the button and the high bit the way it is pressed. 0x83 in a window
    // of two buttons gives 3 % 2 = 1: the second button, through routing.
    CommandButton& button = *buttons[(selector & 0x7Fu) % buttons.size()];
    if ((selector & 0x80u) == 0) {
        deliver(window, Input::click(button));
        return;
    }
    // Through routing: a left press and release on the button's centre.
    float x = button.left() + button.width() / 2;
    float y = button.top() + button.height() / 2;
    // A button in a frame is placed relative to that frame, while input needs window coordinates.
    // With the frame at 1000 and a button at 200 that is 600 wide, x is 1000 + 200 + 300 = 1500.
    if (const Frame* frame = button.container()) {
        x += frame->left();
        y += frame->top();
    }
    deliver(window, Input::press(kLeftButton, x, y));
    // Uses the point worked out before the press, so it lands in the same place even if the press
    // moved the button.
    deliver(window, Input::release(kLeftButton, x, y));
}

void Session::observe()
{
    // Flags are only ever set and the highest values only rise, so stats_ sums up the whole
    // session as seen at the checks.
    const Module1& m = program.module1;
    Form1& battle = program.form1;
    stats_.highestRank = std::max(stats_.highestRank, m.rank);
    stats_.highestLevel = std::max(stats_.highestLevel, m.level);
    if (battle.isOpen()) {
        stats_.battle = true;
        if (battle.Timer2->interval() > 0) stats_.bossPhase = true;
        if (!battle.running()) stats_.paused = true;
    }
    if (program.form2.isOpen()) stats_.gameOver = true;
    if (program.form4.isOpen()) stats_.stageClear = true;
    if (program.form5.isOpen()) stats_.ending = true;
    if (program.form6.isOpen()) stats_.help = true;
}

void Session::check(const char* after)
{
    // fail does not return, so the first broken rule is the one reported and later tests can rely
    // on the earlier ones.
    for (const HeadlessBackend::MessageBox& box : backend.messageBoxes()) {
        if (std::string_view(box.text).starts_with(kRunTimeErrorPrefix)) {
            fail(after, "a run-time error was reported: " + box.text);
        }
    }

    const Module1& m = program.module1;
    if (m.shownHp < 0 || m.shownHp > m.maxHp) {
        fail(after, "the shown HP " + std::to_string(m.shownHp) + " is outside 0 to the maximum HP " +
                        std::to_string(m.maxHp));
    }

    if (toolkit.detachedTouches() != 0) {
        fail(after, std::to_string(toolkit.detachedTouches()) + " changes to controls of closed windows");
    }

    // The window flow: the title alone until the start; afterwards never the title again, at
    // most one of the battle, game-over, stage-clear and ending windows, and maybe help.
    const std::vector<Window*>& open = toolkit.openWindows();
    for (int id = 0; id < kFormCount; ++id) {
        const Window& window = form(static_cast<FormId>(id));
        // An open window must be listed exactly once and a closed one not at all, which catches
        // duplicates as well as a list that disagrees with isOpen().
        const auto copies = std::count(open.begin(), open.end(), &window);
        if (copies != (window.isOpen() ? 1 : 0)) {
            fail(after, "the window \"" + std::string(window.design().caption) + "\" is listed " + std::to_string(copies) +
                            " times among the open windows");
        }
    }
    if (toolkit.ended()) {
        if (!open.empty()) fail(after, "windows are open after the program ended");
    } else {
        if (open.empty()) fail(after, "no window is open but the program goes on");
        const bool title = program.form3.isOpen();
        // started_ turns true at the first check that finds the title closed and stays true. Until
        // then the title must stand alone; from then on it must not come back.
        if (!started_ && title && open.size() != 1) fail(after, "another window is open beside the title window");
        if (!title) started_ = true;
        if (started_ && title) fail(after, "the title window is open again");
        const int main = program.form1.isOpen() + program.form2.isOpen() + program.form4.isOpen() +
                         program.form5.isOpen();
        if (main > 1) fail(after, std::to_string(main) + " of the battle, game-over, stage-clear and ending windows are open");
    }

    // The record moves only in the steps, and at the new game of the title's start button.
    const bool newGame = titleWasOpen_ && !program.form3.isOpen() && program.form1.isOpen();
    const RecordNumbers record = recordNumbers(m);
    if (const std::string problem = checkRecordOutsideBattle(record_, record, newGame, false); !problem.empty()) {
        fail(after, problem);
    }
    // Saved after the comparison, so the next check measures from here. titleWasOpen_ must
    // likewise keep its old value until newGame has been worked out, or the start of a game would
    // go unnoticed and its record reset would fail.
    record_ = record;
    titleWasOpen_ = program.form3.isOpen();

    observe();
}

void Session::fail(const char* after, const std::string& what)
{
    // Calls stats() instead of reading stats_, so that the printed summary has the current battle
    // step count.
    std::fprintf(stderr, "panyon event stream: check failed after %s (event %lld, clock %u): %s\n  %s\n", after,
                 static_cast<long long>(stats_.events), backend.clock(), what.c_str(), stats().summary().c_str());
    std::fflush(stderr);
    std::abort();
}

SessionStats runStream(std::span<const std::uint8_t> bytes, std::function<void(Session&)> onGatedStep)
{
    ByteReader in(bytes);
    // An empty stream decodes to a start clock of 0; the program still starts and is checked, and
    // then no event runs.
    Session session(decodeStartClock(in));
    // Set after construction, so the caller's hook does not see steps that might run during
    // start-up.
    session.onGatedStep = std::move(onGatedStep);
    while (session.runEvent(in)) {
    }
    return session.stats();
}

// --- StreamWriter ---------------------------------------------------------------------------

StreamWriter::StreamWriter(ClockStart start, std::uint32_t value)
{
    // These five bytes are what decodeStartClock reads; the constructor writes them, so
    // startClock() can rely on their being there.
    put(static_cast<std::uint8_t>(start));
    put32(value);
}

std::uint32_t StreamWriter::startClock() const
{
    // Goes through the reader's own decoder, so the writer and a replay agree on the clock.
    ByteReader in(std::span<const std::uint8_t>(bytes_).first(5));
    return decodeStartClock(in);
}

void StreamWriter::put16(std::uint16_t value)
{
    put(static_cast<std::uint8_t>(value & 0xFF));
    put(static_cast<std::uint8_t>(value >> 8));
}

void StreamWriter::put32(std::uint32_t value)
{
    put16(static_cast<std::uint16_t>(value & 0xFFFF));
    put16(static_cast<std::uint16_t>(value >> 16));
}

void StreamWriter::op(Op code)
{
    // Marks where the event begins, for runLast. An event method must therefore call op first and
    // runLast last, after all its fields are written.
    eventStart_ = bytes_.size();
    put(static_cast<std::uint8_t>(code));
}

// The window is named by number, open or not, so the bytes mean the same window whatever is open
// at replay.
void StreamWriter::window(FormId form) { put(static_cast<std::uint8_t>(240 + static_cast<int>(form))); }

void StreamWriter::place(float twips)
{
    // Picks the shortest form that keeps the value exact: 2250 goes as twips; 45000 is too large
    // for 16 bits but is 3000 whole pixels, so it goes as FarPixel; 100.5 needs the raw float.
    const float held = holdToPointerReach(twips);
    if (held == std::trunc(held) && held >= -32768 && held <= 32767) {
        put(static_cast<std::uint8_t>(CoordMode::Twips));
        // The step through int16 keeps negative places: -15 becomes 0xFFF1. Converting a negative
        // float straight to an unsigned type is undefined.
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(held)));
    } else if (held == std::trunc(held / 15) * 15) {
        put(static_cast<std::uint8_t>(CoordMode::FarPixel));
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(held / 15)));
    } else {
        std::uint32_t bits;
        std::memcpy(&bits, &held, sizeof bits);
        put(static_cast<std::uint8_t>(CoordMode::RawFloat));
        put32(bits);
    }
}

void StreamWriter::runLast()
{
    if (session_ == nullptr) return;
    // The view is made only once the event is complete, because adding bytes may move the vector's
    // storage. The result of runEvent is not used, so events are still written after the session
    // has stopped.
    ByteReader in(std::span<const std::uint8_t>(bytes_).subspan(eventStart_));
    session_->runEvent(in);
}

void StreamWriter::move(FormId form, std::int16_t buttons, float x, float y, std::int16_t shift)
{
    op(Op::Move);
    window(form);
    put(static_cast<std::uint8_t>(buttons & 7));
    put(static_cast<std::uint8_t>(shift & 7));
    place(x);
    place(y);
    runLast();
}

void StreamWriter::buttonEvent(Op kind, FormId form, std::int16_t button, float x, float y, std::int16_t shift)
{
    op(kind);
    window(form);
    // runEvent adds the 1 back, so the combinations 1 to 7 survive the round trip: 4 is written as
    // 3 and read as 4.
    put(static_cast<std::uint8_t>((button - 1) % 7));
    put(static_cast<std::uint8_t>(shift & 7));
    place(x);
    place(y);
    runLast();
}

void StreamWriter::press(FormId form, std::int16_t button, float x, float y, std::int16_t shift)
{
    buttonEvent(Op::Press, form, button, x, y, shift);
}

void StreamWriter::release(FormId form, std::int16_t button, float x, float y, std::int16_t shift)
{
    buttonEvent(Op::Release, form, button, x, y, shift);
}

void StreamWriter::key(FormId form, std::int16_t code, std::int16_t shift)
{
    op(Op::Key);
    window(form);
    put16(static_cast<std::uint16_t>(code));
    put(static_cast<std::uint8_t>(shift & 7));
    runLast();
}

void StreamWriter::advanceMs(std::uint32_t ms)
{
    op(Op::Advance);
    // Chooses among the modes of duration: 0 has its own, 1 to 256 fits a single byte as ms - 1,
    // and anything longer is written whole in four bytes.
    if (ms == 0) {
        put(0);
    } else if (ms <= 256) {
        put(1);
        put(static_cast<std::uint8_t>(ms - 1));
    } else {
        put(5);
        put32(ms);
    }
    runLast();
}

void StreamWriter::advanceSteps(int steps)
{
    op(Op::Advance);
    put(2);
    // Counts are stored less one, so a byte covers 1 to 256: 20 is written as 19 and read as 20 ×
    // 51 = 1020 ms. A count of 0 or below becomes 1.
    put(static_cast<std::uint8_t>(std::clamp(steps, 1, 256) - 1));
    runLast();
}

void StreamWriter::advanceSeconds(std::uint32_t seconds)
{
    op(Op::Advance);
    put(3);
    put16(static_cast<std::uint16_t>(std::clamp<std::uint32_t>(seconds, 1, 65536) - 1));
    runLast();
}

void StreamWriter::advanceDays(int days)
{
    op(Op::Advance);
    put(4);
    // The limit of 60 matches the % 60 in duration; a larger byte would come back as a different
    // number of days.
    put(static_cast<std::uint8_t>(std::clamp(days, 1, 60) - 1));
    runLast();
}

void StreamWriter::click(FormId form, int index, bool routed)
{
    op(Op::Click);
    window(form);
    // Only seven bits are left for the index, so 128 would come out as 0. The reader then takes it
    // modulo the window's button count.
    put(static_cast<std::uint8_t>((index & 0x7F) | (routed ? 0x80 : 0)));
    runLast();
}

void StreamWriter::close(FormId form)
{
    op(Op::Close);
    window(form);
    runLast();
}

void StreamWriter::activate(FormId form, bool active)
{
    op(Op::Activation);
    window(form);
    put(active ? 1 : 0);
    runLast();
}

void StreamWriter::play(int steps)
{
    op(Op::Play);
    put(static_cast<std::uint8_t>(std::clamp(steps, 1, 256) - 1));
    runLast();
}

void StreamWriter::nextTimer()
{
    op(Op::NextTimer);
    runLast();
}

void StreamWriter::gateEdge(int sinceLastStep, int timer)
{
    op(Op::GateEdge);
    // A value outside 49 to 52 is moved to the nearer end, since the reader keeps only a remainder
    // of 0 to 3.
    put(static_cast<std::uint8_t>(std::clamp(sinceLastStep, 49, 52) - 49));
    put(static_cast<std::uint8_t>(timer));
    runLast();
}

}  // namespace panyon::fuzz
