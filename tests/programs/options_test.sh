#!/usr/bin/env bash
# options_test.sh BUILD_DIR VERSION: every program and launcher, installed from BUILD_DIR into an
# empty root, answers --help and --version with no display and no environment at all; the
# window's program without a display ends with one line and status 1 instead of aborting.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$work/root/usr/bin"
cp "$build/tallyquin-script" "$bin/"

# bare PROGRAM ARG...: runs it with an empty environment (no display, no HOME), in an empty
# folder; its output goes to out and err, its status to status.
bare() {
  mkdir -p "$work/cwd"
  local s=0
  (cd "$work/cwd" && env -i "$@" >"$work/out" 2>"$work/err") || s=$?
  status=$s
}

for program in tallyquin tallyquin-script tallyquin-report tallyquin-sheet tallyquin-launch \
  tallyquin-report-launch tallyquin-sheet-launch; do
  bare "$bin/$program" --version
  [ "$status" = 0 ] || fail "$program --version: status $status: $(cat "$work/err")"
  [ "$(head -n1 "$work/out")" = "$program $version" ] ||
    fail "$program --version printed: $(head -n1 "$work/out")"
  grep -q 'GPL-3.0-or-later' "$work/out" || fail "$program --version names no licence"
  [ ! -s "$work/err" ] || fail "$program --version wrote to standard error: $(cat "$work/err")"

  bare "$bin/$program" --help
  [ "$status" = 0 ] || fail "$program --help: status $status: $(cat "$work/err")"
  [[ "$(head -n1 "$work/out")" == "usage: $program "* ]] ||
    fail "$program --help printed: $(head -n1 "$work/out")"
  grep -q -- '--version' "$work/out" || fail "$program --help does not name --version"
  [ ! -s "$work/err" ] || fail "$program --help wrote to standard error: $(cat "$work/err")"
  # Neither answer leaves a file behind (the driver and the program take their folder only
  # when they run).
  [ -z "$(ls -A "$work/cwd")" ] || fail "$program left files: $(ls -A "$work/cwd")"
done

# The window's program with no display: one line, status 1, and no window attempted (Qt
# would abort). An empty DISPLAY is no display either.
for env in "" "DISPLAY=" "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM="; do
  # shellcheck disable=SC2086
  bare $env "$bin/tallyquin"
  [ "$status" = 1 ] || fail "tallyquin with no display [$env]: status $status"
  [ ! -s "$work/out" ] || fail "tallyquin with no display [$env] wrote: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q 'no display' "$work/err" ||
    fail "tallyquin with no display [$env] said: $(cat "$work/err")"
done

# --message takes exactly one text (status 2 with the usage otherwise), and needs a display
# as the window does.
for args in "--message" "--message one two"; do
  # shellcheck disable=SC2086
  bare "$bin/tallyquin" $args
  [ "$status" = 2 ] && grep -q "usage: tallyquin" "$work/err" ||
    fail "tallyquin $args: status $status: $(cat "$work/err")"
done
bare "$bin/tallyquin" --message "нет программы"
[ "$status" = 1 ] && grep -q 'no display' "$work/err" ||
  fail "tallyquin --message with no display: status $status: $(cat "$work/err")"

# A platform named in the environment or by Qt's option is a display: the window opens.
for start in "QT_QPA_PLATFORM=offscreen $bin/tallyquin" "$bin/tallyquin -platform offscreen" \
  "$bin/tallyquin --platform offscreen"; do
  # shellcheck disable=SC2086
  (cd "$work/cwd" && exec env -i $start >"$work/out" 2>&1) &
  pid=$!
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "[$start] did not keep running: $(cat "$work/out")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done

# An argument a launcher does not take is refused with its usage.
for program in tallyquin-launch tallyquin-report-launch tallyquin-sheet-launch; do
  bare "$bin/$program" --bogus
  [ "$status" = 2 ] || fail "$program --bogus: status $status"
  grep -q "usage: $program" "$work/err" || fail "$program --bogus: $(cat "$work/err")"
done
echo "every program answers --help and --version without a display; tallyquin with none says so"
