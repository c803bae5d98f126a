#!/usr/bin/env python3
"""The WebAssembly build shows the same text as the native one: panyon-shown-text run under
Node prints byte for byte what the native program prints (the windows' and controls'
captions, the HUD, the message boxes, and the help document, which the WebAssembly build
reads through its own C library's code page 932).

usage: same_shown_text.py NATIVE_TOOL WASM_TOOL_JS
"""

import json
import subprocess
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    native = subprocess.run([sys.argv[1]], check=True, capture_output=True).stdout
    wasm = subprocess.run(["node", sys.argv[2]], check=True, capture_output=True).stdout
    shown = json.loads(native.decode("utf-8"))
    problems = []
    if wasm != native:
        theirs = json.loads(wasm.decode("utf-8"))
        for key in ("shown", "help"):
            if theirs.get(key) != shown[key]:
                problems.append("the WebAssembly build's %s differs: %r" % (key, str(theirs.get(key))[:300]))
    if "\ufffd" in shown["help"] or "ぱにょんげえむ" not in shown["help"]:
        problems.append("the help document does not read as Japanese text")
    for problem in problems:
        print("FAIL " + problem)
    print("shown text: %d passed, %d failed" % (0 if problems else 1, len(problems)))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
