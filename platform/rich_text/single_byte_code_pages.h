// The single-byte Windows code pages as tables, for the WebAssembly build's rich-text reader
// (written at build time by tools/write_single_byte_code_pages.py): the characters of the
// bytes 0x80 to 0xFF, 0 for a byte that is no character; bytes below 0x80 are ASCII.
#pragma once

namespace panyon {

struct SingleByteCodePage {
    int codePage;
    char16_t upperHalf[128];
};

extern const SingleByteCodePage kSingleByteCodePages[10];

}  // namespace panyon
