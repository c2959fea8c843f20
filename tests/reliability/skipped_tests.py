#!/usr/bin/env python3
"""Names each test that a CTest run skipped, with the reason the test gave, one line each:
"NAME: REASON". The names come from CTest's closing list of the tests that did not run; the
reason from the test's output in the run's log: the message of a GoogleTest skip (the line after
"...: Skipped"), else the last line the test wrote (a test that exits with 77 says why last).

Usage: skipped_tests.py CTEST_OUTPUT LAST_TEST_LOG
CTEST_OUTPUT is what ctest printed; LAST_TEST_LOG its BUILD/Testing/Temporary/LastTest.log."""

import re
import sys


def skipped(output):
    return re.findall(r"^\s*\d+ - (\S+) \(Skipped\)$", output, re.M)


def outputs(log):
    """Each test's output in the log, as lines, by the test's name."""
    found = {}
    for m in re.finditer(r"^\d+/\d+ Test: (\S+)\n.*?^Output:\n-+\n(.*?)^<end of output>$", log,
                         re.M | re.S):
        found[m.group(1)] = m.group(2).splitlines()
    return found


def reason(lines):
    for i, line in enumerate(lines[:-1]):
        if line.endswith(": Skipped") and lines[i + 1].strip():
            return lines[i + 1].strip()
    said = [line.strip() for line in lines if line.strip()]
    return said[-1] if said else "(the test gave no reason)"


def main():
    with open(sys.argv[1], errors="replace") as f:
        names = skipped(f.read())
    try:
        with open(sys.argv[2], errors="replace") as f:
            said = outputs(f.read())
    except FileNotFoundError:
        said = {}
    for name in names:
        print(f"{name}: {reason(said[name]) if name in said else '(not in the log)'}")


if __name__ == "__main__":
    main()
