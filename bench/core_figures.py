"""The core's figures, in a folder beside the build, on its disk:
- the card as it grows: a drill's card work against a durable rewrite of the same bytes, on
  cards of 10, 1,000 and 100,000 rows (tq-bench-card);
- reading and saving the settings, and building a problem: Google Benchmark figures, for the
  record, so that a regression shows from one run to the next (tq-bench-core);
- building and judging a problem with its exact value against the same work in the 32-bit float
  arithmetic of before, the reference, in the same run (tq-bench-core, repetitions interleaved
  at random): at most 2 times."""

import json
import os
import statistics

from common import median, run, spread


def card(bench):
    binary = bench.path("bench", "tq-bench-card")
    bench.require(binary)
    reps = "5" if bench.quick else "9"
    print(f"the card as it grows: {reps} interleaved repetitions a size", flush=True)
    with bench.folder() as folder:
        out = run([binary, reps], cwd=folder, timeout=1800)
    sizes = [json.loads(line) for line in out.splitlines() if line.strip()]
    for s in sizes:
        bench.figure(f"card drill, {s['rows']:,} rows ({s['bytes'] / 1024:,.0f} KiB)",
                     median(s["card_us"], 1e-3, 2, " ms"), median(s["rewrite_us"], 1e-3, 2, " ms"),
                     [c / r for c, r in zip(s["card_us"], s["rewrite_us"])], 2.0)
    # What the record of answers adds to a drill's card work: the same drill with its ten
    # answers kept, against the card alone in the same repetition.
    for s in sizes:
        for key, what in (("record_us", "a record of a few drills"),
                          ("full_record_us", "a full record, a session's first drill"),
                          ("full_record_next_us", "a full record, the next drill")):
            if key not in s:
                continue
            bench.figure(f"card drill with {what}, {s['rows']:,} rows",
                         median(s[key], 1e-3, 2, " ms"),
                         median(s["card_us"], 1e-3, 2, " ms") + " (the card alone)",
                         [w / c for w, c in zip(s[key], s["card_us"])], 1.2)
    if len(sizes) == 3:
        small, big = sizes[1], sizes[2]
        times = statistics.median(big["card_us"]) / statistics.median(small["card_us"])
        grown = big["bytes"] / small["bytes"]
        bench.note(f"card growth from {small['rows']:,} to {big['rows']:,} rows: time grew "
                   f"{times:.1f} times for {grown:.1f} times the bytes "
                   f"({times / grown:.2f} of linear)")


EXACT, REFERENCE = "BM_BuildAndJudge", "BM_BuildAndJudgeFloatReference"


def judged(bench, exact, reference):
    """Building and judging a problem, exact against floats, paired repetition by repetition."""
    name = "build and judge a problem (10 terms, 4 digits, exact value)"
    if not exact or not reference:
        bench.figure(name, "ERROR: not measured", "-")
        return
    errors = [b["error_message"] for b in exact + reference if b.get("error_occurred")]
    if errors:
        bench.figure(name, "ERROR: " + errors[0], "-")
        return
    by_index = {b["repetition_index"]: b["real_time"] for b in reference}
    pairs = [(b["real_time"], by_index[b["repetition_index"]]) for b in exact
             if b["repetition_index"] in by_index]
    unit = " " + exact[0]["time_unit"]
    bench.figure(name, median([p for p, _ in pairs], digits=2, unit=unit),
                 median([r for _, r in pairs], digits=2, unit=unit) + " (in floats, as before)",
                 [p / r for p, r in pairs], 2.0)


def google_benchmark(bench):
    binary = bench.path("bench", "tq-bench-core")
    if not os.path.exists(binary):
        bench.note("tq-bench-core is not built (Google Benchmark missing)")
        return
    reps = "3" if bench.quick else "5"
    print(f"core figures (Google Benchmark, {reps} repetitions)", flush=True)
    with bench.folder() as folder:
        out = run([binary, f"--benchmark_repetitions={reps}", "--benchmark_format=json",
                   "--benchmark_enable_random_interleaving=true"], cwd=folder, timeout=600)
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":  # each repetition; the aggregates are recomputed
            runs.setdefault(b["run_name"], []).append(b)
    judged(bench, runs.pop(EXACT, None), runs.pop(REFERENCE, None))
    for name, repetitions in runs.items():
        errors = [b["error_message"] for b in repetitions if b.get("error_occurred")]
        if errors:
            bench.figure(name, "ERROR: " + errors[0], "-")
            continue
        unit = " " + repetitions[0]["time_unit"]
        real = [b["real_time"] for b in repetitions]
        cpu = [b["cpu_time"] for b in repetitions]
        bench.figure(name, f"{spread(real, digits=2, unit=unit)} real, "
                     f"{median(cpu, digits=2, unit=unit)} CPU", "-")


def measure(bench):
    card(bench)
    google_benchmark(bench)
