// The lines of a caption: a caption breaks into lines at each line feed, or carriage
// return and line feed (the HUD's "\r\n"). Measuring a label's caption and drawing it both
// take its lines from here.
#pragma once

#include <string_view>
#include <vector>

namespace panyon {

// The lines, without their breaks; a caption without a break is one line, an empty one
// is one empty line.
std::vector<std::string_view> captionLines(std::string_view caption);

}  // namespace panyon
