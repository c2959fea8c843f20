#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test: the whole suite through
# CTest, the same suite under ASan + UBSan, and the fuzz targets (scripts/reliability.sh, which
# prints the figures of the run and closes with the count of its steps).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh --for-tests
exec ./scripts/reliability.sh
