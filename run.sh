#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program's window in the current
# folder, where it keeps its settings file and the pupils' cards.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to open the window on (none of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM is set)" >&2
  exit 1
fi
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build" >/dev/null
exec "$here/build/desktop/tallyquin"
