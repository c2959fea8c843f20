"""The window's figures, under a private Xvfb server on the X11 platform plugin, the program
(tq-bench-desktop, and desktop/tallyquin at rest) against the bare Qt reference window:
- start-up: user-space instructions (callgrind) from the start of the process to the first
  paint, and wall time to the first paint of the mapped window;
- memory: resident set and PSS at rest (/proc/PID/smaps_rollup) of the real program;
- idle: wake-ups per second at rest (voluntary context switches of all threads);
- the keeper's tick: instructions per tick at rest (callgrind), a long run less a short one;
- the pupil's wait between dialogs: wall time from the key that closes one dialog (or presses
  the start button) to the first paint of the next, through a drill, against a bare Qt
  program that shows the same dialogs one after another; the first prompt and the first
  message of a run apart from the later dialogs; and the same stretches in instructions
  (callgrind, collecting inside the start button's click)."""

import json
import os
import re
import statistics
import subprocess
import time

from common import Display, median, spread, stop, timed

VALGRIND_TIMEOUT = 900
TITLE = "Tallyquin"
DRILL_PROBLEMS = 5
# The settings file of a pupil who asks for 5 problems of 2 digits and 4 pairs.
DRILL_SETTINGS = bytes([102, 104, 100 + DRILL_PROBLEMS, 100, 100, 100]) + b"\r\nvusk\r\n"


def write_settings(folder, settings):
    with open(os.path.join(folder, "zolv.cfg"), "wb") as f:
        f.write(settings)


def callgrind(bench, command, env, options=(), settings=None):
    """User-space instructions of one run of `command` under callgrind, all its threads.
    Qt may fork a helper (D-Bus autolaunch) that callgrind follows until it execs; each process
    writes its own file, and only the program's own counts. `options` go to callgrind;
    `settings`, bytes, become the run folder's settings file."""
    with bench.folder() as folder:
        if settings is not None:
            write_settings(folder, settings)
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
    if process.returncode != 0 or total is None:
        raise RuntimeError(f"callgrind run of {command} failed:\n"
                           f"{err.decode(errors='replace')[-2000:]}")
    return total


def wall_to_first_paint(bench, command, env):
    with bench.folder() as folder:
        return timed(command + ["--exit-after-paint"], cwd=folder, env=env, timeout=120,
                     stderr=False)


def windows_titled(env, title):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                          text=True).stdout
    return tree.count(f'"{title}"')


def start_window(command, folder, env):
    """Starts `command` in `folder` and returns it once one more window of the program's title
    is mapped than before."""
    windows = windows_titled(env, TITLE)
    process = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while windows_titled(env, TITLE) <= windows:
        if process.poll() is not None or time.monotonic() > deadline:
            stop(process)
            raise RuntimeError(f"{command} showed no window")
        time.sleep(0.05)
    return process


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


def smaps_rollup(pid):
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            m = re.match(r"(Rss|Pss):\s+(\d+) kB", line)
            if m:
                values[m.group(1)] = int(m.group(2))
    return values["Rss"], values["Pss"]


def at_rest(bench, command, env, settle, window):
    """Starts `command`, waits for its window and for it to settle, then measures RSS and PSS
    (kB) and its wake-ups per second over `window` seconds."""
    with bench.folder() as folder:
        process = start_window(command, folder, env)
        try:
            time.sleep(settle)
            rss, pss = smaps_rollup(process.pid)
            before, start = wakeups(process.pid), time.monotonic()
            time.sleep(window)
            after, end = wakeups(process.pid), time.monotonic()
            return rss, pss, (after - before) / (end - start)
        finally:
            stop(process)


def side_by_side_pss(bench, program, reference, env, settle):
    """PSS (kB) of `program` and `reference` running at the same time. PSS divides each shared
    page between the processes that map it, so what else runs on a shared machine moves it;
    both measured at one moment beside each other see the same sharing, and their ratio is
    that of what each adds."""
    processes = []
    with bench.folder() as first, bench.folder() as second:
        try:
            for command, folder in ((program, first), (reference, second)):
                processes.append(start_window(command, folder, env))
            time.sleep(settle)
            return tuple(smaps_rollup(p.pid)[1] for p in processes)
        finally:
            for process in processes:
                stop(process)


