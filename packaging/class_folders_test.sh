#!/usr/bin/env bash
# class_folders_test.sh BUILD_DIR: a class as "Setting up a class" in the README sets it up, with
# four local users made for the test and removed afterwards whatever happens: three pupils (one
# of them a login that begins with ".") and a teacher in the teachers' group, one share for the pupils' folders, and a tallyquin.conf of the
# recipe. The launchers are the installed ones; the program beside the pupils' launcher is the
# script driver (the same window code, run from a script), so that a drill runs without a
# display and the launcher itself is tested as it ships. Checks: each pupil's launcher makes the
# pupil's folder on the share and a drill's row lands in it; one pupil cannot read the other's
# card; the teacher's launcher writes a report that shows both pupils into the report folder and
# writes nothing into a pupil's folder. Then what one pupil may try against the class: a link
# in place of a classmate's folder before the classmate's first start (refused, naming it),
# a card that is a link to the classmate's card, links in the share to the teacher's report
# folder and home, a teacher's read-only lock on a card during a drill, and the programs' --out
# at the folder's lock file. The teacher's page must still credit each pupil's drills to that
# pupil alone, every drill recorded. Needs root (useradd); skipped otherwise.
. "$(dirname "$0")/class_test_rig.sh"
teachers="tqteach$tag"
pupil_a="tqpupa$tag" pupil_b="tqpupb$tag" teacher="tqteacher$tag"
# A login may begin with "." (useradd takes it): such a pupil is one of the class all the same.
pupil_d=".tqpupd$tag"
make_class "$teachers" "$pupil_a" "$pupil_b" "$pupil_d" "$teacher"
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


# Before the second pupil's first start, the first makes a link under the second's login, to
# the second's home: the launcher refuses it, naming it, and starts nothing there.
drill="$here/../tests/scripts/card_worked_example.script"
sed "s/^reply Owl\$/reply Boris/" "$drill" >"$work/Boris.script"
as "$pupil_a" ln -s "$work/home/$pupil_b" "$share/$pupil_b"
as "$pupil_b" "$bin/tallyquin-launch" <"$work/Boris.script" >/dev/null 2>"$work/linked.err" &&
  fail "the launcher started in a link a classmate made"
grep -qF "$share/$pupil_b: the pupil's folder is a link" "$work/linked.err" ||
  fail "the refusal of a linked folder said: $(cat "$work/linked.err")"
[ -z "$(ls -A "$work/home/$pupil_b")" ] || fail "the program wrote into the link's target"
rm "$share/$pupil_b"  # an administrator removes it

# Each pupil signs in and runs one drill through the launcher.
for pair in "$pupil_a:Anna" "$pupil_b:Boris" "$pupil_d:Dora"; do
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
for name in Anna Boris Dora; do
  grep -q "$name" "$reports/Итоги.html" || fail "the page does not show $name"
  grep -q "^\"$name\"," "$reports/Итоги.csv" || fail "the table has no row of $name"
done
[ "$(cat "$work/home/$teacher/opened")" = "$reports/Итоги.html" ] || fail "the page was not opened"

# What a pupil may try against the class. The first pupil plants a card that is a link to the
# second's, and links in the share to the teacher's report folder and home.
as "$pupil_a" ln -s "../$pupil_b/Boris.xls" "$share/$pupil_a/Ann.xls"
as "$pupil_a" ln -s "$reports" "$share/zz"
as "$pupil_a" ln -s "$work/home/$teacher" "$share/zzhome"
# A teacher, who may only read the cards, holds a lock on the first pupil's card while the first
# pupil runs a second drill: the drill is recorded all the same.
touch "$work/hold"
as "$teacher" flock -x "$share/$pupil_a/Anna.xls" \
  sh -c 'while [ -e "$1" ]; do sleep 0.1; done' - "$work/hold" &
locker=$!
for _ in $(seq 50); do
  flock -n -x "$share/$pupil_a/Anna.xls" true || break
  sleep 0.1
done
flock -n -x "$share/$pupil_a/Anna.xls" true && fail "the teacher's lock on the card was not taken"
# Signed in again: the card is there, so no message of a new card.
sed "s/^reply Owl\$/reply Anna/" "$drill" | awk '!(prev == "reply Anna" && $0 == "ok") { print } { prev = $0 }' >"$work/Anna.script"
as "$pupil_a" "$bin/tallyquin-launch" <"$work/Anna.script" >"$work/Anna2.transcript" 2>&1 ||
  fail "the second drill's launcher failed: $(tail -3 "$work/Anna2.transcript")"
rm "$work/hold"
wait "$locker" || true
grep -q "не удалось записать\|не удастся записать" "$work/Anna2.transcript" &&
  fail "the drill was not recorded under the teacher's lock: $(grep -m1 записать "$work/Anna2.transcript")"
[ "$(grep -c '<td>09-01-2008</td>' "$share/$pupil_a/Anna.xls")" = 2 ] ||
  fail "Anna's card does not hold both drills"
