#!/usr/bin/env python3
"""Runs Tallyquin's benchmarks side by side with their references and prints each ratio with
its target. Every figure is measured in this run against a reference measured in the same run,
over several repetitions (median, with min and max), since the machines are shared and noisy.

measure.py BUILD_DIR [--quick] [--only window|core|dialogs|report|sheet]

The window figures run under a private Xvfb server on the X11 platform plugin:
- start-up: user-space instructions (callgrind) from the start of the process to the first
  paint, and wall time to the first paint of the mapped window;
- memory: resident set and PSS at rest (/proc/PID/smaps_rollup) of the real program;
- idle: wake-ups per second at rest (voluntary context switches of all threads);
- the keeper's tick: instructions per tick at rest (callgrind), a long run less a short one;
- the pupil's wait between dialogs: wall time from the key that closes one dialog (or presses
  the start button) to the first paint of the next, through a drill, against a bare Qt
  program that shows the same dialogs one after another; the first prompt and the first
  message of a run apart from the later dialogs; and the same stretches in instructions
  (callgrind, collecting inside the start button's click).
The core figures run in a folder beside the build, on its disk:
- the card as it grows: a drill's card work against a durable rewrite of the same bytes;
- reading and saving the settings, and building a problem: Google Benchmark figures.
"""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

VALGRIND_TIMEOUT = 900


def figures(values):
    """(median, min, max) of a list."""
    return statistics.median(values), min(values), max(values)


def fmt_range(values, digits=3):
    med, lo, hi = figures(values)
    return f"{med:.{digits}f} [{lo:.{digits}f}, {hi:.{digits}f}]"


