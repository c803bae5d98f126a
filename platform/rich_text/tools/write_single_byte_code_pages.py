#!/usr/bin/env python3
"""Writes the C++ tables of the single-byte Windows code pages for the WebAssembly build's
rich-text reader: for each code page the characters of its bytes 0x80 to 0xFF, 0 where the
code page has none. Python's own codecs hold the tables (the same the desktop's C library
converts with).

usage: write_single_byte_code_pages.py OUTPUT.cpp
"""

import sys

CODE_PAGES = (874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258)


def upper_half(code_page):
    characters = []
    for byte in range(0x80, 0x100):
        try:
            text = bytes([byte]).decode("cp%d" % code_page)
        except UnicodeDecodeError:
            text = ""
        if len(text) > 1 or (text and ord(text) > 0xFFFF):
            sys.exit("code page %d: byte %#x is not one character of the first plane" % (code_page, byte))
        characters.append(ord(text) if text else 0)
    return characters


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    lines = ["// Written by platform/rich_text/tools/write_single_byte_code_pages.py.",
             '#include "platform/rich_text/single_byte_code_pages.h"', "", "namespace panyon {", "",
             "const SingleByteCodePage kSingleByteCodePages[%d] = {" % len(CODE_PAGES)]
    for code_page in CODE_PAGES:
        characters = upper_half(code_page)
        lines.append("    {%d, {" % code_page)
        for row in range(0, 128, 8):
            lines.append("        " + " ".join("0x%04X," % c for c in characters[row:row + 8]))
        lines.append("    }},")
    lines += ["};", "", "}  // namespace panyon", ""]
    text = "\n".join(lines)
    try:
        with open(argv[1], encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(argv[1], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv)
