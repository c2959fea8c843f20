#!/usr/bin/env bash
# class_folders_test.sh BUILD_DIR: a class as "Setting up a class" in the README sets it up, with
# three local users made for the test and removed afterwards whatever happens: two pupils and a
# teacher in the teachers' group, one share for the pupils' folders, and a tallyquin.conf of the
# recipe. The launchers are the installed ones; the program beside the pupils' launcher is the
# script driver (the same window code, run from a script), so that a drill runs without a
# display and the launcher itself is tested as it ships. Checks: each pupil's launcher makes the
# pupil's folder on the share and a drill's row lands in it; one pupil cannot read the other's
# card; the teacher's launcher writes a report that shows both pupils into the report folder and
# writes nothing into a pupil's folder. Needs root (useradd); skipped otherwise.
set -euo pipefail
build=$(cd "$1" && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: making users needs root"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
umask 022
work=$(mktemp -d)
chmod 755 "$work"
tag=$$
teachers="tqteach$tag"
pupil_a="tqpupa$tag" pupil_b="tqpupb$tag" teacher="tqteacher$tag"
made_users=()
made_group=no
cleanup() {
  for user in "${made_users[@]}"; do userdel "$user" 2>/dev/null || true; done
  [ $made_group = no ] || groupdel "$teachers" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*" >&2; exit 1; }

# The programs, installed into a root of their own; the pupils' program is the script driver.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$work/root/usr/bin"
cp "$build/tallyquin-script" "$bin/tallyquin-script"
printf '#!/bin/sh\nexec "%s/tallyquin-script"\n' "$bin" >"$bin/tallyquin"
mkdir "$work/opener"
printf '#!/bin/sh\necho "$1" >"$HOME/opened"\n' >"$work/opener/xdg-open"
chmod 755 "$bin/tallyquin" "$work/opener/xdg-open"

# The users, each with a home folder of its own.
groupadd "$teachers" && made_group=yes
for user in "$pupil_a" "$pupil_b" "$teacher"; do
  useradd --no-create-home --home-dir "$work/home/$user" --shell /usr/sbin/nologin "$user"
  made_users+=("$user")
  mkdir -p "$work/home/$user"
  chown "$user:" "$work/home/$user"
  chmod 700 "$work/home/$user"
done
usermod -a -G "$teachers" "$teacher"

# The share, as the recipe makes it, and the recipe's lines.
share="$work/srv/tallyquin"
mkdir -p "$share"
chown "root:$teachers" "$share"
chmod 3753 "$share"
conf="$work/tallyquin.conf"
cat >"$conf" <<CONF
# The class 5A
pupil-folder = $share/%u
class-folders = $share/%u
teacher-group = $teachers
CONF
chmod 644 "$conf"

# as USER COMMAND...: runs it as USER with that user's groups, home and a bare environment.
as() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="$work/home/$user" PATH="$work/opener:/usr/bin:/bin" TALLYQUIN_CONF="$conf" "$@"
}

# Each pupil signs in and runs one drill through the launcher.
drill="$here/../tests/scripts/card_worked_example.script"
for pair in "$pupil_a:Anna" "$pupil_b:Boris"; do
  user=${pair%%:*} name=${pair#*:}
  sed "s/^reply Owl\$/reply $name/" "$drill" >"$work/$name.script"
  as "$user" "$bin/tallyquin-launch" <"$work/$name.script" >"$work/$name.transcript" 2>"$work/$name.err" ||
    { cat "$work/$name.err" >&2; fail "$user's launcher failed"; }
  folder="$share/$user"
  [ -d "$folder" ] || fail "$user's launcher made no folder $folder"
  [ "$(stat -c '%U %G %A' "$folder")" = "$user $teachers drwxr-s---" ] ||
    fail "$user's folder is $(stat -c '%U %G %A' "$folder")"
  card="$folder/$name.xls"
  [ -f "$card" ] || fail "no card $card; the transcript: $(tail -5 "$work/$name.transcript")"
  [ "$(stat -c '%U %G %A' "$card")" = "$user $teachers -rw-r-----" ] ||
    fail "$name's card is $(stat -c '%U %G %A' "$card")"
  [ "$(grep -c '<td>09-01-2008</td>' "$card")" = 1 ] || fail "$name's card holds no one row of the drill"
done

# A pupil reaches neither the other's card nor the list of the class's folders.
for pair in "$pupil_b:$share/$pupil_a/Anna.xls" "$pupil_a:$share/$pupil_b/Boris.xls" \
  "$pupil_a:$share/$pupil_b" "$pupil_a:$share"; do
  user=${pair%%:*} path=${pair#*:}
  if [ -d "$path" ]; then
    as "$user" ls "$path" >/dev/null 2>&1 && fail "$user can list $path"
  else
    as "$user" cat "$path" >/dev/null 2>&1 && fail "$user can read $path"
  fi
done

# The teacher's report: both pupils, in the report folder, and the pupils' folders untouched.
snapshot() { find "$share" -printf '%p %s %T@ %U %G %m\n' | sort; }
snapshot >"$work/before"
as "$teacher" "$bin/tallyquin-report-launch" >"$work/report.out" 2>"$work/report.err" ||
  { cat "$work/report.err" >&2; fail "the teacher's launcher failed"; }
snapshot >"$work/after"
diff -u "$work/before" "$work/after" || fail "the report changed the pupils' folders"
reports="$work/home/$teacher/Итоги Tallyquin"
[ "$(stat -c '%U %a' "$reports")" = "$teacher 700" ] ||
  fail "the report folder is $(stat -c '%U %a' "$reports" 2>&1)"
for name in Anna Boris; do
  grep -q "$name" "$reports/Итоги.html" || fail "the page does not show $name"
  grep -q "^\"$name\"," "$reports/Итоги.csv" || fail "the table has no row of $name"
done
[ "$(cat "$work/home/$teacher/opened")" = "$reports/Итоги.html" ] || fail "the page was not opened"

# A report folder that is one of the class's folders is refused before anything is written.
printf 'report-folder = %s/%%u\n' "$share" >>"$conf"
mkdir -p "$share/$teacher" && chown "$teacher:$teachers" "$share/$teacher"
as "$teacher" "$bin/tallyquin-report-launch" >/dev/null 2>"$work/refused.err" &&
  fail "the teacher's launcher wrote the report into a class folder"
grep -q 'one of the class' "$work/refused.err" || fail "refusal said: $(cat "$work/refused.err")"
[ -z "$(ls -A "$share/$teacher")" ] || fail "the refused report left files in $share/$teacher"
# «Мои результаты» as a pupil: the report's page of that pupil's own folder alone, in the
# pupil's cache folder, opened; nothing written into a pupil's folder, nothing of another pupil.
snapshot >"$work/before"
as "$pupil_a" "$bin/tallyquin-results-launch" >"$work/own.out" 2>"$work/own.err" ||
  { cat "$work/own.err" >&2; fail "the pupil's results launcher failed"; }
snapshot >"$work/after"
diff -u "$work/before" "$work/after" || fail "the pupil's results changed the pupils' folders"
own="$work/home/$pupil_a/.cache/tallyquin/Мои результаты.html"
[ -f "$own" ] || fail "no page $own: $(cat "$work/own.out" "$work/own.err")"
[ "$(stat -c '%U %a' "$(dirname "$own")")" = "$pupil_a 700" ] ||
  fail "the page's folder is $(stat -c '%U %a' "$(dirname "$own")")"
grep -q '<h1>Мои результаты</h1>' "$own" || fail "the page is not titled «Мои результаты»"
grep -q 'id="p-Anna"' "$own" || fail "the page has no section of Anna"
grep -q "Boris\|$pupil_b" "$own" && fail "the pupil's page shows something of another pupil"
table="${own%.html}.csv"
[ "$(grep -c '^"Anna",' "$table")" = 1 ] || fail "the pupil's table holds not one row of Anna"
grep -q 'Boris' "$table" && fail "the pupil's table holds another pupil's rows"
[ "$(cat "$work/home/$pupil_a/opened")" = "$own" ] || fail "the pupil's page was not opened"

echo "three users: each pupil's row in the pupil's own folder, unreadable to the other; the teacher's report shows both, in the report folder; a pupil's own page shows that pupil alone"
