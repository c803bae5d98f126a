// The help document through Qt on the offscreen platform: read from the embedded resource,
// converted into a QTextDocument, and painted.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <memory>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/qt/font_substitution.h"
#include "platform/qt/rich_text_document.h"
#include "platform/rich_text/rtf_reader.h"

namespace panyon::qt {
namespace {

class QtApplication : public testing::Environment {
public:
    // The application is made when the test run starts and not during static initialization, and
    // TearDown destroys it before main returns.
    void SetUp() override { application_ = std::make_unique<QGuiApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    // QGuiApplication takes argc by reference and needs argc and argv for as long as it lives, so
    // they are members here and not locals of SetUp.
    int argc_ = 1;
    char name_[32] = "help_document_render_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

// Initializing this constant registers the environment before main runs. GoogleTest takes
// ownership, so the object must not be deleted here.
const testing::Environment* const kApplication = testing::AddGlobalTestEnvironment(new QtApplication);

// The brush font that comes with the program for the help document.
constexpr const char* kBrushFamily = "PanyonHelpBrush";

// The rich-text box of the help window: 6255 x 4095 twips, 15 twips to a pixel.
constexpr int kBoxWidth = 417;
constexpr int kBoxHeight = 273;

RichTextDocument helpDocument()
{
    // The view built from these bytes carries its own length, so the resource needs no terminating
    // zero.
    const std::span<const unsigned char> bytes = assets::embeddedFile("help/help.rtf");
    return readRtf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct FormatCase {
    const char* fontName;
    double points;
    bool bold;
    bool italic;
    const char* family;  // the face that draws it: one the program carries
    // Points times 96 / 72 in whole pixels: 18 points give 24, and 11.5 points give 15.33, which
    // becomes 15.
    int pixels;          // at 96 dpi
};

TEST(RichTextCharFormat, SubstitutesTheFamilyAndSizesInPixels)
{
    FontSubstitution fonts;
    // The last case has no font name and falls back to the proportional gothic face.
    const FormatCase cases[] = {
        {"ＤＨＰ行書体", 11.5, true, true, kBrushFamily, 15},
        {"ＭＳ ゴシック", 18.0, true, false, "PanyonGothic", 24},
        {"ＭＳ Ｐゴシック", 9.0, false, true, "PanyonPGothic", 12},
        {"", 12.0, false, false, "PanyonPGothic", 16},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.fontName);
        // RichTextFormat takes bold and italic first and the name last, unlike the order of
        // FormatCase.
        const QTextCharFormat format = charFormat(RichTextFormat{c.bold, c.italic, c.points, c.fontName}, fonts);
        const QFont font = format.font();
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        // QFontInfo reports the face that Qt really uses, whereas the QFont would only repeat the
        // family that was asked for.
        EXPECT_EQ(QFontInfo(font).family(), c.family);
    }
}

TEST(RichTextDocumentConversion, KeepsParagraphsAndRuns)
{
    // A \par ends a paragraph, so the second is empty and the last one adds no fourth block. The
    // groups in braces limit bold to "w" and italic to "o".
    const RichTextDocument source = readRtf(R"({\rtf1 one\par\par t{\b w}{\i o}\par})");
    QTextDocument target;
    // Old text in the target shows that filling replaces the content and does not append to it.
    target.setPlainText("left over");
    FontSubstitution fonts;
    fillTextDocument(target, source, fonts);
    ASSERT_EQ(target.blockCount(), 3);
    EXPECT_EQ(target.toPlainText(), "one\n\ntwo");

    std::vector<std::pair<QString, QTextCharFormat>> fragments;
    for (auto it = target.findBlockByNumber(2).begin(); !it.atEnd(); ++it)
        fragments.emplace_back(it.fragment().text(), it.fragment().charFormat());
    // Qt joins neighbouring text of equal format into one fragment, so three fragments mean that
    // the three formats stayed distinct.
    ASSERT_EQ(fragments.size(), 3u);
    EXPECT_EQ(fragments[0].first, "t");
    EXPECT_FALSE(fragments[0].second.font().bold());
    EXPECT_EQ(fragments[1].first, "w");
    EXPECT_TRUE(fragments[1].second.font().bold());
    EXPECT_FALSE(fragments[1].second.font().italic());
    EXPECT_EQ(fragments[2].first, "o");
    EXPECT_TRUE(fragments[2].second.font().italic());
}

TEST(RichTextDocumentConversion, MissingResourceLeavesTheDocumentEmpty)
{
    QTextDocument target;
    target.setPlainText("left over");
    FontSubstitution fonts;
    // A failed load still clears the target, so the old text does not remain on show.
    EXPECT_FALSE(loadTextDocument(target, "help/no_such_document.rtf", fonts));
    EXPECT_TRUE(target.isEmpty());
}

class HelpDocumentRender : public testing::Test {
protected:
    // Reads the resource twice: source_ is the parsed form to compare with, and document_ is what
    // the conversion makes of it.
    void SetUp() override
    {
        source_ = helpDocument();
        ASSERT_FALSE(source_.paragraphs.empty()) << "the help document is not embedded at help/help.rtf";
        ASSERT_TRUE(loadTextDocument(document_, "help/help.rtf", fonts_));
        document_.setDocumentMargin(2);
        // Fixes the width at which lines wrap, and the height that the painting test measures
        // follows from it.
        document_.setTextWidth(kBoxWidth);
    }

    FontSubstitution fonts_;
    RichTextDocument source_;
    QTextDocument document_;
};

TEST_F(HelpDocumentRender, HasABlockForEveryParagraph)
{
    ASSERT_EQ(document_.blockCount(), 53);
    for (int i = 0; i < document_.blockCount(); ++i)
        EXPECT_EQ(document_.findBlockByNumber(i).text(), QString::fromStdString(source_.paragraphs[i].text()))
            << "block " << i;
}

TEST_F(HelpDocumentRender, IsWrittenInTheBrushFontThatHasEveryCharacter)
{
    int fragments = 0;
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        // An empty paragraph has no fragments, so its font can be seen only in the format of the
        // block itself.
        const QFont mark = block.charFormat().font();
        EXPECT_EQ(QFontInfo(mark).family(), kBrushFamily) << "block " << block.blockNumber();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QFont font = fragment.charFormat().font();
            EXPECT_EQ(QFontInfo(font).family(), kBrushFamily);
            EXPECT_TRUE(font.bold());
            EXPECT_TRUE(font.italic());
            EXPECT_EQ(font.pixelSize(), 15);
            // A raw font stands for one physical face without Qt's fallback to other fonts, so a
            // character missing from the brush face is noticed.
            const QRawFont raw = QRawFont::fromFont(font);
            // UCS-4 gives whole code points, where QChar units would split a character outside the
            // basic plane in two.
            for (const uint c : fragment.text().toUcs4())
                EXPECT_TRUE(raw.supportsCharacter(c)) << "U+" << std::hex << c << " in block " << block.blockNumber();
            ++fragments;
        }
    }
    // Without this the test would also pass on a document in which the inner loop never ran.
    EXPECT_GT(fragments, 0);
}

TEST_F(HelpDocumentRender, PaintsDarkTextLongerThanTheBoxShows)
{
    const int height = static_cast<int>(document_.size().height());
    EXPECT_GT(height, kBoxHeight * 2) << "53 lines reach far beyond the box";

    // The image is as tall as the whole document, so the text that the box would hide is painted
    // too.
    QImage image(kBoxWidth, height, QImage::Format_RGB32);
    // A new QImage has undefined content, and stray dark pixels would be counted as text.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        document_.drawContents(&painter);
    }
    int darkInBox = 0;
    int darkBelow = 0;
    // Rows 0 to 272 count as inside the box and row 273 as the first below it. A grey value under
    // 96 passes over the lighter edges of smoothed glyphs.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96) ++(y < kBoxHeight ? darkInBox : darkBelow);
    EXPECT_GT(darkInBox, 1000);
    EXPECT_GT(darkBelow, 1000);
}

}  // namespace
}  // namespace panyon::qt
