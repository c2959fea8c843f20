#!/usr/bin/env bash
# xvfb_window.sh TALLYQUIN GRAB OUT.png: starts the program on a fresh Xvfb display in an empty
# folder, waits for its window to map with the caption "Tallyquin", then grabs it into OUT.png
# and checks its colours. Ends the program it started.
set -euo pipefail
program=$(realpath "$1") grab=$(realpath "$2") out=$(realpath -m "$3")
if [ -z "${TQ_IN_XVFB:-}" ]; then
  export TQ_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
(cd "$work" && exec "$program") &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

info=""
for _ in $(seq 100); do
  if info=$(xwininfo -name Tallyquin 2>/dev/null) && grep -q 'Map State: IsViewable' <<<"$info"; then
    break
  fi
  info=""
  sleep 0.1
done
if [ -z "$info" ]; then
  echo "no viewable window captioned Tallyquin appeared" >&2
  exit 1
fi
field() { sed -n "s/^ *$1: *\(-\?[0-9]*\).*/\1/p" <<<"$info"; }
x=$(field 'Absolute upper-left X') y=$(field 'Absolute upper-left Y')
w=$(field 'Width') h=$(field 'Height')
echo "window Tallyquin mapped at $x,$y, ${w}x${h}"
sleep 0.5  # let it finish painting
"$grab" "$out" "$x" "$y" "$w" "$h"
