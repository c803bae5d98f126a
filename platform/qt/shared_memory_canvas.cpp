#include "platform/qt/shared_memory_canvas.h"

#include <QGuiApplication>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace panyon::qt {

namespace {

// The depth and pixel layout the canvas has: 24-bit colour in 32-bit pixels, least
// significant byte first, as a QImage::Format_RGB32 holds it on this machine.
constexpr std::uint8_t kDepth = 24;
constexpr std::uint8_t kBitsPerPixel = 32;

bool serverTakesCanvasPixels(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == kDepth) return formats.data->bits_per_pixel == kBitsPerPixel;
    }
    return false;
}

}  // namespace

std::shared_ptr<SharedMemoryPictures> SharedMemoryPictures::open()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    xcb_connection_t* connection = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || !extension->present || !serverTakesCanvasPixels(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::shared_ptr<SharedMemoryPictures> pictures(
        new SharedMemoryPictures(connection, static_cast<std::uint8_t>(extension->first_event + XCB_SHM_COMPLETION)));
    // A server on another machine has the extension and cannot reach the memory: a first
    // image is attached as a trial.
    Image trial;
    if (!pictures->attach(trial, 4096)) return nullptr;
    pictures->detach(trial);
    return pictures;
}

SharedMemoryPictures::SharedMemoryPictures(xcb_connection_t* connection, std::uint8_t completion)
    : connection_(connection), completion_(completion)
{
}

SharedMemoryPictures::~SharedMemoryPictures() { xcb_disconnect(connection_); }

bool SharedMemoryPictures::attach(Image& image, std::size_t bytes)
{
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    image.segment = xcb_generate_id(connection_);
    xcb_generic_error_t* refused =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, image.segment, static_cast<std::uint32_t>(id), 1));
    // Once the server holds it (or has refused), the memory goes when the program and the
    // server let go of it, however the program ends.
    shmctl(id, IPC_RMID, nullptr);
    if (refused != nullptr) {
        std::free(refused);
        shmdt(memory);
        image = {};
        return false;
    }
    image.pixels = static_cast<std::uint8_t*>(memory);
    return true;
}

void SharedMemoryPictures::detach(Image& image)
{
    if (image.pixels == nullptr) return;
    std::erase(sent_, &image);
    // Requests are carried out in order: the server has read every image sent before.
    xcb_shm_detach(connection_, image.segment);
    xcb_flush(connection_);
    image.painter.reset();  // before the pixels it paints go
    shmdt(image.pixels);
    image = {};
}

void SharedMemoryPictures::takeCompletions(const Image* awaited)
{
    const auto waiting = [&] { return awaited != nullptr && awaited->withServer > 0; };
    while (xcb_generic_event_t* event = waiting() ? xcb_wait_for_event(connection_) : xcb_poll_for_event(connection_)) {
        if (event->response_type == completion_) {
            const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
            auto read = std::find_if(sent_.begin(), sent_.end(), [&](const Image* i) { return i->segment == done->shmseg; });
            if (read != sent_.end()) {
                --(*read)->withServer;
                sent_.erase(read);
            }
        }
        std::free(event);
    }
}

void SharedMemoryPictures::waitUntilShown()
{
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::unique_ptr<SharedMemoryCanvas> SharedMemoryPictures::canvasFor(const std::shared_ptr<SharedMemoryPictures>& pictures,
                                                                    unsigned long window, QSize nativeSize, qreal ratio)
{
    xcb_connection_t* connection = pictures->connection_;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(window)), nullptr);
    if (geometry == nullptr) return nullptr;
    const bool depth = geometry->depth == kDepth;
    std::free(geometry);
    if (!depth || nativeSize.isEmpty()) return nullptr;
    std::unique_ptr<SharedMemoryCanvas> canvas(new SharedMemoryCanvas(pictures, window, nativeSize, ratio));
    canvas->latest_ = canvas->addImage();
    if (canvas->latest_ == nullptr) return nullptr;
    return canvas;
}

SharedMemoryCanvas::SharedMemoryCanvas(std::shared_ptr<SharedMemoryPictures> pictures, unsigned long window,
                                       QSize nativeSize, qreal ratio)
    : holder_(std::move(pictures)), pictures_(*holder_), window_(window), size_(nativeSize), ratio_(ratio)
{
    context_ = xcb_generate_id(pictures_.connection_);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(pictures_.connection_, context_, static_cast<xcb_window_t>(window_), XCB_GC_GRAPHICS_EXPOSURES,
                  &noExposures);
}

SharedMemoryCanvas::~SharedMemoryCanvas()
{
    for (const auto& image : images_) pictures_.detach(*image);
    xcb_free_gc(pictures_.connection_, context_);
    xcb_flush(pictures_.connection_);
}

