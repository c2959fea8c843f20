#!/usr/bin/env bash
# sheet_launch_test.sh BUILD_DIR: the installed menu entry's launcher finds the teacher's folder
# as report-folder of the file that TALLYQUIN_CONF names (read as data by the launchers' common
# part: comments, blanks; a value that looks like a command is no folder and nothing runs),
# else ~/Tallyquin, writes four sheets there from that folder's settings with their key in a file
# of its own beside them, and opens the sheets.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The launcher and the program as installed; a stand-in xdg-open records what it opens.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
mkdir -p "$work/opener"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >"%s/opened"\n' "$work" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
launch() {  # launch CONF HOME
  rm -f "$work/opened"
  TALLYQUIN_CONF="$1" HOME="$2" PATH="$work/opener:$PATH" QT_QPA_PLATFORM=offscreen \
    "$work/root/usr/bin/tallyquin-sheet-launch" >"$work/out" 2>"$work/err"
}
opened() {
  for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
  cat "$work/opened" 2>/dev/null || true
}
settings_words() { pdftotext -raw -l 1 "$1" - | grep -o 'Знаков в числе: [0-9]*'; }

# A school's folder with a blank in its name, its own settings (3 digits), named after a
# comment that names another one and among lines of other keys.
school="$work/school share"
mkdir -p "$school" "$work/home"
printf 'gi\x78fde\r\nvusk\r\n' >"$school/zolv.cfg"
cat >"$work/tallyquin.conf" <<CONF
# report-folder = /nowhere
   # indented comment

report-folder   =   $school  
CONF
launch "$work/tallyquin.conf" "$work/home" || { cat "$work/err"; fail "launcher failed"; }
[ "$(opened)" = "$school/Листы заданий.pdf" ] || fail "opened $(opened)"
[ "$(settings_words "$school/Листы заданий.pdf")" = "Знаков в числе: 3" ] ||
  fail "not the school folder's settings"
[ ! -e "$work/home/Tallyquin" ] || fail "made ~/Tallyquin though the settings name a folder"
# Four variants, the key apart beside them and not in what is handed out.
[ "$(pdfinfo "$school/Листы заданий.pdf" | sed -n 's/^Pages: *//p')" = 4 ] ||
  fail "not four sheets"
sheets_text=$(pdftotext "$school/Листы заданий.pdf" -)
key_text=$(pdftotext "$school/Листы заданий — ответы.pdf" -)
case $sheets_text in *Ответы*) fail "the key among the sheets" ;; esac
case $key_text in *"Вариант 4"*) ;; *) fail "no key apart" ;; esac

# A value that would run something in a shell is no folder: the launcher refuses it, nothing
# runs and no sheet is written.
for value in "\$(touch $work/ran)" "\`touch $work/ran\`" "; touch $work/ran" "\$HOME"; do
  printf 'report-folder = %s\n' "$value" >"$work/bad.conf"
  if launch "$work/bad.conf" "$work/home"; then fail "wrote sheets into «$value»"; fi
  [ ! -e "$work/ran" ] || fail "the value «$value» ran a command"
  grep -q 'absolute path' "$work/err" || { cat "$work/err"; fail "no refusal of «$value»"; }
  [ ! -s "$work/opened" ] || fail "opened something for «$value»"
done

# A leading ~/ is the home folder.
mkdir -p "$work/home/sheets"
printf 'report-folder = ~/sheets\n' >"$work/tilde.conf"
launch "$work/tilde.conf" "$work/home" || { cat "$work/err"; fail "launcher failed on ~/"; }
[ "$(opened)" = "$work/home/sheets/Листы заданий.pdf" ] || fail "~/: opened $(opened)"

# The shipped file, all comments, names no folder: ~/Tallyquin, made when missing, with the
# defaults.
rm -rf "$work/home/Tallyquin"
launch "$work/root/etc/tallyquin/tallyquin.conf" "$work/home" ||
  { cat "$work/err"; fail "launcher failed without a folder"; }
[ "$(opened)" = "$work/home/Tallyquin/Листы заданий.pdf" ] || fail "default: opened $(opened)"
[ "$(stat -c %a "$work/home/Tallyquin")" = 700 ] || fail "~/Tallyquin made open to others"
[ "$(settings_words "$work/home/Tallyquin/Листы заданий.pdf")" = "Знаков в числе: 2" ] ||
  fail "not the defaults"
grep -q 'взяты настройки по умолчанию' "$work/err" || fail "no note of the defaults"
echo "launcher: the teacher's folder from the settings file, read as data, else ~/Tallyquin"
