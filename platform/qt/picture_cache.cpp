#include "platform/qt/picture_cache.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "assets/embedded_assets.h"

namespace panyon::qt {

// Reads an embedded picture in the one format it is stored in. Left to guess, the image
// reader would load every image-format plugin to ask each whether it knows a bitmap.
QImage PictureCache::read(const std::string& resource)
{
    const std::span<const unsigned char> bytes = assets::picture(resource);
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, assets::isIcon(resource) ? "ico" : "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

const QImage& PictureCache::image(const std::string& resource)
{
    auto found = images_.find(resource);
    if (found != images_.end()) return found->second;
    const QImage loaded = read(resource);
    return images_.emplace(resource, loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied)).first->second;
}

const QPixmap& PictureCache::scaled(const std::string& resource, int width, int height)
{
    const Key key{resource, width, height};
    auto found = scaled_.find(key);
    if (found != scaled_.end()) {
        found->second.lastUse = ++uses_;
        return found->second.pixmap;
    }
    const QImage& source = image(resource);
    QPixmap pixmap;
    if (!source.isNull() && width > 0 && height > 0) {
        // Pixel art reads best smoothed when it shrinks and kept sharp when it grows.
        const bool grows = width >= source.width() && height >= source.height();
        pixmap = QPixmap::fromImage(source.scaled(width, height, Qt::IgnoreAspectRatio,
                                                  grows ? Qt::FastTransformation : Qt::SmoothTransformation));
    }
    const std::int64_t bytes = static_cast<std::int64_t>(pixmap.width()) * pixmap.height() * 4;
    while (scaledBytes_ + bytes > kScaledBudgetBytes && !scaled_.empty()) {
        auto oldest = std::min_element(scaled_.begin(), scaled_.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        scaledBytes_ -= static_cast<std::int64_t>(oldest->second.pixmap.width()) * oldest->second.pixmap.height() * 4;
        scaled_.erase(oldest);
    }
    scaledBytes_ += bytes;
    return scaled_.emplace(key, Scaled{pixmap, ++uses_}).first->second.pixmap;
}

QImage PictureCache::icon(const std::string& resource) { return read(resource); }

}  // namespace panyon::qt
