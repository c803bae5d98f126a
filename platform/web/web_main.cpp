// The game's page: the whole program on the browser backend. The page script starts it
// once its fonts and pictures are ready, and hands it every event through the functions
// below.
#include <emscripten/emscripten.h>

#include <memory>
#include <span>

#include "assets/embedded_assets.h"
#include "platform/frame_metrics.h"
#include "platform/web/web_backend.h"
#include "screens/program.h"

namespace {

struct Page {
    panyon::web::WebBackend backend;
    panyon::Program program{backend};
};

std::unique_ptr<Page> page;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void panyon_web_start()
{
    page = std::make_unique<Page>();
    page->program.start();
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

// The page's one timer came: the toolkit's deadline.
EMSCRIPTEN_KEEPALIVE void panyon_web_timer(int /*timer*/)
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
