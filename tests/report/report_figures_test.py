#!/usr/bin/env python3
"""The class report run on the smallest cards that show each figure a teacher could be misled
by: a folder or a card reached twice, drills of no problems and negative counts, numbers no card
can hold, counts beyond a float's whole numbers, control bytes in a comment, files that are no
pupil's card, a folder that cannot be read, --out naming a file of the program, a report killed
while it writes, and a greyed minus box.

Usage: report_figures_test.py TALLYQUIN_REPORT
Exit 0 on success, 1 on a failure."""

import csv
import html.parser
import io
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from rig import Checks, card_bytes, card_row as row  # noqa: E402
from report_checks import put  # noqa: E402


class Page(html.parser.HTMLParser):
    """The class table's rows (cell texts), the heading's counts by id, the notes' text."""

    def __init__(self, text):
        super().__init__()
        self.ids, self.class_rows, self.notes = {}, [], ""
        self._id, self._in_class, self._in_notes, self._cell = None, False, 0, None
        self._row = None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if a.get("id") == "class":
            self._in_class = True
        if a.get("id") == "notes":
            self._in_notes = 1
        elif self._in_notes and tag == "div":
            self._in_notes += 1
        if tag == "b" and a.get("id"):
            self._id = a["id"]
            self.ids[self._id] = ""
        if self._in_class and tag == "tr":
            self._row = []
        if self._in_class and tag == "td" and self._row is not None:
            self._row.append("")
            self._cell = True

    def handle_endtag(self, tag):
        if tag == "b":
            self._id = None
        if tag == "table" and self._in_class:
            self._in_class = False
        if tag == "div" and self._in_notes:
            self._in_notes -= 1
        if self._in_class and tag == "tr" and self._row:
            self.class_rows.append([c.strip() for c in self._row])
            self._row = None

    def handle_data(self, data):
        if self._id:
            self.ids[self._id] += data
        if self._in_notes:
            self.notes += data
        if self._in_class and self._row:
            self._row[-1] += data


class Run:
    def __init__(self, program, work, folders, out=None):
        self.out = out or os.path.join(work, "out", "page.html")
        os.makedirs(os.path.dirname(self.out), exist_ok=True)
        result = subprocess.run([program, "--out", self.out] + folders, capture_output=True,
                                timeout=60)
        self.status, self.stderr = result.returncode, result.stderr.decode("utf-8", "replace")
        self.text, self.csv = "", []
        if self.status == 0:
            with open(self.out, encoding="utf-8") as f:
                self.text = f.read()
            with open(self.out[:-5] + ".csv", encoding="utf-8-sig", newline="") as f:
                self.csv = list(csv.reader(io.StringIO(f.read())))
        self.page = Page(self.text)

    def class_cell(self, column):
        """The cells of a class-table column, by its heading's place."""
        return [r[column] for r in self.page.class_rows]


# Columns of the class table.
DRILLS, PROBLEMS, MEAN, BEST = 1, 4, 6, 8


