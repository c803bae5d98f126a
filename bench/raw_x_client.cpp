// The floor under every Qt program: a plain X client (xcb, no toolkit) that does what the
// game's battle window asks of the X server, and no more. A window of the field's size
// (381 x 408 pixels, times QT_SCALE_FACTOR) gets its whole picture through shared memory
// once per 51 ms step; a square of the heroine's size follows the pointer, read on the
// client's connection at most once a display frame, and is shown as two small images (where
// it was, where it is). Shared-memory images are used in turn and their completions read
// only when an image is needed again, so the server's saying so wakes nobody.
//   raw_x_client still S    the steps alone, pointer ignored, for S seconds from the first
//                           (printing "measure-begin" when they start): prints its CPU time,
//                           voluntary context switches (wake-ups) and repaints per second
//   raw_x_client follow S   the same, the square following the pointer
//   raw_x_client flush      times one whole-window transfer through shared memory until
//                           the server has taken it in (median of 201 after 200) and prints it
#include "process_clock.h"
#include "transfer_timing.h"
#include <poll.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr long long kStep = 51000000;
constexpr long long kFrame = 1000000000 / 60;

struct Image {
    xcb_shm_seg_t segment = 0;
    std::uint32_t* pixels = nullptr;
    bool withServer = false;
};

class Client {
public:
    Client(int width, int height) : width_(width), height_(height)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) fail("no X server");
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
        if (shm == nullptr || !shm->present) fail("no MIT-SHM");
        completion_ = static_cast<std::uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_POINTER_MOTION};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, static_cast<std::uint16_t>(width_),
                          static_cast<std::uint16_t>(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_EVENT_MASK, values);
        const char title[] = "minimal";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);
        context_ = xcb_generate_id(connection_);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(connection_, context_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        for (Image& image : images_) attach(image);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }

    ~Client() { xcb_disconnect(connection_); }

    [[noreturn]] static void fail(const char* why)
    {
        std::fprintf(stderr, "raw_x_client: %s\n", why);
        std::exit(1);
    }

    int fd() const { return xcb_get_file_descriptor(connection_); }

    // Takes in what came; returns whether the pointer moved.
    bool takeIn()
    {
        bool moved = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MOTION_NOTIFY) {
                const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
                pointerX_ = motion->event_x;
                pointerY_ = motion->event_y;
                moved = true;
            } else if (type == XCB_EXPOSE) {
                exposed_ = true;
            } else if (event->response_type == completion_) {
                const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
                for (Image& image : images_) {
                    if (image.segment == done->shmseg) image.withServer = false;
                }
            }
            std::free(event);
        }
        return moved;
    }

    bool exposed() const { return exposed_; }

    // The whole window's picture of this step.
    void showStep(int step)
    {
        Image& image = freeImage();
        const std::uint32_t field = 0xff000080u;
        std::fill(image.pixels, image.pixels + width_ * height_, field);
        const int side = 51 * height_ / 408;
        const int left = (step * 7) % (width_ - side), top = (step * 5) % (height_ - side);
        for (int y = top; y < top + side; ++y) std::fill(image.pixels + y * width_ + left, image.pixels + y * width_ + left + side, 0xffffff00u);
        put(image, 0, 0, width_, height_);
        ++repaints_;
    }

    // The follower where it was and where it is now, as two small images.
    void showPointer()
    {
        const int w = 33 * height_ / 408, h = 41 * height_ / 408;
        Image& image = freeImage();
        const auto square = [&](int left, int top, std::uint32_t colour) {
            left = std::clamp(left, 0, width_ - w);
            top = std::clamp(top, 0, height_ - h);
            for (int y = top; y < top + h; ++y) std::fill(image.pixels + y * width_ + left, image.pixels + y * width_ + left + w, colour);
            return std::pair{left, top};
        };
        const auto [oldLeft, oldTop] = square(shownX_ - w / 2, shownY_ - h / 2, 0xff000080u);
        const auto [newLeft, newTop] = square(pointerX_ - w / 2, pointerY_ - h / 2, 0xffff0000u);
        put(image, oldLeft, oldTop, w, h, false);
        put(image, newLeft, newTop, w, h);
        shownX_ = pointerX_;
        shownY_ = pointerY_;
        ++repaints_;
    }

    void waitUntilShown() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }
    long repaints() const { return repaints_; }

