#!/usr/bin/env bash
# check_deb.sh BUILD_DIR: builds the .deb from BUILD_DIR with CPack, unpacks it into an empty
# root and checks what it holds: exactly the program, its launcher, the menu entry and the
# icon, the class report and the worksheets, each with its launcher and entry; the Qt libraries
# among its dependencies; an entry that starts the launcher and names the icon; a launcher that
# starts the program in ~/Tallyquin, making the folder when missing; the unpacked program itself
# started by the entry's command; and the report's and the worksheets' entries writing there
# and opening what they wrote.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$work"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

# The file list, exactly.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
cat >"$work/want" <<'LIST'
usr/bin/tallyquin
usr/bin/tallyquin-launch
usr/bin/tallyquin-report
usr/bin/tallyquin-report-launch
usr/bin/tallyquin-sheet
usr/bin/tallyquin-sheet-launch
usr/share/applications/tallyquin-report.desktop
usr/share/applications/tallyquin-sheet.desktop
usr/share/applications/tallyquin.desktop
usr/share/icons/hicolor/scalable/apps/tallyquin.svg
LIST
diff -u "$work/want" "$work/files" || fail "the package's files differ from the list"

# Dependencies.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 qt6-translations-l10n; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = tallyquin ] || fail "package name"

# Unpacked into a clean root.
root="$work/root"
mkdir "$root"
dpkg -x "$deb" "$root"
[ -x "$root/usr/bin/tallyquin" ] || fail "the program is not executable"
[ -x "$root/usr/bin/tallyquin-launch" ] || fail "the launcher is not executable"
head -c 4 "$root/usr/bin/tallyquin" | grep -q 'ELF' || fail "the program is not an ELF binary"
if ldd "$root/usr/bin/tallyquin" | grep -q 'not found'; then
  ldd "$root/usr/bin/tallyquin" >&2
  fail "the program needs a library that is not there"
fi

entry="$root/usr/share/applications/tallyquin.desktop"
desktop-file-validate "$entry" || fail "the menu entry does not validate"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Name)" = Tallyquin ] || fail "entry Name: $(value Name)"
[[ ";$(value Categories)" == *";Education;"* ]] || fail "entry Categories: $(value Categories)"
[[ "$(value Comment)" == *"устного счёта"* ]] || fail "entry Comment is not the Russian one: $(value Comment)"
exec_name=$(value Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "entry Exec names no installed program: $exec_name"
icon=$(value Icon)
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "entry Icon $icon not there"
python3 - "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" <<'PY' || fail "icon is no SVG"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
PY

# The launcher, beside a stand-in program that reports where it was started.
mkdir -p "$work/bin" "$work/home"
cp "$root/usr/bin/tallyquin-launch" "$work/bin/"
printf '#!/bin/sh\npwd\n' >"$work/bin/tallyquin"
chmod +x "$work/bin/tallyquin"
ln -s "$work/bin/tallyquin-launch" "$work/link-to-launch"
for run in first again through-link; do
  launcher="$work/bin/tallyquin-launch"
  [ $run = through-link ] && launcher="$work/link-to-launch"
  started=$(cd / && HOME="$work/home" "$launcher")
  [ "$started" = "$work/home/Tallyquin" ] || fail "launcher ($run) started the program in $started"
done
[ -d "$work/home/Tallyquin" ] || fail "launcher made no ~/Tallyquin"

# What the menu entry runs, unpacked as it is, starts the real program in ~/Tallyquin.
mkdir "$work/pupil"
HOME="$work/pupil" QT_QPA_PLATFORM=offscreen "$root/usr/bin/$exec_name" >"$work/run.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$root/usr/bin/tallyquin" ] && break
  sleep 0.1
done
exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null || true)
sleep 0.5
running=yes
kill -0 "$pid" 2>/dev/null || running=no
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$exe" = "$root/usr/bin/tallyquin" ] || { cat "$work/run.log" >&2; fail "the entry ran $exe"; }
[ "$cwd" = "$work/pupil/Tallyquin" ] || fail "the program runs in $cwd, not ~/Tallyquin"
[ $running = yes ] || { cat "$work/run.log" >&2; fail "the program did not keep running"; }

# The second entry, "Итоги класса": its command writes the report for ~/Tallyquin with the
# unpacked program and opens the page (a stand-in xdg-open records what it was given).
entry="$root/usr/share/applications/tallyquin-report.desktop"
desktop-file-validate "$entry" || fail "the report's menu entry does not validate"
[ "$(value Name)" = "Итоги класса" ] || fail "report entry Name: $(value Name)"
[ "$(value Icon)" = "$icon" ] || fail "report entry Icon: $(value Icon)"
exec_name=$(value Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "report entry Exec names no installed program: $exec_name"
mkdir -p "$work/teacher" "$work/opener"
printf '#!/bin/sh\necho "$1" >"%s/opened"\n' "$work" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
HOME="$work/teacher" PATH="$work/opener:$PATH" "$root/usr/bin/$exec_name" >"$work/report.log" 2>&1 ||
  { cat "$work/report.log" >&2; fail "the report entry failed"; }
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
[ -f "$work/teacher/Tallyquin/Итоги.html" ] && [ -f "$work/teacher/Tallyquin/Итоги.csv" ] ||
  fail "the report entry wrote no report into ~/Tallyquin"
[ "$(cat "$work/opened" 2>/dev/null)" = "$work/teacher/Tallyquin/Итоги.html" ] ||
  fail "the report entry did not open the page: $(cat "$work/opened" 2>/dev/null)"

# The third entry, "Листы заданий": its command writes the worksheets for ~/Tallyquin with the
# unpacked program and opens them.
entry="$root/usr/share/applications/tallyquin-sheet.desktop"
desktop-file-validate "$entry" || fail "the sheets' menu entry does not validate"
[ "$(value Name)" = "Листы заданий" ] || fail "sheet entry Name: $(value Name)"
exec_name=$(value Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "sheet entry Exec names no installed program: $exec_name"
rm -f "$work/opened"
HOME="$work/teacher" TALLYQUIN_CONF="$work/no.conf" PATH="$work/opener:$PATH" \
  "$root/usr/bin/$exec_name" >"$work/sheet.log" 2>&1 ||
  { cat "$work/sheet.log" >&2; fail "the sheet entry failed"; }
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
[ "$(cat "$work/opened" 2>/dev/null)" = "$work/teacher/Tallyquin/Листы заданий.pdf" ] ||
  fail "the sheet entry did not open the sheets: $(cat "$work/opened" 2>/dev/null)"
head -c 5 "$work/teacher/Tallyquin/Листы заданий.pdf" | grep -q '%PDF-' || fail "no PDF written"

echo "package $(basename "$deb"): files, dependencies, entries, icon and launchers as they should be"
