#!/usr/bin/env bash
# launch_conf_test.sh BUILD_DIR: the launchers' reading of tallyquin.conf, a table of files and
# what the installed tallyquin-launch does with each, beside a stand-in program that reports
# the folder it was started in and its mode: the folder, or the one line of the refusal. The
# file is data: a value that looks like a command stays a folder's name and nothing runs.
set -euo pipefail
build=$(cd "$1" && pwd)
umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$work/root/usr/bin"
printf '#!/bin/sh\necho "started in $(pwd) $(stat -c %%a .)"\n' >"$bin/tallyquin"
chmod 755 "$bin/tallyquin"
home="$work/home dir"
mkdir -p "$home" "$work/share" "$work/taken"
[ "$(id -u)" = 0 ] && chown 65534 "$work/taken"
w=$work

# name | the file's lines (\n between them) | what the launcher prints (# between lines)
cases=(
  "no file given|-|started in $home/Tallyquin 700"
  "only comments and blanks|# a comment\n\n   \n  # indented|started in $home/Tallyquin 700"
  "a line with CR LF and blanks|  pupil-folder   =   ~/Drills  \r|started in $home/Drills 700"
  "login twice|pupil-folder = $w/share/%u-%u|started in $w/share/$(id -un)-$(id -un) 700"
  "a value like a command|pupil-folder = $w/share/\$(echo x>ran); \`echo x>ran\` \$HOME|started in $w/share/\$(echo x>ran); \`echo x>ran\` \$HOME 700"
  "a pattern is no pattern here|pupil-folder = $w/share/*|started in $w/share/* 700"
  "the last line without an end|pupil-folder = ~/Last|started in $home/Last 700"
  "a relative folder|pupil-folder = Tallyquin|tallyquin-launch: Tallyquin: a folder must be an absolute path or begin with ~/"
  "an unknown key|pupil_folder = ~/x|tallyquin-launch: CONF:1: unknown key pupil_folder"
  "a line without =|# fine\npupil-folder ~/x|tallyquin-launch: CONF:2: not a line of the form key = value"
  "a missing parent|pupil-folder = $w/no-share/%u|tallyquin-launch: $w/no-share: no such folder, so the pupil's folder $w/no-share/$(id -un) cannot be made"
  "a byte-order mark before the first line|\357\273\277pupil-folder = ~/Marked|started in $home/Marked 700"
  "a link as the pupil's folder|pupil-folder = $w/share/linked|tallyquin-launch: $w/share/linked: the pupil's folder is a link, not a folder"
  "a group the user is not given|pupil-folder = $w/share/g\nteacher-group = no-such-group-tq|tallyquin-launch: $w/share/g: made for this login alone; the group no-such-group-tq cannot be given it#started in $w/share/g 700"
  "a teacher, without a class's settings folder|pupil-folder = $w/share/t\nteacher-group = $(id -gn)|started in $home/Tallyquin 700"
  "a teacher, in the class's settings folder|pupil-folder = $w/share/t\nteacher-group = $(id -gn)\nclass-settings-folder = $w/share|started in $w/share 755"
  "class-settings of an unknown kind|class-settings = always|tallyquin-launch: CONF:1: class-settings is none, new or each-start, not always"
)
if [ "$(id -u)" = 0 ]; then
  # A group the user is not in but may give a folder to (root may give any).
  cases+=("the teachers' group, a plain parent|pupil-folder = $w/share/t\nteacher-group = nogroup|started in $w/share/t 2750")
  cases+=("a folder of another user|pupil-folder = $w/taken|tallyquin-launch: $w/taken: the folder belongs to another user")
fi
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r name lines want <<<"$row"
  n=$((n + 1))
  conf="$work/conf$n"
  if [ "$lines" = - ]; then
    rm -f "$conf"
    # The system's file may or may not be installed here: point at the shipped one, all comments.
    env=(env TALLYQUIN_CONF="$work/root/etc/tallyquin/tallyquin.conf")
  else
    printf "${lines//%/%%}\n" >"$conf"
    [ "$name" = "the last line without an end" ] && printf '%s' "${lines}" >"$conf"
    env=(env TALLYQUIN_CONF="$conf")
  fi
  rm -rf "$home"/* "$work/share"/*
  [ "$name" != "a link as the pupil's folder" ] || ln -s "$home" "$work/share/linked"
  got=$(cd / && "${env[@]}" HOME="$home" QT_QPA_PLATFORM=offscreen "$bin/tallyquin-launch" 2>&1 |
    paste -sd '#') || true
  want=${want//CONF/$conf}
  [ "$got" = "$want" ] || fail "$name: got [$got], want [$want]"
  [ ! -e /ran ] && [ ! -e "$work/share/ran" ] || fail "$name: the file ran a command"
done

# The report's launcher, beside a stand-in report that prints its arguments one a line (and
# a stand-in viewer): each
# pattern of the class's folders goes to the report whole, "%u" kept for the report to match,
# never split at blanks nor expanded by the shell.
printf '#!/bin/sh\nprintf "%%s\\n" "$@"\n' >"$bin/tallyquin-report"
mkdir "$work/viewer"
printf '#!/bin/sh\n' >"$work/viewer/xdg-open"
chmod 755 "$bin/tallyquin-report" "$work/viewer/xdg-open"
rm -rf "$work/share"/*
mkdir -p "$work/share/a b" "$work/share/c"
# name | the file's lines | the patterns the report gets (# between them)
report_cases=(
  "by default the pupil's folder|-|$home/Tallyquin"
  "each login's folder|class-folders = $w/share/%u|$w/share/%u"
  "two lines, one with blanks|class-folders = $w/share/a b/*\nclass-folders = ~/x/%u|$w/share/a b/*#$home/x/%u"
  "from the pupil's folder|pupil-folder = $w/share/%u/|$w/share/%u/"
)
for row in "${report_cases[@]}"; do
  IFS='|' read -r name lines want <<<"$row"
  n=$((n + 1))
  conf="$work/conf$n"
  if [ "$lines" = - ]; then
    conf="$work/root/etc/tallyquin/tallyquin.conf"
  else
    printf "${lines//%/%%}\n" >"$conf"
  fi
  got=$(cd / && TALLYQUIN_CONF="$conf" HOME="$home" QT_QPA_PLATFORM=offscreen PATH="$work/viewer:$PATH" \
    "$bin/tallyquin-report-launch" 2>&1 | paste -sd '#') || true
  want="--out#$home/Итоги Tallyquin/Итоги.html#--class#${want//#/#--class#}"
  [ "$got" = "$want" ] || fail "report: $name: got [$got], want [$want]"
done
[ "$(stat -c %a "$home/Итоги Tallyquin")" = 700 ] || fail "the report folder is not the teacher's alone"

# A file named by TALLYQUIN_CONF must be there.
got=$(TALLYQUIN_CONF="$work/none" HOME="$home" QT_QPA_PLATFORM=offscreen "$bin/tallyquin-launch" 2>&1) &&
  fail "a missing file was taken"
[ "$got" = "tallyquin-launch: $work/none: no such file" ] || fail "missing file: $got"
echo "the launcher read $n files as it should"
