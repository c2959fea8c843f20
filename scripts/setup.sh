#!/usr/bin/env bash
# setup.sh [--for-tests]: installs what building (and with --for-tests, testing) needs on a
# Debian machine, only what is missing. Safe to run again: packages present are left alone.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config
  qt6-base-dev libgl-dev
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

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
# Other installs may run at the same time: wait for dpkg's lock rather than fail.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"
