# class_test_rig.sh: the set-up the tests of a class with real local users share, sourced by
# class_folders_test.sh and teacher_day_test.sh with the build folder as $1. It needs root
# (useradd) and ends the test as skipped otherwise. It gives:
# - $build, $here (this folder), $work (a folder of the test's own, 755) and $tag (unique to the
#   run, for the names of users and groups);
# - the programs installed into $work/root, in $bin; the pupils' program is the script driver
#   (the window's own code, run from a script), so that the window runs without a display;
# - an xdg-open in $work/opener that writes what it opens into $HOME/opened;
# - fail TEXT; make_class GROUP USER...: the teachers' group and the users, each with a home
#   folder of its own, all removed at the end whatever happens; as USER COMMAND...: COMMAND as
#   USER with that user's groups, home and a bare environment, reading the file $conf.
set -euo pipefail
build=$(cd "$1" && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: making users needs root"; exit 77; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
umask 022
work=$(mktemp -d)
chmod 755 "$work"
tag=$$
made_users=()
made_group=
cleanup() {
  for user in "${made_users[@]}"; do userdel "$user" 2>/dev/null || true; done
  [ -z "$made_group" ] || groupdel "$made_group" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$work/root/usr/bin"
cp "$build/tallyquin-script" "$bin/tallyquin-script"
printf '#!/bin/sh\nexec "%s/tallyquin-script"\n' "$bin" >"$bin/tallyquin"
mkdir "$work/opener"
printf '#!/bin/sh\necho "$1" >"$HOME/opened"\n' >"$work/opener/xdg-open"
chmod 755 "$bin/tallyquin" "$work/opener/xdg-open"

make_class() {
  local group=$1 user try
  shift
  # Another run beside this one may hold the user database's lock for a moment.
  for try in 1 2 3 4 5 6 7 8 9 10; do
    groupadd "$group" && break
    [ $try -lt 10 ] || fail "groupadd failed"
    sleep 1
  done
  made_group=$group
  for user in "$@"; do
    for try in 1 2 3 4 5 6 7 8 9 10; do
      useradd --no-create-home --home-dir "$work/home/$user" --shell /usr/sbin/nologin "$user" &&
        break
      [ $try -lt 10 ] || fail "useradd $user failed"
      sleep 1
    done
    made_users+=("$user")
    mkdir -p "$work/home/$user"
    chown "$user:" "$work/home/$user"
    chmod 700 "$work/home/$user"
  done
}

as() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="$work/home/$user" PATH="$work/opener:/usr/bin:/bin" TALLYQUIN_CONF="$conf" \
    QT_QPA_PLATFORM=offscreen "$@"
}
