// The help document's faces through Qt on the offscreen platform: each font the document
// names becomes a face the program carries, and the brush face holds every character the
// document shows.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>

#include <memory>
#include <string>

#include "assets/embedded_assets.h"
#include "platform/qt/font_substitution.h"
#include "platform/rich_text/rtf_reader.h"

namespace panyon::qt {
namespace {

class QtApplication : public testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QGuiApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = "help_document_fonts_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

const testing::Environment* const kApplication = testing::AddGlobalTestEnvironment(new QtApplication);

// The brush font that comes with the program for the help document.
constexpr const char* kBrushFamily = "PanyonHelpBrush";

RichTextDocument helpDocument()
{
    const std::span<const unsigned char> bytes = assets::embeddedFile("help/help.rtf");
    return readRtf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct FormatCase {
    const char* fontName;  // nullptr: the toolkit's default font
    float points;
    bool bold;
    bool italic;
    const char* family;  // the face that draws it: one the program carries
    int pixels;          // at 96 dpi
};

TEST(HelpDocumentFonts, SubstitutesTheFamilyAndSizesInPixels)
{
    FontSubstitution fonts;
    const FormatCase cases[] = {
        {"ＤＨＰ行書体", 11.5f, true, true, kBrushFamily, 15},
        {"ＭＳ ゴシック", 18.0f, true, false, "PanyonGothic", 24},
        {"ＭＳ Ｐゴシック", 9.0f, false, true, "PanyonPGothic", 12},
        {"Unknown Face", 12.0f, false, false, "PanyonPGothic", 16},
        {nullptr, 0, false, false, "PanyonPGothic", 12},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.fontName == nullptr ? "default" : c.fontName);
        const QFont& font = fonts.font(Font{c.fontName, c.points, c.bold, c.italic});
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(QFontInfo(font).family(), c.family);
    }
}

TEST(HelpDocumentFonts, EveryRunIsInTheBrushFaceThatHasEveryCharacter)
{
    const RichTextDocument document = helpDocument();
    ASSERT_EQ(document.paragraphs.size(), 53u) << "the help document is not embedded at help/help.rtf";
    FontSubstitution fonts;
    int runs = 0;
    for (std::size_t p = 0; p < document.paragraphs.size(); ++p) {
        for (const RichTextRun& run : document.paragraphs[p].runs) {
            const RichTextFormat& f = run.format;
            const QFont& font = fonts.font(Font{f.fontName.c_str(), static_cast<float>(f.points), f.bold, f.italic});
            EXPECT_EQ(QFontInfo(font).family(), kBrushFamily) << "paragraph " << p;
            EXPECT_EQ(font.pixelSize(), 15);
            const QRawFont raw = QRawFont::fromFont(font);
            for (const uint c : QString::fromStdString(run.text).toUcs4())
                EXPECT_TRUE(raw.supportsCharacter(c)) << "U+" << std::hex << c << " in paragraph " << std::dec << p;
            ++runs;
        }
    }
    EXPECT_GT(runs, 0);
}

}  // namespace
}  // namespace panyon::qt
