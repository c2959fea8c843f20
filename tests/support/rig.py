"""The rig the Python tests share: the failure that ends a case, waiting for something to come,
checks counted as they run, a fresh X server (Xvfb) with a window manager and a session bus of
its own when asked, the programs under test started in a folder of their own with a clean
environment, and the lines every results card is made of.

A test finds it through its own location:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    import rig

Run as a program, it runs a command on a fresh X server, with a window manager and a session
bus when asked, ends what it started and exits with the command's status:

    rig.py [--screen WxH] [--wm openbox] [--bus] -- COMMAND [ARGS...]
"""

import argparse
import os
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TITLE = "Tallyquin"  # the main window's caption
SKIP = 77  # CTest's SKIP_RETURN_CODE of the tests that cannot run on every machine
CHROMIUM = "/usr/bin/chromium"  # the browser the pages are read in, and the benchmarks' reference


class Failure(Exception):
    """A check that failed, or something that did not come: its text says which."""


class Skip(Exception):
    """The test cannot run here (a tool missing, not root): its text says why."""


def main(run):
    """Runs a test's `run` and exits with its status: a Failure that reaches here fails the
    test with its text, a Skip skips it with its reason."""
    try:
        status = run()
    except Skip as why:
        print(f"skipped: {why}", flush=True)
        status = SKIP
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        status = 1
    sys.exit(status)


def need(*tools):
    """Skips the test unless every one of `tools` is on the PATH."""
    for tool in tools:
        if not shutil.which(tool):
            raise Skip(f"{tool} is not installed")


def need_root(why):
    if os.getuid() != 0:
        raise Skip(why)


def wait_for(what, find, timeout=5.0, step=0.02):
    """The first true value `find` gives within `timeout` seconds; a Failure naming `what`
    when none comes."""
    deadline = time.monotonic() + timeout
    while True:
        value = find()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(step)


class Checks:
    """Checks that go on after a failure, counted, for the test's status at the end. `check`
    prints each as it runs; `expect` and `fail` keep their failures for the end."""

    def __init__(self):
        self.failures = []
        self._unprinted = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)
        return ok

    def expect(self, what, got, want):
        if got != want:
            self.fail(f"{what}:\n  got  {got!r}\n  want {want!r}")

    def fail(self, text):
        self.failures.append(text)
        self._unprinted.append(text)

    def status(self, success_line=None):
        """Prints the failures not printed yet, and then their count or `success_line`; 0 when
        none failed, else 1."""
        for text in self._unprinted:
            print(text)
        if self.failures:
            print(f"{len(self.failures)} checks failed", file=sys.stderr)
            return 1
        if success_line:
            print(success_line)
        return 0


# The environment a program under test gets: these variables of the test's own, the
# sanitizers' options, and the locale; nothing else of the caller's desktop (its display, its
# Qt platform, style or theme) reaches it.
PASSED_ON = ("PATH", "HOME", "USER", "LOGNAME", "TMPDIR", "LD_LIBRARY_PATH", "LLVM_PROFILE_FILE")


def chromium(profile, *options, quiet=True):
    """The command line of headless Chromium with a profile of its own and `options` after;
    without its sandbox as root, where it cannot start one. `quiet`: nothing fetched or updated
    in the background (the benchmarks' references choose their own switches, as they were
    measured)."""
    command = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run",
               f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    if quiet:
        command += ["--disable-background-networking", "--disable-component-update",
                    "--disable-sync"]
    return command + list(options)


def clean_env(*layers, **variables):
    """A clean environment with `layers` (dicts) and `variables` added, later ones winning."""
    env = {k: v for k, v in os.environ.items() if k in PASSED_ON or k.endswith("SAN_OPTIONS")}
    env["LC_ALL"] = "C.UTF-8"
    for layer in layers:
        env.update(layer)
    env.update(variables)
    return env


def offscreen_env(**variables):
    """A clean environment on Qt's offscreen platform: the window without any display."""
    return clean_env(QT_QPA_PLATFORM="offscreen", **variables)


