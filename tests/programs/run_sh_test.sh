#!/usr/bin/env bash
# run_sh_test.sh SOURCE_DIR [JOBS]: ./run.sh of a fresh clone (the committed tree, no build
# yet), started in a folder of its own on the offscreen platform: it prints the build's progress
# line by line, says which folder the program runs in, and the program then runs there. The
# build runs at most JOBS compilers at a time (every core when not given), and no more than the
# tests of the ctest that runs this one side by side (its -j, or CTEST_PARALLEL_LEVEL).
set -euo pipefail
src=$(cd "$1" && pwd)
[ -d "$src/.git" ] || [ -f "$src/.git" ] || { echo "SKIP: $src is no git clone"; exit 77; }

# The parallel level of the ctest that started this test, when it names one.
ctest_level() {
  local previous= arg
  if [ "$(basename "$(readlink "/proc/$PPID/exe" 2>/dev/null)")" = ctest ]; then
    while IFS= read -r -d '' arg; do
      case $previous in
        -j | --parallel) [[ $arg =~ ^[0-9]+$ ]] && { echo "$arg"; return; } ;;
      esac
      case $arg in
        -j[0-9]*) echo "${arg#-j}"; return ;;
        --parallel=[0-9]*) echo "${arg#--parallel=}"; return ;;
      esac
      previous=$arg
    done <"/proc/$PPID/cmdline"
  fi
  echo "${CTEST_PARALLEL_LEVEL:-}"
}
jobs=${2:-$(nproc)}
level=$(ctest_level)
[[ $level =~ ^[1-9][0-9]*$ ]] && [ "$level" -lt "$jobs" ] && jobs=$level
work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$pid" ] || wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tail -20 "$work/out" >&2; exit 1; }

git clone -q "$src" "$work/clone"
mkdir "$work/here"
# The build's job count is what nproc says (scripts/build.sh), which these two variables set.
(cd "$work/here" && exec env QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS="$jobs" \
  OMP_THREAD_LIMIT="$jobs" "$work/clone/run.sh" >"$work/out" 2>&1) &
pid=$!
program="$work/clone/build/desktop/tallyquin"
for _ in $(seq 600); do
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] && break
  kill -0 "$pid" 2>/dev/null || fail "run.sh ended before the program started"
  sleep 0.5
done
[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] || fail "the program did not start"
[ "$(readlink "/proc/$pid/cwd")" = "$work/here" ] || fail "the program runs in $(readlink "/proc/$pid/cwd")"

# The build's progress, one line per step from the first to the last, before the program starts.
total=$(grep -oE '^\[1/[0-9]+\]' "$work/out" | head -n1 | grep -oE '[0-9]+\]' | tr -d ']') ||
  fail "no first step of the build shown"
[ "$total" -gt 10 ] || fail "a build of $total steps"
[ "$(grep -cE "^\[[0-9]+/$total\]" "$work/out")" -ge "$total" ] || fail "not every step shown"
grep -q "^\[$total/$total\]" "$work/out" || fail "no last step shown"
grep -q "^run.sh: building into $work/clone/build" "$work/out" || fail "no word of the build"
grep -q "^run.sh: starting tallyquin in $work/here:" "$work/out" || fail "no word of the folder"
[ "$(grep -n "^run.sh: starting" "$work/out" | cut -d: -f1)" -gt \
  "$(grep -n "^\[$total/$total\]" "$work/out" | cut -d: -f1)" ] || fail "the folder told before the build ended"
echo "run.sh of a fresh clone: $total build steps shown, then the program started in its folder (built with $jobs jobs)"
