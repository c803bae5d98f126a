/*
 * Splits a caption at its line feeds into views of the caller's text, so that text must outlive
 * them.
 */
#include "platform/caption_lines.h"

namespace panyon {

std::vector<std::string_view> captionLines(std::string_view caption)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = caption.find('\n'); at != std::string_view::npos; at = caption.find('\n', start)) {
        const std::size_t end = at > start && caption[at - 1] == '\r' ? at - 1 : at;
        lines.push_back(caption.substr(start, end - start));
        start = at + 1;
    }
    // "A\n" gives "A" and an empty line.
    lines.push_back(caption.substr(start));
    return lines;
}

}  // namespace panyon
