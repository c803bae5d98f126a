// The lines of text the toolkit measures and draws, each in its font, by number: a line
// is measured once, when it is first met, and a draw list names it by its number, so that a
// backend turns each line into its own form (a laid-out line, a string of the page) once and
// keeps it until the table starts afresh. Captions that change (the score, the HP) bring new
// lines all game long: the table starts afresh, with a new generation, when it has held
// kKept lines and a line is about to be measured or a draw list made. A window shows a few
// dozen lines at most, so a small table is enough, and its memory stays within a few tens
// of kilobytes however long the game runs (a line costs about 250 bytes).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/backend.h"
#include "platform/design.h"

namespace panyon {

struct TextRun {
    std::string text;      // UTF-8, one line
    std::string fontName;  // the design's name; empty for the default font
    Font font;             // its name is fontName's
    TextSize size;         // as the backend measured it
};

class TextRuns {
public:
    explicit TextRuns(Backend& backend) : backend_(backend) {}

    // The number of the line in the font; measured when it is new.
    std::int32_t id(const Font& font, std::string_view text);
    const TextRun& run(std::int32_t id) const { return runs_[static_cast<std::size_t>(id)]; }
    const TextSize& size(std::int32_t id) const { return run(id).size; }
    // Changes each time the numbers start afresh.
    std::uint32_t generation() const { return generation_; }
    // Called before a draw list is made: starts afresh when the table is full.
    void trim();
    std::size_t size() const { return runs_.size(); }

    static constexpr std::size_t kKept = 128;

private:
    Backend& backend_;
    std::deque<TextRun> runs_;
    std::unordered_map<std::string, std::int32_t> ids_;
    std::string key_;  // the key of the line being looked up
    std::uint32_t generation_ = 0;
};

}  // namespace panyon
