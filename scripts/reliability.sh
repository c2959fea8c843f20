#!/usr/bin/env bash
# reliability.sh [--fuzz-seconds N] [--write-doc]: runs every check once and prints the figures
# of the run: the whole suite through CTest (the fault tables, counting the faults they inject,
# the crash loop, the real faults, two programs in one folder, entries planted at the program's
# names and the desktop tests among them), the same suite under ASan + UBSan, and the fuzz
# targets (their seed corpora replayed, then N seconds of fuzzing each, 20 by default). With
# --write-doc the figures also go into docs/reliability.md. It first checks that the C++ files
# are formatted as .clang-format says. ./test.sh ends with it.
# Builds into build, build-asan and build-fuzz. Exit status 0 when every step passed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
fuzz_seconds=20
write_doc=0
while [ $# -gt 0 ]; do
  case "$1" in
    --fuzz-seconds) fuzz_seconds=$2; shift 2 ;;
    --write-doc) write_doc=1; shift ;;
    *) echo "usage: $0 [--fuzz-seconds N] [--write-doc]"; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
figures="$work/figures" faults="$work/faults" skipped="$work/skipped"
: > "$figures"
: > "$faults"
: > "$skipped"
note() { echo "$1=$2" >> "$figures"; }

steps_passed=0
steps_failed=0
step() {
  echo "== $*"
  if "$@"; then steps_passed=$((steps_passed + 1)); else steps_failed=$((steps_failed + 1)); echo "== FAILED: $*"; fi
}

# suite DIR NAME [VAR=VALUE...]: the CTest suite of a build, with the environment given; the
# counts of its closing line go to the figures as NAME.tests and NAME.failed, and each test it
# skipped, with the reason the test gave, to the closing summary.
suite() {
  local dir=$1 name=$2
  shift 2
  env "$@" ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" | tee "$work/$name.out"
  local status=${PIPESTATUS[0]}
  python3 tests/reliability/skipped_tests.py "$work/$name.out" \
    "$dir/Testing/Temporary/LastTest.log" | sed "s/^/$name: /" >> "$skipped"
  local summary
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$work/$name.out")
  note "$name.tests" "$(grep -oE 'out of [0-9]+' <<< "$summary" | grep -oE '[0-9]+')"
  note "$name.failed" "$(grep -oE '[0-9]+ tests failed' <<< "$summary" | grep -oE '[0-9]+')"
  return "$status"
}

step ./scripts/format.sh --check
step ./scripts/build.sh build
# Each failing file system of the fault tables adds its count of injected faults to the log;
# the checks that drive the real program add their figures.
step suite build suite TALLYQUIN_FAULT_LOG="$faults" TALLYQUIN_FIGURES="$figures"
note tables.faults "$(awk '{s+=$1} END {print s+0}' "$faults")"
step ./scripts/build.sh build-asan -DTALLYQUIN_SANITIZE=ON
step suite build-asan asan
step ./scripts/fuzz.sh --seconds "$fuzz_seconds" --figures "$figures"

python3 tests/reliability/write_figures.py "$figures" docs/reliability.md \
  "scripts/reliability.sh --fuzz-seconds $fuzz_seconds" $([ "$write_doc" = 1 ] || echo --print-only)
if [ -s "$skipped" ]; then
  echo "skipped tests ($(wc -l < "$skipped")):"
  sed 's/^/  /' "$skipped"
else
  echo "skipped tests: none"
fi
echo "reliability: $steps_passed passed, $steps_failed failed"
[ "$steps_failed" -eq 0 ]
