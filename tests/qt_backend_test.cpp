// The Qt backend on the offscreen platform: the program's windows driven through the
// toolkit as the program drives them, and through Qt's own mouse events, checked on the real
// widgets (sizes, captions, frames), on the draw lists they paint (the fonts of the text)
// and on grabs of their pixels (colours, bevels, pictures, shapes, painted text).
//
// Every check reads a pixel in the middle of a widget pixel, so the same tests hold on a
// screen scaled by two. Set PANYON_GRAB_DIR to a folder to keep the grabs as PNG files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/headless/draw_list_image.h"
#include "platform/headless/headless_backend.h"
#include "platform/qt/application_look.h"
#include "platform/qt/picture_cache.h"
#include "platform/qt/pixel_regions.h"
#include "platform/rich_text_view.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/window_widget.h"
#include "platform/toolkit.h"
#include "screens/program.h"

namespace panyon::qt {
namespace {

// One QApplication for the whole program, set up as the program's main sets it up.
class QtApplication : public testing::Environment {
public:
    void SetUp() override
    {
        application_ = std::make_unique<QApplication>(argc_, argv_);
        applyApplicationLook();
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "qt_backend_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

const testing::Environment* const kApplication = testing::AddGlobalTestEnvironment(new QtApplication);

bool near(const QColor& colour, Rgb expected, int tolerance = 0)
{
    return std::abs(colour.red() - expected.r) <= tolerance && std::abs(colour.green() - expected.g) <= tolerance &&
           std::abs(colour.blue() - expected.b) <= tolerance;
}

std::string describe(const QColor& colour)
{
    return "RGB(" + std::to_string(colour.red()) + ", " + std::to_string(colour.green()) + ", " +
           std::to_string(colour.blue()) + ")";
}

// Whether a pixel is text ink drawn on a background: the ink colour, or more than half of
// it blended with the background, as the edges of smoothed text are.
bool inkOn(const QColor& p, Rgb background, Rgb ink)
{
    const double d[3] = {double(ink.r) - background.r, double(ink.g) - background.g,
                         double(ink.b) - background.b};
    const double q[3] = {double(p.red()) - background.r, double(p.green()) - background.g,
                         double(p.blue()) - background.b};
    const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / length2;
    double off2 = 0;
    for (int i = 0; i < 3; ++i) off2 += (q[i] - t * d[i]) * (q[i] - t * d[i]);
    return t > 0.5 && t < 1.1 && off2 < 40.0 * 40.0;
}

constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kTitleBlue{0, 0, 64};
constexpr Rgb kPanelCyan{0, 192, 192};

// The pixels of a grab (or of a reference drawing), addressed in widget pixels whatever the
// device pixel ratio.
class Pixels {
public:
    explicit Pixels(QWidget& widget) : Pixels(widget.grab()) {}
    explicit Pixels(const QPixmap& pixmap)
        : image_(pixmap.toImage().convertToFormat(QImage::Format_RGB32)), ratio_(pixmap.devicePixelRatio())
    {
    }
    Pixels(const QImage& image, qreal ratio) : image_(image.convertToFormat(QImage::Format_RGB32)), ratio_(ratio) {}

    qreal ratio() const { return ratio_; }
    QSize deviceSize() const { return image_.size(); }

    // The colour in the middle of widget pixel (x, y).
    QColor at(int x, int y) const { return image_.pixelColor(device(x + 0.5), device(y + 0.5)); }

    // Whether some device pixel inside a rectangle of widget pixels passes the test.
    bool any(const QRect& area, const std::function<bool(const QColor&)>& test) const
    {
        return box(area, test).has_value();
    }

    // The smallest rectangle, in widget pixels, that holds every device pixel inside the
    // area that passes the test; nothing when none does.
    std::optional<QRectF> box(const QRect& area, const std::function<bool(const QColor&)>& test) const
    {
        const int x0 = std::max(0, device(area.left()));
        const int y0 = std::max(0, device(area.top()));
        const int x1 = std::min(image_.width(), device(area.left() + area.width()));
        const int y1 = std::min(image_.height(), device(area.top() + area.height()));
        int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (!test(image_.pixelColor(x, y))) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < left) return std::nullopt;
        return QRectF(left / ratio_, top / ratio_, (right + 1 - left) / ratio_, (bottom + 1 - top) / ratio_);
    }

    void save(const std::string& name) const
    {
        const QString folder = qEnvironmentVariable("PANYON_GRAB_DIR");
        if (folder.isEmpty()) return;
        const QString suffix = ratio_ == 1.0 ? QString() : QString("@%1x").arg(ratio_);
        image_.save(folder + "/" + QString::fromStdString(name) + suffix + ".png");
    }

private:
    int device(double widgetPixels) const { return static_cast<int>(std::floor(widgetPixels * ratio_)); }

    QImage image_;
    qreal ratio_;
};

// --- What reaches the screen ----------------------------------------------------------------

// The window's pixels as they were last painted for the screen: the platform's buffer
// behind the top-level window, which repaints update in place.
Pixels onScreen(QWidget& widget)
{
    QBackingStore* store = widget.backingStore();
    const auto* buffer = store != nullptr ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    if (buffer == nullptr) throw std::runtime_error("the window has no image buffer");
    return Pixels(buffer->copy(), buffer->devicePixelRatio());
}

// The ink of a text drawn at the top-left corner of a plain background in a font, as a
// reference for the painted labels.
Pixels referenceText(const QFont& font, const QString& text, qreal ratio, Rgb background, Rgb ink)
{
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 2 * metrics.height(), 2 * metrics.height());
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(background.r, background.g, background.b));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(ink.r, ink.g, ink.b));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop, text);
    painter.end();
    return Pixels(image, ratio);
}

QRect allOf(const Pixels& pixels)
{
    return QRect(QPoint(0, 0), pixels.deviceSize() / pixels.ratio());
}

// The place of a control on screen, at 15 twips to the pixel, read from the model: in its
// container, and in its window's client area.
QRect modelPixels(const Control& control)
{
    const auto px = [](float twips) { return static_cast<int>(std::lround(twips / 15.0f)); };
    const int left = px(control.left());
    const int top = px(control.top());
    return QRect(left, top, px(control.left() + control.width()) - left, px(control.top() + control.height()) - top);
}
QRect windowPixels(const Control& control)
{
    const QRect place = modelPixels(control);
    return control.container() == nullptr ? place : place.translated(modelPixels(*control.container()).topLeft());
}

constexpr Rgb kLit{255, 255, 255};
constexpr Rgb kShade{118, 118, 118};
constexpr Rgb kFocusDots{16, 16, 16};

// Whether a button at its place on the grab looks pressed: its outer left edge, half-way
// down, is the dark shade where a raised one's is lit.
bool looksPressed(const Pixels& grab, const Control& button)
{
    const QRect place = windowPixels(button);
    return near(grab.at(place.left(), place.center().y()), kShade);
}

// Whether a button shows the focus: the dots of its focus rectangle, three pixels inside
// its edge, along its top and its left (at every other pixel, or every other device pixel
// on a scaled screen).
bool showsFocusDots(const Pixels& grab, const Control& button)
{
    const QRect dots = windowPixels(button).adjusted(3, 3, -3, -3);
    const auto dot = [](const QColor& p) { return near(p, kFocusDots); };
    return grab.any(QRect(dots.left(), dots.top(), dots.width(), 1), dot) && grab.any(QRect(dots.left(), dots.top(), 1, dots.height()), dot);
}

