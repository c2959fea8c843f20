#!/usr/bin/env python3
"""One program per folder, across both hosts: the desktop program `tallyquin` (on the offscreen
platform) and the script driver.

- With a desktop program running in a folder, a second desktop start there brings the running
  window forward and ends at once (status 0), and the running one goes on.
- A script driver started there is told busy (status 3) and runs nothing.
- The lock is the kernel's: once the running program is killed (SIGKILL), a new start in the
  folder works at once.
- A driver in another folder is not kept out.
- Two starts at once (a double click): one runs, the other brings it forward and ends.

Usage: single_instance.py TALLYQUIN DRIVER. Exit status 0 when all holds.
"""

import errno
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure  # noqa: E402

BUSY = 'busy "Программа уже открыта в этой папке."'
WAIT = 10.0
LOCK_FILE = ".zolv.lock"


def folder_taken(folder):
    """Whether a program holds the folder's lock."""
    try:
        fd = os.open(os.path.join(folder, LOCK_FILE), os.O_RDWR)
    except FileNotFoundError:
        return False
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except OSError as e:
        if e.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
            return True
        raise
    finally:
        os.close(fd)


def desktop(program, folder):
    """The window's program on the offscreen platform in `folder`."""
    return rig.Tallyquin(program, folder=folder)


def script(driver, folder, text="state\n"):
    result = subprocess.run([driver], cwd=folder, input=text.encode(), stdout=subprocess.PIPE,
                            env=rig.clean_env(), timeout=WAIT)
    return result.returncode, result.stdout.decode("utf-8").splitlines()


def check(program, driver, folder, other):
    first = desktop(program, folder)
    try:
        rig.wait_for("the first program to take the folder", lambda: folder_taken(folder),
                     timeout=WAIT)
        second = desktop(program, folder)
        try:
            status = second.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("a second desktop start did not end")
        finally:
            second.stop()
        if status != 0:
            raise Failure("a second desktop start ended with status %d" % status)
        if first.proc.poll() is not None:
            raise Failure("the running program ended when a second one started")
        status, lines = script(driver, folder)
        if (status, lines) != (3, [BUSY]):
            raise Failure("the driver beside a running program gave %d %r" % (status, lines))
        status, lines = script(driver, other)
        if status != 0 or lines[:1] != ["state"]:
            raise Failure("the driver in another folder gave %d %r" % (status, lines[:2]))
    finally:
        first.stop()
    # The kernel has dropped the lock with the process: a start works at once.
    status, lines = script(driver, folder)
    if status != 0 or lines[:1] != ["state"]:
        raise Failure("after the running program was killed, the driver gave %d %r"
                      % (status, lines[:2]))


def double_start(program, folder, rounds=10):
    """Two starts at once, as a double click makes them: whichever takes the folder keeps
    running and the other brings it forward and ends with status 0, even when it comes while
    the first is still starting and not yet listening."""
    for _ in range(rounds):
        both = [desktop(program, folder), desktop(program, folder)]
        try:
            deadline = time.monotonic() + WAIT
            while all(p.proc.poll() is None for p in both) and time.monotonic() < deadline:
                time.sleep(0.01)
            ended = [p.proc for p in both if p.proc.poll() is not None]
            if len(ended) != 1:
                raise Failure("of two starts at once, %d ended" % len(ended))
            if ended[0].returncode != 0:
                raise Failure("of two starts at once, one ended with status %d"
                              % ended[0].returncode)
        finally:
            for p in both:
                p.stop()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, driver = (os.path.abspath(p) for p in sys.argv[1:])
    base = tempfile.mkdtemp(prefix="tallyquin-single-")
    folder, other = os.path.join(base, "pupils"), os.path.join(base, "other")
    os.makedirs(folder)
    os.makedirs(other)
    try:
        check(program, driver, folder, other)
        double_start(program, folder)
        leftovers = set(os.listdir(folder)) - {LOCK_FILE}
        if leftovers:
            raise Failure("the guard left files in the folder: %r" % sorted(leftovers))
        if os.path.getsize(os.path.join(folder, LOCK_FILE)) != 0:
            raise Failure("the lock file holds something")
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("single instance: a second start brought the first forward, the driver was told "
          "busy, the lock went with a killed program, no file left but the empty lock file")
    return 0


if __name__ == "__main__":
    rig.main(main)
