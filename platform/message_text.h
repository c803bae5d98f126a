// Text from outside the program (a word of a script, the name of a display) as a message on
// standard error shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace panyon {

// The bytes of such a text that a message shows at most.
inline constexpr std::size_t kShownMessageBytes = 48;

// The text in quotes, with every control byte, byte that is not UTF-8, backslash and quote
// escaped (\x1b, \\, \"), and cut after `shownBytes` bytes with "…" and the whole length
// after the closing quote. The message thus holds no NUL and nothing a terminal would act
// on, and stays short.
std::string quoteForMessage(std::string_view text, std::size_t shownBytes = kShownMessageBytes);

}  // namespace panyon
