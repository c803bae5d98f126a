// The one place where the design's Japanese font names become installed fonts.
//
// "ＭＳ Ｐゴシック" -> IPAPGothic, "ＭＳ ゴシック" -> IPAGothic, "ＤＨＰ行書体" -> the
// brush font that comes with the program for the help document (PanyonHelpBrush), then the
// installed KouzanBrushFontGyousyo; each falls back to any installed Japanese font.
// Point sizes are taken at 96 dpi, so a font has the same pixel size on every screen.
#pragma once

#include <QFont>
#include <QStringList>
#include <string_view>

#include "platform/design.h"

namespace panyon::qt {

// Installed families to try for a design font name, best first. The default
// user-interface font (an empty name) is the proportional gothic.
QStringList substituteFamilies(std::string_view designName);

// The pixel size of a point size at 96 dpi, rounded to the nearest pixel.
int pixelsForPoints(double points);

// A QFont for a design font: substituted family, pixel size, weight, slant, underline.
QFont qtFont(const Font& font);

// The toolkit's default user-interface font.
QFont defaultUiFont();

}  // namespace panyon::qt
