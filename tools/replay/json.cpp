/*
 * Turns values into JSON text and decodes JSON string literals. JsonWriter appends to one growing
 * string and works out the commas itself: beforeValue runs ahead of each key and value and
 * consults a stack holding one flag per open object or array. Callers must therefore pair each
 * begin with its own end, and write a key before each value inside an object. For reading,
 * jsonStringLength finds where a literal closes, and readJsonString decodes what lies between the
 * quotes.
 */
#include "tools/replay/json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/message_text.h"
#include "platform/utf8_encoding.h"

namespace panyon::replay {

std::string jsonFloat(float value)
{
    // JSON has no literal for an infinity or a NaN.
    if (!std::isfinite(value)) return "null";
    // The longest results, such as -1.17549435e-38, take 15 characters and the ending zero, so
    // nothing is cut short.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character
            // would be negative there, pass this test and be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buffer;
            } else {
                out += c;  // UTF-8 passes through as it is
            }
        }
    }
    out += '"';
    return out;
}

std::size_t jsonStringLength(std::string_view text)
{
    if (text.empty() || text.front() != '"') return 0;
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '\\') {
            // A backslash takes the next character with it, so an escaped quote does not close the
            // literal: "a\"b" gives 6. Whether the escape is a valid one is left to
            // readJsonString.
            ++at;
        } else if (text[at] == '"') {
            return at + 1;
        }
    }
    return 0;
}

namespace {

// Four hexadecimal digits at text[at], or nothing.
std::optional<std::uint32_t> hexQuad(std::string_view text, std::size_t at)
{
    if (at + 4 > text.size()) return std::nullopt;
    std::uint32_t code = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // Digits come in from the most significant: 00e9 ends as 14 * 16 + 9 = 233.
        code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    return code;
}

}  // namespace

std::optional<std::string> readJsonString(std::string_view literal)
{
    if (jsonStringLength(literal) != literal.size()) return std::nullopt;
    const std::string_view text = literal.substr(1, literal.size() - 2);
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\\') {
            if (at + 1 >= text.size()) return std::nullopt;
            const char escaped = text[at + 1];
            at += 2;
            switch (escaped) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::optional<std::uint32_t> code = hexQuad(text, at);
                if (!code) return std::nullopt;
                at += 4;
                if (*code >= 0xD800 && *code <= 0xDBFF) {
                    // A high surrogate takes the low one that must follow it.
                    if (at + 1 >= text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
                    const std::optional<std::uint32_t> low = hexQuad(text, at + 2);
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                    at += 6;
                    // Each surrogate carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*code >= 0xDC00 && *code <= 0xDFFF) {
                    return std::nullopt;
                }
                // DEL and the C1 controls are refused even as escapes, while those below 0x20
                // pass.
                if (*code == 0x7F || (*code >= 0x80 && *code <= 0x9F)) return std::nullopt;
                appendUtf8(out, *code);
                break;
            }
            default: return std::nullopt;
            }
        } else if (const std::size_t length = printableLength(text, at); length > 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

void JsonWriter::beforeValue()
{
    // The comma belongs before the key, which has already passed through here, so the value after
    // it only clears the mark.
    if (keyWritten_) {
        keyWritten_ = false;
        return;
    }
    if (!empty_.empty()) {
        if (!empty_.back()) out_ += ',';
        empty_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject()
{
    beforeValue();
    out_ += '{';
    empty_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    out_ += '}';
    // The enclosing level's flag is on top again; it was cleared when this object began, so the
    // next sibling gets its comma.
    empty_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    beforeValue();
    out_ += '[';
    empty_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    out_ += ']';
    empty_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    beforeValue();
    out_ += jsonString(name);
    out_ += ':';
    // Makes the next value follow the colon directly: key a, 1, key b, 2 comes out as "a":1,"b":2.
    keyWritten_ = true;
    return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t value)
{
    beforeValue();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::number(float value)
{
    beforeValue();
    out_ += jsonFloat(value);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value)
{
    beforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text)
{
    beforeValue();
    out_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    out_ += "null";
    return *this;
}

}  // namespace panyon::replay
