#!/usr/bin/python3
"""Writes the page's fonts into platform/web/site/fonts/: the two gothic faces cut to the
characters the program and its page can show, and the help document's brush lettering.

The design's "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" are drawn on the desktop with IPAPGothic
and IPAGothic (Debian package fonts-ipafont-gothic); the page ships cuts of the same two
fonts as WOFF2 under names of their own (PanyonPGothic, PanyonGothic), as the IPA Font
License asks of a derived font, with the licence beside them (LICENSE-IPAfont.txt). The
brush face of the help document is the program's own cut of the public-domain Kouzan
brush font (assets/fonts/help_brush.ttf, PanyonHelpBrush), shipped as WOFF2.

The characters: every printable ASCII character, everything that panyon-shown-text prints
(the windows' captions, the controls' captions as designed and as the battle writes them,
the message boxes, the help document) and every non-ASCII character of the page's own
files. Run it again when any of them changes (fontTools and Brotli, from python3-fonttools
and python3-brotli):

    /usr/bin/python3 platform/web/tools/make_web_fonts.py build/tests/panyon-shown-text
    /usr/bin/python3 platform/web/tools/make_web_fonts.py TOOL --out DIR   (writes into DIR)

To put the original fonts back in place of the cuts, install fonts-ipafont-gothic and
serve /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf and ipag.ttf under the names of
the cuts (page.js loads fonts/panyon-pgothic.woff2 and fonts/panyon-gothic.woff2).
"""

import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

WEB = Path(__file__).resolve().parent.parent
REPO = WEB.parent.parent
# The desktop's cuts are made from the same fonts and the same text, named and subset the same way.
sys.path.insert(0, str(REPO / "assets" / "tools"))
from font_cutting import IPA, as_text, generator_main, printable_ascii, rename, shown_text  # noqa: E402
from font_cutting import options as cutting_options  # noqa: E402

SITE = WEB / "site"
IPA_COPYRIGHT = Path("/usr/share/doc/fonts-ipafont-gothic/copyright")
HELP_BRUSH = REPO / "assets" / "fonts" / "help_brush.ttf"
# (source, family, file)
GOTHICS = [(IPA / "ipagp.ttf", "PanyonPGothic", "panyon-pgothic.woff2"),
           (IPA / "ipag.ttf", "PanyonGothic", "panyon-gothic.woff2")]
BRUSH_FILE = "panyon-help-brush.woff2"
LICENCE_FILE = "LICENSE-IPAfont.txt"


def page_characters():
    """Non-ASCII characters of the page's own files (its texts and the touch help)."""
    found = set()
    for path in sorted(SITE.iterdir()):
        if path.suffix in (".html", ".js", ".css"):
            found.update(c for c in path.read_text(encoding="utf-8") if ord(c) > 0x7E)
    return found


def gothic_characters(tool):
    return as_text(printable_ascii() | shown_text(tool) | page_characters())


def options():
    result = cutting_options()
    result.flavor = "woff2"
    return result


def ipa_licence():
    """The IPA Font License as the Debian package ships it."""
    lines = IPA_COPYRIGHT.read_text(encoding="utf-8").splitlines()
    # The licence's own paragraph: "License: IPA-1" with the text indented below it.
    start = next(i for i, line in enumerate(lines) if line == "License: IPA-1" and lines[i + 1].startswith(" "))
    body = []
    for line in lines[start + 1:]:
        if line.startswith("License:") or (line and not line.startswith(" ")):
            break
        body.append("" if line.strip() == "." else line[1:])
    return "\n".join(body).rstrip() + "\n"


def build(tool, out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    text = gothic_characters(tool)
    written = []
    for source, family, file_name in GOTHICS:
        font = TTFont(str(source), recalcTimestamp=False)
        subsetter = subset.Subsetter(options())
        subsetter.populate(text=text)
        subsetter.subset(font)
        # Lines as the desktop lays them out: below the baseline as far as the Windows
        # descent reaches, which the desktop's text engine uses and a browser would not.
        font["hhea"].descent = -font["OS/2"].usWinDescent
        font["hhea"].lineGap = 0
        rename(font, family, "A cut of %s (IPA Font License v1.0) holding the characters of ぱにょんげえむ's "
               "page." % source.stem)
        font.flavor = "woff2"
        font.save(str(out_dir / file_name))
        written.append(out_dir / file_name)
    brush = TTFont(str(HELP_BRUSH), recalcTimestamp=False)
    brush.flavor = "woff2"
    brush.save(str(out_dir / BRUSH_FILE))
    written.append(out_dir / BRUSH_FILE)
    licence = ("The fonts panyon-pgothic.woff2 (PanyonPGothic) and panyon-gothic.woff2 (PanyonGothic) are\n"
               "derived programs of IPAPGothic (ipagp.ttf) and IPAGothic (ipag.ttf), cut to the characters\n"
               "of the page by platform/web/tools/make_web_fonts.py, and are licensed under the IPA Font\n"
               "License Agreement v1.0 below. The original fonts are in Debian's fonts-ipafont-gothic.\n"
               "panyon-help-brush.woff2 is the program's cut of the public-domain Kouzan brush font.\n\n")
    (out_dir / LICENCE_FILE).write_text(licence + ipa_licence(), encoding="utf-8")
    written.append(out_dir / LICENCE_FILE)
    return written


if __name__ == "__main__":
    sys.exit(generator_main(__doc__, build, SITE / "fonts"))
