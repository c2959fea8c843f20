#!/usr/bin/env bash
# build.sh DIR [CMAKE OPTIONS...]: configures and builds the project into DIR. An existing
# build is configured again (quick when nothing changed), so that a package installed since,
# such as Google Benchmark, is picked up.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
dir=$1
shift
if [ -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$dir" "$@" > /dev/null
else
  cmake -S "$src" -B "$dir" -G Ninja "$@"
fi
cmake --build "$dir" -j "$(nproc)"
