#!/usr/bin/env python3
"""tallyquin-sheet's PDF read back with poppler's pdftotext, pdffonts and pdfinfo: every problem of
every variant evaluated by this test's own exact arithmetic (fractions, quotients cut to the
places) and the key agreeing with it digit for digit, no problem twice on a sheet; variants that
differ; the same seed giving the same text; fonts embedded; 40 problems of the longest kinds the
size guard allows on one page; a second column clear of the first column's answer lines (the
words' boxes from pdftotext -bbox, the lines from pdftocairo's SVG); the layout over the range
of settings, names and titles read back as word boxes (no text off the page or over another,
room after every "=" for the longest answer at the sheet's size, the page filled); the key at
the end, apart or left out; the title, the "Решено" line, the cut rule, counts that agree with
their nouns, the note of the defaults only when a default was used; and the bad input, each case
with its message and status and nothing written.

usage: sheet_pdf_test.py TALLYQUIN_SHEET"""

import html
import math
import os
from fractions import Fraction
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402

SHEET = None


def run(args, cwd):
    done = subprocess.run([SHEET, *args], cwd=cwd, capture_output=True, text=True,
                          env=rig.clean_env(), timeout=60)
    return done.returncode, done.stdout, done.stderr


def pdf_pages(path):
    # -raw: the text in the order it was drawn, one problem after another whatever the columns.
    text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", path, "-"], capture_output=True,
                          text=True, check=True).stdout
    return text.split("\f")[:-1]


def word_boxes(path, page):
    """[(x_min, y_min, x_max, y_max, text)] of the words of one page, in points from the top
    left, as pdftotext -bbox places them."""
    out = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), "-enc", "UTF-8",
                          path, "-"], capture_output=True, text=True, check=True).stdout
    return [(float(a), float(b), float(c), float(d), html.unescape(t)) for a, b, c, d, t in
            re.findall(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" '
                       r'yMax="([-\d.]+)">([^<]*)</word>', out)]


def horizontal_rules(path, page):
    """[(left, right, y)] in points from the top left of the straight level strokes one page
    draws (the answer lines among them), read from poppler's SVG of the page."""
    svg = subprocess.run(["pdftocairo", "-svg", "-f", str(page), "-l", str(page), path, "-"],
                         capture_output=True, text=True, check=True).stdout
    rules = []
    for m in re.finditer(r'<path style="fill:none;[^"]*" d="M ([-\d.]+) ([-\d.]+) L ([-\d.]+) '
                         r'([-\d.]+) "(?: transform="matrix\(([^)]*)\)")?', svg):
        x1, y1, x2, y2 = (float(v) for v in m.groups()[:4])
        a, b, c, d, e, f = (float(v) for v in (m.group(5) or "1,0,0,1,0,0").split(","))
        (px1, py1), (px2, py2) = ((a * x + c * y + e, b * x + d * y + f)
                                  for x, y in ((x1, y1), (x2, y2)))
        if abs(py1 - py2) < 0.01 and abs(px1 - px2) > 1:
            rules.append((min(px1, px2), max(px1, px2), py1))
    return rules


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
            heading = re.match(r"^Вариант (\d+)", line)
            if heading:
                # A page that goes on with a variant heads it again.
                if not variants or re.match(r"^Вариант (\d+)", variants[-1][0]).group(1) != \
                        heading.group(1):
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
    """The exact value of a problem as printed: products exact, each quotient cut (floored) to
    the places, the terms summed exactly."""
    tokens = problem.replace("−", "-").split(" ")
    if not tokens[0].startswith("-"):
        tokens.insert(0, "+")
    else:
        tokens[0] = tokens[0][1:]
        tokens.insert(0, "-")
    assert len(tokens) % 4 == 0, problem
    value, terms = Fraction(0), []
    scale = Fraction(10) ** places
    for i in range(0, len(tokens), 4):
        sign, a, op, b = tokens[i:i + 4]
        assert sign in "+-" and op in ("·", ":"), problem
        a, b = int(a), int(b)
        terms.append((op, a, b))
        term = Fraction(a * b) if op == "·" else Fraction(math.floor(Fraction(a, b) * scale)) / scale
        value = value + term if sign == "+" else value - term
    return value, terms


