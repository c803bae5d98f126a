// Moves the X pointer the way a player does, through the XTest extension, for the
// whole-process measurements: round and round a circle in a window at a fixed report rate,
// the left button held for one second and released for the next.
//
//   pointer_driver WINDOW RATE SECONDS [SPRITE_WIDTH SPRITE_HEIGHT]
//
// WINDOW is the X window id of the window to circle in (decimal or 0x hexadecimal), RATE
// the motion reports per second, SECONDS how long to move. With a sprite's size (in screen
// pixels: a sprite that the program keeps centred on the pointer), the driver also
// measures how long each move takes to reach the screen: it watches the window's damage
// (what the X server has drawn into it) and takes a move as shown once a batch of damage
// covers the sprite's rectangle at that place or at a later one. It prints
//   moves N
//   latency-ms L1 L2 ...     (with SPRITE: one figure per move that was shown)
//   unshown N                (with SPRITE: moves never covered by damage)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Move {
    long long sentNs;
    int x;  // the pointer in window pixels
    int y;
};

struct Sprite {
    int width;
    int height;
};

// Whether the rectangles together cover every pixel of the sprite centred at (x, y), its
// outermost `margin` pixels left out (rounding of the sprite's place).
bool covered(const std::vector<XRectangle>& rects, int x, int y, Sprite sprite, int margin)
{
    const int left = x - sprite.width / 2 + margin;
    const int top = y - sprite.height / 2 + margin;
    const int width = sprite.width - 2 * margin;
    const int height = sprite.height - 2 * margin;
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> seen(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (const XRectangle& r : rects) {
        const int x0 = std::max<int>(r.x, left), x1 = std::min<int>(r.x + r.width, left + width);
        const int y0 = std::max<int>(r.y, top), y1 = std::min<int>(r.y + r.height, top + height);
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx) seen[static_cast<std::size_t>((yy - top) * width + (xx - left))] = 1;
    }
    for (unsigned char s : seen)
        if (!s) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: pointer_driver WINDOW RATE SECONDS [SPRITE_WIDTH SPRITE_HEIGHT]\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double rate = std::atof(argv[2]);
    const double seconds = std::atof(argv[3]);
    const Sprite sprite{argc > 5 ? std::atoi(argv[4]) : 0, argc > 5 ? std::atoi(argv[5]) : 0};
    const bool timed = sprite.width > 0 && sprite.height > 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "pointer_driver: no display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "pointer_driver: no XTest\n");
        return 1;
    }
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &wx, &wy, &width, &height, &border, &depth);
    XTranslateCoordinates(display, window, root, 0, 0, &wx, &wy, &child);

    int damageEvent = 0, damageError = 0;
    if (timed) {
        if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
            std::fprintf(stderr, "pointer_driver: no DAMAGE\n");
            return 1;
        }
        XDamageCreate(display, window, XDamageReportRawRectangles);
    }
    XSync(display, False);

    // A circle in the lower middle of the window, clear of anything at its top edge; one
    // turn a second at any rate.
    const double centreX = width / 2.0, centreY = height * 0.58, radius = std::min(width, height) * 0.27;
    const long long period = static_cast<long long>(1e9 / rate);
    const long long start = nowNs();
    const long long end = start + static_cast<long long>(seconds * 1e9);
    long long next = start;
    bool held = false;
    long moves = 0;
    std::deque<Move> waiting;
    std::vector<double> latencies;
    long unshown = 0;
    std::vector<XRectangle> batch;

    const auto readDamage = [&] {
        batch.clear();
        long long arrived = 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (timed && event.type == damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                batch.push_back(damage.area);
                arrived = nowNs();
            }
        }
        if (batch.empty() || waiting.empty()) return;
        // The newest move whose place the batch shows; it and every older move are shown.
        for (std::size_t i = waiting.size(); i-- > 0;) {
            if (!covered(batch, waiting[i].x, waiting[i].y, sprite, 2)) continue;
            for (std::size_t j = 0; j <= i; ++j) latencies.push_back(static_cast<double>(arrived - waiting[j].sentNs) / 1e6);
            waiting.erase(waiting.begin(), waiting.begin() + static_cast<long>(i) + 1);
            break;
        }
    };

    while (true) {
        const long long now = nowNs();
        if (now >= end) break;
        if (now >= next) {
            const double t = static_cast<double>(next - start) / 1e9;
            const double angle = 2 * M_PI * t;
            const int x = static_cast<int>(std::lround(centreX + radius * std::cos(angle)));
            const int y = static_cast<int>(std::lround(centreY + radius * std::sin(angle)));
            const bool hold = static_cast<long long>(t) % 2 == 1;
            if (hold != held) {
                XTestFakeButtonEvent(display, 1, hold ? True : False, CurrentTime);
                held = hold;
            }
            XTestFakeMotionEvent(display, -1, wx + x, wy + y, CurrentTime);
            XFlush(display);
            ++moves;
            if (timed) {
                waiting.push_back({nowNs(), x, y});
                // A move not shown within a second never will be.
                while (!waiting.empty() && nowNs() - waiting.front().sentNs > 1000000000LL) {
                    waiting.pop_front();
                    ++unshown;
                }
            }
            next += period;
            if (next < now) next = now + period;  // behind: go on from now
            continue;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        const long long waitNs = next - now;
        timespec timeout{static_cast<time_t>(waitNs / 1000000000LL), static_cast<long>(waitNs % 1000000000LL)};
        if (timed && XPending(display) == 0) ppoll(&fd, 1, &timeout, nullptr);
        else if (!timed) clock_nanosleep(CLOCK_MONOTONIC, 0, &timeout, nullptr);
        readDamage();
    }
    if (held) XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    unshown += static_cast<long>(waiting.size());
    std::printf("moves %ld\n", moves);
    if (timed) {
        std::printf("latency-ms");
        for (double l : latencies) std::printf(" %.3f", l);
        std::printf("\nunshown %ld\n", unshown);
    }
    XCloseDisplay(display);
    return 0;
}
