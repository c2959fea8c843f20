#!/usr/bin/env bash
# fuzz.sh [--seconds N] [--figures FILE] [TARGET...]: builds the fuzz targets with clang into
# build-fuzz, replays each target's seed corpus (fuzz/corpus/TARGET) and then fuzzes each
# target for N seconds (default 20), all targets at once. New inputs go to a temporary folder,
# never into the repository; a crash keeps its input in build-fuzz/artifacts/. Prints one line
# per target and a closing count; with --figures, appends key=value lines for the report.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=20
figures=""
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --figures) figures=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=(numbers script_line script_run settings_load card_ops sign_in card_rows)

build="$root/build-fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ > /dev/null || exit 1
fi
echo "fuzz: building ${targets[*]/#/fuzz_}"
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" > "$build/build.log" 2>&1 ||
  { tail -30 "$build/build.log"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_target() {
  local t=$1 bin="$build/fuzz_$1" corpus="$root/fuzz/corpus/$1" dict="$root/fuzz/$1.dict"
  local out="$work/$t" status=0
  mkdir -p "$out/new" "$out/tmp"
  # Each target's work folder lies under its own temporary folder.
  TMPDIR="$out/tmp" "$bin" -runs=0 "$corpus" > "$out/replay.log" 2>&1 || status=1
  TMPDIR="$out/tmp" "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -dict="$dict" -artifact_prefix="$artifacts/$t-" \
    "$out/new" "$corpus" > "$out/fuzz.log" 2>&1 || status=1
  echo "$status" > "$out/status"
}

echo "fuzz: replaying the seed corpora, then ${seconds} s of fuzzing per target"
for t in "${targets[@]}"; do run_target "$t" & done
wait

passed=0 failed=0 total_execs=0 total_crashes=0
for t in "${targets[@]}"; do
  out="$work/$t"
  replayed=$(find "$root/fuzz/corpus/$t" -type f | wc -l)
  execs=$(grep -h 'stat::number_of_executed_units' "$out/fuzz.log" | awk '{s+=$2} END {print s+0}')
  crashes=$(grep -c -E '^==[0-9]+== ERROR|^SUMMARY: |property failed' "$out/replay.log" "$out/fuzz.log" |
            awk -F: '{s+=$2} END {print s+0}')
  status=$(cat "$out/status")
  [ "$status" != 0 ] && [ "$crashes" -eq 0 ] && crashes=1
  crashes=$(( crashes > 0 ? 1 : 0 ))  # libFuzzer stops at the first crash of a run
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    echo "fuzz $t: replayed $replayed seed inputs, $execs executions, 0 crashes"
  else
    failed=$((failed + 1))
    echo "fuzz $t: FAILED after $execs executions (replayed $replayed seed inputs):"
    grep -h -E 'property failed|ERROR: |runtime error|SUMMARY' "$out/replay.log" "$out/fuzz.log" | awk '!seen[$0]++' | head -4 | sed 's/^/  /'
    ls "$artifacts" | grep "^$t-" | tail -1 | sed "s|^|  input kept: $artifacts/|"
  fi
  total_execs=$((total_execs + execs))
  total_crashes=$((total_crashes + crashes))
  if [ -n "$figures" ]; then
    echo "fuzz.$t.executions=$execs" >> "$figures"
    echo "fuzz.$t.crashes=$crashes" >> "$figures"
    echo "fuzz.$t.seeds=$replayed" >> "$figures"
  fi
done
[ -n "$figures" ] && { echo "fuzz.seconds=$seconds" >> "$figures"; echo "fuzz.executions=$total_execs" >> "$figures"; echo "fuzz.crashes=$total_crashes" >> "$figures"; }
echo "fuzz: $total_execs executions, $total_crashes crashes"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
