#!/usr/bin/env bash
# check_deb.sh BUILD_DIR: builds the .deb from BUILD_DIR with CPack, checks it with lintian
# (down to its informational tags), unpacks it into an empty root and checks what it holds:
# exactly the program, its launcher, the menu entry and the icon (the SVG and PNGs at three
# sizes), the class report and the worksheets, each with its launcher and entry, the launchers'
# common part and their conffile, the manual pages, the guide's pages, the copyright file, the
# changelog, the AppStream metainfo and one lintian override (a false spelling hit in code); the
# Qt libraries among its dependencies; entries that validate, start the launchers and name the
# icon; metainfo that validates strictly and tells the whole package; pages that render and name
# the guide; a launcher that starts the program in ~/Tallyquin, making the folder for the user
# alone when missing; the unpacked program itself started by the entry's command; and the
# report's entry writing the report over ~/Tallyquin into the teacher's report folder and
# opening it.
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

# Debian's own checks, down to the informational tags (the binaries built with Debian's
# hardening flags and stripped as Debian strips them). The one error left is the maintainer's
# address, which the project does not have yet: it stands in the Maintainer field and in the
# changelog's sign-off line.
lintian --allow-root -L '>=info' --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
grep -q '^E: tallyquin: bogus-mail-host Maintainer' "$work/lintian" ||
  { cat "$work/lintian" >&2; fail "lintian did not check the package (or the address is fixed: drop it here)"; }
# The override of a spelling hit in machine code may find nothing to override after another
# build: its unused-override tag is the same false hit.
grep -vE '^E: tallyquin: (bogus-mail-host Maintainer|bogus-mail-host-in-debian-changelog) tallyquin@localhost' \
  "$work/lintian" | grep -vE '^I: tallyquin: unused-override spelling-error-in-binary wtH with ' |
  grep -E '^[EWIXP]:' && { cat "$work/lintian" >&2; fail "lintian reports the above"; }

# The file list, exactly.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
cat >"$work/want" <<'LIST'
etc/tallyquin/tallyquin.conf
usr/bin/tallyquin
usr/bin/tallyquin-launch
usr/bin/tallyquin-mistakes-launch
usr/bin/tallyquin-report
usr/bin/tallyquin-report-launch
usr/bin/tallyquin-results-launch
usr/bin/tallyquin-sheet
usr/bin/tallyquin-sheet-launch
usr/share/applications/tallyquin-mistakes.desktop
usr/share/applications/tallyquin-report.desktop
usr/share/applications/tallyquin-results.desktop
usr/share/applications/tallyquin-sheet.desktop
usr/share/applications/tallyquin.desktop
usr/share/doc-base/tallyquin-pupil-and-teacher
usr/share/doc-base/tallyquin-setting-up-a-class
usr/share/doc/tallyquin/changelog.gz
usr/share/doc/tallyquin/copyright
usr/share/doc/tallyquin/pupil-and-teacher.html
usr/share/doc/tallyquin/setting-up-a-class.html
usr/share/icons/hicolor/128x128/apps/tallyquin.png
usr/share/icons/hicolor/48x48/apps/tallyquin.png
usr/share/icons/hicolor/64x64/apps/tallyquin.png
usr/share/icons/hicolor/scalable/apps/tallyquin.svg
usr/share/lintian/overrides/tallyquin
usr/share/man/man1/tallyquin-launch.1.gz
usr/share/man/man1/tallyquin-mistakes-launch.1.gz
usr/share/man/man1/tallyquin-report-launch.1.gz
usr/share/man/man1/tallyquin-report.1.gz
usr/share/man/man1/tallyquin-results-launch.1.gz
usr/share/man/man1/tallyquin-sheet-launch.1.gz
usr/share/man/man1/tallyquin-sheet.1.gz
usr/share/man/man1/tallyquin.1.gz
usr/share/metainfo/localhost.tallyquin.tallyquin.metainfo.xml
usr/share/tallyquin/launch-conf.sh
LIST
diff -u "$work/want" "$work/files" || fail "the package's files differ from the list"