// The program's windows on the Qt backend, as app/main.cpp wires them.
class QtWindows : public testing::Test {
protected:
    QtWindows()
    {
        // No message box is expected; one that comes up (a run-time error) fails the test
        // and is dismissed, so the program goes on instead of waiting for a user.
        QObject::connect(&dismisser_, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "message box: " << box->text().toStdString();
                box->done(QMessageBox::Ok);
            }
        });
        dismisser_.start(50);
    }
    ~QtWindows() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Lets the widgets show, activate and lay themselves out, and a repaint held for the end
    // of the display frame happen.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QElapsedTimer waited;
        waited.start();
        while (repaintHeld() && waited.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // A closed window's widget lingers hidden until its deferred deletion, which no event
    // loop here runs; what it held back is never painted, so only shown windows count.
    static bool repaintHeld()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<WindowWidget*>(top);
            if (window != nullptr && window->isVisible() && window->repaintPending()) return true;
        }
        return false;
    }

    // Stops every timer of a window through the model, so that no step moves anything while
    // the test looks at the window.
    void holdTimers(Window& window)
    {
        toolkit.dispatch([&] {
            for (const auto& control : window.controls()) {
                if (auto* timer = dynamic_cast<Timer*>(control.get())) timer->setEnabled(false);
            }
        });
    }

    void click(CommandButton& button) { toolkit.input(button.window(), Input::click(button)); }

    // The help window, opened by the battle's help button with the battle held still.
    Form6& openHelp()
    {
        startBattle();
        click(*program.form1.Command2);
        holdTimers(program.form1);
        settle();
        return program.form6;
    }

    void show(Window& window)
    {
        toolkit.dispatch([&] { toolkit.show(window); });
        holdTimers(window);
    }

    // The title window, then its start button: the first battle, held still.
    void startBattle()
    {
        program.start();
        click(*program.form3.Command1(0));
        holdTimers(program.form1);
        settle();
    }

    // Every window open at once: the title window from the start, then the others shown,
    // the battle after a new game as the start button begins one.
    void openEveryWindow()
    {
        program.start();
        program.module1.newGame();
        for (Window* window : {static_cast<Window*>(&program.form1), static_cast<Window*>(&program.form2),
                               static_cast<Window*>(&program.form4), static_cast<Window*>(&program.form5),
                               static_cast<Window*>(&program.form6)}) {
            show(*window);
        }
        settle();
    }

    WindowWidget& widget(const Window& window)
    {
        WindowWidget* found = backend.widgetFor(window);
        if (found == nullptr) throw std::runtime_error("no widget for an open window");
        return *found;
    }

    // The draw list of the whole client area as the model has it now.
    DrawList wholeList(const Window& window)
    {
        DrawList list;
        toolkit.draw(window, {{0, 0, toPixels(window.clientWidth()), toPixels(window.clientHeight())}}, list);
        return list;
    }
    // The lines of text of a draw list, with the places they are drawn at.
    std::vector<std::pair<const TextRun*, QPointF>> textsOf(const DrawList& list)
    {
        std::vector<std::pair<const TextRun*, QPointF>> texts;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const DrawList::Command c = list.at(i);
            if (c.op == DrawOp::Text) texts.emplace_back(&toolkit.textRuns().run(c.id), QPointF(c.x, c.y));
        }
        return texts;
    }

    QtBackend backend;
    Program program{backend};
    Toolkit& toolkit = program.toolkit;

private:
    QTimer dismisser_;
};

using WindowOf = Window& (*)(Program&);

// --- Every window: size, caption, frame, icon, background, focus ---------------------------

struct WindowCase {
    const char* name;
    WindowOf window;
    const char* title;
    QSize size;
    Rgb background;
    QPoint backgroundAt;  // a pixel that no control covers
    bool closeBox;
    bool minimizeBox;
    bool icon;
    const char* focusedCaption;  // the button that has the focus when the window opens
};

const WindowCase kWindowCases[] = {
    {"title", [](Program& w) -> Window& { return w.form3; }, "タイトル", {348, 209}, kTitleBlue, {340, 20},
     false, false, true, "れっつ　ごう"},
    {"battle", [](Program& w) -> Window& { return w.form1; }, "Ｇａｍｅ　　Ｐｌａｙ･･･････", {381, 408}, kNavy,
     {370, 200}, true, true, true, "終了"},
    {"game_over", [](Program& w) -> Window& { return w.form2; }, "ＧＡＭＥ　　ＯＶＥＲ", {408, 275}, kNavy,
     {10, 260}, false, false, false, "やめる"},
    {"stage_clear", [](Program& w) -> Window& { return w.form4; }, "参りました", {448, 193}, kNavy, {440, 185},
     false, false, false, nullptr},
    {"ending", [](Program& w) -> Window& { return w.form5; }, "えんでぃんぐ", {381, 291}, Rgb{255, 255, 255},
     {375, 150}, false, false, false, "終わり"},
    {"help", [](Program& w) -> Window& { return w.form6; }, "特製ヘルプだーよ", {452, 395}, Rgb{128, 128, 255},
     {5, 385}, true, false, false, "消す"},
};

TEST_F(QtWindows, EachWindowIsAFixedSizeTopLevelWidgetWithItsCaptionFrameAndBackground)
{
    openEveryWindow();
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.name);
        WindowWidget& top = widget(c.window(program));
        EXPECT_TRUE(top.isWindow());
        EXPECT_TRUE(top.isVisible());
        EXPECT_EQ(top.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(top.size(), c.size);
        EXPECT_EQ(top.minimumSize(), c.size);
        EXPECT_EQ(top.maximumSize(), c.size);

        const Qt::WindowFlags flags = top.windowFlags();
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.closeBox);
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimizeBox);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The design's own icon where it gives one; the others show the program's.
        EXPECT_EQ(top.testAttribute(Qt::WA_SetWindowIcon), c.icon);
        EXPECT_FALSE(top.windowIcon().isNull());

        const Pixels grab(top);
        grab.save(c.name);
        EXPECT_EQ(grab.deviceSize(), c.size * grab.ratio());
        const QColor background = grab.at(c.backgroundAt.x(), c.backgroundAt.y());
        EXPECT_TRUE(near(background, c.background)) << describe(background);

        // The model has the focus, and the focused button shows it while its window has
        // the keyboard.
        auto* focused = dynamic_cast<CommandButton*>(c.window(program).focused());
        if (c.focusedCaption == nullptr) {
            EXPECT_EQ(focused, nullptr);
        } else {
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->caption(), c.focusedCaption);
            EXPECT_EQ(showsFocusDots(grab, *focused), top.isActiveWindow());
        }
    }
}

// --- Every button: raised at its place, its caption in its font --------------------------

struct ButtonCase {
    const char* name;
    WindowOf window;
    CommandButton* (*button)(Program&);
    const char* caption;
    QRect place;    // in pixels of the window, or of the status panel for its buttons
    int pixelSize;  // 0: the default user-interface font
    bool bold;
};

