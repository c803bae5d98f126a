"""What the tests of the program's font cuts share: the characters the program says it can
show, the check that the committed cuts are what their generator makes today, and the
closing report."""

import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "assets" / "tools"))
import font_cutting  # noqa: E402


def shown_texts(tool):
    """(captions, help document) as sets of characters without line breaks, from panyon-shown-text."""
    captions, help_text = font_cutting.shown_texts(tool)
    return captions - set("\r\n"), help_text - set("\r\n")


def regenerated_differences(build, tool, folder, generator):
    """A problem for every file build(tool, scratch) writes that differs from the one in folder."""
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        for path in build(tool, pathlib.Path(scratch)):
            if path.read_bytes() != (folder / path.name).read_bytes():
                problems.append("%s is not what %s makes now: run it again" % (path.name, generator))
    return problems


def finish(what, problems):
    for problem in problems:
        print("FAIL " + problem)
    print("%s: %d passed, %d failed" % (what, 0 if problems else 1, len(problems)))
    sys.exit(1 if problems else 0)
