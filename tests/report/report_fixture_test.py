#!/usr/bin/env python3
"""The class report on its fixture: real cards the program wrote through the script driver in
two folders, with a strange card, a left-over copy and a row cut short (make_fixture.py). The
fixture must be what the program writes today; the page's figures and the table must be the
values worked out by hand below; and bad input must get a clear answer.

Usage: report_fixture_test.py TALLYQUIN_SCRIPT TALLYQUIN_REPORT FIXTURE_FOLDER"""

import datetime
import filecmp
import html.parser
import os
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from rig import Checks  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


class Page(html.parser.HTMLParser):
    """Texts of the page: every table's rows of cell texts by the table's id or its section's
    id, elements by id, the notes' items and the SVG charts of each section."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables, self.ids, self.notes, self.charts = {}, {}, [], {}
        self.section = None
        self.table = None
        self.cell = None
        self.id_open = []  # (id, parts) of elements whose text is wanted
        self.note = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "section":
            self.section = a.get("id")
        elif tag == "table":
            self.table = self.tables.setdefault(a.get("id") or self.section, [])
        elif tag == "tr" and self.table is not None:
            self.table.append([])
            self.cell = None
        elif tag in ("td", "th") and self.table is not None:
            self.cell = []
            self.table[-1].append(self.cell)
        elif tag == "li":
            self.note = []
        elif tag == "svg":
            key = self.section or "class"
            self.charts.setdefault(key, []).append(a)
        if "id" in a and tag not in ("section", "table"):
            self.id_open.append((a["id"], tag, []))

    def handle_endtag(self, tag):
        if tag == "table":
            self.table = None
            self.cell = None
        elif tag in ("td", "th", "tr"):
            self.cell = None
        elif tag == "li" and self.note is not None:
            self.notes.append("".join(self.note))
            self.note = None
        elif tag == "section":
            self.section = None
        if self.id_open and self.id_open[-1][1] == tag:
            key, _, parts = self.id_open.pop()
            self.ids[key] = "".join(parts)

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)
        if self.note is not None:
            self.note.append(data)
        for _, _, parts in self.id_open:
            parts.append(data)


def texts(rows):
    return [["".join(c).strip() for c in r] for r in rows]


def main():
    driver, program, fixture = (os.path.abspath(a) for a in sys.argv[1:4])
    checks = Checks()
    expect = checks.expect

    work = tempfile.mkdtemp()
    try:
        # The fixture is what the program writes today.
        fresh = os.path.join(work, "fresh")
        subprocess.run([sys.executable, os.path.join(HERE, "make_fixture.py"), driver, fresh],
                       check=True, timeout=120)
        for sub in ("one", "two"):
            a, b = os.path.join(fixture, sub), os.path.join(fresh, sub)
            expect(f"files of fixture/{sub}", sorted(os.listdir(a)), sorted(os.listdir(b)))
            _, mismatch, errors = filecmp.cmpfiles(a, b, os.listdir(a), shallow=False)
            expect(f"fixture/{sub} as the program writes it now", mismatch + errors, [])

        classroom = os.path.join(work, "class")
        shutil.copytree(fixture, classroom)
        one, two = os.path.join(classroom, "one"), os.path.join(classroom, "two")
        before = {n: open(os.path.join(one, n), "rb").read() for n in os.listdir(one)}
        day = datetime.date.today()
        run = subprocess.run([program, one, two], capture_output=True, timeout=60)
        expect("exit status", run.returncode, 0)
        expect("standard output",
               run.stdout.decode(),
               f"Итоги: {one}/Итоги.html, {one}/Итоги.csv "
               f"(учеников 3, занятий 8, странных карточек 1)\n")
        expect("standard error", run.stderr.decode(), "")
        for name, data in before.items():
            expect(f"{name} unchanged", open(os.path.join(one, name), "rb").read() == data, True)
        expect("files written", sorted(set(os.listdir(one)) - set(before)),
               ["Итоги-ошибки.csv", "Итоги.csv", "Итоги.html"])

        page = Page()
        page.feed(open(os.path.join(one, "Итоги.html"), encoding="utf-8").read())
        expect("date", page.ids.get("date") in (day.strftime("%d.%m.%Y"),
               datetime.date.today().strftime("%d.%m.%Y")), True)
        expect("counts", [page.ids.get(k) for k in ("pupils", "drills", "strange")],
               ["3", "8", "1"])
        expect("notes", page.notes, [
            f"Странная карточка {one}/Zed.xls: строка 2 — не подпись карточки; не учтена.",
            f"Прерванное занятие: осталась копия {one}/Kat_.xls; следующее занятие ученика "
            "восстановит карточку из неё.",
            f"Карточка {one}/Kat.xls не закрыта (занятие идёт или было прервано); её строки "
            "учтены."])
        # Worked out by hand from the scripts of make_fixture.py.
        expect("class table", texts(page.tables.get("class", []))[1:], [
            ["Kat", "1", "09.01.2008", "09.01.2008", "2", "0", "0", "0", "0", "12,5",
             "цифр 1, пар 1, без минуса, без деления",
             "процент верных, последние занятия: 1", "другое"],
            # 20 s past midnight (written -86380) and 50 s: 70 s over 6 problems.
            ["Lev", "2", "10.01.2008", "10.01.2008", "6", "5", "90", "90", "100", "11,7",
             "цифр 1, пар 1, минус, без деления",
             "процент верных, последние занятия: 2", "другое"],
            # Both folders: 75, 50, 100, 50, 100 %; 160 s over 11 problems.
            ["Owl", "5", "08.01.2008", "12.01.2008", "11", "8", "75", "75", "100", "14,5",
             "цифр 1, пар 1, без минуса, деление (знаков 3)",
             "процент верных, последние занятия: 5", "другое"]])
        # Every wrong answer of the fixture is 14 for 5*3=15: Kat 2 (one drill abandoned
        # answers none), Lev 1, Owl 3 over both folders; none fits a kind but "другое".
        wrong = open(os.path.join(one, "Итоги-ошибки.csv"), encoding="utf-8-sig", newline="").read()
        wrong_lines = wrong.split("\r\n")
        expect("wrong answers' table heading", wrong_lines[0],
               '"ученик","когда","пример","ответ","верно","ошибка","папка"')
        expect("wrong answers by pupil",
               [line.split(",")[0] for line in wrong_lines[1:] if line],
               ['"Kat"', '"Kat"', '"Lev"', '"Owl"', '"Owl"', '"Owl"'])
        expect("wrong answers' problem, answer, value, kind",
               sorted({tuple(line.split(",")[2:6]) for line in wrong_lines[1:] if line}),
               [('"5*3="', '"14"', "15", '"другое"')])
        expect("Owl's counts by kind", page.ids.get("m-Owl-kinds", "").split(" · ")[1:],
               ["ошибка в знаке: 0", "слагаемое пропущено или взято дважды: 0",
                "округлено, а не отброшено: 0", "ошибка в разряде: 0",
                "по порядку слева направо: 0", "переставлены соседние цифры: 0", "другое: 3"])
        expect("bars of the class table's charts",
               [c.get("data-bars") for c in page.charts.get("class", [])], ["1", "2", "5"])
        expect("Owl's rows", texts(page.tables.get("p-Owl", []))[1:], [
            ["1", "08.01.2008", "4", "1", "1", "нет", "—", "3", "75", "60", "15", "Дома", two],
            ["2", "09.01.2008", "2", "1", "1", "нет", "—", "1", "50", "30", "15", "Usual day", one],
            ["3", "10.01.2008", "2", "1", "1", "нет", "—", "2", "100", "20", "10",
             'Хорошо, <b>молодец</b> & "ок"', one],
            ["4", "11.01.2008", "2", "1", "1", "нет", "2", "1", "50", "40", "20", "", one],
            ["5", "12.01.2008", "1", "1", "1", "нет", "3", "1", "100", "10", "10", "Usual day",
             two]])
        expect("Lev's rows", texts(page.tables.get("p-Lev", []))[1:], [
            ["1", "10.01.2008", "1", "1", "1", "нет", "—", "1", "100", "20 (через полночь)", "20",
             "Ночью", one],
            ["2", "10.01.2008", "5", "1", "1", "да", "—", "4", "80", "50", "10", "Usual day",
             one]])
        kat = texts(page.tables.get("p-Kat", []))[1:]
        expect("Kat's first row", kat[:1], [
            ["1", "09.01.2008", "2", "1", "1", "нет", "—", "0", "0", "25", "12,5", "Трудно", one]])
        expect("Kat's row cut short", kat[1:], [
            ["—", "⚠ не учтена: строка оборвана<tr><td>10-01-2008</td><td>3</td><td>1</"]])
        expect("points of each pupil's two charts",
               {k: [c.get("data-points") for c in v] for k, v in page.charts.items()},
               {"class": [None, None, None], "p-Kat": ["1", "1"], "p-Lev": ["2", "2"],
                "p-Owl": ["5", "5"]})

        # The table, byte for byte: a byte-order mark, CR LF, texts quoted, quotes doubled.
        table = open(os.path.join(one, "Итоги.csv"), "rb").read()
        want = ('\ufeff"ученик","дата","примеров","пар","цифр","минус","знаков","верно",'
                '"процент","секунд","комментарий","папка"\r\n'
                f'"Kat",2008-01-09,2,1,1,0,,0,0,25,"Трудно","{one}"\r\n'
                f'"Lev",2008-01-10,1,1,1,0,,1,100,20,"Ночью","{one}"\r\n'
                f'"Lev",2008-01-10,5,1,1,1,,4,80,50,"Usual day","{one}"\r\n'
                f'"Owl",2008-01-08,4,1,1,0,,3,75,60,"Дома","{two}"\r\n'
                f'"Owl",2008-01-09,2,1,1,0,,1,50,30,"Usual day","{one}"\r\n'
                f'"Owl",2008-01-10,2,1,1,0,,2,100,20,"Хорошо, <b>молодец</b> & ""ок""","{one}"\r\n'
                f'"Owl",2008-01-11,2,1,1,0,2,1,50,40,"","{one}"\r\n'
                f'"Owl",2008-01-12,1,1,1,0,3,1,100,10,"Usual day","{two}"\r\n')
        expect("the table", table.decode("utf-8"), want)

        # Bad input: a clear answer, the report for the rest, and a failing status only when
        # no report could be written.
        bad = os.path.join(work, "bad")
        os.mkdir(bad)
        shutil.copy(os.path.join(one, "Owl.xls"), bad)
        os.mkfifo(os.path.join(bad, "Fifo.xls"))
        os.mkdir(os.path.join(bad, "Dir.xls"))
        os.symlink("/dev/zero", os.path.join(bad, "Dev.xls"))
        with open(os.path.join(bad, "Big.xls"), "wb") as f:
            f.truncate(100 * 1024 * 1024)
        with open(os.path.join(bad, "Noise.xls"), "wb") as f:
            f.write(bytes(range(256)) * 64)
        run = subprocess.run([program, bad, os.path.join(work, "no-such-folder")],
                             capture_output=True, timeout=60)
        expect("bad input: exit status", run.returncode, 0)
        page = Page()
        page.feed(open(os.path.join(bad, "Итоги.html"), encoding="utf-8").read())
        expect("bad input: counts", [page.ids.get(k) for k in ("pupils", "drills", "strange")],
               ["1", "3", "5"])
        expect("bad input: notes", [n.split(":")[0] for n in page.notes], [
            f"Папку {work}/no-such-folder не удалось прочитать",
            f"Странная карточка {bad}/Big.xls", f"Странная карточка {bad}/Dev.xls",
            f"Странная карточка {bad}/Dir.xls", f"Странная карточка {bad}/Fifo.xls",
            f"Странная карточка {bad}/Noise.xls"])
        expect("bad input: the large card's reason", "слишком большой (100 МБ, больше 32 МБ)"
               in page.notes[1], True)
        expect("bad input: the folder's reason", page.notes[0].endswith(
            ": нет такого файла или папки."), True)

        run = subprocess.run([program, os.path.join(work, "no-such-folder")],
                             capture_output=True, timeout=60)
        expect("no folder to write into: exit status", run.returncode, 1)
        lines = run.stderr.decode().splitlines()
        expect("no folder to write into: two lines", len(lines), 2)
        expect("no folder to write into: the folder named",
               lines[0].startswith("tallyquin-report: папку ") and "no-such-folder" in lines[0],
               True)
        expect("no folder to write into: says so",
               lines[-1].startswith("tallyquin-report: итоги не записаны: "), True)
        expect("no folder to write into: the reason", lines[-1].endswith(
            "/Итоги.html: нет такого файла или папки"), True)
        run = subprocess.run([program, "--frobnicate"], capture_output=True, timeout=60)
        expect("unknown option: exit status", run.returncode, 2)
        # --class: a pattern from the root, and --out with it.
        for args in (["--class", "share/*"], ["--class", "/share/*"]):
            run = subprocess.run([program] + args, capture_output=True, timeout=60)
            expect(f"{args}: exit status", run.returncode, 2)
        # The page never goes into a folder the report reads; a link in the share to the
        # report's folder is no folder of the class and stops nothing.
        share, reports = os.path.join(work, "share"), os.path.join(work, "reports")
        os.makedirs(share)
        os.makedirs(reports)
        shutil.copytree(one, os.path.join(share, "one"))
        os.symlink(reports, os.path.join(share, "zz"))
        run = subprocess.run([program, "--out", os.path.join(reports, "p.html"), "--class",
                              share + "/*"], capture_output=True, timeout=60)
        expect("--class beside a link to the report folder: exit status", run.returncode, 0)
        expect("--class: the link named, the class read", sorted(os.listdir(reports)),
               ["p-ошибки.csv", "p.csv", "p.html"])
        page = Page()
        page.feed(open(os.path.join(reports, "p.html"), encoding="utf-8").read())
        expect("--class: the link named", any(share + "/zz" in n for n in page.notes), True)
        run = subprocess.run([program, "--out", os.path.join(share, "one", "p.html"), "--class",
                              share + "/*"], capture_output=True, timeout=60)
        expect("--out in a class folder: exit status", run.returncode, 1)
        expect("--out in a class folder: says so",
               "одна из папок класса" in run.stderr.decode(), True)
        expect("--out in a class folder: nothing written",
               os.path.exists(os.path.join(share, "one", "p.html")), False)
        # --list-pupils: the pupils, one a line, and nothing written. Folders named one by one
        # merge a name; the folders of a pattern are each a login's, a shared name followed by
        # the login.
        listed = sorted(os.listdir(one))
        run = subprocess.run([program, "--list-pupils", one, two], capture_output=True, timeout=60)
        expect("--list-pupils of two folders", (run.returncode, run.stdout.decode()),
               (0, "Kat\nLev\nOwl\n"))
        expect("--list-pupils: nothing written", sorted(os.listdir(one)), listed)
        shutil.copytree(two, os.path.join(share, "two"))
        run = subprocess.run([program, "--list-pupils", "--class", share + "/*"],
                             capture_output=True, timeout=60)
        expect("--list-pupils of a pattern", (run.returncode, run.stdout.decode()),
               (0, "Kat\nLev\nOwl (one)\nOwl (two)\n"))
        # --list-folders: the folders that hold a card, once each, a folder without one left
        # out; the share's link to the reports is no folder of the class.
        empty = os.path.join(share, "empty")
        os.mkdir(empty)
        run = subprocess.run([program, "--list-folders", "--class", share + "/*"],
                             capture_output=True, timeout=60)
        expect("--list-folders of a pattern", (run.returncode, run.stdout.decode()),
               (0, os.path.join(share, "one") + "\n" + os.path.join(share, "two") + "\n"))
        os.rmdir(empty)
        for args in (["--out", os.path.join(reports, "x.html")], ["--open"], ["--list-folders"]):
            run = subprocess.run([program, "--list-pupils", one] + args, capture_output=True,
                                 timeout=60)
            expect(f"--list-pupils {args}: exit status", run.returncode, 2)
        # Never in a card's place, nor the settings file's.
        for target in ("Owl.xls", "OWL.XLS", "zolv.cfg"):
            run = subprocess.run([program, "--out", os.path.join(one, target), one],
                                 capture_output=True, timeout=60)
            expect(f"--out {target}: exit status", run.returncode, 2)
        expect("the cards after all of it", all(
            open(os.path.join(one, n), "rb").read() == data for n, data in before.items()), True)

        # --out: the page and the table where asked; a read-only target folder fails whole.
        out = os.path.join(work, "out")
        os.mkdir(out)
        run = subprocess.run([program, "--out", os.path.join(out, "class.html"), one, two],
                             capture_output=True, timeout=60)
        expect("--out: exit status", run.returncode, 0)
        expect("--out: files", sorted(os.listdir(out)),
               ["class-ошибки.csv", "class.csv", "class.html"])
        # A pupil without a record (a card from before) shows the card alone.
        os.remove(os.path.join(one, "Lev.answers.csv"))
        run = subprocess.run([program, "--out", os.path.join(out, "class.html"), one, two],
                             capture_output=True, timeout=60)
        expect("without Lev's record: exit status", run.returncode, 0)
        alone = Page()
        alone.feed(open(os.path.join(out, "class.html"), encoding="utf-8").read())
        expect("without Lev's record: the class table's last column",
               [row[-1] for row in texts(alone.tables.get("class", []))[1:]],
               ["другое", "нет записи", "другое"])
        expect("without Lev's record: Lev's section",
               ["m-Lev-kinds" in alone.ids, "m-Owl-kinds" in alone.ids,
                [r[1] for r in texts(alone.tables.get("p-Lev", []))[1:]]],
               [False, True, ["10.01.2008", "10.01.2008"]])
        if os.geteuid() != 0:  # root writes into a read-only folder all the same
            os.chmod(out, stat.S_IRUSR | stat.S_IXUSR)
            run = subprocess.run([program, "--out", os.path.join(out, "class.html"), one],
                                 capture_output=True, timeout=60)
            os.chmod(out, stat.S_IRWXU)
            expect("read-only --out: exit status", run.returncode, 1)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    return checks.status("class report: the fixture's figures and table are as worked out by hand")


if __name__ == "__main__":
    sys.exit(main())
