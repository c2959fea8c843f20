#!/usr/bin/env python3
"""tallyquin-sheet's PDF read back with poppler's pdftotext, pdffonts and pdfinfo: every problem
of every variant evaluated by this test's own arithmetic (32-bit floats, quotients cut to the
places) and the key agreeing with it; variants that differ; the same seed giving the same text;
fonts embedded; 40 problems of the longest kinds the size guard allows on one page; and the bad
input, each case with its message and status and nothing written.

usage: sheet_pdf_test.py TALLYQUIN_SHEET"""

import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402

SHEET = None


def f32(x):
    """x rounded to the nearest 32-bit float, as the program holds a value."""
    return struct.unpack("f", struct.pack("f", x))[0]


def run(args, cwd):
    done = subprocess.run([SHEET, *args], cwd=cwd, capture_output=True, text=True,
                          env=rig.clean_env(), timeout=60)
    return done.returncode, done.stdout, done.stderr


def pdf_pages(path):
    # -raw: the text in the order it was drawn, one problem after another whatever the columns.
    text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", path, "-"], capture_output=True,
                          text=True, check=True).stdout
    return text.split("\f")[:-1]


def page_count(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


# A number below 10 stands after a figure space, as wide as a digit.
NUMBERED = re.compile(r"^\s*(\d+)\. (.*)$")


def sheet_problems(page):
    """{number: problem text} of one sheet page; a problem may run over several lines and
    ends with " =", where the pupil's answer goes."""
    problems, current, text = {}, None, ""
    for line in page.split("\n"):
        m = NUMBERED.match(line)
        if m and current is None:
            current, text = int(m.group(1)), m.group(2)
        elif current is not None and (line.startswith("+ ") or line.startswith("− ")):
            text += " " + line
        elif current is not None and line == "=":
            text += " ="
        else:
            continue
        if text.endswith(" ="):
            problems[current] = text[:-2]
            current = None
    return problems


def key_entries(pages):
    """[(variant title, {number: (problem text, value text)})] of the key pages."""
    variants, current, text = [], None, ""
    for page in pages:
        for line in page.split("\n"):
            if line.startswith("Вариант "):
                variants.append((line, {}))
                continue
            m = NUMBERED.match(line)
            if m and current is None and variants:
                current, text = int(m.group(1)), m.group(2)
            elif current is not None and re.match(r"^[+−=] ", line):
                text += " " + line
            else:
                continue
            m = re.match(r"^(.*) = (\S+)$", text)
            if m:
                variants[-1][1][current] = (m.group(1), m.group(2))
                current = None
    return variants


def evaluate(problem, places):
    """The value of a problem as the program computes it: each product and each quotient cut
    to the places in double, rounded to a 32-bit float; the terms summed in 32-bit floats."""
    tokens = problem.replace("−", "-").split(" ")
    if not tokens[0].startswith("-"):
        tokens.insert(0, "+")
    else:
        tokens[0] = tokens[0][1:]
        tokens.insert(0, "-")
    assert len(tokens) % 4 == 0, problem
    value, terms = f32(0.0), []
    for i in range(0, len(tokens), 4):
        sign, a, op, b = tokens[i:i + 4]
        assert sign in "+-" and op in ("·", ":"), problem
        a, b = int(a), int(b)
        terms.append((op, a, b))
        if op == "·":
            term = f32(float(a) * float(b))
        else:
            scale = 10.0 ** places
            term = f32(math.floor((a / b) * scale) / scale)
        value = f32(value + term) if sign == "+" else f32(value - term)
    return value, terms


def paper_value(text):
    return f32(float(text.replace("−", "-").replace(",", ".")))


def settings_bytes(digits, pairs, problems, places, minus, division, name="vusk"):
    return bytes(v + 100 for v in (digits, pairs, problems, places, minus, division)) + \
        b"\r\n" + name.encode() + b"\r\n"


class Folder:
    def __enter__(self):
        self.dir = tempfile.TemporaryDirectory()
        return self.dir.name

    def __exit__(self, *exc):
        self.dir.cleanup()


class SheetPdf(unittest.TestCase):
    def make(self, folder, args):
        rc, out, err = run(args + ["--out", "s.pdf"], folder)
        self.assertEqual(rc, 0, err)
        return os.path.join(folder, "s.pdf"), err

    def check_document(self, path, variants, digits, pairs, problems, places, seed):
        """Every sheet and the key, against this test's own arithmetic."""
        pages = pdf_pages(path)
        sheets, key = pages[:variants], pages[variants:]
        self.assertTrue(key and key[0].lstrip().startswith("Ответы"))
        entries = key_entries(key)
        self.assertEqual(len(entries), variants)
        drawn = []
        for v, page in enumerate(sheets):
            self.assertIn("Вариант %d" % (v + 1), page)
            self.assertIn("Устный счёт", page)
            self.assertIn("Код листов: %d" % seed, page)
            self.assertIn("Знаков в числе: %d" % digits, page)
            found = sheet_problems(page)
            self.assertEqual(sorted(found), list(range(1, problems + 1)), page)
            title, answers = entries[v]
            self.assertTrue(title.startswith("Вариант %d" % (v + 1)))
            self.assertEqual(sorted(answers), list(range(1, problems + 1)))
            for n in range(1, problems + 1):
                problem = found[n]
                key_problem, key_value = answers[n]
                self.assertEqual(key_problem, problem)
                value, terms = evaluate(problem, places)
                self.assertEqual(len(terms), pairs, problem)
                for op, a, b in terms:
                    self.assertTrue(10 ** (digits - 1) <= a <= 10 ** digits - 1, problem)
                    if op == "·":
                        self.assertTrue(10 ** (digits - 1) <= b <= 10 ** digits - 1, problem)
                    else:
                        self.assertTrue(1 <= b <= 10 ** digits, problem)
                self.assertEqual(paper_value(key_value), value,
                                 "%s = %s, not %r" % (problem, key_value, value))
            drawn.append([found[n] for n in range(1, problems + 1)])
        return drawn

    def test_every_problem_and_the_key_agree_with_own_arithmetic(self):
        cases = [
            # name, zolv.cfg bytes or None, options, then digits, pairs, problems, places
            ("defaults, no settings file", None, [], (2, 4, 10, 0)),
            ("minus and division to 2 places", None,
             ["--minus", "1", "--division", "1", "--places", "2"], (2, 4, 10, 2)),
            ("from zolv.cfg: greyed minus, division to 3 places",
             settings_bytes(3, 5, 20, 3, 2, 1), [], (3, 5, 20, 3)),
            ("zolv.cfg with options over it", settings_bytes(3, 5, 20, 3, 1, 1),
             ["--digits", "1", "--problems", "40", "--places", "0"], (1, 5, 40, 0)),
            ("four digits, whole quotients", None,
             ["--digits", "4", "--pairs", "3", "--division", "1", "--minus", "1"],
             (4, 3, 10, 0)),
        ]
        for name, cfg, options, (digits, pairs, problems, places) in cases:
            with self.subTest(name), Folder() as folder:
                if cfg is not None:
                    with open(os.path.join(folder, "zolv.cfg"), "wb") as f:
                        f.write(cfg)
                seed = 1000 + len(name)
                path, _ = self.make(folder, options + ["--variants", "4", "--seed", str(seed)])
                drawn = self.check_document(path, 4, digits, pairs, problems, places, seed)
                # The variants differ from one another.
                self.assertEqual(len({tuple(d) for d in drawn}), 4)
                if cfg is not None:
                    with open(os.path.join(folder, "zolv.cfg"), "rb") as f:
                        self.assertEqual(f.read(), cfg)

    def test_same_seed_same_text_another_seed_another(self):
        with Folder() as folder:
            texts = []
            for seed in ("42", "42", "43"):
                path, _ = self.make(folder, ["--variants", "3", "--seed", seed, "--division",
                                             "1", "--places", "1"])
                texts.append("\f".join(pdf_pages(path)))
            self.assertEqual(texts[0], texts[1])
            self.assertNotEqual(texts[0], texts[2])
            # Without a seed one is drawn, and printed.
            rc, out, err = run(["--out", "drawn.pdf"], folder)
            self.assertEqual(rc, 0, err)
            seed = re.search(r"код (\d+)", out).group(1)
            self.assertIn("Код листов: %s " % seed, pdf_pages(os.path.join(folder, "drawn.pdf"))[0])

    def test_fonts_embedded(self):
        with Folder() as folder:
            path, _ = self.make(folder, ["--seed", "5", "--names", self.names(folder, ["Ёжиков Пётр"])])
            rows = subprocess.run(["pdffonts", path], capture_output=True, text=True,
                                  check=True).stdout.splitlines()[2:]
            self.assertTrue(rows)
            for row in rows:
                # name, type..., then the columns emb sub uni: emb must be yes.
                self.assertRegex(row, r"\s(yes)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+$", row)
                self.assertEqual(row.split()[-5], "yes", row)

    def test_forty_problems_of_the_longest_kinds_on_one_page(self):
        # For every digit count a sheet takes, the most pairs the size guard lets through.
        for digits in range(1, 7):
            pairs = 120 // (2 * digits + 3)
            with self.subTest(digits=digits, pairs=pairs), Folder() as folder:
                path, _ = self.make(folder, [
                    "--digits", str(digits), "--pairs", str(pairs), "--problems", "40",
                    "--minus", "1", "--division", "1", "--places", "4", "--variants", "2",
                    "--seed", str(digits)])
                pages = pdf_pages(path)
                # Two sheets of one page each, then the key.
                self.assertEqual(len(sheet_problems(pages[0])), 40)
                self.assertEqual(len(sheet_problems(pages[1])), 40)
                self.assertIn("Вариант 2", pages[1])
                self.assertTrue(pages[2].lstrip().startswith("Ответы"))
                self.check_document(path, 2, digits, pairs, 40, 4, digits)

    def names(self, folder, names):
        path = os.path.join(folder, "names.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\ufeff" + "\r\n".join(names) + "\r\n\r\n")
        return path

    def test_one_named_sheet_a_line_of_the_names_file(self):
        with Folder() as folder:
            names = ["Ёжиков Пётр", "  Smith Anna  ", "Щукина Юля"]
            path, _ = self.make(folder, ["--names", self.names(folder, names), "--seed", "9"])
            pages = pdf_pages(path)
            for i, name in enumerate(names):
                self.assertIn(name.strip(), pages[i])
            key = "\n".join(pages[3:])
            for i, name in enumerate(names):
                self.assertIn("Вариант %d — %s" % (i + 1, name.strip()), key)

    def test_a_missing_or_damaged_settings_file_gives_the_defaults_and_says_so(self):
        cases = [
            ("missing", None, "Файла настроек zolv.cfg в папке нет"),
            ("short", b"\x66\x68\r\n", "Файл настроек zolv.cfg повреждён"),
            ("bad box byte", b"\x67\x69\x78\x66\x65\x99\r\nvusk\r\n",
             "Файл настроек zolv.cfg повреждён"),
            ("a folder in its place", "dir", "Файл настроек zolv.cfg повреждён"),
            ("whole", settings_bytes(3, 2, 12, 0, 0, 0), None),
        ]
        for name, cfg, note in cases:
            with self.subTest(name), Folder() as folder:
                cfg_path = os.path.join(folder, "zolv.cfg")
                if cfg == "dir":
                    os.mkdir(cfg_path)
                elif cfg is not None:
                    with open(cfg_path, "wb") as f:
                        f.write(cfg)
                path, err = self.make(folder, ["--seed", "3"])
                page = pdf_pages(path)[0]
                if note:
                    self.assertIn(note, page)
                    self.assertIn("взяты настройки по умолчанию", page)
                    self.assertEqual(err.splitlines(), ["tallyquin-sheet: " + page.split("\n")[
                        [l.startswith(note) for l in page.split("\n")].index(True)]])
                    self.check_document(path, 1, 2, 4, 10, 0, 3)
                else:
                    self.assertEqual(err, "")
                    self.assertNotIn("по умолчанию", page)
                    self.check_document(path, 1, 3, 2, 12, 0, 3)

    def test_bad_input_message_status_and_nothing_written(self):
        long_name = "Я" * 61
        cases = [
            # name, arguments, setup, status, what stderr says
            ("unknown option", ["--bogus"], None, 2, "неизвестный параметр --bogus"),
            ("option without its value", ["--digits"], None, 2, "у параметра --digits нет значения"),
            ("not a number", ["--pairs", "много"], None, 2, "--pairs: нужно целое число, а не «много»"),
            ("not whole", ["--digits", "2.5"], None, 2, "--digits: нужно целое число"),
            ("no digits", ["--digits", "0"], None, 2, "Знаков в числе должно быть целым числом от 1 до 6, а задано 0"),
            ("too many digits", ["--digits", "7", "--pairs", "1"], None, 2, "от 1 до 6, а задано 7"),
            ("the size guard", ["--digits", "1", "--pairs", "25"], None, 2, "Слишком много всего..."),
            ("the guard's border passes", ["--digits", "1", "--pairs", "24"], None, 0, None),
            ("the size guard on zolv.cfg", [], ("zolv.cfg", settings_bytes(20, 4, 10, 0, 0, 0)), 2,
             "Слишком много всего..."),
            ("problems from zolv.cfg", [], ("zolv.cfg", settings_bytes(2, 4, 155, 0, 0, 0)), 2,
             "Примеров на листе должно быть целым числом от 1 до 40, а в zolv.cfg 155"),
            ("too many problems", ["--problems", "41"], None, 2, "Примеров на листе"),
            ("places beyond 4", ["--division", "1", "--places", "5"], None, 2, "Знаков после запятой"),
            ("places without division count for nothing", ["--places", "9"], None, 0, None),
            ("a box is 0 or 1", ["--minus", "2"], None, 2, "--minus: нужно 0 или 1"),
            ("too many variants", ["--variants", "201"], None, 2, "вариантов должно быть от 1 до 200"),
            ("no variant", ["--variants", "0"], None, 2, "вариантов должно быть от 1 до 200"),
            ("negative seed", ["--seed", "-1"], None, 2, "--seed: нужно целое число от 0 до 4294967295"),
            ("seed too large", ["--seed", "4294967296"], None, 2, "--seed"),
            ("names file missing", ["--names", "nobody.txt"], None, 2, "список имён nobody.txt не читается"),
            ("names file a folder", ["--names", "."], None, 2, "не читается"),
            ("names file empty", ["--names", "n.txt"], ("n.txt", b"\r\n  \r\n"), 2, "нет имён"),
            ("names too many", ["--names", "n.txt"], ("n.txt", b"a\n" * 201), 2, "201 строк"),
            ("name too long", ["--names", "n.txt"], ("n.txt", (long_name + "\n").encode()), 2,
             "длиннее 60 знаков"),
            ("name not UTF-8", ["--names", "n.txt"], ("n.txt", b"\xff\xfe\n"), 2, "не в UTF-8"),
            ("names and variants", ["--names", "n.txt", "--variants", "2"], ("n.txt", b"a\n"), 2,
             "--variants вместе с ним не задают"),
            ("out a card", ["--out", "Owl.xls"], None, 2, "файл программы"),
            ("out a card in capitals", ["--out", "sub/OWL.XLS"], None, 2, "файл программы"),
            ("out a card's copy", ["--out", "Owl_.xls"], None, 2, "файл программы"),
            ("out a card's new file", ["--out", "Owl.xls.new"], None, 2, "файл программы"),
            ("out the settings file", ["--out", "zolv.cfg"], None, 2, "файл программы"),
            ("out the settings' new file", ["--out", "zolv_.cfg"], None, 2, "файл программы"),
            ("out the folder's lock", ["--out", ".zolv.lock"], (".zolv.lock", b""), 2,
             "файл программы"),
            ("out the folder's lock in capitals", ["--out", ".ZOLV.Lock"], None, 2,
             "файл программы"),
            ("out in no folder", ["--out", "missing/s.pdf"], None, 1,
             "листы не записаны: missing/s.pdf: нет такой папки"),
            ("out a folder", ["--out", "taken"], ("taken", "dir"), 1, "на этом месте не файл"),
        ]
        for name, args, setup, status, message in cases:
            with self.subTest(name), Folder() as folder:
                if setup:
                    target = os.path.join(folder, setup[0])
                    if setup[1] == "dir":
                        os.mkdir(target)
                    else:
                        with open(target, "wb") as f:
                            f.write(setup[1])
                before = sorted(os.listdir(folder))
                rc, out, err = run(args, folder)
                self.assertEqual(rc, status, err)
                if status == 0:
                    self.assertIn("Листы заданий.pdf", os.listdir(folder))
                    continue
                self.assertEqual(out, "")
                lines = err.splitlines()
                self.assertEqual(len(lines), 1, err)
                self.assertTrue(lines[0].startswith("tallyquin-sheet: "), err)
                self.assertIn(message, lines[0])
                self.assertEqual(sorted(os.listdir(folder)), before)

    def test_help(self):
        with Folder() as folder:
            rc, out, err = run(["--help"], folder)
            self.assertEqual((rc, err), (0, ""))
            self.assertTrue(out.startswith("usage: tallyquin-sheet"))
            self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    SHEET = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
