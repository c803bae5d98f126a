#include "platform/qt/font_substitution.h"

#include <QFontDatabase>
#include <span>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "assets/embedded_assets.h"
#include "platform/qt/application_lifetime.h"

namespace panyon::qt {

namespace {

constexpr double kDefaultUiPoints = 9.0;

// Any installed family that can write Japanese, used when none of the named ones is there.
QString anyJapaneseFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
        return families.isEmpty() ? QString() : families.front();
    }();
    return family;
}

using FontKey = std::tuple<std::string, float, bool, bool, bool>;

// Building a font and resolving its families is costly; a window repaints the same few
// fonts again and again, so each is built once.
std::map<FontKey, QFont>& builtFonts()
{
    static std::map<FontKey, QFont> fonts;
    return fonts;
}

// The help document's brush lettering comes with the program: a cut of the brush font that
// holds just the document's characters. Laying the document out in the installed font
// would page several megabytes of it into memory. It is registered with the application
// the first time it is asked for; empty when the resource is missing, and the installed
// fonts are used instead.
bool helpBrushAsked = false;
QString registeredHelpBrush;

// The registered font and the fonts built on it belong to one application object; a later
// one registers and builds them again.
void forgetApplicationFonts()
{
    helpBrushAsked = false;
    registeredHelpBrush.clear();
    builtFonts().clear();
}

QString helpBrushFamily()
{
    forgetWithTheApplication<forgetApplicationFonts>();
    if (!helpBrushAsked) {
        helpBrushAsked = true;
        // From memory: no path of the file system is ever opened for it.
        const std::span<const unsigned char> font = assets::embeddedFile("fonts/help_brush.ttf");
        const int id = font.empty() ? -1
                                    : QFontDatabase::addApplicationFontFromData(QByteArray(
                                          reinterpret_cast<const char*>(font.data()), static_cast<qsizetype>(font.size())));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        registeredHelpBrush = families.isEmpty() ? QString() : families.front();
    }
    return registeredHelpBrush;
}

}  // namespace

QStringList substituteFamilies(std::string_view designName)
{
    QStringList families;
    if (designName == "ＭＳ ゴシック") {
        families << "IPAGothic" << "IPAPGothic";
    } else if (designName == "ＤＨＰ行書体") {
        if (const QString brush = helpBrushFamily(); !brush.isEmpty()) families << brush;
        families << "KouzanBrushFontGyousyo" << "KouzanBrushFont" << "IPAPGothic";
    } else {
        // "ＭＳ Ｐゴシック" and the default user-interface font.
        families << "IPAPGothic" << "IPAGothic";
    }
    const QString fallback = anyJapaneseFamily();
    if (!fallback.isEmpty() && !families.contains(fallback)) families << fallback;
    return families;
}

int pixelsForPoints(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QFont qtFont(const Font& font)
{
    if (font.isDefault()) return defaultUiFont();
    forgetWithTheApplication<forgetApplicationFonts>();
    std::map<FontKey, QFont>& cache = builtFonts();
    const FontKey key{font.name, font.points, font.bold, font.italic, font.underline};
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    QFont result;
    result.setFamilies(substituteFamilies(font.name));
    result.setPixelSize(pixelsForPoints(font.points));
    result.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStyleStrategy(QFont::PreferAntialias);
    return cache.emplace(key, result).first->second;
}

QFont defaultUiFont()
{
    static const QFont result = [] {
        QFont font;
        font.setFamilies(substituteFamilies(""));
        font.setPixelSize(pixelsForPoints(kDefaultUiPoints));
        return font;
    }();
    return result;
}

}  // namespace panyon::qt
