// The pixels behind the model's pictures: each picture is read once from the embedded
// resources, and scaled copies are kept per control size so a repaint only blits. The
// scaled copies are bounded: a picture that shrinks step by step (the stage clear) makes
// a new size every step, and the copies used longest ago make room for it.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/picture.h"

namespace panyon::qt {

class PictureCache {
public:
    // The picture at its own size; a null image when the resource is missing.
    const QImage& image(const std::string& resource);
    // The picture stretched to a control of this many device pixels. The reference holds
    // until the next call.
    const QPixmap& scaled(const std::string& resource, int width, int height);
    // Bytes held by the scaled copies.
    std::int64_t scaledBytes() const { return scaledBytes_; }
    static constexpr std::int64_t kScaledBudgetBytes = 512 << 10;
    // The window icon resource as an image, as it is stored (its one 32 x 32 picture).
    QImage icon(const std::string& resource);

    // The embedded picture as it is stored; a null image when there is none.
    static QImage read(const std::string& resource);

private:
    std::map<std::string, QImage> images_;
    using Key = std::tuple<std::string, int, int>;
    struct Scaled {
        QPixmap pixmap;
        std::uint64_t lastUse;
    };
    std::map<Key, Scaled> scaled_;
    std::uint64_t uses_ = 0;
    std::int64_t scaledBytes_ = 0;
};

}  // namespace panyon::qt
