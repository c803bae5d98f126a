// The forms model on the headless backend: lifecycle, routing, keys, timers, errors, end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/numbers.h"
#include "platform/toolkit.h"
#include "platform/window.h"

namespace panyon {
namespace {

// Drives the toolkit with synthetic input and a hand-moved clock and checks what reaches a
// window's handlers. The design tables below lay out a probe window with overlapping, hidden,
// clipped and focusable controls; ProbeWindow writes down each event it handles, and the Forms
// fixture joins it to a toolkit and a headless backend. Most tests show the probe first, because
// its controls exist only while it is open, then send input or advance the clock and compare the
// recorded events. The last tests cover the clock's wrap, the random generator and the gate that
// paces timers.
const WindowDesign kProbeWindow{
    .caption = "試験",
    .clientWidth = 3000,
    .clientHeight = 2000,
    .systemMenu = true,
    .closeBox = true,
    .keyPreview = true,
};

// Stacked top to bottom: the oval shape lies over the picture "Under".
const ControlDesign kProbeControls[] = {
    {.kind = ControlKind::Shape, .name = "Oval", .left = 0, .top = 0, .width = 800, .height = 800},
    {.kind = ControlKind::Picture, .name = "Under", .left = 400, .top = 400, .width = 800, .height = 800},
    {.kind = ControlKind::Label, .name = "Note", .left = 2000, .top = 0, .width = 500, .height = 300, .caption = "注"},
    {.kind = ControlKind::Picture, .name = "Hidden", .left = 2000, .top = 400, .width = 500, .height = 500,
     .visible = false},
    {.kind = ControlKind::Frame, .name = "Panel", .left = 0, .top = 1500, .width = 1500, .height = 400},
    {.kind = ControlKind::Button, .name = "Press", .left = 0, .top = 0, .width = 600, .height = 300,
     .container = "Panel", .tabIndex = 2, .caption = "押す"},
    {.kind = ControlKind::Button, .name = "Beyond", .left = 0, .top = 350, .width = 600, .height = 300,
     .container = "Panel", .tabIndex = 3, .caption = "外"},
    {.kind = ControlKind::Button, .name = "First", .left = 2000, .top = 1500, .width = 600, .height = 300,
     .tabIndex = 1, .caption = "一"},
    {.kind = ControlKind::RichTextBox, .name = "Text", .left = 2700, .top = 1000, .width = 300, .height = 400,
     .tabIndex = 0, .tabStop = false},
    {.kind = ControlKind::Timer, .name = "Tick", .enabled = true, .interval = 10, .pacedByTickGate = true},
};

// A window that records what it receives and can be told, through its flags, to swallow a key,
// unload itself, fail or end the program inside a handler. The control pointers are filled when
// the window opens and are null again once its controls are gone, so a test may use them only
// after show().
class ProbeWindow : public Window {
public:
    explicit ProbeWindow(Toolkit& toolkit) : Window(toolkit, kProbeWindow, kProbeControls) {}

    PictureBox* Under = nullptr;
    Label* Note = nullptr;
    PictureBox* Hidden = nullptr;
    Frame* Panel = nullptr;
    CommandButton* Press = nullptr;
    CommandButton* First = nullptr;
    RichTextBox* Text = nullptr;
    Timer* Tick = nullptr;

    // Own variables: they survive a close.
    int loads = 0;
    // Counts timer events over the life of the object, not of one opening, so a test can tell
    // whether a closed window's timer still fires.
    int ticks = 0;
    std::vector<std::string> events;
    std::vector<std::int16_t> keys;
    // The key code that Form_KeyDown cancels; zero, the initial value, cancels no real key.
    std::int16_t swallowKey = 0;
    bool unloadOnTick = false;
    bool failOnTick = false;
    bool endOnPress = false;

    void Form_Load() override { ++loads; }
    // The code comes by reference: setting it to zero keeps the key from the focused control. It
    // is recorded before that, so a swallowed key still appears in the list.
    void Form_KeyDown(std::int16_t& keyCode, std::int16_t) override
    {
        keys.push_back(keyCode);
        if (keyCode == swallowKey) keyCode = 0;
    }
    void Form_MouseDown(const MouseEventArgs& a) override { record("window down", a); }

