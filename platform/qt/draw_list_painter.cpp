/*
 * Carries out a draw list command by command, in list order, so later commands paint over earlier
 * ones. Fills, edges and patterns are drawn directly; pictures, ovals and text go through helpers
 * that reuse cached pixmaps and shaped lines. Clip and Unclip save and restore the painter, so a
 * list must pair them.
 */
#include "platform/qt/draw_list_painter.h"

#include <QBrush>
#include <cmath>
#include <string>

#include "assets/embedded_assets.h"
#include "platform/qt/pixel_regions.h"

namespace panyon::qt {

// The top eight bits are ignored and the colour is opaque: 0x00FF0000 is solid red.
QColor toQColor(std::uint32_t rgb) { return QColor(QRgb(rgb)); }

void DrawListPainter::run(QPainter& painter, const DrawList& list, const TextRuns& runs)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DrawList::Command c = list.at(i);
        const QRect r = rectOf(c.rect);
        switch (c.op) {
        case DrawOp::Fill: painter.fillRect(r, toQColor(c.colour)); break;
        case DrawOp::Edge:
            // The second colour is painted last, so it owns the top-right and bottom-left corners
            // as well as the bottom and right sides.
            painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), toQColor(c.colour));
            painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), toQColor(c.colour));
            painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), toQColor(c.other));
            painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), toQColor(c.other));
            break;
        case DrawOp::Image: picture(painter, r, c.id); break;
        case DrawOp::Oval: oval(painter, r, c.colour, c.other); break;
        case DrawOp::Text: text(painter, c, runs); break;
        case DrawOp::Clip:
            // Saves the whole painter state, so the matching Unclip also undoes pens, brushes and
            // origins set in between. Nested clips can only narrow the area.
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            break;
        case DrawOp::Unclip: painter.restore(); break;
        case DrawOp::Dots: {
            // Every other pixel, from the one beside the top-left corner: the pattern's
            // first pixel is clear.
            const QBrush dots(toQColor(c.colour), Qt::Dense4Pattern);
            // Anchors the pattern to the rectangle, so the dots move with it.
            painter.setBrushOrigin(r.topLeft());
            for (const QRect& side : {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                                      QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())}) {
                painter.fillRect(side, dots);
            }
            break;
        }
        case DrawOp::Checker:
            // The pattern leaves its clear pixels untouched, so the second colour has to be laid
            // down first.
            painter.fillRect(r, toQColor(c.other));
            // The origin does not depend on the rectangle, so neighbouring checkers continue one
            // pattern.
            painter.setBrushOrigin(1, 0);
            painter.fillRect(r, QBrush(toQColor(c.colour), Qt::Dense4Pattern));
            break;
        }
    }
}

void DrawListPainter::picture(QPainter& painter, const QRect& rect, int picture)
{
    const auto names = assets::pictureNames();
    // The id indexes the table of names; one outside it draws nothing.
    if (picture < 0 || static_cast<std::size_t>(picture) >= names.size()) return;
    // Scaled to the device pixels it covers, so that it is drawn one to one.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int width = static_cast<int>(std::lround(rect.width() * ratio));
    const int height = static_cast<int>(std::lround(rect.height() * ratio));
    const QPixmap& pixmap = pictures.scaled(std::string(names[static_cast<std::size_t>(picture)]), width, height);
    if (!pixmap.isNull()) painter.drawPixmap(rect, pixmap);
}

void DrawListPainter::oval(QPainter& painter, const QRect& rect, std::uint32_t fill, std::uint32_t outline)
{
    const auto draw = [&](QPainter& on, const QRectF& place) {
        on.setRenderHint(QPainter::Antialiasing, true);
        on.setPen(QPen(toQColor(outline), 1));
        on.setBrush(toQColor(fill));
        on.drawEllipse(place.adjusted(0.5, 0.5, -0.5, -0.5));
        on.setRenderHint(QPainter::Antialiasing, false);
    };
    // A large oval (the game-over ellipse) is drawn where it is.
    if (rect.width() * rect.height() > 64 * 64) {
        draw(painter, rect);
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The pixmap's real size depends on the ratio, so the key holds it, in whole hundredths: 1.25
    // becomes 125.
    const OvalKey key{rect.width(), rect.height(), fill, outline, static_cast<int>(std::lround(ratio * 100))};
    auto found = ovals_.find(key);
    if (found == ovals_.end()) {
        QPixmap pixmap(static_cast<int>(std::lround(rect.width() * ratio)), static_cast<int>(std::lround(rect.height() * ratio)));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter on(&pixmap);
        draw(on, QRectF(0, 0, rect.width(), rect.height()));
        // Painting must end before the pixmap is copied into the map.
        on.end();
        found = ovals_.emplace(key, pixmap).first;
    }
    painter.drawPixmap(rect.topLeft(), found->second);
}

void DrawListPainter::text(QPainter& painter, const DrawList::Command& command, const TextRuns& runs)
{
    const TextRun& run = runs.run(command.id);
    // The layout carries its own font, so only the pen is set on the painter. The command's x and
    // y place the layout's top-left corner, not the baseline.
    const QTextLayout& line = captions.shapedLine(run.font, QString::fromStdString(run.text));
    painter.setPen(toQColor(command.colour));
    line.draw(&painter, QPointF(command.x, command.y));
}

}  // namespace panyon::qt