class Display:
    """An X display reached through `env`, and what its X server says of the windows on it."""

    def __init__(self, env, size):
        self.env = env
        self.size = size
        self.modes = {size}
        self.wm = None  # the window manager's name, when the rig started one

    def run(self, argv, check=True):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=20)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)}: {done.stderr.strip()}")
        return done.stdout

    def visible(self, title=TITLE):
        """The shown windows captioned `title`."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                       check=False)
        return out.split()

    def info(self, *which):
        """What xwininfo says of a window (`-id WID`, `-name TITLE`), field by field."""
        fields = {}
        for line in self.run(["xwininfo", *which]).splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return fields

    @staticmethod
    def rect_of(fields):
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def client_rect(self, wid):
        """The client area's absolute place and size: x, y, width, height."""
        return self.rect_of(self.info("-id", wid))

    def frame_extents(self, wid):
        """left, right, top, bottom of the window manager's frame; zeros without one."""
        out = self.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], check=False)
        if "=" not in out:
            return (0, 0, 0, 0)
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    def frame_rect(self, wid):
        x, y, w, h = self.client_rect(wid)
        left, right, top, bottom = self.frame_extents(wid)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def active_window(self):
        out = self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False)
        return int(out.rsplit("#", 1)[-1], 16) if "#" in out else 0

    def viewable(self, wid):
        return "IsViewable" in self.run(["xwininfo", "-id", wid], check=False)

    def set_screen(self, width, height):
        """Gives the screen another size, as a change of monitor or resolution does."""
        name = f"{width}x{height}"
        if (width, height) not in self.modes:
            self.run(["xrandr", "--newmode", name, "10", str(width), str(width + 1),
                      str(width + 2), str(width + 3), str(height), str(height + 1),
                      str(height + 2), str(height + 3)])
            self.run(["xrandr", "--addmode", "screen", name])
            self.modes.add((width, height))
        self.run(["xrandr", "--output", "screen", "--mode", name, "--fb", name])
        self.size = (width, height)

    def enter(self):
        """Makes this display the test's own, for what the test runs without `env` and for
        libraries that read the environment (at-spi)."""
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"):
            os.environ.pop(name, None)
        os.environ.update({k: v for k, v in self.env.items() if k not in ("LC_ALL",)})

    def close(self):
        pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Xvfb(Display):
    """A fresh Xvfb at 96 DPI on a display number of its own, with a configuration folder of
    its own (no one's desktop settings count); with the window manager `wm` (openbox) when
    named, and a D-Bus session bus of its own (the accessibility bus starts from it on demand)
    when `bus`. Programs on it get the xcb platform. Unless `reset` is asked for, the server does
    not start afresh each time its last client leaves: a test or a benchmark that starts one
    program after another without a window manager would otherwise now and then start one while
    the server resets, and the program would find no display."""

    def __init__(self, size=(1280, 1024), wm=None, bus=False, reset=False):
        self._processes = []
        self._config = tempfile.mkdtemp(prefix="tq-x-config-")
        # Xvfb picks a free display itself and writes its number once it is ready, so that
        # servers started at the same moment by other tests never collide.
        read_fd, write_fd = os.pipe()
        self._processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{size[0]}x{size[1]}x24",
             "-dpi", "96", "-nolisten", "tcp"] + ([] if reset else ["-noreset"]),
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        super().__init__(clean_env(DISPLAY=":" + number, QT_QPA_PLATFORM="xcb",
                                   XDG_CONFIG_HOME=self._config), size)
        try:
            if not number:
                raise Failure("Xvfb did not start")
            if bus:
                self._start_bus()
            if wm:
                self._start_wm(wm)
        except BaseException:
            self.close()
            raise

    def _start_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        self._processes.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise Failure("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_wm(self, wm):
        self._processes.append(subprocess.Popen([wm], env=self.env, stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL))
        self.wm = wm
        # The manager owns the screen once it answers for the root window's check window.
        wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                 self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                 timeout=10)

    def close(self):
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
            process.wait(timeout=10)
            if process.stdout:
                process.stdout.close()
        self._processes = []
        shutil.rmtree(self._config, ignore_errors=True)


class Tallyquin:
    """A program under test (the window's `tallyquin` or one of its sibling programs) started
    in `folder`, a fresh temporary one of its own unless given, with the environment `env`
    (by default the clean one of `display`, or the offscreen platform's without a display).
    Unless the test takes its standard error, it is kept aside (outside the folder), so that a
    window that never comes is told with what the program said before it ended."""

    def __init__(self, binary, display=None, env=None, folder=None, prefix="tq-",
                 stdout=subprocess.DEVNULL, stderr="kept"):
        self.display = display
        self.own_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix=prefix)
        if env is None:
            env = display.env if display else offscreen_env()
        self.env = env
        # The windows already shown, to tell its own from (found through xdotool, where a test
        # looks for windows at all).
        self.before = set(display.visible()) if display and shutil.which("xdotool") else set()
        self.said = tempfile.TemporaryFile() if stderr == "kept" else None
        self.proc = subprocess.Popen([binary], cwd=self.folder, env=env, stdout=stdout,
                                     stderr=self.said if self.said else stderr)

    @property
    def pid(self):
        return self.proc.pid

    def new_windows(self):
        """The shown windows captioned Tallyquin that were not there before it started."""
        return [w for w in self.display.visible() if w not in self.before]

    def window(self, timeout=10, find=None):
        """Its main window (the first that `find` gives, new_windows by default), waited for;
        the Failure says whether the program is still running and what it wrote on stderr."""
        try:
            return wait_for("the main window", (find or self.new_windows), timeout=timeout)[0]
        except Failure as failure:
            raise Failure(f"{failure}; {self.state()}") from None

    def state(self):
        """Whether it runs or how it ended, with the end of what it wrote on stderr when kept."""
        status = self.proc.poll()
        text = "the program is still running" if status is None else \
            f"the program ended with status {status}"
        if self.said:
            self.said.seek(0)
            tail = self.said.read().decode("utf-8", "replace").strip().splitlines()[-15:]
            if tail:
                text += "; it wrote:\n  " + "\n  ".join(tail)
        return text

    def stop(self):
        """Ends it (SIGKILL unless it has ended) and removes the folder it was given none."""
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)
        if self.said:
            self.said.close()
            self.said = None
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)


