#!/usr/bin/env bash
# teacher_day_test.sh BUILD_DIR: a teacher's day with the class of "Setting up a class", as local
# users made for the test and removed afterwards whatever happens: two pupils who both sign in
# as "Petya", a teacher, and a teacher added to the teachers' group since the last login. The
# launchers are the installed ones; the program beside them is the script driver (the window's
# own code, run from a script), so that the window runs without a display. Checks:
# - the teacher's «Tallyquin» runs in the class's settings folder, and what it saves there is
#   the class's settings, readable by the pupils and by no pupil writable;
# - with class-settings = each-start a pupil's start puts that settings line in place and keeps
#   the pupil's name line; a damaged class file leaves the pupil's file alone, and says so;
# - the newly added teacher is told that membership counts from the next login;
# - the report shows the two logins' "Petya" as two pupils, on the page and in the table;
# - «Листы заданий» gives one sheet per pupil, each headed with the name, and the key in its
#   own file.
# Needs root (useradd); skipped otherwise.
. "$(dirname "$0")/class_test_rig.sh"
teachers="tqdteach$tag"
pupil_a="tqdpupa$tag" pupil_b="tqdpupb$tag" pupil_c="tqdpupc$tag"
teacher="tqdteacher$tag" newcomer="tqdnew$tag"
make_class "$teachers" "$pupil_a" "$pupil_b" "$pupil_c" "$teacher" "$newcomer"
usermod -a -G "$teachers" "$teacher"
usermod -a -G "$teachers" "$newcomer"

# The share and the class's settings folder beside it, as the recipe makes them.
share="$work/srv/tallyquin"
class="$work/srv/tallyquin-class"
mkdir -p "$share"
chown "root:$teachers" "$share"
chmod 3753 "$share"
install -d -o root -g "$teachers" -m 2775 "$class"
conf="$work/tallyquin.conf"
cat >"$conf" <<CONF
pupil-folder = $share/%u
class-folders = $share/%u
teacher-group = $teachers
class-settings-folder = $class
class-settings = each-start
sheet-title = Контрольная 5А
CONF
chmod 644 "$conf"

# as_before_login USER COMMAND...: as USER, with the groups of a login made before the user was
# added to the teachers' group.
as_before_login() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --clear-groups \
    env -i HOME="$work/home/$user" PATH="/usr/bin:/bin" TALLYQUIN_CONF="$conf" \
    QT_QPA_PLATFORM=offscreen "$@"
}
bytes() { od -An -c "$1" | tr -s ' \n' ' '; }

# Both pupils sign in as Petya, drill, and save settings of their own (line 2: Petya). There is
# no class's settings file yet: each start says so and leaves the pupil's file alone.
drill="$here/../tests/scripts/card_worked_example.script"
{ sed "s/^reply Owl\$/reply Petya/" "$drill"; echo "click Command1"; } >"$work/petya.script"
for user in "$pupil_a" "$pupil_b"; do
  as "$user" "$bin/tallyquin-launch" <"$work/petya.script" >"$work/$user.transcript" 2>"$work/$user.err" ||
    { cat "$work/$user.err" >&2; fail "$user's first start failed"; }
  grep -qF "$class/zolv.cfg: the class's settings file cannot be read; the pupil's settings are left as they are" \
    "$work/$user.err" || fail "$user's start without a class's file said: $(cat "$work/$user.err")"
  [ -f "$share/$user/Petya.xls" ] || fail "no card of Petya in $user's folder"
  [ "$(bytes "$share/$user/zolv.cfg")" = "$(printf 'fhnfee\r\nPetya\r\n' | od -An -c | tr -s ' \n' ' ')" ] ||
    fail "$user's own settings are $(bytes "$share/$user/zolv.cfg")"
done

# The teacher's «Tallyquin»: the window in the class's settings folder; a save there makes the
# class's settings: 3 digits, 5 pairs, 20 problems, 2 places, minus, no division.
cat >"$work/teacher.script" <<'SCRIPT'
type Text5 3
tab
type Text6 5
tab
type Text7 20
tab
type Text1 2
check Check2 1
check Check3 0
click Command1
SCRIPT
as "$teacher" "$bin/tallyquin-launch" <"$work/teacher.script" >"$work/teacher.transcript" 2>"$work/teacher.err" ||
  { cat "$work/teacher.err" >&2; fail "the teacher's start failed"; }