# Dependencies.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libgmp10 qt6-translations-l10n; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# The second start needs no network library.
! grep -q libqt6network <<<"$depends" || fail "Depends names Qt Network: $depends"
[ "$(dpkg-deb -f "$deb" Package)" = tallyquin ] || fail "package name"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/tallyquin/tallyquin.conf ||
  fail "/etc/tallyquin/tallyquin.conf is not a conffile"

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

# The metainfo, for software centres, checked as strictly as the validator checks, addresses
# fetched (it holds none, so this needs no network); it tells of every menu entry and program
# the package has, in Russian too.
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --pedantic "${metainfo[@]}" >"$work/appstream" 2>&1 ||
  { cat "$work/appstream" >&2; fail "the AppStream metainfo does not validate"; }
python3 - "${metainfo[0]}" "$root" <<'PY' || fail "the metainfo does not tell the whole package"
import os, sys, xml.etree.ElementTree as ET
meta, root = sys.argv[1], sys.argv[2]
c = ET.parse(meta).getroot()
lang = "{http://www.w3.org/XML/1998/namespace}lang"
problems = []
entries = sorted(e.text for e in c.findall("launchable[@type='desktop-id']"))
shipped = sorted(os.listdir(os.path.join(root, "usr/share/applications")))
if entries != shipped:
    problems.append(f"launchables {entries}, menu entries {shipped}")
binaries = sorted(b.text for b in c.findall("provides/binary"))
programs = sorted(os.listdir(os.path.join(root, "usr/bin")))
if binaries != programs:
    problems.append(f"binaries {binaries}, programs {programs}")
for tag in ("name", "summary"):
    if not [e for e in c.findall(tag) if e.get(lang) == "ru" and "устн" in e.text]:
        problems.append(f"no Russian {tag}")
russian = [e for e in c.findall("description/p") if e.get(lang) == "ru"]
if len(russian) != len(c.findall("description/p")) - len(russian):
    problems.append("not every paragraph of the description has its Russian one")
if c.find("supports/control") is None or c.find("supports/control").text != "keyboard":
    problems.append("keyboard control not told")
notes = " ".join("".join(p.itertext()) for p in c.findall("releases/release/description/p"))
if "worksheets" not in notes or "листы заданий" not in notes:
    problems.append(f"the release names no worksheets: {notes}")
if c.find("screenshots") is not None:
    problems.append("a screenshot without a real address")
if problems:
    sys.exit("; ".join(problems))
PY
zcat "$root/usr/share/doc/tallyquin/changelog.gz" | sed -n '1,/^ --/p' | grep -q worksheets ||
  fail "the changelog's last entry names no worksheets"

# The manual pages, each rendered without a warning.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/page.err" ||
    fail "man cannot render $page"
  [ ! -s "$work/page.err" ] || { cat "$work/page.err" >&2; fail "man warns on $page"; }
  name=$(basename "$page" .1.gz)
  grep -q "^NAME" "$work/page" && grep -q "$name" "$work/page" || fail "$page renders no NAME"
  # Each page names the guide, and what it names is in the package.
  for guide in pupil-and-teacher setting-up-a-class; do
    grep -q "/usr/share/doc/tallyquin/$guide.html" "$work/page" || fail "$page does not name $guide"
  done
done
# The guide: pages a browser opens, the Russian one for the pupil and the teacher.
for guide in pupil-and-teacher:ru:Настройки setting-up-a-class:en:teachers; do
  IFS=: read -r name lang word <<<"$guide"
  file="$root/usr/share/doc/tallyquin/$name.html"
  grep -q "^<html lang=\"$lang\">" "$file" && grep -q "$word" "$file" ||
    fail "the guide $name.html is not the README's part"
done

