#!/usr/bin/env python3
"""Planted entries: another program or pupil of the machine puts something at one of the names
the program uses before the program gets there: a link to a file outside the folder, a link to
nothing (outside), a FIFO, a folder, or a read-only file. Each at each name: the temporary
names (the settings file's new file zolv_.cfg, the card's new file Owl.xls.new, the copy
Owl_.xls) and the names of the card Owl.xls and the settings file zolv.cfg.

For each case the real script driver starts in the folder, Owl signs in, saves the settings and
runs a drill. Every run is under a time limit, so a hang fails. Afterwards: nothing outside the
folder was written or made; no row on the card before is lost, and a drill that was not told
its row failed has it on the card; a FIFO or a folder that was planted is still there,
untouched; and the pupil was told what the table below expects.

Usage: planted.py DRIVER [--figures FILE]. Prints one line per case and a closing count.
"""

import os
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Failure  # noqa: E402
from crash_loop import CARD, COPY, PUPIL, driver_arguments  # noqa: E402
from real_faults import run  # noqa: E402

ANSWER_TIMEOUT = 10.0  # seconds for one answer of the driver: a hang fails the case

SETTINGS, NEW_SETTINGS, NEW_CARD = "zolv.cfg", "zolv_.cfg", CARD + ".new"
NAMES = (NEW_SETTINGS, NEW_CARD, COPY, CARD, SETTINGS)
KINDS = ("link out", "dangling link", "FIFO", "folder", "read-only file")
OLD_SETTINGS = b"gixfed\r\nOwl\r\n"
OUTSIDE_SETTINGS = b"hjyfed\r\nEve\r\n"  # whole, but another folder's: never to be taken in

# What the pupil is told beyond the usual dialogs, by (name, kind); unlisted cases: nothing.
NOT_RECORDED = "не удалось записать"
TOLD = {
    (NEW_SETTINGS, "FIFO"): "Настройки не сохранены.\\rВ папке мешает посторонний файл zolv_.cfg.",
    (NEW_SETTINGS, "folder"): "Настройки не сохранены.\\rВ папке мешает посторонний файл zolv_.cfg.",
    (NEW_CARD, "FIFO"): "В папке мешает посторонний файл Owl.xls.new.",
    (NEW_CARD, "folder"): "В папке мешает посторонний файл Owl.xls.new.",
    (CARD, "FIFO"): "В папке мешает посторонний файл Owl.xls.",
    (CARD, "folder"): "В папке мешает посторонний файл Owl.xls.",
    (SETTINGS, "FIFO"): "Настройки не сохранены.\\rВ папке мешает посторонний файл zolv.cfg.",
    (SETTINGS, "folder"): "Настройки не сохранены.\\rВ папке мешает посторонний файл zolv.cfg.",
}
# Where no card is at sign-in and one can be made, Owl is told a new one is made; where none
# can be made (a FIFO or a folder at the card's name), Owl is told that instead.
NEW_CARD_TOLD = {(CARD, "dangling link")}
ROUTINE = ("Правильно", ", а не ", "Вы решили", "Ла-а-а-адно")


def row(comment):
    """A drill of one problem, solved, on the driver's date."""
    return rig.card_row("01-01-2000", 1, 1, 100, 0, comment)


def card_bytes(signature, rows):
    return rig.card_bytes(PUPIL, rows, signature)


def conversation(driver, folder, comment):
    """Owl signs in, saves the settings and runs a drill; the transcript."""
    return run(driver, folder, ["click Label4", "type Text5 1", "type Text6 1", "type Text7 1",
                                "click Command1", "click Command2"], comment, ANSWER_TIMEOUT)


def signature_of(driver):
    """The card's signature line, from a card the program makes."""
    folder = tempfile.mkdtemp(prefix="tallyquin-sig-")
    try:
        conversation(driver, folder, "first")
        return open(os.path.join(folder, CARD), "rb").read().decode("cp1251").split("\r\n")[1]
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def outside_state(outside):
    return {name: open(os.path.join(outside, name), "rb").read()
            for name in sorted(os.listdir(outside))}


