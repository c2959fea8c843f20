#!/usr/bin/env python3
"""Crash loop: the script driver, running drills for a signed-in pupil, is killed with SIGKILL
at chosen moments, again and again; after each kill a new run signs in and finishes a drill.
The card must then be whole (heading, every row ever confirmed, in order, the three closing
lines) and the settings file whole (what the last confirmed save wrote, or what the killed run
was saving). The record of answers beside the card must hold, for every row on the card, its
drill's line, finished, and no line that is not whole: a last line without its line end is the
only torn line it may hold, and it is not read.

The moments come from a seeded sequence, so a failing loop can be run again: each killed run
is killed a chosen time after one chosen line of its conversation was sent. The driver reads
its script from stdin line by line and flushes after each line, so the loop drives it live,
answering each dialog as it opens. Workers run in parallel, each in its own folder.

Usage: crash_loop.py DRIVER [--kills N] [--seed S] [--jobs J] [--figures FILE] [--keep DIR]
Prints one line per worker and a closing count; exit status 0 when nothing was lost.
"""

import argparse
import os
import random
import re
import shutil
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure, Live  # noqa: E402

PUPIL = "Owl"
CARD = PUPIL + ".xls"
COPY = PUPIL + "_.xls"
RECORD = PUPIL + ".answers.csv"
RECORD_HEADER = ("Дата и время;Занятие;Строка карточки;Примеров;Пар;Цифр;Минус;Знаков;Номер;"
                 "Пример;Верный ответ;Ответ;Верно;Секунд;Отметка")
ROW = re.compile(r"^<tr><td>(?:[^<]*</td><td>){10}([^<]*)</td></tr>$")