SharedMemoryPictures::Image* SharedMemoryCanvas::addImage()
{
    auto image = std::make_unique<SharedMemoryPictures::Image>();
    const auto stride = static_cast<qsizetype>(size_.width()) * (kBitsPerPixel / 8);
    if (!pictures_.attach(*image, static_cast<std::size_t>(stride * size_.height()))) return nullptr;
    image->picture = QImage(image->pixels, size_.width(), size_.height(), stride, QImage::Format_RGB32);
    image->picture.setDevicePixelRatio(ratio_);
    image->stale = QRegion(QRect(QPoint(0, 0), size_));
    images_.push_back(std::move(image));
    return images_.back().get();
}

SharedMemoryPictures::Image& SharedMemoryCanvas::freeImage()
{
    const auto free = [this]() -> SharedMemoryPictures::Image* {
        for (const auto& image : images_) {
            if (image->withServer == 0) return image.get();
        }
        return nullptr;
    };
    // The latest picture needs nothing brought up to date: unless the server is still
    // reading it (it has most likely said it is done, a step ago), it is painted again.
    if (latest_->withServer > 0) pictures_.takeCompletions(nullptr);
    if (latest_->withServer == 0) return *latest_;
    if (SharedMemoryPictures::Image* image = free()) return *image;
    // The server still reads every image: one more, while there may be.
    if (images_.size() < kMostImages) {
        if (SharedMemoryPictures::Image* image = addImage()) return *image;
    }
    // It is far behind: this paint waits for the image it was given first.
    SharedMemoryPictures::Image* oldest = *std::find_if(pictures_.sent_.begin(), pictures_.sent_.end(), [this](const auto* sent) {
        return std::any_of(images_.begin(), images_.end(), [sent](const auto& image) { return image.get() == sent; });
    });
    pictures_.takeCompletions(oldest);
    return *oldest;
}

QPainter& SharedMemoryCanvas::beginPaint(const QRegion& nativeArea)
{
    SharedMemoryPictures::Image& image = freeImage();
    // What the image misses of the picture, outside the area about to be painted, comes
    // from the latest picture (which the server may be reading too).
    const auto stride = static_cast<std::size_t>(image.picture.bytesPerLine());
    const std::size_t pixel = kBitsPerPixel / 8;
    const QRegion lagging = &image == latest_ ? QRegion() : image.stale.subtracted(nativeArea);
    for (const QRect& r : lagging) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.left()) * pixel;
            std::memcpy(image.pixels + at, latest_->pixels + at, static_cast<std::size_t>(r.width()) * pixel);
        }
    }
    image.stale = QRegion();
    painting_ = &image;
    if (image.painter == nullptr) image.painter = std::make_unique<QPainter>(&image.picture);
    image.painter->save();
    return *image.painter;
}

void SharedMemoryCanvas::showPainted(const QRegion& nativeArea, const std::vector<QRect>& rects)
{
    painting_->painter->restore();
    for (const auto& image : images_) {
        if (image.get() == painting_) continue;
        // An image left aside while the latest is painted again gathers every paint's area:
        // past a few rectangles, the box round them stands for them (it is brought up to
        // date a little more than it needs, once, when it is painted in again).
        image->stale += nativeArea;
        if (image->stale.rectCount() > kMostStaleRects) image->stale = image->stale.boundingRect();
    }
    latest_ = painting_;
    send(*latest_, rects);
}

void SharedMemoryCanvas::show(const QRegion& nativeArea)
{
    // The area as few rectangles as it takes, each one request.
    std::vector<QRect> rects;
    for (const PixelRect& r : tilesOfRegion(nativeArea)) rects.push_back(rectOf(r));
    send(*latest_, rects);
}

void SharedMemoryCanvas::send(SharedMemoryPictures::Image& image, const std::vector<QRect>& rects)
{
    const QRect window(QPoint(0, 0), size_);
    std::vector<QRect> parts;
    parts.reserve(rects.size());
    for (const QRect& r : rects) {
        if (const QRect part = r.intersected(window); !part.isEmpty()) parts.push_back(part);
    }
    if (parts.empty()) return;
    const auto width = static_cast<std::uint16_t>(size_.width());
    const auto height = static_cast<std::uint16_t>(size_.height());
    std::size_t sent = 0;
    for (const QRect& r : parts) {
        // The server says when it has read the image, after the last part of it.
        const std::uint8_t sayWhenRead = ++sent == parts.size() ? 1 : 0;
        xcb_shm_put_image(pictures_.connection_, static_cast<xcb_window_t>(window_), context_, width, height,
                          static_cast<std::uint16_t>(r.x()), static_cast<std::uint16_t>(r.y()),
                          static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height()),
                          static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()), kDepth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, sayWhenRead, image.segment, 0);
    }
    ++image.withServer;
    pictures_.sent_.push_back(&image);
    xcb_flush(pictures_.connection_);
}

}  // namespace panyon::qt
