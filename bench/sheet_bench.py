#!/usr/bin/env python3
"""The worksheets' benchmark: tallyquin-sheet writing 30 variants of 40 problems with their key,
side by side in one run with headless Chromium printing an HTML page of the same problems
(the same sheets, numbered, with room for the answers, and the same key) to PDF, repetitions
interleaved, in a folder beside the build.

- time: the sheets' wall time against Chromium's, target at most a tenth.

sheet_bench.py BUILD_DIR [--quick] [--only window|core|dialogs|report|sheet]: it runs with
sheet, or with no --only."""

import html
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from report_bench import fmt, print_table, run  # one timing and one way of printing for both

VARIANTS, PROBLEMS = 30, 40
SETTINGS = ["--digits", "2", "--pairs", "4", "--problems", str(PROBLEMS), "--minus", "1",
            "--division", "1", "--places", "2"]
TARGET = 0.10


def problems_of(pdf):
    """The sheets' problems and the key's lines, read back from the PDF's key (which writes
    every problem again, on one line at its size)."""
    text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", pdf, "-"], check=True,
                          capture_output=True, text=True).stdout
    pages = text.split("\f")[:-1]
    key = re.findall(r"^\s*\d+\. (.* = \S+)$", "\n".join(pages[VARIANTS:]), re.M)
    if len(key) != VARIANTS * PROBLEMS:
        raise RuntimeError("the key does not read back as 30 variants of 40 problems")
    problems = [line.rsplit(" = ", 1)[0] for line in key]
    return [problems[v * PROBLEMS:(v + 1) * PROBLEMS] for v in range(VARIANTS)], key


def html_page(sheets, key):
    """The same sheets as one HTML page for A4: a sheet a page, two columns, then the key."""
    out = ["<!DOCTYPE html><html lang='ru'><head><meta charset='utf-8'><title>Устный счёт"
           "</title><style>@page{size:A4 portrait;margin:14mm 15mm}"
           "body{font-family:'DejaVu Sans';font-size:12pt}"
           ".sheet{page-break-after:always}.cols{columns:2;column-gap:20pt}"
           "li{margin:0 0 10pt}li span{display:inline-block;width:60pt;"
           "border-bottom:0.5pt solid #000}.key li{margin:0}footer{font-size:8.5pt}"
           "</style></head><body>"]
    for i, problems in enumerate(sheets):
        out.append(f"<section class='sheet'><h1>Устный счёт <small>Вариант {i + 1}</small></h1>"
                   "<p>Фамилия, имя: ____________ Класс: ____ Дата: ______</p>"
                   "<ol class='cols'>")
        out.extend(f"<li>{html.escape(p)} = <span></span></li>" for p in problems)
        out.append(f"</ol><footer>Код листов. Вариант {i + 1} из {len(sheets)}.</footer>"
                   "</section>")
    out.append("<section class='key'><h1>Ответы</h1>")
    for v in range(len(sheets)):
        out.append(f"<h2>Вариант {v + 1}</h2><ol>")
        out.extend(f"<li>{html.escape(line)}</li>"
                   for line in key[v * PROBLEMS:(v + 1) * PROBLEMS])
        out.append("</ol>")
    out.append("</section></body></html>")
    return "".join(out)


def main():
    # The options bench/run.sh hands every benchmark; the others' choices of --only are theirs.
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    options = sys.argv[2:]
    quick = "--quick" in options
    only = options[options.index("--only") + 1] if "--only" in options[:-1] else None
    if only not in (None, "sheet"):
        return 0
    build = os.path.abspath(sys.argv[1])
    sheet = os.path.join(build, "sheet", "tallyquin-sheet")
    chromium = shutil.which("chromium")
    if not os.path.exists(sheet):
        sys.exit(f"missing {sheet}: build the project first")
    if not chromium:
        sys.exit("missing chromium: scripts/setup.sh --for-tests installs it")
    base = os.path.join(build, "bench-work")
    os.makedirs(base, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sheet-", dir=base)
    try:
        pdf = os.path.join(work, "sheets.pdf")
        sheet_run = [sheet, "--folder", work, "--seed", "2026", "--variants", str(VARIANTS),
                     *SETTINGS, "--out", pdf]
        run(sheet_run)  # once first: the program loaded, the fonts in the page cache
        page = os.path.join(work, "sheets.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(html_page(*problems_of(pdf)))

        def chromium_run():
            profile = tempfile.mkdtemp(prefix="profile-", dir=work)
            try:
                return run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                            "--no-first-run", f"--user-data-dir={profile}",
                            "--no-pdf-header-footer", f"--print-to-pdf={work}/chromium.pdf",
                            "file://" + page])
            finally:
                shutil.rmtree(profile, ignore_errors=True)

        chromium_run()
        info = subprocess.run(["pdfinfo", f"{work}/chromium.pdf"], capture_output=True,
                              text=True).stdout
        pages = re.search(r"Pages:\s+(\d+)", info).group(1)
        reps = 3 if quick else 9
        print(f"worksheets: {VARIANTS} variants of {PROBLEMS} problems with their key, "
              f"{reps} interleaved repetitions; Chromium prints the same problems as HTML "
              f"({pages} pages)", flush=True)
        times, ref_times = [], []
        for _ in range(reps):
            times.append(run(sheet_run))
            ref_times.append(chromium_run())
        ratios = [a / b for a, b in zip(times, ref_times)]
        row = ("worksheets time", fmt(times, 1000, 1, " ms"),
               fmt(ref_times, 1000, 1, " ms") + " (headless Chromium, the same page to PDF)",
               fmt(ratios, 1, 3), f"<= {TARGET:.2f}",
               "met" if statistics.median(ratios) <= TARGET else "MISSED")
        print_table("Worksheets: ratio against a reference measured in this run", [row])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
