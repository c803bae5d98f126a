// Draws the controls a window or a frame paints itself: pictures, oval shapes and labels,
// bottom to top, at 15 twips to the pixel.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>
#include <vector>

#include "platform/controls.h"

namespace panyon::qt {

class PictureCache;

// A place or size in twips as whole pixels.
int toPixels(float twips);
QRect pixelRect(const Control& control);
QColor toQColor(Rgb rgb);
// A caption with its line breaks (CR LF or LF) as Qt text lines.
QStringList captionLines(const std::string& caption);

// Paints the drawn controls of a stack (topmost first) from the bottom up.
void paintDrawnControls(QPainter& painter, const std::vector<Control*>& stack, PictureCache& pictures);

}  // namespace panyon::qt
