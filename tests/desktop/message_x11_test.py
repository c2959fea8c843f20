#!/usr/bin/env python3
"""`tallyquin --message TEXT` on a real X server under openbox, as a launcher runs it to tell
what it could not do: a message box captioned Tallyquin comes, smaller than the window, and no
main window; Enter closes it and the program ends with status 0. It takes no folder: it comes
beside a program running in the same folder (no "already open"), and leaves no file behind.

Usage: message_x11_test.py TALLYQUIN
Exit 0 when all holds, 1 on a failure, 77 when Xvfb, xdotool, xwininfo or openbox is missing."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, wait_for  # noqa: E402

TEXT = "tallyquin-report-launch: итоги записаны, но страницу не открыть"


def main():
    rig.need("Xvfb", "xdotool", "xwininfo", "openbox")
    binary = os.path.realpath(sys.argv[1])
    display = rig.Xvfb(wm="openbox")
    running = message = None
    try:
        running = rig.Tallyquin(binary, display)
        window = running.window()
        _, _, window_width, window_height = display.client_rect(window)
        before = sorted(os.listdir(running.folder))

        message = subprocess.Popen([binary, "--message", TEXT], cwd=running.folder,
                                   env=display.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        box = wait_for("the message box", lambda: [w for w in display.visible() if w != window],
                       timeout=10)
        if len(box) != 1:
            raise Failure(f"windows beside the running one: {box}")
        _, _, width, height = display.client_rect(box[0])
        if width >= window_width and height >= window_height:
            raise Failure(f"a window of {width}x{height}, not a message box")
        if message.poll() is not None:
            raise Failure(f"it ended at once with status {message.returncode}")
        display.run(["xdotool", "windowactivate", "--sync", box[0], "key", "Return"])
        status = message.wait(timeout=10)
        said = message.stderr.read().decode("utf-8", "replace")
        if status != 0:
            raise Failure(f"status {status} after Enter: {said}")
        if sorted(os.listdir(running.folder)) != before:
            raise Failure(f"the folder holds {sorted(os.listdir(running.folder))}, "
                          f"before {before}")
        if running.proc.poll() is not None:
            raise Failure("the running program ended")
        print("ok: the message box came beside the running window, and Enter ended it")
        return 0
    finally:
        if message and message.poll() is None:
            message.kill()
            message.wait()
        if running:
            running.stop()
        display.close()


if __name__ == "__main__":
    rig.main(main)