def start_up(bench, probe, reference, env):
    runs = 2 if bench.quick else 3
    print(f"start-up: {runs} callgrind runs each, interleaved", flush=True)
    prog_counts, ref_counts = [], []
    for _ in range(runs):
        prog_counts.append(callgrind(bench, probe + ["--exit-after-paint"], env))
        ref_counts.append(callgrind(bench, reference + ["--exit-after-paint"], env))
    bench.figure("start-up instructions to the first paint",
                 median(prog_counts, 1e-6, 1, " M"), median(ref_counts, 1e-6, 1, " M"),
                 [p / r for p, r in zip(prog_counts, ref_counts)], 1.02)
    drift = (max(prog_counts) - min(prog_counts)) / min(prog_counts) * 100
    bench.note(f"start-up instructions vary by {drift:.2f}% between runs")

    runs = 7 if bench.quick else 11
    print(f"start-up wall time: {runs} runs each, interleaved", flush=True)
    prog_times, ref_times = [], []
    for _ in range(runs):
        prog_times.append(wall_to_first_paint(bench, probe, env))
        ref_times.append(wall_to_first_paint(bench, reference, env))
    bench.figure("wall time to the first paint (Xvfb)", spread(prog_times, 1000, 0, " ms"),
                 spread(ref_times, 1000, 0, " ms"),
                 [p / r for p, r in zip(prog_times, ref_times)])


def rest(bench, program, reference, env):
    runs = 3 if bench.quick else 5
    window = 3.0 if bench.quick else 5.0
    print(f"at rest: {runs} runs each of the program, the reference and the reference with a "
          f"10 ms timer, interleaved, {window:.0f} s each", flush=True)
    prog, ref, tim = [], [], []
    for _ in range(runs):
        prog.append(at_rest(bench, program, env, 1.0, window))
        ref.append(at_rest(bench, reference, env, 1.0, window))
        tim.append(at_rest(bench, reference + ["--timer"], env, 1.0, window))

    def mib(kb_values):
        return median(kb_values, 1 / 1024, 1, " MiB")

    bench.figure("resident set at rest", mib([r[0] for r in prog]), mib([r[0] for r in ref]),
                 [p[0] / r[0] for p, r in zip(prog, ref)], 1.05)
    side = [side_by_side_pss(bench, program, reference, env, 1.0) for _ in range(runs)]
    bench.figure("PSS at rest (side by side)", mib([p for p, _ in side]),
                 mib([r for _, r in side]), [p / r for p, r in side], 1.05)
    bench.note("PSS of each alone, one after the other: program " + mib([r[1] for r in prog]) +
               ", reference " + mib([r[1] for r in ref]))
    # Timer1 rests while the window is in place, so at rest the program should wake no more
    # than the bare window (which wakes for its blinking cursor); the 10 % allows for the
    # noise of counting a few wake-ups a second.
    bench.figure("wake-ups per second at rest", median([r[2] for r in prog], unit="/s"),
                 median([r[2] for r in ref], unit="/s") + " (bare window)",
                 [p[2] / r[2] for p, r in zip(prog, ref)], 1.10)
    bench.note("the reference with an empty 10 ms timer wakes "
               f"{spread([r[2] for r in tim], digits=1)} times a second at rest")


def ticks(bench, probe, reference, env):
    runs = 1 if bench.quick else 3
    short, long = 50, 1050
    print(f"keeper's tick: {runs} pairs of callgrind runs each ({short} and {long} ticks)",
          flush=True)
    prog_per_tick, ref_per_tick = [], []
    for _ in range(runs):
        p0 = callgrind(bench, probe + ["--exit-at-tick", str(short)], env)
        p1 = callgrind(bench, probe + ["--exit-at-tick", str(long)], env)
        r0 = callgrind(bench, reference + ["--timer", "--exit-at-tick", str(short)], env)
        r1 = callgrind(bench, reference + ["--timer", "--exit-at-tick", str(long)], env)
        prog_per_tick.append((p1 - p0) / (long - short))
        ref_per_tick.append((r1 - r0) / (long - short))
    bench.figure("instructions per tick at rest", median(prog_per_tick, digits=0),
                 median(ref_per_tick, digits=0) + " (empty 10 ms timer)",
                 [p / r for p, r in zip(prog_per_tick, ref_per_tick)], 1.2)


