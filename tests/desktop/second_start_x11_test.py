#!/usr/bin/env python3
"""A second start of the real program in the same folder, on a real X server under a window
manager, as a pupil makes it from the menu: the running window comes back to the front and
takes the focus, whether it was minimised or covered by another program's window that had the
focus; the second start opens no window of its own and ends with status 0; the running program
goes on, and its start button still starts a drill.

Usage: second_start_x11_test.py --wm openbox TALLYQUIN CONTROL_PLACES
Exit 0 when all holds, 1 on a failure, 77 when Xvfb, xdotool, xmessage or the window manager
is missing."""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, wait_for  # noqa: E402
from keeper_x11_test import Program, read_places  # noqa: E402


def second_start(display, binary, program, label):
    done = subprocess.run([binary], cwd=program.folder, env=program.env, timeout=20,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        raise Failure(f"{label}: the second start ended with status {done.returncode}")
    wait_for(f"{label}: the window back in front with the focus",
             lambda: display.viewable(program.wid) and
             display.active_window() == int(program.wid), timeout=5)
    if display.visible() != [program.wid]:
        raise Failure(f"{label}: windows after the second start: {display.visible()}")
    if program.proc.poll() is not None:
        raise Failure(f"{label}: the running program ended")
    print(f"ok: {label}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wm", required=True)
    parser.add_argument("tallyquin")
    parser.add_argument("control_places")
    args = parser.parse_args()
    rig.need("Xvfb", "xdotool", "xwininfo", "xprop", "xmessage", args.wm)
    binary = os.path.realpath(args.tallyquin)
    display = rig.Xvfb(wm=args.wm)
    program = cover = None
    try:
        program = Program(display, binary, read_places(args.control_places))
        display.run(["xdotool", "windowminimize", "--sync", program.wid])
        second_start(display, binary, program, "a minimised window")

        # Another program's window over it, holding the focus.
        cover = subprocess.Popen(["xmessage", "-name", "cover", "-geometry", "600x300+0+0",
                                  "another program"], env=display.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        covering = wait_for("the other window", lambda: display.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^cover$"], check=False).split())[0]
        display.run(["xdotool", "windowactivate", "--sync", covering])
        wait_for("the other window to take the focus",
                 lambda: display.active_window() == int(covering))
        second_start(display, binary, program, "a window covered by another program's")

        program.click("Command2")
        program.dialog()
        print("ok: the start button still starts a drill")
        return 0
    finally:
        if cover:
            cover.kill()
            cover.wait()
        if program:
            program.close()
        display.close()


if __name__ == "__main__":
    rig.main(main)
