// The game's page: the whole program on the browser backend. The page script starts it
// once its fonts and pictures are ready, and hands it every event through the functions
// below. A session is recorded as it is played (site/replays.js keeps it); a replay is
// played instead when the page is given one.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <span>
#include <sstream>

#include "assets/embedded_assets.h"
#include "platform/frame_metrics.h"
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
};

std::unique_ptr<Page> page;

// The part of the screen the six windows' designed places cover, frames included, in CSS
// pixels: the page fits this to its screen area when the designed places do not fit.
void tellDesignedExtent(panyon::Program& program)
{
    using panyon::web::toPixels;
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
            panyon_page_record(lines.data(), static_cast<int>(lines.size()));
            return true;
        },
        panyon::replay::recordingHeader("on the page", std::time(nullptr)));
    page->program.start();
}

// Plays the replay of `length` bytes at `text`, `speed` times the recorded pace (1 to 8),
// in place of a session. A replay that cannot be read is not played: the page is told why
// (panyon_page_replay_stopped) and the replay tool's status for it is returned; else 0.
EMSCRIPTEN_KEEPALIVE int panyon_web_play(const char* text, int length, int speed)
{
    using namespace panyon::replay;
    page = std::make_unique<Page>();
    tellDesignedExtent(page->program);
    std::vector<ScriptLine> script;
    try {
        std::istringstream in(std::string(text, static_cast<std::size_t>(length)));
        script = readScript(in);
        ScriptRunner(page->program).checkControls(script);
    } catch (const ScriptError& error) {
        panyon_page_replay_stopped(error.what(), kExitBadScript);
        return kExitBadScript;
    }
    page->player = std::make_unique<ReplayPlayer>(
        page->program, page->backend, page->backend.clock(), std::move(script),
        std::clamp(speed, 1, kFastestSpeed),
        [](const std::string& message, int status) { panyon_page_replay_stopped(message.c_str(), status); });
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

EMSCRIPTEN_KEEPALIVE int panyon_web_presses_in_place(int window, double x, double y)
{
    return page && page->backend.pressesInPlace(window, x, y) ? 1 : 0;
}

// The page's one timer came: the clock's wake-up.
EMSCRIPTEN_KEEPALIVE void panyon_web_timer(int /*timer*/)
{
    if (page) page->backend.deadlineDue();
}

EMSCRIPTEN_KEEPALIVE void panyon_web_rich_text_scrolled(int window, double top, double document, double view)
{
    if (page) page->backend.richTextScrolled(window, top, document, view);
}

EMSCRIPTEN_KEEPALIVE void panyon_web_scroll_repeat(int window)
{
    if (page) page->backend.scrollRepeat(window);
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

// The embedded bytes of a picture ("picHeroineFront", "iconHeroine"), for the page to decode.
EMSCRIPTEN_KEEPALIVE const unsigned char* panyon_web_picture(const char* name, int* size)
{
    const std::span<const unsigned char> bytes = panyon::assets::picture(name);
    *size = static_cast<int>(bytes.size());
    return bytes.data();
}
}
