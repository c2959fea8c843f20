#!/usr/bin/env bash
# mutter_session.sh COMMAND [ARGS...]: runs COMMAND in a desktop session as GNOME on Debian 12
# gives it: GNOME's window manager and compositor (mutter), headless with one 1280x800 monitor,
# dialogs attached to their windows as GNOME Shell sets it, its XWayland for X programs, a
# D-Bus session bus and the accessibility bus. COMMAND finds the X display in DISPLAY and
# XAUTHORITY, the Wayland one in WAYLAND_DISPLAY. Exits with COMMAND's status, or 77 (skipped)
# when mutter is not installed or cannot start here.
set -euo pipefail

for tool in mutter Xwayland dbus-run-session gsettings; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
if [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "skipped: at-spi2-core is not installed"
  exit 77
fi

if [ -z "${TQ_IN_MUTTER_SESSION:-}" ]; then
  # Inside a session bus of its own, which ends with it.
  TQ_IN_MUTTER_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

runtime=$(mktemp -d)
home=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime HOME=$home GSETTINGS_BACKEND=keyfile XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM
mutter_pid="" bus_pid=""
cleanup() {
  [ -n "$mutter_pid" ] && kill "$mutter_pid" 2>/dev/null && wait "$mutter_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  rm -rf "$runtime" "$home"
}
trap cleanup EXIT

gsettings set org.gnome.mutter attach-modal-dialogs true
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
# A socket name of this session's own, in its own runtime folder.
wayland=tq-wayland-$$
log=$runtime/mutter.log
# Made here, so that the first look at it cannot come before mutter's shell has opened it.
: >"$log"
mutter --wayland --headless --virtual-monitor 1280x800 --wayland-display "$wayland" \
  >"$log" 2>&1 &
mutter_pid=$!
display=""
for _ in $(seq 150); do
  display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log")
  [ -n "$display" ] && break
  if ! kill -0 "$mutter_pid" 2>/dev/null; then
    echo "skipped: mutter could not start here:"
    sed 's/^/  /' "$log"
    exit 77
  fi
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "skipped: mutter gave no X display in 15 s"
  exit 77
fi
export DISPLAY=$display WAYLAND_DISPLAY=$wayland
XAUTHORITY=$(ls "$runtime"/.mutter-Xwaylandauth.* | head -n 1)
export XAUTHORITY
# XWayland starts when mutter says so; wait until it answers.
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
