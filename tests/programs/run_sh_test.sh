#!/usr/bin/env bash
# run_sh_test.sh SOURCE_DIR [JOBS]: ./run.sh of a fresh clone (the committed tree, no build
# yet), started in a folder of its own on the offscreen platform: it prints the build's progress
# line by line, says which folder the program runs in, and the program then runs there. A
# second ./run.sh in the same clone configures nothing and builds nothing, and says nothing of
# a build; a copy of the configured clone builds afresh in its own build folder and starts its
# own program. The builds run at most JOBS compilers at a time (every core when not given), and
# no more than the tests of the ctest that runs this one side by side (its -j, or
# CTEST_PARALLEL_LEVEL).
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
stop() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$pid" ] || wait "$pid" 2>/dev/null || true
  pid=
}
cleanup() {
  stop
  rm -rf "$work"
}
trap cleanup EXIT
out=
fail() { echo "FAIL: $*" >&2; [ -z "$out" ] || tail -20 "$out" >&2; exit 1; }

# start CLONE NAME: ./run.sh of CLONE in $work/here, its output in $work/out-NAME, until CLONE's
# program runs there.
start() {
  local clone=$1
  out="$work/out-$2"
  # The build's job count is what nproc says (scripts/build.sh), which these two variables set.
  (cd "$work/here" && exec env QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS="$jobs" \
    OMP_THREAD_LIMIT="$jobs" "$clone/run.sh" >"$out" 2>&1) &
  pid=$!
  local program="$clone/build/desktop/tallyquin"
  for _ in $(seq 1200); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$2: run.sh ended before the program started"
    sleep 0.25
  done
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] || fail "$2: the program did not start"
  [ "$(readlink "/proc/$pid/cwd")" = "$work/here" ] || fail "$2: the program runs in $(readlink "/proc/$pid/cwd")"
  grep -q "^run.sh: starting tallyquin in $work/here:" "$out" || fail "$2: no word of the folder"
}

# built_whole CLONE NAME: the output shows a whole build of CLONE, one line per step from the
# first to the last, before the program starts.
built_whole() {
  local total
  total=$(grep -oE '^\[1/[0-9]+\]' "$out" | head -n1 | grep -oE '[0-9]+\]' | tr -d ']') ||
    fail "$2: no first step of the build shown"
  [ "$total" -gt 10 ] || fail "$2: a build of $total steps"
  [ "$(grep -cE "^\[[0-9]+/$total\]" "$out")" -ge "$total" ] || fail "$2: not every step shown"
  grep -q "^\[$total/$total\]" "$out" || fail "$2: no last step shown"
  grep -qx "run.sh: building into $1/build (the first build takes a minute or two)" "$out" ||
    fail "$2: no word of the first build"
  [ "$(grep -n "^run.sh: starting" "$out" | cut -d: -f1)" -gt \
    "$(grep -n "^\[$total/$total\]" "$out" | cut -d: -f1)" ] || fail "$2: the folder told before the build ended"
  echo "$total"
}

git clone -q "$src" "$work/clone"
mkdir "$work/here"
start "$work/clone" first
total=$(built_whole "$work/clone" first)
stop

# Again in the same clone: the build as it was, not configured again, nothing built.
before=$(stat -c '%Y %s' "$work/clone/build/CMakeCache.txt" "$work/clone/build/build.ninja")
start "$work/clone" again
stop
[ "$(stat -c '%Y %s' "$work/clone/build/CMakeCache.txt" "$work/clone/build/build.ninja")" = "$before" ] ||
  fail "again: the build was configured again"
! grep -qE '^-- (Configuring|Generating) done|^run.sh: building|^\[[0-9]+/[0-9]+\]' "$out" ||
  fail "again: it configured or built"

# A copy of the configured clone: its build folder, configured for the clone, is made afresh.
cp -a "$work/clone" "$work/copy"
start "$work/copy" copy
grep -qx "run.sh: $work/copy/build was configured for $work/clone: it is made afresh" "$out" ||
  fail "copy: no word of the build made afresh"
built_whole "$work/copy" copy >/dev/null
grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$work/copy" "$work/copy/build/CMakeCache.txt" ||
  fail "copy: its build is not its own"
stop
echo "run.sh of a fresh clone: $total build steps shown, then the program started in its folder;" \
  "again with nothing configured or built; a copy built afresh and started (built with $jobs jobs)"
