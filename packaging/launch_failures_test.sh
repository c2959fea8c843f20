#!/usr/bin/env bash
# launch_failures_test.sh BUILD_DIR: the installed launchers where they cannot do their job, a
# table of cases, each with the launcher's status, its one line on standard error, what it
# showed on screen and what it made:
# - with no display, each launcher stops before it makes a folder or writes a file;
# - when no viewer opens what the report's or the sheets' launcher wrote (xdg-open missing, or
#   failing), it says so, on screen too, and ends with status 3; a viewer that opens it, or
#   stays open as a browser may, ends it with status 0 and nothing said.
# The tools the launchers may call are linked into a folder of their own, so that xdg-open is
# missing when the case leaves it out; the pupils' program is a stand-in that records the
# message it is asked to show.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$work/root/usr/bin"
printf '#!/bin/sh\n[ "$1" = --message ] && printf "%%s\\n" "$2" >>"%s/screen"\n' "$work" \
  >"$bin/tallyquin"
chmod 755 "$bin/tallyquin"
mkdir "$work/tools"
for tool in sh dirname readlink id stat mkdir chgrp chmod sleep cat getent; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
# The viewers: xdg-open ending at once with a status, or staying open like a browser.
for v in ok:0 fails3:3 fails4:4; do
  mkdir -p "$work/viewer-${v%%:*}"
  printf '#!/bin/sh\necho "$1" >"%s/opened"\nexit %s\n' "$work" "${v#*:}" \
    >"$work/viewer-${v%%:*}/xdg-open"
  chmod 755 "$work/viewer-${v%%:*}/xdg-open"
done
mkdir -p "$work/viewer-stays"
printf '#!/bin/sh\necho "$1" >"%s/opened"\nexec sleep 8\n' "$work" >"$work/viewer-stays/xdg-open"
chmod 755 "$work/viewer-stays/xdg-open"

home="$work/home"
page="$home/Итоги Tallyquin/Итоги.html"
pdf="$home/Tallyquin/Листы заданий.pdf"
nodisplay="no display to show anything on (none of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM is set)"
report_note="итоги записаны в $page, но страницу не открыть"
sheet_note="листы записаны в $pdf, но их не открыть"
# launcher | display | viewer (none: no xdg-open) | status | its line on standard error (also on
# screen when there is a display; - for none) | what is there afterwards (- for nothing in HOME)
cases=(
  "tallyquin-launch|none|ok|1|$nodisplay|-"
  "tallyquin-report-launch|none|ok|1|$nodisplay|-"
  "tallyquin-sheet-launch|none|ok|1|$nodisplay|-"
  "tallyquin-report-launch|:9|none|3|$report_note: xdg-open не установлен|$page"
  "tallyquin-report-launch|:9|fails3|3|$report_note: ни одна программа не открыла файл (xdg-open: статус 3)|$page"
  "tallyquin-report-launch|:9|stays|0|-|$page"
  "tallyquin-sheet-launch|:9|none|3|$sheet_note: xdg-open не установлен|$pdf"
  "tallyquin-sheet-launch|:9|fails4|3|$sheet_note: ни одна программа не открыла файл (xdg-open: статус 4)|$pdf"
  "tallyquin-sheet-launch|:9|ok|0|-|$pdf"
)
for row in "${cases[@]}"; do
  IFS='|' read -r launcher display viewer want_status want_line want_file <<<"$row"
  name="$launcher, display $display, viewer $viewer"
  rm -rf "$home" "$work/screen" "$work/opened"
  mkdir "$home"
  path="$work/tools"
  [ "$viewer" = none ] || path="$work/viewer-$viewer:$path"
  environment=(HOME="$home" PATH="$path" TALLYQUIN_CONF="$work/root/etc/tallyquin/tallyquin.conf")
  [ "$display" = none ] || environment+=(DISPLAY="$display")
  status=0
  (cd / && exec env -i "${environment[@]}" "$bin/$launcher" >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = "$want_status" ] || fail "$name: status $status: $(cat "$work/err")"
  # The launcher's own lines; the program it runs may add its own.
  said=$(grep "^$launcher: " "$work/err" || true)
  if [ "$want_line" = - ]; then
    [ -z "$said" ] || fail "$name: it said [$said]"
    [ ! -e "$work/screen" ] || fail "$name: it showed [$(cat "$work/screen")]"
  else
    [ "$said" = "$launcher: $want_line" ] || fail "$name: it said [$said], want [$launcher: $want_line]"
    shown=$(cat "$work/screen" 2>/dev/null || true)
    if [ "$display" = none ]; then
      [ -z "$shown" ] || fail "$name: with no display it showed [$shown]"
    else
      [ "$shown" = "$launcher: $want_line" ] || fail "$name: on screen [$shown]"
    fi
  fi
  if [ "$want_file" = - ]; then
    [ -z "$(ls -A "$home")" ] || fail "$name: it made $(ls -A "$home")"
  else
    [ -s "$want_file" ] || fail "$name: no $want_file"
  fi
  case $viewer in
    none) ;;
    *) [ "$display" = none ] || [ "$(cat "$work/opened")" = "$want_file" ] ||
         fail "$name: the viewer was given [$(cat "$work/opened" 2>/dev/null)]" ;;
  esac