private:
    void attach(Image& image)
    {
        const int id = shmget(IPC_PRIVATE, static_cast<std::size_t>(width_ * height_ * 4), IPC_CREAT | 0600);
        if (id < 0) fail("no shared memory");
        image.pixels = static_cast<std::uint32_t*>(shmat(id, nullptr, 0));
        image.segment = xcb_generate_id(connection_);
        xcb_generic_error_t* error = xcb_request_check(connection_, xcb_shm_attach_checked(connection_, image.segment, id, 1));
        shmctl(id, IPC_RMID, nullptr);
        if (error != nullptr) fail("the server cannot attach shared memory");
    }

    Image& freeImage()
    {
        Image& image = images_[next_];
        next_ = (next_ + 1) % 2;
        if (image.withServer) takeIn();
        while (image.withServer) {
            xcb_generic_event_t* event = xcb_wait_for_event(connection_);
            if (event == nullptr) fail("the server is gone");
            if (event->response_type == completion_) image.withServer = false;
            std::free(event);
        }
        return image;
    }

    void put(Image& image, int left, int top, int w, int h, bool last = true)
    {
        xcb_shm_put_image(connection_, window_, context_, static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_),
                          static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top), static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h), static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), 24,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, last ? 1 : 0, image.segment, 0);
        if (last) {
            image.withServer = true;
            xcb_flush(connection_);
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    xcb_gcontext_t context_ = 0;
    std::uint8_t completion_ = 0;
    int width_, height_;
    Image images_[2];
    int next_ = 0;
    bool exposed_ = false;
    int pointerX_ = 0, pointerY_ = 0, shownX_ = 0, shownY_ = 0;
    long repaints_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "still";
    const double scale = std::getenv("QT_SCALE_FACTOR") != nullptr ? std::atof(std::getenv("QT_SCALE_FACTOR")) : 1.0;
    Client client(static_cast<int>(381 * scale), static_cast<int>(408 * scale));
    while (!client.exposed()) {
        pollfd wait{client.fd(), POLLIN, 0};
        poll(&wait, 1, 1000);
        client.takeIn();
    }
    if (mode == "flush") {
        int step = 0;
        printFullRepaintWithTransfer([&] {
            client.showStep(step++);
            client.waitUntilShown();
        });
        return 0;
    }
    const bool follow = mode == "follow";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 8;
    const long long start = monotonicNanoseconds();
    const long long measureBegin = start + 1000000000LL, measureEnd = measureBegin + seconds * 1000000000LL;
    long long nextStep = start, pointerShownAt = 0;
    bool pointerWaiting = false, measuring = false;
    long switches0 = 0, repaints0 = 0;
    double cpu0 = 0;
    int step = 0;
    for (;;) {
        const long long now = monotonicNanoseconds();
        if (!measuring && now >= measureBegin) {
            measuring = true;
            std::printf("measure-begin\n");
            std::fflush(stdout);
            cpu0 = cpuSeconds(&switches0);
            repaints0 = client.repaints();
        }
        if (now >= measureEnd) break;
        if (now >= nextStep) {
            client.showStep(step++);
            nextStep += kStep;
        }
        // The connection is read at once after a quiet frame, else at the end of the frame.
        const bool frameOver = now - pointerShownAt >= kFrame;
        if (pointerWaiting && frameOver) {
            client.takeIn();
            client.showPointer();
            pointerShownAt = now;
            pointerWaiting = false;
        }
        long long until = std::min(nextStep, measureEnd);
        if (pointerWaiting) until = std::min(until, pointerShownAt + kFrame);
        // Only the pointer wakes the client: the completions wait until an image is needed.
        pollfd wait{client.fd(), static_cast<short>(follow && !pointerWaiting ? POLLIN : 0), 0};
        const int timeout = static_cast<int>(std::max(0LL, (until - monotonicNanoseconds() + 999999) / 1000000));
        if (poll(&wait, 1, timeout) > 0 && (wait.revents & POLLIN) != 0) {
            if (client.takeIn() && follow) {
                if (monotonicNanoseconds() - pointerShownAt >= kFrame) {
                    client.showPointer();
                    pointerShownAt = monotonicNanoseconds();
                } else {
                    pointerWaiting = true;
                }
            }
        }
    }
    long switches = 0;
    const double cpu = cpuSeconds(&switches);
    const double elapsed = static_cast<double>(monotonicNanoseconds() - measureBegin) / 1e9;
    std::printf("cpu-seconds-per-second %.5f\n", (cpu - cpu0) / elapsed);
    std::printf("wake-ups-per-second %.2f\n", static_cast<double>(switches - switches0) / elapsed);
    std::printf("repaints-per-second %.2f\n", static_cast<double>(client.repaints() - repaints0) / elapsed);
    return 0;
}
