#!/usr/bin/env python3
"""tallyquin-sheet --mistakes on a class folder of two pupils whose drills the script driver
ran: Owl got 7*8- 9/4= wrong and 3*4+ 5*6= right, Kat the other way round, and a folder where
links planted as Ann's lead to Owl's card and record. Each pupil's sheet,
headed «Работа над ошибками», holds that pupil's wrong problem and not the other's, filled up to
the drill's count with fresh problems; the key agrees with this test's own exact arithmetic.

Usage: mistakes_sheet_test.py TALLYQUIN_SCRIPT TALLYQUIN_SHEET"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import rig  # noqa: E402
from rig import Checks  # noqa: E402
from sheet_pdf_test import evaluate, key_entries, pdf_pages, written  # noqa: E402

A, A_PAPER = "7*8- 9/4=", "7 · 8 − 9 : 4"
B, B_PAPER = "3*4+ 5*6=", "3 · 4 + 5 · 6"


def draw(n, span):
    return "%.4f" % ((n - 1 + 0.5) / span)


def draws(problem):
    """The draws of a problem of two terms at 23 spins (sign, operator, a, b a spin)."""
    zeros = ["0"] * 22 * 4
    if problem == A:
        terms = [["0.75", "0.75", draw(7, 9), draw(8, 9)], ["0.25", "0.25", draw(9, 9), draw(4, 10)]]
    else:
        terms = [["0.75", "0.75", draw(3, 9), draw(4, 9)], ["0.75", "0.75", draw(5, 9), draw(6, 9)]]
    return "random " + " ".join(zeros + terms[0] + zeros + terms[1])


def pupil_script(name, answered, places):
    """Sign in as `name` and run one drill of the problems of `answered` [(problem, answer)],
    quotients cut to `places`."""
    lines = ["click Label4", "reply " + name, "ok", "type Text5 1", "type Text6 2",
             f"type Text7 {len(answered)}", "check Check2 1", "check Check3 1",
             f"type Text1 {places}",
             "clock 10:00:00", "date 05-03-2027", draws(answered[0][0]), "click Command2"]
    for i, (_, answer) in enumerate(answered):
        lines.append("reply " + answer)
        if i + 1 < len(answered):
            lines.append(draws(answered[i + 1][0]))
        lines.append("ok")
    return lines + ["ok", "ok"]


def sheet_problems(page):
    """{number: problem text} of a sheet page: "N. problem =", two to a line in two columns
    (the problems here are short enough for one line each)."""
    return {int(n): p for line in page.split("\n")
            for n, p in re.findall(r"(?:^|\s)(\d+)\. (.+?) =", line)}


def main():
    driver, sheet = (os.path.abspath(a) for a in sys.argv[1:3])
    checks = Checks()
    expect = checks.expect
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "class")
        os.mkdir(folder)
        # Kat drills with quotients cut to 2 places, Owl to 1: each sheet is of its pupil's own.
        places = {"Owl": 1, "Kat": 2}
        for name, answered in (("Owl", [(A, "56"), (B, "42")]), ("Kat", [(B, "24"), (A, "53,75")])):
            script = os.path.join(work, name + ".script")
            with open(script, "w", encoding="utf-8") as f:
                f.write("\n".join(pupil_script(name, answered, places[name])) + "\n")
            run = subprocess.run([driver, script], cwd=folder, capture_output=True,
                                 env=rig.clean_env(), timeout=60)
            expect(f"{name}'s drill: driver's status", run.returncode, 0)
        # A folder where Owl's card and record are planted as Ann's, by links that lead out of
        # it: never read, so no sheet of Ann's. The folders come on standard input, as the
        # class's launcher hands them over.
        planted = os.path.join(work, "planted")
        os.mkdir(planted)
        for own, theirs in (("Ann.xls", "Owl.xls"), ("Ann.answers.csv", "Owl.answers.csv")):
            os.symlink(os.path.join("..", "class", theirs), os.path.join(planted, own))
        out = os.path.join(work, "mistakes.pdf")
        run = subprocess.run([sheet, "--mistakes", "--out", out, "--seed", "7", "-"],
                             input=(folder + "\n" + planted + "\n").encode(),
                             capture_output=True, env=rig.clean_env(), timeout=120)
        expect("sheet's status", run.returncode, 0)
        expect("sheet's error output", run.stderr.decode(), "")
        if run.returncode != 0:
            return checks.status()
        sheets = pdf_pages(out)
        expect("pages: two sheets", len(sheets), 2)
        # The key goes apart, never to the pupil.
        key = pdf_pages(os.path.join(work, "mistakes — ответы.pdf"))
        expect("the key apart", len(key) >= 1, True)
        for page, name, own, other in ((sheets[0], "Kat", B_PAPER, A_PAPER),
                                       (sheets[1], "Owl", A_PAPER, B_PAPER)):
            problems = sheet_problems(page)
            # The title and the variant's number head the page, the number drawn first.
            expect(f"{name}'s sheet: heading", "Работа над ошибками" in page.split("\n")[:2], True)
            expect(f"{name}'s sheet: named", ("Вариант" in page and name in page), True)
            expect(f"{name}'s sheet: the count, the wrong problem first",
                   [len(problems), problems.get(1)], [2, own])
            expect(f"{name}'s sheet: none of the other's", other in problems.values(), False)
            expect(f"{name}'s sheet: no answer on it", ("53,8" in page, "42" in page),
                   (False, False))
            want = "до 1 знака" if places[name] == 1 else "до 2 знаков"
            expect(f"{name}'s sheet: its own places in the rule and the footer",
                   page.count(want), 2)
        entries = key_entries(key)
        expect("key: a variant a pupil", [title.split(" — ")[-1] for title, _ in entries],
               ["Kat", "Owl"])
        for title, answers in entries:
            for n, (problem, value) in sorted(answers.items()):
                pupil = title.split(" — ")[-1]
                expect(f"key {title} {n}. {problem}", value,
                       written(evaluate(problem, places[pupil])[0]))
    return checks.status("mistakes sheet: each pupil's own wrong problems, the key exact")


if __name__ == "__main__":
    sys.exit(main())
