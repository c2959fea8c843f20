#!/usr/bin/env python3
"""Two programs in one folder: two real script drivers started in the same folder, both for
the same pupil, again and again, in four kinds of rounds:

- overlap: A has its drill open (waiting in the answer prompt, the card open) when B starts
  and tries a whole drill and a save;
- race: A and B start 0 to 3 ms apart, each signing in, saving and running a whole drill;
- sign-in race: A starts a drill while B, started 0 to 2 ms later, signs in;
- crash: A is killed (SIGKILL) with its drill open, and B starts at once.

Only one program may work in a folder at a time: a driver that finds the folder taken writes
the one line `busy "..."`, runs nothing and ends with status 3. After each round: every row a
program was told of (its drill returned without a "not recorded" message) stands on the card,
in order; the card is whole; no program that ran was told "not saved" or "not recorded"; a
program told busy changed nothing; a program started after another was killed is never busy.

Usage: two_programs.py DRIVER [--rounds N] [--seed S] [--jobs J] [--figures FILE]
"""

import os
import random
import shutil
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from rig import Failure, Live  # noqa: E402
from crash_loop import (  # noqa: E402
    CARD, answer, check_rows, driver_arguments, read_card, shares)

BUSY = 'busy "Программа уже открыта в этой папке."'
BUSY_STATUS = 3
NOT_TOLD_WELL = ("не удалось записать", "не сохранены", "не подтвердил")
KINDS = ("overlap", "race", "sign-in race", "crash")


def drill_lines():
    return ["click Label4", "type Text5 1", "type Text6 1", "type Text7 1", "click Command1",
            "click Command2"]


class Run:
    """One driver in `folder`, driven through its whole conversation on a thread of its own."""

    def __init__(self, driver, folder, lines, comment):
        self.live = Live(driver, folder)
        self.lines = lines
        self.comment = comment
        self.outcome = None  # "ran", "busy", or a Failure
        self.thread = None

    def step(self, line):
        """Sends `line` and answers every dialog that opens after it."""
        self.live.send(line)
        dialog = self.live.until_idle()
        while dialog:
            self.live.send(answer(dialog, self.comment))
            dialog = self.live.until_idle()

    def drive(self, lines=None):
        try:
            for line in self.lines if lines is None else lines:
                self.step(line)
            self.live.finish()
            self.outcome = "ran"
        except (Failure, BrokenPipeError, OSError) as failure:
            # A driver told busy ends at once: what it wrote is read to its end.
            rest = self.live.pending
            while True:
                chunk = os.read(self.live.proc.stdout.fileno(), 65536)
                if not chunk:
                    break
                rest += chunk
            self.live.transcript += [line.decode("utf-8", "replace")
                                     for line in rest.split(b"\n") if line]
            status = self.live.proc.wait()
            self.live.close_pipes()
            if status == BUSY_STATUS and self.live.transcript == [BUSY]:
                self.outcome = "busy"
            else:
                self.outcome = failure if isinstance(failure, Failure) else Failure(str(failure))

    def start(self):
        self.thread = threading.Thread(target=self.drive)
        self.thread.start()

    def join(self):
        if self.thread:
            self.thread.join()
        if isinstance(self.outcome, Failure):
            raise self.outcome

    def told_badly(self):
        return [line for line in self.live.transcript if any(t in line for t in NOT_TOLD_WELL)]

    def row_told(self):
        """Whether this run finished a drill and was not told its row failed."""
        return (self.outcome == "ran" and not self.told_badly()
                and any("Комментарии" in line for line in self.live.transcript))