def driver_arguments(doc, options=(), keep=False):
    """The arguments of a check that drives the script driver: DRIVER (made absolute), the
    whole-number `options` given as (flag, default) pairs, with `keep` --keep DIR, and
    --figures FILE, where the check appends its figures as key=value lines. A run of every
    check (scripts/reliability.sh) collects the figures of all in one file, named by
    TALLYQUIN_FIGURES while CTest runs them."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("driver")
    for flag, default in options:
        parser.add_argument(flag, type=int, default=default)
    parser.add_argument("--figures", default=os.environ.get("TALLYQUIN_FIGURES"))
    if keep:
        parser.add_argument("--keep", help="keep the workers' folders under this folder")
    args = parser.parse_args()
    args.driver = os.path.abspath(args.driver)
    return args


def shares(total, most_jobs):
    """`total` rounds split among as many workers as may run (at least one): how many each."""
    jobs = max(1, min(most_jobs, total))
    return [total // jobs + (1 if w < total % jobs else 0) for w in range(jobs)]


def settings_bytes(text1):
    """zolv.cfg as a save writes it for the fields this loop types, with Owl signed in."""
    return bytes([101, 101, 101, 100 + text1, 100, 100]) + b"\r\nOwl\r\n"


def read_card(path, signature=None):
    """The signature line and the comments of the rows of a whole card; Failure when the card
    is not whole: a heading (with `signature` as line 2 when given), rows, the closing lines."""
    if not os.path.exists(path):
        raise Failure("the card " + os.path.basename(path) + " is missing")
    text = open(path, "rb").read().decode("cp1251")
    lines = text.split("\r\n")

    def damaged(what):
        return Failure(what + "; card:\n  " + "\n  ".join(lines))

    if lines[-1] != "":
        raise damaged("the card does not end in CR LF")
    lines.pop()
    if signature is None and len(lines) > 1:
        signature = lines[1]  # the first whole card seen gives the signature line
    if lines[:5] != rig.card_heading(PUPIL, signature):
        raise damaged("the heading is wrong")
    if len(lines) < 8 or lines[-3:] != rig.CLOSING:
        raise damaged("the card does not end in the three closing lines")
    comments = []
    for line in lines[5:-3]:
        m = ROW.match(line)
        if not m:
            raise damaged("a line among the rows is no row: %r" % line)
        comments.append(m.group(1))
    return signature, comments


def check_rows(comments, confirmed, allowed):
    """The confirmed rows missing from a card's `comments`, and what is wrong with them, if
    anything: every confirmed row must stand in order; besides them only rows of `allowed`
    (drills cut off before they returned), once each."""
    missing = [c for c in confirmed if c not in comments]
    extra = [c for c in comments if c not in confirmed]
    if missing:
        return missing, "rows lost: %r" % missing
    if [c for c in comments if c in confirmed] != list(confirmed):
        return missing, "rows out of order or repeated"
    if any(c not in allowed for c in extra) or len(set(extra)) != len(extra):
        return missing, "rows that no drill finished: %r" % extra
    return missing, None


def check_record(path, rows):
    """The card rows (1 to `rows`) whose drill has no finished line in the record, and the lines
    read that are not whole lines of a drill of this loop. The record is read by its rule: the
    header, then whole lines; a last line without CR LF is dropped; a drill (its start and the
    row it names) is finished when no later drill names that row or an earlier one."""
    data = open(path, "rb").read() if os.path.exists(path) else b""
    lines = data.decode("utf-8").split("\r\n")
    lines.pop()  # what follows the last CR LF: empty, or a torn line that is not read
    if rows and (not lines or lines[0] != RECORD_HEADER):
        return list(range(1, rows + 1)), 0
    not_whole = 0
    drills = []  # (start, row) of finished drills, in the record's order
    for line in lines[1:]:
        fields = line.split(";")
        if (len(fields) != 15 or fields[11] != "1" or fields[8] != "1"
                or fields[14] not in ("закончено", "брошено")):
            not_whole += 1
            continue
        if fields[14] == "закончено" and (fields[1], fields[2]) not in drills:
            drills.append((fields[1], fields[2]))
    finished = set()
    lowest = None
    for start, row in reversed(drills):
        if lowest is None or int(row) < lowest:
            finished.add(int(row))
        lowest = int(row) if lowest is None else min(lowest, int(row))
    return [r for r in range(1, rows + 1) if r not in finished], not_whole


def conversation(text1):
    """The commands of one run: sign in, save the settings, run one drill of one problem. The
    dialogs they open are answered by `answer`."""
    return ["click Label4", "type Text5 1", "type Text6 1", "type Text7 1",
            "type Text1 %d" % text1, "click Command1", "click Command2"]


def answer(dialog, comment):
    if dialog.startswith("ask "):
        if "Ваше имя" in dialog:
            return "reply " + PUPIL
        if "Комментарии" in dialog:
            return "reply " + comment
        if "Введите ответ" in dialog:
            return "reply 1"
        raise Failure("unexpected prompt: " + dialog)
    return "no" if dialog.startswith("message 20 ") else "ok"


class Worker:
    def __init__(self, index, driver, folder, seed, kills):
        self.index = index
        self.driver = driver
        self.folder = folder
        self.rng = random.Random("%d/%d" % (seed, index))
        self.kills = kills
        self.confirmed = []      # comments of rows whose drill returned, in order
        self.killed = set()      # comments of drills cut off by a kill
        self.settings_ok = [None]  # the files a settings check accepts (None: no file)
        self.signature = None
        self.figures = dict(kills=0, runs=0, rows_confirmed=0, rows_lost=0,
                            rows_of_killed_runs=0, cards_damaged=0, settings_damaged=0,
                            kills_leaving_files=0, record_lines_lost=0, record_torn_read=0)

    def run_through(self, live, comment, text1, stop_after=None):
        """Runs the conversation; with `stop_after`, returns right after that many lines were
        sent (the caller kills the run then). Confirms the save and the row as they return."""
        sent = 0

        def send(line):
            nonlocal sent
            live.send(line)
            sent += 1
            return stop_after is not None and sent >= stop_after

        for line in conversation(text1):
            if line == "click Command1":
                self.settings_ok.append(settings_bytes(text1))
            if send(line):
                return True
            dialog = live.until_idle()
            while dialog:
                if send(answer(dialog, comment)):
                    return True
                dialog = live.until_idle()
            if line == "click Command1":
                self.settings_ok = [settings_bytes(text1)]  # the save has returned
        self.confirmed.append(comment)
        return False

    # Lines every run sends: the sign-in click and name, four fields, the save, the start
    # button, the answer, OK on the verdict and on the summary, the comment. A kill is placed
    # after one of them, so every killed run is killed before its drill has returned.
    STEPS = 12

    def check(self, after_kill):
        path = os.path.join(self.folder, "zolv.cfg")
        settings = open(path, "rb").read() if os.path.exists(path) else None
        if settings not in self.settings_ok:
            self.figures["settings_damaged"] += 1
            raise Failure("settings file damaged: %r (accepted: %r)" % (settings, self.settings_ok))
        if after_kill:
            return
        card_path = os.path.join(self.folder, CARD)
        for temporary in (COPY, CARD + ".new", "zolv_.cfg", RECORD + ".new"):
            if os.path.exists(os.path.join(self.folder, temporary)):
                self.figures["cards_damaged"] += 1
                raise Failure("the temporary file " + temporary + " is left after a whole run")
        try:
            signature, comments = read_card(card_path, self.signature)
        except Failure:
            self.figures["cards_damaged"] += 1
            raise
        self.signature = signature
        missing, problem = check_rows(comments, self.confirmed, self.killed)
        self.figures["rows_lost"] += len(missing)
        if problem:
            self.figures["cards_damaged"] += 1
            raise Failure(problem + "; rows on the card: %r" % comments)
        self.figures["rows_of_killed_runs"] = len(set(comments) - set(self.confirmed))
        unrecorded, not_whole = check_record(os.path.join(self.folder, RECORD), len(comments))
        self.figures["record_lines_lost"] += len(unrecorded)
        self.figures["record_torn_read"] += not_whole
        if unrecorded or not_whole:
            raise Failure("the record lacks the lines of rows %r, and holds %d lines that are "
                          "not whole" % (unrecorded, not_whole))

    def run(self):
        for i in range(self.kills):
            text1 = self.rng.randrange(2)
            # The killed run: stopped a chosen time after a chosen line was sent. Most delays
            # are short, so that the kill lands while the line's file work is under way.
            comment = "k%d-%d" % (self.index, i)
            stop_after = self.rng.randrange(1, self.STEPS + 1)
            delay = self.rng.choice([0.0, self.rng.uniform(0, 0.0005), self.rng.uniform(0, 0.003),
                                     self.rng.uniform(0, 0.02)])
            self.killed.add(comment)
            live = Live(self.driver, self.folder)
            try:
                if not self.run_through(live, comment, text1, stop_after):
                    raise Failure("the run ended before its kill moment")
                time.sleep(delay)
            finally:
                live.kill()
            self.figures["runs"] += 1
            self.figures["kills"] += 1
            # The folder's lock file stays for good; anything else was being written.
            left = set(os.listdir(self.folder)) - {CARD, "zolv.cfg", ".zolv.lock", RECORD}
            if left:  # the kill came in the middle of a file's replacement
                self.figures["kills_leaving_files"] += 1
            self.check(after_kill=True)
            # The next run signs in and finishes a drill; then the card must be whole.
            live = Live(self.driver, self.folder)
            try:
                self.run_through(live, "r%d-%d" % (self.index, i), self.rng.randrange(2))
                live.finish()
            except Failure:
                live.kill()
                raise
            self.figures["runs"] += 1
            self.check(after_kill=False)
        self.figures["rows_confirmed"] = len(self.confirmed)
        return self.figures


def main():
    args = driver_arguments(__doc__, [("--kills", 500), ("--seed", 20240601),
                                      ("--jobs", min(8, os.cpu_count() or 1))], keep=True)
    driver = args.driver
    base = args.keep or tempfile.mkdtemp(prefix="tallyquin-crash-")
    os.makedirs(base, exist_ok=True)
    kills = shares(args.kills, args.jobs)
    jobs = len(kills)
    print("crash loop: %s, seed %d, %d workers" % (driver, args.seed, jobs), flush=True)
    started = time.monotonic()

    def work(w):
        folder = os.path.join(base, "worker%d" % w)
        os.makedirs(folder, exist_ok=True)
        worker = Worker(w, driver, folder, args.seed, kills[w])
        try:
            return w, worker.run(), None
        except Failure as failure:
            worker.figures["rows_confirmed"] = len(worker.confirmed)
            return w, worker.figures, str(failure)

    totals = {}
    failures = 0
    with ThreadPoolExecutor(jobs) as pool:
        for w, figures, failure in pool.map(work, range(jobs)):
            for key, value in figures.items():
                totals[key] = totals.get(key, 0) + value
            if failure:
                failures += 1
                print("worker %d FAILED: %s" % (w, failure), flush=True)
                print("  (again: crash_loop.py DRIVER --seed %d --jobs %d --kills %d --keep DIR)"
                      % (args.seed, jobs, args.kills))
            else:
                print("worker %d: %d kills, %d runs, %d rows confirmed, 0 lost"
                      % (w, figures["kills"], figures["runs"], figures["rows_confirmed"]),
                      flush=True)
    if not args.keep:
        shutil.rmtree(base, ignore_errors=True)
    seconds = time.monotonic() - started
    print("crash loop: %d kills, %d runs, %d rows confirmed, %d rows lost, %d cards damaged, "
          "%d settings files damaged, %d rows of killed drills kept, %d kills left a temporary "
          "file, %d record lines lost, %d torn record lines read, %.1f s"
          % (totals["kills"], totals["runs"], totals["rows_confirmed"], totals["rows_lost"],
             totals["cards_damaged"], totals["settings_damaged"], totals["rows_of_killed_runs"],
             totals["kills_leaving_files"], totals["record_lines_lost"],
             totals["record_torn_read"], seconds))
    if args.figures:
        with open(args.figures, "a") as f:
            for key in ("kills", "runs", "rows_confirmed", "rows_lost", "cards_damaged",
                        "settings_damaged", "rows_of_killed_runs", "kills_leaving_files",
                        "record_lines_lost", "record_torn_read"):
                f.write("crash.%s=%d\n" % (key, totals[key]))
            f.write("crash.seed=%d\ncrash.seconds=%.1f\n" % (args.seed, seconds))
    ok = (failures == 0 and totals["kills"] == args.kills and totals["rows_lost"] == 0
          and totals["record_lines_lost"] == 0 and totals["record_torn_read"] == 0)
    print("%d passed, %d failed" % (jobs - failures, failures))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
