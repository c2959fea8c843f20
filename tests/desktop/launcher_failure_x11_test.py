#!/usr/bin/env python3
"""A launcher that cannot start the pupil's window, run from a menu on a real X server under
openbox: the class's folder is not there. The installed tallyquin-launch shows the failure in
the program's own message box, in Russian and naming what to do, waits for it to be closed,
and then ends with status 1 and its one line on standard error. Nothing is made in HOME.

Usage: launcher_failure_x11_test.py BUILD_DIR
Exit 0 when all holds, 1 on a failure, 77 when Xvfb, xdotool or openbox is missing."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, wait_for  # noqa: E402


def main():
    rig.need("Xvfb", "xdotool", "openbox")
    build = os.path.realpath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="tq-launcher-") as work:
        root = os.path.join(work, "root")
        subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], check=True,
                       env=dict(os.environ, DESTDIR=root), stdout=subprocess.DEVNULL)
        home = os.path.join(work, "home")
        os.mkdir(home)
        share = os.path.join(work, "srv", "tallyquin")
        conf = os.path.join(work, "tallyquin.conf")
        with open(conf, "w", encoding="utf-8") as f:
            f.write(f"pupil-folder = {share}/%u\n")
        word = (f"tallyquin-launch: Папка класса {share} не подключена: "
                "попросите администратора подключить её и начните снова")
        display = rig.Xvfb(wm="openbox")
        launcher = None
        try:
            env = dict(display.env, HOME=home, TALLYQUIN_CONF=conf)
            launcher = subprocess.Popen([os.path.join(root, "usr", "bin", "tallyquin-launch")],
                                        cwd="/", env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
            box = wait_for("the message box", display.visible, timeout=10)
            if len(box) != 1:
                raise Failure(f"windows captioned Tallyquin: {box}")
            pid = display.run(["xdotool", "getwindowpid", box[0]]).strip()
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().decode("utf-8").split("\0")[:-1]
            if argv[1:] != ["--message", word]:
                raise Failure(f"the window on screen is {argv}, not the message [{word}]")
            if launcher.poll() is not None:
                raise Failure(f"the launcher ended before the box was closed: {launcher.returncode}")
            display.run(["xdotool", "windowactivate", "--sync", box[0], "key", "Return"])
            status = launcher.wait(timeout=10)
            said = launcher.stderr.read().decode("utf-8", "replace")
            if status != 1:
                raise Failure(f"status {status}: {said}")
            if "no such folder" not in said:
                raise Failure(f"its line on standard error: {said}")
            if os.listdir(home):
                raise Failure(f"it made {os.listdir(home)} in HOME")
            print("ok: the launcher's failure came in a message box in Russian, then status 1")
            return 0
        finally:
            if launcher and launcher.poll() is None:
                launcher.kill()
                launcher.wait()
            display.close()


if __name__ == "__main__":
    rig.main(main)
