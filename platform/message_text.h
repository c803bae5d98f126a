// Text from outside the program (a word of a script, the name of a display) as a message on
// standard error shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace panyon {

// The length in bytes of the printable character that starts at text[at] (a printable ASCII
// character, or a UTF-8 sequence of a character that is not a C1 control, U+0080 to
// U+009F), or 0 when the bytes there are not one.
std::size_t printableLength(std::string_view text, std::size_t at);

// The bytes of such a text that a message shows at most.
inline constexpr std::size_t kShownMessageBytes = 48;

// The text in quotes, with every control byte, byte that is not UTF-8, backslash and quote
// escaped (\x1b, \\, \"), and cut after `shownBytes` bytes with "…" and the whole length
// after the closing quote. The message thus holds no NUL and nothing a terminal would act
// on, and stays short.
std::string quoteForMessage(std::string_view text, std::size_t shownBytes = kShownMessageBytes);

}  // namespace panyon