const ButtonCase kButtonCases[] = {
    {"title start", [](Program& w) -> Window& { return w.form3; },
     [](Program& w) { return w.form3.Command1(0); }, "れっつ　ごう", {160, 40, 161, 33}, 21 /* 15.75 pt */, true},
    {"title quit", [](Program& w) -> Window& { return w.form3; }, [](Program& w) { return w.form3.Command2; },
     "やめとくよ", {160, 80, 161, 33}, 24 /* 18 pt */, true},
    {"battle quit", [](Program& w) -> Window& { return w.form1; }, [](Program& w) { return w.form1.Owa; },
     "終了", {152, 0, 65, 17}, 0, false},
    {"battle resume", [](Program& w) -> Window& { return w.form1; }, [](Program& w) { return w.form1.Command1; },
     "戻らせる", {152, 16, 65, 17}, 0, false},
    {"battle help", [](Program& w) -> Window& { return w.form1; }, [](Program& w) { return w.form1.Command2; },
     "ヘルプ", {152, 32, 65, 17}, 0, false},
    {"game-over continue", [](Program& w) -> Window& { return w.form2; },
     [](Program& w) { return w.form2.Command2; }, "へばる", {272, 184, 105, 41}, 29 /* 21.75 pt */, true},
    {"game-over quit", [](Program& w) -> Window& { return w.form2; }, [](Program& w) { return w.form2.Command1; },
     "やめる", {272, 232, 105, 41}, 19 /* 14.25 pt */, true},
    {"ending", [](Program& w) -> Window& { return w.form5; }, [](Program& w) { return w.form5.Command1; },
     "終わり", {144, 232, 105, 25}, 0, false},
    {"help close", [](Program& w) -> Window& { return w.form6; }, [](Program& w) { return w.form6.Command1; },
     "消す", {168, 320, 241, 52}, 48 /* 36 pt */, false},
};

TEST_F(QtWindows, EachButtonIsDrawnRaisedAtItsPlaceWithItsCaptionInItsFont)
{
    openEveryWindow();
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(c.name);
        Window& window = c.window(program);
        CommandButton* button = c.button(program);
        EXPECT_EQ(modelPixels(*button), c.place);
        const Pixels grab(widget(window));
        const QRect place = windowPixels(*button);
        // Lit along its left (and its top, where the button above does not lie over it),
        // shaded along its bottom and right, its face inside.
        EXPECT_TRUE(near(grab.at(place.left(), place.center().y()), kLit)) << describe(grab.at(place.left(), place.center().y()));
        EXPECT_TRUE(near(grab.at(place.right(), place.center().y()), kShade));
        EXPECT_TRUE(near(grab.at(place.center().x(), place.bottom()), kShade));
        EXPECT_TRUE(near(grab.at(place.left() + 3, place.top() + 3), Rgb{239, 239, 239}));

        // Its caption is one line of text, inside it, in the substituted font.
        const DrawList list = wholeList(window);
        int found = 0;
        for (const auto& [run, at] : textsOf(list)) {
            if (run->text != c.caption) continue;
            ++found;
            EXPECT_TRUE(QRectF(place).contains(at));
            const QFont& font = backend.painter().fonts.font(run->font);
            EXPECT_EQ(QFontInfo(font).family(), "PanyonPGothic");
            EXPECT_EQ(font.bold(), c.bold);
            if (c.pixelSize != 0) {
                EXPECT_EQ(font.pixelSize(), c.pixelSize);
            }
        }
        EXPECT_EQ(found, 1);
    }
}

// --- Close requests from the window manager -------------------------------------------------

TEST_F(QtWindows, ACloseRequestClosesOnlyTheWindowsWithACloseBox)
{
    struct CloseCase {
        const char* name;
        WindowOf window;
        bool closes;
    };
    const CloseCase cases[] = {
        {"title", [](Program& w) -> Window& { return w.form3; }, false},
        {"game over", [](Program& w) -> Window& { return w.form2; }, false},
        {"stage clear", [](Program& w) -> Window& { return w.form4; }, false},
        {"ending", [](Program& w) -> Window& { return w.form5; }, false},
        {"help", [](Program& w) -> Window& { return w.form6; }, true},
        {"battle", [](Program& w) -> Window& { return w.form1; }, true},
    };
    openEveryWindow();
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Window& window = c.window(program);
        WindowWidget& top = widget(window);
        top.close();
        settle();
        EXPECT_EQ(window.isOpen(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(backend.widgetFor(window), nullptr);
        } else {
            EXPECT_EQ(backend.widgetFor(window), &top);
            EXPECT_TRUE(top.isVisible());
        }
    }
    EXPECT_FALSE(toolkit.ended());
}

// --- The title window ------------------------------------------------------------------------

TEST_F(QtWindows, TitleWindowHasItsStatusBarAndTheStartButtonShowsTheFocus)
{
    program.start();
    settle();
    Form3& title = program.form3;
    WindowWidget& top = widget(title);

    const QRect bar = modelPixels(*title.StatusBar1);
    EXPECT_EQ(bar, QRect(0, 191, 348, 18));
    const Pixels grab(top);
    EXPECT_TRUE(near(grab.at(bar.left() + 1, bar.center().y()), kButtonFace));
    // The panel's text, in the default font, inside the bar; the whole text fits in it.
    int found = 0;
    for (const auto& [run, at] : textsOf(wholeList(title))) {
        if (run->text != "マウスの左＆真中＆キーボードのＡ：玉を出す　右：ポーズ") continue;
        ++found;
        EXPECT_TRUE(run->font.isDefault());
        EXPECT_TRUE(QRectF(bar).contains(at));
        EXPECT_LE(at.x() + run->size.width / 15, bar.right() - 2);
    }
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(grab.any(bar.adjusted(4, 2, -4, 0), [](const QColor& p) { return p.red() < 64; })) << "no text seen";

    EXPECT_TRUE(top.isActiveWindow());
    EXPECT_TRUE(title.active()) << "the desktop's activation reached the model";
    EXPECT_TRUE(showsFocusDots(grab, *title.Command1(0)));
    EXPECT_FALSE(showsFocusDots(grab, *title.Command2));
}

