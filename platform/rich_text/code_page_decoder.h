// Byte text in a Windows code page to UTF-8, for the rich-text reader. The desktop program
// converts through the C library's iconv (code_page_decoder_iconv.cpp); the WebAssembly
// build (code_page_decoder_text_decoder.cpp) reads the single-byte code pages from small
// tables and the double-byte ones through its host's TextDecoder, the browser's or Node's,
// so the page does not carry the C library's tables of every legacy encoding.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace panyon {

class CodePageDecoder {
public:
    CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;
    ~CodePageDecoder();

    // Appends the text of the bytes to out and says whether some bytes were no character.
    // A byte that starts no character of the code page becomes U+FFFD and decoding goes on
    // with the next byte. Nothing (out unchanged) when this build cannot convert the code
    // page.
    std::optional<bool> decode(int codePage, std::string_view bytes, std::string& out);

private:
    struct Converters;
    std::unique_ptr<Converters> converters_;
};

}  // namespace panyon