entry="$root/usr/share/applications/tallyquin.desktop"
desktop-file-validate "$entry" || fail "the menu entry does not validate"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Name)" = Tallyquin ] || fail "entry Name: $(value Name)"
[[ ";$(value Categories)" == *";Education;"* ]] || fail "entry Categories: $(value Categories)"
[[ "$(value 'Comment\[ru\]')" == *"устного счёта"* ]] ||
  fail "entry Comment[ru] is not the Russian one: $(value 'Comment\[ru\]')"
for key in 'Name\[ru\]' 'GenericName\[ru\]'; do
  [ -n "$(value "$key")" ] || fail "entry lacks $key"
done
exec_name=$(value Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "entry Exec names no installed program: $exec_name"
icon=$(value Icon)
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "entry Icon $icon not there"
python3 - "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" <<'PY' || fail "icon is no SVG"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
PY
# The fixed sizes: a PNG of its folder's size, drawn (not one colour throughout).
for size in 48 64 128; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  python3 - "$png" "$size" <<'PY' || fail "$png is not the icon at $size px"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG"
width, height = struct.unpack(">II", data[16:24])
size = int(sys.argv[2])
assert (width, height) == (size, size), (width, height)
chunks, at = b"", 8
while at < len(data):
    n, kind = struct.unpack(">I4s", data[at:at + 8])
    if kind == b"IDAT":
        chunks += data[at + 8:at + 8 + n]
    at += 12 + n
assert len(set(zlib.decompress(chunks))) > 8, "one colour throughout"
PY
done

# The launcher, from a copy of the unpacked tree whose program is a stand-in that reports where
# it was started, with the shipped conffile (all defaults).
cp -a "$root" "$work/standin"
printf '#!/bin/sh\npwd\nstat -c %%a .\n' >"$work/standin/usr/bin/tallyquin"
mkdir -p "$work/home"
ln -s "$work/standin/usr/bin/tallyquin-launch" "$work/link-to-launch"
export TALLYQUIN_CONF="$root/etc/tallyquin/tallyquin.conf"
for run in first again through-link; do
  launcher="$work/standin/usr/bin/tallyquin-launch"
  [ $run = through-link ] && launcher="$work/link-to-launch"
  started=$(cd / && HOME="$work/home" QT_QPA_PLATFORM=offscreen "$launcher")
  [ "$started" = "$work/home/Tallyquin
700" ] || fail "launcher ($run) started the program in: $started"
done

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

# The second entry, "Итоги класса": its command writes the report over ~/Tallyquin with the
# unpacked program into ~/Итоги Tallyquin, made for the teacher alone, and opens the page (a
# stand-in xdg-open records what it was given).
entry="$root/usr/share/applications/tallyquin-report.desktop"
desktop-file-validate "$entry" || fail "the report's menu entry does not validate"
[ "$(value 'Name\[ru\]')" = "Итоги класса" ] || fail "report entry Name[ru]: $(value 'Name\[ru\]')"
for key in 'GenericName\[ru\]' 'Comment\[ru\]'; do
  [ -n "$(value "$key")" ] || fail "report entry lacks $key"
done
[ "$(value Icon)" = "$icon" ] || fail "report entry Icon: $(value Icon)"
exec_name=$(value Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "report entry Exec names no installed program: $exec_name"
mkdir -p "$work/teacher/Tallyquin" "$work/opener"
printf '#!/bin/sh\necho "$1" >"%s/opened"\n' "$work" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
HOME="$work/teacher" PATH="$work/opener:$PATH" QT_QPA_PLATFORM=offscreen "$root/usr/bin/$exec_name" \
  >"$work/report.log" 2>&1 ||
  { cat "$work/report.log" >&2; fail "the report entry failed"; }
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
reports="$work/teacher/Итоги Tallyquin"
[ -f "$reports/Итоги.html" ] && [ -f "$reports/Итоги.csv" ] ||
  fail "the report entry wrote no report into ~/Итоги Tallyquin"
[ "$(stat -c %a "$reports")" = 700 ] || fail "the report folder is $(stat -c %a "$reports")"
[ -z "$(ls -A "$work/teacher/Tallyquin")" ] || fail "the report entry wrote into ~/Tallyquin"
[ "$(cat "$work/opened" 2>/dev/null)" = "$reports/Итоги.html" ] ||
  fail "the report entry did not open the page: $(cat "$work/opened" 2>/dev/null)"

# The entry «Мои результаты»: its command writes the page of ~/Tallyquin alone into
# $XDG_CACHE_HOME/tallyquin, made for the user alone, never into ~/Tallyquin, and opens it.
entry="$root/usr/share/applications/tallyquin-results.desktop"
desktop-file-validate "$entry" || fail "the results' menu entry does not validate"
[ "$(value 'Name\[ru\]')" = "Мои результаты" ] || fail "results entry Name[ru]: $(value 'Name\[ru\]')"
exec_name=$(value Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "results entry Exec names no installed program: $exec_name"
rm -f "$work/opened"
HOME="$work/teacher" XDG_CACHE_HOME="$work/cache" PATH="$work/opener:$PATH" \
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/$exec_name" >"$work/results.log" 2>&1 ||
  { cat "$work/results.log" >&2; fail "the results entry failed"; }
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
own="$work/cache/tallyquin/Мои результаты.html"
[ -f "$own" ] || fail "the results entry wrote no page $own"
[ "$(stat -c %a "$work/cache/tallyquin")" = 700 ] ||
  fail "the results' folder is $(stat -c %a "$work/cache/tallyquin")"
[ -z "$(ls -A "$work/teacher/Tallyquin")" ] || fail "the results entry wrote into ~/Tallyquin"
[ "$(cat "$work/opened" 2>/dev/null)" = "$own" ] ||
  fail "the results entry did not open the page: $(cat "$work/opened" 2>/dev/null)"

# The third entry, "Листы заданий": its command writes the worksheets for the teacher's folder
# (~/Tallyquin, with no report-folder set) with the unpacked program and opens them.
entry="$root/usr/share/applications/tallyquin-sheet.desktop"
desktop-file-validate "$entry" || fail "the sheets' menu entry does not validate"
[ "$(value 'Name\[ru\]')" = "Листы заданий" ] || fail "sheet entry Name[ru]: $(value 'Name\[ru\]')"
exec_name=$(value Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "sheet entry Exec names no installed program: $exec_name"
rm -f "$work/opened"
HOME="$work/teacher" PATH="$work/opener:$PATH" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/$exec_name" >"$work/sheet.log" 2>&1 ||
  { cat "$work/sheet.log" >&2; fail "the sheet entry failed"; }
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
[ "$(cat "$work/opened" 2>/dev/null)" = "$work/teacher/Tallyquin/Листы заданий.pdf" ] ||
  fail "the sheet entry did not open the sheets: $(cat "$work/opened" 2>/dev/null)"
head -c 5 "$work/teacher/Tallyquin/Листы заданий.pdf" | grep -q '%PDF-' || fail "no PDF written"

# The fourth entry, "Работа над ошибками": its command runs the unpacked report and sheets over
# ~/Tallyquin; with no pupil's mistakes there it says so, ends with status 1 and writes nothing.
entry="$root/usr/share/applications/tallyquin-mistakes.desktop"
desktop-file-validate "$entry" || fail "the mistakes' menu entry does not validate"
[ "$(value 'Name\[ru\]')" = "Работа над ошибками" ] || fail "mistakes entry Name[ru]: $(value 'Name\[ru\]')"
exec_name=$(value Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "mistakes entry Exec names no installed program: $exec_name"
status=0
HOME="$work/teacher" PATH="$work/opener:$PATH" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/$exec_name" >"$work/mistakes.log" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q 'нет неверных ответов' "$work/mistakes.log" ||
  { cat "$work/mistakes.log" >&2; fail "the mistakes entry over no mistakes ended with $status"; }
[ ! -e "$work/teacher/Tallyquin/Работа над ошибками.pdf" ] || fail "the mistakes entry wrote a PDF of nothing"

echo "package $(basename "$deb"): lintian, files, dependencies, entries, metainfo, pages, icon and launchers as they should be"