// The focus shows on the focused button of the window that has the keyboard, and the
// model moves it.
TEST_F(QtWindows, TheFocusDotsFollowTheModelsFocusWhileTheWindowHasTheKeyboard)
{
    program.start();
    settle();
    Form3& title = program.form3;
    WindowWidget& top = widget(title);
    struct Step {
        const char* what;
        Input input;
        bool onStart, onQuit;
    };
    const Step steps[] = {
        {"the window gets the keyboard", Input::activation(true), true, false},
        {"Tab", Input::key(codeOf(VirtualKey::Tab)), false, true},
        {"the window loses the keyboard", Input::activation(false), false, false},
        {"gets it back", Input::activation(true), false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        toolkit.input(title, step.input);
        settle();
        const Pixels shown = onScreen(top);
        EXPECT_EQ(showsFocusDots(shown, *title.Command1(0)), step.onStart);
        EXPECT_EQ(showsFocusDots(shown, *title.Command2), step.onQuit);
    }
}

// Qt's own mouse events over the buttons reach the model, which presses, releases and
// clicks the buttons; the button widgets only show what it decided.
TEST_F(QtWindows, QtMouseEventsPressAndClickButtonsByTheModelsRule)
{
    program.start();
    settle();
    Form3& title = program.form3;
    QWindow* window = widget(title).windowHandle();
    ASSERT_NE(window, nullptr);
    const CommandButton* start = title.Command1(0);
    const CommandButton* quit = title.Command2;
    const QPoint onStart = windowPixels(*start).center();
    const QPoint onQuit = windowPixels(*quit).center();
    const QPoint offBoth(20, 20);

    struct Step {
        const char* what;
        std::function<void()> act;
        const CommandButton* pressed;  // the one that looks pressed afterwards, or none
    };
    const Step steps[] = {
        {"a left press on the start button", [&] { QTest::mousePress(window, Qt::LeftButton, {}, onStart); }, start},
        {"slid off it", [&] { QTest::mouseMove(window, offBoth); }, nullptr},
        {"slid onto the quit button", [&] { QTest::mouseMove(window, onQuit); }, nullptr},
        {"slid back", [&] { QTest::mouseMove(window, onStart); }, start},
        {"a right press on top", [&] { QTest::mousePress(window, Qt::RightButton, {}, onStart); }, start},
        {"the right button up", [&] { QTest::mouseRelease(window, Qt::RightButton, {}, onStart); }, start},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        settle();
        EXPECT_EQ(toolkit.pressedButton(), step.pressed);
        const Pixels shown = onScreen(widget(title));
        EXPECT_EQ(looksPressed(shown, *start), step.pressed == start);
        EXPECT_EQ(looksPressed(shown, *quit), step.pressed == quit);
        EXPECT_TRUE(title.isOpen()) << "nothing was clicked yet";
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, onStart);
    QCoreApplication::processEvents();
    EXPECT_FALSE(title.isOpen()) << "the release on the start button clicked it";
    EXPECT_TRUE(program.form1.isOpen());
}

// The help text scrolls by Qt's own keys and wheel while the model gives the box the
// focus: a left press on its text gives it, Tab takes it on to the next tab stop.
TEST_F(QtWindows, TheHelpTextScrollsByTheKeysWhenTheModelGivesItTheFocus)
{
    Form6& help = openHelp();
    WindowWidget& top = widget(help);
    const RichTextView& view = help.RichTextBox1->view();
    EXPECT_EQ(help.focused(), help.Command1);
    QTest::keyClick(top.windowHandle(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.position(), 0) << "the button has the keys";

    const QPoint onText = windowPixels(*help.RichTextBox1).center();
    QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, onText);
    QCoreApplication::processEvents();
    EXPECT_EQ(help.focused(), help.RichTextBox1);
    QTest::keyClick(top.windowHandle(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.position(), ScrollBar::kLineStep);
    QTest::keyClick(top.windowHandle(), Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.position(), view.documentHeight() - view.viewHeight());

    QTest::keyClick(top.windowHandle(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(help.focused(), help.Command1);
    QTest::keyClick(top.windowHandle(), Qt::Key_Home);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.position(), view.documentHeight() - view.viewHeight()) << "the keys went on to the box";
    EXPECT_TRUE(help.isOpen());

    // The wheel over the text, toward the player, goes on toward the document's end; away
    // from the player, back. The window gets it as Qt's wheel events.
    const double end = view.position();
    QWheelEvent up(QPointF(onText), top.mapToGlobal(QPointF(onText)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&top, &up);
    EXPECT_EQ(view.position(), end - 3 * RichTextView::kWheelStep);
}

TEST_F(QtWindows, TitleWindowPaintsThePictureInItsBorder)
{
    program.start();
    settle();
    Form3& title = program.form3;
    const Pixels grab(widget(title));

    // The picture control at 0, 0, 123 x 163 with a one-pixel border; inside it the
    // picture's own navy, set off from the darker window.
    const QRect picture(0, 0, 123, 163);
    const QColor border[] = {grab.at(0, 80), grab.at(122, 80), grab.at(60, 0), grab.at(60, 162)};
    for (const QColor& p : border) EXPECT_TRUE(near(p, Rgb{0, 0, 0}, 16)) << describe(p);
    EXPECT_TRUE(near(grab.at(123, 80), kTitleBlue)) << describe(grab.at(123, 80));
    EXPECT_TRUE(near(grab.at(60, 163), kTitleBlue)) << describe(grab.at(60, 163));
    EXPECT_TRUE(near(grab.at(1, 1), kNavy)) << describe(grab.at(1, 1));
    EXPECT_TRUE(near(grab.at(121, 161), kNavy)) << describe(grab.at(121, 161));
    EXPECT_TRUE(grab.any(picture.adjusted(1, 1, -1, -1), [](const QColor& p) { return near(p, Rgb{255, 255, 0}, 24); }))
        << "no yellow face in the picture";
}

// --- Painted labels ---------------------------------------------------------------------------

// A label shows its whole caption in its substituted font: the ink on screen has the size of
// the same caption drawn freely in that font, so nothing of it (an italic overhang, an
// underline, the ends of a centred caption) is cut off.
struct LabelCase {
    const char* name;
    WindowOf window;
    Label* (*label)(Program&);
    const char* caption;  // set through the model first, or nullptr for the design caption
    int pixelSize;
    bool bold;
    bool italic;
    bool underline;
    Rgb ink;
    Rgb background;
};

const LabelCase kLabelCases[] = {
    {"title: game title", [](Program& w) -> Window& { return w.form3; },
     [](Program& w) { return w.form3.Label1(0); }, nullptr, 27 /* 20.25 pt */, true, true, true, Rgb{255, 128, 0},
     kTitleBlue},
    {"title: credit line", [](Program& w) -> Window& { return w.form3; },
     [](Program& w) { return w.form3.Label1(1); }, nullptr, 19 /* 14.25 pt */, true, false, true, Rgb{255, 0, 255},
     kTitleBlue},
    {"title: mouse line", [](Program& w) -> Window& { return w.form3; },
     [](Program& w) { return w.form3.Label1(2); }, nullptr, 21 /* 15.75 pt */, true, true, true, Rgb{0, 128, 0},
     kTitleBlue},
    {"battle: damage", [](Program& w) -> Window& { return w.form1; }, [](Program& w) { return w.form1.dam; }, "88",
     16 /* 12 pt */, true, true, false, Rgb{255, 0, 0}, kNavy},
    {"game over: heading", [](Program& w) -> Window& { return w.form2; },
     [](Program& w) { return w.form2.Label1(0); }, nullptr, 35 /* 26.25 pt */, true, false, false, Rgb{255, 0, 0},
     kNavy},
    {"game over: second line", [](Program& w) -> Window& { return w.form2; },
     [](Program& w) { return w.form2.Label1(1); }, nullptr, 35 /* 26.25 pt */, true, false, false, Rgb{255, 0, 0},
     kNavy},
    {"ending: thanks line", [](Program& w) -> Window& { return w.form5; },
     [](Program& w) { return w.form5.Label1(4); }, nullptr, 24 /* 18 pt */, true, false, false, Rgb{0, 0, 255},
     Rgb{255, 255, 255}},
    {"ending: farewell", [](Program& w) -> Window& { return w.form5; },
     [](Program& w) { return w.form5.Label1(5); }, nullptr, 24 /* 18 pt */, true, false, false, Rgb{192, 64, 0},
     Rgb{255, 255, 255}},
};

TEST_F(QtWindows, EachLabelShowsItsWholeCaptionInItsFont)
{
    openEveryWindow();
    for (const LabelCase& c : kLabelCases) {
        SCOPED_TRACE(c.name);
        Window& window = c.window(program);
        Label* label = c.label(program);
        if (c.caption != nullptr) toolkit.dispatch([&] { label->setCaption(c.caption); });
        const Pixels grab(widget(window));

        // The installed font the program's cut was made from: the cut draws the same letters.
        QFont font;
        font.setFamily("IPAPGothic");
        font.setPixelSize(c.pixelSize);
        font.setBold(c.bold);
        font.setItalic(c.italic);
        font.setUnderline(c.underline);
        const auto ink = [&](const QColor& p) { return inkOn(p, c.background, c.ink); };
        const Pixels reference =
            referenceText(font, QString::fromStdString(label->caption()), grab.ratio(), c.background, c.ink);
        const std::optional<QRectF> expected = reference.box(allOf(reference), ink);
        ASSERT_TRUE(expected.has_value());

        // Around the label, wide enough for text that spills out of it.
        const QRect around = modelPixels(*label).adjusted(-16, 0, 16, 8) & allOf(grab);
        EXPECT_TRUE(grab.any(around, [&](const QColor& p) { return near(p, c.ink, 8); })) << "no text in its colour";
        const std::optional<QRectF> seen = grab.box(around, ink);
        ASSERT_TRUE(seen.has_value());
        EXPECT_NEAR(seen->width(), expected->width(), 1.0);
        EXPECT_NEAR(seen->height(), expected->height(), 1.0);
        if (label->alignment() == Alignment::Left) {
            EXPECT_NEAR(seen->left(), modelPixels(*label).left() + expected->left(), 1.0);
        }
    }
}

// --- The battle window -----------------------------------------------------------------------

TEST_F(QtWindows, BattlePanelHoldsItsButtonsAndTextlessBars)
{
    startBattle();
    Form1& battle = program.form1;
    EXPECT_EQ(windowPixels(*battle.Waku), QRect(0, 0, 217, 73));
    const Pixels grab(widget(battle));

    struct BarCase {
        const char* name;
        ProgressBar* bar;
        QRect place;  // in the panel
    };
    const BarCase bars[] = {
        {"LIFE", battle.LIFE, {0, 16, 153, 9}},
        {"EXB", battle.EXB, {0, 64, 153, 9}},
        {"HIT", battle.HIT, {0, 72, 153, 9}},
    };
    for (const BarCase& c : bars) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bar->container(), battle.Waku);
        EXPECT_EQ(modelPixels(*c.bar), c.place);
        // A sunken box, shaded along its top, lit along its bottom, where the panel shows it.
        const QRect place = windowPixels(*c.bar);
        if (place.top() < 72) {
            EXPECT_TRUE(near(grab.at(place.center().x(), place.top()), Rgb{159, 159, 159}));
            EXPECT_TRUE(near(grab.at(place.center().x(), place.bottom()), kLit));
        }
        // Nothing but its face inside it: no text.
        const QRect inside = place.adjusted(2, 2, -2, -2) & QRect(0, 0, 217, 72);
        EXPECT_FALSE(grab.any(inside, [](const QColor& p) { return !near(p, Rgb{239, 239, 239}); }));
    }
    for (CommandButton* button : {battle.Owa, battle.Command1, battle.Command2}) EXPECT_EQ(button->container(), battle.Waku);
    EXPECT_TRUE(near(grab.at(100, 50), kPanelCyan)) << describe(grab.at(100, 50));
}

TEST_F(QtWindows, BossHpBarIsClippedByThePanelUntilThePanelGrows)
{
    startBattle();
    Form1& battle = program.form1;
    // HIT spans rows 72 to 80; the panel ends at row 72, so below it the field shows.
    const QRect belowPanel(0, 73, 153, 8);
    const auto notNavy = [](const QColor& p) { return !near(p, kNavy); };
    const Pixels before(widget(battle));
    EXPECT_FALSE(before.any(belowPanel, notNavy));

    toolkit.dispatch([&] { battle.Waku->setHeight(1215); });
    EXPECT_EQ(windowPixels(*battle.Waku), QRect(0, 0, 217, 81));
    const Pixels after(widget(battle));
    after.save("battle_boss_panel");
    for (int y = 73; y < 81; ++y) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(notNavy(after.at(76, y))) << describe(after.at(76, y));
    }
}

TEST_F(QtWindows, BattleShipIsItsPictureStretchedToItsPlace)
{
    startBattle();
    Form1& battle = program.form1;
    const QRect ship(168, 280, 33, 41);  // 2520, 4200, 495 x 615 twips
    const Pixels grab(widget(battle));
    EXPECT_TRUE(grab.any(ship, [](const QColor& p) { return near(p, Rgb{255, 255, 0}, 40); })) << "no yellow face";
    EXPECT_TRUE(grab.any(ship, [](const QColor& p) { return near(p, Rgb{0, 255, 0}, 40); })) << "no lime body";

    // What is not navy in the picture lands, scaled, on the same part of the control, and
    // nothing of it lies outside the control.
    const QImage source = PictureCache::read("picHeroineFront");
    ASSERT_FALSE(source.isNull());
    const Pixels picture(source, 1.0);
    const auto notNavy = [](const QColor& p) { return !near(p, kNavy, 8); };
    const std::optional<QRectF> drawn = picture.box(allOf(picture), notNavy);
    ASSERT_TRUE(drawn.has_value());
    const double sx = ship.width() / static_cast<double>(source.width());
    const double sy = ship.height() / static_cast<double>(source.height());
    const QRectF expected(ship.left() + drawn->left() * sx, ship.top() + drawn->top() * sy, drawn->width() * sx,
                          drawn->height() * sy);
    const std::optional<QRectF> seen = grab.box(ship.adjusted(-20, -20, 20, 20), notNavy);
    ASSERT_TRUE(seen.has_value());
    EXPECT_NEAR(seen->left(), expected.left(), 1.0);
    EXPECT_NEAR(seen->top(), expected.top(), 1.0);
    EXPECT_NEAR(seen->right(), expected.right(), 1.0);
    EXPECT_NEAR(seen->bottom(), expected.bottom(), 1.0);
}

TEST_F(QtWindows, PlacedShotIsAYellowOvalWithADarkOutline)
{
    startBattle();
    Form1& battle = program.form1;
    // The shot's 70 x 125 twips at 1500, 3000: pixels 100 to 104 across, 200 to 207 down.
    const Pixels before(widget(battle));
    EXPECT_TRUE(near(before.at(102, 203), kNavy));

    toolkit.dispatch([&] {
        battle.tama(3)->setLeft(1500);
        battle.tama(3)->setTop(3000);
    });
    const Pixels after(widget(battle));
    after.save("battle_shot");
    EXPECT_TRUE(near(after.at(102, 203), Rgb{255, 255, 0})) << describe(after.at(102, 203));
    EXPECT_TRUE(near(after.at(102, 205), Rgb{255, 255, 0})) << describe(after.at(102, 205));
    const auto dark = [](const QColor& p) { return p.red() < 110 && p.green() < 110 && p.blue() < 110; };
    EXPECT_TRUE(dark(after.at(102, 200))) << "top " << describe(after.at(102, 200));
    EXPECT_TRUE(dark(after.at(102, 207))) << "bottom " << describe(after.at(102, 207));
    EXPECT_TRUE(dark(after.at(100, 203))) << "left " << describe(after.at(100, 203));
    EXPECT_TRUE(dark(after.at(104, 203))) << "right " << describe(after.at(104, 203));
    // Outside the oval, also in the corners of its box, the field stays as it was.
    for (const QPoint outside :
         {QPoint(99, 203), QPoint(102, 208), QPoint(100, 200), QPoint(104, 200), QPoint(100, 207), QPoint(104, 207)}) {
        EXPECT_TRUE(near(after.at(outside.x(), outside.y()), kNavy, 24))
            << outside.x() << ", " << outside.y() << ": " << describe(after.at(outside.x(), outside.y()));
    }
}

TEST_F(QtWindows, DamageLabelShowsItsRedTextOnceItHasACaption)
{
    startBattle();
    Form1& battle = program.form1;
    const auto red = [](const QColor& p) { return near(p, Rgb{255, 0, 0}, 48); };
    const QRect designPlace = modelPixels(*battle.dam).adjusted(0, 0, 40, 0);
    const Pixels before(widget(battle));
    EXPECT_FALSE(before.any(designPlace, red));

    toolkit.dispatch([&] { battle.dam->setCaption("88"); });
    const QRect place = modelPixels(*battle.dam);
    EXPECT_GT(place.width(), 10);
    const Pixels after(widget(battle));
    after.save("battle_damage");
    EXPECT_TRUE(after.any(place, red));
}

TEST_F(QtWindows, HudTextIsDrawnInTheMonospacedGothic)
{
    startBattle();
    Form1& battle = program.form1;
    QFont gothic;  // the installed font the program's cut was made from
    gothic.setFamily("IPAGothic");
    gothic.setPixelSize(13);  // 9.75 pt
    gothic.setBold(true);
    const auto ink = [](const QColor& p) { return inkOn(p, kPanelCyan, kWindowText); };

    std::vector<double> inkWidths;
    for (const char* caption : {"iiiiiiii", "MMMMMMMM"}) {
        SCOPED_TRACE(caption);
        toolkit.dispatch([&] { battle.HPH->setCaption(caption); });
        const QRect place = modelPixels(*battle.HPH);
        const Pixels grab(widget(battle));
        // The bar LIFE lies over the label's top row.
        const QRect seenArea(0, place.top() + 1, 152, place.height() - 1);
        const std::optional<QRectF> seen = grab.box(seenArea, ink);
        ASSERT_TRUE(seen.has_value());
        const Pixels reference = referenceText(gothic, caption, grab.ratio(), kPanelCyan, kWindowText);
        const std::optional<QRectF> expected = reference.box(allOf(reference), ink);
        ASSERT_TRUE(expected.has_value());
        EXPECT_NEAR(seen->left() - place.left(), expected->left(), 1.0);
        EXPECT_NEAR(seen->right() - place.left(), expected->right(), 1.0);
        inkWidths.push_back(seen->right() - place.left());
    }
    // Monospaced: eight narrow letters take the room of eight wide ones.
    ASSERT_EQ(inkWidths.size(), 2u);
    EXPECT_NEAR(inkWidths[0], inkWidths[1], 3.0);

    // The real HUD text, for the saved picture of the panel.
    toolkit.dispatch([&] { battle.HPH->setCaption(battle.hudText()); });
    Pixels(widget(battle)).save("battle_hud");
}

// Where the screen and a full repaint of the window differ, in widget pixels.
int differingPixels(const Pixels& a, const Pixels& b, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += a.at(x, y) != b.at(x, y) ? 1 : 0;
    }
    return count;
}

