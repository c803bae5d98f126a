#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/rich_text/code_page_decoder.h"
#include "platform/rich_text/single_byte_code_pages.h"
#include "platform/utf8_encoding.h"

namespace {

// The bytes as text of the encoding the label names, written as UTF-8 to out: the length
// written, or -1 when the bytes are not whole characters of the code page. out holds three bytes for
// each byte in, enough for any of the host's decoders.
EM_JS(int, panyon_host_decode,
      (const char* label, int labelLength, const char* bytes, int length, char* out, int capacity), {
    const decoder = new TextDecoder(String.fromCharCode.apply(null, HEAPU8.subarray(label, label + labelLength)),
                                    {fatal: true});
    let text;
    try {
        text = decoder.decode(HEAPU8.subarray(bytes, bytes + length));
    } catch (e) {
        return -1;
    }
    // Browsers read byte 0x80 of Shift_JIS as U+0080; no Windows double-byte code page has
    // a character there or any other C1 control.
    for (let i = 0; i < text.length; ++i) {
        const code = text.charCodeAt(i);
        if (code >= 0x80 && code < 0xA0) return -1;
    }
    return new TextEncoder().encodeInto(text, HEAPU8.subarray(out, out + capacity)).written;
});

// The host's name of a double-byte Windows code page, or nothing.
const char* doubleByteLabel(int codePage)
{
    switch (codePage) {
    case 932: return "shift_jis";
    case 936: return "gbk";
    case 949: return "euc-kr";
    case 950: return "big5";
    default: return nullptr;
    }
}

constexpr std::size_t kLongestCharacter = 2;

// A browser's gbk decoder also reads GB 18030's four-byte sequences (a lead byte, a digit,
// a lead byte, a digit), which code page 936 does not have: where the bytes may hold one,
// they are read a character at a time, two bytes at most.
bool mayHoldFourByteSequence(std::string_view label, std::string_view bytes)
{
    if (label != "gbk") return false;
    for (std::size_t at = 1; at < bytes.size(); ++at) {
        const auto lead = static_cast<unsigned char>(bytes[at - 1]);
        if (lead >= 0x81 && lead != 0xFF && bytes[at] >= '0' && bytes[at] <= '9') return true;
    }
    return false;
}

// The text of bytes in a double-byte code page, through the host's decoder; true when some
// bytes were no character. The whole text at once, and when that fails character by
// character: the shortest run of bytes that is one, and U+FFFD for a byte that starts none.
bool decodeDoubleByte(std::string_view label, std::string_view bytes, std::string& out)
{
    std::string text;
    const auto decodePart = [&](std::size_t start, std::size_t length) {
        text.resize(3 * length);
        const int written = panyon_host_decode(label.data(), static_cast<int>(label.size()), bytes.data() + start,
                                               static_cast<int>(length), text.data(), static_cast<int>(text.size()));
        if (written >= 0) out.append(text, 0, static_cast<std::size_t>(written));
        return written >= 0;
    };
    if (!mayHoldFourByteSequence(label, bytes) && decodePart(0, bytes.size())) return false;
    bool invalidBytes = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t longest = std::min(kLongestCharacter, bytes.size() - at);
        std::size_t length = 1;
        while (length <= longest && !decodePart(at, length)) ++length;
        if (length <= longest) {
            at += length;
        } else {
            panyon::appendUtf8(out, U'\uFFFD');
            invalidBytes = true;
            ++at;
        }
    }
    return invalidBytes;
}

bool decodeSingleByte(const panyon::SingleByteCodePage& table, std::string_view bytes, std::string& out)
{
    bool invalidBytes = false;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80) {
            out += byte;
            continue;
        }
        const char16_t character = table.upperHalf[value - 0x80];
        invalidBytes |= character == 0;
        panyon::appendUtf8(out, character == 0 ? U'\uFFFD' : char32_t{character});
    }
    return invalidBytes;
}

}  // namespace

namespace panyon {

struct CodePageDecoder::Converters {};

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

std::optional<bool> CodePageDecoder::decode(int codePage, std::string_view bytes, std::string& out)
{
    for (const SingleByteCodePage& table : kSingleByteCodePages)
        if (table.codePage == codePage) return decodeSingleByte(table, bytes, out);
    if (const char* label = doubleByteLabel(codePage)) return decodeDoubleByte(label, bytes, out);
    return std::nullopt;
}

}  // namespace panyon
