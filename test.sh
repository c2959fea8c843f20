#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh --for-tests
./scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"

# Reliability: the whole suite again under ASan + UBSan (float-cast-overflow included), then the
# fuzz targets (their seed corpora replayed, then 20 s of fuzzing each). Each step prints what it
# runs; the last line counts the steps, the suite above being the first.
steps_passed=1
steps_failed=0
step() {
  echo "== $*"
  if "$@"; then steps_passed=$((steps_passed + 1)); else steps_failed=$((steps_failed + 1)); echo "== FAILED: $*"; fi
}
step ./scripts/build.sh build-asan -DTALLYQUIN_SANITIZE=ON
step ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
step ./scripts/fuzz.sh --seconds 20
echo "test.sh: $steps_passed passed, $steps_failed failed"
[ "$steps_failed" -eq 0 ]
