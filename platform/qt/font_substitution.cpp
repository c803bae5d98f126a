#include "platform/qt/font_substitution.h"

#include <QByteArray>
#include <QFontDatabase>
#include <fontconfig/fontconfig.h>
#include <cmath>
#include <span>

#include "assets/embedded_assets.h"

namespace panyon::qt {

namespace {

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

FontSubstitution::~FontSubstitution()
{
    for (const Carried* face : {&pGothic_, &gothic_, &helpBrush_}) {
        if (face->id >= 0) QFontDatabase::removeApplicationFont(face->id);
    }
}

// Any installed family that can write Japanese, used when none of the named ones is there.
// Asking for it reads the whole font list of the system.
QString FontSubstitution::anyJapaneseFamily()
{
    if (!anyJapanese_) {
        const QStringList installed = QFontDatabase::families(QFontDatabase::Japanese);
        anyJapanese_ = installed.isEmpty() ? QString() : installed.front();
    }
    return *anyJapanese_;
}

// The faces come with the program: cuts that hold just the characters it shows, so that no
// font of the system is needed and laying out text pages in no more of a font than it
// uses. They are registered from the program's own bytes, which stay in place for as long
// as the program runs, so nothing is copied and no path of the file system is opened.
QString FontSubstitution::carriedFamily(Carried& face, std::string_view path)
{
    if (!face.family) {
        const std::span<const unsigned char> bytes = assets::embeddedFile(path);
        if (!bytes.empty()) {
            makeApplicationFontSet();
            face.id = QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        }
        const QStringList registered = face.id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(face.id);
        face.family = registered.isEmpty() ? QString() : registered.front();
    }
    return *face.family;
}

QStringList FontSubstitution::families(std::string_view designName)
{
    const QString pGothic = carriedFamily(pGothic_, "fonts/panyon_pgothic.ttf");
    const QString gothic = carriedFamily(gothic_, "fonts/panyon_gothic.ttf");
    QStringList result;
    const auto carriedOrInstalled = [&](const QString& carried, const char* installed) {
        result << (carried.isEmpty() ? QString(installed) : carried);
    };
    switch (carriedFaceFor(designName)) {
    case CarriedFace::Gothic:
        carriedOrInstalled(gothic, "IPAGothic");
        carriedOrInstalled(pGothic, "IPAPGothic");
        break;
    case CarriedFace::Brush: {
        const QString brush = carriedFamily(helpBrush_, "fonts/help_brush.ttf");
        if (brush.isEmpty()) result << "KouzanBrushFontGyousyo" << "KouzanBrushFont";
        else result << brush;
        carriedOrInstalled(pGothic, "IPAPGothic");
        break;
    }
    case CarriedFace::ProportionalGothic:
        carriedOrInstalled(pGothic, "IPAPGothic");
        carriedOrInstalled(gothic, "IPAGothic");
        break;
    }
    // Only when a carried face is missing: the system's fonts are then all there is.
    if (pGothic.isEmpty() || gothic.isEmpty()) {
        const QString fallback = anyJapaneseFamily();
        if (!fallback.isEmpty() && !result.contains(fallback)) result << fallback;
    }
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
        result.setPixelSize(pixelsForPoints(kDefaultFontPoints));
        defaultUi_ = result;
    }
    return *defaultUi_;
}

}  // namespace panyon::qt
