// The pixels behind the model's pictures: each picture is read once from the embedded
// resources, and scaled copies are kept per control size so a repaint only blits.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <map>
#include <string>
#include <tuple>

#include "platform/picture.h"

namespace panyon::qt {

class PictureCache {
public:
    // The picture at its own size; a null image when the resource is missing.
    const QImage& image(const std::string& resource);
    // The picture stretched to a control of this many device pixels.
    const QPixmap& scaled(const std::string& resource, int width, int height);
    // The window icon resource as a QIcon-ready pixmap set.
    QImage icon(const std::string& resource);

    static QString resourcePath(const std::string& resource);

private:
    std::map<std::string, QImage> images_;
    std::map<std::tuple<std::string, int, int>, QPixmap> scaled_;
};

}  // namespace panyon::qt
