#!/usr/bin/env bash
# reliability.sh [--kills N] [--fuzz-seconds N]: runs every reliability check and writes the
# figures of the run into docs/reliability.md (between its figures markers): the fault tables
# of the card and the settings (faults injected, counted through TALLYQUIN_FAULT_LOG), the
# crash loop, the real faults, two programs in one folder, entries planted at the program's
# names, the whole suite under ASan + UBSan, and the fuzz targets.
# Builds into build-rel, build-asan and build-fuzz. Exit status 0 when every check passed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
kills=1000
fuzz_seconds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --kills) kills=$2; shift 2 ;;
    --fuzz-seconds) fuzz_seconds=$2; shift 2 ;;
    *) echo "usage: $0 [--kills N] [--fuzz-seconds N]"; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
figures="$work/figures"
: > "$figures"
failed=0
note() { echo "$1=$2" >> "$figures"; }

echo "== build-rel"
./scripts/build.sh build-rel -DTALLYQUIN_DESKTOP=OFF > "$work/build-rel.log" 2>&1 ||
  { tail -20 "$work/build-rel.log"; exit 1; }

# The unit fault tables, by area: each failing file system adds its injected faults to the log.
tables() {
  local area=$1 filter=$2 log="$work/faults-$1"
  : > "$log"
  TALLYQUIN_FAULT_LOG="$log" build-rel/tests/tq_tests --gtest_filter="$filter" > "$work/$area.out" 2>&1
  local status=$?
  local faults tests
  faults=$(awk '{s+=$1} END {print s+0}' "$log")
  tests=$(grep -oE '^\[  PASSED  \] [0-9]+' "$work/$area.out" | grep -oE '[0-9]+$' || echo 0)
  note "tables.$area.faults" "$faults"
  note "tables.$area.tests" "${tests:-0}"
  note "tables.$area.failed" "$([ $status = 0 ] && echo 0 || echo 1)"
  echo "fault tables $area ($filter): $faults faults injected, ${tests:-0} tests passed, status $status"
  [ $status = 0 ] || { failed=$((failed + 1)); grep -E 'FAILED|Failure' "$work/$area.out" | head -5; }
}
echo "== unit fault tables"
tables card 'Card*:SignIn*:PupilCard*'
tables settings 'Settings*'

echo "== crash loop ($kills kills)"
python3 tests/reliability/crash_loop.py build-rel/tallyquin-script --kills "$kills" \
  --figures "$figures" | tail -3 || failed=$((failed + 1))

echo "== real faults"
python3 tests/reliability/real_faults.py build-rel/tallyquin-script --figures "$figures"
status=$?
[ $status = 77 ] && note real.skipped 1
[ $status != 0 ] && [ $status != 77 ] && failed=$((failed + 1))

echo "== two programs in one folder"
python3 tests/reliability/two_programs.py build-rel/tallyquin-script --rounds 400 \
  --figures "$figures" | tail -3 || failed=$((failed + 1))

echo "== planted entries"
python3 tests/reliability/planted.py build-rel/tallyquin-script --figures "$figures" | tail -3 ||
  failed=$((failed + 1))

echo "== sanitizers: build-asan, the whole suite"
if ./scripts/build.sh build-asan -DTALLYQUIN_SANITIZE=ON > "$work/build-asan.log" 2>&1; then
  ctest --test-dir build-asan -j "$(nproc)" > "$work/asan.out" 2>&1
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$work/asan.out")
  echo "$summary"
  note asan.tests "$(echo "$summary" | grep -oE 'out of [0-9]+' | grep -oE '[0-9]+')"
  note asan.failed "$(echo "$summary" | grep -oE '[0-9]+ tests failed' | grep -oE '[0-9]+')"
  grep -E '^\s+[0-9]+ - ' "$work/asan.out" | head -20
  grep -q ' 0 tests failed' <<< "$summary" || failed=$((failed + 1))
else
  tail -20 "$work/build-asan.log"
  note asan.failed build
  failed=$((failed + 1))
fi

