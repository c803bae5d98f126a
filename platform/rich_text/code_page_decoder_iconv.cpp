#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/rich_text/code_page_decoder.h"
#include "platform/utf8_encoding.h"

namespace panyon {

namespace {

const iconv_t kInvalidHandle = reinterpret_cast<iconv_t>(-1);

}  // namespace

// One converter per code page, opened when first needed.
struct CodePageDecoder::Converters {
    struct Converter {
        int codePage;
        iconv_t handle;
    };
    std::vector<Converter> opened;

    ~Converters()
    {
        for (const Converter& converter : opened)
            if (converter.handle != kInvalidHandle) iconv_close(converter.handle);
    }

    iconv_t converterFor(int codePage)
    {
        for (const Converter& converter : opened)
            if (converter.codePage == codePage) return converter.handle;
        const std::string name = "CP" + std::to_string(codePage);
        iconv_t handle = iconv_open("UTF-8", name.c_str());
        // Not every C library knows code page 932 by that name: musl knows it only as
        // Shift_JIS, which it reads with the same table.
        if (handle == kInvalidHandle && codePage == 932) handle = iconv_open("UTF-8", "SHIFT_JIS");
        opened.push_back({codePage, handle});
        return opened.back().handle;
    }
};

CodePageDecoder::CodePageDecoder() : converters_(std::make_unique<Converters>()) {}
CodePageDecoder::~CodePageDecoder() = default;

std::optional<bool> CodePageDecoder::decode(int codePage, std::string_view bytes, std::string& out)
{
    const iconv_t handle = converters_->converterFor(codePage);
    if (handle == kInvalidHandle) return std::nullopt;
    bool invalidBytes = false;
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::string input(bytes);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPointer = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t converted = iconv(handle, &in, &inLeft, &outPointer, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPointer - buffer));
        if (converted != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ (not a character) or EINVAL (a character cut off at the end).
        invalidBytes = true;
        appendUtf8(out, U'\uFFFD');
        ++in;
        --inLeft;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    return invalidBytes;
}

}  // namespace panyon
