#!/usr/bin/python3
"""The real program on the desktop Debian's GNOME gives a school computer: mutter, with dialogs
attached to their windows, its XWayland, and a Wayland socket beside it (mutter_session.sh
starts them). Driven from outside as a pupil would, read through at-spi as a screen reader
reads it:
- with both displays there the program runs as an X client, its window's outer corner at the
  screen's top-left corner;
- a digit typed at start replaces the first field's text;
- in a drill the answer prompt, which mutter pins over the display, holds the problem;
- the keeper slides a window moved past the screen's limits back;
- a second start brings a covered window forward;
- with Wayland alone the program runs natively and works by keyboard (keys sent through mutter's
  remote-desktop interface), and a second start, which cannot bring the window forward there,
  says that the program is already open.

Usage: mutter_desktop.py TALLYQUIN CONTROL_PLACES (inside mutter_session.sh). Exit 0 when all
holds, 1 on a failure, 77 when a tool is missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Gio, GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, wait_for  # noqa: E402
from atspi_tree import application, find, press, problem_words, text_of, top_level  # noqa: E402
from keeper_x11_test import Program, check_in_place, read_places, run_case  # noqa: E402

SCREEN = (1280, 800)
CLIENT_SIZE = (498, 219)  # the client area at 96 DPI
ALREADY_OPEN = "Программа уже открыта в этой папке."
KEYSYMS = {"Tab": 0xFF09, "space": 0x20, "Escape": 0xFF1B, "Return": 0xFF0D, "Shift": 0xFFE1}


# What the session gives the programs in it: its displays, its bus, its runtime folder and home.
SESSION = ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",
           "DBUS_SESSION_BUS_ADDRESS", "GSETTINGS_BACKEND", "HOME")


class Session(rig.Display):
    """The display of the session mutter_session.sh made: X through XWayland, and Wayland. No
    Qt platform is named: the program chooses, as from the menu."""

    def __init__(self, native=False):
        given = {name: os.environ[name] for name in SESSION if name in os.environ}
        super().__init__(rig.clean_env(given, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"), SCREEN)
        self.x_env = dict(self.env)
        if native:
            for name in ("DISPLAY", "XAUTHORITY"):
                self.env.pop(name, None)
            # Under the sanitizers: Qt's Wayland plugin and libwayland leave a few blocks at
            # exit, from a plugin unloaded by then, so no suppression can name them. The
            # program's own code is checked for leaks by every other test.
            options = self.env.get("ASAN_OPTIONS", "")
            self.env["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"

    def run(self, argv, check=True):
        done = subprocess.run(argv, env=self.x_env, capture_output=True, text=True, timeout=20)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)}: {done.stderr.strip()}")
        return done.stdout

    def windows_of(self, pid):
        """The X windows of a process that are mapped and of the program's size."""
        found = []
        for wid in self.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                            check=False).split():
            if self.client_rect(wid)[2:] == CLIENT_SIZE:
                found.append(wid)
        return found


class MutterProgram(Program):
    """The real tallyquin in a folder of its own, started as the menu starts it: its main
    window is the X window of its process with the program's size (Qt's leader window carries
    the title as well), and where it opened is kept."""

    RECORD_OPENING = True

    def main_windows(self):
        return self.d.windows_of(self.proc.pid)

    def close(self):
        self.stop()

    def key(self, name):
        self.d.run(["xdotool", "key", "--clearmodifiers", name])


def frame_of(pid):
    app = wait_for("the program on the accessibility bus", lambda: application(pid), timeout=10)
    return app, wait_for("its window", lambda: top_level(app, "frame", "Tallyquin"), timeout=10)


def check_prompt_holds_problem(app, frame, label):
    prompt = wait_for("the answer prompt", lambda: top_level(app, "dialog", "Tallyquin"))
    display = find(frame, "text", "Пример")
    problem = text_of(display)
    if not problem:
        raise Failure(f"{label}: the display shows no problem")
    line = find(prompt, "label", problem_words(problem))
    if line is None or not line.getState().contains(pyatspi.STATE_SHOWING):
        raise Failure(f"{label}: the answer prompt does not show the problem {problem!r}")
    # Where mutter put the prompt, for the record: attached, it covers the display.
    box = prompt.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    shown = display.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    covers = box.y < shown.y + shown.height and shown.y < box.y + box.height
    print(f"     the prompt at {box.x},{box.y} {'covers' if covers else 'leaves'} the display "
          f"at {shown.x},{shown.y}")
    return prompt


