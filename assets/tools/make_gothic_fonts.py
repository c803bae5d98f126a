#!/usr/bin/python3
"""Writes fonts/panyon_pgothic.ttf and fonts/panyon_gothic.ttf, the gothic faces the desktop
program draws every caption, the HUD and the message boxes in.

The design's "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" are drawn with IPAPGothic and IPAGothic
(Debian package fonts-ipafont-gothic). The program carries cuts of those two fonts that
hold only the characters it can show, under names of their own (PanyonPGothic,
PanyonGothic), as the IPA Font License asks of a derived font; so it needs no font of the
system, and the system's font list need not be read before the first window is drawn.
Outlines, hinting and metrics (the bounds of the whole font too) are kept as they are, so
the letters come out exactly as the installed fonts draw them.

The characters: every printable ASCII character, everything panyon-shown-text prints (the
windows' captions, the controls' captions as designed and as the battle writes them, the
message boxes, the help document), and the ideographs FreeType's auto-hinter measures a
face by. The desktop's slight hinting is the auto-hinter's: it places the heights it snaps
to from the outlines of those ideographs (the blue zones of its CJK script) and the widths
of its strokes from 田 and 囗, and a cut without them would be hinted, and drawn, otherwise.
It also hints a glyph by the first script that claims one of the glyph's characters (in
IPAGothic the halfwidth ･ is also the Latin ·), so every character of a kept glyph is kept.
Run it again when any of the texts changes (fontTools, from python3-fonttools):

    /usr/bin/python3 assets/tools/make_gothic_fonts.py build/tests/panyon-shown-text
    /usr/bin/python3 assets/tools/make_gothic_fonts.py TOOL --out DIR   (writes into DIR)
"""

import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

from font_cutting import IPA, as_text, generator_main, options, printable_ascii, rename, shown_text

ASSETS = Path(__file__).resolve().parent.parent
# (source, family, file)
GOTHICS = [(IPA / "ipagp.ttf", "PanyonPGothic", "panyon_pgothic.ttf"),
           (IPA / "ipag.ttf", "PanyonGothic", "panyon_gothic.ttf")]
# The ideographs FreeType's auto-hinter measures a CJK face by: the characters whose tops and
# bottoms give its blue zones (the CJK top and bottom strings of FreeType's autofit data,
# the same in every FreeType since 2.5) and its standard characters for stroke widths. The
# Latin script's are printable ASCII, which every cut holds. The IPA fonts lack the
# simplified forms among them, as FreeType expects of some faces.
AUTOHINTER_IDEOGRAPHS = (
    "他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
    "个为人他以们你來個們到和大对對就我时時有来為要說说主些因它想意理生當看着置者自著裡过还进進過道還里面"
    "田囗")


def shown_characters(tool):
    """Every character the program can show, printable ASCII and the auto-hinter's ideographs."""
    return as_text(shown_text(tool) | printable_ascii() | set(AUTOHINTER_IDEOGRAPHS))


def same_glyph_characters(font, text):
    """The characters of the font that share a glyph with a character of the text."""
    cmap = font.getBestCmap()
    glyphs = {cmap[ord(c)] for c in text if ord(c) in cmap}
    return "".join(sorted(set(text) | {chr(code) for code, glyph in cmap.items() if glyph in glyphs}))


def build(tool, out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    text = shown_characters(tool)
    written = []
    for source, family, file_name in GOTHICS:
        font = TTFont(str(source), recalcTimestamp=False, recalcBBoxes=False)
        subsetter = subset.Subsetter(options())
        subsetter.populate(text=same_glyph_characters(font, text))
        subsetter.subset(font)
        rename(font, family, "A cut of %s (IPA Font License v1.0) holding the characters of ぱにょんげえむ." % source.stem)
        font.save(str(out_dir / file_name))
        written.append(out_dir / file_name)
    return written


if __name__ == "__main__":
    sys.exit(generator_main(__doc__, build, ASSETS / "fonts"))
