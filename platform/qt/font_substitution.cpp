#include "platform/qt/font_substitution.h"

#include <QByteArray>
#include <QFontDatabase>
#include <fontconfig/fontconfig.h>
#include <cmath>
#include <span>

#include "assets/embedded_assets.h"

namespace panyon::qt {

namespace {

constexpr double kDefaultUiPoints = 9.0;

// Qt's font database on fontconfig makes fontconfig's set of application fonts, the first
// time it registers one, by adding the file ":/non-existent" to it: a relative path, so a
// file of that name in the current directory would be opened and parsed as a font. Once the
// set exists Qt adds a font from memory without naming any file. Adding the empty path
// makes the set: an empty path names no file, and the system refuses it without looking
// anywhere.
void makeApplicationFontSet()
{
    if (FcConfigGetFonts(nullptr, FcSetApplication) == nullptr) {
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(""));
    }
}

}  // namespace

int pixelsForPoints(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

FontSubstitution::~FontSubstitution()
{
    if (helpBrushId_ >= 0) QFontDatabase::removeApplicationFont(helpBrushId_);
}

// Any installed family that can write Japanese, used when none of the named ones is there.
QString FontSubstitution::anyJapaneseFamily()
{
    if (!anyJapanese_) {
        const QStringList installed = QFontDatabase::families(QFontDatabase::Japanese);
        anyJapanese_ = installed.isEmpty() ? QString() : installed.front();
    }
    return *anyJapanese_;
}

// The help document's brush lettering comes with the program: a cut of the brush font that
// holds just the document's characters. Laying the document out in the installed font
// would page several megabytes of it into memory. It is registered from memory, so no path
// of the file system is opened for it; when it cannot be, the installed fonts are used.
QString FontSubstitution::helpBrushFamily()
{
    if (!helpBrush_) {
        const std::span<const unsigned char> bytes = assets::embeddedFile("fonts/help_brush.ttf");
        if (!bytes.empty()) {
            makeApplicationFontSet();
            helpBrushId_ = QFontDatabase::addApplicationFontFromData(
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        }
        const QStringList registered =
            helpBrushId_ < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(helpBrushId_);
        helpBrush_ = registered.isEmpty() ? QString() : registered.front();
    }
    return *helpBrush_;
}

QStringList FontSubstitution::families(std::string_view designName)
{
    QStringList result;
    if (designName == kMsGothic) {
        result << "IPAGothic" << "IPAPGothic";
    } else if (designName == "ＤＨＰ行書体") {
        if (const QString brush = helpBrushFamily(); !brush.isEmpty()) result << brush;
        result << "KouzanBrushFontGyousyo" << "KouzanBrushFont" << "IPAPGothic";
    } else {
        // "ＭＳ Ｐゴシック" and the default user-interface font.
        result << "IPAPGothic" << "IPAGothic";
    }
    const QString fallback = anyJapaneseFamily();
    if (!fallback.isEmpty() && !result.contains(fallback)) result << fallback;
    return result;
}

const QFont& FontSubstitution::font(const Font& font)
{
    if (font.isDefault()) return defaultUiFont();
    const Key key{font.name, font.points, font.bold, font.italic, font.underline};
    auto found = built_.find(key);
    if (found != built_.end()) return found->second;
    QFont result;
    result.setFamilies(families(font.name));
    result.setPixelSize(pixelsForPoints(font.points));
    result.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStyleStrategy(QFont::PreferAntialias);
    return built_.emplace(key, result).first->second;
}

const QFont& FontSubstitution::defaultUiFont()
{
    if (!defaultUi_) {
        QFont result;
        result.setFamilies(families(""));
        result.setPixelSize(pixelsForPoints(kDefaultUiPoints));
        defaultUi_ = result;
    }
    return *defaultUi_;
}

}  // namespace panyon::qt
