/*
 * Shapes each line of text once per font and keeps its layout and width together, so that painting
 * and measuring share the work. Both public calls go through shaped(), which returns the kept
 * entry or lays out a new one.
 */
#include "platform/qt/caption_text.h"

#include <QFontMetrics>
#include <QTextOption>
#include <algorithm>

#include "platform/qt/font_substitution.h"

namespace panyon::qt {

const CaptionText::ShapedLine& CaptionText::shaped(const Font& font, const QString& line)
{
    Key key{font.isDefault(), font.isDefault() ? std::string() : std::string(font.name), font.points, font.bold,
            font.italic, font.underline, line};
    auto found = lines_.find(key);
    if (found != lines_.end()) return found->second;
    // This destroys the kept layouts, so a reference from an earlier call may dangle after any
    // call that misses.
    if (lines_.size() >= kKeptLines) lines_.clear();

    const QFont& qfont = fonts_.font(font);
    ShapedLine result;
    result.layout = std::make_unique<QTextLayout>(line, qfont);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    result.layout->setTextOption(option);
    result.layout->setCacheEnabled(true);
    result.layout->beginLayout();
    QTextLine laidOut = result.layout->createLine();
    if (laidOut.isValid()) laidOut.setPosition(QPointF(0, 0));
    result.layout->endLayout();
    const QFontMetrics metrics(qfont);
    // QRect::right() is the last column inside, hence the one more: ink ending in column 11 is 12
    // wide.
    const int ink = line.isEmpty() ? 0 : metrics.boundingRect(line).right() + 1;
    result.width = std::max(metrics.horizontalAdvance(line), ink);
    return lines_.emplace(std::move(key), std::move(result)).first->second;
}

const QTextLayout& CaptionText::shapedLine(const Font& font, const QString& line) { return *shaped(font, line).layout; }

int CaptionText::lineWidth(const Font& font, const QString& line) { return shaped(font, line).width; }

}  // namespace panyon::qt
