#!/usr/bin/env bash
# run_golden.sh DRIVER BASE: runs BASE.script in a fresh folder and compares the transcript with
# BASE.expected (and the status with BASE.status, 0 when absent), and the folder's files with
# BASE.after/ when it exists; names listed in BASE.absent must not be left in the folder.
set -u
driver=$1
base=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$base.before" ] && cp -a "$base.before/." "$work/"
cd "$work" || exit 1
"$driver" "$base.script" > transcript.out 2>stderr.out
status=$?
want_status=0
[ -f "$base.status" ] && want_status=$(cat "$base.status")
failed=0
if ! diff -u "$base.expected" transcript.out; then
  echo "transcript differs from $(basename "$base").expected"
  failed=1
fi
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  cat stderr.out
  failed=1
fi
if [ -d "$base.after" ]; then
  for f in "$base.after"/*; do
    name=$(basename "$f")
    if ! cmp "$f" "$work/$name"; then
      echo "file $name differs from $(basename "$base").after/$name"
      [ -f "$work/$name" ] && od -c "$work/$name" | head -20
      failed=1
    fi
  done
fi
if [ -f "$base.absent" ]; then
  while IFS= read -r name; do
    [ -n "$name" ] && [ -e "$work/$name" ] && { echo "file $name should not exist"; failed=1; }
  done < "$base.absent"
fi
exit $failed
