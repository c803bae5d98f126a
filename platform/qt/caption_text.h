// Caption lines laid out once. The battle repaints and re-measures the same few lines of
// text on every step (the HUD, the damage number, the panel's labels); shaping a line is
// the dearest part of drawing it, so each line is shaped once per font and kept.
#pragma once

#include <QString>
#include <QTextLayout>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/design.h"

namespace panyon::qt {

class FontSubstitution;

class CaptionText {
public:
    explicit CaptionText(FontSubstitution& fonts) : fonts_(fonts) {}
    CaptionText(const CaptionText&) = delete;
    CaptionText& operator=(const CaptionText&) = delete;

    // The line laid out in the font as one line at (0, 0), ready to draw with
    // QTextLayout::draw; the reference holds until the next call.
    const QTextLayout& shapedLine(const Font& font, const QString& line);
    // How wide the line is in pixels: its advance, or as far as its ink reaches if that is
    // further (an italic line leans past its advance).
    int lineWidth(const Font& font, const QString& line);

    // Captions that change (the score, the HP) make new lines all game long; the kept
    // lines are dropped all at once when there are this many, and the lines in use are
    // shaped anew.
    static constexpr std::size_t kKeptLines = 512;

private:
    struct ShapedLine {
        std::unique_ptr<QTextLayout> layout;
        int width = 0;
    };
    const ShapedLine& shaped(const Font& font, const QString& line);

    // The default font has no name; it is told apart from a font named "".
    using Key = std::tuple<bool, std::string, float, bool, bool, bool, QString>;
    FontSubstitution& fonts_;
    std::map<Key, ShapedLine> lines_;
};

}  // namespace panyon::qt
