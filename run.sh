#!/usr/bin/env bash
# Installs what is missing, builds into build/ (showing the build's progress) and starts the
# program's window in the current folder, where it keeps its settings file and the pupils'
# cards; it says which folder that is. A configured build is not configured again; one that
# was configured for another folder (this checkout copied with its build) is made afresh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to open the window on (none of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM is set)" >&2
  exit 1
fi
"$here/scripts/setup.sh"
build="$here/build"
cache="$build/CMakeCache.txt"
if [ -f "$cache" ]; then
  configured_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  if [ ! "$configured_for" -ef "$here" ]; then
    echo "run.sh: $build was configured for ${configured_for:-another folder}: it is made afresh"
    rm -rf "$build"
  fi
fi
heading="run.sh: building into $build"
[ -f "$cache" ] || heading="$heading (the first build takes a minute or two)"
# The build's output as it comes, after the heading; nothing when there is nothing to build
# (ninja's look at the source folders, which it takes every time, is shown only when a step
# follows it).
show_build() {
  local line told="" held=""
  while IFS= read -r line; do
    case $line in
      "ninja: no work to do.") continue ;;
      "["*"] Re-checking globbed directories...")
        [ -n "$told" ] || { held=$line; continue; }
        ;;
    esac
    if [ -z "$told" ]; then
      echo "$heading"
      [ -z "$held" ] || printf '%s\n' "$held"
      told=yes
    fi
    printf '%s\n' "$line"
  done
}
"$here/scripts/build.sh" --keep-configured "$build" 2>&1 | show_build
echo "run.sh: starting tallyquin in $(pwd): its settings file zolv.cfg and the pupils' cards NAME.xls are kept there"
exec "$here/build/desktop/tallyquin"
