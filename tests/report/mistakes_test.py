#!/usr/bin/env python3
"""Mistakes, end to end: the script driver runs a drill of one problem, 7*8 - 9/4 at one
place (56 - 2.2 = 53.8), asked eight times and answered right once and wrong in each of the
seven ways, then an abandoned drill. The record beside the card is read here, by this test's
own reading of the file; then the class report's counts by kind, its list of wrong answers and
its table of them must say the kinds worked out by hand below.

Usage: mistakes_test.py TALLYQUIN_SCRIPT TALLYQUIN_REPORT"""

import csv
import html.parser
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402
from rig import Checks  # noqa: E402

# (answer as typed, right, kind id) in the order asked.
ANSWERS = [
    ("53,8", True, None),
    ("-53.8", False, "sign"),     # the whole value's sign
    ("56", False, "term"),        # 9/4 left out
    ("53.7", False, "rounded"),   # 9/4 = 2.25 rounded to 2.3 instead of cut to 2.2
    ("538", False, "place"),      # the point one place on
    ("11.7", False, "order"),     # (7*8 - 9)/4 = 11.75, cut: left to right
    ("35.8", False, "swap"),      # 5 and 3 swapped
    ("50", False, "other"),
]
KIND_ORDER = ["sign", "term", "rounded", "place", "order", "swap", "other"]


def operand_draw(n, span):
    """A draw that makes an operand n: 1 + floor(9 x) for a factor, floor(10 x) + 1 for a
    divisor."""
    return "%.4f" % ((n - 1 + 0.5) / span)


def problem_draws():
    """Draws of 7*8- 9/4: 23 spins (the clock's seconds are 00) of sign, operator, a, b per
    term; only the last spin makes the term."""
    zeros = ["0"] * 22 * 4
    first = ["0.75", "0.75", operand_draw(7, 9), operand_draw(8, 9)]  # + 7*8
    second = ["0.25", "0.25", operand_draw(9, 9), operand_draw(4, 10)]  # - 9/4
    return "random " + " ".join(zeros + first + zeros + second)


def script():
    lines = ["click Label4", "reply Owl", "ok",
             "type Text5 1", "type Text6 2", f"type Text7 {len(ANSWERS)}", "check Check2 1",
             "check Check3 1", "type Text1 1", "clock 10:00:00", "date 05-03-2027",
             problem_draws(), "click Command2"]
    for i, (typed, _, _) in enumerate(ANSWERS):
        lines.append("advance 2")
        lines.append("reply " + typed)
        if i < len(ANSWERS) - 1:
            lines.append(problem_draws())
        lines.append("ok")
    lines += ["ok", "ok"]  # the summary, the offered comment
    # An abandoned drill: one answer, then the prompt emptied and Yes.
    lines += ["type Text7 3", "clock 11:00:00", problem_draws(), "click Command2",
              "advance 2", "reply 56", problem_draws(), "ok", "reply", "yes"]
    return lines


