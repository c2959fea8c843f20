#!/usr/bin/env python3
"""The class report's table of the fixture opened by a real spreadsheet program: Gnumeric's
converter reads the file as it would open it (no importer named, the separator and the
encoding its own guess) and writes its workbook, whose cells must hold the table: Cyrillic
comments and the one with markup and quotes as typed, as text; dates as dates; counts and
percentages as numbers.

Usage: report_spreadsheet_test.py TALLYQUIN_REPORT FIXTURE_FOLDER
Exit 0 on success, 1 on a failure, 77 when no spreadsheet program is installed."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from rig import Checks  # noqa: E402
from report_checks import report_of_fixture  # noqa: E402

SSCONVERT = "/usr/bin/ssconvert"
GNM = "{http://www.gnumeric.org/v10.dtd}"
TEXT, NUMBER = "60", "40"


def main():
    program, fixture = (os.path.abspath(a) for a in sys.argv[1:3])
    if not os.path.exists(SSCONVERT):
        print("no spreadsheet program at", SSCONVERT)
        return 77
    checks = Checks()
    expect = checks.expect
    work = tempfile.mkdtemp()
    try:
        one, two = report_of_fixture(program, fixture, work)
        book = os.path.join(work, "book.gnumeric")
        env = dict(os.environ, HOME=work, LC_ALL="C.UTF-8")
        subprocess.run([SSCONVERT, os.path.join(one, "Итоги.csv"), book], check=True,
                       env=env, capture_output=True, timeout=120)
        root = ET.fromstring(gzip.open(book).read())
    finally:
        shutil.rmtree(work, ignore_errors=True)

    cells = {}
    for c in root.iter(GNM + "Cell"):
        cells[(int(c.get("Row")), int(c.get("Col")))] = (c.get("ValueType"), c.text or "")
    rows = 1 + max(r for r, _ in cells)
    cols = 1 + max(c for _, c in cells)
    expect("rows and columns", (rows, cols), (9, 12))
    expect("heading", [cells.get((0, c), ("", ""))[1] for c in range(12)],
           ["ученик", "дата", "примеров", "пар", "цифр", "минус", "знаков", "верно", "процент",
            "секунд", "комментарий", "папка"])
    expect("comments, as text", [cells.get((r, 10)) for r in range(1, 9)], [
        (TEXT, "Трудно"), (TEXT, "Ночью"), (TEXT, "Usual day"), (TEXT, "Дома"),
        (TEXT, "Usual day"), (TEXT, 'Хорошо, <b>молодец</b> & "ок"'), None, (TEXT, "Usual day")])
    expect("pupils", [cells.get((r, 0), ("", ""))[1] for r in range(1, 9)],
           ["Kat", "Lev", "Lev", "Owl", "Owl", "Owl", "Owl", "Owl"])
    # Day numbers of the spreadsheet's calendar: 2008-01-08 is 39455.
    expect("dates, as dates", [cells.get((r, 1)) for r in range(1, 9)],
           [(NUMBER, str(39455 + d)) for d in (1, 2, 2, 0, 1, 2, 3, 4)])
    expect("percentages, as numbers", [cells.get((r, 8)) for r in range(1, 9)],
           [(NUMBER, v) for v in ("0", "100", "80", "75", "50", "100", "50", "100")])
    expect("seconds, past midnight counted on", [cells.get((r, 9)) for r in range(1, 9)],
           [(NUMBER, v) for v in ("25", "20", "50", "60", "30", "20", "40", "10")])
    expect("places, empty without division", [cells.get((r, 6)) for r in range(1, 9)],
           [None, None, None, None, None, None, (NUMBER, "2"), (NUMBER, "3")])
    expect("folders", [cells.get((r, 11), ("", ""))[1] for r in range(1, 9)],
           [one, one, one, two, one, one, one, two])

    return checks.status(
        "class report: the table opens in a spreadsheet program with its Cyrillic intact")


if __name__ == "__main__":
    sys.exit(main())
