// The one place where the design's Japanese font names become installed fonts.
//
// "ＭＳ Ｐゴシック" -> IPAPGothic, "ＭＳ ゴシック" -> IPAGothic, "ＤＨＰ行書体" -> the
// brush font that comes with the program for the help document (PanyonHelpBrush), then the
// installed KouzanBrushFontGyousyo; each falls back to any installed Japanese font.
// Point sizes are taken at 96 dpi, so a font has the same pixel size on every screen.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/design.h"

namespace panyon::qt {

// The pixel size of a point size at 96 dpi, rounded to the nearest pixel.
int pixelsForPoints(double points);

// Builds the QFonts of the design's fonts and keeps them: a window repaints the same few
// fonts again and again, and building a font and resolving its families is costly. It
// registers the help document's brush font with the application the first time that font
// is asked for, and takes it away again when it goes.
class FontSubstitution {
public:
    FontSubstitution() = default;
    FontSubstitution(const FontSubstitution&) = delete;
    FontSubstitution& operator=(const FontSubstitution&) = delete;
    ~FontSubstitution();

    // Installed families to try for a design font name, best first. The default
    // user-interface font (an empty name) is the proportional gothic.
    QStringList families(std::string_view designName);
    // A QFont for a design font: substituted family, pixel size, weight, slant, underline.
    const QFont& font(const Font& font);
    // The toolkit's default user-interface font.
    const QFont& defaultUiFont();

private:
    QString helpBrushFamily();
    QString anyJapaneseFamily();

    using Key = std::tuple<std::string, float, bool, bool, bool>;
    std::map<Key, QFont> built_;
    std::optional<QFont> defaultUi_;
    std::optional<QString> anyJapanese_;
    std::optional<QString> helpBrush_;  // empty: the embedded font could not be registered
    int helpBrushId_ = -1;
};

}  // namespace panyon::qt
