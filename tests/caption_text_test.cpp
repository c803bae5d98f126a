// Caption lines laid out once and kept: each line is laid out as itself however many lines
// come and go. What the text drawing keeps (the built fonts, the laid-out lines, the help's
// brush font) belongs to the object that keeps it, so a program may make one after another
// with new application objects (as the repaint benchmark does) and draw again.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>

#include "platform/qt/caption_text.h"
#include "platform/qt/font_substitution.h"

namespace panyon::qt {
namespace {

std::unique_ptr<QGuiApplication> makeApplication()
{
    static int argc = 1;
    static char name[] = "caption_text_test";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// A HUD line in the italic monospaced gothic.
const Font kHudFont{"ＭＳ ゴシック", 9.0f, false, true};

TEST(CaptionText, EveryLineIsLaidOutAsItselfWhileTheKeptLinesTurnOver)
{
    const auto application = makeApplication();
    FontSubstitution fonts;
    CaptionText captions(fonts);
    const QFontMetrics metrics(fonts.font(kHudFont));
    // Far more distinct lines than are kept, twice over.
    for (int round = 0; round < 2; ++round) {
        for (int hp = 0; hp < 1500; hp += 7) {
            const QString line = QString("HP   %1/1500").arg(hp);
            const QTextLayout& layout = captions.shapedLine(kHudFont, line);
            ASSERT_EQ(layout.text(), line);
            ASSERT_EQ(layout.lineCount(), 1);
            EXPECT_NEAR(layout.lineAt(0).horizontalAdvance(), metrics.horizontalAdvance(line), 1.0);
            EXPECT_EQ(captions.lineWidth(kHudFont, line),
                      std::max(metrics.horizontalAdvance(line), metrics.boundingRect(line).right() + 1));
        }
    }
    EXPECT_EQ(captions.lineWidth(kHudFont, ""), 0);
}

TEST(CaptionText, EachApplicationDrawsWithTheTextItsOwnCacheKeeps)
{
    for (int application = 0; application < 3; ++application) {
        SCOPED_TRACE(application);
        const auto app = makeApplication();
        FontSubstitution fonts;
        CaptionText captions(fonts);
        QImage image(120, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            captions.shapedLine(kHudFont, "Point2pts").draw(&painter, QPointF(2, 2));
        }
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
        EXPECT_GT(dark, 20);
        EXPECT_EQ(QFontInfo(fonts.font(Font{"ＤＨＰ行書体", 11.5f, true, true})).family(), "PanyonHelpBrush");
    }
}

}  // namespace
}  // namespace panyon::qt