def written(value):
    """An exact value as a pupil writes it: every digit, the decimal comma, "−" for a minus, a
    0 before the comma, no trailing zero."""
    sign = "−" if value < 0 else ""
    value = abs(value)
    whole, rest = divmod(value.numerator, value.denominator)
    digits = ""
    while rest:  # the values are cut to whole places, so this ends
        rest *= 10
        digit, rest = divmod(rest, value.denominator)
        digits += str(digit)
    return sign + str(whole) + ("," + digits if digits else "")


WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                  r'([^<]*)</word>')
PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', re.S)


def pdf_boxes(path):
    """[(width, height, [(x0, y0, x1, y1, text)])] a page: every word's box, in points from the
    page's top left corner."""
    html = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True,
                          check=True).stdout
    return [(float(w), float(h), [(float(a), float(b), float(c), float(d), t)
                                  for a, b, c, d, t in WORD.findall(body)])
            for w, h, body in PAGE.findall(html)]


def overlapping(words):
    """The pairs of words whose boxes overlap by more than a hair."""
    hair = 0.05
    found = []
    ordered = sorted(words, key=lambda w: w[1])
    for i, a in enumerate(ordered):
        for b in ordered[i + 1:]:
            if b[1] >= a[3] - hair:
                break
            if a[0] < b[2] - hair and b[0] < a[2] - hair:
                found.append((a[4], b[4]))
    return found