class Worker:
    def __init__(self, index, driver, folder, seed, rounds):
        self.driver = driver
        self.folder = folder
        self.rng = random.Random("%d/%d" % (seed, index))
        self.rounds = rounds
        self.index = index
        self.told = []      # comments of told rows, in order
        self.allowed = set()  # rows of killed drills, which may or may not stand
        self.figures = dict(rounds=0, runs=0, busy=0, rows_told=0, rows_lost=0, cards_gone=0,
                            false_messages=0, busy_after_crash=0)
        for kind in KINDS:
            self.figures["rounds " + kind] = 0

    def comment(self, n, who):
        return "w%dr%d%s" % (self.index, n, who)

    def snapshot(self):
        return {name: open(os.path.join(self.folder, name), "rb").read()
                for name in sorted(os.listdir(self.folder))}

    def settle(self, runs):
        for run in runs:
            run.join()
            self.figures["runs"] += 1
            if run.outcome == "busy":
                self.figures["busy"] += 1
            bad = run.told_badly()
            if run.outcome == "ran" and bad:
                self.figures["false_messages"] += 1
                raise Failure("a program that ran was told: %r" % bad)
            if run.row_told():
                self.told.append(run.comment)

    def drill_open(self, n):
        """Program A, signed in, gone as far as its drill's first prompt, waiting there with
        the card open."""
        a = Run(self.driver, self.folder, drill_lines(), self.comment(n, "a"))
        a.step("click Label4")
        for line in ("type Text5 1", "type Text6 1", "type Text7 1", "click Command2", "state"):
            a.live.send(line)
        while a.live.read_line() != "end":
            pass
        return a

    def overlap(self, n):
        a = self.drill_open(n)
        before = self.snapshot()
        b = Run(self.driver, self.folder, drill_lines(), self.comment(n, "b"))
        b.drive()
        if b.outcome != "busy":
            raise Failure("B was not refused while A had its drill open: %r" % (b.outcome,))
        if self.snapshot() != before:
            raise Failure("B, refused, changed the folder")
        a.drive(["reply 1"])  # answers the open prompt; the drill's later dialogs follow
        self.settle([a, b])

    def race(self, n, b_lines, gap_ms):
        a = Run(self.driver, self.folder, drill_lines(), self.comment(n, "a"))
        time.sleep(gap_ms / 1000.0)
        b = Run(self.driver, self.folder, b_lines, self.comment(n, "b"))
        a.start()
        b.start()
        self.settle([a, b])
        if a.outcome == "busy" and b.outcome == "busy":
            raise Failure("both programs were refused")

    def crash(self, n):
        a = self.drill_open(n)
        a.live.kill()
        self.allowed.add(a.comment)
        b = Run(self.driver, self.folder, drill_lines(), self.comment(n, "b"))
        b.drive()
        if b.outcome == "busy":
            self.figures["busy_after_crash"] += 1
            raise Failure("the folder stayed taken after the program holding it was killed")
        self.figures["runs"] += 1
        self.settle([b])

    def check(self):
        card = os.path.join(self.folder, CARD)
        if not os.path.exists(card):
            self.figures["cards_gone"] += 1
            raise Failure("the card is gone")
        _, comments = read_card(card)
        missing, wrong = check_rows(comments, self.told, self.allowed)
        self.figures["rows_lost"] += len(missing)
        if wrong:
            raise Failure(wrong)

    def run(self):
        for n in range(self.rounds):
            kind = KINDS[n % len(KINDS)]
            if kind == "overlap":
                self.overlap(n)
            elif kind == "race":
                self.race(n, drill_lines(), self.rng.uniform(0, 3))
            elif kind == "sign-in race":
                self.race(n, ["click Label4"], self.rng.uniform(0, 2))
            else:
                self.crash(n)
            self.figures["rounds"] += 1
            self.figures["rounds " + kind] += 1
            self.check()
        self.figures["rows_told"] = len(self.told)
        return self.figures


def main():
    args = driver_arguments(__doc__, [("--rounds", 400), ("--seed", 20261222),
                                      ("--jobs", min(4, os.cpu_count() or 1))])
    driver = args.driver
    base = tempfile.mkdtemp(prefix="tallyquin-two-")
    rounds = shares(args.rounds, args.jobs)
    jobs = len(rounds)
    started = time.monotonic()

    def work(w):
        folder = os.path.join(base, "worker%d" % w)
        os.makedirs(folder)
        worker = Worker(w, driver, folder, args.seed, rounds[w])
        try:
            return worker.run(), None
        except Failure as failure:
            return worker.figures, "round %d: %s" % (worker.figures["rounds"], failure)

    totals, failures = {}, []
    with ThreadPoolExecutor(jobs) as pool:
        for figures, failure in pool.map(work, range(jobs)):
            for key, value in figures.items():
                totals[key] = totals.get(key, 0) + value
            if failure:
                failures.append(failure)
    shutil.rmtree(base, ignore_errors=True)
    seconds = time.monotonic() - started
    for failure in failures:
        print("FAILED: " + failure)
    print("two programs: %d rounds (%s), %d runs, %d told busy, %d rows told, %d rows lost, "
          "%d cards gone, %d false messages, %.1f s"
          % (totals["rounds"], ", ".join("%d %s" % (totals["rounds " + k], k) for k in KINDS),
             totals["runs"], totals["busy"], totals["rows_told"], totals["rows_lost"],
             totals["cards_gone"], totals["false_messages"], seconds))
    if args.figures:
        with open(args.figures, "a") as f:
            for key in ("rounds", "runs", "busy", "rows_told", "rows_lost", "cards_gone",
                        "false_messages"):
                f.write("two.%s=%d\n" % (key, totals[key]))
            f.write("two.seconds=%.1f\n" % seconds)
    ok = not failures and totals["rounds"] == args.rounds
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
