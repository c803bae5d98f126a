#!/usr/bin/env python3
"""The replay tool's standard input and output: a read or a write that fails, a reader that
goes away and input that never ends are errors, each with one line on standard error and its
exit status, never a success and never a signal.

usage: streams_test.py TOOL [WASM_TOOL_JS]

With the WebAssembly tool given too, both must end every case alike: the same status and
the same standard error. A closed standard input or output is tried on the native tool only:
Node puts /dev/null in the place of a closed descriptor before the tool starts, so there the
tool cannot tell (the README says so).
"""

import os
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.abspath(__file__))
LONGEST_LINE = 16 << 20
LONGEST_SCRIPT = 32 << 20
TIMEOUT = 300
# The status of a read or write of the standard streams that failed.
STREAM_FAILED = 5


def long_output_script():
    """A battle of two thousand steps: megabytes of step lines, more than any pipe holds."""
    lines = ["click Form3 Command1(0)"]
    lines += ["rand " + " ".join(["0.5"] * 100)] * 200
    lines += ["wait 51"] * 2000
    return "".join(line + "\n" for line in lines).encode()


def run(command, stdin=None, stdout=None, script=None):
    """Runs the tool; returns (status, standard error)."""
    done = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, input=script,
                          timeout=TIMEOUT)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def with_closed(command, descriptor, script=b""):
    """Runs the tool with standard input (0) or output (1) closed; the script, if any, comes
    through standard input when that is the open one."""
    shell = 'exec "$@" %s' % ("<&-" if descriptor == 0 else ">&-")
    return run(["sh", "-c", shell, "sh"] + command, script=None if descriptor == 0 else script)


def broken_pipe(command):
    """The reader of standard output takes one byte and goes."""
    read_end, write_end = os.pipe()
    tool = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.PIPE)
    os.close(write_end)
    feeder = threading.Thread(target=lambda: (tool.stdin.write(long_output_script()), tool.stdin.close()))
    feeder.start()
    os.read(read_end, 1)
    os.close(read_end)
    err = tool.stderr.read()
    status = tool.wait(timeout=TIMEOUT)
    feeder.join()
    return status, err.decode("utf-8", "replace")


def endless(command, line):
    """Standard input is the same line for ever (until the tool stops reading)."""
    tool = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def feed():
        chunk = line * (65536 // len(line) + 1)
        try:
            while True:
                tool.stdin.write(chunk)
        except (BrokenPipeError, ValueError):
            pass

    feeder = threading.Thread(target=feed, daemon=True)
    feeder.start()
    err = tool.stderr.read()
    status = tool.wait(timeout=TIMEOUT)
    return status, err.decode("utf-8", "replace")


def cases(command):
    """(name, (status, standard error), expected status, the one line expected)."""
    script = long_output_script()
    with open("/dev/full", "wb") as full:
        yield ("standard output full", run(command, stdout=full, script=script), STREAM_FAILED,
               "panyon-replay: could not write standard output: no space is left on the device")
    folder = os.open(ROOT, os.O_RDONLY | os.O_DIRECTORY)
    try:
        yield ("standard input a folder", run(command, stdin=folder, stdout=subprocess.DEVNULL), STREAM_FAILED,
               "panyon-replay: could not read standard input: it is a folder")
    finally:
        os.close(folder)
    yield ("the reader goes away", broken_pipe(command), STREAM_FAILED,
           "panyon-replay: could not write standard output: the reader has gone (broken pipe)")
    with open("/dev/zero", "rb") as zeros:
        yield ("endless input of one line", run(command, stdin=zeros, stdout=subprocess.DEVNULL), 2,
               "panyon-replay: line 1: the line is longer than %d bytes, the most a line may hold" % LONGEST_LINE)
    status, err = endless(command, b"wait 1\n")
    # Seven bytes a line: the line that would pass the limit is the one after the last whole one.
    yield ("endless input of short lines", (status, err), 2,
           "panyon-replay: line %d: the script goes on past %d bytes (empty lines not counted), the most the "
           "tool reads" % (LONGEST_SCRIPT // 7 + 1, LONGEST_SCRIPT))
    longest = b"#" + b"x" * (LONGEST_LINE - 1) + b"\n"
    yield ("a line of the longest length", run(command, script=longest, stdout=subprocess.DEVNULL), 0, None)
    yield ("a line one byte longer", run(command, script=b"wait 1\n#" + longest, stdout=subprocess.DEVNULL), 2,
           "panyon-replay: line 2: the line is longer than %d bytes, the most a line may hold" % LONGEST_LINE)


def closed_cases(command):
    yield ("standard output closed", with_closed(command, 1, long_output_script()), STREAM_FAILED,
           "panyon-replay: could not write standard output: it is closed")
    yield ("standard input closed", with_closed(command, 0), STREAM_FAILED,
           "panyon-replay: could not read standard input: it is closed")


def check(results):
    failures = 0
    for name, (status, err), expected_status, expected_line in results:
        problems = []
        if status != expected_status:
            problems.append("exit status %d, not %d" % (status, expected_status))
        expected_err = "" if expected_line is None else expected_line + "\n"
        if err != expected_err:
            problems.append("standard error %r, not %r" % (err[:300], expected_err))
        print("%s: %s" % (name, "; ".join(problems) if problems else "ok"))
        failures += bool(problems)
    return failures


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    native = [sys.argv[1]]
    print("native tool:")
    native_results = list(cases(native)) + list(closed_cases(native))
    failures = check(native_results)
    if len(sys.argv) == 3:
        print("WebAssembly tool:")
        wasm_results = list(cases(["node", sys.argv[2]]))
        failures += check(wasm_results)
        for (name, native_run, _, _), (_, wasm_run, _, _) in zip(native_results, wasm_results):
            if native_run != wasm_run:
                print("%s: the two tools end differently: native %r, WebAssembly %r" % (name, native_run, wasm_run))
                failures += 1
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