want=$(printf 'gixfed\r\nvusk\r\n' | od -An -c | tr -s ' \n' ' ')
[ "$(bytes "$class/zolv.cfg")" = "$want" ] || fail "the class's settings are $(bytes "$class/zolv.cfg" 2>&1)"
[ "$(stat -c '%U %G %a' "$class/zolv.cfg")" = "$teacher $teachers 644" ] ||
  fail "the class's settings file is $(stat -c '%U %G %a' "$class/zolv.cfg")"
[ -z "$(ls -A "$work/home/$teacher")" ] || fail "the teacher's window wrote into the home: $(ls -A "$work/home/$teacher")"
as "$pupil_a" cat "$class/zolv.cfg" >/dev/null || fail "a pupil cannot read the class's settings"
as "$pupil_a" sh -c "printf x >'$class/zolv.cfg'" 2>/dev/null && fail "a pupil could write the class's settings"
as "$pupil_a" sh -c "printf x >'$class/other'" 2>/dev/null && fail "a pupil could write into the class's settings folder"

# Each pupil's next start: the class's line in place, the pupil's name kept; the window loads
# them (the driver's transcript shows what the load set before any command).
for user in "$pupil_a" "$pupil_b"; do
  echo state | as "$user" "$bin/tallyquin-launch" >"$work/$user.next" 2>"$work/$user.err" ||
    { cat "$work/$user.err" >&2; fail "$user's next start failed"; }
  [ ! -s "$work/$user.err" ] || fail "$user's next start said: $(cat "$work/$user.err")"
  [ "$(bytes "$share/$user/zolv.cfg")" = "$(printf 'gixfed\r\nPetya\r\n' | od -An -c | tr -s ' \n' ' ')" ] ||
    fail "$user's settings after the start are $(bytes "$share/$user/zolv.cfg")"
  [ "$(stat -c '%U %G %a' "$share/$user/zolv.cfg")" = "$user $teachers 640" ] ||
    fail "$user's settings file is $(stat -c '%U %G %a' "$share/$user/zolv.cfg")"
  for shown in 'Text5 "3"' 'Text6 "5"' 'Text7 "20"' 'Text1 "2"' 'tag "Petya"'; do
    grep -q "$shown" "$work/$user.next" || fail "$user's window did not load [$shown]: $(head -20 "$work/$user.next")"
  done
  [ -z "$(find "$share/$user" -name '.zolv.cfg.*')" ] || fail "a new file was left in $user's folder"
done

# «Листы заданий»: one sheet per pupil, headed with the name (and the login, the name being
# shared), in the class's settings (20 problems) and with the conf's title; the key apart.
as "$teacher" "$bin/tallyquin-sheet-launch" >/dev/null 2>"$work/sheet.err" ||
  { cat "$work/sheet.err" >&2; fail "the sheets' launcher failed"; }
sheets="$work/home/$teacher/Tallyquin/Листы заданий.pdf"
key="$work/home/$teacher/Tallyquin/Листы заданий — ответы.pdf"
[ "$(cat "$work/home/$teacher/opened")" = "$sheets" ] || fail "the sheets were not opened"
[ -s "$key" ] || fail "no key beside the sheets"
pdftotext -layout "$sheets" "$work/sheets.txt"
[ "$(pdfinfo "$sheets" | awk '/^Pages:/ { print $2 }')" = 2 ] ||
  fail "the sheets are not two pages: $(pdfinfo "$sheets" | grep Pages)"
for user in "$pupil_a" "$pupil_b"; do
  grep -qF "Petya ($user)" "$work/sheets.txt" || fail "no sheet headed Petya ($user)"
done
grep -qF "Контрольная 5А" "$work/sheets.txt" || fail "the sheets lack the conf's title"
[ "$(grep -c "из 20" "$work/sheets.txt")" = 2 ] || fail "the sheets are not of the class's 20 problems"
grep -q "Ответ" "$work/sheets.txt" && fail "the key is among the sheets"
pdftotext "$key" - | grep -qF "Petya ($pupil_b)" || fail "the key has no variant of Petya ($pupil_b)"

