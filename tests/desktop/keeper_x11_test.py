#!/usr/bin/env python3
"""The window keeper of the real program on a real X server, driven from outside as a pupil or
a window manager would: the window is moved past the screen's right limit, its bottom limit or
both (far, or by a single pixel; by a request as a window manager makes one, by a drag of the
title bar under a window manager, and while a drill's answer prompt is open), the screen
shrinks under it, or the screen is too small for it to fit. It must come to rest in place, and
then the start button must start a drill (its answer prompt opens) and the name label must open
the sign-in prompt.

Usage: keeper_x11_test.py [--wm openbox] TALLYQUIN CONTROL_PLACES
CONTROL_PLACES is the tool that prints each control's place in the client area. Exit 0 when
every case passes, 1 on a failure, 77 when Xvfb, xdotool, xrandr or the window manager is
missing."""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, wait_for  # noqa: E402

SCREEN_W, SCREEN_H = 1280, 1024
TWIPS_PER_PIXEL = 15  # at 96 DPI
BOTTOM_MARGIN_TWIPS = 2000
PROMPT_OFFSET_PIXELS = 3450 // TWIPS_PER_PIXEL  # the answer prompt stands this far below the window
SIGN_IN_PROMPT_AT = (0, 3600 // TWIPS_PER_PIXEL)  # the sign-in prompt's place on the screen


class Program(rig.Tallyquin):
    """The real tallyquin in a folder of its own, its main window found, and moved once to learn
    where a move request puts the frame."""

    # Whether to wait for the window to stand still once shown and keep where it opened.
    RECORD_OPENING = False

    def __init__(self, display, binary, places):
        super().__init__(binary, display, prefix="tq-keeper-")
        self.d = display
        self.places = places
        try:
            # The window shows within a second. Under the sanitized suite on every core it once
            # did not come within ten; the wait is longer, and a failure says how the program
            # stood.
            self.wid = self.window(timeout=30, find=lambda: self.main_windows()[:1])
            self.opened_at = self.settled()[:2] if self.RECORD_OPENING else None
            # The place the frame takes for a move request of 0, 0 (a manager may shift it).
            self.move_request(100, 100)
            fx, fy, _, _ = wait_for("the first move", lambda: self.settled())
            self.shift = (fx - 100, fy - 100)
        except Failure:
            self.close()
            raise

    def main_windows(self):
        """The shown windows that may be the program's main window."""
        return self.new_windows()

    def close(self):
        self.stop()
        if self.d.visible():  # nothing of this run may stay on the screen
            wait_for("the windows to go", lambda: not self.d.visible())

    def move_request(self, x, y):
        self.d.run(["xdotool", "windowmove", self.wid, str(x), str(y)])

    def move_frame_to(self, x, y):
        """Asks for the frame's top-left corner to stand at x, y, as a window manager would."""
        self.move_request(x - self.shift[0], y - self.shift[1])

    def settled(self, quiet=0.4, timeout=15):
        """The frame's rectangle once it has stood still for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = self.d.frame_rect(self.wid)
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now
            time.sleep(0.02)
        raise Failure(f"the window never came to rest (last at {last})")

    def limits(self):
        """The greatest frame left and top in place, in whole pixels."""
        _, _, w, h = self.d.frame_rect(self.wid)
        screen_w, screen_h = self.d.size
        right = screen_w - w
        bottom = (screen_h * TWIPS_PER_PIXEL - h * TWIPS_PER_PIXEL - BOTTOM_MARGIN_TWIPS) // TWIPS_PER_PIXEL
        return right, bottom

    def click(self, control):
        cx, cy, cw, ch = self.places[control]
        x, y, _, _ = self.d.client_rect(self.wid)
        self.d.run(["xdotool", "mousemove", str(x + cx + cw // 2), str(y + cy + ch // 2),
                    "click", "1"])

    def dialog(self, timeout=3.0):
        """The one dialog open over the window, waited for."""
        found = wait_for("a dialog", lambda: [w for w in self.d.visible() if w != self.wid],
                         timeout=timeout)
        if len(found) != 1:
            raise Failure(f"{len(found)} dialogs open")
        return found[0]

    def no_dialog(self):
        wait_for("the dialogs to close", lambda: self.d.visible() == [self.wid])

    def key(self, dialog, key):
        self.d.run(["xdotool", "windowfocus", "--sync", dialog], check=False)
        self.d.run(["xdotool", "key", "--clearmodifiers", key])

    def abandon_drill(self, prompt):
        """Cancel on the answer prompt, then Yes on the question whether to stop the drill (No is
        its default: Tab to Yes, then Space)."""
        self.key(prompt, "Escape")
        question = wait_for("the question", lambda: [w for w in self.d.visible()
                                                    if w not in (self.wid, prompt)])[0]
        self.key(question, "Tab")
        self.key(question, "space")
        self.no_dialog()


def check_in_place(program, moved_right, moved_down, label):
    fx, fy, _, _ = program.settled()
    right, bottom = program.limits()
    if fx > right or fy > bottom:
        raise Failure(f"{label}: at rest at {fx},{fy}, past the limits {right},{bottom}")
    # Brought back to the limit it was past, not left elsewhere.
    if moved_right and fx < right - 2:
        raise Failure(f"{label}: left at {fx}, short of the right limit {right}")
    if moved_down and fy < bottom - 2:
        raise Failure(f"{label}: top at {fy}, short of the bottom limit {bottom}")


def dialog_at(program, dialog, x, y):
    """Whether the dialog's frame stands where the program asked for it; a window manager may
    push a dialog that would stick out back onto the screen."""
    px, py, w, h = program.d.frame_rect(dialog)
    if program.d.wm:
        screen_w, screen_h = program.d.size
        x, y = max(0, min(x, screen_w - w)), max(0, min(y, screen_h - h))
    return abs(px - x) <= 2 and abs(py - y) <= 2


def check_controls_work(program, label):
    """Command2 starts a drill (the answer prompt opens below the window) and Label4 opens the
    sign-in prompt."""
    fx, fy, _, _ = program.d.frame_rect(program.wid)
    program.click("Command2")
    try:
        prompt = program.dialog()
    except Failure:
        raise Failure(f"{label}: a click on the start button opened no answer prompt")
    if not dialog_at(program, prompt, fx, fy + PROMPT_OFFSET_PIXELS):
        raise Failure(f"{label}: the dialog at {program.d.frame_rect(prompt)[:2]} is no answer "
                      f"prompt of the window at {fx},{fy}")
    program.abandon_drill(prompt)
    program.click("Label4")
    try:
        sign_in = program.dialog()
    except Failure:
        raise Failure(f"{label}: a click on the name label opened no sign-in prompt")
    if not dialog_at(program, sign_in, *SIGN_IN_PROMPT_AT):
        raise Failure(f"{label}: the dialog at {program.d.frame_rect(sign_in)[:2]} is no sign-in "
                      "prompt")


def picture_top(display, window, share=45):
    """The upper part of a window's picture (a prompt's text and problem line, above its field
    and its blinking cursor), as raw pixels."""
    return subprocess.run(["import", "-window", str(window), "-gravity", "North", "-crop",
                           f"100%x{share}%+0+0", "+repage", "rgb:-"], env=display.env,
                          capture_output=True, check=True).stdout


def check_focus_comes_back(program, label):
    """The focus on the start button, the window moved past both limits: once the keeper has
    brought it back, Space on the button starts a drill (with the focus moved on to the places
    field it would type a blank there)."""
    for _ in range(4):  # Text5, Text6, Text7, Command1, Command2
        program.key(program.wid, "Tab")
    program.move_frame_to(1000, 950)
    check_in_place(program, True, True, label)
    time.sleep(0.2)  # the tick that gives the buttons back
    program.key(program.wid, "space")
    try:
        prompt = program.dialog()
    except Failure:
        raise Failure(f"{label}: Space after the keeper's return opened no prompt: the focus "
                      "left the start button")
    program.abandon_drill(prompt)


def check_emptied_answer_keeps_drill(program, label):
    """An emptied answer, Enter, and Enter again on the question: the prompt is back, showing
    the same problem, and the drill goes on."""
    program.click("Command2")
    prompt = program.dialog()
    time.sleep(0.3)  # drawn
    before = picture_top(program.d, prompt)
    program.key(prompt, "BackSpace")
    program.key(prompt, "Return")
    question = wait_for("the question", lambda: [w for w in program.d.visible()
                                                if w not in (program.wid, prompt)])[0]
    program.key(question, "Return")
    again = wait_for("the prompt back", lambda: [w for w in program.d.visible()
                                                if w not in (program.wid, question)], timeout=5)
    if len(again) != 1:
        raise Failure(f"{label}: {len(again)} windows besides the main window after the question")
    time.sleep(0.3)
    if picture_top(program.d, again[0]) != before:
        raise Failure(f"{label}: the prompt came back with another picture: not the same problem")
    program.abandon_drill(again[0])


def run_case(failures, label, program, body):
    """Runs one case on a program of its own, which it closes; a failure is counted and the
    next case goes on."""
    try:
        body(program)
        print(f"ok: {label}")
    except Failure as e:
        failures.append(str(e))
        print(f"FAILED: {e}")
    finally:
        program.close()


def run_cases(display, binary, places, wm):
    cases = [
        # name, where the frame is asked to go (None: one pixel past that limit), axes past
        ("past the right limit", (1000, 100), True, False),
        ("past the bottom limit", (100, 950), False, True),
        ("past both limits", (1000, 950), True, True),
        ("one pixel past the right limit", ("right+1", 100), True, False),
        ("one pixel past the bottom limit", (100, "bottom+1"), False, True),
    ]
    failures = []

    def one(label, body):
        run_case(failures, label, Program(display, binary, places), body)

    for name, (x, y), right, down in cases:
        def body(program, x=x, y=y, right=right, down=down, name=name):
            limit_x, limit_y = program.limits()
            x = limit_x + 1 if x == "right+1" else x
            y = limit_y + 1 if y == "bottom+1" else y
            program.move_frame_to(x, y)
            check_in_place(program, right, down, name)
            check_controls_work(program, name)
        one(name, body)

    def during_prompt(program):
        label = "moved past both limits while the answer prompt is open"
        program.click("Command2")
        prompt = program.dialog()
        program.move_frame_to(1100, 980)
        check_in_place(program, True, True, label)
        program.abandon_drill(prompt)
        check_controls_work(program, label)
    one("moved while the answer prompt is open", during_prompt)

    one("the focus on the start button comes back with the controls",
        lambda program: check_focus_comes_back(program, "the focus on the start button"))
    one("an emptied answer and Enter twice keep the drill",
        lambda program: check_emptied_answer_keeps_drill(program, "an emptied answer"))

    def screen_shrinks(program):
        label = "the screen shrinks under the window"
        program.move_frame_to(700, 600)  # in place on the full screen
        program.settled()
        display.set_screen(1000, 700)
        try:
            check_in_place(program, True, True, label)
            check_controls_work(program, label)
        finally:
            display.set_screen(SCREEN_W, SCREEN_H)
    one("the screen shrinks under the window", screen_shrinks)

    def screen_too_small(program):
        # Both limits are negative: the window comes to rest partly off the screen, as far left
        # and up as the limits say, and stays usable there.
        label = "a screen too small for the window"
        display.set_screen(400, 300)
        try:
            check_in_place(program, True, True, label)
            fx, fy, _, _ = program.d.frame_rect(program.wid)
            if fx >= 0 or fy >= 0:
                raise Failure(f"{label}: at {fx},{fy}, not partly off the screen")
            check_controls_work(program, label)
        finally:
            display.set_screen(SCREEN_W, SCREEN_H)
    one("a screen too small for the window", screen_too_small)

    if wm:
        def drag(program):
            label = "dragged by the title bar past both limits"
            x, y, w, _ = display.client_rect(program.wid)
            _, _, top, _ = display.frame_extents(program.wid)
            grab = (x + w // 3, y - max(top // 2, 1))
            display.run(["xdotool", "mousemove", *map(str, grab), "mousedown", "1"])
            for i in range(1, 11):  # a drag is a run of motions, not one jump
                display.run(["xdotool", "mousemove", str(grab[0] + 90 * i), str(grab[1] + 85 * i)])
                time.sleep(0.03)
            display.run(["xdotool", "mouseup", "1"])
            check_in_place(program, True, True, label)
            check_controls_work(program, label)
        one("dragged past both limits", drag)
    return failures


def read_places(control_places):
    """Each control's place in the client area, as the tool prints it: name -> x, y, w, h."""
    places = {}
    for line in subprocess.run([control_places], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        name, *rect = line.split()
        places[name] = tuple(int(v) for v in rect)
    return places


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wm")
    parser.add_argument("tallyquin")
    parser.add_argument("control_places")
    args = parser.parse_args()
    rig.need("Xvfb", "xdotool", "xwininfo", "xprop", "xrandr", *([args.wm] if args.wm else []))
    places = read_places(args.control_places)

    display = rig.Xvfb((SCREEN_W, SCREEN_H), wm=args.wm)
    try:
        failures = run_cases(display, os.path.realpath(args.tallyquin), places, args.wm)
    except Failure as e:
        print(f"FAILED: {e}")
        failures = [str(e)]
    finally:
        display.close()
    print(f"{len(failures)} failed" if failures else "all cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    rig.main(main)
