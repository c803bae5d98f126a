#!/usr/bin/python3
"""The gothic faces the desktop program carries hold every character it can show, as well as
the ideographs FreeType's auto-hinter measures a face by, carry names of their own, and are
what the generator makes today.

usage: gothic_fonts_test.py SHOWN_TEXT_TOOL

The characters come from the program itself (panyon-shown-text: the windows' captions, the
controls' captions as designed and as the battle and the ending write them, the message
boxes, the help document, whose gothic runs and fallback are drawn in them). A character
missing from a cut would be drawn by whatever font the system has, or not at all, since
the program reads no font folder of the system.
"""

import pathlib
import sys

from fontTools.ttLib import TTFont

import font_cut_checks

ASSETS = pathlib.Path(__file__).resolve().parents[1] / "assets"
sys.path.insert(0, str(ASSETS / "tools"))
import make_gothic_fonts  # noqa: E402

FONTS = ASSETS / "fonts"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = pathlib.Path(sys.argv[1])
    captions, help_text = font_cut_checks.shown_texts(tool)
    wanted = {
        "captions, HUD and message boxes": captions,
        "help document": help_text,
        "ASCII": {chr(c) for c in range(0x20, 0x7F)},
    }
    problems = []
    for source, family, name in make_gothic_fonts.GOTHICS:
        font = TTFont(str(FONTS / name))
        held = {chr(code) for code in font.getBestCmap()}
        # Those of the auto-hinter's ideographs that the source font has (it has no
        # simplified Chinese forms; the auto-hinter skips what a face lacks).
        in_source = {chr(code) for code in TTFont(str(source)).getBestCmap()}
        wanted["auto-hinter's ideographs"] = set(make_gothic_fonts.AUTOHINTER_IDEOGRAPHS) & in_source
        for what, characters in wanted.items():
            missing = sorted(characters - held)
            if missing:
                problems.append("%s lacks characters of the %s: %s" % (name, what, "".join(missing)))
        # The auto-hinter hints a glyph by the first script that claims one of its
        # characters: a kept glyph keeps all of them.
        source_cmap = TTFont(str(source)).getBestCmap()
        kept_glyphs = {source_cmap[ord(c)] for c in held}
        dropped = sorted(chr(code) for code, glyph in source_cmap.items() if glyph in kept_glyphs and chr(code) not in held)
        if dropped:
            problems.append("%s lacks characters that share a glyph with one it holds: %s" % (name, "".join(dropped)))
        names = {record.nameID: record.toUnicode() for record in font["name"].names if record.nameID in (1, 4, 6)}
        if set(names.values()) != {family}:
            problems.append("%s is named %s, not %s" % (name, sorted(set(names.values())), family))
        print("%s: %d characters" % (name, len(held)))
    problems += font_cut_checks.regenerated_differences(make_gothic_fonts.build, tool, FONTS, "make_gothic_fonts.py")
    font_cut_checks.finish("gothic fonts", problems)


if __name__ == "__main__":
    main()
