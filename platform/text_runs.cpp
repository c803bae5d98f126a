#include "platform/text_runs.h"

#include <cstring>

namespace panyon {

std::int32_t TextRuns::id(const Font& font, std::string_view text)
{
    // The key is made in a buffer kept for it: a line met before costs no allocation.
    std::string& key = key_;
    key.clear();
    key.push_back(font.isDefault() ? 'd' : 'n');
    if (!font.isDefault()) key += font.name;
    key.push_back('\0');
    char style[sizeof font.points + 3];
    std::memcpy(style, &font.points, sizeof font.points);
    style[sizeof font.points] = static_cast<char>(font.bold);
    style[sizeof font.points + 1] = static_cast<char>(font.italic);
    style[sizeof font.points + 2] = static_cast<char>(font.underline);
    key.append(style, sizeof style);
    key += text;
    if (const auto known = ids_.find(key); known != ids_.end()) return known->second;
    const auto found = ids_.emplace(key, static_cast<std::int32_t>(runs_.size())).first;
    TextRun& run = runs_.emplace_back();
    run.text.assign(text);
    run.fontName = font.isDefault() ? std::string() : std::string(font.name);
    run.font = font;
    run.font.name = font.isDefault() ? nullptr : run.fontName.c_str();  // the run's own copy stays where it is
    run.size = backend_.measureLine(run.font, run.text);
    return found->second;
}

void TextRuns::trim()
{
    if (runs_.size() < kKept) return;
    runs_.clear();
    ids_.clear();
    ++generation_;
}

}  // namespace panyon
