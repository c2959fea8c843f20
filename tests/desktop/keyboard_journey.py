#!/usr/bin/env python3
"""keyboard_journey.py TALLYQUIN: a pupil without a mouse, on a real X server under a
window manager (openbox, on an Xvfb of its own): only key events, sent by xdotool to whatever
window has the focus. Sets the counts, ticks the minus box, saves, signs in with the sign-in key,
runs a drill of 3 problems, answers each, comments, and then finds the bytes in zolv.cfg and the
row on the card. Every window met must offer no maximise. Ends the program it started."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402

checks = rig.Checks()
check = checks.check


def run(*command):
    return subprocess.run(command, capture_output=True, text=True).stdout.strip()


def active():
    out = run("xdotool", "getactivewindow")
    return int(out) if out.isdigit() else None


def name_of(window):
    return run("xdotool", "getwindowname", str(window))


def key(*keys):
    # Key events only, to the window that has the focus: no pointer is moved or clicked.
    subprocess.run(["xdotool", "key", "--delay", "30", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


class Journey:
    def __init__(self, display, program):
        self.program = rig.Tallyquin(program, display, prefix="tq-keys-", stdout=None,
                                     stderr=None)
        self.work = self.program.folder
        self.main = None
        self.dialog = None
        self.dialogs = 0

    def start(self):
        self.main = rig.wait_for(
            "the active window Tallyquin",
            lambda: active() if name_of(active() or 0) == "Tallyquin" else None, timeout=15)
        self.check_no_maximise(self.main, "the main window")
        time.sleep(0.3)  # the first paint

    def check_no_maximise(self, window, what):
        actions = run("xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS")
        check("_NET_WM_ACTION_CLOSE" in actions and "MAXIMIZE" not in actions,
              f"{what} offers no maximise ({actions.split('=')[-1].strip()})")

    def expect_dialog(self, title):
        """Waits for a new dialog to take the focus and checks its title and frame."""
        previous = self.dialog
        window = rig.wait_for(
            f"a dialog {title!r}",
            lambda: (lambda w: w if w not in (None, self.main, previous) else None)(active()),
            timeout=15)
        self.dialog = window
        self.dialogs += 1
        check(name_of(window) == title, f"dialog {self.dialogs} is titled {title!r} "
                                        f"({name_of(window)!r})")
        self.check_no_maximise(window, f"dialog {self.dialogs}")
        return window

    def expect_main(self):
        rig.wait_for("the focus back in the main window",
                     lambda: active() == self.main, timeout=15)
        time.sleep(0.1)

    def close(self):
        self.program.stop()


def main():
    # xdotool, run without an environment of its own, finds the display in the test's.
    display = rig.Xvfb((1280, 800), wm="openbox", bus=True)
    display.enter()
    try:
        return journey(display, os.path.realpath(sys.argv[1]))
    finally:
        display.close()


def journey(display, program):
    j = Journey(display, program)
    try:
        j.start()
        # The focus starts in the digits field. Tab selects each field's text, so a digit typed
        # after it replaces the text.
        key("Tab")
        type_text("2")  # pairs
        key("Tab")
        type_text("3")  # problems
        key("shift+Tab", "shift+Tab")
        type_text("1")  # digits
        # On to the minus box: pairs, problems, save, start, places, display, minus.
        key("Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab")
        key("space")
        # Back past the display, the places and the start button to the save button, and press
        # it; the settings file holds the six settings.
        key("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")
        key("space")
        time.sleep(0.3)
        cfg = os.path.join(j.work, "zolv.cfg")
        data = open(cfg, "rb").read() if os.path.exists(cfg) else b""
        check(data == b"efgded\r\nvusk\r\n", f"zolv.cfg holds the settings ({data!r})")
        check(active() == j.main, "saving opened nothing")

        # Sign in with the key: the prompt offers the tag selected; a new card is made.
        key("F2")
        j.expect_dialog("Tallyquin")
        type_text("Petrov")
        key("Return")
        j.expect_dialog("Tallyquin")  # the new card's message
        key("Return")
        j.expect_main()

        # The focus is still on the save button: Tab to the start button and press it.
        key("Tab", "space")
        for problem in range(1, 4):
            j.expect_dialog("Tallyquin")  # the answer prompt, "0" selected
            type_text("7")
            key("Return")
            j.expect_dialog("zolv")  # the verdict
            key("Return")
        j.expect_dialog("zolv")  # the summary
        key("Return")
        j.expect_dialog("Tallyquin")  # the comment, "Usual day" selected
        type_text("keys only")
        key("Return")
        j.expect_main()
        time.sleep(0.3)

        card = os.path.join(j.work, "Petrov.xls")
        text = open(card, "rb").read().decode("cp1251") if os.path.exists(card) else ""
        row = re.search(r"<tr><td>[^<]*</td><td>3</td><td>2</td><td>1</td><td>1</td><td>[^<]*</td>"
                        r"<td>3</td><td>[^<]*</td><td>[^<]*</td><td>[^<]*</td><td>keys only</td>"
                        r"</tr>", text)
        check(row is not None, "the card holds the drill's row: 3 problems, 2 pairs, 1 digit, "
                               "minus, the comment")
        check(j.dialogs == 10, f"ten dialogs met ({j.dialogs})")
    finally:
        j.close()
    return checks.status()


if __name__ == "__main__":
    rig.main(main)