def stop(process):
    """Ends a measured program as its window's close would, or kills it when it hangs."""
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Display:
    """A private Xvfb server; the display number comes from Xvfb itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND", "XDG_SESSION"))}
        # No session bus: Qt would otherwise fork a D-Bus autolaunch from a thread of its own
        # at a moment of its own, noise in both the program's and the reference's figures.
        env.update(DISPLAY=self.name, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        return env

    def close(self):
        self.process.terminate()
        self.process.wait()


class Bench:
    def __init__(self, build, quick):
        self.build = os.path.abspath(build)
        self.quick = quick
        self.work = os.path.join(self.build, "bench-work")
        os.makedirs(self.work, exist_ok=True)
        self.rows = []  # (figure, program, reference, ratio text, target text, verdict)
        self.notes = []

    def path(self, *parts):
        return os.path.join(self.build, *parts)

    def fresh_folder(self):
        return tempfile.mkdtemp(prefix="run-", dir=self.work)

    def report(self, figure, program, reference, ratios, target=None, digits=3):
        ratio_text = fmt_range(ratios, digits)
        if target is None:
            verdict, target_text = "(for the record)", "-"
        else:
            verdict = "met" if statistics.median(ratios) <= target else "MISSED"
            target_text = f"<= {target:.2f}"
        self.rows.append((figure, program, reference, ratio_text, target_text, verdict))
        print(f"  {figure}: {program} against {reference}: ratio {ratio_text}, target "
              f"{target_text}: {verdict}", flush=True)

    # ---- window figures -------------------------------------------------------------------

    def callgrind(self, command, env, options=(), settings=None):
        """User-space instructions of one run of `command` under callgrind, all its threads.
        Qt may fork a helper (D-Bus autolaunch) that callgrind follows until it execs; each
        process writes its own file, and only the program's own counts. `options` go to
        callgrind; `settings`, bytes, become the run folder's settings file."""
        folder = self.fresh_folder()
        if settings is not None:
            with open(os.path.join(folder, "zolv.cfg"), "wb") as f:
                f.write(settings)
        process = subprocess.Popen(
            ["valgrind", "--tool=callgrind",
             f"--callgrind-out-file={folder}/callgrind.out.%p", "--dump-line=no", *options,
             *command],
            cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            _, err = process.communicate(timeout=VALGRIND_TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            _, err = process.communicate()
        total = None
        out = os.path.join(folder, f"callgrind.out.{process.pid}")
        if os.path.exists(out):
            with open(out) as f:
                for line in f:
                    m = re.match(r"(?:summary|totals):\s+(\d+)", line)
                    if m:
                        total = int(m.group(1))
        shutil.rmtree(folder, ignore_errors=True)
        if process.returncode != 0 or total is None:
            raise RuntimeError(f"callgrind run of {command} failed:\n"
                               f"{err.decode(errors='replace')[-2000:]}")
        return total

    def wall_to_first_paint(self, command, env):
        folder = self.fresh_folder()
        start = time.perf_counter()
        result = subprocess.run(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=120)
        elapsed = time.perf_counter() - start
        shutil.rmtree(folder, ignore_errors=True)
        if result.returncode != 0:
            raise RuntimeError(f"{command} failed with status {result.returncode}")
        return elapsed

    def start_up(self, program, reference, env):
        runs = 2 if self.quick else 3
        print(f"start-up: {runs} callgrind runs each, interleaved", flush=True)
        prog_counts, ref_counts = [], []
        for _ in range(runs):
            prog_counts.append(self.callgrind(program + ["--exit-after-paint"], env))
            ref_counts.append(self.callgrind(reference + ["--exit-after-paint"], env))
        ratios = [p / r for p, r in zip(prog_counts, ref_counts)]
        self.report("start-up instructions to the first paint",
                    f"{statistics.median(prog_counts) / 1e6:.1f} M",
                    f"{statistics.median(ref_counts) / 1e6:.1f} M", ratios, 1.02)
        spread = (max(prog_counts) - min(prog_counts)) / min(prog_counts) * 100
        self.notes.append(f"start-up instructions vary by {spread:.2f}% between runs")

        runs = 7 if self.quick else 11
        print(f"start-up wall time: {runs} runs each, interleaved", flush=True)
        prog_times, ref_times = [], []
        for _ in range(runs):
            prog_times.append(self.wall_to_first_paint(program + ["--exit-after-paint"], env))
            ref_times.append(self.wall_to_first_paint(reference + ["--exit-after-paint"], env))
        ratios = [p / r for p, r in zip(prog_times, ref_times)]
        self.report("wall time to the first paint (Xvfb)",
                    f"{statistics.median(prog_times) * 1000:.0f} ms "
                    f"[{min(prog_times) * 1000:.0f}, {max(prog_times) * 1000:.0f}]",
                    f"{statistics.median(ref_times) * 1000:.0f} ms "
                    f"[{min(ref_times) * 1000:.0f}, {max(ref_times) * 1000:.0f}]", ratios)

    def window_mapped(self, env, title):
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                              text=True).stdout
        return f'"{title}"' in tree

    @staticmethod
    def wakeups(pid):
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/status") as f:
                    for line in f:
                        if line.startswith("voluntary_ctxt_switches:"):
                            total += int(line.split()[1])
            except FileNotFoundError:
                pass  # a thread that ended meanwhile
        return total

    @staticmethod
    def smaps_rollup(pid):
        values = {}
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                m = re.match(r"(Rss|Pss):\s+(\d+) kB", line)
                if m:
                    values[m.group(1)] = int(m.group(2))
        return values["Rss"], values["Pss"]

    def at_rest(self, command, env, title, settle, window):
        """Starts `command`, waits for its window and for it to settle, then measures RSS and
        PSS (kB) and its wake-ups per second over `window` seconds."""
        folder = self.fresh_folder()
        process = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 60
            while not self.window_mapped(env, title):
                if process.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError(f"{command} showed no window")
                time.sleep(0.05)
            time.sleep(settle)
            rss, pss = self.smaps_rollup(process.pid)
            before, start = self.wakeups(process.pid), time.monotonic()
            time.sleep(window)
            after, end = self.wakeups(process.pid), time.monotonic()
            return rss, pss, (after - before) / (end - start)
        finally:
            stop(process)
            shutil.rmtree(folder, ignore_errors=True)

    def side_by_side_pss(self, program, reference, env, title, settle):
        """PSS (kB) of `program` and `reference` running at the same time. PSS divides each
        shared page between the processes that map it, so what else runs on a shared machine
        moves it; both measured at one moment beside each other see the same sharing, and
        their ratio is that of what each adds."""
        folders, processes = [], []
        try:
            for command in (program, reference):
                windows = self.windows_titled(env, title)
                folders.append(self.fresh_folder())
                processes.append(subprocess.Popen(command, cwd=folders[-1], env=env,
                                                  stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL))
                deadline = time.monotonic() + 60
                while self.windows_titled(env, title) <= windows:
                    if processes[-1].poll() is not None or time.monotonic() > deadline:
                        raise RuntimeError(f"{command} showed no window")
                    time.sleep(0.05)
            time.sleep(settle)
            return tuple(self.smaps_rollup(p.pid)[1] for p in processes)
        finally:
            for process in processes:
                stop(process)
            for folder in folders:
                shutil.rmtree(folder, ignore_errors=True)

    def windows_titled(self, env, title):
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                              text=True).stdout
        return tree.count(f'"{title}"')

    def rest(self, program, reference, env):
        runs = 3 if self.quick else 5
        window = 3.0 if self.quick else 5.0
        print(f"at rest: {runs} runs each of the program, the reference and the reference with "
              f"a 10 ms timer, interleaved, {window:.0f} s each", flush=True)
        results = {"program": [], "reference": [], "timer": []}
        for _ in range(runs):
            results["program"].append(self.at_rest(program, env, "Tallyquin", 1.0, window))
            results["reference"].append(self.at_rest(reference, env, "Tallyquin", 1.0, window))
            results["timer"].append(
                self.at_rest(reference + ["--timer"], env, "Tallyquin", 1.0, window))
        prog, ref, tim = results["program"], results["reference"], results["timer"]

        def mb(kb_values):
            return f"{statistics.median(kb_values) / 1024:.1f} MiB"

        self.report("resident set at rest", mb([r[0] for r in prog]), mb([r[0] for r in ref]),
                    [p[0] / r[0] for p, r in zip(prog, ref)], 1.05)
        side = [self.side_by_side_pss(program, reference, env, "Tallyquin", 1.0)
                for _ in range(runs)]
        self.report("PSS at rest (side by side)", mb([p for p, _ in side]),
                    mb([r for _, r in side]), [p / r for p, r in side], 1.05)
        self.notes.append("PSS of each alone, one after the other: program " +
                          mb([r[1] for r in prog]) + ", reference " + mb([r[1] for r in ref]))
        # Timer1 rests while the window is in place, so at rest the program should wake no
        # more than the bare window (which wakes for its blinking cursor); the 10 % allows for
        # the noise of counting a few wake-ups a second.
        self.report("wake-ups per second at rest",
                    f"{statistics.median([r[2] for r in prog]):.1f}/s",
                    f"{statistics.median([r[2] for r in ref]):.1f}/s (bare window)",
                    [p[2] / r[2] for p, r in zip(prog, ref)], 1.10)
        self.notes.append("the reference with an empty 10 ms timer wakes "
                          f"{fmt_range([r[2] for r in tim], 1)} times a second at rest")

    def ticks(self, program, reference, env):
        runs = 1 if self.quick else 3
        short, long = 50, 1050
        print(f"keeper's tick: {runs} pairs of callgrind runs each ({short} and {long} ticks)",
              flush=True)
        prog_per_tick, ref_per_tick = [], []
        for _ in range(runs):
            p0 = self.callgrind(program + ["--exit-at-tick", str(short)], env)
            p1 = self.callgrind(program + ["--exit-at-tick", str(long)], env)
            r0 = self.callgrind(reference + ["--timer", "--exit-at-tick", str(short)], env)
            r1 = self.callgrind(reference + ["--timer", "--exit-at-tick", str(long)], env)
            prog_per_tick.append((p1 - p0) / (long - short))
            ref_per_tick.append((r1 - r0) / (long - short))
        ratios = [p / r for p, r in zip(prog_per_tick, ref_per_tick)]
        self.report("instructions per tick at rest",
                    f"{statistics.median(prog_per_tick):.0f}",
                    f"{statistics.median(ref_per_tick):.0f} (empty 10 ms timer)", ratios, 1.2)

    DRILL_PROBLEMS = 5
    # The settings file of a pupil who asks for 5 problems of 2 digits and 4 pairs.
    DRILL_SETTINGS = bytes([102, 104, 100 + DRILL_PROBLEMS, 100, 100, 100]) + b"\r\nvusk\r\n"

    def dialog_waits(self, program, reference, env):
        problems = self.DRILL_PROBLEMS
        dialogs = 2 * problems + 1  # a prompt and a verdict a problem, then the summary
        runs = 11 if self.quick else 31
        print(f"the pupil's wait between dialogs: {runs} drills of {problems} problems each, "
              f"interleaved", flush=True)

        def drill(command):
            folder = self.fresh_folder()
            with open(os.path.join(folder, "zolv.cfg"), "wb") as f:
                f.write(self.DRILL_SETTINGS)
            result = subprocess.run(command + ["--dialogs", str(dialogs)], cwd=folder, env=env,
                                    capture_output=True, text=True, timeout=120)
            shutil.rmtree(folder, ignore_errors=True)
            if result.returncode != 0:
                raise RuntimeError(f"{command} failed: {result.stderr[-2000:]}")
            waits = json.loads(result.stdout.strip().splitlines()[-1])["waits_ms"]
            if len(waits) != dialogs:
                raise RuntimeError(f"{command} timed {len(waits)} dialogs, not {dialogs}")
            return waits

        prog, ref = [], []
        for _ in range(runs):
            prog.append(drill(program))
            ref.append(drill(reference))
        parts = [
            ("wait for the first prompt (from the start key)", lambda w: w[0]),
            ("wait for the first verdict (the first message)", lambda w: w[1]),
            ("wait between the later dialogs (a run's median)",
             lambda w: statistics.median(w[2:])),
        ]
        for figure, take in parts:
            p = [take(w) for w in prog]
            r = [take(w) for w in ref]
            self.report(figure, f"{statistics.median(p):.2f} ms [{min(p):.2f}, {max(p):.2f}]",
                        f"{statistics.median(r):.2f} ms [{min(r):.2f}, {max(r):.2f}]",
                        [a / b for a, b in zip(p, r)], 1.10)

    def dialog_instructions(self, program, reference, env):
        """The same stretches in instructions, which the machine's load does not touch: all
        that runs inside the start button's click (the whole drill, as both programs run it
        there) up to the first paint of dialog 1, 2 and 11."""
        print("the waits between dialogs in instructions: callgrind runs of 1, 2 and 11 "
              "dialogs each", flush=True)
        options = ["--collect-atstart=no", "--toggle-collect=QAbstractButton::clicked*"]
        counts = {}
        for name, command in (("program", program), ("reference", reference)):
            counts[name] = [self.callgrind(command + ["--dialogs", str(n)], env, options,
                                           self.DRILL_SETTINGS) for n in (1, 2, 11)]
        parts = [
            ("instructions to the first prompt", lambda c: c[0]),
            ("instructions to the first verdict", lambda c: c[1] - c[0]),
            ("instructions a later dialog (the mean of nine)", lambda c: (c[2] - c[1]) / 9),
        ]
        for figure, take in parts:
            p, r = take(counts["program"]), take(counts["reference"])
            self.report(figure, f"{p / 1e6:.2f} M", f"{r / 1e6:.2f} M", [p / r], 1.10)

    # ---- core figures ---------------------------------------------------------------------

    def card(self):
        folder = self.fresh_folder()
        reps = "5" if self.quick else "9"
        print(f"the card as it grows: {reps} interleaved repetitions a size", flush=True)
        result = subprocess.run([self.path("bench", "tq-bench-card"), reps], cwd=folder,
                                capture_output=True, text=True, timeout=1800)
        shutil.rmtree(folder, ignore_errors=True)
        if result.returncode != 0:
            raise RuntimeError(f"tq-bench-card failed: {result.stderr}")
        sizes = [json.loads(line) for line in result.stdout.splitlines() if line.strip()]
        for s in sizes:
            self.rows.append((
                f"card drill, {s['rows']:,} rows ({s['bytes'] / 1024:,.0f} KiB)",
                f"{s['card_us'][0] / 1000:.2f} ms", f"{s['rewrite_us'][0] / 1000:.2f} ms",
                f"{s['ratio'][0]:.3f} [{s['ratio'][1]:.3f}, {s['ratio'][2]:.3f}]", "<= 2.00",
                "met" if s["ratio"][0] <= 2.0 else "MISSED"))
            print(f"  card drill, {s['rows']} rows: {s['card_us'][0] / 1000:.2f} ms against "
                  f"{s['rewrite_us'][0] / 1000:.2f} ms, ratio {s['ratio'][0]:.3f} "
                  f"[{s['ratio'][1]:.3f}, {s['ratio'][2]:.3f}]", flush=True)
        if len(sizes) == 3:
            small, big = sizes[1], sizes[2]
            growth = (big["card_us"][0] / small["card_us"][0]) / (big["bytes"] / small["bytes"])
            self.notes.append(
                f"card growth from {small['rows']:,} to {big['rows']:,} rows: time grew "
                f"{big['card_us'][0] / small['card_us'][0]:.1f} times for "
                f"{big['bytes'] / small['bytes']:.1f} times the bytes ({growth:.2f} of linear)")

    def core(self):
        binary = self.path("bench", "tq-bench-core")
        if not os.path.exists(binary):
            self.notes.append("tq-bench-core is not built (Google Benchmark missing)")
            return
        folder = self.fresh_folder()
        reps = "3" if self.quick else "5"
        print(f"core figures (Google Benchmark, {reps} repetitions)", flush=True)
        result = subprocess.run(
            [binary, f"--benchmark_repetitions={reps}", "--benchmark_report_aggregates_only=true",
             "--benchmark_format=json"], cwd=folder, capture_output=True, text=True, timeout=600)
        shutil.rmtree(folder, ignore_errors=True)
        if result.returncode != 0:
            raise RuntimeError(f"tq-bench-core failed: {result.stderr}")
        data = json.loads(result.stdout)
        self.core_rows = []
        by_name = {}
        for b in data["benchmarks"]:
            by_name.setdefault(b["run_name"], {})[b["aggregate_name"]] = b
        for name, aggs in by_name.items():
            med = aggs.get("median", {})
            cv = aggs.get("cv", {})
            line = (f"{name}: {med.get('real_time', 0):.2f} {med.get('time_unit', '')} real, "
                    f"{med.get('cpu_time', 0):.2f} {med.get('time_unit', '')} CPU "
                    f"(median of {reps}, real-time spread {cv.get('real_time', 0) * 100:.1f}%)")
            if med.get("error_occurred"):
                line += f" ERROR: {med.get('error_message')}"
            self.core_rows.append(line)
            print("  " + line, flush=True)

    # ---- the summary ----------------------------------------------------------------------

    def summary(self):
        print("\n== Ratios against references measured in this run (median [min, max]) ==")
        head = ("figure", "program", "reference", "ratio", "target", "")
        widths = [max(len(str(r[i])) for r in self.rows + [head]) for i in range(6)]
        for row in [head] + self.rows:
            print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
        for line in getattr(self, "core_rows", []):
            print(line)
        for note in self.notes:
            print("note: " + note)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true", help="fewer repetitions")
    parser.add_argument("--only", choices=["window", "core", "dialogs", "report", "sheet"],
                        help="one half of the figures, the waits between dialogs alone, or the "
                        "class report or the worksheets alone (bench/report_bench.py, "
                        "bench/sheet_bench.py; nothing here)")
    args = parser.parse_args()
    if args.only in ("report", "sheet"):
        return 0
    bench = Bench(args.build, args.quick)
    print(f"machine: {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; "
          f"work folder {bench.work}", flush=True)
    if args.only in (None, "window", "dialogs"):
        program = bench.path("desktop", "tallyquin")
        probe = [bench.path("bench", "tq-bench-desktop")]
        reference = [bench.path("bench", "tq-bench-reference")]
        for binary in (program, probe[0], reference[0]):
            if not os.path.exists(binary):
                sys.exit(f"missing {binary}: build the desktop program first")
        display = Display()
        try:
            env = display.env()
            # One run of each first, so that caches on disk (fonts) are warm for all.
            bench.wall_to_first_paint(probe + ["--exit-after-paint"], env)
            bench.wall_to_first_paint(reference + ["--exit-after-paint"], env)
            if args.only != "dialogs":
                bench.start_up(probe, reference, env)
                bench.rest([program], reference, env)
                bench.ticks(probe, reference, env)
            bench.dialog_waits(probe, reference, env)
            bench.dialog_instructions(probe, reference, env)
        finally:
            display.close()
    if args.only not in ("window", "dialogs"):
        bench.card()
        bench.core()
    bench.summary()


if __name__ == "__main__":
    main()