echo "== fuzz ($fuzz_seconds s per target)"
./scripts/fuzz.sh --seconds "$fuzz_seconds" --figures "$figures" || failed=$((failed + 1))

python3 - "$figures" docs/reliability.md "$kills" "$fuzz_seconds" <<'PY'
import datetime, subprocess, sys
figures_path, doc_path, kills, seconds = sys.argv[1:]
f = {}
for line in open(figures_path):
    key, _, value = line.strip().partition("=")
    f[key] = value
g = lambda key: f.get(key, "not run")
commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True,
                        text=True).stdout.strip()
rows = [
    ("Fault tables, card and sign-in: faults injected", g("tables.card.faults")),
    ("Fault tables, card and sign-in: tests passed / failed runs",
     "%s / %s" % (g("tables.card.tests"), g("tables.card.failed"))),
    ("Fault tables, settings: faults injected", g("tables.settings.faults")),
    ("Fault tables, settings: tests passed / failed runs",
     "%s / %s" % (g("tables.settings.tests"), g("tables.settings.failed"))),
    ("Real faults (read-only mount, full tmpfs): faults injected",
     "skipped: cannot mount" if "real.skipped" in f else g("real.faults_injected")),
    ("Real faults: settings files damaged / rows lost / cards damaged",
     "%s / %s / %s" % (g("real.settings_damaged"), g("real.rows_lost"), g("real.cards_damaged"))),
    ("Crash loop: SIGKILLs (seed %s)" % g("crash.seed"), g("crash.kills")),
    ("Crash loop: runs / rows confirmed", "%s / %s" % (g("crash.runs"), g("crash.rows_confirmed"))),
    ("Crash loop: kills that caught a file being replaced", g("crash.kills_leaving_files")),
    ("Crash loop: rows lost / cards damaged / settings files damaged",
     "%s / %s / %s" % (g("crash.rows_lost"), g("crash.cards_damaged"), g("crash.settings_damaged"))),
    ("Crash loop: rows of killed drills that reached the card", g("crash.rows_of_killed_runs")),
    ("Two programs in one folder: rounds / runs / told busy",
     "%s / %s / %s" % (g("two.rounds"), g("two.runs"), g("two.busy"))),
    ("Two programs: rows told / rows lost / cards gone / false messages",
     "%s / %s / %s / %s" % (g("two.rows_told"), g("two.rows_lost"), g("two.cards_gone"),
                            g("two.false_messages"))),
    ("Two programs: seconds for all rounds", g("two.seconds")),
    ("Planted entries (5 kinds at 5 names): cases / failed",
     "%s / %s" % (g("planted.cases"), g("planted.failed"))),
    ("Sanitizer suite (ASan + UBSan): tests / failed", "%s / %s" % (g("asan.tests"), g("asan.failed"))),
    ("Fuzzing: executions in %s s per target" % seconds, g("fuzz.executions")),
    ("Fuzzing: crashes", g("fuzz.crashes")),
]
for t in ("numbers", "script_line", "script_run", "settings_load", "card_ops", "sign_in"):
    rows.append(("Fuzz target %s: seeds / executions / crashes" % t,
                 "%s / %s / %s" % (g("fuzz.%s.seeds" % t), g("fuzz.%s.executions" % t),
                                   g("fuzz.%s.crashes" % t))))
table = ["Run of %s at commit %s (`scripts/reliability.sh --kills %s --fuzz-seconds %s`)."
         % (datetime.date.today().isoformat(), commit, kills, seconds), "",
         "| Figure | Value |", "|---|---|"] + ["| %s | %s |" % r for r in rows]
doc = open(doc_path).read()
begin, end = "<!-- figures:begin -->", "<!-- figures:end -->"
head, rest = doc.split(begin, 1)
_, tail = rest.split(end, 1)
open(doc_path, "w").write(head + begin + "\n" + "\n".join(table) + "\n" + end + tail)
print("figures written to " + doc_path)
PY
echo "reliability: $failed checks failed"
[ "$failed" -eq 0 ]