# "до N знака/знаков": the genitive after "до", "знака" after 1, 21, 31... but not 11.
def agreement_faults(text):
    faults = []
    for number, word in re.findall(r"(\d+) (знака|знаков)\b", text):
        n = int(number)
        want = "знака" if n % 10 == 1 and n % 100 != 11 else "знаков"
        if word != want:
            faults.append(number + " " + word)
    return faults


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

    def check_document(self, path, variants, digits, pairs, problems, places, seed,
                       sheet_title="Устный счёт"):
        """Every sheet and the key, against this test's own arithmetic."""
        pages = pdf_pages(path)
        sheets, key = pages[:variants], pages[variants:]
        self.assertTrue(key and key[0].lstrip().startswith("Ответы"))
        entries = key_entries(key)
        self.assertEqual(len(entries), variants)
        drawn = []
        for v, page in enumerate(sheets):
            self.assertIn("Вариант %d" % (v + 1), page)
            self.assertIn(sheet_title, page)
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
                self.assertEqual(key_value, written(value), problem)
            drawn.append([found[n] for n in range(1, problems + 1)])
            # No problem twice on a sheet.
            self.assertEqual(len(set(drawn[-1])), problems, page)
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
            # 81 products of one digit: 40 draws repeat one almost surely, and are drawn again.
            ("one-digit products, forty", None,
             ["--digits", "1", "--pairs", "1", "--problems", "40"], (1, 1, 40, 0)),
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

    def check_layout(self, path, sheets, entries):
        """Every page's words on the page and clear of one another; on every sheet, room after
        each "=" to its right for the sheet's widest answer at the sheet's size: up to the next
        word on its line, else the page's printable edge."""
        pages = pdf_boxes(path)
        edge = 14  # a printer's unprintable border, 5 mm
        for number, (width, height, words) in enumerate(pages, 1):
            self.assertTrue(words, "page %d" % number)
            for x0, y0, x1, y1, text in words:
                self.assertTrue(edge <= x0 and x1 <= width - edge and edge <= y0 and
                                y1 <= height - edge, "page %d: %r off the page" % (number, text))
            self.assertEqual(overlapping(words), [], "page %d" % number)
        # The answers' widths at the key's size, from its boxes; a size's height is the same
        # share of it in every box of the font.
        key_words = [w for _, _, words in pages[sheets:] for w in words]
        answer_width, key_height = {}, None
        for before, word in zip(key_words, key_words[1:]):
            if before[4] == "=":
                answer_width[word[4]] = word[2] - word[0]
                key_height = before[3] - before[1]
        for v in range(sheets):
            width, _, words = pages[v]
            widest = max(answer_width[value] for _, value in entries[v][1].values())
            equals = [w for w in words if w[4] == "="]
            self.assertEqual(len(equals), len(entries[v][1]))
            for x0, y0, x1, y1, _ in equals:
                scale = (y1 - y0) / key_height
                right = min([w[0] for w in words if w[0] > x1 and w[1] < y1 and y0 < w[3]],
                            default=width - edge)
                self.assertGreaterEqual(right - x1, widest * scale,
                                        "sheet %d: room after the = at y %.1f" % (v + 1, y0))
        return pages

    def test_layout_over_the_range_of_settings(self):
        long_words = "Константинопольская-Верхнезаводская Александра-Вячеславовна"[:60]
        no_blank = "Ж" * 60
        title = "Контрольная по устному счёту за первую четверть, 3 «Б», вариант для печати"
        cases = [
            # digits, pairs, problems, minus, division, places, names, title
            (1, 1, 1, 0, 0, 0, None, None),
            (1, 1, 40, 0, 0, 0, None, None),
            (2, 4, 10, 0, 0, 0, [long_words, no_blank], title),
            (2, 4, 10, 1, 1, 2, ["Ёжиков Пётр", no_blank], None),
            (2, 2, 20, 1, 1, 4, None, title + " " + "Ж" * 5),
            (3, 2, 21, 1, 1, 0, [no_blank, long_words], None),
            (3, 5, 20, 1, 1, 3, None, None),
            (4, 10, 6, 1, 1, 4, [long_words], "Я" * 80),
            (5, 3, 15, 1, 1, 1, None, None),
            (6, 1, 40, 1, 1, 4, None, None),
            (6, 8, 40, 1, 1, 4, [no_blank, no_blank], title),
            (1, 24, 40, 1, 1, 4, None, None),
            (6, 8, 1, 1, 1, 4, None, None),
            (1, 24, 3, 0, 0, 0, None, None),
            # The tallest heading over the longest problems.
            (1, 24, 40, 1, 1, 4, [no_blank], "Ш" * 80),
        ]
        for digits, pairs, problems, minus, division, places, names, title_text in cases:
            case = (digits, pairs, problems, minus, division, places, bool(names), bool(title_text))
            with self.subTest(case), Folder() as folder:
                options = ["--digits", str(digits), "--pairs", str(pairs), "--problems",
                           str(problems), "--minus", str(minus), "--division", str(division),
                           "--places", str(places), "--seed", str(digits * 100 + problems)]
                options += ["--names", self.names(folder, names)] if names else ["--variants", "2"]
                if title_text:
                    options += ["--title", title_text]
                path, _ = self.make(folder, options)
                sheets = len(names) if names else 2
                self.check_document(path, sheets, digits, pairs, problems,
                                    places if division else 0, digits * 100 + problems,
                                    (title_text or "Устный счёт")[:8])
                text = pdf_pages(path)
                entries = key_entries(text[sheets:])
                pages = self.check_layout(path, sheets, entries)
                for page in text:
                    self.assertEqual(agreement_faults(page), [])
                # Every sheet one page; the name and title whole on it, in order.
                self.assertEqual(page_count(path) - len(text[sheets:]), sheets)
                for v in range(sheets):
                    flat = "".join(w[4] for w in pages[v][2])
                    self.assertIn((title_text or "Устный счёт").replace(" ", ""), flat)
                    if names:
                        self.assertIn(names[v].replace(" ", ""), flat)

    def test_the_rows_fill_the_page(self):
        # The rows are spread evenly down the page, each with its share of it, the last one's
        # share ending at the footer: no half page left blank.
        for problems in (3, 10, 21, 40):
            with self.subTest(problems=problems), Folder() as folder:
                path, _ = self.make(folder, ["--problems", str(problems), "--seed", "8"])
                width, height, words = pdf_boxes(path)[0]
                footer = min(w[1] for w in words if w[4] == "Знаков")
                numbers = [w for w in words
                           if re.fullmatch(r"\u2007?\d+\.", w[4]) and w[3] < footer]
                self.assertEqual(len(numbers), problems)
                rows = sorted({round(w[3], 1) for w in words if w[4] == "="})
                share = rows[1] - rows[0]
                for upper, lower in zip(rows, rows[1:]):
                    self.assertAlmostEqual(lower - upper, share, delta=1)
                self.assertLess(footer - rows[-1], share + 20)
                if problems >= 10:
                    self.assertGreater(rows[-1], footer - 0.15 * height, "half the page blank")

    def key_of(self, folder, key, out="s.pdf"):
        rc, out_text, err = run(["--key", key, "--variants", "3", "--seed", "12", "--out", out],
                                folder)
        self.assertEqual(rc, 0, err)
        return out_text

    def test_the_key_at_the_end_apart_or_left_out(self):
        cases = [
            # --key, pages of the sheets' PDF that are the key, a key file beside them
            ("end", True, False),
            ("apart", False, True),
            ("none", False, False),
        ]
        for key, at_end, apart in cases:
            with self.subTest(key), Folder() as folder:
                out = self.key_of(folder, key)
                pages = pdf_pages(os.path.join(folder, "s.pdf"))
                key_pages = [p for p in pages if p.lstrip().startswith("Ответы")]
                self.assertEqual(len(pages) - len(key_pages), 3)
                self.assertEqual(bool(key_pages), at_end)
                beside = os.path.join(folder, "s — ответы.pdf")
                self.assertEqual(os.path.exists(beside), apart)
                self.assertEqual(sorted(os.listdir(folder)),
                                 sorted(["s.pdf"] + (["s — ответы.pdf"] if apart else [])))
                if apart:
                    self.assertIn("Ответы: s — ответы.pdf", out)
                    apart_pages = pdf_pages(beside)
                    self.assertTrue(apart_pages[0].lstrip().startswith("Ответы"))
                    # The same key as at the end of the one PDF of the same seed.
                    self.key_of(folder, "end", "one.pdf")
                    self.assertEqual(apart_pages, pdf_pages(os.path.join(folder, "one.pdf"))[3:])
        # The default name in the folder gets the default name of the key beside it.
        with Folder() as folder:
            rc, _, err = run(["--key", "apart", "--seed", "1"], folder)
            self.assertEqual(rc, 0, err)
            self.assertEqual(sorted(os.listdir(folder)),
                             ["Листы заданий — ответы.pdf", "Листы заданий.pdf"])

    def test_a_key_page_that_goes_on_heads_its_variant_again(self):
        with Folder() as folder:
            path, _ = self.make(folder, ["--problems", "40", "--pairs", "10", "--digits", "4",
                                         "--variants", "4", "--seed", "2"])
            key = pdf_pages(path)[4:]
            self.assertGreater(len(key), 1)
            for page in key:
                lines = [l for l in page.split("\n") if l.strip()]
                first_problem = next(i for i, l in enumerate(lines) if NUMBERED.match(l))
                self.assertTrue(any(l.startswith("Вариант ") for l in lines[:first_problem]),
                                page[:300])
            self.assertTrue(any("(продолжение)" in page for page in key))

    def test_what_a_sheet_tells_the_pupil(self):
        cases = [
            # options, texts on the sheet, texts not on it
            (["--division", "1", "--places", "1"],
             ["Частное пишите до 1 знака после запятой", "Решено:", "из 10",
              "частное до 1 знака"], ["до 1 знаков"]),
            (["--division", "1", "--places", "2", "--problems", "21"],
             ["Частное пишите до 2 знаков после запятой", "из 21"], []),
            (["--division", "1", "--places", "0"],
             ["Частное пишите целым числом: дробную часть отбросьте"], []),
            (["--division", "0", "--places", "3"], ["Решено:"], ["Частное пишите"]),
            (["--title", "  Проверочная  №3 "], ["\nПроверочная №3\n"], ["Устный счёт"]),
        ]
        for options, present, absent in cases:
            with self.subTest(options), Folder() as folder:
                path, _ = self.make(folder, options + ["--seed", "4"])
                # -raw keeps the blanks of a line as drawn.
                page = pdf_pages(path)[0]
                for text in present:
                    self.assertIn(text, page)
                for text in absent:
                    self.assertNotIn(text, page)

    def test_the_defaults_noted_only_when_one_was_used(self):
        every = ["--digits", "3", "--pairs", "2", "--problems", "5", "--minus", "0"]
        cases = [
            # options, noted (there is no settings file)
            (every + ["--division", "0"], False),  # places count for nothing without division
            (every + ["--division", "1", "--places", "2"], False),
            (every + ["--division", "1"], True),  # the places from the defaults
            (every[:-2] + ["--division", "0"], True),  # the minus from the defaults
            ([], True),
        ]
        for options, noted in cases:
            with self.subTest(options), Folder() as folder:
                path, err = self.make(folder, options + ["--seed", "6"])
                page = pdf_pages(path)[0]
                self.assertEqual("по умолчанию" in page, noted, page)
                self.assertEqual("по умолчанию" in err, noted, err)

    def test_names_from_standard_input(self):
        with Folder() as folder:
            done = subprocess.run([SHEET, "--names", "-", "--seed", "3", "--out", "s.pdf"],
                                  cwd=folder, input="Иванов Иван\r\n\r\nPetrova Olga\n",
                                  capture_output=True, text=True, env=rig.clean_env(), timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("2 листа", done.stdout)
            pages = pdf_pages(os.path.join(folder, "s.pdf"))
            self.assertIn("Иванов Иван", pages[0])
            self.assertIn("Petrova Olga", pages[1])
            self.assertIn("Вариант 2 — Petrova Olga", "\n".join(pages[2:]))
            done = subprocess.run([SHEET, "--names", "-", "--out", "s2.pdf"], cwd=folder,
                                  input="a\n" * 201, capture_output=True, text=True,
                                  env=rig.clean_env(), timeout=60)
            self.assertEqual(done.returncode, 2)
            self.assertIn("201 строка", done.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "s2.pdf")))

    def test_the_second_column_stands_clear_of_the_first_columns_answer_lines(self):
        # 30 short problems go in two columns; on every row the answer line of the first column's
        # problem must end well before the second column's number, or the two read as one.
        least_gap = 10  # points, about 3.5 mm
        with Folder() as folder:
            path, _ = self.make(folder, ["--pairs", "2", "--problems", "30", "--seed", "3"])
            words = word_boxes(path, 1)
            rules = horizontal_rules(path, 1)
            lines_with_equals = [w[1] for w in words if w[4] == "="]
            numbers = [w for w in words if re.fullmatch(r"\d+\.", w[4])
                       and any(abs(w[1] - y) < 1 for y in lines_with_equals)]
            self.assertEqual(sorted(int(w[4][:-1]) for w in numbers), list(range(1, 31)))
            # A problem number stands right-aligned in its column: one right edge a column.
            edges = sorted({round(w[2], 1) for w in numbers})
            self.assertEqual(len(edges), 2, "two columns, not %s" % edges)
            first = sorted((w for w in numbers if round(w[2], 1) == edges[0]), key=lambda w: w[1])
            second = sorted((w for w in numbers if round(w[2], 1) == edges[1]), key=lambda w: w[1])
            self.assertEqual(len(first), len(second))
            for left, right in zip(first, second):
                self.assertLess(abs(left[1] - right[1]), 1, "problems %s and %s on one row"
                                % (left[4], right[4]))
                # The first problem's answer line: the rule under its row, after its number.
                under = [r for r in rules if left[1] < r[2] < left[3] + 6 and r[0] > left[2]
                         and r[0] < right[0]]
                self.assertEqual(len(under), 1, "one answer line after problem %s" % left[4])
                self.assertGreaterEqual(right[0] - under[0][1], least_gap,
                                        "problem %s stands %.1f pt after the answer line of %s"
                                        % (right[4], right[0] - under[0][1], left[4]))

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
            ("names too many", ["--names", "n.txt"], ("n.txt", b"a\n" * 202), 2, "202 строки"),
            ("name too long", ["--names", "n.txt"], ("n.txt", (long_name + "\n").encode()), 2,
             "длиннее 60 знаков"),
            ("name not UTF-8", ["--names", "n.txt"], ("n.txt", b"\xff\xfe\n"), 2, "не в UTF-8"),
            ("names and variants", ["--names", "n.txt", "--variants", "2"], ("n.txt", b"a\n"), 2,
             "--variants вместе с ним не задают"),
            ("key nowhere known", ["--key", "inside"], None, 2,
             "--key: нужно end, apart или none, а не «inside»"),
            ("title too long", ["--title", "Я" * 81], None, 2, "--title: заголовок длиннее 80"),
            ("title of two lines", ["--title", "a\nb"], None, 2, "--title: заголовок — одна строка"),
            ("title blank", ["--title", "  "], None, 2, "--title: заголовок пуст"),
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
             "листы не записаны: missing/s.pdf: нет такого файла или папки"),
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
