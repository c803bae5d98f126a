// Sums what the X server draws into one window over some seconds, to compare how much of a
// window two builds of the program repaint for the same play (for example a battle with the
// pointer still):
//
//   repaint_area WINDOW SECONDS
//
// WINDOW is the X window id (decimal or 0x hexadecimal). It watches the window's damage
// rectangle by rectangle, as the server reports each drawing request, and prints
//   pixels-per-second P       (the rectangles' areas added up; overlaps count twice)
//   rectangles-per-second R
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

double nowSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: repaint_area WINDOW SECONDS\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "repaint_area: no X display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "repaint_area: the X server has no DAMAGE extension\n");
        return 1;
    }
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);

    const double begin = nowSeconds();
    double pixels = 0;
    long rectangles = 0;
    while (nowSeconds() < begin + seconds) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                pixels += static_cast<double>(notify.area.width) * notify.area.height;
                ++rectangles;
            }
        }
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, 50);
    }
    const double elapsed = nowSeconds() - begin;
    std::printf("pixels-per-second %.0f\nrectangles-per-second %.1f\n", pixels / elapsed,
                static_cast<double>(rectangles) / elapsed);
    XCloseDisplay(display);
    return 0;
}
