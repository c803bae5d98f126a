// Carries out the toolkit's draw lists (draw_list.h) with a QPainter, on whatever it paints:
// a window on the screen, or an image. It keeps what painting keeps between paints: the
// fonts built from the design's font names, the lines of text laid out in them, ovals drawn
// once per size and colours, and the pictures scaled to the sizes they are shown at. The Qt
// backend owns one and it goes with it, so nothing outlives the application object the
// fonts and layouts belong to.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <cstdint>
#include <map>
#include <tuple>

#include "platform/draw_list.h"
#include "platform/qt/caption_text.h"
#include "platform/qt/font_substitution.h"
#include "platform/qt/picture_cache.h"
#include "platform/text_runs.h"

namespace panyon::qt {

QColor toQColor(std::uint32_t rgb);

class DrawListPainter {
public:
    // Paints the list, in pixels of what the painter paints on.
    void run(QPainter& painter, const DrawList& list, const TextRuns& runs);

    FontSubstitution fonts;
    CaptionText captions{fonts};
    PictureCache pictures;

private:
    void picture(QPainter& painter, const QRect& rect, int picture);
    void oval(QPainter& painter, const QRect& rect, std::uint32_t fill, std::uint32_t outline);
    void text(QPainter& painter, const DrawList::Command& command, const TextRuns& runs);

    // Small ovals (the shots: fourteen on every repaint) are drawn once per size, colours
    // and screen scale and then copied.
    using OvalKey = std::tuple<int, int, std::uint32_t, std::uint32_t, int>;
    std::map<OvalKey, QPixmap> ovals_;
};

}  // namespace panyon::qt