class Page(html.parser.HTMLParser):
    """The texts of elements with an id, and the data-kind of the rows of Owl's wrong answers."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids, self.open, self.kinds, self.in_wrong = {}, [], [], False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "table":
            self.in_wrong = a.get("id") == "m-Owl-wrong"
        if tag == "tr" and self.in_wrong and "data-kind" in a:
            self.kinds.append(a["data-kind"])
        if "id" in a:
            self.open.append((a["id"], tag, []))

    def handle_endtag(self, tag):
        if tag == "table":
            self.in_wrong = False
        if self.open and self.open[-1][1] == tag:
            key, _, parts = self.open.pop()
            self.ids[key] = "".join(parts)

    def handle_data(self, data):
        for _, _, parts in self.open:
            parts.append(data)


def main():
    driver, report = (os.path.abspath(a) for a in sys.argv[1:3])
    checks = Checks()
    expect = checks.expect
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "run.script")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(script()) + "\n")
        run = subprocess.run([driver, path], cwd=folder, capture_output=True,
                             env=rig.clean_env(), timeout=60)
        expect("driver's exit status", run.returncode, 0)
        if run.returncode != 0:
            print(run.stdout.decode()[-3000:])
            return checks.status()

        # The record, read here: a header, then one line per answer.
        data = open(os.path.join(folder, "Owl.answers.csv"), "rb").read()
        expect("the record ends in a line end", data.endswith(b"\r\n"), True)
        lines = data.decode("utf-8").split("\r\n")[:-1]
        expect("header", lines[0].split(";"),
               ["Дата и время", "Занятие", "Строка карточки", "Примеров", "Пар", "Цифр",
                "Минус", "Знаков", "Номер", "Пример", "Верный ответ", "Ответ", "Верно", "Секунд",
                "Отметка"])
        fields = [line.split(";") for line in lines[1:]]
        want = [["05-03-2027 10:00:%02d" % (2 * (i + 1)), "05-03-2027 10:00:00", "1",
                 str(len(ANSWERS)), "2", "1", "1", "1", str(i + 1), "7*8- 9/4=", "53.8",
                 "'" + typed if typed.startswith("-") else typed, "да" if right else "нет",
                 "2.000", "закончено"] for i, (typed, right, _) in enumerate(ANSWERS)]
        want.append(["05-03-2027 11:00:02", "05-03-2027 11:00:00", "", "3", "2", "1", "1", "1",
                     "1", "7*8- 9/4=", "53.8", "56", "нет", "2.000", "брошено"])
        # The clock advances 2 s before each answer, so the times are worked out from it.
        expect("the record's lines", fields, want)

        # The report of the folder: counts by kind, the wrong answers in order, the table.
        out = os.path.join(folder, "out")
        os.mkdir(out)
        run = subprocess.run([report, "--out", os.path.join(out, "class.html"), folder],
                             capture_output=True, timeout=60, env=rig.clean_env())
        expect("report's exit status", run.returncode, 0)
        page = Page()
        page.feed(open(os.path.join(out, "class.html"), encoding="utf-8").read())
        counts = page.ids.get("m-Owl-kinds", "").split(" · ")
        # The abandoned drill's 56 (9/4 left out) counts too: 2 of that kind.
        expect("counts by kind", [c.rsplit(": ", 1)[-1] for c in counts[1:]],
               ["1", "2", "1", "1", "1", "1", "1"])
        expect("answers and wrong ones", counts[0],
               "Ответов в записи: 9, неверных: 8")
        expect("the wrong answers' kinds, in order", page.kinds,
               [k for _, right, k in ANSWERS if not right] + ["term"])
        with open(os.path.join(out, "class-ошибки.csv"), encoding="utf-8-sig", newline="") as f:
            table = list(csv.reader(f))[1:]
        expect("the wrong answers' table: pupil, problem, answer, right value",
               [row[:1] + row[2:5] for row in table],
               [["Owl", "7*8- 9/4=", "'" + t if t.startswith("-") else t, "53.8"]
                for t, r, _ in ANSWERS if not r] + [["Owl", "7*8- 9/4=", "56", "53.8"]])
        expect("the wrong answers' table: kinds", [row[5] for row in table],
               ["ошибка в знаке", "слагаемое пропущено или взято дважды",
                "округлено, а не отброшено", "ошибка в разряде", "по порядку слева направо",
                "переставлены соседние цифры", "другое", "слагаемое пропущено или взято дважды"])
        expect("the most frequent kind in the class table",
               "слагаемое пропущено или взято дважды" in open(
                   os.path.join(out, "class.html"), encoding="utf-8").read().split(
                   "id=\"class\"")[1].split("</table>")[0], True)
    return checks.status("mistakes: the record's lines, the kinds and the report's counts")


if __name__ == "__main__":
    sys.exit(main())
