#include "platform/qt/caption_text.h"

#include <QFontMetrics>
#include <QTextOption>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/qt/application_lifetime.h"
#include "platform/qt/font_substitution.h"

namespace panyon::qt {

namespace {

struct ShapedLine {
    std::unique_ptr<QTextLayout> layout;
    int width = 0;
};

// Captions that change (the score, the HP) make new lines all game long; the kept lines
// are dropped all at once when there are this many, and the lines in use are shaped anew.
constexpr std::size_t kKeptLines = 512;

// The default font has no name; it is told apart from a font named "".
using Key = std::tuple<bool, std::string, float, bool, bool, bool, QString>;

std::map<Key, ShapedLine>& keptLines()
{
    static std::map<Key, ShapedLine> lines;
    return lines;
}

// A layout holds on to the application's font engines, so the kept lines go with the
// application object and never outlive it.
void dropKeptLines() { keptLines().clear(); }

const ShapedLine& shaped(const Font& font, const QString& line)
{
    forgetWithTheApplication<dropKeptLines>();
    std::map<Key, ShapedLine>& lines = keptLines();
    Key key{font.isDefault(), font.isDefault() ? std::string() : std::string(font.name), font.points, font.bold,
            font.italic, font.underline, line};
    auto found = lines.find(key);
    if (found != lines.end()) return found->second;
    if (lines.size() >= kKeptLines) lines.clear();

    const QFont qfont = qtFont(font);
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
    const int ink = line.isEmpty() ? 0 : metrics.boundingRect(line).right() + 1;
    result.width = std::max(metrics.horizontalAdvance(line), ink);
    return lines.emplace(std::move(key), std::move(result)).first->second;
}

}  // namespace

const QTextLayout& shapedLine(const Font& font, const QString& line) { return *shaped(font, line).layout; }

int lineWidth(const Font& font, const QString& line) { return shaped(font, line).width; }

}  // namespace panyon::qt
