#!/usr/bin/env python3
"""Folders set up the way schools set them up, with the real script driver as the pupil:

- a folder of mode 0300 (the pupil may write and enter it, not list it), the driver running as
  its owner "nobody" (setpriv): signing in keeps every row of the existing card, a drill adds
  one, and a second program there is told the folder is busy;
- a folder on which no lock can be taken at all (every flock fails with ENOLCK, through a
  preloaded library): two programs run side by side, as before, and the drills are recorded.

Usage: odd_folders.py DRIVER NO_LOCKS_LIBRARY
Exit 0 when all holds, 1 on a failure, 77 when not root."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, Live  # noqa: E402
from crash_loop import CARD  # noqa: E402
from real_faults import drill  # noqa: E402

NOBODY = 65534
BUSY = 'busy "Программа уже открыта в этой папке."'


def wrapper(base, name, prefix):
    """A driver started through `prefix` (a user change, a preloaded library)."""
    path = os.path.join(base, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + prefix + ' "$@"\n')
    os.chmod(path, 0o755)
    return path


def rows_of(folder):
    with open(os.path.join(folder, CARD), "rb") as f:
        return [line for line in f.read().decode("cp1251").split("\r\n")
                if line.startswith("<tr><td>") and "<td>From</td>" not in line]


def comment_of(row):
    return row.rsplit("<td>", 1)[1].split("</td>")[0]


def second_program(driver, folder):
    """A driver started beside one that runs: its status and first line."""
    done = subprocess.run([driver], cwd=folder, input=b"state\n", stdout=subprocess.PIPE,
                          timeout=30)
    lines = done.stdout.decode("utf-8").splitlines()
    return done.returncode, lines[:1]


def beside_a_running_one(driver, folder):
    first = Live(driver, folder)
    try:
        first.send("state")
        while first.read_line() != "end":
            pass
        return second_program(driver, folder)
    finally:
        first.kill()


def unlistable_folder(base, driver):
    as_nobody = wrapper(base, "as-nobody", "exec setpriv --reuid=%d --regid=%d --clear-groups %s"
                        % (NOBODY, NOBODY, driver))
    folder = os.path.join(base, "drop-box")
    os.mkdir(folder)
    os.chown(folder, NOBODY, NOBODY)
    os.chmod(folder, 0o700)
    for i in range(5):
        drill(as_nobody, folder, "row%d" % i)
    os.chmod(folder, 0o300)
    try:
        listing = subprocess.run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                                  "--clear-groups", "ls", folder], capture_output=True)
        if listing.returncode == 0:
            raise Failure("the pupil can list the folder")
        transcript = drill(as_nobody, folder, "sixth")
        told = [line for line in transcript if line.startswith("message ")]
        if any("Ла-а-а-адно" in line or "странный" in line for line in told):
            raise Failure("the pupil was told the card is new or strange: %r" % told)
        rows = rows_of(folder)
        if [comment_of(r) for r in rows] != ["row0", "row1", "row2", "row3", "row4", "sixth"]:
            raise Failure("the card after a drill in a folder of mode 0300: %r" % rows)
        print("ok: a folder of mode 0300: sign-in kept the 5 rows, the drill added the sixth")
        status, lines = beside_a_running_one(as_nobody, folder)
        if (status, lines) != (3, [BUSY]):
            raise Failure("a second program in a folder of mode 0300 gave %d %r"
                          % (status, lines))
        print("ok: a folder of mode 0300 holds one program at a time")
    finally:
        os.chmod(folder, 0o700)


def lockless_folder(base, driver, no_locks):
    # A sanitizer build's runtime need not come first for the library to stand in for flock.
    lockless = wrapper(base, "no-locks", "LD_PRELOAD=%s ASAN_OPTIONS=verify_asan_link_order=0 "
                       "exec %s" % (no_locks, driver))
    folder = os.path.join(base, "share")
    os.mkdir(folder)
    status, lines = beside_a_running_one(lockless, folder)
    if (status, lines) != (0, ["state"]):
        raise Failure("beside a running program on a folder without locks: %d %r"
                      % (status, lines))
    for comment in ("one", "two"):
        drill(lockless, folder, comment)
    if [comment_of(r) for r in rows_of(folder)] != ["one", "two"]:
        raise Failure("the drills on a folder without locks: %r" % rows_of(folder))
    print("ok: a folder that takes no locks runs two programs side by side, drills recorded")


def main():
    driver, no_locks = (os.path.abspath(p) for p in sys.argv[1:3])
    rig.need_root("becoming another user takes root")
    base = tempfile.mkdtemp(prefix="tq-odd-folders-")
    os.chmod(base, 0o755)
    try:
        unlistable_folder(base, driver)
        lockless_folder(base, driver, no_locks)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return 0


if __name__ == "__main__":
    rig.main(main)
