#!/usr/bin/env python3
"""Runs Tallyquin's benchmarks side by side with their references and prints each ratio with
its target, then all of them again in one table. Every figure is measured in this run against
a reference measured in the same run, over several repetitions (the median, with the smallest
and largest ratio of a repetition), since the machines are shared and noisy. A figure meets its
target when its median ratio is at most the target; one without a target is for the record.

measure.py BUILD_DIR [--quick] [--only window|core|dialogs|report|sheet]

What runs, in this order (each part's module says how it measures):
- the class report (report_figures.py): with no --only, core or report;
- the worksheets (sheet_figures.py): with no --only or sheet;
- the window (window_figures.py): with no --only or window; dialogs, the waits between dialogs
  alone;
- the card and the core's Google Benchmark figures (core_figures.py): with no --only or core.
common.py holds what they share: the figures' one verdict and the summary, fresh folders,
running and timing commands, peaks, stopping programs, the private Xvfb server.
"""

import argparse
import os

import core_figures
import report_figures
import sheet_figures
import window_figures
from common import Bench

# Which parts each --only runs; no --only runs them all.
PARTS = {
    "report": ("report",),
    "sheet": ("sheet",),
    "window": ("window",),
    "dialogs": ("dialogs",),
    "core": ("report", "core"),
    None: ("report", "sheet", "window", "core"),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true", help="fewer repetitions")
    parser.add_argument("--only", choices=[p for p in PARTS if p],
                        help="one part of the figures: the window's, the core's (with the class "
                        "report's), the waits between dialogs alone, the class report's or the "
                        "worksheets'")
    args = parser.parse_args()
    parts = PARTS[args.only]
    bench = Bench(args.build, args.quick)
    print(f"machine: {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; "
          f"work folder {bench.work}", flush=True)
    if "report" in parts:
        report_figures.measure(bench)
    if "sheet" in parts:
        sheet_figures.measure(bench)
    if "window" in parts or "dialogs" in parts:
        window_figures.measure(bench, dialogs_only="window" not in parts)
    if "core" in parts:
        core_figures.measure(bench)
    bench.summary()


if __name__ == "__main__":
    main()
