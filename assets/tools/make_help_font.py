#!/usr/bin/python3
"""Writes fonts/help_brush.ttf, the brush lettering of the help window's document.

The help document is written in a brush-style face. The whole brush font is several
megabytes and laying the document out would page most of it into memory, so the program
carries a cut of it that holds only the characters the document uses (about 200), under
its own family name so that it never stands in for the installed font elsewhere.

The source is the public-domain Kouzan brush font (KouzanBrushFontGyousyo, Debian
package fonts-kouzan-mouhitsu); the cut is made with fontTools (python3-fonttools).
Run it again whenever the document's text changes:

    /usr/bin/python3 assets/tools/make_help_font.py            (rewrites assets/fonts/help_brush.ttf)
    /usr/bin/python3 assets/tools/make_help_font.py --out DIR  (writes DIR/help_brush.ttf)
"""

import argparse
import logging
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

from font_cutting import options as cutting_options
from font_cutting import rename

ASSETS = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ASSETS / "help"))
import make_help_rtf  # noqa: E402  (the document's text)

SOURCE_FONT = Path("/usr/share/fonts/truetype/kouzan-mouhitsu/kouzan-mouhitsu-gyosho.ttf")
FAMILY = "PanyonHelpBrush"
FILE_NAME = "help_brush.ttf"



def document_characters():
    characters = set("".join(make_help_rtf.LINES))
    characters.discard("\n")
    return "".join(sorted(characters))


def build(out_dir):
    options = cutting_options()
    options.drop_tables += ["mort"]  # an old layout table no renderer here reads
    font = TTFont(str(SOURCE_FONT), recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=document_characters())
    subsetter.subset(font)
    rename(font, FAMILY, "Characters of the ぱにょんげえむ help document, cut from the public-domain "
           "Kouzan brush font (KouzanBrushFontGyousyo).")
    out_dir.mkdir(parents=True, exist_ok=True)
    target = out_dir / FILE_NAME
    font.save(str(target))
    return target


def main():
    # The source font's creation date predates 1970 by the font's own reckoning; fontTools
    # warns of it on every load.
    logging.getLogger("fontTools.ttLib.tables._h_e_a_d").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, default=ASSETS / "fonts")
    args = parser.parse_args()
    target = build(args.out)
    print(f"{target}: {len(document_characters())} characters, {target.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