class RemoteKeyboard:
    """Keys typed through mutter's remote-desktop interface: the one way to type into a native
    Wayland window from outside."""

    def __init__(self):
        bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        name = "org.gnome.Mutter.RemoteDesktop"
        desktop = Gio.DBusProxy.new_sync(bus, 0, None, name, "/org/gnome/Mutter/RemoteDesktop",
                                         name, None)
        path = desktop.call_sync("CreateSession", None, 0, 5000, None).unpack()[0]
        self.session = Gio.DBusProxy.new_sync(bus, 0, None, name, path, name + ".Session", None)
        self.session.call_sync("Start", None, 0, 5000, None)
        self.press("Shift")  # the first key of a new session may be dropped

    def press(self, key):
        for down in (True, False):
            self.session.call_sync("NotifyKeyboardKeysym",
                                   GLib.Variant("(ub)", (KEYSYMS[key], down)), 0, 5000, None)
        time.sleep(0.05)

    def close(self):
        self.session.call_sync("Stop", None, 0, 5000, None)


def through_x(binary, places):
    session = Session()
    failures = []

    def one(label, body):
        run_case(failures, label, MutterProgram(session, binary, places), body)

    def placed(program):
        if program.opened_at != (0, 0):
            raise Failure(f"the window opened with its frame at {program.opened_at}, not 0,0")

    one("an X client, opened with its outer corner at the screen's top-left corner", placed)

    def first_key(program):
        app, frame = frame_of(program.proc.pid)
        program.key("3")
        field = find(frame, "text", "Кол-во знаков")
        wait_for("the digit typed at start", lambda: text_of(field) == "3", timeout=5)

    one("a digit typed at start replaces the first field's text", first_key)

    def prompt(program):
        app, frame = frame_of(program.proc.pid)
        program.click("Command2")
        check_prompt_holds_problem(app, frame, "through X")
        program.key("Escape")
        wait_for("the question whether to stop", lambda: find(app, "push button", "Да"))
        program.key("Tab")  # from "Нет", the default, to "Да"
        program.key("space")
        wait_for("the drill to end", lambda: not top_level(app, "alert"))

    one("in a drill the answer prompt holds the problem shown in the display", prompt)

    def emptied_answer(program):
        app, frame = frame_of(program.proc.pid)
        program.click("Command2")
        check_prompt_holds_problem(app, frame, "through X")
        problem = text_of(find(frame, "text", "Пример"))
        program.key("BackSpace")
        program.key("Return")
        wait_for("the question whether to stop", lambda: find(app, "push button", "Да"))
        program.key("Return")  # "Нет", the default
        wait_for("the question to close", lambda: not top_level(app, "alert"))
        check_prompt_holds_problem(app, frame, "asked again")
        if text_of(find(frame, "text", "Пример")) != problem:
            raise Failure(f"the prompt came back with another problem than {problem!r}")
        program.key("Escape")
        wait_for("the question whether to stop", lambda: find(app, "push button", "Да"))
        program.key("Tab")
        program.key("space")
        wait_for("the drill to end", lambda: not top_level(app, "alert"))

    one("an emptied answer, Enter and Enter again: the same problem asked again", emptied_answer)

    def keeper_focus(program):
        app, frame = frame_of(program.proc.pid)
        for _ in range(4):  # Text5 to Command2
            program.key("Tab")
        start = find(frame, "push button", "Начало")
        wait_for("the focus on the start button",
                 lambda: start.getState().contains(pyatspi.STATE_FOCUSED), timeout=5)
        program.move_frame_to(1000, 700)
        check_in_place(program, True, True, "moved with the focus on the start button")
        wait_for("the focus back on the start button",
                 lambda: start.getState().contains(pyatspi.STATE_FOCUSED)
                 and start.getState().contains(pyatspi.STATE_ENABLED), timeout=5)

    one("the focus on the start button comes back with the keeper", keeper_focus)

    def keeper(program):
        program.move_frame_to(1000, 700)
        check_in_place(program, True, True, "moved past both limits")

    one("the keeper slides a window moved past both limits back", keeper)

    def second_start(program):
        cover = subprocess.Popen(["xmessage", "-name", "cover", "-geometry", "600x300+0+0",
                                  "another program"], env=session.x_env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            covering = wait_for("the other window", lambda: session.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^cover$"], check=False).split())
            wait_for("the other window to take the focus",
                     lambda: session.active_window() == int(covering[0]))
            done = subprocess.run([binary], cwd=program.folder, env=session.env, timeout=20,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if done.returncode != 0:
                raise Failure(f"the second start ended with status {done.returncode}")
            wait_for("the window in front with the focus",
                     lambda: session.active_window() == int(program.wid))
        finally:
            cover.kill()
            cover.wait()

    one("a second start brings a covered window forward", second_start)
    return failures


def natively(binary):
    session = Session(native=True)
    failures = []
    folder = tempfile.mkdtemp(prefix="tq-wayland-")
    other = tempfile.mkdtemp(prefix="tq-wayland-other-")
    processes = []

    def start(where):
        processes.append(rig.Tallyquin(binary, env=session.env, folder=where,
                                       stderr=subprocess.PIPE))
        return processes[-1]

    keys = None
    try:
        program = start(folder)
        app, frame = frame_of(program.pid)
        if session.windows_of(program.pid):
            raise Failure("with Wayland alone the program still made an X window")
        print("ok: with Wayland alone the program runs natively")

        keys = RemoteKeyboard()
        wait_for("the window to take the focus",
                 lambda: frame.getState().contains(pyatspi.STATE_ACTIVE), timeout=10)
        for key in ("Tab",) * 4 + ("space",):  # Text5 to Command2, then press it
            keys.press(key)
        check_prompt_holds_problem(app, frame, "natively")
        keys.press("Escape")
        wait_for("the question whether to stop", lambda: find(app, "push button", "Да"))
        keys.press("Tab")  # from "Нет", the default, to "Да"
        keys.press("space")
        wait_for("the drill to end", lambda: not top_level(app, "dialog", "Tallyquin")
                 and not top_level(app, "alert"))
        print("ok: natively, a drill starts by keys and its prompt holds the problem")

        # Another window takes the focus; a second start in the first folder cannot bring the
        # first window forward (no activation token comes with a start from a terminal), so it
        # must say that the program is already open rather than end as if it had.
        other_app, other_frame = frame_of(start(other).pid)
        wait_for("the other window to take the focus",
                 lambda: other_frame.getState().contains(pyatspi.STATE_ACTIVE), timeout=10)
        second = start(folder)
        second_app = wait_for("the second start on the accessibility bus",
                              lambda: application(second.pid) or second.proc.poll() is not None)
        if second.proc.poll() is not None:
            raise Failure("natively, the second start ended without a word, as if the window "
                          "had come forward, while it stays behind the other")
        message = wait_for("the second start's message", lambda: top_level(second_app, "alert"))
        said = find(message, "label", ALREADY_OPEN)
        if said is None:
            raise Failure("natively, the second start's message is not the already-open one")
        # A new program's window may not get the keyboard (mutter keeps the focus from a
        # window that asked for none): its button is pressed as a screen reader presses it.
        press(find(message, "push button", "OK"))
        if second.proc.wait(timeout=10) != 0:
            said = second.proc.stderr.read().decode(errors="replace").strip().splitlines()[-15:]
            raise Failure(f"the second start ended with status {second.proc.returncode}: "
                          + "\n".join(said))
        print("ok: natively, a second start says that the program is already open")
    except Failure as e:
        failures.append(str(e))
        print(f"FAILED: {e}")
    finally:
        if keys:
            keys.close()
        for p in processes:
            p.stop()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(other, ignore_errors=True)
    return failures


def main():
    rig.need("xdotool", "xwininfo", "xprop", "xmessage")
    binary = os.path.realpath(sys.argv[1])
    places = read_places(sys.argv[2])
    pyatspi.Registry.getDesktop(0)  # the registry first, so that programs find the bus
    failures = []
    for phase in (lambda: through_x(binary, places), lambda: natively(binary)):
        try:
            failures += phase()
        except Failure as e:
            failures.append(str(e))
            print(f"FAILED: {e}")
    print(f"{len(failures)} failed" if failures else "all cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    rig.main(main)