def main():
    program = sys.argv[1]
    checks = Checks()
    day = "09-01-2008"
    with tempfile.TemporaryDirectory() as root:
        def work(name):
            path = os.path.join(root, name)
            os.makedirs(path)
            return path

        # A folder named twice, as itself, with "./" and through a link, and a card reached a
        # second time through a link in another folder: each is read once, and the notes say so.
        w = work("twice")
        a, b = os.path.join(w, "a"), os.path.join(w, "b")
        put(a, "Owl", [row(day, 10, 8, 80, 30)])
        os.makedirs(b)
        os.symlink(os.path.join(a, "Owl.xls"), os.path.join(b, "Owl.xls"))
        os.symlink(a, os.path.join(w, "link"))
        for name, folders in [("x x", [a, a]), ("x ./x/", [a, a + "/./"]),
                              ("x and a link to x", [a, os.path.join(w, "link")]),
                              ("a card linked from b", [a, b])]:
            r = Run(program, w, folders)
            checks.expect(f"{name}: status", r.status, 0)
            checks.expect(f"{name}: drills", r.page.ids.get("drills"), "1")
            checks.expect(f"{name}: problems", r.class_cell(PROBLEMS), ["10"])
            # A link to another folder's card is never read: the card counts where it lies.
            said = "ссылка на файл другой папки" if name == "a card linked from b" else "один раз"
            if said not in r.page.notes:
                checks.fail(f"{name}: the notes do not say {said!r}: {r.page.notes!r}")

        # A drill of no problems is shown but left out of the means, the best and the small
        # chart; a negative count is no drill and takes nothing from the pupil's problems.
        w = work("zero")
        put(w, "Owl", [row(day, 10, 8, 80, 30), row(day, 0, 0, 0, 1)])
        put(w, "Amy", [row(day, 10, 8, 80, 30), row(day, -5, 0, 0, 1)])
        r = Run(program, w, [w])
        checks.expect("no problems: mean %", r.class_cell(MEAN), ["80", "80"])
        checks.expect("no problems: best %", r.class_cell(BEST), ["80", "80"])
        checks.expect("no problems: problems", r.class_cell(PROBLEMS), ["10", "10"])
        bars = [t.count("<rect") for t in r.text.split('class="spark"')[1:]]
        checks.expect("no problems: bars of the small charts", bars, [1, 1])

        # A count no card can hold makes the row faulty; the class table shows no NaN or Inf.
        w = work("huge")
        put(w, "Owl", [row(day, 10, 8, 80, 30), row(day, "1e39", "1e39", 100, 30)])
        r = Run(program, w, [w])
        checks.expect("1e39: drills", r.page.ids.get("drills"), "1")
        checks.expect("1e39: class row", r.page.class_rows[0][PROBLEMS:BEST + 1],
                      ["10", "8", "80", "80", "80"])

        # Whole counts beyond a float's 2^24 stay as written.
        w = work("big")
        put(w, "Owl", [row(day, 16777217, 16777217, 100, 30)])
        r = Run(program, w, [w])
        checks.expect("2^24 + 1: problems", r.class_cell(PROBLEMS), ["16777217"])
        checks.expect("2^24 + 1: CSV problems", [line[2] for line in r.csv[1:]], ["16777217"])

        # NUL and DEL in a comment become blanks on the page and in the table.
        w = work("control")
        put(w, "Owl", [row(day, 10, 8, 80, 30, "a\x00b\x7fc")])
        r = Run(program, w, [w])
        for byte in ("\x00", "\x7f"):
            if byte in r.text or any(byte in f for line in r.csv for f in line):
                checks.fail(f"control byte {byte!r} reaches the page or the table")
        checks.expect("control: CSV comment", [line[10] for line in r.csv[1:]], ["a b c"])
        if ">a b c" not in r.text:
            checks.fail("control: the page does not show the comment with blanks")

        # .xls files that are no pupil's card are named in the notes, with the reason.
        w = work("names")
        put(w, "Owl", [row(day, 10, 8, 80, 30)])
        for other in ("Owl2.xls", "abcdefghijklm.xls", "O w.xls"):
            with open(os.path.join(w, other), "wb") as f:
                f.write(card_bytes("Owl", []))
        r = Run(program, w, [w])
        for other in ("Owl2.xls", "abcdefghijklm.xls", "O w.xls"):
            if other not in r.page.notes:
                checks.fail(f"names: {other} is not named in the notes: {r.page.notes!r}")

        # A folder that cannot be read is named on standard error, with --out too.
        w = work("unreadable")
        put(w, "Owl", [row(day, 10, 8, 80, 30)])
        missing = os.path.join(w, "missing")
        r = Run(program, w, [w, missing])
        checks.expect("unreadable: status", r.status, 0)
        if missing not in r.stderr:
            checks.fail(f"unreadable: the folder is not named on stderr: {r.stderr!r}")
        # A folder that is a loop of links is called a loop.
        loop = os.path.join(w, "loop")
        os.symlink(os.path.join(w, "loop2"), loop)
        os.symlink(loop, os.path.join(w, "loop2"))
        r = Run(program, w, [w, loop])
        checks.expect("loop: status", r.status, 0)
        if f"папку {loop} не удалось прочитать: ссылки замкнуты в петлю" not in r.stderr:
            checks.fail(f"loop: not called a loop on stderr: {r.stderr!r}")

        # --out never names a file the program writes: refused before anything is read.
        w = work("out")
        put(w, "Owl", [row(day, 10, 8, 80, 30)])
        open(os.path.join(w, ".zolv.lock"), "wb").close()
        for name in ("Owl.xls", "Owl_.xls", "Owl.xls.new", "zolv.cfg", "zolv_.cfg", "OWL.XLS",
                     ".zolv.lock", ".Zolv.LOCK"):
            target = os.path.join(w, name)
            before = open(target, "rb").read() if os.path.exists(target) else None
            result = subprocess.run([program, "--out", target, w], capture_output=True,
                                    timeout=60)
            checks.expect(f"--out {name}: status", result.returncode, 2)
            after = open(target, "rb").read() if os.path.exists(target) else None
            checks.expect(f"--out {name}: left as it was", after == before, True)
            checks.expect(f"--out {name}: no table beside it",
                          os.path.exists(os.path.join(w, name + ".csv")), False)

        # A greyed minus box (2) is no minus: "нет" on the page, 0 in the table.
        w = work("greyed")
        put(w, "Owl", [row(day, 10, 8, 80, 30, minus="2")])
        r = Run(program, w, [w])
        checks.expect("greyed minus: CSV", [line[5] for line in r.csv[1:]], ["0"])
        rows = r.text.split('<table class="rows"')[-1]
        if "да<" in rows.replace("Сек. на", "") or "нет" not in rows:
            checks.fail("greyed minus: the page's row does not say нет")

        # A report killed while it writes leaves its temporary files behind; the next run
        # clears them, so the folder holds the page and the table alone.
        w = work("killed")
        rows_ = [row(day, 10, 8, 80, 30, "x" * 60)] * 40000
        for k in range(8):
            put(w, "P" + chr(ord("a") + k), rows_)
        out = os.path.join(root, "killed-out")
        os.makedirs(out)
        finals = {"page.html", "page.csv", "page-ошибки.csv"}
        killed = False
        for _ in range(20):
            p = subprocess.Popen([program, "--out", os.path.join(out, "page.html"), w],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            while p.poll() is None:
                if set(os.listdir(out)) - finals:
                    p.send_signal(signal.SIGKILL)
                    break
                time.sleep(0.0005)
            p.wait()
            if p.returncode == -signal.SIGKILL:
                killed = True
                break
        if not killed:
            checks.fail("killed: the report could not be caught while it wrote")
        elif not set(os.listdir(out)) - finals:
            checks.fail("killed: the killed report left nothing behind to clear")
        else:
            subprocess.run([program, "--out", os.path.join(out, "page.html"), w], check=True,
                           stdout=subprocess.DEVNULL, timeout=60)
            checks.expect("killed: the folder after the next run", sorted(os.listdir(out)),
                          sorted(finals))
    return checks.status("report figures: every case reads right")


if __name__ == "__main__":
    sys.exit(main())
