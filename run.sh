#!/usr/bin/env bash
# Installs what is missing, builds into build/ (showing the build's progress) and starts the
# program's window in the current folder, where it keeps its settings file and the pupils'
# cards; it says which folder that is.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to open the window on (none of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM is set)" >&2
  exit 1
fi
"$here/scripts/setup.sh"
echo "run.sh: building into $here/build (the first build takes a minute or two)"
"$here/scripts/build.sh" "$here/build"
echo "run.sh: starting tallyquin in $(pwd): its settings file zolv.cfg and the pupils' cards NAME.xls are kept there"
exec "$here/build/desktop/tallyquin"
