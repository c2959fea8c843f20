#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program in the current folder,
# where it keeps its settings file and the pupils' cards.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build" >/dev/null
if [ -x "$here/build/desktop/tallyquin" ]; then
  exec "$here/build/desktop/tallyquin"
fi
echo "The desktop window is not built yet; starting the script driver on standard input." >&2
exec "$here/build/tallyquin-script"