TEST_F(QtWindows, ScreenFollowsEachChangeOfTheBattleField)
{
    startBattle();
    Form1& b = program.form1;
    WindowWidget& top = widget(b);
    const QRect all(QPoint(0, 0), top.size());
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool seen = true;  // whether it changes what the window looks like
    };
    const Change changes[] = {
        {"ship moves", [&] { b.ANT->move(3600, 3000); }},
        {"ship takes the blank picture", [&] { b.ANT->setPicture(b.HYO(4)->picture()); }},
        {"ship takes the front picture again", [&] { b.ANT->setPicture(b.HYO(0)->picture()); }},
        {"a shot is placed", [&] { b.tama(3)->move(1500, 3000); }},
        {"the shot rises", [&] { b.tama(3)->setTop(2600); }},
        {"the shot is parked", [&] { b.tama(3)->setTop(-2000); }},
        {"an enemy comes in", [&] { b.TEKI(2)->move(3000, 1800); }},
        {"the damage shows", [&] { b.dam->setCaption("88"); }},
        {"the damage label rises", [&] { b.dam->setTop(4800); }},
        {"another damage of the same width", [&] { b.dam->setCaption("17"); }},
        {"the damage clears", [&] { b.dam->setCaption(""); }},
        {"the HUD text", [&] { b.HPH->setCaption("HP   10/30"); }},
        {"the HUD numbers change, not its size", [&] { b.HPH->setCaption("HP   29/30"); }},
        {"the panel caption", [&] { b.Waku->setCaption("あなた---Lv.12"); }},
        {"the panel moves", [&] { b.Waku->move(1500, 3000); }},
        // The field's picture control draws nothing, so hiding it changes no pixel.
        {"the field is hidden", [&] { b.Image1->setVisible(false); }, false},
    };
    settle();
    Pixels before = onScreen(top);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        toolkit.dispatch(c.apply);
        settle();
        const Pixels shown = onScreen(top);
        const Pixels full(top);
        EXPECT_EQ(differingPixels(shown, full, all), 0);
        EXPECT_EQ(differingPixels(shown, before, all) > 0, c.seen);
        before = shown;
    }
}

