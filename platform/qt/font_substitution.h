// The one place where the design's Japanese font names become fonts.
//
// The program carries the faces it draws in: "ＭＳ Ｐゴシック" -> PanyonPGothic and
// "ＭＳ ゴシック" -> PanyonGothic, cuts of IPAPGothic and IPAGothic holding every character
// the program shows (assets/fonts/panyon_*gothic.ttf), and "ＤＨＰ行書体" -> the help
// document's brush lettering (PanyonHelpBrush). Where a carried face cannot be registered,
// the installed IPAPGothic, IPAGothic and KouzanBrushFontGyousyo stand in, then any
// installed Japanese font. Point sizes are taken at 96 dpi, so a font has the same pixel
// size on every screen.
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
#include "platform/pixels.h"

namespace panyon::qt {

// Builds the QFonts of the design's fonts and keeps them: a window repaints the same few
// fonts again and again, and building a font and resolving its families is costly. It
// registers the gothic faces with the application the first time any font is asked for,
// and the help document's brush font the first time that font is asked for, and takes
// them away again when it goes.
class FontSubstitution {
public:
    FontSubstitution() = default;
    FontSubstitution(const FontSubstitution&) = delete;
    FontSubstitution& operator=(const FontSubstitution&) = delete;
    ~FontSubstitution();

    // Families to try for a design font name, best first. The default user-interface font
    // (an empty name) is the proportional gothic.
    QStringList families(std::string_view designName);
    // A QFont for a design font: substituted family, pixel size, weight, slant, underline.
    const QFont& font(const Font& font);
    // The toolkit's default user-interface font.
    const QFont& defaultUiFont();

private:
    struct Carried {
        std::optional<QString> family;  // empty: the face could not be registered
        int id = -1;
    };
    // The family of a face the program carries, registered the first time it is asked for.
    QString carriedFamily(Carried& face, std::string_view path);
    QString anyJapaneseFamily();

    using Key = std::tuple<std::string, float, bool, bool, bool>;
    std::map<Key, QFont> built_;
    std::optional<QFont> defaultUi_;
    std::optional<QString> anyJapanese_;
    Carried pGothic_, gothic_, helpBrush_;
};

}  // namespace panyon::qt