done

# Failures of the class's setup, with a display: the line on standard error, and on screen the
# same failure in Russian with what to do. A program the launcher runs that fails has its own
# last line shown.
login=$(id -un)
w=$work
# launcher | the conf's lines (\n between them) | its line on standard error | on screen, after
# "LAUNCHER: " (program: the program's own last line)
setups=(
  "tallyquin-launch|pupil-folder = $w/no-share/%u|$w/no-share: no such folder, so the pupil's folder $w/no-share/$login cannot be made|Папка класса $w/no-share не подключена: попросите администратора подключить её и начните снова"
  "tallyquin-launch|pupil_folder = ~/x|CONF:1: unknown key pupil_folder|в файле настроек CONF в строке 1 неизвестный ключ pupil_folder: попросите администратора исправить её"
  "tallyquin-report-launch|class-folders = srv/%u|srv/%u: a folder must be an absolute path or begin with ~/|в файле настроек папка «srv/%u» не начинается с / или ~/: попросите администратора исправить её"
  "tallyquin-report-launch|report-folder = /proc/tq-none|/proc/tq-none: the report folder cannot be made|папку итогов /proc/tq-none не создать: проверьте report-folder в файле настроек или попросите администратора"
  "tallyquin-sheet-launch|report-folder = $w/no-folder|program|program"
)
if [ "$(id -u)" = 0 ]; then
  # A user listed in the teachers' group since this login: the process has not got the group.
  pending="tqpend$$"
  groupadd "$pending"
  trap 'groupdel "$pending" 2>/dev/null || true; rm -rf "$work"' EXIT
  gpasswd -a "$login" "$pending" >/dev/null
  setups+=("tallyquin-report-launch|teacher-group = $pending|not yet in the group $pending: membership counts from the next login|нет доступа: членство в группе $pending действует со следующего входа; выйдите из системы и войдите снова")
fi
for row in "${setups[@]}"; do
  IFS='|' read -r launcher lines want_line want_screen <<<"$row"
  conf="$work/setup.conf"
  printf "${lines//%/%%}\n" >"$conf"
  want_line=${want_line//CONF/$conf} want_screen=${want_screen//CONF/$conf}
  name="$launcher with [$lines]"
  rm -rf "$home" "$work/screen"
  mkdir "$home"
  status=0
  (cd / && exec env -i HOME="$home" PATH="$work/viewer-ok:$work/tools" TALLYQUIN_CONF="$conf" \
    DISPLAY=:9 "$bin/$launcher" >"$work/out" 2>"$work/err") || status=$?
  [ "$status" != 0 ] || fail "$name: status 0"
  shown=$(cat "$work/screen" 2>/dev/null || true)
  if [ "$want_line" = program ]; then
    last=$(tail -n 1 "$work/err")
    case $last in tallyquin-sheet:*) ;; *) fail "$name: the program's last line is [$last]" ;; esac
    [ "$shown" = "$launcher: $last" ] || fail "$name: on screen [$shown], want [$launcher: $last]"
  else
    [ "$status" = 1 ] || fail "$name: status $status"
    [ "$(cat "$work/err")" = "$launcher: $want_line" ] ||
      fail "$name: it said [$(cat "$work/err")], want [$launcher: $want_line]"
    [ "$shown" = "$launcher: $want_screen" ] || fail "$name: on screen [$shown], want [$launcher: $want_screen]"
  fi
done
echo "launchers: ${#cases[@]} failing starts, each with its status, its word and nothing made;" \
  "${#setups[@]} failures of the class's setup, each told on screen in Russian"
