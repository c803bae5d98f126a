/*
 * Makes outside text fit to show in a message. quoteForMessage walks the text, asks
 * printableLength at each place whether a whole printable character starts there, and copies that
 * character or escapes a single byte.
 */
#include "platform/message_text.h"

#include <cstdint>

namespace panyon {

// The place must lie inside the text, as its first byte is read unchecked. For C3 A9 the lead
// gives 3 and the next byte 0x29, so the code is 0xE9 and the length 2.
std::size_t printableLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // C0 and C1 could only start overlong two-byte forms, so the overlong test below needs no case
    // for length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF || (code >= 0x80 && code <= 0x9F)) return 0;
    return length;
}

std::string quoteForMessage(std::string_view text, std::size_t shownBytes)
{
    std::string out = "\"";
    std::size_t at = 0;
    // The limit counts bytes of the input, not of the escaped output, and is tested only between
    // characters, so one that starts before it is shown whole.
    while (at < text.size() && at < shownBytes) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = printableLength(text, at); length > 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
            ++at;
        }
    }
    out += '"';
    if (at < text.size()) out += "… (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace panyon