def dialog_waits(bench, probe, reference, env):
    dialogs = 2 * DRILL_PROBLEMS + 1  # a prompt and a verdict a problem, then the summary
    runs = 11 if bench.quick else 31
    print(f"the pupil's wait between dialogs: {runs} drills of {DRILL_PROBLEMS} problems each, "
          f"interleaved", flush=True)

    def drill(command):
        with bench.folder() as folder:
            write_settings(folder, DRILL_SETTINGS)
            result = subprocess.run(command + ["--dialogs", str(dialogs)], cwd=folder, env=env,
                                    capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise RuntimeError(f"{command} failed: {result.stderr[-2000:]}")
        waits = json.loads(result.stdout.strip().splitlines()[-1])["waits_ms"]
        if len(waits) != dialogs:
            raise RuntimeError(f"{command} timed {len(waits)} dialogs, not {dialogs}")
        return waits

    prog, ref = [], []
    for _ in range(runs):
        prog.append(drill(probe))
        ref.append(drill(reference))
    parts = [
        ("wait for the first prompt (from the start key)", lambda w: w[0]),
        ("wait for the first verdict (the first message)", lambda w: w[1]),
        ("wait between the later dialogs (a run's median)", lambda w: statistics.median(w[2:])),
    ]
    for name, take in parts:
        p = [take(w) for w in prog]
        r = [take(w) for w in ref]
        bench.figure(name, spread(p, digits=2, unit=" ms"), spread(r, digits=2, unit=" ms"),
                     [a / b for a, b in zip(p, r)], 1.10)


def dialog_instructions(bench, probe, reference, env):
    """The same stretches in instructions, which the machine's load does not touch: all that
    runs inside the start button's click (the whole drill, as both programs run it there) up to
    the first paint of dialog 1, 2 and 11."""
    print("the waits between dialogs in instructions: callgrind runs of 1, 2 and 11 dialogs "
          "each", flush=True)
    options = ["--collect-atstart=no", "--toggle-collect=QAbstractButton::clicked*"]
    counts = {}
    for name, command in (("program", probe), ("reference", reference)):
        counts[name] = [callgrind(bench, command + ["--dialogs", str(n)], env, options,
                                  DRILL_SETTINGS) for n in (1, 2, 11)]
    parts = [
        ("instructions to the first prompt", lambda c: c[0]),
        ("instructions to the first verdict", lambda c: c[1] - c[0]),
        ("instructions a later dialog (the mean of nine)", lambda c: (c[2] - c[1]) / 9),
    ]
    for name, take in parts:
        p, r = take(counts["program"]), take(counts["reference"])
        bench.figure(name, f"{p / 1e6:.2f} M", f"{r / 1e6:.2f} M", [p / r], 1.10)


def measure(bench, dialogs_only=False):
    program = [bench.path("desktop", "tallyquin")]
    probe = [bench.path("bench", "tq-bench-desktop")]
    reference = [bench.path("bench", "tq-bench-reference")]
    bench.require(program[0], probe[0], reference[0])
    with Display() as display:
        env = display.env()
        # One run of each first, so that caches on disk (fonts) are warm for all.
        wall_to_first_paint(bench, probe, env)
        wall_to_first_paint(bench, reference, env)
        if not dialogs_only:
            start_up(bench, probe, reference, env)
            rest(bench, program, reference, env)
            ticks(bench, probe, reference, env)
        dialog_waits(bench, probe, reference, env)
        dialog_instructions(bench, probe, reference, env)