    // The place is relative to whichever object received the event, and the casts cut off
    // fractions towards zero. A press at 500,500 in the window reaches the picture at 400,400 as
    // "under down 100,100".
    void record(const std::string& what, const MouseEventArgs& a)
    {
        events.push_back(what + " " + std::to_string(static_cast<int>(a.x)) + "," + std::to_string(static_cast<int>(a.y)));
    }

protected:
    // Fills the typed pointers by control name. It also runs with nothing to bind, when the
    // pointers are cleared, and the null test then keeps wire() from reaching through them.
    void bindControls(ControlBinder& b) override
    {
        b.bind(Under, "Under");
        b.bind(Note, "Note");
        b.bind(Hidden, "Hidden");
        b.bind(Panel, "Panel");
        b.bind(Press, "Press");
        b.bind(First, "First");
        b.bind(Text, "Text");
        b.bind(Tick, "Tick");
        if (Under != nullptr) wire();
    }

private:
    // The handlers belong to the controls, which are rebuilt at each opening, so they have to be
    // attached anew each time. They capture the window itself, whose variables outlast the
    // controls.
    void wire()
    {
        Under->MouseDown = [this](const MouseEventArgs& a) { record("under down", a); };
        Under->MouseMove = [this](const MouseEventArgs& a) { record("under move", a); };
        Under->MouseUp = [this](const MouseEventArgs& a) { record("under up", a); };
        Press->Click = [this] {
            events.push_back("press click");
            if (endOnPress) {
                toolkit().end();
                events.push_back("after end");  // never reached
            }
        };
        First->Click = [this] { events.push_back("first click"); };
        Tick->TimerEvent = [this] {
            ++ticks;
            if (failOnTick) {
                // The largest float is about 3.4e38, so this value cannot be stored. The setter
                // raises the run-time error, which leaves the handler from here.
                Under->setTop(1e39);  // beyond the float range: overflow
            }
            if (unloadOnTick) {
                toolkit().unload(*this);
                // The window's controls stay alive until this handler returns.
                Under->setLeft(Under->left() + 1);
                events.push_back("after unload");
            }
        };
    }
};

// The members are built in this order and destroyed in reverse: the toolkit refers to the backend
// and the probe to the toolkit, so neither may move above what it uses.
struct Forms : ::testing::Test {
    HeadlessBackend backend;
    Toolkit toolkit{backend, "試験"};
    ProbeWindow probe{toolkit};

