#!/usr/bin/env python3
"""A card written by the program, opened in headless Chromium: the results table must read as
a pupil sees it, Cyrillic comments decoded and a comment with markup shown as typed.

Usage: card_browser_test.py TALLYQUIN_SCRIPT. Exit 0 on success, 1 on a failure, 77 when no
browser is installed."""

import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import rig  # noqa: E402

CHROMIUM = rig.CHROMIUM

SCRIPT = """click Label4
reply Owl
ok
type Text5 1
type Text6 1
type Text7 1
date 09-01-2008
click Command2
reply 0
ok
ok
ok
check Check2 1
click Command2
reply 0
ok
ok
reply Хорошо, молодец
check Check3 1
type Text1 2
click Command2
reply 0
ok
ok
reply <b>&
"""


class Tables(html.parser.HTMLParser):
    """The rows and cell texts of every table, and the elements met inside each cell."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables = []  # each: {"attrs": {...}, "rows": [[cell, ...]], "tags": [elements in cells]}
        self.stack = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.stack.append({"attrs": dict(attrs), "rows": [], "tags": []})
            self.cell = None
        elif not self.stack:
            return
        elif tag == "tr":
            self.stack[-1]["rows"].append([])
        elif tag == "td":
            self.cell = []
            self.stack[-1]["rows"][-1].append(self.cell)
        elif self.cell is not None:
            self.stack[-1]["tags"].append(tag)

    def handle_endtag(self, tag):
        if tag == "table" and self.stack:
            self.tables.append(self.stack.pop())
            self.cell = None
        elif tag == "td":
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def main():
    driver = sys.argv[1]
    if not os.path.exists(CHROMIUM):
        raise rig.Skip(f"no browser at {CHROMIUM}")
    work = tempfile.mkdtemp()
    try:
        with open(os.path.join(work, "card.script"), "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        subprocess.run([driver, "card.script"], cwd=work, check=True, stdout=subprocess.DEVNULL,
                       env=rig.clean_env(), timeout=60)
        # The same bytes under a name a browser renders rather than downloads.
        shutil.copy(os.path.join(work, "Owl.xls"), os.path.join(work, "Owl.html"))
        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        command = rig.chromium(profile, "--disable-quic", "--dump-dom",
                               "file://" + os.path.join(work, "Owl.html"))
        dom = subprocess.run(command, capture_output=True, timeout=120, check=True).stdout
        dom = dom.decode("utf-8")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    parser = Tables()
    parser.feed(dom)
    texts = lambda rows: [["".join(c) for c in r] for r in rows]
    results = [t for t in parser.tables if t["attrs"].get("border") == "2"]
    outer = [t for t in parser.tables if t["attrs"].get("border") is None]
    checks = rig.Checks()
    expect = checks.expect
    expect("results tables", len(results), 1)
    expect("outer tables", len(outer), 1)
    if len(results) == 1 and len(outer) == 1:
        rows = texts(results[0]["rows"])
        expect("heading row 1", rows[0], ["Date", "Number", "Couples", "Dig", "+-", "*/",
                                          "Solved", "Time", "Comments"])
        expect("heading row 2", rows[1], ["From", "+", "%"])
        expect("result rows", rows[2:], [
            ["09-01-2008", "1", "1", "1", "0", "-", "1", " 0", " 0", " 0", "Usual day"],
            ["09-01-2008", "1", "1", "1", "1", "-", "1", " 0", " 0", " 0", "Хорошо, молодец"],
            ["09-01-2008", "1", "1", "1", "1", " 2", "1", " 0", " 0", " 0", "<b>&"],
        ])
        expect("elements inside the results", results[0]["tags"], [])
        first = texts(outer[0]["rows"])[0]
        expect("outer first row", [first[0], first[1].strip()], ["\xa0", "Tallyquin"])
        expect("outer last row, first cell", texts(outer[0]["rows"])[-1][0], "\xa0")

    return checks.status("card reads as a table in the browser: %d rows"
                         % (len(results[0]["rows"]) - 2 if results else 0))


if __name__ == "__main__":
    rig.main(main)
