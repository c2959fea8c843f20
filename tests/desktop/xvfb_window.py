#!/usr/bin/env python3
"""xvfb_window.py TALLYQUIN GRAB OUT.png: starts the program on a fresh Xvfb in an empty folder,
waits for its window to map with the caption "Tallyquin", then grabs it into OUT.png and checks
its colours (GRAB, the tool that does both). Ends the program it started."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402


def mapped(display):
    """What xwininfo says of the window captioned Tallyquin once it is viewable."""
    try:
        fields = display.info("-name", rig.TITLE)
    except rig.Failure:  # no such window yet
        return None
    return fields if fields.get("Map State") == "IsViewable" else None


def main():
    program, grab = (os.path.realpath(p) for p in sys.argv[1:3])
    out = os.path.abspath(sys.argv[3])
    with rig.Xvfb((1280, 800)) as display:
        tallyquin = rig.Tallyquin(program, display, prefix="tq-xvfb-")
        try:
            fields = rig.wait_for("a viewable window captioned Tallyquin",
                                  lambda: mapped(display), timeout=10, step=0.1)
            x, y, w, h = display.rect_of(fields)
            print(f"window Tallyquin mapped at {x},{y}, {w}x{h}", flush=True)
            time.sleep(0.5)  # let it finish painting
            return subprocess.run([grab, out, str(x), str(y), str(w), str(h)],
                                  env=display.env).returncode
        finally:
            tallyquin.stop()


if __name__ == "__main__":
    rig.main(main)
