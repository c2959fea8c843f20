#!/usr/bin/env python3
"""Writes the figures of a reliability run into docs/reliability.md, between its figures
markers, as a table; prints the table too.

Usage: write_figures.py FIGURES DOC COMMAND [--print-only]
FIGURES holds key=value lines appended by the checks of the run; COMMAND is how the run was
started, for the table's heading."""

import datetime
import subprocess
import sys


def table(f, command):
    g = lambda key: f.get(key, "not run")
    slash = lambda *keys: " / ".join(g(k) for k in keys)
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip()
    seconds = g("fuzz.seconds")
    rows = [
        ("Fault tables (the whole unit suite): faults injected", g("tables.faults")),
        ("Test suite: tests / failed", slash("suite.tests", "suite.failed")),
        ("Real faults (read-only mount, full tmpfs): faults injected",
         "skipped: cannot mount" if "real.skipped" in f else g("real.faults_injected")),
        ("Real faults: settings files damaged / rows lost / cards damaged",
         slash("real.settings_damaged", "real.rows_lost", "real.cards_damaged")),
        ("Crash loop: SIGKILLs (seed %s)" % g("crash.seed"), g("crash.kills")),
        ("Crash loop: runs / rows confirmed", slash("crash.runs", "crash.rows_confirmed")),
        ("Crash loop: kills that caught a file being replaced", g("crash.kills_leaving_files")),
        ("Crash loop: rows lost / cards damaged / settings files damaged",
         slash("crash.rows_lost", "crash.cards_damaged", "crash.settings_damaged")),
        ("Crash loop: rows of killed drills that reached the card", g("crash.rows_of_killed_runs")),
        ("Two programs in one folder: rounds / runs / told busy",
         slash("two.rounds", "two.runs", "two.busy")),
        ("Two programs: rows told / rows lost / cards gone / false messages",
         slash("two.rows_told", "two.rows_lost", "two.cards_gone", "two.false_messages")),
        ("Two programs: seconds for all rounds", g("two.seconds")),
        ("Planted entries (5 kinds at 5 names): cases / failed",
         slash("planted.cases", "planted.failed")),
        ("Sanitizer suite (ASan + UBSan): tests / failed", slash("asan.tests", "asan.failed")),
        ("Fuzzing: executions in %s s per target" % seconds, g("fuzz.executions")),
        ("Fuzzing: crashes", g("fuzz.crashes")),
    ]
    # One row per fuzz target that reported, in the order they reported.
    targets = [k[len("fuzz."):-len(".seeds")] for k in f if k.startswith("fuzz.") and k.endswith(".seeds")]
    for t in targets:
        rows.append(("Fuzz target %s: seeds / executions / crashes" % t,
                     slash("fuzz.%s.seeds" % t, "fuzz.%s.executions" % t, "fuzz.%s.crashes" % t)))
    return (["Run of %s at commit %s (`%s`)." % (datetime.date.today().isoformat(), commit, command),
             "", "| Figure | Value |", "|---|---|"] + ["| %s | %s |" % r for r in rows])


def main():
    figures_path, doc_path, command = sys.argv[1:4]
    print_only = "--print-only" in sys.argv[4:]
    f = {}
    for line in open(figures_path):
        key, _, value = line.strip().partition("=")
        if key:
            f[key] = value
    lines = table(f, command)
    print("\n".join(lines))
    if print_only:
        return
    doc = open(doc_path).read()
    begin, end = "<!-- figures:begin -->", "<!-- figures:end -->"
    head, rest = doc.split(begin, 1)
    _, tail = rest.split(end, 1)
    open(doc_path, "w").write(head + begin + "\n" + "\n".join(lines) + "\n" + end + tail)
    print("figures written to " + doc_path)


if __name__ == "__main__":
    main()
