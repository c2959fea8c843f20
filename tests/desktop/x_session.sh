#!/usr/bin/env bash
# x_session.sh [--openbox] COMMAND [ARGS...]: runs COMMAND on a fresh Xvfb display with a D-Bus
# session bus of its own (the accessibility bus starts from it on demand), with --openbox under
# the openbox window manager, as on a pupil's desktop. Ends what it started afterwards and
# exits with COMMAND's status.
set -euo pipefail
manager=0
if [ "${1:-}" = --openbox ]; then
  manager=1
  shift
fi

# Xvfb picks a free display itself and writes its number once it is ready, so that servers
# started at the same moment by other tests never collide.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp 3>"$number_file" 2>/dev/null &
xvfb_pid=$!
wm_pid="" DBUS_SESSION_BUS_PID=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$DBUS_SESSION_BUS_PID" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  rm -f "$number_file"
}
trap cleanup EXIT
for _ in $(seq 200); do
  [ -s "$number_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$number_file")"

eval "$(dbus-launch --sh-syntax)"
export DBUS_SESSION_BUS_ADDRESS

if [ "$manager" = 1 ]; then
  # A home of its own, so that no one's openbox settings count.
  export XDG_CONFIG_HOME
  XDG_CONFIG_HOME=$(mktemp -d)
  openbox 2>/dev/null &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
status=0
"$@" || status=$?
exit "$status"
