// What painting the windows keeps between paints: the fonts built from the design's font
// names, caption lines laid out in them, ovals drawn once per size and colours, and the
// pictures scaled to the sizes they are shown at. The Qt backend owns one and it goes
// with it, so nothing outlives the application object the fonts and layouts belong to.
#pragma once

#include <QPixmap>
#include <cstdint>
#include <map>
#include <tuple>

#include "platform/design.h"
#include "platform/qt/caption_text.h"
#include "platform/qt/font_substitution.h"
#include "platform/qt/picture_cache.h"

namespace panyon::qt {

// An oval with its solid fill and one-pixel outline, drawn once per size, colours and
// screen scale and then blitted: the shots are fourteen of these on every repaint.
class OvalPixmaps {
public:
    const QPixmap& oval(int width, int height, Rgb fill, Rgb outline, qreal ratio);

private:
    using Key = std::tuple<int, int, std::uint32_t, std::uint32_t, int>;
    std::map<Key, QPixmap> ovals_;
};

struct PaintCache {
    FontSubstitution fonts;
    CaptionText captions{fonts};
    OvalPixmaps ovals;
    PictureCache pictures;
};

}  // namespace panyon::qt
