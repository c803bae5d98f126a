#!/usr/bin/python3
"""The page's fonts hold every character the program can show, and they are what the
generator makes today.

usage: web_fonts_test.py SHOWN_TEXT_TOOL

The characters come from the program itself (panyon-shown-text: the windows' captions,
the controls' captions as designed and as the battle and the ending write them, the
message boxes, the help document) and from the page's own files. Both gothic cuts must hold
all of them and every printable ASCII character; the brush face must hold the help
document's; no cut may carry the name of the font it was cut from (the IPA Font License
asks for that), and the licence goes with them.
"""

import pathlib
import sys

from fontTools.ttLib import TTFont

WEB = pathlib.Path(__file__).resolve().parents[2] / "platform" / "web"
sys.path.insert(0, str(WEB / "tools"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import font_cut_checks  # noqa: E402
import make_web_fonts  # noqa: E402

FONTS = WEB / "site" / "fonts"


def cmap(path):
    return set(chr(code) for code in TTFont(str(path)).getBestCmap())


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = pathlib.Path(sys.argv[1])
    captions, help_text = font_cut_checks.shown_texts(tool)
    page_text = make_web_fonts.page_characters()
    ascii_text = {chr(c) for c in range(0x20, 0x7F)}
    problems = []
    for name in ("panyon-pgothic.woff2", "panyon-gothic.woff2"):
        held = cmap(FONTS / name)
        for what, wanted in (("captions", captions), ("help document", help_text), ("page", page_text),
                             ("ASCII", ascii_text)):
            missing = sorted(wanted - held)
            if missing:
                problems.append("%s lacks characters of the %s: %s" % (name, what, "".join(missing)))
        print("%s: %d characters" % (name, len(held)))
    brush = cmap(FONTS / "panyon-help-brush.woff2")
    missing = sorted(help_text - brush - {" ", "\u3000"})
    if missing:
        problems.append("the brush face lacks characters of the help document: " + "".join(missing))
    for path in sorted(FONTS.glob("*.woff2")):
        names = " ".join(record.toUnicode() for record in TTFont(str(path))["name"].names if record.nameID in (1, 4, 6))
        if "IPA" in names:
            problems.append("%s is still named after its source: %s" % (path.name, names))
    if "IPA Font License" not in (FONTS / "LICENSE-IPAfont.txt").read_text(encoding="utf-8") and \
            "IPAフォントライセンス" not in (FONTS / "LICENSE-IPAfont.txt").read_text(encoding="utf-8"):
        problems.append("LICENSE-IPAfont.txt does not hold the IPA Font License")
    problems += font_cut_checks.regenerated_differences(make_web_fonts.build, tool, FONTS, "make_web_fonts.py")
    font_cut_checks.finish("web fonts", problems)


if __name__ == "__main__":
    main()
