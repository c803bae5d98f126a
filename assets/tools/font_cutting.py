"""How the program's font cuts are made from installed fonts: the subsetting options they
share, the characters the program can show, and the names that make a cut a font of its own
(fontTools, from python3-fonttools)."""

import argparse
import json
import logging
import subprocess
from pathlib import Path

from fontTools import subset

# Debian's fonts-ipafont-gothic, which the gothic cuts are made from.
IPA = Path("/usr/share/fonts/opentype/ipafont-gothic")

# Name records that identify the face; all of them are replaced so that no language's
# record still names the font it was cut from.
IDENTITY_NAME_IDS = {1, 2, 3, 4, 6, 16, 17, 18, 21, 22}


def rename(font, family, description):
    """Names the cut as a font of its own, with a description of what it was cut from."""
    names = font["name"]
    names.names = [record for record in names.names if record.nameID not in IDENTITY_NAME_IDS]
    for name_id, text in ((1, family), (2, "Regular"), (3, family + " Regular"), (4, family), (6, family)):
        names.setName(text, name_id, 3, 1, 0x409)
    names.setName(description, 10, 3, 1, 0x409)


def options():
    """Subsetting that keeps every layout feature and name record, and the file's timestamp."""
    result = subset.Options()
    result.layout_features = ["*"]
    result.name_IDs = ["*"]
    result.name_languages = ["*"]
    result.notdef_outline = True
    result.recalc_timestamp = False
    return result


def shown_texts(tool):
    """What panyon-shown-text says the program can show, as two sets of characters: the
    captions, the HUD and the message boxes; the help document."""
    shown = json.loads(subprocess.run([str(tool)], check=True, capture_output=True).stdout.decode("utf-8"))
    return set("".join(shown["shown"])), set(shown["help"])


def shown_text(tool):
    """Every character panyon-shown-text says the program can show."""
    captions, help_text = shown_texts(tool)
    return captions | help_text


def printable_ascii():
    return {chr(c) for c in range(0x20, 0x7F)}


def as_text(characters):
    """The characters in order, without line breaks and tabs."""
    return "".join(sorted(c for c in characters if c not in "\r\n\t"))


def generator_main(description, build, default_out):
    """The command line of a generator that cuts fonts to the shown text: the native
    panyon-shown-text program to ask, and the folder to write into. Prints each file made."""
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool", type=Path, help="the native panyon-shown-text program")
    parser.add_argument("--out", type=Path, default=default_out)
    args = parser.parse_args()
    for path in build(args.tool, args.out):
        print("%s: %d bytes" % (path, path.stat().st_size))
    return 0