def run_case(driver, signature, name, kind, base):
    folder = os.path.join(base, "work")
    outside = os.path.join(base, "outside")
    os.makedirs(folder)
    os.makedirs(outside)
    old_rows = [row("old1"), row("old2")]
    whole_card = card_bytes(signature, old_rows)
    # The file a link points at outside: what the name would hold, so that a program taking
    # it in would show it.
    outside_card = card_bytes(signature, old_rows + [row("outside")])
    target_bytes = {CARD: whole_card, SETTINGS: OLD_SETTINGS, COPY: outside_card,
                    NEW_CARD: outside_card, NEW_SETTINGS: OUTSIDE_SETTINGS}[name]
    with open(os.path.join(outside, "target"), "wb") as f:
        f.write(target_bytes)
    if name != CARD:
        with open(os.path.join(folder, CARD), "wb") as f:
            f.write(whole_card)
    if name != SETTINGS:
        with open(os.path.join(folder, SETTINGS), "wb") as f:
            f.write(OLD_SETTINGS)
    at = os.path.join(folder, name)
    if kind == "link out":
        os.symlink(os.path.join(outside, "target"), at)
    elif kind == "dangling link":
        os.symlink(os.path.join(outside, "made"), at)
    elif kind == "FIFO":
        os.mkfifo(at)
    elif kind == "folder":
        os.mkdir(at)
    else:
        with open(at, "wb") as f:
            f.write(target_bytes)
        os.chmod(at, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
    before_outside = outside_state(outside)

    transcript = conversation(driver, folder, "new")
    problems = []
    if outside_state(outside) != before_outside:
        problems.append("something outside the folder was written or made")
    if kind == "link out" and name not in (CARD, SETTINGS):
        # What a link at a temporary name points at is never taken in.
        if any("Eve" in line for line in transcript):
            problems.append("the settings outside were taken in")
        if os.path.isfile(os.path.join(folder, CARD)) and "<td>outside</td>" in open(
                os.path.join(folder, CARD), "rb").read().decode("cp1251"):
            problems.append("the card outside was taken in")
    told = [line.split(" ", 3)[3] for line in transcript if line.startswith("message ")]
    told = [t for t in told if not any(r in t for r in ROUTINE)]
    want = TOLD.get((name, kind))
    if want and not any(want in t for t in told):
        problems.append("not told %r" % want)
    unexpected = [t for t in told if not (want and want in t)]
    if unexpected:
        problems.append("told %r" % unexpected)
    new_card_told = any("Ла-а-а-адно" in line for line in transcript)
    if new_card_told != ((name, kind) in NEW_CARD_TOLD):
        problems.append("the new-card message %s" % ("came" if new_card_told else "did not come"))
    # The card: every earlier row kept (when there was one), the drill's row when it was told
    # nothing went wrong.
    card = os.path.join(folder, CARD)
    text = ""
    if os.path.isfile(card):
        text = open(card, "rb").read().decode("cp1251")
    had_rows = name != CARD or kind in ("link out", "read-only file")
    for r in old_rows if had_rows else []:
        if r not in text:
            problems.append("an earlier row is lost")
            break
    if not any(NOT_RECORDED in t for t in told) and "<td>new</td></tr>" not in text:
        problems.append("the drill's row is not on the card although nobody was told")
    if kind in ("FIFO", "folder"):
        mode = os.lstat(at).st_mode
        if not (stat.S_ISFIFO(mode) if kind == "FIFO" else stat.S_ISDIR(mode)):
            problems.append("the planted %s was replaced" % kind)
    if kind == "link out" and name in (CARD, SETTINGS) and os.path.islink(at):
        problems.append("the link was written through instead of replaced")
    if problems:
        raise Failure("; ".join(problems))
    return " / ".join(told) if told else "nothing"


def main():
    args = driver_arguments(__doc__)
    driver = args.driver
    signature = signature_of(driver)
    failed = 0
    for name in NAMES:
        for kind in KINDS:
            base = tempfile.mkdtemp(prefix="tallyquin-planted-")
            try:
                told = run_case(driver, signature, name, kind, base)
                print("ok      %-12s %-15s told: %s" % (name, kind, told), flush=True)
            except Failure as failure:
                failed += 1
                print("FAILED  %-12s %-15s %s" % (name, kind, failure), flush=True)
            finally:
                shutil.rmtree(base, ignore_errors=True)
    cases = len(NAMES) * len(KINDS)
    print("planted entries: %d cases, %d failed" % (cases, failed))
    if args.figures:
        with open(args.figures, "a") as f:
            f.write("planted.cases=%d\nplanted.failed=%d\n" % (cases, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
