#!/usr/bin/env python3
"""Runs panyon-replay on the scripts of a case file and checks what it prints.

usage: check_replay.py TOOL CASES.json CASE

A case file holds {"cases": [CASE, ...]}; each case has:
  name          the case's name (ctest runs one case per test)
  script        the script as a list of lines, or
  script_file   a script file, relative to the case file
  exit          the expected exit status of the tool (default 0)
  stderr        text that standard error must contain; without it, standard error is empty
  lines         the number of output lines, when given
  expect        [{"at": I or "find": {...}, "fields": {...}}, ...]: the output line at
                index I (negative from the end), or the first line that holds every member
                of "find", must hold every member of "fields"
  count         [{"match": {...}, "equals": N}]: N output lines hold every member of match
  in_windows    true for the bad replays also played in the desktop's and the page's
                windows (tests/end_to_end/replay_test.py, tests/web/page_replay_test.py)

Matching: objects match when every expected member is present and matches; arrays match
element by element; whole numbers match exactly; other numbers match when they are the same
32-bit float (the tool prints floats with nine significant digits); booleans, strings and
null match only themselves.
"""

import json
import pathlib
import struct
import subprocess
import sys


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def mismatch(actual, expected, path):
    """The first place where actual does not hold expected, or None."""
    if isinstance(expected, dict):
        if not isinstance(actual, dict):
            return f"{path}: expected an object, got {actual!r}"
        for key, value in expected.items():
            if key not in actual:
                return f"{path}.{key}: missing"
            found = mismatch(actual[key], value, f"{path}.{key}")
            if found:
                return found
        return None
    if isinstance(expected, list):
        if not isinstance(actual, list) or len(actual) != len(expected):
            return f"{path}: expected {expected!r}, got {actual!r}"
        for i, (a, e) in enumerate(zip(actual, expected)):
            found = mismatch(a, e, f"{path}[{i}]")
            if found:
                return found
        return None
    if isinstance(expected, bool) or expected is None or isinstance(expected, str):
        same = type(actual) is type(expected) and actual == expected
    elif isinstance(expected, (int, float)) and isinstance(actual, (int, float)) and not isinstance(actual, bool):
        if isinstance(expected, int) and isinstance(actual, int):
            same = actual == expected
        else:
            same = single(actual) == single(expected)
    else:
        same = False
    return None if same else f"{path}: expected {expected!r}, got {actual!r}"


def run_case(tool, case_file, case):
    if "script_file" in case:
        script = (case_file.parent / case["script_file"]).read_text(encoding="utf-8")
    else:
        script = "".join(line + "\n" for line in case["script"])
    run = subprocess.run([tool], input=script.encode("utf-8"), capture_output=True, timeout=50)
    out = run.stdout.decode("utf-8")
    err = run.stderr.decode("utf-8")
    problems = []

    if run.returncode != case.get("exit", 0):
        problems.append(f"exit status {run.returncode}, expected {case.get('exit', 0)}")
    if "stderr" in case:
        if case["stderr"] not in err:
            problems.append(f"standard error {err!r} lacks {case['stderr']!r}")
    elif err:
        problems.append(f"unexpected standard error {err!r}")

    try:
        lines = [json.loads(text) for text in out.splitlines()]
    except json.JSONDecodeError as error:
        return problems + [f"output is not one JSON object a line: {error}"]
    if "lines" in case and len(lines) != case["lines"]:
        problems.append(f"{len(lines)} output lines, expected {case['lines']}")

    for i, check in enumerate(case.get("expect", [])):
        if "at" in check:
            at = check["at"]
            if not -len(lines) <= at < len(lines):
                problems.append(f"expect[{i}]: no output line {at}")
                continue
            line, where = lines[at], f"output line {at}"
        else:
            found = [n for n, line in enumerate(lines) if mismatch(line, check["find"], "") is None]
            if not found:
                problems.append(f"expect[{i}]: no output line holds {check['find']!r}")
                continue
            line, where = lines[found[0]], f"output line {found[0]}"
        wrong = mismatch(line, check["fields"], "")
        if wrong:
            problems.append(f"expect[{i}] ({where}){wrong}")

    for i, check in enumerate(case.get("count", [])):
        n = sum(1 for line in lines if mismatch(line, check["match"], "") is None)
        if n != check["equals"]:
            problems.append(f"count[{i}]: {n} lines hold {check['match']!r}, expected {check['equals']}")
    return problems


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    tool, case_file, name = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    cases = [c for c in json.loads(case_file.read_text(encoding="utf-8"))["cases"] if c["name"] == name]
    if len(cases) != 1:
        sys.exit(f"{case_file}: no single case named {name!r}")
    problems = run_case(tool, case_file, cases[0])
    for problem in problems:
        print(f"{name}: {problem}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
