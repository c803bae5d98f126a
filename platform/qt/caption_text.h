// Caption lines laid out once. The battle repaints and re-measures the same few lines of
// text on every step (the HUD, the damage number, the panel's labels); shaping a line is
// the dearest part of drawing it, so each line is shaped once per font and kept.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

#include "platform/design.h"

namespace panyon::qt {

// The line laid out in the font as one line at (0, 0), ready to draw with
// QTextLayout::draw; the reference holds until the next call.
const QTextLayout& shapedLine(const Font& font, const QString& line);

// How wide the line is in pixels: its advance, or as far as its ink reaches if that is
// further (an italic line leans past its advance).
int lineWidth(const Font& font, const QString& line);

}  // namespace panyon::qt