// --- What is repainted -----------------------------------------------------------------------

// The rectangles the model's changed areas come to, against Qt's own region arithmetic: the
// backend hands Qt the banded form as a region as it is (regionOf, QRegion::setRects).
QRegion unionOf(const std::vector<PixelRect>& rects)
{
    QRegion region;
    for (const PixelRect& r : rects) region += QRect(r.left, r.top, r.width, r.height);
    return region;
}

TEST(ChangedRects, TheBandsAreTheUnionOfTheRectanglesInQtsOwnForm)
{
    const std::vector<std::vector<PixelRect>> cases = {
        {},
        {{5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 10, 10}},                   // side by side: one span
        {{0, 0, 10, 10}, {0, 10, 10, 10}},                   // one above the other
        {{0, 0, 20, 20}, {10, 10, 20, 20}, {5, 25, 3, 3}},   // overlapping
        {{0, 0, 50, 50}, {10, 10, 5, 5}},                    // one inside another
        {{100, 0, 5, 40}, {0, 10, 5, 10}, {50, 15, 5, 50}, {0, 0, 0, 9}},
    };
    for (const auto& rects : cases) {
        const QRegion expected = unionOf(rects);
        const QRegion built = regionOf(rects);
        EXPECT_EQ(built, expected) << "for " << rects.size() << " rectangles";
        EXPECT_TRUE((built ^ expected).isEmpty());
        EXPECT_EQ(built.rectCount(), expected.rectCount());
    }
}

