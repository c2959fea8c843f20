"""The class report's figures, repetitions interleaved, in a folder beside the build, on its
disk, the cards in the page cache:
- the browser: headless Chromium's time to show one class's page (30 pupils × 1,000 drills)
  against its time for a tiny page (the report of an empty folder), target at most 2;
- the report: its time for that class against Chromium's time for its page, target at most
  0.1;
- peak memory: the report's peak resident set against the cards' total size, on 40 × 2,000,
  1,000 × 500 and 10 × 100,000 rows, target at most 1 for each;
- growth: the report's time for 30 classes (30 folders of 30 pupils of their own) over its time
  for one, against the bytes of the 30 over the bytes of one, target at most 1;
- a crowded share: the report over a share's "%u" folders, one class's folder (30 pupils × 100
  drills, the login's own) beside 100,000 empty folders a pupil made, against one listing of the
  share's folders by find, target at most 5: the folders cost what listing them costs."""

import getpass
import os
import shutil

from common import CHROMIUM, chromium, peak, run, spread, timed

CLASS = (30, 1000)
MEMORY_SETS = [(40, 2000), (1000, 500), (10, 100000)]
CLASSES = 30
CROWD = 100_000
CROWD_CLASS = (30, 100)


def make(maker, folder, cards, rows, first=0):
    os.makedirs(folder)
    return int(run([maker, folder, str(cards), str(rows), str(first)]))


def measure(bench):
    report = bench.path("report", "tallyquin-report")
    maker = bench.path("bench", "tq-bench-report-cards")
    peaker = bench.path("bench", "tq-bench-peak")
    bench.require(report, maker, peaker)
    reps = 3 if bench.quick else 7
    with bench.folder("report-") as work:
        out = os.path.join(work, "out")
        os.mkdir(out)
        page = os.path.join(out, "Итоги.html")
        empty = os.path.join(work, "empty")
        os.mkdir(empty)
        tiny = os.path.join(out, "tiny.html")
        timed([report, "--out", tiny, empty])
        # Thirty classes, the first of them the one class.
        classes = [os.path.join(work, f"class{k:02d}") for k in range(CLASSES)]
        sizes = [make(maker, c, CLASS[0], CLASS[1], CLASS[0] * k) for k, c in enumerate(classes)]
        one_class = [report, "--out", page, classes[0]]
        all_classes = [report, "--out", os.path.join(out, "all.html")] + classes
        timed(one_class)
        timed(all_classes)
        print(f"class report: one class of {CLASS[0]} × {CLASS[1]:,} drills "
              f"({sizes[0] / 2**20:.1f} MiB of cards, a page of "
              f"{os.path.getsize(page) / 2**20:.2f} MiB), {CLASSES} classes "
              f"({sum(sizes) / 2**20:.0f} MiB); {reps} interleaved repetitions", flush=True)

        have_browser = os.path.exists(CHROMIUM)
        if have_browser:
            profile = os.path.join(work, "profile")

            def browser(target):
                return timed(chromium(profile, "--disable-background-networking",
                                      "--disable-component-update", "--hide-scrollbars",
                                      "--window-size=1280,900",
                                      "--screenshot=" + os.path.join(work, "shot.png"),
                                      "file://" + target, quiet=False))

            browser(tiny)
            browser(page)
        else:
            bench.note(f"no browser at {CHROMIUM}: the class report's two browser figures are "
                       "left out")
        t_one, t_all, b_tiny, b_page = [], [], [], []
        for _ in range(reps):
            t_one.append(timed(one_class))
            t_all.append(timed(all_classes))
            if have_browser:
                b_tiny.append(browser(tiny))
                b_page.append(browser(page))
        if have_browser:
            bench.figure("browser shows the class's page", spread(b_page, 1000, 0, " ms"),
                         spread(b_tiny, 1000, 0, " ms") + " (a tiny page)",
                         [p / t for p, t in zip(b_page, b_tiny)], 2.0)
            bench.figure("report makes the class's page", spread(t_one, 1000, 1, " ms"),
                         spread(b_page, 1000, 0, " ms") + " (the browser shows it)",
                         [r / p for r, p in zip(t_one, b_page)], 0.1)
        bytes_ratio = sum(sizes) / sizes[0]
        bench.figure(f"report time, {CLASSES} classes over one", spread(t_all, 1000, 0, " ms"),
                     spread(t_one, 1000, 1, " ms") + f" (one class; bytes × {bytes_ratio:.1f})",
                     [(a / o) / bytes_ratio for a, o in zip(t_all, t_one)], 1.0)

        crowded(bench, report, maker, work, out, reps)

        for cards, per_card in MEMORY_SETS:
            folder = os.path.join(work, f"mem-{cards}x{per_card}")
            total = make(maker, folder, cards, per_card)
            command = [report, "--out", os.path.join(out, "mem.html"), folder]
            peaks = [peak(peaker, command) for _ in range(max(2, reps // 2))]
            bench.figure(f"report peak memory, {cards:,} × {per_card:,}",
                         spread(peaks, 1 / 1024, 1, " MiB"), f"{total / 2**20:.1f} MiB (the cards)",
                         [p * 1024 / total for p in peaks], 1.0)
            shutil.rmtree(folder)


def crowded(bench, report, maker, work, out, reps):
    """The report over a share of CROWD empty folders beside one class, against find."""
    share = os.path.join(work, "share")
    os.mkdir(share)
    make(maker, os.path.join(share, getpass.getuser()), *CROWD_CLASS)
    for k in range(CROWD):
        os.mkdir(os.path.join(share, f"f{k:06d}"))
    command = [report, "--out", os.path.join(out, "crowd.html"), "--class", share + "/%u"]
    listing = ["find", share, "-mindepth", "1", "-maxdepth", "1", "-type", "d"]
    timed(command)
    timed(listing)
    t_report, t_find = [], []
    for _ in range(reps):
        t_report.append(timed(command))
        t_find.append(timed(listing))
    bench.figure(f"report over a share of {CROWD:,} empty folders and a class",
                 spread(t_report, 1000, 0, " ms"),
                 spread(t_find, 1000, 0, " ms") + " (find lists the share's folders)",
                 [r / f for r, f in zip(t_report, t_find)], 5.0)
    shutil.rmtree(share)
