#!/usr/bin/env python3
"""The class report's benchmark, every figure a ratio against a reference run in the same run,
repetitions interleaved, in a folder beside the build, on its disk, the cards in the page cache:

- the browser: headless Chromium's time to show one class's page (30 pupils × 1,000 drills)
  against its time for a tiny page (the report of an empty folder), target at most 2;
- the report: its time for that class against Chromium's time for its page, target at most
  0.1;
- peak memory: the report's peak resident set against the cards' total size, on 40 × 2,000,
  1,000 × 500 and 10 × 100,000 rows, target below 1 for each;
- growth: the report's time for 30 classes (30 folders of 30 pupils of their own) over its time
  for one, against the bytes of the 30 over the bytes of one, target at most 1.

report_bench.py BUILD_DIR [--quick] [--only window|core|dialogs|report|sheet]: it runs with core or
report, or with no --only."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"
CLASS = (30, 1000)
MEMORY_SETS = [(40, 2000), (1000, 500), (10, 100000)]
CLASSES = 30


def run(command):
    """Wall seconds of one run of `command`."""
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]} failed: {result.stderr.decode(errors='replace')}")
    return elapsed


def peak(peaker, command):
    """Peak resident set (KiB) of one run of `command`, started by tq-bench-peak (a child
    started from Python would count Python's memory too)."""
    result = subprocess.run([peaker] + command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]} failed: {result.stderr}")
    return int(result.stdout.split()[-1])


def fmt(values, scale=1.0, digits=1, unit=""):
    med = statistics.median(values) * scale
    return (f"{med:.{digits}f}{unit} [{min(values) * scale:.{digits}f}, "
            f"{max(values) * scale:.{digits}f}]")


def print_table(title, rows):
    """The figures as a table under `title`: each row figure, program, reference, ratio, target
    and verdict; then the machine's load, which the figures depend on."""
    print(f"\n== {title} (median [min, max]) ==")
    head = ("figure", "program", "reference", "ratio", "target", "")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(6)]
    for row in [head] + rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
    print(f"note: {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}")


def make(maker, folder, cards, rows, first=0):
    os.makedirs(folder)
    return int(subprocess.run([maker, folder, str(cards), str(rows), str(first)], check=True,
                              capture_output=True, text=True).stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--only", choices=["window", "core", "dialogs", "report", "sheet"])
    args = parser.parse_args()
    if args.only not in (None, "core", "report"):
        return 0
    build = os.path.abspath(args.build)
    report = os.path.join(build, "report", "tallyquin-report")
    maker = os.path.join(build, "bench", "tq-bench-report-cards")
    peaker = os.path.join(build, "bench", "tq-bench-peak")
    for binary in (report, maker, peaker):
        if not os.path.exists(binary):
            sys.exit(f"missing {binary}: build the project first")
    base = os.path.join(build, "bench-work")
    os.makedirs(base, exist_ok=True)
    work = tempfile.mkdtemp(prefix="report-", dir=base)
    reps = 3 if args.quick else 7
    rows = []
    try:
        out = os.path.join(work, "out")
        os.mkdir(out)
        page = os.path.join(out, "Итоги.html")
        empty = os.path.join(work, "empty")
        os.mkdir(empty)
        tiny = os.path.join(out, "tiny.html")
        run([report, "--out", tiny, empty])
        # Thirty classes, the first of them the one class.
        classes = [os.path.join(work, f"class{k:02d}") for k in range(CLASSES)]
        sizes = [make(maker, c, CLASS[0], CLASS[1], CLASS[0] * k) for k, c in enumerate(classes)]
        one_class = [report, "--out", page, classes[0]]
        all_classes = [report, "--out", os.path.join(out, "all.html")] + classes
        run(one_class)
        run(all_classes)
        print(f"class report: one class of {CLASS[0]} × {CLASS[1]:,} drills "
              f"({sizes[0] / 2**20:.1f} MiB of cards, a page of "
              f"{os.path.getsize(page) / 2**20:.2f} MiB), {CLASSES} classes "
              f"({sum(sizes) / 2**20:.0f} MiB); {reps} interleaved repetitions", flush=True)

        have_browser = os.path.exists(CHROMIUM)
        if have_browser:
            profile = os.path.join(work, "profile")

            def browser(target):
                command = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update",
                           "--hide-scrollbars", "--user-data-dir=" + profile,
                           "--window-size=1280,900",
                           "--screenshot=" + os.path.join(work, "shot.png"), "file://" + target]
                if os.geteuid() == 0:
                    command.insert(1, "--no-sandbox")
                return run(command)

            browser(tiny)
            browser(page)
        t_one, t_all, b_tiny, b_page = [], [], [], []
        for _ in range(reps):
            t_one.append(run(one_class))
            t_all.append(run(all_classes))
            if have_browser:
                b_tiny.append(browser(tiny))
                b_page.append(browser(page))
        if have_browser:
            shown = [p / t for p, t in zip(b_page, b_tiny)]
            rows.append(("browser shows the class's page", fmt(b_page, 1000, 0, " ms"),
                         fmt(b_tiny, 1000, 0, " ms") + " (a tiny page)", fmt(shown, 1, 2),
                         "<= 2.00", "met" if statistics.median(shown) <= 2 else "MISSED"))
            made = [r / p for r, p in zip(t_one, b_page)]
            rows.append(("report makes the class's page", fmt(t_one, 1000, 1, " ms"),
                         fmt(b_page, 1000, 0, " ms") + " (the browser shows it)",
                         fmt(made, 1, 3), "<= 0.100",
                         "met" if statistics.median(made) <= 0.1 else "MISSED"))
        else:
            print("note: no browser at", CHROMIUM, "- its two figures are left out")
        bytes_ratio = sum(sizes) / sizes[0]
        growth = [(a / o) / bytes_ratio for a, o in zip(t_all, t_one)]
        rows.append((f"report time, {CLASSES} classes over one", fmt(t_all, 1000, 0, " ms"),
                     fmt(t_one, 1000, 1, " ms") + f" (one class; bytes × {bytes_ratio:.1f})",
                     fmt(growth, 1, 2), "<= 1.00",
                     "met" if statistics.median(growth) <= 1 else "MISSED"))

        for cards, per_card in MEMORY_SETS:
            folder = os.path.join(work, f"mem-{cards}x{per_card}")
            total = make(maker, folder, cards, per_card)
            command = [report, "--out", os.path.join(out, "mem.html"), folder]
            peaks = [peak(peaker, command) for _ in range(max(2, reps // 2))]
            ratio = [p * 1024 / total for p in peaks]
            rows.append((f"report peak memory, {cards:,} × {per_card:,}",
                         fmt(peaks, 1 / 1024, 1, " MiB"), f"{total / 2**20:.1f} MiB (the cards)",
                         fmt(ratio, 1, 3), "< 1.00",
                         "met" if statistics.median(ratio) < 1 else "MISSED"))
            shutil.rmtree(folder)

        print_table("Class report: ratios against references measured in this run", rows)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