# A damaged class's file (cut short): the pupil's file is left as it is, and the launcher says so.
as "$teacher" sh -c "printf 'gix' >'$class/zolv.cfg.new' && mv '$class/zolv.cfg.new' '$class/zolv.cfg'"
before=$(bytes "$share/$pupil_a/zolv.cfg")
echo state | as "$pupil_a" "$bin/tallyquin-launch" >/dev/null 2>"$work/damaged.err" ||
  fail "the start with a damaged class's file failed: $(cat "$work/damaged.err")"
grep -qF "$class/zolv.cfg: not a settings file" "$work/damaged.err" ||
  fail "a damaged class's file was not told: $(cat "$work/damaged.err")"
[ "$(bytes "$share/$pupil_a/zolv.cfg")" = "$before" ] || fail "a damaged class's file changed the pupil's"

# The teacher added since the last login: told, and nothing made in the share.
for launcher in tallyquin-launch tallyquin-report-launch; do
  status=0
  as_before_login "$newcomer" "$bin/$launcher" </dev/null >/dev/null 2>"$work/new.err" || status=$?
  [ $status = 1 ] || fail "$launcher for a teacher not yet in the group: status $status"
  grep -qF "$launcher: not yet in the group $teachers: membership counts from the next login" \
    "$work/new.err" || fail "$launcher for a teacher not yet in the group said: $(cat "$work/new.err")"
done
[ ! -e "$share/$newcomer" ] || fail "a folder was made in the share for the new teacher"

# The report: the two logins' Petya are two pupils, each with the login, in the page and table.
as "$teacher" "$bin/tallyquin-report-launch" >/dev/null 2>"$work/report.err" ||
  { cat "$work/report.err" >&2; fail "the report failed"; }
reports="$work/home/$teacher/Итоги Tallyquin"
for user in "$pupil_a" "$pupil_b"; do
  grep -qF "<section class=\"pupil\" id=\"p-Petya@$user\">" "$reports/Итоги.html" ||
    fail "the page has no section of $user's Petya"
  grep -qF "Petya <span class=\"login\">($user)</span>" "$reports/Итоги.html" ||
    fail "the page does not show $user's login beside Petya"
  [ "$(grep -c "^\"Petya\",.*,\"$share/$user\"\$" <(tr -d '\r' <"$reports/Итоги.csv"))" = 1 ] ||
    fail "the table has not one row of $user's Petya"
done
# class-settings = new: a folder without a settings file starts with the class's line (and
# "vusk"); once the pupil has saved settings of their own, those stay.
as "$teacher" "$bin/tallyquin-launch" <"$work/teacher.script" >/dev/null 2>&1 ||
  fail "the teacher's second save failed"
sed 's/^class-settings = each-start$/class-settings = new/' "$conf" >"$work/new.conf"
chmod 644 "$work/new.conf"
conf="$work/new.conf"
echo state | as "$pupil_c" "$bin/tallyquin-launch" >/dev/null 2>"$work/c.err" ||
  fail "the new pupil's start failed: $(cat "$work/c.err")"
[ "$(bytes "$share/$pupil_c/zolv.cfg")" = "$want" ] ||
  fail "the new pupil's settings are $(bytes "$share/$pupil_c/zolv.cfg" 2>&1)"
printf 'type Text5 1\ntab\nclick Command1\n' | as "$pupil_c" "$bin/tallyquin-launch" >/dev/null 2>&1 ||
  fail "the new pupil's save failed"
own=$(bytes "$share/$pupil_c/zolv.cfg")
[ "$own" != "$want" ] || fail "the new pupil's save changed nothing"
echo state | as "$pupil_c" "$bin/tallyquin-launch" >/dev/null 2>&1 || fail "the new pupil's next start failed"
[ "$(bytes "$share/$pupil_c/zolv.cfg")" = "$own" ] || fail "under new, a pupil's own settings were replaced"
echo "teacher's day: the class's settings saved by the teacher reached the pupils, names kept"
