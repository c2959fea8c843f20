"""What the scripted tests of the real program share: checks that are counted and printed as
they run, waiting for something to come, and the exit status at the end."""

import sys
import time

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def wait_for(find, what, timeout=15.0):
    """The first true value `find` gives before `timeout` seconds; leaves the test when none."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.05)
    raise SystemExit(f"FAIL {what} did not come")


def status():
    if failures:
        print(f"{len(failures)} checks failed", file=sys.stderr)
        return 1
    return 0
