#!/usr/bin/env bash
# setup.sh [--for-tests]: installs what building (and with --for-tests, testing) needs on a
# Debian machine, only what is missing. Safe to run again: packages present are left alone.
# While another install holds apt's or dpkg's lock (unattended upgrades, say) it says so and
# waits for it to end.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config
  qt6-base-dev libgl-dev
  libgmp-dev  # exact arithmetic of the problems' values and the answers
  libgtest-dev libgmock-dev
  fonts-dejavu-core fonts-dejavu-extra
  qt6-translations-l10n  # Qt's Russian texts of the standard buttons and menus
  python3  # the guide's pages are made from the README by a script of its own
  xvfb x11-utils
  dpkg-dev  # CPack's .deb takes its library dependencies from dpkg-shlibdeps, and the
            # build its flags from dpkg-buildflags
  librsvg2-bin  # rsvg-convert draws the menu icon's PNG sizes from its SVG
)
test_packages=(
  # a real browser opens a results card; fuzzing and sanitizers need clang's runtime;
  # benchmarks count instructions
  chromium
  clang libclang-rt-14-dev
  clang-format  # the C++ files are checked against .clang-format
  valgrind libbenchmark-dev
  python3
  desktop-file-utils  # checks the menu entry of the .deb
  lintian appstream man-db  # Debian's checks of the .deb, its AppStream metainfo and manual pages
  # the window read as a screen reader reads it, in a desktop session of its own, and used by
  # keys alone under a window manager
  at-spi2-core python3-pyatspi dbus-daemon openbox xdotool
  x11-xserver-utils  # xrandr: the screen changing under the real window
  # GNOME's window manager headless with its XWayland, and Qt's Wayland platform: the real
  # window as a Debian GNOME session shows it, through X and natively
  mutter xwayland qt6-wayland python3-gi gir1.2-glib-2.0
  poppler-utils  # PDFs read back: the class report's printed pages, the worksheets' text and fonts
  gnumeric  # a real spreadsheet program opens the class report's table (a few packages; an
            # office suite would bring some fifty)
  # the desktop themes the window must not follow (GTK's dark Adwaita through Qt's gtk3
  # platform theme, the Adwaita styles), and the pictures taken of it under them
  qt6-gtk-platformtheme gnome-themes-extra adwaita-qt6 imagemagick
)
if [ "${1:-}" = "--for-tests" ]; then
  packages+=("${test_packages[@]}")
fi

# Where apt and dpkg keep their state and their locks, as apt's configuration says.
eval "$(apt-config shell status_file Dir::State::status lists Dir::State::Lists/d)"
admin=$(dirname "$status_file")
locks=("$admin/lock-frontend" "$admin/lock" "${lists%/}/lock")

# The packages not installed. One whose files are in place but whose set-up is unfinished or
# has triggers pending (another install may be at it just now) counts as installed.
find_missing() {
  missing=()
  local p state
  for p in "${packages[@]}"; do
    state=$(dpkg-query --admindir="$admin" -W -f='${db:Status-Status}' "$p" 2>/dev/null) || state=""
    case $state in
      installed | unpacked | half-configured | triggers-awaited | triggers-pending) ;;
      *) missing+=("$p") ;;
    esac
  done
}

# The process that holds a lock on the file $1 (apt and dpkg lock with fcntl), or nothing.
lock_holder() {
  local major minor inode
  read -r major minor inode < <(stat -L -c '%Hd %Ld %i' "$1" 2>/dev/null) || return 0
  # /proc/locks names a file by its device (hexadecimal) and inode; a waiter's line has "->".
  awk -v file="$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")" \
    '$2 != "->" { for (i = 2; i <= NF; i++) if ($i == file) { print $(i - 1); exit } }' /proc/locks
}

# Waits while another install holds one of apt's or dpkg's locks, and says so.
wait_for_other_installs() {
  local said="" lock holder name
  while :; do
    holder=""
    for lock in "${locks[@]}"; do
      holder=$(lock_holder "$lock")
      [ -z "$holder" ] || break
    done
    [ -n "$holder" ] || break
    if [ -z "$said" ]; then
      name=$(cat "/proc/$holder/comm" 2>/dev/null) || name="?"
      echo "setup.sh: ждём, пока закончит другая установка ($name, процесс $holder, держит $lock)"
      said=yes
    fi
    sleep 1
  done
  [ -z "$said" ] || echo "setup.sh: другая установка закончилась"
}

find_missing
[ ${#missing[@]} -eq 0 ] && exit 0
# Another install may be putting them in place just now: what is missing is looked at again
# once it has ended.
wait_for_other_installs
find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
# An install that starts between the look and apt's own is still waited for, by apt.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
wait_for_other_installs
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"
