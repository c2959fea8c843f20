#!/usr/bin/env bash
# setup_sh_test.sh SOURCE_DIR: scripts/setup.sh against apt's and dpkg's state in a folder of
# its own (a copy of the machine's package list, fresh lock files, named by an APT_CONFIG file),
# with a stand-in apt-get that records what it was asked to install. The machine's own locks
# and packages are never touched.
# - Which packages count as missing: one absent or with only its configuration left does; one
#   whose set-up is unfinished or whose triggers are pending does not.
# - While a small holder keeps each lock in turn, setup says that it waits for the other install
#   and runs apt only once the lock is free.
# - With nothing missing it ends at once, held lock or not, and runs no apt.
set -euo pipefail
src=$(cd "$1" && pwd)
command -v python3 >/dev/null && command -v apt-config >/dev/null && [ -r /proc/locks ] ||
  { echo "SKIP: needs python3, apt-config and /proc/locks"; exit 77; }
work=$(mktemp -d)
holder=
cleanup() {
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/admin" "$work/lists" "$work/bin"
touch "$work/admin/lock-frontend" "$work/admin/lock" "$work/lists/lock"
printf 'Dir::State::status "%s/admin/status";\nDir::State::Lists "%s/lists/";\n' "$work" "$work" \
  >"$work/apt.conf"
export APT_CONFIG="$work/apt.conf"
# The stand-in: every call on a line of its own, marked "while held" when the lock holder had
# not yet let go.
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
state="after the lock"
[ -e "$work/held" ] && state="while held"
echo "\$state: \$*" >>"$work/calls"
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/apt-get" "$work/bin/sudo"
export PATH="$work/bin:$PATH"

# The machine's list, with the state of some of setup's packages set.
# package | its state in the list ("absent": no entry) | counts as missing
states=(
  "ninja-build|absent|yes"
  "pkg-config|deinstall ok config-files|yes"
  "make|install reinstreq half-installed|yes"
  "cmake|install ok triggers-pending|no"
  "g++|install ok half-configured|no"
  "libgl-dev|install ok unpacked|no"
  "x11-utils|install ok triggers-awaited|no"
)
python3 - /var/lib/dpkg/status "$work/status.table" "${states[@]}" <<'PY'
import sys
source, target = sys.argv[1], sys.argv[2]
wanted = {row.split("|")[0]: row.split("|")[1] for row in sys.argv[3:]}
out = []
for stanza in open(source, encoding="utf-8").read().split("\n\n"):
    lines = stanza.splitlines()
    name = next((l[len("Package: "):] for l in lines if l.startswith("Package: ")), None)
    if name in wanted:
        state = wanted.pop(name)
        if state == "absent":
            continue
        stanza = "\n".join("Status: " + state if l.startswith("Status: ") else l for l in lines)
        # dpkg takes a state of triggers only with the triggers named.
        if state.endswith("triggers-pending"):
            stanza += "\nTriggers-Pending: ldconfig"
        if state.endswith("triggers-awaited"):
            stanza += "\nTriggers-Awaited: cmake"
    out.append(stanza)
# A package of the table the machine does not have gets an entry of its own.
for name, state in wanted.items():
    if state != "absent":
        out.append(f"Package: {name}\nStatus: {state}\nArchitecture: amd64\nVersion: 1\n")
open(target, "w", encoding="utf-8").write("\n\n".join(out))
PY

# installed: the packages the stand-in was asked to install after the lock, sorted.
installed() {
  [ ! -e "$work/calls" ] ||
    sed -n 's/^after the lock: .*--no-install-recommends //p' "$work/calls" | tr ' ' '\n' | sort |
    paste -sd' '
}
# What the machine itself lacks of setup's packages (none, where setup has run) is missing too.
cp /var/lib/dpkg/status "$work/admin/status"
"$src/scripts/setup.sh" >/dev/null
baseline=$(installed)
rm -f "$work/calls"
cp "$work/status.table" "$work/admin/status"

want=$baseline
for row in "${states[@]}"; do
  IFS='|' read -r name _ missing <<<"$row"
  [ "$missing" = no ] || want="$want $name"
done
want=$(tr ' ' '\n' <<<"$want" | sed '/^$/d' | sort | paste -sd' ')

# hold FILE SECONDS: a lock on FILE as apt takes it, for SECONDS; "held" is there while it is.
hold() {
  rm -f "$work/ready"
  python3 - "$1" "$2" "$work/held" "$work/ready" <<'PY' &
import fcntl, os, sys, time
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[3], "w").close()
open(sys.argv[4], "w").close()
time.sleep(float(sys.argv[2]))
os.remove(sys.argv[3])
PY
  holder=$!
  for _ in $(seq 100); do [ -e "$work/ready" ] && return; sleep 0.05; done
  fail "the lock holder did not start"
}

n=0
for lock in admin/lock-frontend admin/lock lists/lock; do
  rm -f "$work/calls"
  hold "$work/$lock" 2
  out=$("$src/scripts/setup.sh" 2>&1) || fail "$lock: setup failed: $out"
  wait "$holder" || true
  holder=
  grep -qx "setup.sh: ждём, пока закончит другая установка (python3, процесс [0-9]*, держит $work/$lock)" \
    <<<"$out" || fail "$lock: no word of the wait: $out"
  grep -qx "setup.sh: другая установка закончилась" <<<"$out" || fail "$lock: no word of its end: $out"
  [ "$(grep -n 'ждём' <<<"$out" | cut -d: -f1)" -lt "$(grep -n '^Installing' <<<"$out" | cut -d: -f1)" ] ||
    fail "$lock: the wait told after the install began: $out"
  ! grep -q "while held" "$work/calls" || fail "$lock: apt ran while the lock was held: $(cat "$work/calls")"
  got=$(installed)
  [ "$got" = "$want" ] || fail "$lock: installed [$got], want [$want]"
  grep -q "^after the lock: .* update -qq$" "$work/calls" || fail "$lock: no update: $(cat "$work/calls")"
  n=$((n + 1))
done

# Nothing missing: at once, without a word, while the lock is held.
cp /var/lib/dpkg/status "$work/admin/status"
if [ -z "$baseline" ]; then
  rm -f "$work/calls"
  hold "$work/admin/lock-frontend" 5
  start=$(date +%s%N)
  out=$("$src/scripts/setup.sh" 2>&1) || fail "nothing missing: setup failed: $out"
  took=$((($(date +%s%N) - start) / 1000000))
  [ -z "$out" ] && [ ! -e "$work/calls" ] || fail "nothing missing: it said [$out], apt: $(cat "$work/calls" 2>/dev/null)"
  [ "$took" -lt 3000 ] || fail "nothing missing: it took $took ms with the lock held"
  n=$((n + 1))
fi
echo "setup.sh: ${#states[@]} package states counted as they should, $n runs beside a held lock"
