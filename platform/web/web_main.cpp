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

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void panyon_web_start()
{
    page = std::make_unique<Page>();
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

EMSCRIPTEN_KEEPALIVE void panyon_web_timer(int timer)
{
    if (page) page->backend.timerDue(timer);
}

EMSCRIPTEN_KEEPALIVE void panyon_web_paint()
{
    if (page) page->backend.paint();
}

EMSCRIPTEN_KEEPALIVE void panyon_web_invalidate(int window)
{
    if (page) page->backend.invalidate(window);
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
