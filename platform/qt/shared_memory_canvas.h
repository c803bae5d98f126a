// The pictures of the game's windows, sent to the X server through shared memory.
//
// Each window's picture is painted straight into images in memory the server shares with
// the program, used in turn: a paint goes into an image the server has finished with
// (brought up to date from the latest picture where it lags), the server is asked to show
// the changed area, and the paint returns at once. The server says when it has read an
// image (a completion event), which the program reads only when it needs an image again, so
// that saying so wakes nobody. A window starts with one image and takes another (up to
// three) only when the server still reads all it has: a server that keeps up with the
// paints costs each window one image, painted in place.
//
// Where the server cannot share memory with the program (a display on another machine, no
// MIT-SHM extension, a picture format other than 32-bit pixels), nothing opens and the
// windows' pictures go through Qt, by the socket.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/qt/pixel_regions.h"

struct xcb_connection_t;

namespace panyon::qt {

class SharedMemoryCanvas;

// The program's connection for pictures, which only sends them and reads the server's
// completions.
class SharedMemoryPictures {
public:
    // The pictures' connection, or nullptr where shared memory cannot be used.
    static std::shared_ptr<SharedMemoryPictures> open();
    ~SharedMemoryPictures();
    SharedMemoryPictures(const SharedMemoryPictures&) = delete;
    SharedMemoryPictures& operator=(const SharedMemoryPictures&) = delete;

    // The canvas of a window of this many native pixels at this device pixel ratio, or
    // nullptr when the window's pixels are not of the format shared memory carries here.
    // The canvas keeps the connection open while it lives.
    static std::unique_ptr<SharedMemoryCanvas> canvasFor(const std::shared_ptr<SharedMemoryPictures>& pictures,
                                                         unsigned long window, QSize nativeSize, qreal ratio);

    // Returns once the server has shown every picture sent so far.
    void waitUntilShown();

private:
    friend class SharedMemoryCanvas;
    struct Image {
        std::uint32_t segment = 0;  // the server's name for the shared memory
        std::uint8_t* pixels = nullptr;
        QImage picture;       // the pixels, for painting
        // A painter kept on the picture from its first paint on: beginning one is most of
        // what a small paint costs.
        std::unique_ptr<QPainter> painter;
        QRegion stale;        // where the window's picture has changed since this image was painted
        int withServer = 0;   // times sent that the server has not said it has read
    };

    explicit SharedMemoryPictures(xcb_connection_t* connection, std::uint8_t completion);
    bool attach(Image& image, std::size_t bytes);
    void detach(Image& image);
    // Takes in the completions the server has sent; with an image awaited, first waits
    // until the server has read that one.
    void takeCompletions(const Image* awaited);

    xcb_connection_t* connection_;
    std::uint8_t completion_;  // the response type of a completion event
    std::vector<Image*> sent_;  // the images with the server
};

class SharedMemoryCanvas {
public:
    ~SharedMemoryCanvas();
    SharedMemoryCanvas(const SharedMemoryCanvas&) = delete;
    SharedMemoryCanvas& operator=(const SharedMemoryCanvas&) = delete;

    // A painter on an image to paint this area of the window in (native pixels; the painter
    // paints in the window's own coordinates): everywhere else the image is the window's
    // picture. What the paint changes of the painter's state ends with it.
    QPainter& beginPaint(const QRegion& nativeArea);
    // The area painted since beginPaint is the window's picture now, and goes to the window
    // as these rectangles (which cover it).
    void showPainted(const QRegion& nativeArea, const std::vector<QRect>& rects);
    // Sends these native pixels of the window's picture again (the server lost them).
    void show(const QRegion& nativeArea);

private:
    friend class SharedMemoryPictures;
    SharedMemoryCanvas(std::shared_ptr<SharedMemoryPictures> pictures, unsigned long window, QSize nativeSize, qreal ratio);

    std::shared_ptr<SharedMemoryPictures> holder_;
    SharedMemoryPictures& pictures_;
    unsigned long window_;
    void send(SharedMemoryPictures::Image& image, const std::vector<QRect>& rects);

    std::uint32_t context_;  // the server's graphics context for the window
    QSize size_;
    qreal ratio_;
    SharedMemoryPictures::Image* latest_ = nullptr;    // the image with the window's picture
    SharedMemoryPictures::Image* painting_ = nullptr;  // the image given to paint in
    // An image the server has finished with; another while there may be more, else the one
    // sent first once the server has read it.
    SharedMemoryPictures::Image& freeImage();
    SharedMemoryPictures::Image* addImage();

    static constexpr std::size_t kMostImages = 3;
    static constexpr int kMostStaleRects = 8;
    std::vector<std::unique_ptr<SharedMemoryPictures::Image>> images_;
};

}  // namespace panyon::qt