ANSWER_TIMEOUT = 30.0  # seconds a live script driver may take to answer one line


class Live:
    """The script driver started in `folder` and driven line by line: it reads its script as
    lines arrive and flushes after every line it writes, so a test answers each dialog as it
    opens. A line that takes longer than `timeout` to answer fails."""

    def __init__(self, driver, folder, timeout=ANSWER_TIMEOUT):
        self.proc = subprocess.Popen([driver], cwd=folder, env=clean_env(),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.timeout = timeout
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.proc.stdout, selectors.EVENT_READ)
        self.pending = b""
        self.transcript = []

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode("utf-8"))
        self.proc.stdin.flush()

    def read_line(self):
        deadline = time.monotonic() + self.timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not self.selector.select(left):
                raise Failure("the driver gave no answer in time; transcript tail: %r"
                              % self.transcript[-5:])
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise Failure("the driver ended early (status %s); transcript tail: %r"
                              % (self.proc.wait(), self.transcript[-5:]))
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        text = line.decode("utf-8", "replace")
        self.transcript.append(text)
        if text.startswith("error "):
            raise Failure("script fault: " + text)
        return text

    def until_idle(self):
        """Sends `state` and reads to its end; returns the dialog line that is open, if any."""
        self.send("state")
        opened = None
        while True:
            line = self.read_line()
            if line == "end":
                return opened
            if line.startswith(("ask ", "message ")):
                opened = line

    def kill(self):
        try:
            self.proc.send_signal(signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        self.close_pipes()

    def finish(self):
        self.proc.stdin.close()
        while True:  # the rest of the transcript, then the exit status
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                break
        status = self.proc.wait()
        self.close_pipes()
        if status != 0:
            raise Failure("the driver ended with status %d" % status)

    def close_pipes(self):
        self.selector.close()
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except (BrokenPipeError, OSError):
                pass


# A results card, line by line (each line ends in CR LF, the text is Windows-1251): the title
# with the pupil's name, the program's signature, the table's heading, a row per drill, and
# the three closing lines.
SIGNATURE = '<meta charset="windows-1251"><b>Tallyquin</b></td>'
TABLE_HEADING = [
    "</tr><tr>&nbsp</tr><tr><td>&nbsp</td><td><h3>Table of results</h3></td></tr>",
    "<td>&nbsp</td><td><table border=2><tr><td rowspan=2>Date</td><td rowspan=2>Number</td>"
    "<td rowspan=2>Couples</td><td rowspan=2>Dig</td><td rowspan=2>+-</td><td rowspan=2>*/</td>"
    "<td colspan=3>Solved</td><td rowspan=2>Time</td><td rowspan=2>Comments</td></tr>",
    "<tr><td>From</td><td>+</td><td>%</td></tr>",
]
CLOSING = ["</table>", "</td></tr></table>", "</html>"]


def card_heading(name, signature=SIGNATURE):
    """The five lines a card of the pupil `name` starts with."""
    return ([f"<html><title>{name}____Tallyquin</title><table><tr><td>&nbsp</td><td>", signature]
            + TABLE_HEADING)


def card_row(date, problems, right, percent, seconds, comment="Usual day", minus="0"):
    """A drill's row: one digit, one pair, no division."""
    cells = [date, str(problems), "1", "1", minus, "-", str(problems), f" {right}",
             f" {percent}", f" {seconds}", comment]
    return "<tr><td>" + "</td><td>".join(cells) + "</td></tr>"


def card_bytes(name, rows, signature=SIGNATURE):
    """A whole card of the pupil `name` with `rows`, as the program writes it."""
    lines = card_heading(name, signature) + rows + CLOSING
    return "".join(line + "\r\n" for line in lines).encode("cp1251")


def _run_on_display():
    parser = argparse.ArgumentParser(description="Runs a command on a fresh X server.")
    parser.add_argument("--screen", default="1280x1024", help="the screen's size, WxH")
    parser.add_argument("--wm", help="the window manager to start, such as openbox")
    parser.add_argument("--bus", action="store_true", help="a D-Bus session bus of its own")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    width, height = (int(v) for v in args.screen.split("x"))
    with Xvfb((width, height), wm=args.wm, bus=args.bus) as display:
        # The command gets the caller's environment with the display's in place of its own.
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        env.update({k: v for k, v in display.env.items() if k not in ("LC_ALL",)})
        return subprocess.run(command, env=env).returncode


if __name__ == "__main__":
    sys.exit(_run_on_display())
