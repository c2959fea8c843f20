#!/usr/bin/env bash
# build.sh [--keep-configured] DIR [CMAKE OPTIONS...]: configures and builds the project into
# DIR. An existing build is configured again (quick when nothing changed), so that a package
# installed since, such as Google Benchmark, is picked up; with --keep-configured it is not
# (its build tool still runs CMake again when a CMakeLists.txt has changed).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
again=yes
if [ "${1:-}" = --keep-configured ]; then
  again=no
  shift
fi
dir=$1
shift
if [ -f "$dir/CMakeCache.txt" ]; then
  [ $again = no ] || cmake -S "$src" -B "$dir" "$@" > /dev/null
else
  cmake -S "$src" -B "$dir" -G Ninja "$@"
fi
cmake --build "$dir" -j "$(nproc)"
