#!/usr/bin/env bash
# bench/run.sh [BUILD_DIR] [--quick] [--only window|core|dialogs|report|sheet]: installs what the
# benchmarks need, builds them with the program into BUILD_DIR (build/ by default, the folder
# ./test.sh builds) and prints every figure as a ratio against a reference measured in the same
# run, with its target, and then all of them in one table (bench/measure.py). Takes a few
# minutes; --quick takes fewer repetitions.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
dir="$src/build"
if [ $# -gt 0 ] && [[ "$1" != --* ]]; then
  dir=$1
  shift
fi
"$src/scripts/setup.sh" --for-tests
"$src/scripts/build.sh" "$dir" >/dev/null
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/CMakeCache.txt")
case "$build_type" in
  "" | Release | RelWithDebInfo) ;;  # none set: the project's default, RelWithDebInfo
  *) echo "note: $dir is a '$build_type' build; the figures are those of that build" >&2 ;;
esac
exec python3 "$src/bench/measure.py" "$dir" "$@"