    // Opens the probe inside a dispatched event, the way a handler of the program would.
    void show() { toolkit.dispatch([&] { toolkit.show(probe); }); }
};

TEST_F(Forms, ShowRunsLoadUnloadDestroysAndShowAgainRebuildsFromDesign)
{
    show();
    ASSERT_TRUE(probe.isOpen());
    EXPECT_EQ(probe.loads, 1);
    // Two marks to tell apart later: a control's property, which a rebuild must reset, and a
    // variable of the window, which must stay.
    probe.Under->setLeft(1234);
    probe.ticks = 7;

    toolkit.dispatch([&] { toolkit.show(probe); });  // already open: only brought to the front
    EXPECT_EQ(probe.loads, 1);
    EXPECT_EQ(backend.raises(), 1);
    EXPECT_EQ(probe.Under->left(), 1234);

    // With the unload first, the show has to open the window again and not merely raise it: the
    // load count goes to 2 and the picture returns from 1234 to its designed 400.
    toolkit.dispatch([&] {
        toolkit.unload(probe);
        toolkit.show(probe);  // the same event opens it again
    });
    EXPECT_EQ(probe.loads, 2);
    EXPECT_EQ(probe.ticks, 7) << "the window's own variables survive a close";
    ASSERT_NE(probe.Under, nullptr);
    EXPECT_EQ(probe.Under->left(), 400) << "controls are rebuilt from their design values";
    // Nothing used a control between the unload and the rebuild, so the counter of such touches
    // stays at zero.
    EXPECT_EQ(toolkit.detachedTouches(), 0u);
}

TEST_F(Forms, UnloadInsideTheWindowsOwnHandlerIsSafeAndEndsTheProgramWhenLast)
{
    show();
    probe.unloadOnTick = true;
    // The timer's interval is 10 ms, so this brings exactly one event, and the unload happens
    // inside it.
    backend.advance(10);
    EXPECT_EQ(probe.ticks, 1);
    EXPECT_FALSE(probe.isOpen());
    // The handler ran on to its last line, although its window was unloaded half way through.
    EXPECT_EQ(probe.events.back(), "after unload");
    EXPECT_EQ(probe.Under, nullptr) << "typed control pointers are cleared once the controls are gone";
    EXPECT_EQ(toolkit.detachedTouches(), 1u) << "the touch after the unload is seen";
    EXPECT_TRUE(toolkit.ended());
    EXPECT_EQ(backend.quitStatus(), 0);
    // Time enough for ten more events at 10 ms, had the timer gone on.
    backend.advance(100);
    EXPECT_EQ(probe.ticks, 1) << "the closed window's timer stopped";
}

TEST_F(Forms, MouseRouting)
{
    show();
    struct Case {
        float x, y;
        const char* expected;
    };
    // Expected places are relative to the receiver. The frame starts at 1500, so "Press" covers
    // 1500 to 1800 down the window, and "Beyond", at 350 in the frame, starts at 1850 and is cut
    // off at the frame's lower edge, 1900.
    const Case cases[] = {
        {500, 500, "under down 100,100"},  // under the oval: a shape takes no mouse, the picture below does
        {100, 100, "window down 100,100"}, // the oval alone: falls through to the window
        {2100, 100, ""},                   // a label takes the press even with no handler
        {2100, 600, "window down 2100,600"},  // a hidden picture takes nothing
        {2900, 1900, "window down 2900,1900"},
        {100, 1600, "press click"},        // the frame's button
        {1000, 1600, ""},                  // the frame itself
        {100, 1880, ""},                   // the part of "Beyond" inside the frame
        // Outside the client area nothing takes the mouse; the right and bottom edges lie
        // just outside it.
        {-1, 500, ""}, {3000, 500, ""}, {500, -1, ""}, {500, 2000, ""}, {-500, -500, ""},
    };
    // Each case ends with a release, so that no hold on the mouse carries into the next. The first
    // event is the one compared: a press on the picture also records an "under up", while a
    // button's click comes with the release.
    for (const Case& c : cases) {
        probe.events.clear();
        toolkit.input(probe, Input::press(kLeftButton, c.x, c.y));
        toolkit.input(probe, Input::release(kLeftButton, c.x, c.y));
        const std::string got = probe.events.empty() ? "" : probe.events.front();
        EXPECT_EQ(got, c.expected) << c.x << "," << c.y;
    }
    // The part of a frame's child beyond the frame's edge is clipped away.
    probe.events.clear();
    // "Beyond" would reach down to 2150 if it were not clipped; 1950 lies below the frame's edge
    // at 1900, so the window takes the press.
    toolkit.input(probe, Input::press(kLeftButton, 100, 1950));
    EXPECT_EQ(probe.events, std::vector<std::string>{"window down 100,1950"});
}

TEST_F(Forms, APressHoldsTheMouseForItsReceiverUntilEveryButtonIsReleased)
{
    show();
    toolkit.input(probe, Input::press(kLeftButton, 500, 500));
    toolkit.input(probe, Input::move(kLeftButton, 2500, -300));  // far outside the picture
    toolkit.input(probe, Input::press(kRightButton, 2900, 1900));  // a second button: still the picture's
    // One button is still down after this release, so the picture goes on holding the mouse and
    // gets the next release too.
    toolkit.input(probe, Input::release(kLeftButton, 2900, 1900));
    toolkit.input(probe, Input::release(kRightButton, 2900, 1900));
    toolkit.input(probe, Input::press(kLeftButton, 2900, 1900));  // released: routed afresh
    // Held events keep the picture's own coordinates, even outside it: 2500,-300 less its origin
    // 400,400 gives 2100,-700.
    const std::vector<std::string> expected{"under down 100,100",   "under move 2100,-700", "under down 2500,1500",
                                            "under up 2500,1500",   "under up 2500,1500",   "window down 2900,1900"};
    EXPECT_EQ(probe.events, expected);
}

TEST_F(Forms, AHiddenHolderHoldsTheMouseNoMore)
{
    show();
    toolkit.input(probe, Input::press(kLeftButton, 500, 500));
    // Hidden by the program while the left button is still down on it. The hold must end here,
    // although no release has come.
    probe.Under->setVisible(false);
    toolkit.input(probe, Input::move(kLeftButton, 600, 600));            // by place: the oval, then the window
    toolkit.input(probe, Input::press(kRightButton, 900, 900));           // the window, where the picture was
    toolkit.input(probe, Input::move(kLeftButton | kRightButton, -300, -300));  // outside: the window holds it
    probe.Under->setVisible(true);
    toolkit.input(probe, Input::move(kLeftButton | kRightButton, 900, 900));  // still by place: the picture again
    toolkit.input(probe, Input::release(kRightButton, 2900, 1900));
    toolkit.input(probe, Input::release(kLeftButton, -300, -300));            // outside and held: the window, no handler
    toolkit.input(probe, Input::press(kLeftButton, -300, -300));          // every button up: nothing holds it
    // The probe records the window's presses but not its moves or releases, so those that go to
    // the window leave no trace here. The final press outside is missing because nothing held the
    // mouse any more; with a hold it would have been recorded as a window down.
    const std::vector<std::string> expected{"under down 100,100", "window down 900,900", "under move 500,500"};
    EXPECT_EQ(probe.events, expected);
}

TEST_F(Forms, AHiddenHolderLetsGoTheMomentItIsHiddenEvenWithNoEventBetween)
{
    show();
    toolkit.input(probe, Input::press(kLeftButton, 500, 500));
    probe.Under->setVisible(false);
    probe.Under->setVisible(true);  // shown again before any mouse event came
    // Were the picture still the holder, this would be recorded as "under move -700,-700".
    toolkit.input(probe, Input::move(kLeftButton, -300, -300));  // by place: outside, the window
    toolkit.input(probe, Input::move(kLeftButton, 500, 500));    // by place: the picture again
    toolkit.input(probe, Input::release(kLeftButton, 500, 500));
    const std::vector<std::string> expected{"under down 100,100", "under move 100,100", "under up 100,100"};
    EXPECT_EQ(probe.events, expected) << "the move outside went to the window, not to the picture";

    // The frame a pressed button lies in is hidden: the button lets go and is not clicked.
    probe.events.clear();
    toolkit.input(probe, Input::press(kLeftButton, 100, 1600));
    EXPECT_EQ(toolkit.pressedButton(), probe.Press);
    // The button itself stays marked visible; hiding its container is enough to make it let go,
    // and showing the frame again does not bring the press back.
    probe.Panel->setVisible(false);
    EXPECT_EQ(toolkit.pressedButton(), nullptr);
    probe.Panel->setVisible(true);
    toolkit.input(probe, Input::release(kLeftButton, 100, 1600));
    EXPECT_EQ(probe.events, std::vector<std::string>{}) << "a button hidden while pressed is not clicked";
}

TEST_F(Forms, PointerPlacesAreHeldToWhatADisplayCanReach)
{
    show();
    toolkit.input(probe, Input::press(kLeftButton, 500, 500));
    toolkit.input(probe, Input::move(kLeftButton, 1e30f, -std::numeric_limits<float>::infinity()));
    toolkit.input(probe, Input::move(kLeftButton, std::numeric_limits<float>::quiet_NaN(), 500));
    toolkit.input(probe, Input::release(kLeftButton, 500, 500));
    // The reach is -491520 to 491505 twips. The picture's origin of 400 is then taken off: 491505
    // gives 491105, -491520 gives -491920, and a place that is not a number counts as 0 and gives
    // -400.
    const std::vector<std::string> expected{"under down 100,100", "under move 491105,-491920", "under move -400,100",
                                            "under up 100,100"};
    EXPECT_EQ(probe.events, expected);

    // Places as a backend measures them, in twips as doubles, are held at the door alone.
    struct Case {
        double twips;
        float held;
    };
    // The limits are 15 twips times -32768 and 32767. The last two rows sit exactly on them and
    // must come through unchanged; the others lie beyond or are no number.
    const Case cases[] = {
        {-4.5e10, kPointerReachMinTwips}, {6.0e10, kPointerReachMaxTwips}, {1e300, kPointerReachMaxTwips},
        {-std::numeric_limits<double>::infinity(), kPointerReachMinTwips}, {std::nan(""), 0},
        {-32768 * 15.0, -32768 * 15.0f}, {491505.0, kPointerReachMaxTwips},
    };
    // Replaces the probe's own handler for the moves and adds the picture's left of 400 back, so
    // the text can be compared with the held window coordinate directly.
    probe.Under->MouseMove = [&](const MouseEventArgs& a) { probe.events.push_back(std::to_string(a.x + 400)); };
    for (const Case& c : cases) {
        probe.events.clear();
        toolkit.input(probe, Input::press(kLeftButton, 500, 500));
        toolkit.input(probe, Input::move(kLeftButton, c.twips, 500));
        toolkit.input(probe, Input::release(kLeftButton, 500, 500));
        // Press, move and release each leave one event, which puts the move at index 1.
        ASSERT_EQ(probe.events.size(), 3u) << c.twips;
        EXPECT_EQ(probe.events[1], std::to_string(c.held)) << c.twips;
    }
}

TEST_F(Forms, AButtonClicksWhenPressAndReleaseLandOnIt)
{
    show();
    toolkit.input(probe, Input::press(kLeftButton, 100, 1600));
    toolkit.input(probe, Input::release(kLeftButton, 100, 1600));
    toolkit.input(probe, Input::press(kLeftButton, 100, 1600));
    toolkit.input(probe, Input::release(kLeftButton, 1000, 100));  // released elsewhere: no click
    toolkit.input(probe, Input::press(kRightButton, 100, 1600));
    toolkit.input(probe, Input::release(kRightButton, 100, 1600));  // the right button clicks nothing
    // Three presses, one click: the second was released elsewhere and the third used the right
    // button.
    EXPECT_EQ(probe.events, std::vector<std::string>{"press click"});
    EXPECT_EQ(probe.focused(), probe.Press) << "a pressed button takes the focus";
}

// The pressed look and the click, step by step: (x, y) in the window, and which button looks
// pressed afterwards.
TEST_F(Forms, AButtonLooksPressedWhileTheLeftButtonThatWentDownOnItIsHeldOverIt)
{
    show();
    struct Step {
        const char* what;
        Input input;
        const CommandButton* pressed;
        const char* clicked;  // the click the step brings, or nullptr
    };
    // Fetched after show(), since before it the pointers are null, and the steps below copy them.
    CommandButton* press = probe.Press;
    CommandButton* first = probe.First;
    const Step steps[] = {
        {"left down on Press", Input::press(kLeftButton, 100, 1600), press, nullptr},
        {"slid off", Input::move(kLeftButton, 1000, 100), nullptr, nullptr},
        {"slid onto First", Input::move(kLeftButton, 2100, 1600), nullptr, nullptr},
        {"slid back", Input::move(kLeftButton, 100, 1600), press, nullptr},
        {"right down on top", Input::press(kRightButton, 100, 1600), press, nullptr},
        {"right up", Input::release(kRightButton, 100, 1600), press, nullptr},
        {"left up on Press", Input::release(kLeftButton, 100, 1600), nullptr, "press click"},
        // The right button holds the mouse for First; a left press beside First goes to it
        // but lands on nothing: it presses nothing and a release on First clicks nothing.
        {"right down on First", Input::press(kRightButton, 2100, 1600), nullptr, nullptr},
        {"left down beside it", Input::press(kLeftButton, 1000, 100), nullptr, nullptr},
        {"slid onto First", Input::move(kLeftButton | kRightButton, 2100, 1600), nullptr, nullptr},
        {"left up on First", Input::release(kLeftButton, 2100, 1600), nullptr, nullptr},
        {"left down on First, right still held", Input::press(kLeftButton, 2100, 1600), first, nullptr},
        {"left up on First", Input::release(kLeftButton, 2100, 1600), nullptr, "first click"},
        {"right up", Input::release(kRightButton, 2100, 1600), nullptr, nullptr},
        // The middle button presses nothing.
        {"middle down on Press", Input::press(kMiddleButton, 100, 1600), nullptr, nullptr},
        {"middle up", Input::release(kMiddleButton, 100, 1600), nullptr, nullptr},
    };
    // The steps form one continuous gesture: the buttons held and the holder carry over from one
    // to the next, so their order matters. The events are cleared each time, so a stray click or a
    // press that reached the window shows at the step that caused it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        probe.events.clear();
        toolkit.input(probe, step.input);
        EXPECT_EQ(toolkit.pressedButton(), step.pressed);
        EXPECT_EQ(probe.events, step.clicked ? std::vector<std::string>{step.clicked} : std::vector<std::string>{});
    }
    EXPECT_EQ(probe.focused(), first) << "only a left press that lands on a button gives it the focus";
}

TEST_F(Forms, TheFocusShowsOnlyWhileTheWindowHasTheKeyboard)
{
    show();
    // Showing the window does not by itself give it the keyboard; that takes an activation input.
    EXPECT_FALSE(probe.showsFocus(*probe.First));
    toolkit.input(probe, Input::activation(true));
    EXPECT_TRUE(probe.showsFocus(*probe.First));
    toolkit.input(probe, Input::activation(false));
    EXPECT_FALSE(probe.showsFocus(*probe.First));
    // The focused control and its visible mark are separate: losing the keyboard removes the mark
    // but leaves the choice of control, ready for the next activation.
    EXPECT_EQ(probe.focused(), probe.First) << "the window keeps its focus while it has not the keyboard";
}

TEST_F(Forms, ALeftPressGivesTheRichTextBoxTheFocusButTabPassesItBy)
{
    show();
    // Inside the text box, which covers 2700 to 3000 across and 1000 to 1400 down. The focus was
    // on "First" until now.
    toolkit.input(probe, Input::press(kLeftButton, 2800, 1100));
    toolkit.input(probe, Input::release(kLeftButton, 2800, 1100));
    EXPECT_EQ(probe.focused(), probe.Text);
    toolkit.input(probe, Input::key(13));
    EXPECT_EQ(probe.events, std::vector<std::string>{}) << "Enter clicks nothing while the text has the focus";
    // Tab goes on from the text box's index 0 to "First", which has index 1.
    toolkit.input(probe, Input::key(9));
    EXPECT_EQ(probe.focused(), probe.First);
    toolkit.input(probe, Input::key(9));
    toolkit.input(probe, Input::key(9));
    EXPECT_NE(probe.focused(), probe.Text) << "the text box is no tab stop";
}

TEST_F(Forms, KeysGoToTheWindowFirstThenToTheFocusedButton)
{
    show();
    // The text box has the lower index 0 but is no tab stop, so "First" with index 1 is chosen.
    EXPECT_EQ(probe.focused(), probe.First) << "the lowest tab index has the focus on open";
    toolkit.input(probe, Input::key(65));
    toolkit.input(probe, Input::key(32));  // Space presses the focused button
    // Stays set to the end of the test, so the second Enter is swallowed as well. That is why
    // "Press" has the focus but is not clicked, and Space on "First" brings the one event.
    probe.swallowKey = 13;
    toolkit.input(probe, Input::key(13));  // swallowed by the window's handler
    toolkit.input(probe, Input::key(9));   // Tab moves the focus on
    toolkit.input(probe, Input::key(13));
    EXPECT_EQ(probe.keys, (std::vector<std::int16_t>{65, 32, 13, 9, 13}));
    EXPECT_EQ(probe.events, std::vector<std::string>{"first click"});
    EXPECT_EQ(probe.focused(), probe.Press);
}

TEST_F(Forms, TimersFireOnlyWhileEnabledWithAnIntervalAboveZero)
{
    show();
    // Events fall at 10, 20 and 30 ms; the remaining 5 ms bring none.
    backend.advance(35);
    EXPECT_EQ(probe.ticks, 3);
    probe.Tick->setInterval(0);
    backend.advance(100);
    EXPECT_EQ(probe.ticks, 3);
    // A valid interval on its own is not enough, as the timer is disabled before any time passes.
    probe.Tick->setInterval(20);
    probe.Tick->setEnabled(false);
    backend.advance(100);
    EXPECT_EQ(probe.ticks, 3);
    probe.Tick->setEnabled(true);
    // With an interval of 20 ms, events come 20 and 40 ms after the timer is enabled, which takes
    // the count from 3 to 5.
    backend.advance(45);
    EXPECT_EQ(probe.ticks, 5);
}

TEST_F(Forms, ARunTimeErrorShowsItsNumberAndTextThenEndsTheProgram)
{
    show();
    probe.failOnTick = true;
    // One timer event, in which the handler sets a value beyond the float range. The error leaves
    // the handler, and the toolkit turns it into the message box and the end of the program.
    backend.advance(10);
    ASSERT_EQ(backend.messageBoxes().size(), 1u);
    EXPECT_EQ(backend.messageBoxes()[0].text, "実行時エラー '6':\n\nオーバーフローしました。");
    EXPECT_EQ(backend.messageBoxes()[0].title, "試験");
    EXPECT_EQ(backend.messageBoxes()[0].owner, &probe) << "over the window whose event failed";
    EXPECT_TRUE(toolkit.ended());
    EXPECT_EQ(toolkit.exitStatus(), 1) << "a failure is not reported as success";
    EXPECT_FALSE(probe.isOpen());
    // The program has ended, so the timer must bring no second event and the count stays at 1.
    backend.advance(100);
    EXPECT_EQ(probe.ticks, 1);
}

TEST_F(Forms, EndStopsTheHandlerAtOnce)
{
    show();
    probe.endOnPress = true;
    toolkit.input(probe.Press->window(), Input::click(*probe.Press));
    // The handler's line after end() leaves no event, which shows that end() does not return to
    // it. Unlike a run-time error, this end reports status 0.
    EXPECT_EQ(probe.events, std::vector<std::string>{"press click"});
    EXPECT_TRUE(toolkit.ended());
    EXPECT_EQ(toolkit.exitStatus(), 0);
    EXPECT_TRUE(backend.quitCalled());
}

TEST_F(Forms, TheCloseBoxClosesOnlyWindowsThatHaveOne)
{
    show();
    // The probe's design has a close box, so the request is obeyed. It is also the one open
    // window, so the program ends with it.
    toolkit.input(probe, Input::closeRequest());
    EXPECT_FALSE(probe.isOpen());
    EXPECT_TRUE(toolkit.ended()) << "closing the last open window ends the program";
}

TEST_F(Forms, PropertySettersRejectWhatTheControlCannotHold)
{
    show();
    // Turns a call into the number of the run-time error it raises, or 0 when it raises none. An
    // exception of another type passes through and fails the test.
    auto errorOf = [&](auto&& call) {
        try {
            call();
        } catch (const RunTimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf([&] { probe.Under->setWidth(-1); }), 380);
    EXPECT_EQ(errorOf([&] { probe.Under->setTop(-1e39); }), 6);
    EXPECT_EQ(errorOf([&] { probe.Tick->setInterval(-5); }), 380);
    // Two elements, so the valid indexes are 0 and 1; one past the end and one below the start
    // must both raise error 9.
    ControlArray<PictureBox, 2> bank;
    EXPECT_EQ(errorOf([&] { bank(2); }), 9);
    EXPECT_EQ(errorOf([&] { bank(-1); }), 9);
    // The rejected value was not stored: the top is still the designed 400.
    EXPECT_EQ(probe.Under->top(), 400);
}

TEST(HeadlessClock, WrapsAtThirtyTwoBits)
{
    HeadlessBackend backend;
    // Sixteen milliseconds before the 32-bit clock wraps. Adding 0x20 gives 0x100000010, of which
    // the low 32 bits, 0x10, remain.
    backend.setClock(0xFFFFFFF0u);
    backend.advance(0x20);
    EXPECT_EQ(backend.clockMs(), 0x10u);
}

TEST(RandomGenerator, QueuedValuesComeFirstAndSurviveAReseed)
{
    RandomGenerator random;
    random.reseed(42);
    const float first = random.next();
    random.reseed(42);
    EXPECT_EQ(random.next(), first) << "the same seed gives the same sequence";
    // Queued before the reseed on purpose: a new seed restarts the generated sequence but must not
    // drop the values waiting in the queue.
    random.queue({0.25f, 0.75f});
    random.reseed(7);
    EXPECT_EQ(random.next(), 0.25f);
    EXPECT_EQ(random.next(), 0.75f);
    // The generated range is half open: 0 may occur, 1 may not.
    for (int i = 0; i < 10000; ++i) {
        const float value = random.next();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
    // Both queued values have been used, so in strict mode the next call throws instead of falling
    // back on a generated number.
    random.setStrict(true);
    EXPECT_THROW(random.next(), RandomQueueEmpty);
}

}  // namespace
}  // namespace panyon

namespace panyon {
namespace {

TEST_F(Forms, AGatedTimerSleepsThroughTheEventsThatCouldNotDoAnything)
{
    show();
    std::uint32_t openAt = 0;
    probe.Tick->setInterval(1);
    // The gate answers how many milliseconds are still to wait, with 0 for open. It reads openAt
    // by reference, so the test can shut it later by changing the variable.
    toolkit.setTickGate([&](std::uint32_t now) { return now < openAt ? openAt - now : 0u; });
    // Set after the timer was started with the gate open, so its first event still comes at +1 ms.
    // From +40 to +100, both included, there are 61 more.
    openAt = backend.clock() + 40;
    backend.advance(100);
    // One event at +1 ms, then it sleeps until +40, then one a millisecond.
    EXPECT_EQ(probe.ticks, 1 + 61);
    EXPECT_EQ(probe.Tick->nextDelay(backend.clock()), 1);
    // The gate now asks for 70000 ms, more than the 65535 a timer can wait, so the delay is cut to
    // that limit.
    openAt = backend.clock() + 70000;
    EXPECT_EQ(probe.Tick->nextDelay(backend.clock()), 65535) << "never longer than a timer can wait";
}

TEST_F(Forms, TimersThatShareTheTickGateTakeTurnsAtIt)
{
    // A second window of the same design on the same toolkit, so both timers have an interval of
    // 10 ms and share the gate.
    ProbeWindow other{toolkit};
    show();
    toolkit.dispatch([&] { toolkit.show(other); });
    // A gate that lets one event through every 20 ms: each window's timer steps when it finds
    // it open, and then shuts it.
    std::uint32_t openAt = 0;
    std::string stepped;
    toolkit.setTickGate([&](std::uint32_t now) { return now < openAt ? openAt - now : 0u; });
    const auto stepper = [&](char name) {
        // The name is captured by value because it is a parameter that is gone once stepper
        // returns; the rest refers to the test's variables, which outlive the handlers' use.
        return [&, name] {
            // An event that finds the gate shut takes no step. The first timer to find it open
            // shuts it for 20 ms, so the other one due at that moment is turned away.
            if (backend.clock() < openAt) return;
            openAt = backend.clock() + 20;
            stepped += name;
        };
    };
    // Set after both windows are open, because opening attaches the probe's own handlers, which
    // these replace.
    probe.Tick->TimerEvent = stepper('a');
    other.Tick->TimerEvent = stepper('b');
    // One step each 20 ms makes ten in 200 ms, and they must alternate between the windows.
    backend.advance(200);
    EXPECT_EQ(stepped, "ababababab") << "neither timer is left out, though both are due at the same moments";
}

}  // namespace
}  // namespace panyon