// The tiles a repaint is painted by: together exactly the region, none overlapping
// another, and a rectangle that bands cut apart joined again.
TEST(ChangedRects, TheTilesOfARegionCoverItOnceEach)
{
    struct Case {
        std::vector<PixelRect> rects;
        int tiles;  // how many tiles the region comes to
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{{5, 5, 10, 10}}, 1},
        {{{0, 0, 10, 10}, {10, 0, 10, 10}}, 1},                  // side by side: one span
        {{{0, 0, 10, 30}, {20, 10, 10, 30}}, 2},                 // two sprites at two heights
        {{{0, 0, 10, 30}, {20, 10, 10, 30}, {40, 5, 5, 5}}, 3},
        {{{0, 0, 20, 20}, {10, 10, 20, 20}}, 3},                 // overlapping: the spans differ
        {{{100, 0, 5, 40}, {0, 10, 5, 10}, {50, 15, 5, 50}, {0, 30, 5, 10}}, 4},
    };
    for (const Case& c : cases) {
        const QRegion region = unionOf(c.rects);
        const std::vector<PixelRect> tiles = tilesOf(c.rects);
        long area = 0;
        for (const PixelRect& tile : tiles) {
            EXPECT_FALSE(tile.empty());
            area += static_cast<long>(tile.width) * tile.height;
        }
        long regionArea = 0;
        for (const QRect& rect : region) regionArea += static_cast<long>(rect.width()) * rect.height();
        EXPECT_EQ(unionOf(tiles), region) << "for " << c.rects.size() << " rectangles";
        EXPECT_EQ(area, regionArea) << "tiles overlap, for " << c.rects.size() << " rectangles";
        EXPECT_EQ(static_cast<int>(tiles.size()), c.tiles) << "for " << c.rects.size() << " rectangles";
    }
}

TEST(ChangedRects, ACoverTakesAwayExactlyWhatItCovers)
{
    const PixelRect cover{100, 100, 50, 40};
    const std::vector<PixelRect> cases = {
        {0, 0, 30, 30},      // apart
        {110, 110, 10, 10},  // wholly beneath
        {90, 130, 30, 30},   // across a corner
        {120, 90, 10, 80},   // through the middle, top to bottom
        {80, 80, 100, 100},  // all round it
    };
    for (const PixelRect& rect : cases) {
        std::vector<PixelRect> rects{rect};
        removeCovered(rects, cover);
        for (const PixelRect& r : rects) EXPECT_FALSE(r.intersects(cover));
        EXPECT_EQ(unionOf(rects), unionOf({rect}) - QRect(cover.left, cover.top, cover.width, cover.height));
        EXPECT_LE(rects.size(), 4u);
    }
}

// How often the battle window and its panel paint, and where.
class PaintLog : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) paints.push_back({watched, static_cast<QPaintEvent*>(event)->region()});
        return false;
    }
    int count(const QObject* widget) const
    {
        return static_cast<int>(std::count_if(paints.begin(), paints.end(), [&](const auto& p) { return p.first == widget; }));
    }
    std::vector<std::pair<QObject*, QRegion>> paints;
};

TEST_F(QtWindows, AMovingSpriteRepaintsOneRectangleAndNothingUnderThePanel)
{
    startBattle();
    Form1& b = program.form1;
    WindowWidget& top = widget(b);
    settle();
    PaintLog log;
    QApplication::instance()->installEventFilter(&log);
    const QRect panelPlace = windowPixels(*b.Waku);
    struct Move {
        const char* name;
        PictureBox* enemy;
        float left, top;
        bool checked;  // a step on from where the enemy was placed before
    };
    const Move moves[] = {
        {"an enemy comes in", b.TEKI(2), 3000, 1800, false},
        {"the enemy falls a step", b.TEKI(2), 3000, 1950, true},
        {"an enemy comes in under the panel's edge", b.TEKI(3), 1500, 450, false},
        {"it falls a step, still under the edge", b.TEKI(3), 1500, 600, true},
        {"an enemy comes in wholly beneath the panel", b.TEKI(4), 300, 0, false},
        {"it falls a step, still beneath it", b.TEKI(4), 300, 150, true},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        log.paints.clear();
        const QRect was = modelPixels(*m.enemy);
        toolkit.dispatch([&] { m.enemy->move(m.left, m.top); });
        settle();
        if (m.checked) {
            // Where it was and where it is, as one rectangle, less what the panel covers.
            const QRegion expected = QRegion(was.united(modelPixels(*m.enemy))) - panelPlace;
            if (expected.isEmpty()) {
                EXPECT_EQ(log.count(&top), 0);
            } else {
                ASSERT_EQ(log.count(&top), 1);
                const auto painted = std::find_if(log.paints.begin(), log.paints.end(), [&](const auto& p) { return p.first == &top; });
                EXPECT_TRUE((painted->second ^ expected).isEmpty());
                EXPECT_EQ(painted->second.rectCount(), 1);
            }
        }
        EXPECT_EQ(differingPixels(onScreen(top), Pixels(top), QRect(QPoint(0, 0), top.size())), 0);
    }
    QApplication::instance()->removeEventFilter(&log);
}

TEST_F(QtWindows, PointerMovesWithinADisplayFrameRepaintOnceAndShowTheLastPlace)
{
    startBattle();
    Form1& b = program.form1;
    WindowWidget& top = widget(b);
    // The timers run again: the mouse moves the ship only while the battle runs.
    toolkit.dispatch([&] {
        b.Timer1->setEnabled(true);
        b.Timer2->setEnabled(true);
        b.Timer1->setInterval(0);  // but no step moves anything meanwhile
    });
    settle();
    PaintLog log;
    QApplication::instance()->installEventFilter(&log);
    QElapsedTimer clock;
    clock.start();
    int moves = 0;
    // A burst of moves as a fast mouse reports them, each handled at once by the model.
    for (; moves < 40; ++moves) {
        const float x = 1500.0f + 60.0f * static_cast<float>(moves);
        toolkit.input(b, Input{.kind = InputKind::MouseMove, .button = 0, .shift = 0, .x = x, .y = 3000});
        EXPECT_FLOAT_EQ(b.ANT->left() + b.ANT->width() / 2, x);
        QCoreApplication::processEvents();
    }
    const qint64 burstMs = clock.elapsed();
    settle();
    QApplication::instance()->removeEventFilter(&log);
    // One frame is at least 1/65 s: no more repaints than frames the burst lasted, and one
    // more for its end.
    EXPECT_LE(log.count(&top), static_cast<int>(burstMs * 65 / 1000) + 2) << "over " << burstMs << " ms";
    EXPECT_GE(log.count(&top), 1);
    EXPECT_EQ(differingPixels(onScreen(top), Pixels(top), QRect(QPoint(0, 0), top.size())), 0);
}

