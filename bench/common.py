"""What every part of the benchmarks shares: the run's figures with their one verdict and the
summary table, fresh folders beside the build, running and timing a command, a child's peak
memory, stopping a measured program, and a private Xvfb server. The parts measure; this module
alone decides how a figure is judged and printed."""

import contextlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# The tests' rig starts the X server, the one way the project starts one.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
import rig  # noqa: E402

CHROMIUM = rig.CHROMIUM  # the reference of the class report's and the worksheets' figures
chromium = rig.chromium


def spread(values, scale=1.0, digits=3, unit=""):
    """'median [min, max]' of `values`, each times `scale`, the unit after the median."""
    med, lo, hi = (f(values) * scale for f in (statistics.median, min, max))
    return f"{med:.{digits}f}{unit} [{lo:.{digits}f}, {hi:.{digits}f}]"


def median(values, scale=1.0, digits=1, unit=""):
    return f"{statistics.median(values) * scale:.{digits}f}{unit}"


def run(command, cwd=None, env=None, timeout=None):
    """Runs `command` to its end and returns its standard output as text; a failure raises,
    with the end of what it wrote to its standard error."""
    result = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=timeout)
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]} failed with status {result.returncode}:\n"
                           f"{result.stderr.decode(errors='replace')[-2000:]}")
    return result.stdout.decode(errors="replace")


def timed(command, cwd=None, env=None, timeout=None, stderr=True):
    """Wall seconds of one run of `command`, its output thrown away; its standard error is
    kept for the message of a failure, or with `stderr` false goes to /dev/null. Where it goes
    moves the figure (the Qt window reached its first paint 26 ms sooner, in 38 ms, with it on
    a pipe than on /dev/null), so each figure keeps the one its recorded runs had."""
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE if stderr else subprocess.DEVNULL,
                            timeout=timeout)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]} failed with status {result.returncode}:\n"
                           f"{(result.stderr or b'').decode(errors='replace')[-2000:]}")
    return elapsed


def peak(peaker, command):
    """Peak resident set (KiB) of one run of `command`, started by tq-bench-peak (a child
    started from Python would count Python's memory too)."""
    return int(run([peaker] + command).split()[-1])


def stop(process):
    """Ends a measured program as its window's close would, or kills it when it hangs."""
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Display:
    """A private Xvfb server, the tests' own (tests/support/rig.py), with no session bus. A
    context manager: the server ends with the block."""

    def __enter__(self):
        self.server = rig.Xvfb((1280, 1024), reset=False)
        return self

    def env(self):
        # No session bus: Qt would otherwise fork a D-Bus autolaunch from a thread of its own
        # at a moment of its own, noise in both the program's and the reference's figures.
        return dict(self.server.env, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")

    def __exit__(self, *exc):
        self.server.close()


class Bench:
    """One run of the benchmarks: where the build is, how many repetitions, and every figure
    measured so far, each printed as it comes and all again in the summary."""

    def __init__(self, build, quick):
        self.build = os.path.abspath(build)
        self.quick = quick
        self.work = os.path.join(self.build, "bench-work")
        os.makedirs(self.work, exist_ok=True)
        self.rows = []  # (figure, program, reference, ratio, target, verdict)
        self.notes = []

    def path(self, *parts):
        return os.path.join(self.build, *parts)

    def require(self, *binaries):
        for binary in binaries:
            if not os.path.exists(binary):
                sys.exit(f"missing {binary}: build the project first")

    @contextlib.contextmanager
    def folder(self, prefix="run-", inside=None):
        """A fresh folder beside the build, on its disk (or inside the folder `inside`),
        removed with all it holds after."""
        folder = tempfile.mkdtemp(prefix=prefix, dir=inside or self.work)
        try:
            yield folder
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def figure(self, name, program, reference, ratios=None, target=None):
        """Records and prints one figure. `program` and `reference` are what each measured, as
        text; `ratios`, one a repetition, the program's against the reference's. The verdict:
        the median ratio met its target when it is at most the target; a figure without a
        target (or without a reference) is for the record."""
        ratio_text = "-" if ratios is None else spread(ratios)
        if ratios is None or target is None:
            target_text, verdict = "-", "for the record"
        else:
            target_text = f"<= {target:.2f}"
            verdict = "met" if statistics.median(ratios) <= target else "MISSED"
        self.rows.append((name, program, reference, ratio_text, target_text, verdict))
        if ratios is None:
            print(f"  {name}: {program}: {verdict}", flush=True)
        else:
            print(f"  {name}: {program} against {reference}: ratio {ratio_text}, target "
                  f"{target_text}: {verdict}", flush=True)

    def note(self, text):
        self.notes.append(text)

    def summary(self):
        print("\n== Every figure: ratios against references measured in this run "
              "(median [min, max]) ==")
        head = ("figure", "program", "reference", "ratio", "target", "verdict")
        widths = [max(len(str(r[i])) for r in self.rows + [head]) for i in range(len(head))]
        for row in [head] + self.rows:
            print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
        missed = sum(1 for r in self.rows if r[5] == "MISSED")
        met = sum(1 for r in self.rows if r[5] == "met")
        print(f"{met} met, {missed} missed, {len(self.rows) - met - missed} for the record")
        for note in self.notes:
            print("note: " + note)
        print(f"note: {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f} at the end")
