#!/usr/bin/env bash
# A wrong lock folder in the shared temporary folder (another user's, a
# symbolic link, open to others, a file where the folder should be) still
# gives one saver a display: the saver says once what is wrong and where it
# keeps the lock instead (a folder of the user's own in the home's cache),
# makes nothing through the wrong one, and a second saver is refused.
source "$(dirname "$0")/lib.sh" "$1"
DATA=$(dirname "$VEXLAR")/data
# The wrong things are put in a private view of the file system, so that no
# other program on this machine meets them; making one needs root.
[ "$(id -u)" = 0 ] || { echo "skipped: a private view of /tmp and the home needs root"; finish; }
HOME_DIR=$(getent passwd 0 | cut -d: -f6)
[ -d "$HOME_DIR" ] || { echo "skipped: root has no home folder here"; finish; }
unset WAYLAND_DISPLAY
start_xvfb 800x600
number=${DISPLAY#:}

leaf=$(convert "$DATA/potback0.bmp" -crop 1x1+1+1 -depth 8 txt:- | tail -1 |
  grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr 'A-F' 'a-f')
covered() { [ "$(pixel 1 1)" = "$leaf" ]; }
uncovered() { ! covered; }

# fresh_view: a view in which /tmp and the home are empty, of the test's own;
# in_view COMMAND...: runs the command there, as the same process. The
# program reaches the X server through its abstract socket.
VIEW=
fresh_view() {
  if [ -n "$VIEW" ]; then
    kill -9 "$VIEW"
    wait "$VIEW" 2>/dev/null
  fi
  unshare --mount --propagation private sleep infinity &
  VIEW=$!
  E2E_PIDS+=("$VIEW")
  wait_for 5 view_apart &&
    in_view mount -t tmpfs -o mode=1777 none /tmp &&
    in_view mount -t tmpfs -o mode=0700 none "$HOME_DIR"
}
in_view() { nsenter -t "$VIEW" -m -- "$@"; }
view_apart() { [ "$(readlink "/proc/$VIEW/ns/mnt")" != "$(readlink /proc/self/ns/mnt)" ]; }

fresh_view || { echo "skipped: no private view of the file system can be made here"; finish; }

WRONG=/tmp/vexlar-0
CACHE=$HOME_DIR/.cache/vexlar
# Each case: its name, how the wrong thing is made, what the saver says of
# it, and the check that nothing was made through it.
cases=(
  "a symbolic link to a folder"
  "mkdir -m 700 /tmp/elsewhere && ln -s /tmp/elsewhere $WRONG"
  "is a symbolic link"
  "[ -z \"\$(ls -A /tmp/elsewhere)\" ]"

  "a folder open to everyone"
  "mkdir $WRONG && chmod 777 $WRONG"
  "is open to other users (mode 0777)"
  "[ -z \"\$(ls -A $WRONG)\" ] && [ \$(stat -c %a $WRONG) = 777 ]"

  "a file"
  "echo x >$WRONG && chmod 600 $WRONG"
  "is not a folder"
  "[ \"\$(cat $WRONG)\" = x ]"

  "another user's folder"
  "mkdir -m 700 $WRONG && chown 65534 $WRONG"
  "belongs to another user"
  "[ -z \"\$(ls -A $WRONG)\" ]"
)
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  what=${cases[i]} make=${cases[i + 1]} flaw=${cases[i + 2]} untouched=${cases[i + 3]}
  if ! fresh_view || ! in_view sh -c "$make"; then
    check "a private view with $what in the lock folder's place" false
    continue
  fi
  wait_for 5 uncovered
  # nsenter becomes the program: the pid is the saver's.
  nsenter -t "$VIEW" -m -- "$VEXLAR" /s >"$E2E_TMP/first.txt" 2>&1 &
  first=$!
  E2E_PIDS+=("$first")
  check "with $what in the lock folder's place the saver runs" wait_for 10 covered
  check "saying once what is wrong and where the lock is kept instead" \
    test "$(cat "$E2E_TMP/first.txt")" = "vexlar: $WRONG $flaw; the lock is kept in $CACHE instead"
  nsenter -t "$VIEW" -m -- "$VEXLAR" /s >"$E2E_TMP/second.txt" 2>&1 &
  second=$!
  E2E_PIDS+=("$second")
  check "a second saver is refused: it ends at once with status 0" ends_within 5 "$second"
  check "having said the same of the folder and nothing else" \
    test "$(cat "$E2E_TMP/second.txt")" = "$(cat "$E2E_TMP/first.txt")"
  check "the lock lies in the cache folder" in_view test -f "$CACHE/vexlar-_$number.lock"
  check "which only its owner can use" test "$(in_view stat -c %a "$CACHE")" = 700
  check "nothing was made through $what" in_view sh -c "$untouched"
  check "the first saver goes on" running "$first"
  kill -TERM "$first"
  check "and SIGTERM ends it" ends_within 5 "$first"
done
finish
