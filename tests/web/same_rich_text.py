#!/usr/bin/env python3
"""The WebAssembly build reads rich text as the native one does: panyon-rich-text-reading run
under Node prints byte for byte what the native tool prints for each document below, whose
code pages the native build converts through the C library and the WebAssembly build through
its own tables and its host's decoder. Each document's issues, as the native tool notes them,
are checked too, so every case reaches the path it is there for.

usage: same_rich_text.py NATIVE_TOOL WASM_TOOL_JS
"""

import subprocess
import sys

INVALID, UNSUPPORTED = 3, 4
SJIS = r"{\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 X;}}\f0 "
# (what the document holds, the issues the reader notes, the document)
CASES = [
    ("code page 932: kana, half-width kana, the signs JIS and Windows map apart", [],
     SJIS + r"\'82\'cf\'82\'c9 \'b1\'b2 \'81\'5f\'81\'60\'81\'61\'81\'7c\'81\'91\'81\'92\'81\'ca\par}"),
    ("code page 932: NEC and IBM rows, the user-defined area", [],
     SJIS + r"\'87\'40\'87\'90 \'ed\'40 \'fa\'40 \'f0\'40\par}"),
    ("code page 932: bytes that start no character", [INVALID],
     SJIS + r"a\'80b\'a0c\'fdd\'fee\'ffx\par}"),
    ("code page 932: a lead byte before a space, before 0xFF, at the end", [INVALID],
     SJIS + r"\'82\'20z\'82\'ff\'82\'cf ok\'82\par}"),
    ("code page 932 in the font, 1252 in the document, both in one paragraph", [],
     r"{\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset128 J;}}\f0 caf\'e9 {\f1 \'82\'cf}\par}"),
    ("code page 1252 with its five bytes that are no character", [INVALID],
     r"{\rtf1\ansi\ansicpg1252 caf\'e9 \'80\'85\'9f x\'81\'8d\'8f\'90\'9dy\par}"),
    ("code pages 1251 and 874, a byte of each that is no character", [INVALID],
     r"{\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset222 T;}}\'c0\'e0\'98 {\f0 \'a1\'db\'fc}\par}"),
    ("code pages 936, 949 and 950", [],
     r"{\rtf1\ansi\ansicpg936{\fonttbl{\f0\fcharset129 K;}{\f1\fcharset136 B;}}\'c4\'e3\'ba\'c3\'80 "
     r"{\f0 \'c7\'d1\'b1\'db} {\f1 \'a4\'a4\'a4\'e5}\par}"),
    ("code page 936: what would be four-byte sequences of GB 18030, and a digit after a character", [INVALID],
     r"{\rtf1\ansi\ansicpg936 a\'81\'30\'81\'30b\'81\'30\'89\'38c\'c4\'e3" "9\\par}"),
    ("a code page neither build converts", [UNSUPPORTED], r"{\rtf1\ansi\ansicpg9999 a\'e9b\par}"),
]


def read(command, document):
    return subprocess.run(command, input=document.encode("ascii"), check=True, capture_output=True).stdout


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    failures = 0
    for what, issues, document in CASES:
        native = read([sys.argv[1]], document)
        wasm = read(["node", sys.argv[2]], document)
        noted = [int(n) for n in native.split(b"\n", 1)[0].split()[1:]]
        problems = []
        if noted != issues:
            problems.append("the native reader notes %r, not %r" % (noted, issues))
        if wasm != native:
            problems.append("the WebAssembly build reads %r where the native one reads %r"
                            % (wasm.decode("utf-8", "replace"), native.decode("utf-8", "replace")))
        for problem in problems:
            print("FAIL %s: %s" % (what, problem))
        failures += bool(problems)
    print("rich text: %d passed, %d failed" % (len(CASES) - failures, failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