// --- The ending window -----------------------------------------------------------------------

TEST_F(QtWindows, EndingScoreStripShowsTheTotalPoints)
{
    program.start();
    program.module1.totalPoint = 98765;
    show(program.form5);
    settle();
    Form5& ending = program.form5;
    const QRect strip = modelPixels(*ending.Label2);
    EXPECT_EQ(strip, QRect(16, 264, 353, 17));
    const Pixels grab(widget(ending));
    grab.save("ending_score");
    // A plain strip in the label colour on the white window.
    const QColor stripColour = grab.at(strip.right() - 2, strip.center().y());
    EXPECT_TRUE(near(stripColour, kButtonFace)) << describe(stripColour);
    EXPECT_TRUE(near(grab.at(strip.left() - 2, strip.center().y()), Rgb{255, 255, 255}));

    const auto ink = [](const QColor& p) { return p.red() < 160; };
    const std::optional<QRectF> seen = grab.box(strip, ink);
    ASSERT_TRUE(seen.has_value());
    const Pixels reference =
        referenceText(QApplication::font(), "TOTAL POINT:98765", grab.ratio(), kButtonFace, kWindowText);
    const std::optional<QRectF> expected = reference.box(allOf(reference), ink);
    ASSERT_TRUE(expected.has_value());
    EXPECT_NEAR(seen->left() - strip.left(), expected->left(), 1.0);
    EXPECT_NEAR(seen->right() - strip.left(), expected->right(), 1.0);
}

// --- The help window -------------------------------------------------------------------------

TEST_F(QtWindows, HelpWindowShowsTheDocumentFromItsStartWithAScrollBar)
{
    Form6& help = openHelp();
    ASSERT_TRUE(help.isOpen());
    const QRect box = windowPixels(*help.RichTextBox1);
    EXPECT_EQ(box, QRect(16, 8, 417, 273));
    const RichTextView& view = help.RichTextBox1->view();
    // Longer than the box: it scrolls, and opens at the document's start.
    EXPECT_GT(view.documentHeight(), 2 * view.viewHeight());
    EXPECT_EQ(view.position(), 0);
    const auto texts = textsOf(wholeList(help));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().first->text, "----ぱにょんげえむ　のヘルプ----");
    EXPECT_EQ(QFontInfo(backend.painter().fonts.font(texts.front().first->font)).family(), "PanyonHelpBrush");

    const Pixels grab(widget(help));
    grab.save("help_window");
    // The box's white background and its dark text; the bar's arrows at its right.
    const QRect inside = box.adjusted(4, 4, -24, -4);
    EXPECT_TRUE(grab.any(inside, [](const QColor& p) { return near(p, Rgb{255, 255, 255}); }));
    EXPECT_TRUE(grab.any(inside, [](const QColor& p) { return p.red() < 64 && p.green() < 64 && p.blue() < 64; }));
    const QRect bar(box.right() - 17, box.top() + 2, 16, box.height() - 4);
    EXPECT_TRUE(near(grab.at(bar.left() + 7, bar.top() + 8), kWindowText)) << "the upper arrow";
    EXPECT_TRUE(near(grab.at(bar.left() + 7, bar.bottom() - 8), kWindowText)) << "the lower arrow";
}

// --- The painter of draw lists ---------------------------------------------------------------

// The desktop's painter and the image without a display carry out a list of fills, edges,
// dots, checkerboards, a picture grown to twice its size and nested clips to the same pixels.
TEST(DrawListPainter, PaintsWhatTheImageWithoutADisplayPaints)
{
    HeadlessBackend headless;
    TextRuns runs(headless);
    DrawList list;
    list.fill({0, 0, 160, 120}, kNavy);
    list.edge({2, 2, 21, 11}, kLit, kShade);
    list.edge({3, 3, 19, 9}, Rgb{239, 239, 239}, Rgb{159, 159, 159});
    list.dots({5, 5, 15, 7}, kFocusDots);
    list.checker({30, 3, 13, 17}, kLit, Rgb{239, 239, 239});
    list.picture({50, 0, 102, 102}, assets::pictureNumber("picEnemy1"));
    list.clip({4, 30, 30, 30});
    list.fill({0, 25, 20, 20}, Rgb{255, 0, 0});
    list.clip({10, 20, 40, 15});
    list.fill({0, 0, 160, 120}, Rgb{0, 255, 0});
    list.unclip();
    list.edge({15, 40, 30, 30}, Rgb{0, 0, 0}, Rgb{255, 255, 0});
    list.unclip();
    list.fill({0, 100, 8, 8}, Rgb{1, 2, 3});

    QImage image(160, 120, QImage::Format_RGB32);
    {
        QPainter on(&image);
        DrawListPainter painter;
        painter.run(on, list, runs);
    }
    DrawListImage expected(160, 120);
    expected.run(list, runs);
    int differing = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) differing += (image.pixel(x, y) & 0xFFFFFF) != expected.at(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
}

// --- Scaled pictures ------------------------------------------------------------------------

TEST(PictureCache, KeepsScaledCopiesWithinItsBudgetDroppingTheLeastRecentlyUsed)
{
    PictureCache cache;
    const QPixmap sprite = cache.scaled("picEnemy0", 49, 41);
    ASSERT_EQ(sprite.size(), QSize(49, 41));
    const QPixmap firstOneOff = cache.scaled("picEnemy0", 100, 100);
    // One-off sizes, as a shrinking picture makes, 40 KB each and four times the budget in
    // all; the sprite is drawn between them.
    for (int size = 101; size < 101 + 4 * PictureCache::kScaledBudgetBytes / (100 * 100 * 4); ++size) {
        EXPECT_EQ(cache.scaled("picEnemy0", size, 100).width(), size);
        EXPECT_EQ(cache.scaled("picEnemy0", 49, 41).cacheKey(), sprite.cacheKey()) << "re-scaled at " << size;
        EXPECT_LE(cache.scaledBytes(), PictureCache::kScaledBudgetBytes);
    }
    EXPECT_NE(cache.scaled("picEnemy0", 100, 100).cacheKey(), firstOneOff.cacheKey()) << "never dropped";
}

TEST(PictureCache, ReadsTheIconAndTheBitmapsFromTheEmbeddedResources)
{
    PictureCache cache;
    EXPECT_FALSE(cache.icon("iconHeroine").isNull());
    for (const char* name : {"picHeroineFront", "picEnemy3"}) EXPECT_FALSE(cache.image(name).isNull()) << name;
    EXPECT_TRUE(cache.image("picNoSuchPicture").isNull());
    EXPECT_TRUE(cache.scaled("picNoSuchPicture", 10, 10).isNull());
}

// --- A scaled screen -------------------------------------------------------------------------

TEST_F(QtWindows, ScaledScreenGrabsTheTitleWindowAtTwiceItsPixels)
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR").isEmpty()) GTEST_SKIP() << "the screen is not scaled in this run";
    program.start();
    settle();
    const Pixels grab(widget(program.form3));
    EXPECT_EQ(grab.ratio(), 2.0);
    EXPECT_EQ(grab.deviceSize(), QSize(696, 418));
}

}  // namespace
}  // namespace panyon::qt
