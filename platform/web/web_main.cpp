// The game's page: the whole program on the browser backend. The page script starts it
// once its fonts and pictures are ready, and hands it every event through the functions
// below. A session is recorded as it is played (site/replays.js keeps it); a replay is
// played instead when the page is given one.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <span>

#include "assets/embedded_assets.h"
#include "platform/frame_metrics.h"
#include "platform/rich_text_view.h"
#include "platform/web/page_imports.h"
#include "platform/web/web_backend.h"
#include "screens/program.h"
#include "tools/replay/player.h"
#include "tools/replay/recorder.h"

namespace {

struct Page {
    panyon::web::WebBackend backend;
    panyon::Program program{backend};
    std::unique_ptr<panyon::replay::Recorder> recorder;
    std::unique_ptr<panyon::replay::ReplayPlayer> player;
    std::string recorded;  // the recording's lines the page has not yet taken
};

std::unique_ptr<Page> page;

// The part of the screen the six windows' designed places cover, frames included, in CSS
// pixels: the page fits this to its screen area when the designed places do not fit.
void tellDesignedExtent(panyon::Program& program)
{
    using panyon::toPixels;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int number = 1; number <= panyon::Program::kWindowCount; ++number) {
        const panyon::WindowDesign& design = program.window(number).design();
        const int border = static_cast<int>(panyon::kBorderPixels);
        const int titleBar = static_cast<int>(panyon::kTitleBarPixels);
        const int l = toPixels(design.screenLeft) - border;
        const int t = toPixels(design.screenTop) - border - titleBar;
        const int r = toPixels(design.screenLeft + design.clientWidth) + border;
        const int b = toPixels(design.screenTop + design.clientHeight) + border;
        if (number == 1) {
            left = l, top = t, right = r, bottom = b;
        } else {
            left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
        }
    }
    panyon_page_designed_extent(left, top, right, bottom);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void panyon_web_start()
{
    page = std::make_unique<Page>();
    tellDesignedExtent(page->program);
    page->recorder = std::make_unique<panyon::replay::Recorder>(
        page->program,
        [](std::string_view lines) {
            const bool first = page->recorded.empty();
            page->recorded.append(lines);
            if (first) panyon_page_recording_waiting();
            return true;
        },
        panyon::replay::recordingHeader("on the page", std::time(nullptr)));
    page->program.start();
}

// The recording's lines written since the page last took them (their length in length),
// whole lines; they are the page's now.
EMSCRIPTEN_KEEPALIVE const char* panyon_web_take_recording(int* length)
{
    static std::string taken;
    taken.clear();
    if (page) taken.swap(page->recorded);
    *length = static_cast<int>(taken.size());
    return taken.data();
}

// Plays the replay of `length` bytes at `text`, `speed` times the recorded pace (1 to 8),
// in place of a session. A replay that cannot be read is not played: the page is told why
// (panyon_page_replay_stopped) and the replay tool's status for it is returned; else 0.
// With hold, the program stays where the script's last line leaves it (the page's tests
// look at its windows there) instead of ending.
EMSCRIPTEN_KEEPALIVE int panyon_web_play(const char* text, int length, int speed, int hold)
{
    using namespace panyon::replay;
    page = std::make_unique<Page>();
    tellDesignedExtent(page->program);
    std::vector<ScriptLine> script;
    try {
        script = readScript(std::string_view(text, static_cast<std::size_t>(length)));
        ScriptRunner(page->program).checkControls(script);
    } catch (const ScriptError& error) {
        panyon_page_replay_stopped(error.what(), kExitBadScript);
        return kExitBadScript;
    }
    page->player = std::make_unique<ReplayPlayer>(
        page->program, page->backend, page->backend.clock(), std::move(script),
        std::clamp(speed, 1, kFastestSpeed),
        [](const std::string& message, int status) { panyon_page_replay_stopped(message.c_str(), status); });
    page->player->holdAtEnd = hold != 0;
    page->player->finishedPlaying = [] {
        panyon_page_replay_finished(page->player->status(), static_cast<int>(page->player->steps()));
    };
    page->player->start();
    return kExitDone;
}

EMSCRIPTEN_KEEPALIVE void panyon_web_pointer(int window, int kind, int button, int held, int shift, double x, double y)
{
    if (page) page->backend.pointer(window, kind, button, held, shift, x, y);
}

EMSCRIPTEN_KEEPALIVE void panyon_web_key(int window, const char* key, int shift, int down)
{
    if (page) page->backend.key(window, key, shift, down != 0);
}

EMSCRIPTEN_KEEPALIVE void panyon_web_close_request(int window)
{
    if (page) page->backend.closeRequest(window);
}

EMSCRIPTEN_KEEPALIVE void panyon_web_wheel(int window, double steps, double x, double y)
{
    if (page) page->backend.wheel(window, steps, x, y);
}

EMSCRIPTEN_KEEPALIVE int panyon_web_touch_role(int window, double x, double y)
{
    return page ? page->backend.touchRole(window, x, y) : 0;
}

// The page's one timer came: the clock's wake-up.
EMSCRIPTEN_KEEPALIVE void panyon_web_timer()
{
    if (page) page->backend.deadlineDue();
}

EMSCRIPTEN_KEEPALIVE void panyon_web_activation(int window, int active)
{
    if (page) page->backend.activation(window, active != 0);
}

// The frame every window of the page is drawn with, as the desktop's (frame_metrics.h).
EMSCRIPTEN_KEEPALIVE int panyon_web_border_pixels() { return static_cast<int>(panyon::kBorderPixels); }
EMSCRIPTEN_KEEPALIVE int panyon_web_title_bar_pixels() { return static_cast<int>(panyon::kTitleBarPixels); }

EMSCRIPTEN_KEEPALIVE void panyon_web_paint()
{
    if (page) page->backend.paint();
}

EMSCRIPTEN_KEEPALIVE void panyon_web_invalidate(int window)
{
    if (page) page->backend.invalidate(window);
}

// The page is hidden (another tab, the browser minimized): a running battle pauses. A
// replay that plays does not: its game has only the script's inputs, and its clock stands
// still while the page is hidden.
EMSCRIPTEN_KEEPALIVE void panyon_web_page_hidden()
{
    if (page && !page->player) page->program.pauseWhileAway();
}

// Opens one of the six windows (1 to 6) as its design builds it, beside what is open: the
// page's windows are compared with the desktop's this way, each as its design shows it.
EMSCRIPTEN_KEEPALIVE void panyon_web_show_window(int number)
{
    if (!page || number < 1 || number > panyon::Program::kWindowCount) return;
    panyon::Window& window = page->program.window(number);
    page->program.toolkit.dispatch([&] { page->program.toolkit.show(window); });
}

// The stamp of the last gated step: the page's measurements read the game's pace by it.
EMSCRIPTEN_KEEPALIVE int panyon_web_last_tick() { return page ? page->program.module1.lastTick : 0; }

// The embedded pictures, by the numbers draw lists give them: how many there are, and the
// name and bytes of each, for the page to decode.
EMSCRIPTEN_KEEPALIVE int panyon_web_picture_count() { return static_cast<int>(panyon::assets::pictureNames().size()); }

EMSCRIPTEN_KEEPALIVE const char* panyon_web_picture(int number, int* size)
{
    static std::string name;
    name = panyon::assets::pictureNames()[static_cast<std::size_t>(number)];
    const std::span<const unsigned char> bytes = panyon::assets::picture(name);
    *size = static_cast<int>(bytes.size());
    return name.c_str();
}

EMSCRIPTEN_KEEPALIVE const unsigned char* panyon_web_picture_bytes(int number)
{
    return panyon::assets::picture(panyon::assets::pictureNames()[static_cast<std::size_t>(number)]).data();
}

// A line of the toolkit's table of text, for the page to turn into its own text once: the
// place and length of its UTF-8 text, and of its CSS font, and whether it is underlined.
EMSCRIPTEN_KEEPALIVE const std::int32_t* panyon_web_text_run(int run)
{
    static std::string css;
    static std::int32_t answer[5];
    const panyon::TextRun& found = page->program.toolkit.textRuns().run(run);
    css = panyon::web::cssFont(found.font);
    answer[0] = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(found.text.data()));
    answer[1] = static_cast<std::int32_t>(found.text.size());
    answer[2] = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(css.data()));
    answer[3] = static_cast<std::int32_t>(css.size());
    answer[4] = found.font.underline ? 1 : 0;
    return answer;
}

// For the page's tests: the list that draws the whole of a window (its commands, and how
// many), and where its rich-text box stands (the view's top, the document's and the view's
// heights, in CSS pixels).
EMSCRIPTEN_KEEPALIVE const std::int32_t* panyon_web_whole_list(int window, int* count)
{
    const panyon::DrawList* list = page ? page->backend.wholeList(window) : nullptr;
    *count = list == nullptr ? 0 : static_cast<int>(list->size());
    return list == nullptr ? nullptr : list->words().data();
}

EMSCRIPTEN_KEEPALIVE double panyon_web_rich_text_scroll(int window, int what)
{
    panyon::Window* shown = page ? page->backend.window(window) : nullptr;
    if (shown == nullptr) return -1;
    for (const auto& control : shown->controls()) {
        if (const auto* box = dynamic_cast<const panyon::RichTextBox*>(control.get())) {
            const panyon::RichTextView& view = box->view();
            return what == 0 ? view.position() : what == 1 ? view.documentHeight() : view.viewHeight();
        }
    }
    return -1;
}
}