# The programs' --out never takes the folder's lock file, in any letter case.
lock="$share/$pupil_a/.zolv.lock"
[ -f "$lock" ] || fail "the pupil's folder has no lock file"
lock_before=$(stat -c '%i %s %a %Y' "$lock")
for out in "$lock" "$share/$pupil_a/.ZOLV.Lock"; do
  rc=0
  as "$pupil_a" "$bin/tallyquin-report" --out "$out" "$share/$pupil_a" >/dev/null 2>&1 || rc=$?
  [ $rc = 2 ] || fail "the report's --out $out was not refused (status $rc)"
  rc=0
  as "$pupil_a" "$bin/tallyquin-sheet" --folder "$share/$pupil_a" --out "$out" >/dev/null 2>&1 ||
    rc=$?
  [ $rc = 2 ] || fail "the worksheets' --out $out was not refused (status $rc)"
done
[ "$(stat -c '%i %s %a %Y' "$lock")" = "$lock_before" ] || fail "the lock file was changed"
[ ! -e "$lock.csv" ] && [ ! -e "$share/$pupil_a/.ZOLV.Lock" ] || fail "--out left a file"

# The teacher's report over all of it: whole, each pupil's drills credited to that pupil alone,
# every drill there, the links named and not followed.
rm -f "$reports/Итоги.html" "$reports/Итоги.csv"
as "$teacher" "$bin/tallyquin-report-launch" >"$work/report2.out" 2>"$work/report2.err" ||
  { cat "$work/report2.err" >&2; fail "the teacher's launcher failed beside the pupils' links"; }
page="$reports/Итоги.html" table="$work/table.csv"
tr -d '\r' <"$reports/Итоги.csv" >"$table"
grep -q '^"Ann",' "$table" && fail "the planted link was credited to Ann"
grep -q '>Ann<' "$page" && fail "the page shows a pupil Ann"
for pair in "Anna:$pupil_a:2" "Boris:$pupil_b:1" "Dora:$pupil_d:1"; do
  IFS=: read -r name user rows <<<"$pair"
  [ "$(grep -c "^\"$name\"," "$table")" = "$rows" ] ||
    fail "the table has not $rows rows of $name: $(grep -c "^\"$name\"," "$table")"
  grep "^\"$name\"," "$table" | grep -vq ",\"$share/$user\"\$" &&
    fail "a row of $name is credited to another folder: $(grep "^\"$name\"," "$table")"
done
[ "$(grep -c '^"' "$table")" = 4 ] || fail "the table holds other rows: $(cat "$table")"
for named in "$share/$pupil_a/Ann.xls" "$share/zz" "$share/zzhome"; do
  grep -qF "$named" "$page" || fail "the page does not name $named"
done
grep -qF "$work/home/$teacher</b>" "$page" && fail "the page lists the teacher's home as a folder"

# «Работа над ошибками» from the teacher's menu: a sheet of each pupil's own wrong problems, in
# the teacher's own folder, the key beside it; the planted link credits nothing to Ann, and
# nothing is written into a pupil's folder.
snapshot >"$work/before"
as "$teacher" "$bin/tallyquin-mistakes-launch" >"$work/mistakes.out" 2>"$work/mistakes.err" ||
  { cat "$work/mistakes.err" >&2; fail "the teacher's mistakes launcher failed"; }
snapshot >"$work/after"
diff -u "$work/before" "$work/after" || fail "the mistakes sheets changed the pupils' folders"
mistakes="$work/home/$teacher/Tallyquin/Работа над ошибками.pdf"
[ -f "$mistakes" ] && [ -f "${mistakes%.pdf} — ответы.pdf" ] ||
  fail "no mistakes sheets and key apart: $(cat "$work/mistakes.out" "$work/mistakes.err")"
pdftotext -layout "$mistakes" "$work/mistakes.txt"
[ "$(grep -c 'Работа над ошибками' "$work/mistakes.txt")" = 3 ] ||
  fail "not three mistakes sheets: $(grep 'Фамилия' "$work/mistakes.txt")"
for name in Anna Boris Dora; do
  grep -q "Фамилия, имя: *$name\b" "$work/mistakes.txt" || fail "no mistakes sheet of $name"
done
grep -q "Фамилия, имя: *Ann *$" "$work/mistakes.txt" && fail "a mistakes sheet of the planted Ann"
[ "$(cat "$work/home/$teacher/opened")" = "$mistakes" ] || fail "the mistakes sheets were not opened"

# A report folder that is one of the class's folders is refused before anything is written.
printf 'report-folder = %s/%%u\n' "$share" >>"$conf"
mkdir -p "$share/$teacher" && chown "$teacher:$teachers" "$share/$teacher"
as "$teacher" "$bin/tallyquin-report-launch" >/dev/null 2>"$work/refused.err" &&
  fail "the teacher's launcher wrote the report into a class folder"
grep -q 'одна из папок класса' "$work/refused.err" || fail "refusal said: $(cat "$work/refused.err")"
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
grep -q "Boris\|Dora\|$pupil_b\|$pupil_d" "$own" && fail "the pupil's page shows something of another pupil"
table="${own%.html}.csv"
[ "$(grep -c '^"Anna",' "$table")" = 2 ] || fail "the pupil's table holds not Anna's two rows"
grep -q 'Boris\|Dora' "$table" && fail "the pupil's table holds another pupil's rows"
[ "$(cat "$work/home/$pupil_a/opened")" = "$own" ] || fail "the pupil's page was not opened"

echo "four users: each pupil's row in the pupil's own folder, unreadable to the other; the teacher's report shows both, in the report folder; a linked pupil folder refused, a planted card link, links in the share, a reader's lock and --out at the lock file neither cheat nor stop the class; the teacher's sheets of each pupil's own mistakes; a pupil's own page shows that pupil alone"
