"""The worksheets' figure: tallyquin-sheet writing 30 variants of 40 problems with their key,
side by side in one run with headless Chromium printing an HTML page of the same problems (the
same sheets, numbered, with room for the answers, and the same key) to PDF, repetitions
interleaved, in a folder beside the build; the sheets' wall time against Chromium's, target at
most a tenth."""

import html
import os
import re

from common import CHROMIUM, chromium, run, spread, timed

VARIANTS, PROBLEMS = 30, 40
SETTINGS = ["--digits", "2", "--pairs", "4", "--problems", str(PROBLEMS), "--minus", "1",
            "--division", "1", "--places", "2"]


def problems_of(pdf):
    """The sheets' problems and the key's lines, read back from the PDF's key (which writes
    every problem again, on one line at its size)."""
    text = run(["pdftotext", "-raw", "-enc", "UTF-8", pdf, "-"])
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


def measure(bench):
    sheet = bench.path("sheet", "tallyquin-sheet")
    bench.require(sheet)
    if not os.path.exists(CHROMIUM):
        bench.note(f"no browser at {CHROMIUM}: the worksheets' figure is left out")
        return
    with bench.folder("sheet-") as work:
        pdf = os.path.join(work, "sheets.pdf")
        sheet_run = [sheet, "--folder", work, "--seed", "2026", "--variants", str(VARIANTS),
                     *SETTINGS, "--out", pdf]
        timed(sheet_run)  # once first: the program loaded, the fonts in the page cache
        page = os.path.join(work, "sheets.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(html_page(*problems_of(pdf)))

        def chromium_run():
            with bench.folder("profile-", inside=work) as profile:
                return timed(chromium(profile, "--no-pdf-header-footer",
                                      f"--print-to-pdf={work}/chromium.pdf", "file://" + page,
                                      quiet=False))

        chromium_run()
        pages = re.search(r"Pages:\s+(\d+)", run(["pdfinfo", f"{work}/chromium.pdf"])).group(1)
        reps = 3 if bench.quick else 9
        print(f"worksheets: {VARIANTS} variants of {PROBLEMS} problems with their key, {reps} "
              f"interleaved repetitions; Chromium prints the same problems as HTML ({pages} "
              "pages)", flush=True)
        times, ref_times = [], []
        for _ in range(reps):
            times.append(timed(sheet_run))
            ref_times.append(chromium_run())
        bench.figure("worksheets time", spread(times, 1000, 1, " ms"),
                     spread(ref_times, 1000, 1, " ms") +
                     " (headless Chromium, the same page to PDF)",
                     [a / b for a, b in zip(times, ref_times)], 0.10)
