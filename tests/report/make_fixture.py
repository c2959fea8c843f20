#!/usr/bin/env python3
"""Writes the class report's fixture: real cards, written by the program through the script
driver, in two folders, then the few files a class folder may also hold that the program does
not write (a strange card, a left-over copy, a row cut short by a crash).

make_fixture.py TALLYQUIN_SCRIPT OUT_FOLDER: makes OUT_FOLDER/one and OUT_FOLDER/two.

Every drill has one term of one digit a pupil can answer: 5*3=15, its two operand draws being
the last of the spin draws; the clock's seconds are 00 at each start (23 spins) except for the
drill past midnight."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402


def term_draws(spins, minus, division):
    """Draws of one term whose last spin gives +5*3."""
    per_spin = 2 + (1 if minus else 0) + (1 if division else 0)
    last = ([0.75] if minus else []) + ([0.75] if division else []) + [0.5, 0.25]
    return ["0"] * (spins - 1) * per_spin + [str(x) for x in last]


def drill(date, problems, answers, seconds, comment, minus=False, division=None,
          clock="10:00:00"):
    """The script lines of one drill of one-digit single products. `answers` holds one
    True (right) or False (wrong) a problem; `comment` is None for the offered one, "" for an
    emptied field, or the text typed."""
    spins = int(clock[6:8]) + 23
    lines = ["type Text5 1", "type Text6 1", f"type Text7 {problems}",
             f"check Check2 {1 if minus else 0}", f"check Check3 {1 if division else 0}"]
    if division is not None:
        lines.append(f"type Text1 {division}")
    # A problem is built at the start and after the message on the answer before it, so its
    # draws are queued before the click and before the OK on that message.
    draws = "random " + " ".join(term_draws(spins, minus, division is not None))
    lines += [f"clock {clock}", f"date {date}", draws, "click Command2"]
    for i, right in enumerate(answers):
        last = i == len(answers) - 1
        if last:
            lines.append(f"advance {seconds}")
        lines.append("reply 15" if right else "reply 14")
        if not last:
            lines.append(draws)
        lines.append("ok")
    lines.append("ok")  # the summary
    if comment is None:
        lines.append("ok")
    elif comment == "":
        lines.append("reply")
    else:
        lines.append("reply " + comment)
    return lines


def sign_in(name):
    return ["click Label4", f"reply {name}", "ok"]


def run(driver, folder, lines):
    with tempfile.NamedTemporaryFile("w", suffix=".script", encoding="utf-8",
                                     delete=False) as f:
        f.write("\n".join(lines) + "\n")
        script = f.name
    try:
        result = subprocess.run([driver, script], cwd=folder, capture_output=True,
                                env=rig.clean_env(), timeout=60)
    finally:
        os.unlink(script)
    if result.returncode != 0:
        raise rig.Failure(f"the driver failed in {folder}:\n{result.stdout.decode()[-2000:]}")
    return result.stdout.decode("utf-8")


def main():
    driver, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    one, two = os.path.join(out, "one"), os.path.join(out, "two")
    for folder in (one, two):
        os.makedirs(folder, exist_ok=True)

    # Owl in folder one: 50 %, 100 % with a comment of Cyrillic and markup, 50 % with division
    # and an emptied comment.
    run(driver, one, sign_in("Owl")
        + drill("09-01-2008", 2, [True, False], 30, None)
        + drill("10-01-2008", 2, [True, True], 20, 'Хорошо, <b>молодец</b> & "ок"')
        + drill("11-01-2008", 2, [False, True], 40, "", division=2))
    # Kat: 0 %, then a second drill whose row a crash cuts short (below).
    run(driver, one, sign_in("Kat")
        + drill("09-01-2008", 2, [False, False], 25, "Трудно")
        + drill("10-01-2008", 3, [True, True, True], 33, None))
    # Lev: a drill past midnight (23:59:50 to 00:00:10, written as -86380 s), then one with
    # minus allowed.
    run(driver, one, sign_in("Lev")
        + drill("10-01-2008", 1, [True], 20, "Ночью", clock="23:59:50")
        + drill("10-01-2008", 5, [True, True, False, True, True], 50, None, minus=True))
    # Owl in folder two, from another machine: one drill before those of folder one, one after.
    run(driver, two, sign_in("Owl")
        + drill("08-01-2008", 4, [True, True, False, True], 60, "Дома")
        + drill("12-01-2008", 1, [True], 10, None, division=3))
    for folder in (one, two):  # no settings were saved: the folders hold the cards alone
        assert not os.path.exists(os.path.join(folder, "zolv.cfg"))
        os.unlink(os.path.join(folder, ".zolv.lock"))  # the empty lock file of the running program

    # What the program does not write. A left-over copy of Kat's card, as a drill start that was
    # cut off leaves it, and Kat's card cut in the middle of its last row, as a crash while
    # the row was written would leave it.
    kat = os.path.join(one, "Kat.xls")
    shutil.copy(kat, os.path.join(one, "Kat_.xls"))
    with open(kat, "rb") as f:
        data = f.read()
    last_row = data.rfind(b"<tr><td>10-01-2008")
    with open(kat, "wb") as f:
        f.write(data[:last_row + 40])
    # A strange card: a page saved under a pupil's name that is no card.
    with open(os.path.join(one, "Zed.xls"), "wb") as f:
        f.write(b"<html><table><tr><td>Zed</td></tr>\r\n<tr><td>5</td></tr></table></html>\r\n")


if __name__ == "__main__":
    rig.main(main)
