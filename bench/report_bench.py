#!/usr/bin/env python3
"""The class report's benchmark: tallyquin-report on 40 cards of 2,000 rows, side by side in
one run with reading the same bytes (tq-bench-read-cards), repetitions interleaved, in a folder
beside the build, on its disk, the cards in the page cache for both.

- time: the report's wall time against the reference's, target at most 3 times;
- peak memory: the report's peak resident set on the cards against the cards' total size plus
  the report's own peak on an empty folder, target below 1;
- for the record: the reference that also writes as many bytes as the report writes.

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

CARDS, ROWS = 40, 2000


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
    return f"{med:.{digits}f}{unit} [{min(values) * scale:.{digits}f}, {max(values) * scale:.{digits}f}]"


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
    reader = os.path.join(build, "bench", "tq-bench-read-cards")
    peaker = os.path.join(build, "bench", "tq-bench-peak")
    for binary in (report, maker, reader, peaker):
        if not os.path.exists(binary):
            sys.exit(f"missing {binary}: build the project first")
    base = os.path.join(build, "bench-work")
    os.makedirs(base, exist_ok=True)
    work = tempfile.mkdtemp(prefix="report-", dir=base)
    try:
        cards, empty, out = (os.path.join(work, n) for n in ("cards", "empty", "out"))
        for folder in (cards, empty, out):
            os.mkdir(folder)
        total = int(subprocess.run([maker, cards, str(CARDS), str(ROWS)], check=True,
                                   capture_output=True, text=True).stdout)
        page = os.path.join(out, "Итоги.html")
        report_run = [report, "--out", page, cards]
        reference = [reader, cards]
        # Once each first: the cards in the page cache, the programs loaded.
        run(report_run)
        run(reference)
        written = os.path.getsize(page) + os.path.getsize(os.path.join(out, "Итоги.csv"))
        writing = [reader, "--write", os.path.join(out, "same.bytes"), str(written), cards]
        reps = 5 if args.quick else 15
        print(f"class report: {CARDS} cards of {ROWS:,} rows ({total / 2**20:.1f} MiB), "
              f"{reps} interleaved repetitions; the report writes {written / 2**20:.1f} MiB",
              flush=True)
        times, ref_times, write_times, peaks, empty_peaks = [], [], [], [], []
        for _ in range(reps):
            times.append(run(report_run))
            ref_times.append(run(reference))
            write_times.append(run(writing))
            peaks.append(peak(peaker, report_run))
            empty_peaks.append(peak(peaker, [report, "--out", os.path.join(out, "empty.html"),
                                             empty]))
        ratios = [a / b for a, b in zip(times, ref_times)]
        budget = [total / 1024 + e for e in empty_peaks]
        memory = [p / b for p, b in zip(peaks, budget)]
        rows = [
            ("report time", fmt(times, 1000, 1, " ms"), fmt(ref_times, 1000, 1, " ms") +
             " (the same bytes read)", fmt(ratios, 1, 2), "<= 3.00",
             "met" if statistics.median(ratios) <= 3 else "MISSED"),
            ("report peak memory", fmt(peaks, 1 / 1024, 1, " MiB"),
             fmt(budget, 1 / 1024, 1, " MiB") + " (cards + the report's peak with no card)",
             fmt(memory, 1, 3), "< 1.00", "met" if statistics.median(memory) < 1 else "MISSED"),
            ("report time, for the record", fmt(times, 1000, 1, " ms"),
             fmt(write_times, 1000, 1, " ms") + " (the same bytes read, its output's written)",
             fmt([a / b for a, b in zip(times, write_times)], 1, 2), "-", "(for the record)"),
        ]
        print("\n== Class report: ratios against references measured in this run "
              "(median [min, max]) ==")
        head = ("figure", "program", "reference", "ratio", "target", "")
        widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(6)]
        for row in [head] + rows:
            print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
        print(f"note: the report's peak with no card: {fmt(empty_peaks, 1 / 1024, 1, ' MiB')}; "
              f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
